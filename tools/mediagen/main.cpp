// vardek-mediagen: writes the game's whole Media folder (everything but the hand-written shaders, which
// the build copies beside it), or the icon the install gives the desktop. The families run side by side;
// each one's output depends only on its own code, so every run gives the same bytes.

#include "platform/file_input.h"
#include "tools/mediagen/media_families.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <vector>

static const char* const USAGE_TEXT =
    "usage: vardek-mediagen DIR\n"
    "       vardek-mediagen --icons DIR\n"
    "  Writes the game's Media folder into DIR (made when missing): pictures, models, the intro video and\n"
    "  the music, the same bytes on every run. The shaders are not written: the build copies them in.\n"
    "  --icons writes the game's icon instead, DIR/NxN/apps/vardek.png at each size of the icon theme.\n";

int main(int argc, char** argv)
{
    const std::string media = argc == 2 ? argv[1] : "";
    if (media == "--help")
    {
        std::fputs(USAGE_TEXT, stdout);
        return 0;
    }
    if (argc == 3 && argv[1] == std::string("--icons") && *argv[2])
    {
        std::string error;
        if (WriteIcons(argv[2], error)) return 0;
        std::fprintf(stderr, "vardek-mediagen: %s\n", error.c_str());
        return 1;
    }
    // Any other option is a mistake, not a folder to fill; a folder with such a name is given as ./-name.
    auto shown = [](const char* text) { return "'" + PrintableText(text, 100) + "'"; };
    const std::string fault = argc < 2        ? "no folder named"
                              : argc > 2      ? "one folder at a time, and " + shown(argv[2]) + " is a second"
                              : media.empty() ? "an empty folder name"
                              : media[0] == '-' ? "unknown option " + shown(argv[1])
                                                : "";
    if (!fault.empty())
    {
        std::fprintf(stderr, "vardek-mediagen: %s\n%s", fault.c_str(), USAGE_TEXT);
        return 2;
    }
    for (const char* folder :
         {"heightmaps", "textures", "meshes", "units", "cursor", "avi", "music", "sounds"})
    {
        const std::filesystem::path path = std::filesystem::path(media) / folder;
        std::error_code error;
        std::filesystem::create_directories(path, error);
        if (error)
        {
            std::fprintf(stderr, "vardek-mediagen: cannot make the folder %s: %s\n", path.c_str(),
                         error.message().c_str());
            return 1;
        }
    }

    struct FAMILY
    {
        const char* name;
        bool (*write)(const std::string&);
    };
    const FAMILY families[] = {
        {"music", WriteMusic},
        {"intro video", WriteIntroVideo},
        {"ground pictures", WriteGroundPictures},
        {"menu pictures", WriteMenuPictures},
        {"interface pictures", WriteInterfacePictures},
        {"effect pictures", WriteEffectPictures},
        {"terrain models", WriteTerrainModels},
        {"building models", WriteBuildingModels},
        {"unit models", WriteUnitModels},
    };
    auto start = std::chrono::steady_clock::now();
    std::vector<std::future<double>> results;
    for (const FAMILY& family : families)
        results.push_back(std::async(
            std::launch::async,
            [&media, &family]
            {
                auto begin = std::chrono::steady_clock::now();
                bool written = family.write(media);
                double seconds =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
                return written ? seconds : -1.0;
            }));
    bool ok = true;
    for (size_t i = 0; i < results.size(); ++i)
    {
        double seconds = results[i].get();
        if (seconds < 0)
        {
            std::fprintf(stderr, "vardek-mediagen: could not write the %s\n", families[i].name);
            ok = false;
        }
        else
            std::printf("  %-20s %.2f s\n", families[i].name, seconds);
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("vardek-mediagen: %s in %.2f s\n", ok ? "Media written" : "FAILED", seconds);
    return ok ? 0 : 1;
}
