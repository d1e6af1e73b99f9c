// vardek-map: builds the map a new match would build from a seed, on the headless device, and writes it
// out for map makers and for checking generation: DIR/map.json (the grids and the objects), alpha.png and
// light.png (the ground alpha map and the sun light map), and with --landscape the minimap's landscape
// picture drawn on the GL device. The game reads "Media/..." from its working folder, so the tool works
// from the folder that holds the Media folder it was given (by default the game's, platform/data_folder.h).
#include "platform/data_folder.h"
#include "platform/file_input.h"
#include "platform/file_output.h"
#include "platform/gl/gl_device.h"
#include "platform/headless/headless_device.h"
#include "platform/image/image_files.h"
#include "platform/random.h"
#include "terrain/ground_maps.h"
#include "terrain/heightmap.h"
#include "terrain/terrain.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

constexpr int32_t MAP_SIZE = 150;                            // tiles a side in every match
constexpr const char* MASK_FILE = "Media/heightmaps/hm.jpg"; // the mask picture Generate reads

static const char* const USAGE_TEXT =
    "usage: vardek-map --seed N --out DIR [--media MEDIA] [--landscape]\n"
    "       vardek-map --version\n"
    "  Builds the map of a new match whose generator was seeded with N (0 ... 4294967295) and writes\n"
    "  DIR/map.json, DIR/alpha.png and DIR/light.png (DIR is made when missing). MEDIA is the game's\n"
    "  folder named Media, by default the one in $VARDEK_DATA when it is set, else the one beside this\n"
    "  program, else the install's. --landscape also draws DIR/landscape.png on the GL device (needs a\n"
    "  display).\n";

struct OPTIONS
{
    uint32_t seed = 0;      // what the match's generator is seeded with
    std::string out;        // folder the files go into; made when missing
    std::string media;      // the Media folder to read; empty: the game's
    bool landscape = false; // also draw the minimap's picture on the GL device
};

static bool ParseSeed(const char* text, uint32_t& seed)
{
    const char* end = text + std::strlen(text);
    auto [stop, error] = std::from_chars(text, end, seed);
    return error == std::errc() && stop == end && stop != text;
}

static std::string Shown(const std::string& argument)
{
    return "'" + PrintableText(argument, 100) + "'";
}

// Takes the value of an option that may be given once and not empty; the fault, or the empty text.
static std::string TakeText(int argc, char** argv, int& i, std::string& value)
{
    const std::string option = argv[i];
    if (!value.empty()) return Shown(option) + " is given twice";
    if (i + 1 >= argc) return Shown(option) + " needs a value";
    value = argv[++i];
    return value.empty() ? Shown(option) + " needs a value that is not empty" : "";
}

// Reads the arguments; the empty text when they ask for a map (or for help or the version), else what is
// wrong.
static std::string ParseArguments(int argc, char** argv, OPTIONS& options, bool& help, bool& version)
{
    bool haveSeed = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        std::string fault;
        if (arg == "--help" || arg == "--version")
        {
            (arg == "--help" ? help : version) = true;
            return "";
        }
        if (arg == "--seed")
        {
            if (haveSeed) return "'--seed' is given twice";
            if (i + 1 >= argc) return "'--seed' needs a value";
            if (!ParseSeed(argv[++i], options.seed)) return "bad value " + Shown(argv[i]) + " for '--seed'";
            haveSeed = true;
        }
        else if (arg == "--out")
            fault = TakeText(argc, argv, i, options.out);
        else if (arg == "--media")
            fault = TakeText(argc, argv, i, options.media);
        else if (arg == "--landscape")
            options.landscape = true;
        else
            fault = "unknown argument " + Shown(arg);
        if (!fault.empty()) return fault;
    }
    if (!haveSeed) return "no '--seed' given";
    if (options.out.empty()) return "no '--out' given";
    return "";
}

