#include "platform/video/frame_decoder.h"

#include "platform/video/demuxer.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

#include <cstring>
#include <limits>
#include <memory>

namespace
{
constexpr int64_t NOTHING_DECODED = std::numeric_limits<int64_t>::min();
} // namespace

struct FILM_READER_STATE
{
    DEMUXER demuxer;
    int streamIndex = 0;        // among the file's streams
    int32_t start = 0, end = 0; // valid samples: start … end − 1
    AVCodecContext* codec = nullptr;
    AVFrame* frame = av_frame_alloc();     // the last frame the codec gave
    AVFrame* converted = av_frame_alloc(); // frame in BGR, top-down, rows padded for swscale
    AVPacket* packet = av_packet_alloc();
    SwsContext* scaler = nullptr;
    bool draining = false;                  // the file is read to its end; only the codec's queue is left
    bool ranOut = false;                    // draining, and the codec's queue is empty too
    int64_t framePts = NOTHING_DECODED;     // sample of frame
    int64_t bitmapSample = NOTHING_DECODED; // sample now in bitmap
    std::vector<uint8_t> bitmap;            // BITMAP_HEADER and pixels

    ~FILM_READER_STATE()
    {
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&converted);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
    }

    // Gives the codec packets until it hands out the next frame; false at the end or on a fatal error.
    bool DecodeNext()
    {
        for (;;)
        {
            int received = avcodec_receive_frame(codec, frame);
            if (received == 0)
            {
                framePts = frame->best_effort_timestamp == AV_NOPTS_VALUE ? framePts + 1
                                                                          : frame->best_effort_timestamp;
                return true;
            }
            if (draining) ranOut = true;
            if (received != AVERROR(EAGAIN) || draining) return false;
            if (av_read_frame(demuxer.context, packet) < 0)
            {
                draining = true;
                avcodec_send_packet(codec, nullptr);
                continue;
            }
            // A packet the codec refuses is skipped; the next one may decode.
            if (packet->stream_index == streamIndex) avcodec_send_packet(codec, packet);
            av_packet_unref(packet);
        }
    }

    // Whether reaching sample needs a seek: going back does, and so does going forward past a key frame,
    // which a seek reaches without decoding the frames before it. The next frame in order never does.
    bool NeedsSeek(int32_t sample) const
    {
        if (framePts == NOTHING_DECODED || sample < framePts) return true;
        AVStream* stream = demuxer.context->streams[streamIndex];
        int key = av_index_search_timestamp(stream, sample, AVSEEK_FLAG_BACKWARD);
        return key >= 0 && avformat_index_get_entry(stream, key)->timestamp > framePts;
    }

    bool Seek(int32_t sample)
    {
        avcodec_flush_buffers(codec);
        draining = ranOut = false;
        framePts = NOTHING_DECODED;
        return av_seek_frame(demuxer.context, streamIndex, sample, AVSEEK_FLAG_BACKWARD) >= 0;
    }

    // Converts frame to a bottom-up BGR bitmap. swscale writes whole SIMD blocks, past the end of a row, so
    // it converts into its own padded picture and the rows are copied from there.
    bool StoreBitmap()
    {
        int width = frame->width, height = frame->height;
        if (width <= 0 || height <= 0 || width > MAX_FRAME_WIDTH || height > MAX_FRAME_HEIGHT) return false;
        scaler = sws_getCachedContext(scaler, width, height, AVPixelFormat(frame->format), width, height,
                                      AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!scaler) return false;
        if (converted->width != width || converted->height != height)
        {
            av_frame_unref(converted);
            converted->format = AV_PIX_FMT_BGR24;
            converted->width = width;
            converted->height = height;
            if (av_frame_get_buffer(converted, 0) < 0) return false;
        }
        if (sws_scale(scaler, frame->data, frame->linesize, 0, height, converted->data,
                      converted->linesize) != height)
            return false;

        BITMAP_HEADER header;
        header.width = width;
        header.height = height;
        uint32_t rowBytes = BitmapRowBytes(width, header.bitCount);
        header.imageSize = rowBytes * uint32_t(height);
        bitmap.assign(sizeof header + header.imageSize, 0);
        std::memcpy(bitmap.data(), &header, sizeof header);
        uint8_t* pixels = bitmap.data() + sizeof header;
        for (int y = 0; y < height; ++y)
            std::memcpy(pixels + size_t(rowBytes) * (height - 1 - y),
                        converted->data[0] + size_t(converted->linesize[0]) * y, size_t(width) * 3);
        return true;
    }
};

FILM_READER_STATE* OpenFrameDecoder(const std::string& path, int index, int32_t start, int32_t end)
{
    auto decoder = std::make_unique<FILM_READER_STATE>();
    if (!decoder->frame || !decoder->converted || !decoder->packet || !decoder->demuxer.Open(path))
        return nullptr;
    AVFormatContext* context = decoder->demuxer.context;
    if (index >= int(context->nb_streams)) return nullptr;
    decoder->streamIndex = index;
    decoder->start = start;
    decoder->end = end;
    // Reading only this stream's packets spares the decoder every other stream's data.
    for (unsigned i = 0; i < context->nb_streams; ++i)
        if (int(i) != index) context->streams[i]->discard = AVDISCARD_ALL;

    const AVCodecParameters* parameters = context->streams[index]->codecpar;
    if (parameters->width > MAX_FRAME_WIDTH || parameters->height > MAX_FRAME_HEIGHT) return nullptr;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec) return nullptr;
    decoder->codec = avcodec_alloc_context3(codec);
    if (!decoder->codec || avcodec_parameters_to_context(decoder->codec, parameters) < 0) return nullptr;
    // One thread: frames come out in the call that asks for them, with no pipeline delay.
    decoder->codec->thread_count = 1;
    // The bitstream may claim a larger frame than the header: the codec refuses it before allocating.
    decoder->codec->max_pixels = int64_t(MAX_FRAME_WIDTH) * MAX_FRAME_HEIGHT;
    if (avcodec_open2(decoder->codec, codec, nullptr) < 0) return nullptr;
    return decoder.release();
}

void CloseFrameDecoder(FILM_READER_STATE* decoder)
{
    delete decoder;
}

bool FrameDecoderRanOut(const FILM_READER_STATE& decoder)
{
    return decoder.ranOut;
}

const BITMAP_HEADER* DecodeFrame(FILM_READER_STATE& d, int32_t sample)
{
    if (sample < d.start || sample >= d.end) return nullptr;
    if (sample != d.bitmapSample)
    {
        if (d.NeedsSeek(sample) && !d.Seek(sample)) return nullptr;
        while (d.framePts < sample)
            if (!d.DecodeNext()) return nullptr;
        d.bitmapSample = NOTHING_DECODED;
        if (!d.StoreBitmap()) return nullptr;
        d.bitmapSample = sample;
    }
    return reinterpret_cast<const BITMAP_HEADER*>(d.bitmap.data());
}
