// The film decoder: the half of platform/video that talks to FFmpeg, built as a module of its own
// (vardek-film.so) and opened at run time when the first film is, so that the program starts without the
// hundred-odd libraries FFmpeg brings with it. avi_file.cpp is the other half, in the program; this table
// is all that passes between the two. The module is looked for beside the program (the build tree), then
// in the install's "../lib/vardek/" beside it.
#pragma once

#include "platform/video/avi_file.h"

#include <string>
#include <vector>

// One audio or video stream as the file describes it.
struct FILM_STREAM_INFO
{
    STREAM_TYPE type = STREAM_TYPE::VIDEO;
    int index = 0;                    // position among all the file's streams
    int64_t rateNum = 0, rateDen = 1; // samples per second, as a fraction
    int32_t start = 0, length = 0;    // first sample, samples
};

struct FILM_DECODER
{
    // The audio and video streams of the AVI file at path, in stream order; false when it is missing or
    // not a readable AVI file.
    bool (*listStreams)(const std::string& path, std::vector<FILM_STREAM_INFO>& streams);
    // value × multiplier / divisor, rounded up or down, without overflow on the way.
    int64_t (*rescale)(int64_t value, int64_t multiplier, int64_t divisor, bool roundUp);
    // A decoder of the video stream index of the file at path, whose samples are start … end − 1; null when
    // it cannot decode it (FRAME_READER::Open says when).
    FILM_READER_STATE* (*openReader)(const std::string& path, int index, int32_t start, int32_t end);
    void (*closeReader)(FILM_READER_STATE* reader);
    const BITMAP_HEADER* (*getFrame)(FILM_READER_STATE& reader, int32_t sample);
    bool (*ranOut)(const FILM_READER_STATE& reader);
};

// The module's one export, by this name.
constexpr const char* FILM_DECODER_ENTRY = "VardekFilmDecoder";
extern "C" const FILM_DECODER* VardekFilmDecoder();

// The program's side: the module's table, loaded at the first call; null when the module is missing or
// does not load, and FilmDecoderFault then says why.
const FILM_DECODER* FilmDecoder();
