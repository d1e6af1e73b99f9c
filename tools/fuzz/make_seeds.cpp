// vardek-fuzz-seeds FOLDER: writes the hand-made seeds of the picture, music and video fuzz targets into
// FOLDER/texture, FOLDER/audio and FOLDER/video. Each kind gets a few small good files (so the fuzzer starts
// inside the decoders, not at their headers) and the hostile shapes that readers have got wrong: files
// cut short, headers claiming far more than the file holds or the game takes, broken mip chains and pitches,
// progressive pictures of many scans, films whose header claims more frames than they hold.
#include "platform/image/image_files.h"
#include "tools/mediagen/writers/avi_writer.h"
#include "tools/mediagen/writers/file_bytes.h"
#include "tools/mediagen/writers/mp3_encoder.h"

#include <turbojpeg.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
std::vector<uint8_t> Gradient(int width, int height)
{
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
            p[0] = uint8_t(x * 255 / width), p[1] = uint8_t(y * 255 / height), p[2] = uint8_t((x ^ y) * 16);
        }
    return rgb;
}

std::vector<uint8_t> Jpeg(int width, int height, int subsampling, int flags, TJPF format = TJPF_RGB)
{
    std::vector<uint8_t> rgb = Gradient(width, height);
    if (format == TJPF_GRAY) rgb.resize(size_t(width) * size_t(height));
    tjhandle handle = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    tjCompress2(handle, rgb.data(), width, 0, height, format, &out, &size, subsampling, 80, flags);
    std::vector<uint8_t> file(out, out + size);
    tjFree(out);
    tjDestroy(handle);
    return file;
}

std::vector<uint8_t> Png(const std::string& scratch, uint32_t width, uint32_t height)
{
    std::vector<uint32_t> pixels(size_t(width) * height);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint32_t(i * 2654435761u) | (i % 3 ? 0xFF000000 : 0x40000000);
    WritePng(scratch, pixels.data(), width, height);
    std::ifstream file(scratch, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    std::memcpy(&bytes[at], &value, 4);
}

void PutBigEndian(std::vector<uint8_t>& bytes, size_t at, uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes[at + size_t(i)] = uint8_t(value >> (8 * (count - 1 - i)));
}

struct DDS_SHAPE
{
    uint32_t width, height, mipCount; // mipCount 0: no mip count flag
    uint32_t pfFlags, fourCc, bitCount;
    uint32_t pitch; // with the pitch flag (the linear size flag for a FourCC) when not 0
};

// A DDS header of the shape, then payload bytes of a pattern.
std::vector<uint8_t> Dds(const DDS_SHAPE& s, size_t payload)
{
    std::vector<uint8_t> file(128 + payload);
    std::memcpy(file.data(), "DDS ", 4);
    Put32(file, 4, 124);
    uint32_t pitchFlag = s.pitch == 0 ? 0 : (s.pfFlags & 0x4) ? 0x80000 : 0x8;
    Put32(file, 8, 0x1007 | (s.mipCount ? 0x20000 : 0) | pitchFlag);
    Put32(file, 12, s.height);
    Put32(file, 16, s.width);
    Put32(file, 20, s.pitch);
    Put32(file, 28, s.mipCount);
    Put32(file, 76, 32);
    Put32(file, 80, s.pfFlags);
    Put32(file, 84, s.fourCc);
    Put32(file, 88, s.bitCount);
    const uint32_t masks[4] = {s.bitCount == 8 ? 0xFFu : 0xFF0000u, 0xFF00, 0xFF, 0xFF000000};
    for (int i = 0; i < 4; ++i)
        Put32(file, 92 + 4 * size_t(i), masks[i]);
    for (size_t i = 0; i < payload; ++i)
        file[128 + i] = uint8_t(i * 37);
    return file;
}

uint32_t Code(const char* c)
{
    return uint32_t(uint8_t(c[0])) | uint32_t(uint8_t(c[1])) << 8 | uint32_t(uint8_t(c[2])) << 16 |
           uint32_t(uint8_t(c[3])) << 24;
}

std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t length)
{
    bytes.resize(std::min(bytes.size(), length));
    return bytes;
}

