/*
 * Turns a parsed .x file into a linked tree of frames and meshes made through the caller's
 * allocator, plus a controller for its animations. The frames come first, because the controller's
 * outputs point into their matrices. The tree walks share one order, a frame before its children
 * and those before its next sibling, and the first frame of a name wins, so lookups, outputs and
 * rest poses agree on duplicate names. Failed steps and exhausted memory end in one cleanup path
 * that destroys the tree from root.
 */
#include "platform/model/frame_hierarchy.h"

#include <new>
#include <unordered_map>
#include <unordered_set>

namespace
{
constexpr uint32_t CONTROLLER_TRACKS = 2;
constexpr size_t NAME_SHOWN = 64; // bytes of a name an error line quotes

std::string Quoted(const std::string& name)
{
    return "'" + PrintableText(name, NAME_SHOWN) + "'";
}

// Skin information for a loaded mesh: the file's weights reach every mesh vertex made from their vertex.
bool BuildSkin(const X_MESH& record, const LOADED_MESH& loaded, std::shared_ptr<const SKIN_INFO>& skin,
               std::string& error)
{
    if (record.skinWeights.empty()) return true;
    std::vector<SKIN_BONE> bones;
    bones.reserve(record.skinWeights.size());
    for (const X_SKIN_WEIGHTS& weights : record.skinWeights)
    {
        if (weights.vertexIndices.size() != weights.weights.size())
        {
            error = "skin weights of " + Quoted(weights.boneName) + " differ from their vertex count";
            return false;
        }
        // The indices count the file's positions, not the built mesh's vertices;
        // loaded.sourceVertex relates the two when the skin is created.
        for (uint32_t p : weights.vertexIndices)
            if (p >= record.positions.size())
            {
                error = "skin weights of " + Quoted(weights.boneName) + " index past the vertices";
                return false;
            }
        bones.push_back({weights.boneName, weights.offset, weights.vertexIndices, weights.weights});
    }
    skin = SKIN_INFO::Create(loaded.mesh->VertexCount(), loaded.mesh->Fvf(), std::move(bones),
                             loaded.sourceVertex);
    if (!skin) error = "skin information cannot be made";
    return skin != nullptr;
}

struct BUILDER
{
    uint32_t options;
    DEVICE* device;
    ALLOCATE_HIERARCHY& alloc;
    std::string error;

    // Builds one mesh and hands it to the allocator; false (with error) on failure.
    bool AddMesh(FRAME& frame, MESH_CONTAINER*& last, const X_MESH& record)
    {
        LOADED_MESH loaded;
        std::shared_ptr<const SKIN_INFO> skin;
        // The skin is made from loaded.mesh, so this must come after BuildMesh and before the mesh
        // is moved into the container below.
        if (!BuildMesh(record, options, device, loaded, error) || !BuildSkin(record, loaded, skin, error))
            return false;
        MESH_CONTAINER* container =
            alloc.CreateMeshContainer(record.name, std::move(loaded.mesh), loaded.materials, std::move(skin));
        if (!container)
        {
            error = "mesh " + Quoted(record.name) + " was refused";
            return false;
        }
        (last ? last->nextMeshContainer : frame.meshContainer) = container;
        last = container;
        return true;
    }

