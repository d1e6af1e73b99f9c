#include "platform/cpu_device/cpu_resources.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

bool ResolveTextureDescription(uint32_t width, uint32_t height, uint32_t& levels, USAGE usage, FORMAT format)
{
    if (width == 0 || height == 0 || width > MAX_TEXTURE_SIZE || height > MAX_TEXTURE_SIZE) return false;
    if (format == FORMAT::UNKNOWN) return false;
    uint32_t chain = MipChainLength(width, height);
    if (levels == FULL_MIP_CHAIN) levels = chain;
    if (levels > chain) return false;
    if (usage == USAGE::RENDERTARGET && (format != FORMAT::A8R8G8B8 || levels != 1)) return false;
    return true;
}

CPU_TEXTURE::CPU_TEXTURE(DEVICE_LINK_PTR link_, uint32_t width_, uint32_t height_, uint32_t levels_,
                         USAGE usage_, FORMAT format_)
    : link(std::move(link_)), width(width_), height(height_), levelCount(levels_), usage(usage_),
      format(format_), levels(levels_), lockFlagsOf(levels_, 0), locked(levels_, false)
{
    CountResource(link);
    if (usage == USAGE::RENDERTARGET) return;
    for (uint32_t level = 0; level < levelCount; ++level)
        levels[level].assign(FormatLevelBytes(format, Width(level), Height(level)), 0);
}

uint32_t CPU_TEXTURE::Width(uint32_t level) const
{
    return level < 32 ? std::max(1u, width >> level) : 1;
}
uint32_t CPU_TEXTURE::Height(uint32_t level) const
{
    return level < 32 ? std::max(1u, height >> level) : 1;
}

bool CPU_TEXTURE::LockRect(uint32_t level, LOCKED_RECT& out, uint32_t lockFlags)
{
    if (usage == USAGE::RENDERTARGET || level >= levelCount || locked[level]) return false;
    locked[level] = true;
    lockFlagsOf[level] = lockFlags;
    out.pitch = int32_t(FormatRowBytes(format, Width(level)));
    out.bits = levels[level].data();
    return true;
}

void CPU_TEXTURE::UnlockRect(uint32_t level)
{
    if (level >= levelCount || !locked[level]) return;
    locked[level] = false;
    LevelUnlocked(level, lockFlagsOf[level]);
}

void CPU_TEXTURE::LevelUnlocked(uint32_t, uint32_t) {}

CPU_SHADER::CPU_SHADER(DEVICE_LINK_PTR link_, bool isVertexShader, std::vector<SHADER_CONSTANT> constants_,
                       uint32_t registerCount)
    : link(std::move(link_)), registers(size_t(registerCount) * 4, 0.0f), vertexShader(isVertexShader),
      constants(std::move(constants_))
{
    CountResource(link);
}

bool CPU_SHADER::Owns(const SHADER_CONSTANT& constant) const
{
    const SHADER_CONSTANT* p = &constant;
    return !constants.empty() && p >= constants.data() && p < constants.data() + constants.size();
}

bool CPU_SHADER::SetFloats(const SHADER_CONSTANT& constant, const float* values, uint32_t count)
{
    if (!Owns(constant) || constant.isSampler || !values) return false;
    size_t first = std::min(size_t(constant.registerIndex) * 4, registers.size());
    size_t n = std::min<size_t>({count, constant.floatCount, registers.size() - first});
    std::copy_n(values, n, registers.begin() + std::ptrdiff_t(first));
    registersChanged = true;
    return true;
}

std::vector<float> CPU_SHADER::GetFloats(const SHADER_CONSTANT& constant) const
{
    if (!Owns(constant) || constant.isSampler) return {};
    size_t first = std::min(size_t(constant.registerIndex) * 4, registers.size());
    size_t n = std::min<size_t>(constant.floatCount, registers.size() - first);
    return {registers.begin() + std::ptrdiff_t(first), registers.begin() + std::ptrdiff_t(first + n)};
}

void IndexRange(const uint8_t* bytes, uint64_t count, uint16_t& lowest, uint16_t& highest)
{
    lowest = 0xFFFF;
    highest = 0;
    uint64_t i = 0;
#if defined(__SSE2__)
    if (count >= 8)
    {
        // The signed comparisons are made unsigned by flipping the top bit going in and coming out.
        const __m128i flip = _mm_set1_epi16(int16_t(0x8000));
        __m128i low = _mm_set1_epi16(0x7FFF), high = _mm_set1_epi16(int16_t(0x8000));
        for (; i + 8 <= count; i += 8)
        {
            __m128i v = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i * 2)), flip);
            low = _mm_min_epi16(low, v);
            high = _mm_max_epi16(high, v);
        }
        alignas(16) uint16_t lows[8], highs[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(lows), _mm_xor_si128(low, flip));
        _mm_store_si128(reinterpret_cast<__m128i*>(highs), _mm_xor_si128(high, flip));
        lowest = *std::min_element(lows, lows + 8);
        highest = *std::max_element(highs, highs + 8);
    }
#endif
    for (; i < count; ++i)
    {
        uint16_t index;
        std::memcpy(&index, bytes + i * 2, 2);
        highest = std::max(highest, index);
        lowest = std::min(lowest, index);
    }
}
