// libFuzzer entry point over the AVI reader as the intro video uses it: open the file, take its first
// video stream, decode frames in order, jump back and to the end, and make a texture of each frame on the
// headless device. Any file must give frames or nulls, never a crash, hang or leak. Only the first
// MAX_BYTES of an input are used: longer files only give more of the same chunks, at a cost per input.
#include "platform/headless/headless_device.h"
#include "platform/image/texture_loader.h"
#include "platform/video/avi_file.h"
#include "tools/fuzz/scratch_file.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace
{
constexpr size_t MAX_BYTES = 131072;
constexpr int32_t FRAMES_IN_ORDER = 12;

void Show(DEVICE& device, const BITMAP_HEADER* frame)
{
    if (!frame) return;
    if (frame->width <= 0 || frame->height <= 0 || frame->bitCount != 24 ||
        frame->imageSize != BitmapRowBytes(frame->width, 24) * uint32_t(frame->height))
        __builtin_trap();
    std::string error;
    // The intro shows each frame at its own size, so a frame the device cannot hold is only refused.
    std::unique_ptr<TEXTURE> texture =
        LoadTextureFromBitmap(device, frame, sizeof *frame + frame->imageSize, uint32_t(frame->width),
                              uint32_t(frame->height), 1, USAGE::DYNAMIC, FORMAT::X8R8G8B8, error);
    if (!texture && error.empty()) __builtin_trap();
}
} // namespace

// The decoder module loads before the first input, so its coverage counts from the start; without it
// every input would be refused unread.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!FilmDecoderFault().empty()) __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::unique_ptr<DEVICE> device = CreateHeadlessDevice();
    const std::string& path = WriteScratchFile(data, std::min(size, MAX_BYTES));
    std::unique_ptr<AVI_FILE> file = AVI_FILE::Open(path);
    if (!file) return 0;
    for (int32_t i = 0; const AVI_STREAM* stream = file->GetStream(STREAM_TYPE::AUDIO, i); ++i)
        stream->TimeToSample(stream->SampleToTime(stream->Start()));
    const AVI_STREAM* video = file->GetStream(STREAM_TYPE::VIDEO, 0);
    if (!video) return 0;
    const int32_t start = video->Start(), end = video->Start() + video->Length();
    video->TimeToSample(video->SampleToTime(end));
    std::unique_ptr<FRAME_READER> reader = FRAME_READER::Open(*file, *video);
    if (!reader) return 0;
    for (int32_t sample = start; sample < std::min(end, start + FRAMES_IN_ORDER); ++sample)
        Show(*device, reader->GetFrame(sample));
    Show(*device, reader->GetFrame(start));
    Show(*device, reader->GetFrame(end - 1));
    if (reader->GetFrame(end) || reader->GetFrame(start - 1)) __builtin_trap();
    return 0;
}