    // Makes the frame and everything under it. The frame is linked in before its contents are built, so
    // that whatever was made before a failure is reachable for destruction.
    FRAME* Build(const std::string& name, const MATRIX& transform, const std::vector<X_MESH>& meshes,
                 const std::vector<X_FRAME>& children, FRAME*& link)
    {
        FRAME* frame = alloc.CreateFrame(name);
        if (!frame)
        {
            error = "frame " + Quoted(name) + " was refused";
            return nullptr;
        }
        link = frame;
        frame->transformationMatrix = transform;
        MESH_CONTAINER* last = nullptr;
        for (const X_MESH& mesh : meshes)
            if (!AddMesh(*frame, last, mesh)) return nullptr;
        // childLink is the slot the next child goes into. For children A and B, A lands in
        // frameFirstChild and B in A's frameSibling.
        FRAME** childLink = &frame->frameFirstChild;
        for (const X_FRAME& child : children)
        {
            FRAME* made = Build(child.name, child.transform, child.meshes, child.children, *childLink);
            if (!made) return nullptr;
            childLink = &made->frameSibling;
        }
        return frame;
    }
};

// The controller refuses a name it already has, so the first frame of each name is its output.
void RegisterOutputs(FRAME* frame, ANIMATION_CONTROLLER& controller)
{
    for (; frame; frame = frame->frameSibling)
    {
        // Unnamed frames get no output, so the controller never writes them. The registered
        // pointer leads into the frame itself, not to a copy of its matrix.
        if (!frame->name.empty())
            controller.RegisterAnimationOutput(frame->name, &frame->transformationMatrix);
        RegisterOutputs(frame->frameFirstChild, controller);
    }
}

// The set is shared by the whole recursion, so the results of the inner calls can be ignored.
// Frames named A, B, A and one unnamed count as 2, which is the number of outputs RegisterOutputs
// will add.
uint32_t CountNamedFrames(const FRAME* frame, std::unordered_set<std::string>& seen)
{
    for (; frame; frame = frame->frameSibling)
    {
        if (!frame->name.empty()) seen.insert(frame->name);
        CountNamedFrames(frame->frameFirstChild, seen);
    }
    return uint32_t(seen.size());
}

// The first frame of each name in depth-first order, as FindXFrame would find it, so that a file's
// animations look up their frames in time proportional to their number, not times the frames'.
using X_FRAME_INDEX = std::unordered_map<std::string_view, const X_FRAME*>;

void IndexFrames(const std::vector<X_FRAME>& frames, X_FRAME_INDEX& index)
{
    for (const X_FRAME& frame : frames)
    {
        // The index holds views of the names and pointers to the frames, so the file's frames must
        // stay in place while it is used.
        index.try_emplace(frame.name, &frame);
        IndexFrames(frame.children, index);
    }
}

FRAME_ANIMATION ConvertAnimation(const X_ANIMATION& animation, const X_FRAME_INDEX& frames)
{
    FRAME_ANIMATION out;
    out.frameName = animation.frameName;
    // The file's quaternions turn the other way round from ours: conjugate.
    for (const X_ROTATION_KEY& key : animation.rotationKeys)
        out.rotationKeys.push_back(
            {double(key.tick), {-key.rotation.x, -key.rotation.y, -key.rotation.z, key.rotation.w}});
    for (const X_VECTOR_KEY& key : animation.scaleKeys)
        out.scaleKeys.push_back({double(key.tick), key.value});
    for (const X_VECTOR_KEY& key : animation.positionKeys)
        out.translationKeys.push_back({double(key.tick), key.value});

    auto fill = [&out](double tick, const MATRIX& m, bool scale, bool rotation, bool translation)
    {
        VECTOR3 s, t;
        QUATERNION r;
        MatrixDecompose(m, s, r, t);
        if (scale) out.scaleKeys.push_back({tick, s});
        if (rotation) out.rotationKeys.push_back({tick, r});
        if (translation) out.translationKeys.push_back({tick, t});
    };
    // These are read once, before any matrix key is added. Tested inside the loop, a list would
    // count as filled after the first matrix key and lose the others. With rotation keys and two
    // matrix keys, scale and translation get two keys each and rotation keeps its own.
    bool noScale = out.scaleKeys.empty(), noRotation = out.rotationKeys.empty(),
         noTranslation = out.translationKeys.empty();
    for (const X_MATRIX_KEY& key : animation.matrixKeys)
        fill(double(key.tick), key.matrix, noScale, noRotation, noTranslation);
    // Each list that was empty now has a key per matrix, so the frame's rest pose isn't needed.
    if (!animation.matrixKeys.empty()) return out;
    const auto frame = frames.find(animation.frameName);
    // A single key at tick 0 is held at every position, so a missing part stays at the frame's own
    // value. If no frame has the name, the lists stay empty and sample as identity.
    if (frame != frames.end() && (noScale || noRotation || noTranslation))
        fill(0.0, frame->second->transform, noScale, noRotation, noTranslation);
    return out;
}

std::unique_ptr<ANIMATION_CONTROLLER> MakeController(const X_FILE& file, FRAME* root)
{
    if (file.animationSets.empty()) return nullptr;
    uint32_t outputs = 0;
    {
        std::unordered_set<std::string> names; // gone before the controller's own table is made
        outputs = CountNamedFrames(root, names);
    }
    auto controller = std::make_unique<ANIMATION_CONTROLLER>(outputs, uint32_t(file.animationSets.size()),
                                                             CONTROLLER_TRACKS, 0);
    // Outputs go in before the sets, so that each set is bound completely by its own registration.
    RegisterOutputs(root, *controller);
    X_FRAME_INDEX frames;
    IndexFrames(file.frames, frames);
    for (const X_ANIMATION_SET& set : file.animationSets)
    {
        std::vector<FRAME_ANIMATION> animations;
        animations.reserve(set.animations.size());
        for (const X_ANIMATION& animation : set.animations)
            animations.push_back(ConvertAnimation(animation, frames));
        controller->RegisterAnimationSet(
            std::make_shared<ANIMATION_SET>(set.name, double(file.ticksPerSecond), std::move(animations)));
    }
    // The file has at least one set here, so index 0 exists; track 1 stays empty.
    controller->SetTrackAnimationSet(0, controller->GetAnimationSet(0));
    return controller;
}

void AddFrames(FRAME* frame, std::unordered_map<std::string, FRAME*>& index)
{
    for (; frame; frame = frame->frameSibling)
    {
        if (!frame->name.empty()) index.try_emplace(frame->name, frame);
        AddFrames(frame->frameFirstChild, index);
    }
}
} // namespace

