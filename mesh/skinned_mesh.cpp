#include "mesh/skinned_mesh.h"

#include "mesh/mesh.h"

#include <new>
#include <unordered_map>

std::vector<std::unique_ptr<SKINNED_MESH>> unitMeshes;

namespace
{
BONE_HIERARCHY boneHierarchy; // serves every load and every destruction

// Visits every frame, parents before children: a frame and all its siblings first, then the children of
// each. visit gets the frame and its parent's combined matrix.
template <class VISIT> void WalkFrames(FRAME* first, const MATRIX& parent, VISIT& visit)
{
    for (FRAME* f = first; f; f = f->frameSibling)
        visit(*static_cast<BONE_FRAME*>(f), parent);
    for (FRAME* f = first; f; f = f->frameSibling)
        if (f->frameFirstChild) WalkFrames(f->frameFirstChild, static_cast<BONE_FRAME*>(f)->combined, visit);
}

SKIN_CONTAINER* SkinnedContainer(const BONE_FRAME& frame)
{
    auto* container = static_cast<SKIN_CONTAINER*>(frame.meshContainer);
    return container && container->skinInfo ? container : nullptr;
}

// The skinning matrices of the pose the frames hold.
void PoseBones(SKIN_CONTAINER& container)
{
    for (size_t i = 0; i < container.boneMatrices.size(); ++i)
        container.boneMatrices[i] =
            MatrixMultiply(container.boneOffsets[i], *container.boneMatrixPointers[i]);
}

void SkinAndDraw(SKIN_CONTAINER& container, DEVICE* device)
{
    PoseBones(container);
    SKIN_OBJECT* skin = container.deviceSkin.get();
    if (!skin || skin->Update(container.boneMatrices.data()) != RESULT_OK)
    {
        skin = nullptr;
        const void* source = container.bindPoseMesh->LockVertexBuffer(LOCK_READONLY);
        // Every vertex is rewritten: the skinned copy may be written where the device reads it.
        void* destination = container.meshData->LockVertexBuffer(LOCK_DISCARD);
        container.skinInfo->UpdateSkinnedMesh(container.boneMatrices.data(), source, destination);
        container.meshData->UnlockVertexBuffer();
        container.bindPoseMesh->UnlockVertexBuffer();
    }
    if (!device) return;
    device->SetSkin(skin);
    for (const ATTRIBUTE_RANGE& range : container.attributeTable)
    {
        // Faces whose material the file does not list have nothing to be drawn with.
        if (range.attribId >= container.materials.size()) continue;
        device->SetMaterial(container.materials[range.attribId]);
        device->SetTexture(0, container.textures[range.attribId].get());
        container.meshData->DrawSubset(range.attribId);
    }
    device->SetSkin(nullptr);
}
} // namespace

FRAME* BONE_HIERARCHY::CreateFrame(const std::string& name)
{
    auto* frame = new BONE_FRAME;
    frame->name = name;
    return frame;
}

MESH_CONTAINER* BONE_HIERARCHY::CreateMeshContainer(const std::string&, std::shared_ptr<TRIMESH> mesh,
                                                    const std::vector<MODEL_MATERIAL>& materials,
                                                    std::shared_ptr<const SKIN_INFO> skinInfo)
{
    if (!mesh) return nullptr;
    // Held here until it is complete: DestroyMeshContainer unmakes only what the loader was handed, and
    // running out of memory part way leaks nothing.
    auto container = std::make_unique<SKIN_CONTAINER>();
    container->bindPoseMesh = mesh;
    container->meshData = mesh;
    DEVICE* device = mesh->Device();
    for (const MODEL_MATERIAL& material : materials)
    {
        container->materials.push_back(material.material);
        container->textures.push_back(
            device ? LoadMaterialTexture(*device, "Media/units/", material.textureFilename) : nullptr);
    }
    if (skinInfo)
    {
        container->skinInfo = std::move(skinInfo);
        std::shared_ptr<TRIMESH> skinned = mesh->CloneMeshFvf(MESH_MANAGED, mesh->Fvf(), device);
        if (!skinned) return nullptr;
        container->meshData = skinned;
        container->attributeTable = skinned->AttributeTable();
        container->attributeCount = uint32_t(container->attributeTable.size());
        uint32_t bones = container->skinInfo->GetNumBones();
        container->boneMatrices.resize(bones);
        for (uint32_t i = 0; i < bones; ++i)
            container->boneOffsets.push_back(container->skinInfo->GetBoneOffsetMatrix(i));
        if (device)
        {
            const void* bindPose = mesh->LockVertexBuffer(LOCK_READONLY);
            container->deviceSkin = device->CreateSkin(container->skinInfo->Describe(bindPose));
            mesh->UnlockVertexBuffer();
            if (!container->deviceSkin)
                container->batch = SKIN_BATCH::Create(*skinned, uint32_t(container->materials.size()));
        }
    }
    return container.release();
}

void BONE_HIERARCHY::DestroyFrame(FRAME* frame)
{
    delete static_cast<BONE_FRAME*>(frame);
}

void BONE_HIERARCHY::DestroyMeshContainer(MESH_CONTAINER* container)
{
    delete static_cast<SKIN_CONTAINER*>(container);
}