// The reason in a reader's "PATH: reason" error, for lines that name the file themselves.
static std::string Reason(const std::string& error, const std::string& path)
{
    const std::string named = PrintableText(path) + ": ";
    return error.rfind(named, 0) == 0 ? error.substr(named.size()) : error;
}

// Why a picture cannot be read, or empty when it can.
static std::string PictureFault(const std::string& path)
{
    IMAGE image;
    std::string error;
    return ReadImageFile(path, image, error) ? "" : Reason(error, path);
}

// Moves into the folder that holds the Media folder; false with the reason on stderr when there is none.
static bool EnterMediaParent(const std::string& given)
{
    std::error_code error;
    if (given.empty())
    {
        const DATA_FOLDER data = FindDataFolder();
        if (data.path.empty())
        {
            std::fprintf(stderr, "vardek-map: no Media folder %s\n", data.fault.c_str());
            return false;
        }
        if (chdir(data.path.c_str()) == 0) return true;
        std::fprintf(stderr, "vardek-map: cannot enter %s: %s\n", data.path.c_str(), std::strerror(errno));
        return false;
    }
    fs::path media = fs::absolute(given, error);
    media = media.lexically_normal();
    if (!media.has_filename()) media = media.parent_path(); // "Media/" names the folder itself
    if (!fs::is_directory(media, error))
    {
        std::fprintf(stderr, "vardek-map: no Media folder at %s\n", media.c_str());
        return false;
    }
    if (media.filename() != "Media")
    {
        std::fprintf(stderr, "vardek-map: %s: the game reads its files from a folder named Media\n",
                     media.c_str());
        return false;
    }
    if (chdir(media.parent_path().c_str()) != 0)
    {
        std::fprintf(stderr, "vardek-map: cannot enter %s: %s\n", media.parent_path().c_str(),
                     std::strerror(errno));
        return false;
    }
    return true;
}

// The game goes on without a ground texture or a shader, and so does the tool, but says so here as well
// as in trace.txt.
static void ReportMissingResources(const TERRAIN& terrain, DEVICE& device)
{
    for (const char* texture : {"Media/textures/g.jpg", "Media/textures/m.jpg", "Media/textures/s.jpg"})
    {
        const std::string fault = PictureFault(texture);
        if (!fault.empty())
            std::fprintf(stderr, "vardek-map: cannot load %s: %s\n", fs::absolute(texture).c_str(),
                         fault.c_str());
    }
    struct NAMED_SHADER
    {
        const SHADER& shader;
        const char* path;
    };
    const NAMED_SHADER shaders[] = {{terrain.terrainPS, "Media/shaders/ter.ps"},
                                    {terrain.terrainVS, "Media/shaders/ter.vs"},
                                    {terrain.objectPS, "Media/shaders/ob.ps"},
                                    {terrain.objectVS, "Media/shaders/ob.vs"}};
    for (const NAMED_SHADER& named : shaders)
    {
        if (named.shader.constants) continue;
        std::vector<uint8_t> source;
        std::string reason;
        if (ReadDataFile(named.path, MAX_SHADER_SOURCE_BYTES, source, reason))
            // Compiled once more only to hear why: SHADER keeps no message.
            device.CreateShader(std::string(source.begin(), source.end()), named.shader.isVertexShader != 0,
                                reason);
        else
            reason = Reason(reason, named.path);
        std::fprintf(stderr, "vardek-map: cannot compile %s: %s\n", fs::absolute(named.path).c_str(),
                     reason.c_str());
    }
}

static void BuildMatchMap(TERRAIN& terrain, DEVICE& device, uint32_t seed)
{
    SRand(seed);
    terrain.Init(&device, MAP_SIZE, MAP_SIZE);
}

// One row-major grid as a JSON array, each value written by put.
template <class T>
static void WriteGrid(std::ostream& out, const char* name, const std::vector<T>& values,
                      const std::function<void(std::ostream&, const T&)>& put)
{
    out << "  \"" << name << "\": [";
    for (size_t i = 0; i < values.size(); ++i)
    {
        if (i) out << (i % MAP_SIZE ? "," : ",\n    ");
        put(out, values[i]);
    }
    out << "],\n";
}

