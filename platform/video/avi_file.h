// Reading AVI files: the streams of a file in stream order, each with its length and the conversion between
// its sample numbers and milliseconds, and decoded video frames as device-independent bitmaps
// (platform/bitmap.h). Decoding goes through FFmpeg, in a module opened when the first file is
// (platform/video/film_decoder.h); only the AVI container is accepted, with any video codec FFmpeg decodes.
// Missing, truncated or damaged files give null results, never a crash or a hang, and so does every file
// when the module is missing.
#pragma once

#include "platform/bitmap.h"
#include "platform/device.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The largest frame decoded: four times the back buffer each way. The game shows its film scaled to the
// 800 × 600 back buffer, so nothing larger is of any use, and a frame at the cap still costs only some
// 23 MB; a header or bitstream claiming more is refused before FFmpeg allocates the frame.
constexpr int32_t MAX_FRAME_WIDTH = 4 * int32_t(BACKBUFFER_WIDTH);
constexpr int32_t MAX_FRAME_HEIGHT = 4 * int32_t(BACKBUFFER_HEIGHT);

struct FILM_READER_STATE; // the decoder module's, behind a FRAME_READER

// Why no file can be opened: the decoder module is missing or does not load (asking loads it, as opening a
// file does); empty while files can be opened.
const std::string& FilmDecoderFault();
// Starts loading the decoder module on a thread of its own, so that the program can go on setting up while
// the dynamic linker maps FFmpeg's libraries; the first file opened waits for it to finish.
void PrepareFilmDecoder();

enum class STREAM_TYPE
{
    AUDIO,
    VIDEO,
};

// One stream of an open file. A sample is a video frame or a block of sound.
class AVI_STREAM
{
  public:
    STREAM_TYPE Type() const { return type; }
    int32_t Start() const { return start; }   // number of the first sample
    int32_t Length() const { return length; } // samples
    // The first whole millisecond at which sample is showing, counted from time 0. Start + Length gives the
    // stream's end time.
    int32_t SampleToTime(int32_t sample) const;
    // The sample showing at ms; −1 when ms lies before the stream's first sample or at or after its end.
    int32_t TimeToSample(int32_t ms) const;

  private:
    friend class AVI_FILE;
    friend class FRAME_READER;
    STREAM_TYPE type = STREAM_TYPE::VIDEO;
    int index = 0;                    // position among all the file's streams
    int64_t rateNum = 0, rateDen = 1; // samples per second, as a fraction
    int32_t start = 0;
    int32_t length = 0;
};

class AVI_FILE
{
  public:
    // Opens path for reading; null when it is missing or not a readable AVI file.
    static std::unique_ptr<AVI_FILE> Open(const std::string& path);

    // The index-th stream of the given type, counted in stream order; null past the last one.
    const AVI_STREAM* GetStream(STREAM_TYPE type, int32_t index) const;

  private:
    friend class FRAME_READER;
    std::string path;                // kept for the frame readers, which read the file on their own
    std::vector<AVI_STREAM> streams; // every audio and video stream, in stream order
};

// Decodes the frames of one video stream. Asking for the frames in order decodes each frame once; any other
// jump seeks to the nearest key frame before the wanted one.
class FRAME_READER
{
  public:
    // Null when the stream is not video, its codec cannot be decoded or its frames are larger than
    // MAX_FRAME_WIDTH × MAX_FRAME_HEIGHT.
    static std::unique_ptr<FRAME_READER> Open(const AVI_FILE& file, const AVI_STREAM& stream);
    ~FRAME_READER();
    FRAME_READER(const FRAME_READER&) = delete;
    FRAME_READER& operator=(const FRAME_READER&) = delete;

    // The frame of sample as a 24-bit bottom-up bitmap, valid until the next call or the reader's end; null
    // when the sample is outside the stream or cannot be decoded.
    const BITMAP_HEADER* GetFrame(int32_t sample);

    // True once the file has no more frames for this stream, whatever length its header claims: asking
    // for a later sample gave null because the file ran out, not because one frame was damaged.
    bool RanOut() const;

  private:
    explicit FRAME_READER(FILM_READER_STATE* decoder_) : decoder(decoder_) {}
    FILM_READER_STATE* decoder; // the module's, closed with the reader
};
