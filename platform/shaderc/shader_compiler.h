// The HLSL shader compiler: turns a vertex or pixel shader source written for shader model 2.0 (entry
// "Main") into GLSL 4.50 for a separable program, with the constant table and the semantic locations the
// device needs to feed it. glslang (HLSL front end, DX9 compatible) and SPIRV-Cross run in the child
// program vardek-shaderc, so a compiler that crashes or hangs on a damaged source only fails that compile.
// The program is started on the first compile and kept for the next ones (glslang's first compile in a
// process costs some twenty times a later one); after any failure of its own it is replaced.
// Given a cache folder, what it compiled is kept there and found again by later runs (shader_cache.h),
// and a run whose every shader is found there never starts the program.
//
// What the device gets, and how it uses it:
// - Constants live in one float4 register array per stage, `uniform vec4 vs_c[registerCount];` in a
//   vertex shader and `ps_c` in a pixel shader (absent when registerCount is 0). A constant occupies
//   registers registerIndex … registerIndex + registerCount - 1, and its values go there exactly as the
//   game passes them: a float, float2 or float3 fills the first components of its register, a float4x4
//   its sixteen floats in the game's row-by-row order (row i in register registerIndex + i), which is
//   what `mul(v, M)` with a row vector v expects. The device keeps the registers and uploads the array
//   with one glProgramUniform4fv; nothing is looked up by name on the GL side.
// - Registers are allocated as the old compiler did: only the constants the shader reads take part, in
//   declaration order, each taking the next free register; the ones it never reads are left out of the
//   table (a lookup by their name finds nothing). Samplers keep their `register(sN)`; a sampler without
//   one takes the lowest s# that no sampler declaration claims. An unread sampler is left out too.
// - A sampler is `layout(binding = N)` with N its s# register: it reads texture stage N.
// - Vertex inputs sit at AttributeLocation(semantic); varyings at VaryingLocation(semantic) in both
//   stages, so shaders compiled separately, or a generated fixed-function stage, link by semantic.
//   A vertex shader's POSITION output becomes gl_Position (passed on unchanged: the device sets the old
//   clip conventions) and its PSIZE output gl_PointSize; a pixel shader's COLORn output is fragment
//   output n. In the GLSL they are named a_<semantic>, v_<semantic> and o_COLORn.
//
// The HLSL that works (anything else fails with a message):
// - Plain vs_2_0 / ps_2_0 style sources with entry "Main"; no effect-file syntax (technique, pass,
//   sampler_state, texture objects).
// - Global uniforms of type float, float2, float3, float4 and float4x4 (row_major or column_major, both
//   read the same); no arrays, integers, booleans or other matrix shapes. An initial value on a
//   constant is ignored (its registers start at zero until set), and so is a `register(cN)`: its
//   register follows declaration order. `static const` values are constants of the code, not registers.
// - `sampler2D name : register(sN)` (or without a register) sampled with tex2D and its relatives.
// - Inputs and outputs as parameters or struct members, of float types, with the semantics POSITION,
//   NORMAL, COLOR0/COLOR1 (COLOR is COLOR0), TEXCOORD0 … TEXCOORD7 and PSIZE for vertex inputs;
//   POSITION (a float4), COLOR0/1, TEXCOORD0 … 7 and PSIZE for vertex outputs; COLOR0/1 and
//   TEXCOORD0 … 7 for pixel inputs; COLOR0 … COLOR3 for pixel outputs. A varying has the same type in
//   both stages. A vertex output struct can serve as the pixel input as long as the pixel shader does
//   not read its POSITION (which ps_2_0 cannot read).
// - The names vs_c, ps_c and those starting with a_, v_ or o_ are the compiler's own.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

enum class SHADER_CONSTANT_TYPE : uint8_t
{
    FLOAT,
    FLOAT2,
    FLOAT3,
    FLOAT4,
    FLOAT4X4,
    SAMPLER2D,
};

