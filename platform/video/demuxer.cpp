#include "platform/video/demuxer.h"

#include "platform/file_input.h"

bool DEMUXER::Open(const std::string& path)
{
    // Damaged files make FFmpeg describe every problem it recovers from; only real errors are worth a line.
    av_log_set_level(AV_LOG_ERROR);
    // Only the AVI reader: a file of some other kind under the video's name is refused, not guessed at.
    // FFmpeg opens whatever the name names: a FIFO would block it and a device feed it without end.
    std::string error;
    if (!IsReadableDataFile(path, error)) return false;
    const AVInputFormat* avi = av_find_input_format("avi");
    if (!avi || avformat_open_input(&context, path.c_str(), avi, nullptr) != 0) return false;
    if (avformat_find_stream_info(context, nullptr) < 0)
    {
        avformat_close_input(&context);
        return false;
    }
    return true;
}
