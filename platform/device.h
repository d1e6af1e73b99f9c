// The graphics device the game draws through, and the resources it creates: textures, vertex and index
// buffers, shaders. The interface keeps the old immediate-mode conventions the game's drawing code is
// written in: row-vector transforms, render and texture-stage states set one by one, screen and texture
// origins at the upper left, clip depth 0 … 1, A8R8G8B8 colours as 0xAARRGGBB. Pixel centres lie at
// half-integer screen coordinates: a quad whose corners sit on whole pixel coordinates covers exactly those
// pixels, so a sprite textured 0 … 1 at its own size lands texel-exact with no half-pixel correction.
//
// Two back ends implement it, both over the CPU-side resources and state of platform/cpu_device:
// platform/gl (OpenGL 4.5 in an SDL window) and platform/headless (every resource on the CPU, drawing
// skipped). Game code never knows which one it has.
#pragma once

#include "platform/math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using COLOR = uint32_t; // 0xAARRGGBB

// Result codes in the game's convention: 0 is success, anything negative a failure.
using RESULT = int32_t;
constexpr RESULT RESULT_OK = 0;
constexpr RESULT RESULT_FAIL = static_cast<RESULT>(0x80004005);

struct RECT
{
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Flexible vertex format flags; the attributes of a vertex appear in this order. TEX1 and TEX2 are values of
// a count field (bits 8 … 11), not independent flags: a format has one of them or neither.
enum FVF : uint32_t
{
    FVF_XYZ = 0x002,     // 3 floats position
    FVF_NORMAL = 0x010,  // 3 floats
    FVF_DIFFUSE = 0x040, // one COLOR
    FVF_TEX1 = 0x100,    // one 2-float texture coordinate set
    FVF_TEX2 = 0x200,    // two sets
};
constexpr uint32_t FVF_TEXCOUNT_MASK = 0xF00;
uint32_t FvfStride(uint32_t fvf);        // bytes per vertex
uint32_t FvfTexCoordCount(uint32_t fvf); // texture coordinate sets, 0 … 2 here
bool FvfIsSupported(uint32_t fvf);       // XYZ present, nothing beyond the flags above, at most two sets

enum class FORMAT
{
    UNKNOWN,
    A8R8G8B8, // 32 bits, bytes B, G, R, A in memory
    X8R8G8B8, // as above, alpha ignored (reads as 255)
    R8G8B8,   // 24 bits, bytes B, G, R
    L8,       // 8-bit luminance, sampled as (L, L, L, 1)
    DXT1,     // 4 × 4 blocks of 8 bytes
    DXT3,     // 4 × 4 blocks of 16 bytes
    DXT5,     // 4 × 4 blocks of 16 bytes
};
// Bytes of one row of a level (for DXT: one row of 4 × 4 blocks), and of the whole level.
uint32_t FormatRowBytes(FORMAT format, uint32_t width);
uint32_t FormatLevelBytes(FORMAT format, uint32_t width, uint32_t height);
bool FormatIsCompressed(FORMAT format);
// Levels in a full mip chain of a width × height texture.
uint32_t MipChainLength(uint32_t width, uint32_t height);

enum class USAGE
{
    STATIC,       // filled once through a lock
    DYNAMIC,      // locked and refilled often
    RENDERTARGET, // drawn into; A8R8G8B8 only, one level, never locked
};

enum class PRIMITIVE
{
    POINTLIST,
    TRIANGLELIST,
    TRIANGLESTRIP,
};

enum class MATRIX_SLOT
{
    WORLD,
    VIEW,
    PROJECTION,
};

enum LOCK : uint32_t
{
    LOCK_NONE = 0,
    LOCK_READONLY = 1,    // the caller only reads: nothing is sent back to the graphics card
    LOCK_DISCARD = 2,     // the whole buffer's old contents may be thrown away
    LOCK_NOOVERWRITE = 4, // the caller promises not to touch data a pending draw uses
};

// Largest texture side either device accepts; keeps every level's byte count far from overflow.
constexpr uint32_t MAX_TEXTURE_SIZE = 8192;

// Level count that asks for the full mip chain down to 1 × 1.
constexpr uint32_t FULL_MIP_CHAIN = 0;

// Render states and their values after creation, as the old device started: LIGHTING true, ZENABLE true,
// ZWRITEENABLE true, ALPHABLENDENABLE false, SRCBLEND ONE, DESTBLEND ZERO, CULLMODE CCW, AMBIENT 0,
// point sprites and point scaling off, POINTSIZE 1, POINTSCALE_A 1, B 0, C 0.
enum class RENDER_STATE
{
    LIGHTING,          // bool; fixed-function lighting of the vertex stage
    ZENABLE,           // bool; depth test (LESSEQUAL)
    ZWRITEENABLE,      // bool
    ALPHABLENDENABLE,  // bool
    SRCBLEND,          // BLEND
    DESTBLEND,         // BLEND
    CULLMODE,          // CULL
    AMBIENT,           // COLOR; global ambient light
    POINTSPRITEENABLE, // bool; points become squares textured 0 … 1 from their upper-left corner
    POINTSCALEENABLE,  // bool; POINTSIZE is in view-space units, scaled by distance (below)
    POINTSIZE,         // float bits (FloatBits); pixels, or view-space units when scaling
    POINTSCALE_A, // float bits; with scaling, pixels = viewport height × size × sqrt(1 / (A + B·d + C·d²)),
    POINTSCALE_B, // float bits;   d the distance from the eye to the point in view space
    POINTSCALE_C, // float bits
    COUNT
};

enum BLEND : uint32_t
{
    BLEND_ZERO = 1,
    BLEND_ONE = 2,
    BLEND_SRCCOLOR = 3,
    BLEND_INVSRCCOLOR = 4,
    BLEND_SRCALPHA = 5,
    BLEND_INVSRCALPHA = 6,
    BLEND_DESTALPHA = 7,
    BLEND_INVDESTALPHA = 8,
};

enum CULL : uint32_t
{
    CULL_NONE = 1,
    CULL_CW = 2,
    CULL_CCW = 3, // the default: counter-clockwise triangles (as seen on screen) are dropped
};

// Texture stage states. After creation stage 0 is COLOROP MODULATE (TEXTURE, CURRENT), ALPHAOP SELECTARG1
// (TEXTURE, CURRENT); stages 1 … 7 are DISABLE. The fixed pixel stage evaluates stage 0 only; CURRENT in
// stage 0 means DIFFUSE. A stage without a texture reads TEXTURE as white, except that an operation
// selecting TEXTURE alone then passes DIFFUSE on: untextured coloured geometry shows its own colour and
// alpha under the start states.
enum class STAGE_STATE
{
    COLOROP,
    COLORARG1,
    COLORARG2,
    ALPHAOP,
    ALPHAARG1,
    ALPHAARG2,
    COUNT
};

enum TEXTURE_OP : uint32_t
{
    TOP_DISABLE = 1,
    TOP_SELECTARG1 = 2,
    TOP_SELECTARG2 = 3,
    TOP_MODULATE = 4,
    TOP_ADD = 7,
};

enum TEXTURE_ARG : uint32_t
{
    TA_DIFFUSE = 0,
    TA_CURRENT = 1,
    TA_TEXTURE = 2,
};

// Sampler states, per sampler 0 … 7 (sampler n filters the texture of stage n, for the fixed stages and for
// the shaders' s# registers alike). After creation: POINT, POINT, NONE, WRAP, WRAP.
enum class SAMPLER_STATE
{
    MAGFILTER,
    MINFILTER,
    MIPFILTER,
    ADDRESSU, // ADDRESS
    ADDRESSV, // ADDRESS
    COUNT
};

enum FILTER : uint32_t
{
    FILTER_NONE = 0,
    FILTER_POINT = 1,
    FILTER_LINEAR = 2,
};
// MIPFILTER NONE samples level 0 only; POINT picks the nearest level; LINEAR blends two.

enum ADDRESS : uint32_t
{
    ADDRESS_WRAP = 1,
    ADDRESS_CLAMP = 3,
};

enum CLEAR : uint32_t
{
    CLEAR_TARGET = 1,
    CLEAR_ZBUFFER = 2,
    CLEAR_STENCIL = 4,
};

// Shader versions in the old encoding: major << 8 | minor.
constexpr uint32_t SHADER_VERSION_2_0 = 0x0200;

// What the device can do, as the application checks it at start-up.
struct DEVICE_CAPS
{
    uint32_t vertexShaderVersion = 0; // highest vertex shader model
    uint32_t pixelShaderVersion = 0;  // highest pixel shader model
};

uint32_t FloatBits(float value); // a float render state value as the device takes it

struct COLOR_VALUE
{
    float r = 0, g = 0, b = 0, a = 0;
};

// Surface colours for the fixed vertex stage's lighting. With LIGHTING on and no lights (the game enables
// none) a vertex's colour is emissive + ambient × AMBIENT, its alpha the vertex's diffuse alpha when the
// format has DIFFUSE, else the material's diffuse alpha. With LIGHTING off it is the vertex's DIFFUSE, or
// opaque white.
struct MATERIAL
{
    COLOR_VALUE diffuse, ambient, specular, emissive;
    float power = 0; // specular exponent
};

constexpr int STAGE_COUNT = 8;

// A locked region of a texture level: rows of pitch bytes, the first row at the top.
struct LOCKED_RECT
{
    int32_t pitch = 0;
    void* bits = nullptr;
};

class TEXTURE
{
  public:
    virtual ~TEXTURE() = default;
    virtual uint32_t Width(uint32_t level = 0) const = 0;
    virtual uint32_t Height(uint32_t level = 0) const = 0;
    virtual uint32_t LevelCount() const = 0;
    virtual FORMAT Format() const = 0;
    virtual USAGE Usage() const = 0;
    // Whole-level locks: bits point at the level's first row (for DXT, its first row of blocks), pitch bytes
    // apart, rows packed (pitch = FormatRowBytes). The lock holds until UnlockRect, which sends the level to
    // the graphics card. False for a render target, a level out of range or a level already locked.
    virtual bool LockRect(uint32_t level, LOCKED_RECT& out, uint32_t lockFlags) = 0;
    virtual void UnlockRect(uint32_t level) = 0;
};

class VERTEX_BUFFER
{
  public:
    virtual ~VERTEX_BUFFER() = default;
    virtual uint32_t Size() const = 0; // bytes
    // Locks size bytes from offset (size 0: to the end). Null when the range is outside the buffer or the
    // buffer is already locked. DISCARD throws the old contents away; the locked bytes then read as
    // undefined. The range is sent to the graphics card at Unlock.
    virtual void* Lock(uint32_t offset, uint32_t size, uint32_t lockFlags) = 0;
    virtual void Unlock() = 0;
};

class INDEX_BUFFER
{
  public:
    virtual ~INDEX_BUFFER() = default;
    virtual uint32_t Size() const = 0; // bytes; 16-bit indices
    virtual void* Lock(uint32_t offset, uint32_t size, uint32_t lockFlags) = 0;
    virtual void Unlock() = 0;
};

// A compiled shader's named constants, in the order the program declares them.
struct SHADER_CONSTANT
{
    std::string name;
    uint32_t registerIndex = 0; // first float4 register (c#) or sampler register (s#)
    uint32_t registerCount = 0; // float4 registers used (a float4x4 takes 4)
    uint32_t floatCount = 0;    // floats the value holds: 1, 2, 3, 4 or 16; 0 for a sampler
    bool isSampler = false;
};

class SHADER_OBJECT
{
  public:
    virtual ~SHADER_OBJECT() = default;
    virtual bool IsVertexShader() const = 0;
    virtual const std::vector<SHADER_CONSTANT>& Constants() const = 0;
    // Looks up a constant by name; null when the program has none of that name.
    const SHADER_CONSTANT* FindConstant(const std::string& name) const;
    // Values as the game passes them; a matrix in the game's row-vector layout (16 floats, row by row).
    // count is clipped to the constant's floatCount; unset floats keep their values. Applied on the next
    // draw whether or not the shader is bound now. False for a sampler or a constant of another shader.
    virtual bool SetFloats(const SHADER_CONSTANT& constant, const float* values, uint32_t count) = 0;
    // The floats last set (zeros before any set); for tests and tools.
    virtual std::vector<float> GetFloats(const SHADER_CONSTANT& constant) const = 0;
};

// One bone's weight on a vertex.
struct SKIN_INFLUENCE
{
    uint32_t bone = 0;
    float weight = 0;
};

// What a skin blends, as plain data the device copies at creation: the bind-pose vertices, and for each
// of them the bones that move it. The vertices may be copies of fewer weighted vertices (one per normal a
// corner is used with); each copy takes its weighted vertex's influences.
struct SKIN_DESCRIPTION
{
    const void* vertices = nullptr;             // vertexCount × stride bytes, the bind pose
    uint32_t vertexCount = 0;                   // mesh vertices
    uint32_t stride = 0;                        // bytes per vertex, a multiple of 4
    uint32_t position = 0;                      // byte offset of the position (3 floats)
    int32_t normal = -1;                        // byte offset of the normal (3 floats), -1 when there is none
    uint32_t boneCount = 0;                     // matrices each update takes
    const uint32_t* sourceOf = nullptr;         // per mesh vertex: its weighted vertex
    uint32_t weightedCount = 0;                 // weighted vertices
    const uint32_t* firstInfluence = nullptr;   // per weighted vertex and one past: start in influences
    const SKIN_INFLUENCE* influences = nullptr; // grouped by weighted vertex; bones below boneCount
};

// A skin kept by the device, which blends its bind pose on the graphics card. Each vertex becomes the bind
// pose's with its position (and normal) replaced by the weighted sum of them moved by its bones' matrices
// (row vectors, as the game's transforms); a vertex no bone moves is copied unchanged. While the skin is set
// on the device (DEVICE::SetSkin), draws from the stream take their vertices from its last update instead
// of the stream's buffer, which must be exactly as large (otherwise the stream is drawn as it is).
class SKIN_OBJECT
{
  public:
    virtual ~SKIN_OBJECT() = default;
    // bones holds one matrix per bone. Fails for null bones with bones to take, or once the device is gone.
    virtual RESULT Update(const MATRIX* bones) = 0;
    // The vertices of the last update, read back from the graphics card: for tests and tools. False before
    // any update, or when a later use of the device's skinning memory has overwritten it.
    virtual bool ReadVertices(std::vector<uint8_t>& vertices) = 0;
};

enum class SHADER_FAILURE
{
    NONE,
    COMPILE, // the source did not compile
    CREATE,  // it compiled, and the device could not make a program of it
};

class DEVICE
{
  public:
    virtual ~DEVICE() = default;