struct COMPILED_CONSTANT
{
    std::string name; // as the source declares it; what lookups use
    SHADER_CONSTANT_TYPE type = SHADER_CONSTANT_TYPE::FLOAT;
    uint32_t registerIndex = 0; // first float4 register (c#), or for a sampler its s# register
    uint32_t registerCount = 0; // float4 registers taken: 1, or 4 for a float4x4; 1 for a sampler
    bool operator==(const COMPILED_CONSTANT&) const = default;
};

// One input or output of a stage and where it sits.
struct SEMANTIC_LOCATION
{
    std::string semantic;    // canonical form: "POSITION", "NORMAL", "COLOR0", "TEXCOORD3", ...
    uint32_t location = 0;   // attribute location (vertex inputs), varying location, or fragment output
    uint32_t components = 0; // floats declared, 1 … 4
    bool operator==(const SEMANTIC_LOCATION&) const = default;
};

struct COMPILED_SHADER
{
    bool isVertexShader = false;
    std::string glsl;                         // "#version 450" source for a separable program
    std::vector<COMPILED_CONSTANT> constants; // float constants in declaration order, then samplers by s#
    uint32_t registerCount = 0;               // float4 registers in vs_c / ps_c
    std::vector<SEMANTIC_LOCATION> inputs;    // vertex shader: attributes; pixel shader: varyings read
    std::vector<SEMANTIC_LOCATION> outputs;   // vertex shader: varyings (not POSITION, PSIZE); pixel: colours
    bool writesPointSize = false;             // the vertex shader writes PSIZE (enable program point size)

    const COMPILED_CONSTANT* FindConstant(const std::string& name) const; // null when absent
};

// The one semantic table both stages and the fixed-function stages use. Each takes an HLSL semantic in
// any case, with or without its index ("color" is COLOR0), and gives -1 for one it has no place for.
// Attributes: POSITION 0, NORMAL 1, COLOR0 2, TEXCOORD0 … 7 3 … 10, COLOR1 11, PSIZE 12.
// Varyings: COLOR0 0, COLOR1 1, TEXCOORD0 … 7 2 … 9.
int AttributeLocation(const std::string& semantic);
int VaryingLocation(const std::string& semantic);
// Upper case with the index spelled out ("Color" → "COLOR0", "POSITION" stays); empty for a malformed one.
std::string CanonicalSemantic(const std::string& semantic);

class CHILD_PROCESS;
class SHADER_CACHE;

// How long a compile may take before its program is stopped and the compile fails.
constexpr int SHADER_COMPILE_TIMEOUT_MILLISECONDS = 5000;

class SHADER_COMPILER
{
  public:
    // The vardek-shaderc program beside the running executable, else in the install's libexec/vardek/
    // (platform/data_folder.h), SHADER_COMPILE_TIMEOUT_MILLISECONDS per compile, no cache.
    SHADER_COMPILER();
    // cacheFolder empty: no cache.
    SHADER_COMPILER(std::string programPath, int timeoutMilliseconds, std::string cacheFolder = {});
    ~SHADER_COMPILER();
    SHADER_COMPILER(const SHADER_COMPILER&) = delete;
    SHADER_COMPILER& operator=(const SHADER_COMPILER&) = delete;

    // Compiles a vertex (isVertexShader) or pixel shader. On failure returns false and sets error to the
    // compiler's message text, or to what went wrong with the compiler program (missing, crashed, timed
    // out, unreadable answer). Calls from several threads take turns.
    bool Compile(const std::string& source, bool isVertexShader, COMPILED_SHADER& out, std::string& error);

  private:
    std::string programPath;                // the compiler program
    int timeoutMilliseconds;                // a compile still running after this long is killed and fails
    std::mutex turn;                        // one request at a time through the one program
    std::unique_ptr<SHADER_CACHE> cache;    // answers of earlier runs, and where this run's are kept
    std::unique_ptr<CHILD_PROCESS> process; // the running program; null before the first compile and after
                                            // it failed
};
