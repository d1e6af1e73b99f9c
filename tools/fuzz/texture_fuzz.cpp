// libFuzzer entry point over the texture loaders on the headless device, as the game loads its ground
// textures, model skins and the heightmap mask: any file must give a texture or an error line, never a
// crash, hang or leak. Only the first MAX_BYTES of an input are used: the mutations of a megabyte picture
// cost more than they find beyond what the smaller ones reach.
#include "platform/headless/headless_device.h"
#include "platform/image/texture_loader.h"
#include "tools/fuzz/scratch_file.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace
{
constexpr size_t MAX_BYTES = 131072;

// An error is one printable line: it goes to the terminal and the trace log as it is.
bool OnePrintableLine(const std::string& error)
{
    if (error.empty()) return false;
    for (char c : error)
        if (static_cast<unsigned char>(c) < 32 || c == 127) return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::unique_ptr<DEVICE> device = CreateHeadlessDevice();
    const std::string& path = WriteScratchFile(data, std::min(size, MAX_BYTES));
    std::string error;
    std::unique_ptr<TEXTURE> texture = LoadTexture(*device, path, error);
    if (!texture && !OnePrintableLine(error)) __builtin_trap();
    if (texture && (texture->LevelCount() == 0 || texture->Width(0) == 0)) __builtin_trap();

    // The heightmap's way: scaled to the map and made luminance.
    error.clear();
    texture = LoadTextureScaled(*device, path, 150, 150, 1, USAGE::DYNAMIC, FORMAT::L8, error);
    if (!texture && !OnePrintableLine(error)) __builtin_trap();
    return 0;
}