    // ---- resources
    // Null on failure (bad size, unsupported format).
    virtual std::unique_ptr<TEXTURE> CreateTexture(uint32_t width, uint32_t height, uint32_t levels,
                                                   USAGE usage, FORMAT format) = 0;
    virtual std::unique_ptr<VERTEX_BUFFER> CreateVertexBuffer(uint32_t bytes, USAGE usage) = 0;
    virtual std::unique_ptr<INDEX_BUFFER> CreateIndexBuffer(uint32_t bytes, USAGE usage) = 0;
    // Compiles an HLSL source with entry "Main" for vs_2_0 or ps_2_0 (the subset that works is described in
    // platform/shaderc/shader_compiler.h) and makes the device's program of it. On failure returns null and
    // sets error to the compiler's message text (possibly empty); a compiler crash is an ordinary failure.
    virtual std::unique_ptr<SHADER_OBJECT> CreateShader(const std::string& source, bool isVertexShader,
                                                        std::string& error) = 0;
    // The same, telling the two failures apart: COMPILE when the source does not compile, CREATE when it
    // compiled and the device could not make a program of it. A device that cannot tell reports COMPILE.
    virtual std::unique_ptr<SHADER_OBJECT> CreateShader(const std::string& source, bool isVertexShader,
                                                        std::string& error, SHADER_FAILURE& failure)
    {
        auto shader = CreateShader(source, isVertexShader, error);
        failure = shader ? SHADER_FAILURE::NONE : SHADER_FAILURE::COMPILE;
        return shader;
    }

