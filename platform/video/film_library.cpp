#include "platform/video/film_decoder.h"

#include <dlfcn.h>

#include <filesystem>
#include <thread>

namespace
{
struct FILM_LIBRARY
{
    const FILM_DECODER* decoder = nullptr;
    std::string fault;
};

// Never closed: the table and the code behind it serve until the program ends.
FILM_LIBRARY Load()
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error).parent_path();
    FILM_LIBRARY library;
    for (const fs::path& place : {program / "vardek-film.so", program / "../lib/vardek/vardek-film.so"})
    {
        if (!fs::exists(place, error)) continue;
        void* handle = dlopen(place.c_str(), RTLD_LAZY | RTLD_LOCAL);
        if (!handle)
        {
            const char* why = dlerror();
            library.fault = "the film decoder " + place.lexically_normal().string() +
                            " does not load: " + (why ? why : "no reason given");
            return library;
        }
        auto entry = reinterpret_cast<const FILM_DECODER* (*)()>(dlsym(handle, FILM_DECODER_ENTRY));
        library.decoder = entry ? entry() : nullptr;
        if (!library.decoder)
            library.fault =
                "the film decoder " + place.lexically_normal().string() + " has no " + FILM_DECODER_ENTRY;
        return library;
    }
    library.fault = "no film decoder vardek-film.so beside the program in " + program.string() + " nor in " +
                    (program / "../lib/vardek").lexically_normal().string();
    return library;
}

const FILM_LIBRARY& Library()
{
    static const FILM_LIBRARY library = Load();
    return library;
}
} // namespace

const FILM_DECODER* FilmDecoder()
{
    return Library().decoder;
}

const std::string& FilmDecoderFault()
{
    static const std::string none;
    return Library().decoder ? none : Library().fault;
}

void PrepareFilmDecoder()
{
    std::thread([] { Library(); }).detach();
}
