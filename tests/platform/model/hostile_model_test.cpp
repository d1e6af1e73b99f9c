// Models made to be expensive, and allocations that fail: the model layer's memory follows the file's
// size, and running out of memory anywhere in loading is a refusal, never an abort.
//
// This test program replaces the global operator new to watch the heap: the peak of live bytes during a
// load, and an allocation that can be made to fail.
#include "platform/model/frame_hierarchy.h"
#include "platform/model/mesh_loader.h"
#include "platform/xfile/objects.h"

#include "hostile_models.h"
#include "model_fixtures.h"
#include "tests/platform/scratch_folder.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace
{
size_t liveBytes = 0, peakBytes = 0;
long allocationsLeft = -1; // the allocation that fails when this reaches 0; -1 for none

void* Allocate(size_t size)
{
    if (allocationsLeft >= 0 && allocationsLeft-- == 0) throw std::bad_alloc();
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    liveBytes += malloc_usable_size(p);
    peakBytes = std::max(peakBytes, liveBytes);
    return p;
}

void Release(void* p) noexcept
{
    if (!p) return;
    liveBytes -= malloc_usable_size(p);
    std::free(p);
}
} // namespace

void* operator new(size_t size)
{
    return Allocate(size);
}
void* operator new[](size_t size)
{
    return Allocate(size);
}
// The standard library asks for some buffers it can do without (stable_sort's) without exceptions.
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return Allocate(size);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}
void operator delete(void* p) noexcept
{
    Release(p);
}
void operator delete[](void* p) noexcept
{
    Release(p);
}
void operator delete(void* p, size_t) noexcept
{
    Release(p);
}
void operator delete[](void* p, size_t) noexcept
{
    Release(p);
}

namespace
{
class PLAIN_HIERARCHY : public ALLOCATE_HIERARCHY
{
  public:
    int alive = 0; // frames and containers made and not yet destroyed

    FRAME* CreateFrame(const std::string& name) override
    {
        auto frame = std::make_unique<FRAME>();
        frame->name = name;
        ++alive;
        return frame.release();
    }
    MESH_CONTAINER* CreateMeshContainer(const std::string& name, std::shared_ptr<TRIMESH> mesh,
                                        const std::vector<MODEL_MATERIAL>&,
                                        std::shared_ptr<const SKIN_INFO> skinInfo) override
    {
        auto* container = new MESH_CONTAINER{name, std::move(mesh), std::move(skinInfo), nullptr};
        ++alive;
        return container;
    }
    void DestroyFrame(FRAME* frame) override
    {
        --alive;
        delete frame;
    }
    void DestroyMeshContainer(MESH_CONTAINER* container) override
    {
        --alive;
        delete container;
    }
};

struct LOAD
{
    bool meshLoaded = false, hierarchyLoaded = false;
    std::string meshError, hierarchyError;
    size_t peak = 0;         // most bytes live at once above what was live before
    size_t leftOver = 0;     // bytes still live afterwards that were not before
    int framesAlive = 0;     // frames and containers the hierarchy did not destroy
    bool cloned = false;     // the controller's clone was made
    bool failureMet = false; // the allocation meant to fail was made
};

// The file as the game takes it: one static mesh, and the hierarchy with its controller cloned for a unit.
// fail: which of the loads' allocations fails, -1 for none.
LOAD LoadEveryWay(const std::string& path, long fail = -1)
{
    LOAD load;
    load.meshError.reserve(4096); // so that the reasons are not counted as left over
    load.hierarchyError.reserve(4096);
    const size_t before = liveBytes;
    peakBytes = liveBytes;
    allocationsLeft = fail;
    {
        std::unique_ptr<TRIMESH> mesh;
        std::vector<MODEL_MATERIAL> materials;
        load.meshLoaded =
            LoadMeshFromX(path, MESH_MANAGED, nullptr, mesh, materials, &load.meshError) == RESULT_OK;
    }
    {
        PLAIN_HIERARCHY alloc;
        FRAME* root = nullptr;
        std::unique_ptr<ANIMATION_CONTROLLER> controller;
        load.hierarchyLoaded = LoadMeshHierarchyFromX(path, MESH_MANAGED, nullptr, alloc, root, controller,
                                                      &load.hierarchyError) == RESULT_OK;
        std::unique_ptr<ANIMATION_CONTROLLER> clone;
        if (controller)
            clone = controller->CloneAnimationController(controller->GetMaxNumAnimationOutputs(),
                                                         controller->GetMaxNumAnimationSets(), 2, 0);
        load.cloned = clone != nullptr;
        FrameDestroy(root, alloc);
        load.framesAlive = alloc.alive;
    }
    load.failureMet = fail >= 0 && allocationsLeft < 0;
    allocationsLeft = -1;
    load.peak = peakBytes - before;
    load.leftOver = liveBytes - before;
    return load;
}

// A refusal is one line of printable ASCII.
bool Printable(const std::string& reason)
{
    return !reason.empty() &&
           std::all_of(reason.begin(), reason.end(), [](char c) { return c >= ' ' && c <= '~'; });
}
} // namespace

