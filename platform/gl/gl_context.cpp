#include "platform/gl/gl_context.h"

#include "platform/quiet_stderr.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

GL_CONTEXT::~GL_CONTEXT()
{
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    if (videoReady) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

namespace
{
// Why the open failed, with SDL's own reason: the caller only learns that it did.
bool Fail(const char* what)
{
    const char* why = SDL_GetError();
    std::fprintf(stderr, "GL device: %s%s%s\n", what, *why ? ": " : "", why);
    return false;
}

// The drivers that show a window on the display the environment names, in SDL's own order of preference;
// empty when it names none.
std::string DisplayDrivers()
{
    auto named = [](const char* variable)
    {
        const char* value = SDL_getenv(variable);
        return value && *value;
    };
    std::string drivers;
    if (named("DISPLAY")) drivers = "x11";
    if (named("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
    return drivers;
}

// Brings up SDL's video on a driver that shows the window. With a display named, only its drivers are
// tried: SDL would otherwise fall through to its offscreen driver whenever the display refuses the
// connection, which an X server does while its client table is full (SDL holds two connections per
// window). That refusal passes as other clients leave, so the connection is tried again for about two
// seconds.
bool InitVideo()
{
    // The display libraries' own lines (one for each refused attempt, or for a missing runtime folder)
    // would bury the one line the game gives.
    const QUIET_STDERR quiet;
    std::string drivers = DisplayDrivers();
    if (SDL_getenv("SDL_VIDEODRIVER") || drivers.empty()) return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    for (int attempt = 0; attempt < 10; ++attempt)
    {
        if (attempt) SDL_Delay(200);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    }
    return false;
}
} // namespace

bool GL_CONTEXT::Open(uint32_t width, uint32_t height, const std::string& title)
{
    // The window class name of the old game, where the window system has one (X11's WM_CLASS); SDL reads
    // it from the environment when it makes the window. A class the user set stays.
    setenv("SDL_VIDEO_X11_WMCLASS", "D3DVardek", 0);
    if (!InitVideo())
    {
        displayRefused = true; // the caller says so; SDL's reason names a driver, not the display
        return false;
    }
    videoReady = true;
    // With no display SDL falls back to drivers that show nothing and take no input: the game would run
    // unseen and could never be quit. Those count as no display unless asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    bool unseen = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    if (unseen && !SDL_getenv("SDL_VIDEODRIVER")) return false;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The window only receives finished frames; depth lives in the device's own buffers.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    // Resizable and maximisable: the device scales its fixed back buffer into whatever the window becomes.
    window = SDL_CreateWindow(title.c_str(), 0, 0, int(width), int(height),
                              SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (!window) return Fail("no window");
    context = SDL_GL_CreateContext(window);
    if (!context) return Fail("no OpenGL 4.5 core context");
    if (epoxy_gl_version() < 45)
    {
        SDL_SetError("the driver offers OpenGL %d.%d", epoxy_gl_version() / 10, epoxy_gl_version() % 10);
        return Fail("no OpenGL 4.5 core context");
    }
    SDL_GL_SetSwapInterval(0); // immediate presentation; refused under Xvfb, where it is immediate anyway
    return true;
}

void GL_CONTEXT::Swap()
{
    SDL_GL_SwapWindow(window);
}

void GL_CONTEXT::SetFullScreen(bool fullScreen)
{
    if (window) SDL_SetWindowFullscreen(window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void GL_CONTEXT::DrawableSize(int& width, int& height) const
{
    SDL_GL_GetDrawableSize(window, &width, &height);
}
