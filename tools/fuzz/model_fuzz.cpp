// libFuzzer entry point over the model layer, the way the game takes a .x file: as one static mesh, and as
// a frame hierarchy with its skins and animation controller, which is then cloned, bound to one more
// output, played on every set and used to skin every mesh. Any bytes must give a model or a refusal with
// one printable line, never a crash, hang, leak or out-of-bounds access.
#include "platform/model/mesh_loader.h"
#include "platform/model/plain_hierarchy.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
// A refusal must be one line a terminal shows as it is.
void CheckReason(const std::string& reason)
{
    if (reason.empty()) __builtin_trap();
    for (char c : reason)
        if (c < ' ' || c > '~') __builtin_trap();
}

// Skins every container through its bones' frames, as the skinned mesh does each time it draws.
void SkinAll(FRAME* frame, const std::unordered_map<std::string, FRAME*>& frames)
{
    for (; frame; frame = frame->frameSibling)
    {
        for (MESH_CONTAINER* c = frame->meshContainer; c; c = c->nextMeshContainer)
        {
            if (!c->meshData) __builtin_trap();
            if (!c->skinInfo) continue;
            std::vector<MATRIX> bones(c->skinInfo->GetNumBones(), MatrixIdentity());
            for (uint32_t i = 0; i < bones.size(); ++i)
                if (auto found = frames.find(c->skinInfo->GetBoneName(i)); found != frames.end())
                    bones[i] = found->second->transformationMatrix;
            TRIMESH& mesh = *c->meshData;
            std::vector<uint8_t> skinned(size_t(mesh.VertexCount()) * mesh.BytesPerVertex());
            const void* source = mesh.LockVertexBuffer(LOCK_READONLY);
            if (c->skinInfo->UpdateSkinnedMesh(bones.data(), source, skinned.data()) != RESULT_OK)
                __builtin_trap();
            mesh.UnlockVertexBuffer();
        }
        SkinAll(frame->frameFirstChild, frames);
    }
}

void Animate(ANIMATION_CONTROLLER& controller, MATRIX& extra)
{
    std::unique_ptr<ANIMATION_CONTROLLER> clone = controller.CloneAnimationController(
        controller.GetMaxNumAnimationOutputs() + 1, controller.GetMaxNumAnimationSets(),
        controller.GetMaxNumTracks(), controller.GetMaxNumEvents());
    if (!clone) __builtin_trap();
    // An output registered after the sets are bound, under the name the first animation drives.
    std::shared_ptr<const ANIMATION_SET> first = clone->GetAnimationSet(0);
    if (first && first->GetNumAnimations() > 0)
        clone->RegisterAnimationOutput(first->GetAnimation(0).frameName, &extra);
    for (uint32_t s = 0; s < clone->GetNumAnimationSets(); ++s)
    {
        clone->SetTrackAnimationSet(1, clone->GetAnimationSet(s));
        clone->AdvanceTime(0);
        clone->AdvanceTime(0.37);
    }
    controller.AdvanceTime(1.0 / 30);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The layer reads files by name; one in-memory file serves every run.
    static const int fd = memfd_create("model.x", 0);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size)) __builtin_trap();

    std::unique_ptr<TRIMESH> mesh;
    std::vector<MODEL_MATERIAL> materials;
    std::string reason;
    if (LoadMeshFromX(path, MESH_MANAGED, nullptr, mesh, materials, &reason) != RESULT_OK)
    {
        CheckReason(reason);
        if (mesh || !materials.empty()) __builtin_trap();
    }

    PLAIN_HIERARCHY alloc;
    FRAME* root = nullptr;
    std::unique_ptr<ANIMATION_CONTROLLER> controller;
    reason.clear();
    if (LoadMeshHierarchyFromX(path, MESH_MANAGED, nullptr, alloc, root, controller, &reason) != RESULT_OK)
    {
        CheckReason(reason);
        if (root || controller) __builtin_trap();
        return 0;
    }
    MATRIX extra = MatrixIdentity();
    if (controller) Animate(*controller, extra);
    SkinAll(root, FrameIndex(root));
    FrameDestroy(root, alloc);
    return 0;
}
