// The one GL device of vardek-bench, shared by every benchmark that draws on screen: a process keeps one
// window and context current, and two devices would take it from each other. Needs a display (run under
// xvfb-run). On Mesa's llvmpipe the rasteriser runs in the calling thread (LP_NUM_THREADS=0 unless set),
// so the figures are the CPU work of the frames rather than the scheduling of the driver's helper threads
// on a busy machine; set LP_NUM_THREADS to see the driver spread over cores.
#pragma once

#include "platform/gl/gl_device.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

// Opened by the first benchmark that asks. Google Benchmark aborts when the repetitions of one benchmark end
// differently, so an open that fails (the reason is on stderr) fails them all alike: each then reports the
// error and skips.
inline DEVICE* BenchGlDevice(benchmark::State& state)
{
    static std::unique_ptr<DEVICE> device = []
    {
        setenv("LP_NUM_THREADS", "0", 0);
        RESULT result;
        return CreateGLDevice(BACKBUFFER_WIDTH, BACKBUFFER_HEIGHT, "Vardek bench", result);
    }();
    if (!device) state.SkipWithError("no display or no OpenGL 4.5 context");
    return device.get();
}