static std::string Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

static std::string MapJson(const TERRAIN& terrain, const std::vector<uint8_t>& mask)
{
    std::ostringstream out;
    out << "{\n  \"columns\": " << terrain.columns << ",\n  \"rows\": " << terrain.rows << ",\n";
    WriteGrid<uint8_t>(out, "mask", mask, [](std::ostream& o, const uint8_t& v) { o << int(v); });
    const std::vector<MAP_TILE>& tiles = terrain.tiles;
    WriteGrid<MAP_TILE>(out, "heights", tiles,
                        [](std::ostream& o, const MAP_TILE& t) { o << Number(t.height); });
    WriteGrid<MAP_TILE>(out, "groundType", tiles,
                        [](std::ostream& o, const MAP_TILE& t) { o << t.groundType; });
    WriteGrid<MAP_TILE>(out, "cost", tiles, [](std::ostream& o, const MAP_TILE& t) { o << Number(t.cost); });
    WriteGrid<MAP_TILE>(out, "walkable", tiles,
                        [](std::ostream& o, const MAP_TILE& t) { o << int(t.walkable); });
    WriteGrid<MAP_TILE>(out, "region", tiles, [](std::ostream& o, const MAP_TILE& t) { o << t.region; });
    out << "  \"objects\": [";
    for (size_t i = 0; i < terrain.terrainObjects.size(); ++i)
    {
        const TERRAIN_OBJECT& object = terrain.terrainObjects[i];
        const VECTOR3 &r = object.instance.rotation, &s = object.instance.scale;
        out << (i ? ",\n    " : "\n    ") << "{\"x\": " << object.x << ", \"y\": " << object.y
            << ", \"mesh\": " << object.meshIndex << ", \"rotation\": [" << Number(r.x) << ", " << Number(r.y)
            << ", " << Number(r.z) << "], \"scale\": [" << Number(s.x) << ", " << Number(s.y) << ", "
            << Number(s.z) << "]}";
    }
    out << "\n  ]\n}\n";
    return out.str();
}

// The alpha map's fourth byte is always 0; the picture is written opaque so that it can be looked at.
static bool EncodeGroundPictures(const TERRAIN& terrain, std::vector<uint8_t>& alphaPng,
                                 std::vector<uint8_t>& lightPng, std::string& error)
{
    const size_t pixels = static_cast<size_t>(GROUND_MAP_SIZE) * GROUND_MAP_SIZE;
    std::vector<uint32_t> alpha(pixels), light(pixels);
    for (size_t i = 0; i < pixels; ++i)
    {
        const uint8_t* bgra = &terrain.alphaBytes[i * 4];
        alpha[i] = 0xFF000000u | uint32_t(bgra[2]) << 16 | uint32_t(bgra[1]) << 8 | bgra[0];
        const uint32_t l = terrain.lightBytes[i];
        light[i] = 0xFF000000u | l << 16 | l << 8 | l;
    }
    return EncodePng(alpha.data(), GROUND_MAP_SIZE, GROUND_MAP_SIZE, alphaPng, error) &&
           EncodePng(light.data(), GROUND_MAP_SIZE, GROUND_MAP_SIZE, lightPng, error);
}

// The three files of a map belong together: all are replaced, or, when one cannot be written (a full
// disk), none, so no folder holds a map.json beside the pictures of another map.
static bool WriteMapFiles(const TERRAIN& terrain, const std::vector<uint8_t>& mask, const std::string& dir,
                          std::string& error)
{
    const std::string json = MapJson(terrain, mask);
    std::vector<uint8_t> alpha, light;
    if (!EncodeGroundPictures(terrain, alpha, light, error))
    {
        error = "cannot encode the ground pictures: " + error;
        return false;
    }
    return WriteWholeFiles({{dir + "/map.json", json.data(), json.size()},
                            {dir + "/alpha.png", alpha.data(), alpha.size()},
                            {dir + "/light.png", light.data(), light.size()}},
                           error);
}

