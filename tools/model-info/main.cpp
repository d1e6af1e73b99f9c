// model-info: what a .x model holds, as the game will load it. Prints the frame tree by name, every mesh
// container (vertex and face counts, subsets, materials with their texture names, bones) and the
// animation sets (index, name, period in seconds). A file the game could not load — unreadable,
// malformed, or with a bone that names no frame — ends with a one-line reason on stderr and exit code 1.
#include "platform/model/frame_hierarchy.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
const char* const USAGE_TEXT =
    "usage: model-info FILE.x\n"
    "       model-info --version\n"
    "  Prints what a .x model holds as the game loads it: the frame tree, every mesh container (vertices,\n"
    "  faces, subsets, materials and their textures, bones) and the animation sets with their periods.\n";

struct INFO_CONTAINER : MESH_CONTAINER
{
    std::vector<MODEL_MATERIAL> materials; // as the loader passed them
};

// Plain records: the tool only looks at what was loaded.
class INFO_HIERARCHY : public ALLOCATE_HIERARCHY
{
  public:
    FRAME* CreateFrame(const std::string& name) override
    {
        auto* frame = new FRAME;
        frame->name = name;
        return frame;
    }
    MESH_CONTAINER* CreateMeshContainer(const std::string& name, std::shared_ptr<TRIMESH> mesh,
                                        const std::vector<MODEL_MATERIAL>& materials,
                                        std::shared_ptr<const SKIN_INFO> skinInfo) override
    {
        auto* container = new INFO_CONTAINER;
        container->name = name;
        container->meshData = std::move(mesh);
        container->skinInfo = std::move(skinInfo);
        container->materials = materials;
        return container;
    }
    void DestroyFrame(FRAME* frame) override { delete frame; }
    void DestroyMeshContainer(MESH_CONTAINER* container) override
    {
        delete static_cast<INFO_CONTAINER*>(container);
    }
};

// Names are the file's bytes: shown escaped, so that none can write to the terminal.
std::string FrameName(const FRAME& frame)
{
    return frame.name.empty() ? "(unnamed)" : PrintableText(frame.name);
}

void PrintFrames(const FRAME* frame, int depth)
{
    for (; frame; frame = frame->frameSibling)
    {
        std::printf("  %*s%s\n", depth * 2, "", FrameName(*frame).c_str());
        PrintFrames(frame->frameFirstChild, depth + 1);
    }
}

// Prints every container under frame; returns the first bone that names no frame, or an empty text.
std::string PrintContainers(const std::unordered_map<std::string, FRAME*>& frames, FRAME* frame)
{
    std::string missing;
    for (; frame; frame = frame->frameSibling)
    {
        for (MESH_CONTAINER* c = frame->meshContainer; c; c = c->nextMeshContainer)
        {
            const auto& container = *static_cast<INFO_CONTAINER*>(c);
            const TRIMESH& mesh = *container.meshData;
            std::printf("  '%s' in frame '%s': %u vertices, %u faces, %zu subsets, vertex format 0x%03X\n",
                        PrintableText(container.name).c_str(), FrameName(*frame).c_str(), mesh.VertexCount(),
                        mesh.FaceCount(), mesh.AttributeTable().size(), mesh.Fvf());
            for (size_t i = 0; i < container.materials.size(); ++i)
            {
                const MODEL_MATERIAL& m = container.materials[i];
                std::printf("    material %zu: diffuse %.3g %.3g %.3g %.3g, power %.3g, texture %s\n", i,
                            m.material.diffuse.r, m.material.diffuse.g, m.material.diffuse.b,
                            m.material.diffuse.a, m.material.power,
                            m.textureFilename.empty()
                                ? "none"
                                : ("\"" + PrintableText(m.textureFilename) + "\"").c_str());
            }
            if (!container.skinInfo) continue;
            const SKIN_INFO& skin = *container.skinInfo;
            std::printf("    %u bones:", skin.GetNumBones());
            for (uint32_t i = 0; i < skin.GetNumBones(); ++i)
            {
                const std::string bone = PrintableText(skin.GetBoneName(i));
                bool found = frames.count(skin.GetBoneName(i)) != 0;
                std::printf(" %s%s", bone.c_str(), found ? "" : " (no such frame)");
                if (!found && missing.empty()) missing = bone;
            }
            std::printf("\n");
        }
        std::string below = PrintContainers(frames, frame->frameFirstChild);
        if (missing.empty()) missing = below;
    }
    return missing;
}
} // namespace

int main(int argc, char** argv)
{
    const std::string path = argc == 2 ? argv[1] : "";
    if (path == "--help")
    {
        std::fputs(USAGE_TEXT, stdout);
        return 0;
    }
    if (path == "--version")
    {
        std::puts("model-info " VARDEK_VERSION);
        return 0;
    }
    // A file whose name starts with '-' is given as ./-name.
    const std::string fault =
        argc < 2         ? "no file named"
        : argc > 2       ? "one file at a time, and '" + PrintableText(argv[2], 100) + "' is a second"
        : path.empty()   ? "an empty file name"
        : path[0] == '-' ? "unknown option '" + PrintableText(path, 100) + "'"
                         : "";
    if (!fault.empty())
    {
        std::fprintf(stderr, "model-info: %s\n%s", fault.c_str(), USAGE_TEXT);
        return 2;
    }
    INFO_HIERARCHY hierarchy;
    FRAME* root = nullptr;
    std::unique_ptr<ANIMATION_CONTROLLER> controller;
    std::string error;
    if (LoadMeshHierarchyFromX(path, MESH_MANAGED, nullptr, hierarchy, root, controller, &error) != RESULT_OK)
    {
        std::fprintf(stderr, "model-info: %s\n", error.c_str());
        return 1;
    }

    std::printf("%s\nframes:\n", PrintableText(path).c_str());
    PrintFrames(root, 0);
    std::printf("mesh containers:\n");
    std::string missingBone = PrintContainers(FrameIndex(root), root);
    std::printf("animation sets:\n");
    for (uint32_t i = 0; controller && i < controller->GetNumAnimationSets(); ++i)
    {
        std::shared_ptr<const ANIMATION_SET> set = controller->GetAnimationSet(i);
        std::printf("  %u %s %.3f s\n", i, PrintableText(set->GetName()).c_str(), set->GetPeriod());
    }
    FrameDestroy(root, hierarchy);

    // What was printed is the program's work: a full disk must not pass for a model read.
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
    {
        std::fprintf(stderr, "model-info: cannot write the description: %s\n", std::strerror(errno));
        return 1;
    }
    if (!missingBone.empty())
    {
        std::fprintf(stderr, "model-info: %s: bone '%s' names no frame\n", PrintableText(path).c_str(),
                     missingBone.c_str());
        return 1;
    }
    return 0;
}