std::vector<uint8_t> JpegClaiming(std::vector<uint8_t> jpeg, uint32_t width, uint32_t height)
{
    for (size_t i = 2; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2))
        {
            PutBigEndian(jpeg, i + 5, height, 2);
            PutBigEndian(jpeg, i + 7, width, 2);
            break;
        }
    return jpeg;
}

// The header chunk's checksum is left stale on purpose in one seed and made good in the other.
std::vector<uint8_t> PngClaiming(std::vector<uint8_t> png, uint32_t width, uint32_t height)
{
    PutBigEndian(png, 16, width, 4);
    PutBigEndian(png, 20, height, 4);
    return png;
}

// The JPEG with its scans given `times` times over before the end: a progressive file of many scans, whose
// decoding work grows with scans × pixels.
std::vector<uint8_t> JpegRepeatingScans(const std::vector<uint8_t>& jpeg, int times)
{
    size_t start = 2;
    while (start + 1 < jpeg.size() && !(jpeg[start] == 0xFF && jpeg[start + 1] == 0xDA))
        ++start;
    std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + std::ptrdiff_t(start));
    for (int i = 0; i < times; ++i)
        out.insert(out.end(), jpeg.begin() + std::ptrdiff_t(start), jpeg.end() - 2);
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

// The AVI with its header's total and every stream's length claiming `length` samples.
std::vector<uint8_t> AviClaimingLength(std::vector<uint8_t> avi, uint32_t length)
{
    const std::string text(avi.begin(), avi.end());
    Put32(avi, text.find("avih") + 8 + 16, length);
    for (size_t at = text.find("strh"); at != std::string::npos; at = text.find("strh", at + 4))
        Put32(avi, at + 8 + 32, length);
    return avi;
}

bool Write(const std::filesystem::path& folder, const std::string& name, const std::vector<uint8_t>& bytes)
{
    if (WriteFileBytes((folder / name).string(), bytes)) return true;
    std::fprintf(stderr, "vardek-fuzz-seeds: cannot write %s\n", (folder / name).c_str());
    return false;
}

bool TextureSeeds(const std::filesystem::path& folder)
{
    const std::vector<uint8_t> jpeg = Jpeg(24, 16, TJSAMP_420, 0),
                               png = Png((folder / "scratch").string(), 9, 7);
    std::filesystem::remove(folder / "scratch");
    const uint32_t dxt1 = Code("DXT1"), dxt3 = Code("DXT3"), dxt5 = Code("DXT5");
    struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
    } seeds[] = {
        {"baseline.jpg", jpeg},
        {"progressive.jpg", Jpeg(20, 12, TJSAMP_444, TJFLAG_PROGRESSIVE)},
        {"grey.jpg", Jpeg(16, 16, TJSAMP_GRAY, 0, TJPF_GRAY)},
        {"cut.jpg", Cut(jpeg, jpeg.size() * 2 / 3)},
        {"claims_8192.jpg", JpegClaiming(jpeg, 8192, 8192)},
        {"claims_4096.jpg", JpegClaiming(jpeg, 4096, 4096)},
        {"many_scans.jpg", JpegRepeatingScans(Jpeg(20, 12, TJSAMP_444, TJFLAG_PROGRESSIVE), 8)},
        {"rgba.png", png},
        {"cut.png", Cut(png, png.size() / 2)},
        {"claims_8192.png", PngClaiming(png, 8192, 8192)},
        {"claims_4097.png", PngClaiming(png, 4097, 7)},
        {"argb_chain.dds", Dds({8, 4, 4, 0x41, 0, 32, 32}, (32 + 8 + 2 + 1) * 4)},
        {"xrgb.dds", Dds({4, 4, 0, 0x40, 0, 32, 0}, 64)},
        {"rgb.dds", Dds({5, 3, 0, 0x40, 0, 24, 15}, 45)},
        {"luminance.dds", Dds({4, 4, 3, 0x20000, 0, 8, 0}, 16 + 4 + 1)},
        {"dxt1_chain.dds", Dds({8, 8, 4, 0x4, dxt1, 0, 32}, 32 + 8 + 8 + 8)},
        {"dxt3.dds", Dds({4, 8, 0, 0x4, dxt3, 0, 0}, 32)},
        {"dxt5_chain.dds", Dds({8, 4, 4, 0x4, dxt5, 0, 0}, 32 + 16 + 16 + 16)},
        {"claims_8192.dds", Dds({8192, 8192, 14, 0x41, 0, 32, 0}, 256)},
        {"claims_4097.dds", Dds({4097, 1, 0, 0x41, 0, 32, 0}, 4097 * 4)},
        {"chain_cut.dds", Dds({8, 8, 4, 0x41, 0, 32, 0}, 256 + 64 + 8)},
        {"too_many_levels.dds", Dds({4, 4, 9, 0x4, dxt1, 0, 0}, 64)},
        {"padded_pitch.dds", Dds({4, 4, 0, 0x41, 0, 32, 20}, 80)},
    };
    for (const auto& seed : seeds)
        if (!Write(folder, seed.name, seed.bytes)) return false;
    return true;
}

