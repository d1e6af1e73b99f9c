#include "platform/video/avi_file.h"

#include "platform/video/film_decoder.h"

#include <algorithm>
#include <limits>

namespace
{
int32_t ClampToInt32(int64_t value)
{
    return int32_t(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
} // namespace

// A stream exists only in a file the module opened, so the module is there.
int32_t AVI_STREAM::SampleToTime(int32_t sample) const
{
    return ClampToInt32(FilmDecoder()->rescale(sample, 1000 * rateDen, rateNum, true));
}

int32_t AVI_STREAM::TimeToSample(int32_t ms) const
{
    int64_t sample = FilmDecoder()->rescale(ms, rateNum, 1000 * rateDen, false);
    if (ms < 0 || sample < start || sample >= int64_t(start) + length) return -1;
    return int32_t(sample);
}

std::unique_ptr<AVI_FILE> AVI_FILE::Open(const std::string& path)
{
    const FILM_DECODER* film = FilmDecoder();
    std::vector<FILM_STREAM_INFO> found;
    if (!film || !film->listStreams(path, found)) return nullptr;
    auto file = std::unique_ptr<AVI_FILE>(new AVI_FILE);
    file->path = path;
    for (const FILM_STREAM_INFO& info : found)
    {
        AVI_STREAM stream;
        stream.type = info.type;
        stream.index = info.index;
        stream.rateNum = info.rateNum;
        stream.rateDen = info.rateDen;
        stream.start = info.start;
        stream.length = info.length;
        file->streams.push_back(stream);
    }
    return file;
}

const AVI_STREAM* AVI_FILE::GetStream(STREAM_TYPE type, int32_t index) const
{
    for (const AVI_STREAM& stream : streams)
        if (stream.type == type && index-- == 0) return &stream;
    return nullptr;
}

std::unique_ptr<FRAME_READER> FRAME_READER::Open(const AVI_FILE& file, const AVI_STREAM& stream)
{
    if (stream.Type() != STREAM_TYPE::VIDEO) return nullptr;
    FILM_READER_STATE* decoder =
        FilmDecoder()->openReader(file.path, stream.index, stream.Start(), stream.Start() + stream.Length());
    if (!decoder) return nullptr;
    return std::unique_ptr<FRAME_READER>(new FRAME_READER(decoder));
}

FRAME_READER::~FRAME_READER()
{
    FilmDecoder()->closeReader(decoder);
}

const BITMAP_HEADER* FRAME_READER::GetFrame(int32_t sample)
{
    return FilmDecoder()->getFrame(*decoder, sample);
}

bool FRAME_READER::RanOut() const
{
    return FilmDecoder()->ranOut(*decoder);
}