int main(int argc, char** argv)
{
    OPTIONS options;
    bool help = false, version = false;
    const std::string fault = ParseArguments(argc, argv, options, help, version);
    if (help)
    {
        std::fputs(USAGE_TEXT, stdout);
        return 0;
    }
    if (version)
    {
        std::puts("vardek-map " VARDEK_VERSION);
        return 0;
    }
    if (!fault.empty())
    {
        std::fprintf(stderr, "vardek-map: %s\n%s", fault.c_str(), USAGE_TEXT);
        return 2;
    }
    std::error_code error;
    // Named from where the tool was started, before it moves to the Media folder's parent.
    const std::string out = fs::absolute(options.out, error).lexically_normal().string();
    if (!EnterMediaParent(options.media)) return 1;
    // Without its mask the game makes a flat plain; a map maker asking for a map wants to hear instead.
    const std::string maskFault = PictureFault(MASK_FILE);
    if (!maskFault.empty())
    {
        std::fprintf(stderr, "vardek-map: cannot read %s: %s\n", fs::absolute(MASK_FILE).c_str(),
                     maskFault.c_str());
        return 1;
    }

    fs::create_directories(out, error);
    if (!error && !fs::is_directory(out, error)) error = std::make_error_code(std::errc::not_a_directory);
    if (error)
    {
        std::fprintf(stderr, "vardek-map: cannot make the folder %s: %s\n", PrintableText(out).c_str(),
                     error.message().c_str());
        return 1;
    }

    {
        std::unique_ptr<DEVICE> device = CreateHeadlessDevice();
        TERRAIN_MESHES meshes(*device);
        TERRAIN terrain;
        BuildMatchMap(terrain, *device, options.seed);
        ReportMissingResources(terrain, *device);
        std::vector<uint8_t> mask(static_cast<size_t>(MAP_SIZE) * MAP_SIZE, 0);
        LoadLevels(*device, MASK_FILE, MAP_SIZE, MAP_SIZE, mask);
        std::string failure;
        if (!WriteMapFiles(terrain, mask, out, failure))
        {
            std::fprintf(stderr, "vardek-map: %s\n", failure.c_str());
            return 1;
        }
    }
    if (!options.landscape) return 0;

    RESULT result = RESULT_FAIL;
    std::unique_ptr<DEVICE> gl = CreateGLDevice(BACKBUFFER_WIDTH, BACKBUFFER_HEIGHT, "Vardek", result);
    if (!gl)
    {
        std::fprintf(stderr, "vardek-map: --landscape needs a display with OpenGL 4.5 (run it in a desktop "
                             "session or under xvfb-run)\n");
        return 1;
    }
    // The samplers as the game sets them at start-up, so the picture is the one its minimap shows.
    for (uint32_t stage = 0; stage < STAGE_COUNT; ++stage)
    {
        gl->SetSamplerState(stage, SAMPLER_STATE::MAGFILTER, FILTER_LINEAR);
        gl->SetSamplerState(stage, SAMPLER_STATE::MINFILTER, FILTER_LINEAR);
        gl->SetSamplerState(stage, SAMPLER_STATE::MIPFILTER, FILTER_POINT);
    }
    TERRAIN_MESHES meshes(*gl);
    TERRAIN onScreen;
    BuildMatchMap(onScreen, *gl, options.seed);
    const std::string landscape = out + "/landscape.png";
    std::vector<COLOR> pixels;
    uint32_t width = 0, height = 0;
    std::string failure = "cannot draw the landscape picture " + landscape;
    if (!onScreen.m_pLandScape || !gl->ReadPixels(onScreen.m_pLandScape.get(), pixels, width, height) ||
        !WritePng(landscape, pixels.data(), width, height, &failure))
    {
        std::fprintf(stderr, "vardek-map: %s\n", failure.c_str());
        return 1;
    }
    return 0;
}
