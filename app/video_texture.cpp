#include "app/video_texture.h"

#include "core/trace_log.h"
#include "platform/image/texture_loader.h"

RESULT VIDEO_TEXTURE::Open(const std::string& path, DEVICE* device)
{
    ReleaseStreams();
    this->device = device;
    file = AVI_FILE::Open(path);
    if (!file)
    {
        // Without the decoder no film plays at all: the film is skipped, and the trace says why.
        if (!FilmDecoderFault().empty()) TRACE_LOG().Write(("Film not shown: " + FilmDecoderFault()).c_str());
        return RESULT_FAIL;
    }
    for (int32_t j = 0; const AVI_STREAM* stream = file->GetStream(STREAM_TYPE::VIDEO, j); ++j)
        videoStreams.push_back({stream, FRAME_READER::Open(*file, *stream),
                                stream->SampleToTime(stream->Start() + stream->Length())});
    return RESULT_OK;
}

void VIDEO_TEXTURE::Start()
{
    elapsedMs = 0;
    playing = true;
    finished = false;
    current = 0;
    lastSample = -1;
}

void VIDEO_TEXTURE::Update(float elapsed)
{
    if (!playing) return;
    elapsedMs += int32_t(double(elapsed) * 1000.0);
    int32_t streamCount = int32_t(videoStreams.size());
    if (current >= streamCount)
    {
        playing = false;
        finished = true;
        current = 0;
        return;
    }
    if (elapsedMs > videoStreams[current].lengthMs)
    {
        // Moving on to the next stream costs this frame: its first frame comes with the next update.
        elapsedMs = 0;
        if (++current >= streamCount)
        {
            playing = false;
            finished = true;
            current = 0;
        }
        return;
    }
    VIDEO_STREAM& video = videoStreams[current];
    int32_t sample = video.stream->TimeToSample(elapsedMs);
    if (sample == lastSample || sample == -1) return;
    lastSample = sample;
    const BITMAP_HEADER* bits = video.frameReader ? video.frameReader->GetFrame(sample) : nullptr;
    // A stream whose file has no more frames (or none it can decode) ends now, whatever length its header
    // claims: the next update moves on as at its end time, so a lying header cannot hold the intro for ever.
    if (!video.frameReader || (!bits && video.frameReader->RanOut())) video.lengthMs = elapsedMs;
    if (!bits) return;
    texture.reset();
    if (!device) return;
    // The header's image size counts each row's padding to 4 bytes; width × bits × height / 8 would not,
    // and would cut the last rows off any frame whose rows are not a multiple of 4 bytes.
    std::string error;
    texture =
        LoadTextureFromBitmap(*device, bits, size_t(bits->size) + bits->imageSize, uint32_t(bits->width),
                              uint32_t(bits->height), 1, USAGE::DYNAMIC, FORMAT::R8G8B8, error);
}

void VIDEO_TEXTURE::ReleaseStreams()
{
    videoStreams.clear();
    texture.reset();
    file.reset();
}