    // Null where the device leaves skinning to the processor (the headless device; the GL device on a
    // driver that rasterises on the processor, whose compute pass is far slower there), or for a description
    // it cannot take (an influence's bone past boneCount, a weighted vertex past weightedCount, a stride that
    // does not hold the fields, more bones than it takes in one update): the caller then skins into its
    // vertex buffer itself.
    virtual std::unique_ptr<SKIN_OBJECT> CreateSkin(const SKIN_DESCRIPTION& skin)
    {
        (void)skin;
        return nullptr;
    }

    virtual DEVICE_CAPS GetCaps() const = 0;

    // ---- frame
    // Clears the current viewport of the current target, or only the given rectangles (clipped to the
    // viewport; right and bottom exclusive). Clearing needs no scene.
    virtual RESULT Clear(uint32_t rectCount, const RECT* rects, uint32_t flags, COLOR color, float z,
                         uint32_t stencil) = 0;
    virtual RESULT BeginScene() = 0;
    virtual RESULT EndScene() = 0;
    virtual RESULT Present() = 0;

    // ---- state
    virtual void SetTransform(MATRIX_SLOT slot, const MATRIX& m) = 0;
    virtual MATRIX GetTransform(MATRIX_SLOT slot) const = 0;
    virtual void SetViewport(const VIEWPORT& viewport) = 0;
    virtual VIEWPORT GetViewport() const = 0;
    virtual void SetMaterial(const MATERIAL& material) = 0;
    virtual void SetRenderState(RENDER_STATE state, uint32_t value) = 0;
    virtual uint32_t GetRenderState(RENDER_STATE state) const = 0;
    virtual void SetTextureStageState(uint32_t stage, STAGE_STATE state, uint32_t value) = 0;
    virtual uint32_t GetTextureStageState(uint32_t stage, STAGE_STATE state) const = 0;
    virtual void SetSamplerState(uint32_t sampler, SAMPLER_STATE state, uint32_t value) = 0;
    virtual uint32_t GetSamplerState(uint32_t sampler, SAMPLER_STATE state) const = 0;
    virtual void SetTexture(uint32_t stage, TEXTURE* texture) = 0; // null unbinds
    virtual TEXTURE* GetTexture(uint32_t stage) const = 0;
    virtual void SetVertexShader(SHADER_OBJECT* shader) = 0; // null: fixed-function vertex stage
    virtual void SetPixelShader(SHADER_OBJECT* shader) = 0;  // null: fixed-function pixel stage
    virtual SHADER_OBJECT* GetVertexShader() const = 0;
    virtual SHADER_OBJECT* GetPixelShader() const = 0;
    // The render target of slot 0; null restores the back buffer. Only RENDERTARGET textures qualify.
    // Setting a target resets the viewport to cover it, as the old device did.
    virtual RESULT SetRenderTarget(TEXTURE* target) = 0;
    virtual TEXTURE* GetRenderTarget() const = 0; // null while drawing to the back buffer
    // The skin whose vertices the next draws take (see SKIN_OBJECT); null: the stream's own. A device that
    // makes no skins ignores it.
    virtual void SetSkin(SKIN_OBJECT* skin) { (void)skin; }
    // Shows the window over the whole screen, or back in its own size; a device without a window ignores
    // it. The back buffer keeps its size either way (the picture is scaled to the window).
    virtual void SetFullScreen(bool fullScreen) { (void)fullScreen; }