RESULT LoadMeshHierarchyFromX(const std::string& path, uint32_t options, DEVICE* device,
                              ALLOCATE_HIERARCHY& alloc, FRAME*& root,
                              std::unique_ptr<ANIMATION_CONTROLLER>& controller, std::string* error)
{
    root = nullptr;
    controller.reset();
    // An empty reason means success. Each failure below fills it, and the check after the try
    // block acts on it alone.
    std::string reason;
    try
    {
        const std::string shown = PrintableText(path);
        X_READ_RESULT read = LoadXFile(path);
        reason = read.error;
        if (read.Ok() && read.file.frames.empty() && read.file.meshes.empty())
            reason = shown + ": no frame or mesh";
        if (reason.empty())
        {
            BUILDER builder{options, device, alloc, {}};
            // link is the slot for the next top-level frame: root first, then the frameSibling of
            // the one just built.
            FRAME** link = &root;
            bool built = true;
            for (const X_FRAME& frame : read.file.frames)
            {
                FRAME* made = builder.Build(frame.name, frame.transform, frame.meshes, frame.children, *link);
                if (!made)
                {
                    built = false;
                    break;
                }
                link = &made->frameSibling;
            }
            // If the file has no frames, link still points to root, so this unnamed frame becomes
            // the root.
            if (built && !read.file.meshes.empty())
                built = builder.Build("", MatrixIdentity(), read.file.meshes, {}, *link) != nullptr;
            if (!built) reason = shown + ": " + builder.error;
        }
        if (reason.empty()) controller = MakeController(read.file, root);
    }
    catch (const std::bad_alloc&)
    {
        // Frames are linked in as they are made, so everything made so far is reachable from root.
        controller.reset();
        reason = PrintableText(path) + ": out of memory"; // unwinding has freed what the load held
    }
    if (!reason.empty())
    {
        // root may be null or a partly built tree, and FrameDestroy copes with both. After a
        // failed build no controller was made, and after running out of memory it was reset, so
        // none is left pointing into destroyed frames.
        FrameDestroy(root, alloc);
        root = nullptr;
        if (error) *error = reason;
        return RESULT_FAIL;
    }
    return RESULT_OK;
}

void FrameDestroy(FRAME* frame, ALLOCATE_HIERARCHY& alloc)
{
    while (frame)
    {
        // The links are read before the frame is destroyed, since it can't be touched afterwards.
        // Siblings are handled by the loop and children by recursion, so stack use follows the
        // depth of the tree, not its width.
        FRAME* sibling = frame->frameSibling;
        FrameDestroy(frame->frameFirstChild, alloc);
        for (MESH_CONTAINER* container = frame->meshContainer; container;)
        {
            MESH_CONTAINER* next = container->nextMeshContainer;
            alloc.DestroyMeshContainer(container);
            container = next;
        }
        alloc.DestroyFrame(frame);
        frame = sibling;
    }
}

FRAME* FrameFind(FRAME* frame, const std::string& name)
{
    for (; frame; frame = frame->frameSibling)
    {
        // Searching for an empty name gives null, even when the tree has unnamed frames.
        if (!frame->name.empty() && frame->name == name) return frame;
        if (FRAME* found = FrameFind(frame->frameFirstChild, name)) return found;
    }
    return nullptr;
}

std::unordered_map<std::string, FRAME*> FrameIndex(FRAME* frame)
{
    std::unordered_map<std::string, FRAME*> index;
    AddFrames(frame, index);
    return index;
}
