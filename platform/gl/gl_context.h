// The SDL window and its OpenGL context, owned by the GL device. Video is initialised through SDL's
// reference-counted subsystem calls, so the input side of the platform can share it.
#pragma once

#include <cstdint>
#include <string>

struct SDL_Window;

class GL_CONTEXT
{
  public:
    GL_CONTEXT() = default;
    ~GL_CONTEXT();
    GL_CONTEXT(const GL_CONTEXT&) = delete;
    GL_CONTEXT& operator=(const GL_CONTEXT&) = delete;

    // False when there is no display or no 4.5 core context; the context is then empty. Where a display
    // was there or a driver asked for, the reason goes to stderr; a display that cannot be reached is
    // only noted in displayRefused.
    bool Open(uint32_t width, uint32_t height, const std::string& title);
    bool displayRefused = false; // the last Open found no display to open a window on
    void Swap();
    // The window's drawable size in pixels.
    void DrawableSize(int& width, int& height) const;
    void SetFullScreen(bool fullScreen); // the desktop's own mode: no change of the display's resolution

  private:
    bool videoReady = false;      // SDL's video subsystem was brought up here
    SDL_Window* window = nullptr; // the game window
    void* context = nullptr;      // SDL_GLContext
};