    // ---- drawing
    virtual void SetFVF(uint32_t fvf) = 0;
    virtual void SetStreamSource(VERTEX_BUFFER* buffer, uint32_t offset, uint32_t stride) = 0;
    virtual void SetIndices(INDEX_BUFFER* buffer) = 0;
    virtual RESULT DrawPrimitive(PRIMITIVE type, uint32_t startVertex, uint32_t primitiveCount) = 0;
    virtual RESULT DrawIndexedPrimitive(PRIMITIVE type, int32_t baseVertex, uint32_t minIndex,
                                        uint32_t vertexCount, uint32_t startIndex,
                                        uint32_t primitiveCount) = 0;
    // Draws from caller memory (sprites, lines, text); stride bytes per vertex in the current FVF.
    virtual RESULT DrawPrimitiveUP(PRIMITIVE type, uint32_t primitiveCount, const void* vertices,
                                   uint32_t stride) = 0;
    // Draws fail (RESULT_FAIL) for an unsupported FVF, no stream, or vertices or indices outside their
    // buffers; nothing is read out of bounds.

    // ---- inspection (tests, screenshots, tools)
    // Reads the back buffer (target null) or a render target as 0xAARRGGBB, top row first. The headless
    // device, which draws nothing, returns false.
    virtual bool ReadPixels(TEXTURE* target, std::vector<COLOR>& pixels, uint32_t& width,
                            uint32_t& height) = 0;
    virtual bool IsHeadless() const = 0;
    // Textures, vertex and index buffers and shaders made here and not yet destroyed; whatever a match or
    // the program made it has released once this is back where it was before.
    virtual uint32_t LiveResources() const = 0;
};

// Back buffer size of the game's window.
constexpr uint32_t BACKBUFFER_WIDTH = 800;
constexpr uint32_t BACKBUFFER_HEIGHT = 600;
