// The vector skinning loop, compiled for AVX2 and FMA in a file of its own so that the rest of the
// program runs on any x86-64 processor. It sees only plain data: nothing inline from shared headers may
// be compiled with those instructions, or the linker could keep that copy for every caller.
#pragma once

#include "platform/model/skin_info.h"

#include <cstddef>
#include <cstdint>

struct SKIN_VECTOR_JOB
{
    const float* bones = nullptr;               // 16 floats per bone, row after row
    const uint8_t* from = nullptr;              // the source vertices
    uint8_t* to = nullptr;                      // the destination, as large as the source
    uint32_t vertexCount = 0;                   // in both buffers
    uint32_t stride = 0;                        // bytes per vertex
    uint32_t position = 0;                      // byte offset of the position
    int32_t normal = -1;                        // byte offset of the normal, -1 when absent
    const SKIN_SPAN* spans = nullptr;           // in vertex order
    size_t spanCount = 0;                       // entries of spans
    const uint32_t* blendRanges = nullptr;      // see SKIN_SPAN::ranges
    const SKIN_INFLUENCE* influences = nullptr; // what the blend ranges index
};

// Copies the source into the destination with the position and normal of every vertex the spans hold
// skinned.
void SkinSpansVector(const SKIN_VECTOR_JOB& job);
