// Skinned units: what a match frame costs per unit drawn. 400 units of one type, each with its own
// controller on its own set and time, are animated (controller advance and frame posing), skinned on the
// processor and drawn on the headless device, as the units' Render does it; goal: 5 µs or less per unit
// (per_unit). The skinning alone is measured apart for each way the processor can skin. The unit mesh is
// the farmer the media generator writes beside the program ("Media/units/1.x"); without it, the fixture
// character stands in.
#include "mesh/skinned_mesh.h"
#include "platform/headless/headless_device.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace
{
constexpr int UNITS = 400;

std::string UnitMeshFile()
{
    std::error_code error;
    std::filesystem::path beside = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
    std::filesystem::path farmer = beside / "Media/units/1.x";
    return std::filesystem::exists(farmer, error) ? farmer.string() : VARDEK_FIXTURES "/x/Testwuson.X";
}

// Argument 1: the whole draw of every unit; 0: only the animation (controller and posing), to show how the
// time divides between animating and skinning.
void BM_UnitAnimateSkinDraw(benchmark::State& state)
{
    const bool skinAndDraw = state.range(0) != 0;
    std::unique_ptr<DEVICE> device = CreateHeadlessDevice();
    const std::string file = UnitMeshFile();
    SKINNED_MESH mesh;
    mesh.Load(file, device.get());
    if (!mesh.rootFrame || !mesh.controller)
    {
        state.SkipWithError(("cannot load " + file).c_str());
        return;
    }
    struct UNIT
    {
        std::unique_ptr<ANIMATION_CONTROLLER> controller;
        MATRIX world;
    };
    std::vector<UNIT> units(UNITS);
    for (int i = 0; i < UNITS; ++i)
    {
        units[i].controller = mesh.CloneController();
        units[i].controller->SetTrackAnimationSet(0, units[i].controller->GetAnimationSet(uint32_t(i) % 5));
        units[i].controller->SetTrackPosition(0, 0.013 * i);
        units[i].world = MatrixMultiply(MatrixScaling(0.2f, 0.2f, 0.2f),
                                        MatrixTranslation(float(i % 20), 0, -float(i / 20)));
    }
    for (auto _ : state)
        for (UNIT& unit : units)
        {
            mesh.Animate(unit.world, unit.controller.get(), 0.016f);
            if (skinAndDraw) mesh.Draw();
        }
    state.SetLabel(std::filesystem::path(file).filename().string());
    state.counters["per_unit"] = benchmark::Counter(
        double(state.iterations()) * UNITS, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UnitAnimateSkinDraw)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Skinning alone, one unit's container per iteration, by way: 0 the plain loop, 1 the vector loop.
void BM_UnitSkinning(benchmark::State& state)
{
    const SKINNING way = state.range(0) ? SKINNING::VECTOR : SKINNING::PLAIN;
    if (!SkinningAvailable(way))
    {
        state.SkipWithError("this processor has no AVX2 and FMA");
        return;
    }
    std::unique_ptr<DEVICE> device = CreateHeadlessDevice();
    const std::string file = UnitMeshFile();
    SKINNED_MESH mesh;
    mesh.Load(file, device.get());
    SKIN_CONTAINER* container = nullptr;
    for (const char* name : {"FarmerBody", "Wuson"})
        if (BONE_FRAME* frame = mesh.FindFrame(name))
            container = static_cast<SKIN_CONTAINER*>(frame->meshContainer);
    if (!container || !container->skinInfo)
    {
        state.SkipWithError(("no skinned container in " + file).c_str());
        return;
    }
    std::unique_ptr<ANIMATION_CONTROLLER> controller = mesh.CloneController();
    mesh.Animate(MatrixScaling(0.2f, 0.2f, 0.2f), controller.get(), 0.3f);
    for (size_t i = 0; i < container->boneMatrices.size(); ++i)
        container->boneMatrices[i] =
            MatrixMultiply(container->boneOffsets[i], *container->boneMatrixPointers[i]);
    const void* source = container->bindPoseMesh->LockVertexBuffer(LOCK_READONLY);
    void* destination = container->meshData->LockVertexBuffer(LOCK_NONE);
    for (auto _ : state)
    {
        container->skinInfo->UpdateSkinnedMesh(container->boneMatrices.data(), source, destination, way);
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::filesystem::path(file).filename().string());
    state.SetItemsProcessed(int64_t(state.iterations()) * container->bindPoseMesh->VertexCount());
}
BENCHMARK(BM_UnitSkinning)->Arg(0)->Arg(1);
} // namespace
