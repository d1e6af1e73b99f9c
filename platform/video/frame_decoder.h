// The film decoder module's frame reading: one video stream of one file decoded in order, seeking only
// where going on would cost more. Internal to the module (platform/video/film_decoder.h).
#pragma once

#include "platform/video/film_decoder.h"

FILM_READER_STATE* OpenFrameDecoder(const std::string& path, int index, int32_t start, int32_t end);
void CloseFrameDecoder(FILM_READER_STATE* decoder);
const BITMAP_HEADER* DecodeFrame(FILM_READER_STATE& decoder, int32_t sample);
bool FrameDecoderRanOut(const FILM_READER_STATE& decoder);
