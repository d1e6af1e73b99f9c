// The controls of a match, shown over it while F1 has it up (F1 again takes it down). The match goes on
// underneath: the help holds nothing and takes no click.
#pragma once

#include "platform/device.h"
#include "platform/utility/font.h"

#include <cstdint>

// "操作方法（F1で閉じる）"
inline constexpr const char* HELP_TITLE =
    "\x91\x80\x8D\xEC\x95\xFB\x96\x40\x81\x69\x46\x31\x82\xC5\x95\xC2\x82\xB6\x82\xE9\x81\x6A";
constexpr RECT HELP_PANEL{40, 80, 600, 440}; // clear of the minimap; right and bottom exclusive

// The panel with the title and one line a control.
void RenderHelp(DEVICE& device, FONT* titleFont, FONT* font);