std::vector<uint8_t> Tone(int rate, int channels, double seconds)
{
    const size_t frames = size_t(rate * seconds);
    std::vector<float> samples(frames * size_t(channels));
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples[i * size_t(channels) + size_t(c)] = 0.4f * float(std::sin(double(i) * (0.05 + 0.02 * c)));
    return EncodeMp3(samples.data(), frames, {rate, channels, channels == 2 ? 128 : 64});
}

bool AudioSeeds(const std::filesystem::path& folder)
{
    const std::vector<uint8_t> stereo = Tone(44100, 2, 0.25), mono = Tone(22050, 1, 0.3);
    // Two streams of different formats back to back: the second must end the track, not garble it.
    std::vector<uint8_t> joined = mono;
    joined.insert(joined.end(), stereo.begin(), stereo.end());
    return Write(folder, "stereo.mp3", stereo) && Write(folder, "mono.mp3", mono) &&
           Write(folder, "cut_after_tag.mp3", Cut(stereo, 600)) &&
           Write(folder, "cut_mid_frame.mp3", Cut(stereo, stereo.size() / 2 + 7)) &&
           Write(folder, "format_change.mp3", joined) && Write(folder, "tone.mp3", Tone(32000, 2, 0.2));
}

bool VideoSeeds(const std::filesystem::path& folder)
{
    AVI_WRITER mjpeg;
    int video = mjpeg.AddVideoStream(16, 8, 15, AVI_CODEC::MJPEG, 60);
    int sound = mjpeg.AddAudioStream(8000, 1);
    const std::vector<uint8_t> frame = Gradient(16, 8);
    const std::vector<int16_t> silence(600, 0);
    for (int i = 0; i < 3; ++i)
        mjpeg.AddFrame(video, frame.data()), mjpeg.AddAudio(sound, silence.data(), silence.size());
    AVI_WRITER raw;
    video = raw.AddVideoStream(6, 4, 10, AVI_CODEC::BGR24);
    const std::vector<uint8_t> small = Gradient(6, 4);
    raw.AddFrame(video, small.data()), raw.AddFrame(video, small.data());
    const std::vector<uint8_t> mjpegBytes = mjpeg.Bytes();
    // Frames one pixel wider than the frame reader takes.
    AVI_WRITER wide;
    video = wide.AddVideoStream(3201, 1, 10, AVI_CODEC::BGR24);
    const std::vector<uint8_t> row = Gradient(3201, 1);
    wide.AddFrame(video, row.data());
    return Write(folder, "mjpeg_with_sound.avi", mjpegBytes) && Write(folder, "bgr24.avi", raw.Bytes()) &&
           Write(folder, "claims_forever.avi", AviClaimingLength(raw.Bytes(), 0x7FFFFFFF)) &&
           Write(folder, "wide_frames.avi", wide.Bytes()) &&
           Write(folder, "index_cut.avi", Cut(mjpegBytes, mjpegBytes.size() - 20)) &&
           Write(folder, "movie_cut.avi", Cut(mjpegBytes, mjpegBytes.size() / 2));
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: vardek-fuzz-seeds FOLDER\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    for (const char* kind : {"texture", "audio", "video"})
        std::filesystem::create_directories(root / kind);
    return TextureSeeds(root / "texture") && AudioSeeds(root / "audio") && VideoSeeds(root / "video") ? 0 : 1;
}
