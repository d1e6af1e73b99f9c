// Smoke: what 50 burning buildings' plumes cost a frame. 50 smokes of 100 particles each (one fire on each
// building) are submitted through the shared particle buffer on the headless device: every plume is one
// batch, locked without overwriting or with a discard at the wrap, filled and drawn as points. Argument 1
// also moves the plumes (the smoke update, with its rebirths) as the fires do every frame.
#include "effects/particles.h"
#include "platform/headless/headless_device.h"
#include "platform/random.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int FIRES = 50;
constexpr int PARTICLES = 100;

void BM_SmokeOfFiftyFires(benchmark::State& state)
{
    const bool update = state.range(0) != 0;
    std::unique_ptr<DEVICE> device = CreateHeadlessDevice();
    LoadParticleResources(device.get());
    SRand(1);
    std::vector<std::unique_ptr<SMOKE>> plumes;
    for (int i = 0; i < FIRES; ++i)
    {
        plumes.push_back(std::make_unique<SMOKE>(device.get(), PARTICLES,
                                                 VECTOR3{float(i % 10) * 3, 1, float(i / 10) * 3}));
        for (int frame = 0; frame < 200; ++frame) // a plume well under way: some particles fading, some dead
            plumes.back()->Update(0.033f);
    }
    for (auto _ : state)
        for (auto& smoke : plumes)
        {
            if (update) smoke->Update(0.016f);
            smoke->Render();
        }
    state.SetItemsProcessed(state.iterations() * FIRES * PARTICLES);
    plumes.clear();
    ReleaseParticleResources();
}
BENCHMARK(BM_SmokeOfFiftyFires)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
} // namespace
