// Expensive .x models at growing sizes: loading one as a frame hierarchy with its skin and controller,
// cloning the controller for a unit and freeing it all must cost time in proportion to the file. Each kind
// runs at four sizes, each twice the one before, and Google Benchmark fits the times to O(N) in the file's
// bytes: a per-byte time that climbs from size to size shows the cost running ahead of the file.
#include "mesh/skinned_mesh.h"
#include "platform/model/plain_hierarchy.h"

#include "hostile_models.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace
{
// Argument 0: the kind (0 named frames, 1 animations naming a missing frame, 2 skin weights on a vertex
// with many copies, 3 a bone for every frame, loaded as a unit mesh, which looks up every bone's frame);
// argument 1: the size step, 1 … 8.
void BM_HostileModelLoad(benchmark::State& state)
{
    const int step = int(state.range(1));
    std::string x;
    switch (state.range(0))
    {
    case 0:
        x = hostile_models::NamedFramesX(10000 * step);
        break;
    case 1:
        x = hostile_models::MissingFrameX(5000 * step, 5000 * step);
        break;
    case 2:
        x = hostile_models::SkinCopiesX(2000 * step, 8000 * step);
        break;
    default:
        x = hostile_models::BonesX(5000 * step);
    }
    const std::string path =
        (std::filesystem::temp_directory_path() / ("vardek-hostile-" + std::to_string(getpid()) + ".x"))
            .string();
    std::ofstream(path, std::ios::binary) << x;
    for (auto _ : state)
    {
        if (state.range(0) == 3)
        {
            SKINNED_MESH unit;
            unit.Load(path, nullptr);
            if (!unit.rootFrame) state.SkipWithError("the unit mesh did not load");
            continue;
        }
        PLAIN_HIERARCHY alloc;
        FRAME* root = nullptr;
        std::unique_ptr<ANIMATION_CONTROLLER> controller;
        std::string error;
        if (LoadMeshHierarchyFromX(path, MESH_MANAGED, nullptr, alloc, root, controller, &error) != RESULT_OK)
        {
            state.SkipWithError(error.c_str());
            break;
        }
        std::unique_ptr<ANIMATION_CONTROLLER> clone;
        if (controller)
            clone = controller->CloneAnimationController(controller->GetMaxNumAnimationOutputs(),
                                                         controller->GetMaxNumAnimationSets(), 2, 0);
        FrameDestroy(root, alloc);
    }
    std::filesystem::remove(path);
    state.SetComplexityN(int64_t(x.size()));
    state.counters["per_byte"] =
        benchmark::Counter(double(state.iterations()) * double(x.size()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HostileModelLoad)
    ->ArgsProduct({{0}, {1, 2, 4, 8}})
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostileModelLoad)
    ->ArgsProduct({{1}, {1, 2, 4, 8}})
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostileModelLoad)
    ->ArgsProduct({{2}, {1, 2, 4, 8}})
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostileModelLoad)
    ->ArgsProduct({{3}, {1, 2, 4, 8}})
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
} // namespace
