// VIDEO_TEXTURE: the intro film. It plays the video streams of an AVI file one after the other into a
// texture the application draws during the intro, advanced by the game's own frame time rather than a
// clock of its own; a new texture is made whenever the frame to show changes. The file's sound streams are
// left alone (the intro's sound is a music track of its own). A file that is missing or holds no video
// stream simply reports finished at the first update, so the intro ends at once.
#pragma once

#include "platform/device.h"
#include "platform/video/avi_file.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class VIDEO_TEXTURE
{
  public:
    // RESULT_FAIL when the file cannot be opened as AVI; the texture then plays nothing.
    RESULT Open(const std::string& path, DEVICE* device);
    void Start();
    void Stop() { playing = false; }
    // Advances by elapsed seconds (whole milliseconds, truncated) and decodes the frame now due.
    void Update(float elapsed);
    bool IsFinished() const { return finished; }
    // Drops the file, its streams and the texture.
    void ReleaseStreams();

    // The frame now showing; null before the first frame is decoded or when its texture failed.
    TEXTURE* Texture() const { return texture.get(); }

  private:
    struct VIDEO_STREAM
    {
        const AVI_STREAM* stream = nullptr;        // owned by file
        std::unique_ptr<FRAME_READER> frameReader; // null when the stream's codec cannot be decoded
        int32_t lengthMs = 0;                      // the stream's end time
    };

    std::unique_ptr<TEXTURE> texture;       // the frame of lastSample
    DEVICE* device = nullptr;               // given to Open, not owned
    std::unique_ptr<AVI_FILE> file;         // null until Open succeeds
    std::vector<VIDEO_STREAM> videoStreams; // played in this order
    int32_t elapsedMs = 0;                  // played of the current stream
    bool playing = false;                   // advancing
    bool finished = false;                  // the last video stream has run out
    int32_t current = 0;                    // index into videoStreams
    int32_t lastSample = -1;                // sample shown in texture; −1 for none
};
