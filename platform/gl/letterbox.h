// Where the back buffer lands in a window of another size: scaled as large as fits with its shape kept,
// centred, the rest of the window left black. The picture keeps its own pixel coordinates whatever the
// window does, so only the final blit knows about the window's size.
#pragma once

#include <algorithm>
#include <cstdint>

struct WINDOW_AREA
{
    int32_t x = 0, y = 0;          // lower-left corner in window pixels, as the blit counts them
    int32_t width = 0, height = 0; // 0 when the window has no area
    bool operator==(const WINDOW_AREA&) const = default;
};

// The back buffer's area in a window of windowWidth × windowHeight pixels. Bars go on the sides of a
// wider window, above and below in a taller one; a window of the back buffer's shape is filled exactly.
constexpr WINDOW_AREA Letterbox(int32_t backWidth, int32_t backHeight, int32_t windowWidth,
                                int32_t windowHeight)
{
    if (backWidth <= 0 || backHeight <= 0 || windowWidth <= 0 || windowHeight <= 0) return {};
    // Compare windowWidth / windowHeight with backWidth / backHeight without rounding.
    const int64_t wide = int64_t(windowWidth) * backHeight, tall = int64_t(windowHeight) * backWidth;
    int32_t width = windowWidth, height = windowHeight;
    if (wide > tall)
        width = std::max<int32_t>(1, int32_t(int64_t(windowHeight) * backWidth / backHeight));
    else if (wide < tall)
        height = std::max<int32_t>(1, int32_t(int64_t(windowWidth) * backHeight / backWidth));
    return {(windowWidth - width) / 2, (windowHeight - height) / 2, width, height};
}
