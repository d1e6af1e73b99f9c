// The film decoder module's table: what the program's half of platform/video calls.
#include "platform/video/demuxer.h"
#include "platform/video/frame_decoder.h"

extern "C"
{
#include <libavutil/mathematics.h>
}

#include <algorithm>
#include <limits>

namespace
{
int32_t ClampToInt32(int64_t value)
{
    return int32_t(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

bool ListStreams(const std::string& path, std::vector<FILM_STREAM_INFO>& streams)
{
    DEMUXER demuxer;
    if (!demuxer.Open(path)) return false;
    for (unsigned i = 0; i < demuxer.context->nb_streams; ++i)
    {
        const AVStream* st = demuxer.context->streams[i];
        AVMediaType kind = st->codecpar->codec_type;
        if (kind != AVMEDIA_TYPE_AUDIO && kind != AVMEDIA_TYPE_VIDEO) continue;
        if (st->time_base.num <= 0 || st->time_base.den <= 0) continue;
        FILM_STREAM_INFO stream;
        stream.type = kind == AVMEDIA_TYPE_VIDEO ? STREAM_TYPE::VIDEO : STREAM_TYPE::AUDIO;
        stream.index = int(i);
        // Samples are counted in the stream's time base, which the container sets to one sample.
        stream.rateNum = st->time_base.den;
        stream.rateDen = st->time_base.num;
        stream.start = st->start_time == AV_NOPTS_VALUE ? 0 : ClampToInt32(st->start_time);
        stream.length =
            st->duration == AV_NOPTS_VALUE ? ClampToInt32(st->nb_frames) : ClampToInt32(st->duration);
        stream.length = std::max(stream.length, 0);
        streams.push_back(stream);
    }
    return true;
}

int64_t Rescale(int64_t value, int64_t multiplier, int64_t divisor, bool roundUp)
{
    return av_rescale_rnd(value, multiplier, divisor, roundUp ? AV_ROUND_UP : AV_ROUND_DOWN);
}

constexpr FILM_DECODER decoder{ListStreams,       Rescale,     OpenFrameDecoder,
                               CloseFrameDecoder, DecodeFrame, FrameDecoderRanOut};
} // namespace

extern "C" __attribute__((visibility("default"))) const FILM_DECODER* VardekFilmDecoder()
{
    return &decoder;
}
