// The CPU side of every device resource: texture levels, vertex and index bytes, and a shader's constant
// values, with the lock rules of platform/device.h. The headless device uses these as they are; the GL
// device derives from them and sends what changed to the graphics card when a lock ends. A resource
// destroyed while the device still has it bound (a texture on a stage, the render target, a stream, a
// shader) leaves the device's state first, so the device never holds a dangling resource.
#pragma once

#include "platform/device.h"

#include <cstdint>
#include <memory>
#include <vector>

class STATE_DEVICE;

// Shared by a device and every resource it made; device is null once the device is gone.
struct DEVICE_LINK
{
    STATE_DEVICE* device = nullptr;
    uint32_t liveResources = 0; // textures, buffers and shaders made on the device and not yet destroyed
};
using DEVICE_LINK_PTR = std::shared_ptr<DEVICE_LINK>;

// A new resource counts as live on its link until ForgetResource.
void CountResource(const DEVICE_LINK_PTR& link);
// Takes a dying resource out of its device's state (nothing once the device is gone) and out of the count.
void ForgetResource(const DEVICE_LINK_PTR& link, const void* resource);

// Checks CreateTexture's arguments and resolves levels (FULL_MIP_CHAIN: all of them). False when the size,
// level count, format or usage cannot make a texture (a render target is one A8R8G8B8 level).
bool ResolveTextureDescription(uint32_t width, uint32_t height, uint32_t& levels, USAGE usage, FORMAT format);

class CPU_TEXTURE : public TEXTURE
{
  public:
    // Arguments already checked by ResolveTextureDescription.
    CPU_TEXTURE(DEVICE_LINK_PTR link, uint32_t width, uint32_t height, uint32_t levels, USAGE usage,
                FORMAT format);
    ~CPU_TEXTURE() override { ForgetResource(link, this); }

    uint32_t Width(uint32_t level = 0) const override;
    uint32_t Height(uint32_t level = 0) const override;
    uint32_t LevelCount() const override { return levelCount; }
    FORMAT Format() const override { return format; }
    USAGE Usage() const override { return usage; }
    bool LockRect(uint32_t level, LOCKED_RECT& out, uint32_t lockFlags) override;
    void UnlockRect(uint32_t level) override;

    // A level's bytes, rows packed; empty for a render target.
    const std::vector<uint8_t>& LevelBytes(uint32_t level) const { return levels[level]; }

  protected:
    // Called when a lock of level ends; the level's bytes are final.
    virtual void LevelUnlocked(uint32_t level, uint32_t lockFlags);

    DEVICE_LINK_PTR link;

  private:
    uint32_t width;                           // level 0 size in pixels
    uint32_t height;                          // level 0 size in pixels
    uint32_t levelCount;                      // mip levels
    USAGE usage;                              // as created
    FORMAT format;                            // as created
    std::vector<std::vector<uint8_t>> levels; // each level's bytes (none for a render target)
    std::vector<uint32_t> lockFlagsOf;        // per level: flags of the open lock
    std::vector<bool> locked;                 // per level: a lock is open
};

// The lowest and highest of count 16-bit indices at bytes (0xFFFF and 0 for none). Every indexed draw
// checks its indices, a unit's thousands of them each frame, so eight are compared at a time where the
// processor can.
void IndexRange(const uint8_t* bytes, uint64_t count, uint16_t& lowest, uint16_t& highest);

// Shared by vertex and index buffers: the two interfaces differ only in what the bytes mean.
template <class INTERFACE> class CPU_BUFFER : public INTERFACE
{
  public:
    CPU_BUFFER(DEVICE_LINK_PTR link_, uint32_t bytes) : link(std::move(link_)), data(bytes)
    {
        CountResource(link);
    }
    ~CPU_BUFFER() override { ForgetResource(link, this); }

    uint32_t Size() const override { return uint32_t(data.size()); }
    void* Lock(uint32_t offset, uint32_t size, uint32_t lockFlags) override
    {
        if (isLocked || offset > data.size()) return nullptr;
        if (size == 0) size = uint32_t(data.size()) - offset;
        if (size > data.size() - offset) return nullptr;
        isLocked = true;
        if (!(lockFlags & LOCK_READONLY)) rangeStale = true;
        lockOffset = offset;
        lockSize = size;
        lockFlags_ = lockFlags;
        return data.data() + offset;
    }
    void Unlock() override
    {
        if (!isLocked) return;
        isLocked = false;
        if (!(lockFlags_ & LOCK_READONLY)) rangeStale = true;
        RangeUnlocked(lockOffset, lockSize, lockFlags_);
    }

    const std::vector<uint8_t>& Bytes() const { return data; }
    // IndexRange of the whole buffer read as 16-bit indices, found again only after a lock that may have
    // written it: the indices of a draw lie within it, so a draw it fits needs no scan of its own.
    void WholeIndexRange(uint16_t& lowest, uint16_t& highest) const
    {
        if (rangeStale) IndexRange(data.data(), data.size() / 2, rangeLowest, rangeHighest);
        rangeStale = isLocked && !(lockFlags_ & LOCK_READONLY); // an open writing lock may still change it
        lowest = rangeLowest;
        highest = rangeHighest;
    }

  protected:
    // Called when a lock ends, with the range that may have changed.
    virtual void RangeUnlocked(uint32_t offset, uint32_t size, uint32_t lockFlags)
    {
        (void)offset, (void)size, (void)lockFlags;
    }

    DEVICE_LINK_PTR link;

  private:
    std::vector<uint8_t> data; // the buffer's bytes
    bool isLocked = false;
    uint32_t lockOffset = 0; // range of the open lock
    uint32_t lockSize = 0;
    uint32_t lockFlags_ = 0;          // flags of the open lock
    mutable bool rangeStale = true;   // WholeIndexRange must scan the bytes again
    mutable uint16_t rangeLowest = 0; // WholeIndexRange as last found
    mutable uint16_t rangeHighest = 0;
};

using CPU_VERTEX_BUFFER = CPU_BUFFER<VERTEX_BUFFER>;
using CPU_INDEX_BUFFER = CPU_BUFFER<INDEX_BUFFER>;

// A shader's constant table and the float4 registers its constants live in (c0 … cN-1), set as the game
// passes the values: a float … float4 fills the first components of its register, a matrix its sixteen
// floats row by row over four registers.
class CPU_SHADER : public SHADER_OBJECT
{
  public:
    CPU_SHADER(DEVICE_LINK_PTR link, bool isVertexShader, std::vector<SHADER_CONSTANT> constants,
               uint32_t registerCount);
    ~CPU_SHADER() override { ForgetResource(link, this); }

    bool IsVertexShader() const override { return vertexShader; }
    const std::vector<SHADER_CONSTANT>& Constants() const override { return constants; }
    bool SetFloats(const SHADER_CONSTANT& constant, const float* values, uint32_t count) override;
    std::vector<float> GetFloats(const SHADER_CONSTANT& constant) const override;

  protected:
    DEVICE_LINK_PTR link;
    std::vector<float> registers; // 4 floats per register
    bool registersChanged = true; // set by SetFloats; the GL shader clears it once it has uploaded them

  private:
    // True when constant is an entry of this shader's own table.
    bool Owns(const SHADER_CONSTANT& constant) const;

    bool vertexShader;
    std::vector<SHADER_CONSTANT> constants;
};