TEST(HostileModel, MemoryFollowsTheFileSize)
{
    struct KIND
    {
        const char* name;
        std::string small, large; // the large one repeats four times as much
        size_t smallObjects, largeObjects;
        size_t smallTriangles = 0, largeTriangles = 0; // fanned from polygons of more than three corners
    };
    const KIND kinds[] = {
        {"named frames", hostile_models::NamedFramesX(2500), hostile_models::NamedFramesX(10000), 2503,
         10003},
        {"missing frame", hostile_models::MissingFrameX(1250, 1250),
         hostile_models::MissingFrameX(5000, 5000), 3751, 15001},
        {"skin copies", hostile_models::SkinCopiesX(250, 1000), hostile_models::SkinCopiesX(1000, 4000), 4,
         4},
        {"bones", hostile_models::BonesX(1000), hostile_models::BonesX(4000), 2001, 8001},
        {"numbers", hostile_models::DenseMeshX(8000), hostile_models::DenseMeshX(32000), 3, 3},
        {"material references", hostile_models::MaterialReferencesX(2500, 4),
         hostile_models::MaterialReferencesX(10000, 4), 2506, 10006},
        {"long material references", hostile_models::MaterialReferencesX(2500, 1000),
         hostile_models::MaterialReferencesX(10000, 1000), 2506, 10006},
        {"polygon fan", hostile_models::PolygonFanX(15000), hostile_models::PolygonFanX(60000), 3, 3, 14998,
         59998},
    };
    SCRATCH_FOLDER scratch;
    for (const KIND& kind : kinds)
    {
        const LOAD small = LoadEveryWay(scratch.Write("small.x", {kind.small.begin(), kind.small.end()}));
        const LOAD large = LoadEveryWay(scratch.Write("large.x", {kind.large.begin(), kind.large.end()}));
        for (const LOAD* load : {&small, &large})
        {
            EXPECT_TRUE(load->meshLoaded || Printable(load->meshError))
                << kind.name << ": " << load->meshError;
            EXPECT_TRUE(load->hierarchyLoaded || Printable(load->hierarchyError))
                << kind.name << ": " << load->hierarchyError;
            EXPECT_EQ(load->leftOver, 0u) << kind.name;
            EXPECT_EQ(load->framesAlive, 0) << kind.name;
        }
        EXPECT_LE(small.peak, MODEL_LOAD_BYTES_PER_OBJECT * kind.smallObjects +
                                  MODEL_LOAD_BYTES_PER_FILE_BYTE * kind.small.size() +
                                  MODEL_LOAD_BYTES_PER_TRIANGLE * kind.smallTriangles)
            << kind.name;
        EXPECT_LE(large.peak, MODEL_LOAD_BYTES_PER_OBJECT * kind.largeObjects +
                                  MODEL_LOAD_BYTES_PER_FILE_BYTE * kind.large.size() +
                                  MODEL_LOAD_BYTES_PER_TRIANGLE * kind.largeTriangles)
            << kind.name;
        // Four times the repeats cost four times the memory, give or take a quarter, not sixteen times.
        const double ratio = double(kind.large.size()) / double(kind.small.size());
        EXPECT_LE(double(large.peak), 1.25 * ratio * double(small.peak))
            << kind.name << ": " << small.peak << " bytes, then " << large.peak;
    }
}

// A polygon that would fan out past the file's triangle cap is refused before any of it is fanned: the load
// costs what the reader's numbers cost and nothing for triangles.
TEST(HostileModel, AFanPastTheTriangleCapIsRefusedBeforeItIsFanned)
{
    SCRATCH_FOLDER scratch;
    const std::string x = hostile_models::PolygonFanX(int(X_MAX_TRIANGLES) + 3);
    const LOAD load = LoadEveryWay(scratch.Write("fan.x", {x.begin(), x.end()}));
    EXPECT_FALSE(load.meshLoaded);
    EXPECT_FALSE(load.hierarchyLoaded);
    for (const std::string* error : {&load.meshError, &load.hierarchyError})
        EXPECT_NE(error->find("faces fan out into more than 262144 triangles"), std::string::npos) << *error;
    EXPECT_LE(load.peak, MODEL_LOAD_BYTES_PER_OBJECT * 3 + MODEL_LOAD_BYTES_PER_FILE_BYTE * x.size());
    EXPECT_EQ(load.leftOver, 0u);
}

// Every allocation of a load is made to fail in turn, one per load, until a load meets none.
TEST(HostileModel, RunningOutOfMemoryAnywhereIsARefusal)
{
    SCRATCH_FOLDER scratch;
    const std::string x = model_fixtures::ArmX();
    const std::string path = scratch.Write("arm.x", {x.begin(), x.end()});
    LoadEveryWay(path); // whatever is made once per program is made now
    long refusals = 0;
    for (long fail = 0;; ++fail)
    {
        const LOAD load = LoadEveryWay(path, fail);
        if (!load.failureMet)
        {
            EXPECT_TRUE(load.meshLoaded && load.hierarchyLoaded && load.cloned);
            break;
        }
        EXPECT_EQ(load.leftOver, 0u) << "allocation " << fail;
        EXPECT_EQ(load.framesAlive, 0) << "allocation " << fail;
        for (const std::string* error : {&load.meshError, &load.hierarchyError})
            if (!error->empty())
            {
                ++refusals;
                EXPECT_EQ(*error, path + ": out of memory") << "allocation " << fail;
            }
    }
    EXPECT_GT(refusals, 0); // the hook did fail allocations inside the loaders
}
