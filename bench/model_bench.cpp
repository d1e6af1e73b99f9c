// Skinned units: what a match frame costs per unit drawn. 400 units of one type, each with its own
// controller on its own set and time, are animated (controller advance and frame posing), skinned and
// drawn as the units' Render does it: on the headless device, which skins on the processor, and on the GL
// device, which skins on the graphics card. Goal: 5 µs or less per unit (per_unit). The skinning alone is
// measured apart for each way the processor can skin. The unit meshes are the ones the media generator
// writes beside the program ("Media/units/1.x" farmer, "2.x" soldier, "3.x" magician); without them, the
// fixture character stands in. On the GL device a frame ends with Present, and under llvmpipe the driver's
// vertex and pixel work is the processor's too: its figure is the whole frame's, drawing included.
#include "gl_bench_device.h"
#include "mesh/skinned_mesh.h"
#include "platform/headless/headless_device.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace
{
constexpr int UNITS = 400;

// type 1 … 3
std::string UnitMeshFile(int64_t type = 1)
{
    std::error_code error;
    std::filesystem::path beside = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
    std::filesystem::path unit = beside / ("Media/units/" + std::to_string(type) + ".x");
    return std::filesystem::exists(unit, error) ? unit.string() : VARDEK_FIXTURES "/x/Testwuson.X";
}

// Animates (and when skinAndDraw is set, skins and draws) 400 units of the type each iteration.
void AnimateUnits(benchmark::State& state, DEVICE& device, int64_t type, bool skinAndDraw)
{
    const std::string file = UnitMeshFile(type);
    SKINNED_MESH mesh;
    mesh.Load(file, &device);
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
    // Looking down on the 20 × 20 block of units.
    device.SetTransform(MATRIX_SLOT::VIEW, MatrixLookAtLH({10, 12, -22}, {10, 0, -10}, {0, 1, 0}));
    device.SetTransform(MATRIX_SLOT::PROJECTION, MatrixPerspectiveFovLH(0.8f, 4.0f / 3.0f, 0.5f, 100));
    device.SetRenderState(RENDER_STATE::LIGHTING, 0);
    for (auto _ : state)
    {
        device.Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        device.BeginScene();
        for (UNIT& unit : units)
        {
            mesh.Animate(unit.world, unit.controller.get(), 0.016f);
            if (skinAndDraw) mesh.Draw();
        }
        device.EndScene();
        device.Present();
    }
    state.SetLabel(std::filesystem::path(file).filename().string());
    state.counters["per_unit"] = benchmark::Counter(
        double(state.iterations()) * UNITS, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Arguments: the unit type; 1 the whole draw of every unit, 0 only the animation (controller and posing),
// to show how the time divides between animating and skinning.
void BM_UnitAnimateSkinDraw(benchmark::State& state)
{
    std::unique_ptr<DEVICE> device = CreateHeadlessDevice();
    AnimateUnits(state, *device, state.range(0), state.range(1) != 0);
}
BENCHMARK(BM_UnitAnimateSkinDraw)
    ->Args({1, 1})
    ->Args({2, 1})
    ->Args({3, 1})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond);

// The same on the GL device. Arguments: the unit type; 1 skinning on the graphics card, 0 on the
// processor (the device's own choice under a software rasteriser). The per-unit figure is of the wall time:
// under llvmpipe with helper threads, part of the work runs beside the benchmark's own thread.
void BM_UnitAnimateSkinDrawGl(benchmark::State& state)
{
    DEVICE* device = BenchGlDevice(state);
    if (!device) return;
    setenv("VARDEK_GPU_SKINNING", state.range(1) ? "1" : "0", 1);
    AnimateUnits(state, *device, state.range(0), true);
    unsetenv("VARDEK_GPU_SKINNING");
}
BENCHMARK(BM_UnitAnimateSkinDrawGl)
    ->ArgsProduct({{1, 2, 3}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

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