void SKINNED_MESH::Load(const std::string& file, DEVICE* device_)
{
    device = device_;
    Release();
    FRAME* root = nullptr;
    if (LoadMeshHierarchyFromX(file, MESH_MANAGED, device, boneHierarchy, root, controller) != RESULT_OK)
        return;
    rootFrame = static_cast<BONE_FRAME*>(root);
    // A bone without its frame would leave its vertices nowhere: such a file counts as not loaded, and so
    // does one whose bones exhaust memory.
    bool complete = false;
    try
    {
        complete = SetupBoneMatrices();
    }
    catch (const std::bad_alloc&)
    {
    }
    if (!complete) Release();
}

bool SKINNED_MESH::SetupBoneMatrices()
{
    bool complete = true;
    const std::unordered_map<std::string, FRAME*> frames = FrameIndex(rootFrame);
    auto setup = [&](BONE_FRAME& frame, const MATRIX&)
    {
        SKIN_CONTAINER* container = SkinnedContainer(frame);
        if (!container) return;
        const SKIN_INFO& skin = *container->skinInfo;
        container->boneMatrixPointers.assign(skin.GetNumBones(), nullptr);
        for (uint32_t i = 0; i < skin.GetNumBones(); ++i)
        {
            const auto bone = frames.find(skin.GetBoneName(i));
            if (bone != frames.end())
                container->boneMatrixPointers[i] = &static_cast<BONE_FRAME*>(bone->second)->combined;
            else
                complete = false;
        }
    };
    if (rootFrame) WalkFrames(rootFrame, MatrixIdentity(), setup);
    return complete;
}

void SKINNED_MESH::Release()
{
    FrameDestroy(rootFrame, boneHierarchy);
    rootFrame = nullptr;
    controller.reset();
}

void SKINNED_MESH::Animate(const MATRIX& world, ANIMATION_CONTROLLER* unitController, float seconds)
{
    if (unitController) unitController->AdvanceTime(double(seconds));
    auto pose = [](BONE_FRAME& frame, const MATRIX& parent)
    { frame.combined = MatrixMultiply(frame.transformationMatrix, parent); };
    if (rootFrame) WalkFrames(rootFrame, world, pose);
}

void SKINNED_MESH::Draw()
{
    auto draw = [this](BONE_FRAME& frame, const MATRIX&)
    {
        if (SKIN_CONTAINER* container = SkinnedContainer(frame)) SkinAndDraw(*container, device);
    };
    if (rootFrame) WalkFrames(rootFrame, MatrixIdentity(), draw);
}

void SKINNED_MESH::Queue()
{
    auto queue = [this](BONE_FRAME& frame, const MATRIX&)
    {
        SKIN_CONTAINER* container = SkinnedContainer(frame);
        if (!container) return;
        SKIN_BATCH* batch = container->batch.get();
        if (!batch)
        {
            SkinAndDraw(*container, device);
            return;
        }
        if (batch->Full()) batch->Draw(container->materials, container->textures);
        PoseBones(*container);
        const void* source = container->bindPoseMesh->LockVertexBuffer(LOCK_READONLY);
        if (void* destination = batch->BeginAdd())
        {
            container->skinInfo->UpdateSkinnedMesh(container->boneMatrices.data(), source, destination);
            batch->EndAdd();
        }
        container->bindPoseMesh->UnlockVertexBuffer();
    };
    if (rootFrame) WalkFrames(rootFrame, MatrixIdentity(), queue);
}

void SKINNED_MESH::DrawQueued()
{
    auto draw = [](BONE_FRAME& frame, const MATRIX&)
    {
        SKIN_CONTAINER* container = SkinnedContainer(frame);
        if (container && container->batch) container->batch->Draw(container->materials, container->textures);
    };
    if (rootFrame) WalkFrames(rootFrame, MatrixIdentity(), draw);
}

std::unique_ptr<ANIMATION_CONTROLLER> SKINNED_MESH::CloneController() const
{
    if (!controller) return nullptr;
    return controller->CloneAnimationController(controller->GetMaxNumAnimationOutputs(),
                                                controller->GetMaxNumAnimationSets(),
                                                controller->GetMaxNumTracks(), controller->GetMaxNumEvents());
}

float SKINNED_MESH::AnimationPeriod(int index) const
{
    if (!controller || index < 0) return 0;
    std::shared_ptr<const ANIMATION_SET> set = controller->GetAnimationSet(uint32_t(index));
    return set ? float(set->GetPeriod()) : 0.0f;
}

BONE_FRAME* SKINNED_MESH::FindFrame(const std::string& name) const
{
    return static_cast<BONE_FRAME*>(FrameFind(rootFrame, name));
}

void LoadUnitMeshes(DEVICE* device)
{
    for (const char* file : {"Media/units/1.x", "Media/units/2.x", "Media/units/3.x"})
    {
        unitMeshes.push_back(std::make_unique<SKINNED_MESH>());
        unitMeshes.back()->Load(file, device);
    }
}

void ReleaseUnitMeshes()
{
    unitMeshes.clear();
}
