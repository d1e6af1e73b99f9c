// Skinning on the graphics card. A GPU_SKIN keeps a skin's bind-pose vertices, its bone weights and, per
// vertex, which of them it takes (the copies of a weighted vertex take the same) in one GL buffer for its
// life; an update sends only the bone matrices and runs a compute pass that writes the skinned vertices
// into the device's result ring, where the draws read them. The ring is shared by every skin, so a unit's
// vertices cost no buffer of their own: each update takes the next free stretch, and when the ring is
// full it starts over, which leaves older results behind.
#pragma once

#include "platform/cpu_device/cpu_resources.h"

#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

// Where one update's vertices lie in the result ring.
struct SKIN_RESULT
{
    GLintptr offset = 0;     // bytes into the ring
    uint64_t generation = 0; // the ring's generation when written; 0: nothing written
};

// A skin's data on the graphics card: three stretches of one buffer.
struct SKIN_DATA
{
    GLuint buffer = 0; // the bind pose; per vertex, where its influences begin and end; the influences
    GLintptr bindPose = 0, ranges = 0, influences = 0; // byte offsets of the stretches
    GLsizeiptr bindPoseBytes = 0, rangeBytes = 0, influenceBytes = 0;
    uint32_t vertexCount = 0, stride = 0, position = 0;
    int32_t normal = -1;    // byte offset, -1 for none
    uint32_t boneCount = 0; // matrices an update takes
};

// The device's half: the compute program and the two rings, one for the bone matrices of each update and
// one for the results. Made and destroyed while the device's context is current.
class GL_SKINNER
{
  public:
    GL_SKINNER() = default;
    ~GL_SKINNER();
    GL_SKINNER(const GL_SKINNER&) = delete;
    GL_SKINNER& operator=(const GL_SKINNER&) = delete;

    // A compute program per vertex format, linked at its first use.
    struct PROGRAM
    {
        GLuint program = 0;     // 0 when it did not link
        GLint vertexCount = -1; // uniform location
    };

    // Makes the rings.
    void Open();
    // The program for a vertex format (bytes a vertex, byte offsets of the fields) and bone count; null for
    // more bones than a uniform block holds, or when the driver cannot link it (the reason is on standard
    // error, once).
    const PROGRAM* Program(uint32_t stride, uint32_t position, int32_t normal, uint32_t bones);
    // Skins data through bones into the next stretch of the result ring; its program has linked.
    SKIN_RESULT Run(const SKIN_DATA& data, const MATRIX* bones);
    // True while the stretch of result still holds what was written there.
    bool Holds(const SKIN_RESULT& result) const { return result.generation == generation; }
    GLuint Results() const { return results; }
    // A skin's buffer is being deleted: its stretches are no longer what is bound.
    void Forget(GLuint data)
    {
        if (lastData == data) lastData = 0;
    }

  private:
    // The next stretch of bytes in a ring, starting the ring over (and invalidating it) when it is full.
    static GLintptr Take(GLuint ring, GLsizeiptr& size, GLintptr& cursor, GLsizeiptr bytes, GLintptr align,
                         bool& restarted);

    // Words a vertex, position word, normal word + 1 (0: none), matrices in the palette (at least 1).
    using FORMAT = std::array<uint32_t, 4>;
    std::map<FORMAT, PROGRAM> programs;           // every format asked for so far
    GLuint palettes = 0, results = 0;             // the two rings
    GLsizeiptr paletteSize = 0, resultSize = 0;   // their bytes
    GLintptr paletteCursor = 0, resultCursor = 0; // where the next stretch starts
    GLintptr align = 256;                         // storage and uniform buffer offset alignment
    uint32_t maxBones = 0;                        // matrices a uniform block holds
    uint64_t generation = 1;                      // raised each time the result ring starts over
    GLuint lastData = 0;                          // buffer whose stretches are bound now
};

class GPU_SKIN final : public SKIN_OBJECT
{
  public:
    // The description already checked by DescribesSkin.
    GPU_SKIN(DEVICE_LINK_PTR link, const SKIN_DESCRIPTION& description);
    ~GPU_SKIN() override;

    RESULT Update(const MATRIX* bones) override;
    bool ReadVertices(std::vector<uint8_t>& vertices) override;

    // Bytes of the skinned vertices.
    uint64_t Bytes() const { return uint64_t(data.vertexCount) * data.stride; }
    // The ring and offset of the last update's vertices; false when there is none still held.
    bool Source(GLuint& buffer, GLintptr& offset) const;

  private:
    GL_SKINNER* Skinner() const;

    DEVICE_LINK_PTR link;
    SKIN_DATA data;
    SKIN_RESULT last; // the last update's vertices
};

// True when a description can make a skin: fields inside the stride, four-byte aligned, every copy and
// influence inside its table, no more vertices than one dispatch reaches (some four million).
bool DescribesSkin(const SKIN_DESCRIPTION& d);
