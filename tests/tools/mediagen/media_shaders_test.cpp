// All fourteen shaders compile as the game loads them (entry "Main", vs_2_0 / ps_2_0 style) and expose the
// constants the game looks up by name, read the texture stages the game binds, and each pixel shader reads
// only what its vertex shader writes.
#include "media_folder.h"

#include "platform/shaderc/shader_compiler.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace
{

// One row per shader. The constants are a minimum, since a shader may declare more than are
// listed, while the samplers must match the compiled shader exactly, so an empty list means it may
// declare no 2D sampler.
struct SHADER_CASE
{
    const char* file;
    bool vertex;
    std::vector<const char*> constants; // looked up by the game
    std::vector<uint32_t> samplers;     // texture stages read
};

const SHADER_CASE shaders[] = {
    {"li.vs", true, {"matW", "matVP", "DirToSun", "vertexCol", "mapSize"}, {}},
    {"te.ps", false, {"tmCol"}, {0, 1}},
    {"ter.vs", true, {"matW", "matVP", "DirToSun"}, {}},
    {"ter.ps", false, {}, {0, 1, 2, 3, 4}},
    {"ter1.ps", false, {}, {1, 4}},
    {"ob.vs", true, {"matW", "matVP", "DirToSun", "mapSize"}, {}},
    {"ob.ps", false, {}, {0, 1}},
    {"ef.vs", true, {"matW", "matVP", "vertexColor"}, {}},
    {"ef.ps", false, {}, {0}},
    {"fi.vs", true, {"matW", "matVP", "time", "offset", "DirToCam"}, {}},
    {"fi.ps", false, {}, {0, 1}},
    {"vi.ps", false, {}, {0, 1}},
    {"Fo.ps", false, {}, {0, 1, 2}},
    {"mi.ps", false, {}, {0, 1}},
};

// Compiles one row's source with its vertex flag. A failure is recorded without ending the test
// and returned as false, so callers skip that shader and go on with the rest. A file that cannot
// be opened reaches the compiler as empty source.
bool Compile(const SHADER_CASE& c, COMPILED_SHADER& out)
{
    std::ifstream file(MediaPath(std::string("shaders/") + c.file));
    std::stringstream source;
    source << file.rdbuf();
    std::string error;
    bool ok = SHADER_COMPILER().Compile(source.str(), c.vertex, out, error);
    EXPECT_TRUE(ok) << c.file << ": " << error;
    return ok;
}

TEST(MediaShaders, EveryShaderCompilesWithTheConstantsAndStagesTheGameUses)
{
    for (const SHADER_CASE& c : shaders)
    {
        COMPILED_SHADER compiled;
        if (!Compile(c, compiled)) continue;
        for (const char* name : c.constants)
            EXPECT_NE(compiled.FindConstant(name), nullptr) << c.file << ": " << name;
        // Registers are gathered in the order of the compiled constants and compared as a
        // sequence: for ter1.ps the list must be 1 then 4, and 4 then 1 would fail.
        std::vector<uint32_t> samplers;
        for (const COMPILED_CONSTANT& k : compiled.constants)
            if (k.type == SHADER_CONSTANT_TYPE::SAMPLER2D) samplers.push_back(k.registerIndex);
        EXPECT_EQ(samplers, c.samplers) << c.file;
    }
}

TEST(MediaShaders, PixelShadersReadOnlyWhatTheirVertexShadersWrite)
{
    const std::pair<const char*, const char*> pairs[] = {{"ter.vs", "ter.ps"}, {"ter.vs", "ter1.ps"},
                                                         {"ob.vs", "ob.ps"},   {"li.vs", "te.ps"},
                                                         {"ef.vs", "ef.ps"},   {"fi.vs", "fi.ps"}};
    // Names in the pairs must be spelled exactly as in the table, because an unmatched name yields
    // the first row, li.vs.
    auto find = [](const char* file)
    {
        for (const SHADER_CASE& c : shaders)
            if (std::string(c.file) == file) return c;
        return shaders[0];
    };
    for (const auto& [vs, ps] : pairs)
    {
        COMPILED_SHADER vertex, pixel;
        if (!Compile(find(vs), vertex) || !Compile(find(ps), pixel)) continue;
        // The check runs one way: outputs the pixel shader ignores are fine, but each input needs
        // an output with the same semantic and equal components, so a wider output does not
        // satisfy a narrower input.
        for (const SEMANTIC_LOCATION& in : pixel.inputs)
        {
            bool written = false;
            for (const SEMANTIC_LOCATION& out : vertex.outputs)
                written |= out.semantic == in.semantic && out.components == in.components;
            EXPECT_TRUE(written) << ps << " reads " << in.semantic << " that " << vs
                                 << " does not write alike";
        }
    }
}

} // namespace
