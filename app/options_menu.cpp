/*
 * Draws the options screen and steps an option when its line is clicked, all in one call.
 * RenderOptions takes a line's rectangle from OptionsLine for both drawing and clicking, and its
 * text from LineText. A click goes to Step, which changes the variables of app/options.h, except
 * on the last line, which returns BACK.
 */
#include "app/options_menu.h"

#include "app/options.h"

#include <string>

namespace
{
constexpr uint32_t CLICK_DELAY_MS = 300;
constexpr COLOR WHITE = 0xFFFFFFFF, YELLOW = 0xFFFFFF00;
constexpr int32_t LINE_LEFT = 150, LINE_RIGHT = 650, FIRST_LINE_TOP = 250, LINE_HEIGHT = 60;
constexpr int32_t LINE_COUNT = 4;

const char* const edgeScrollNames[3] = {
    "\x82\xA8\x82\xBB\x82\xA2", // おそい
    "\x82\xD3\x82\xC2\x82\xA4", // ふつう
    "\x82\xCD\x82\xE2\x82\xA2", // はやい
};

std::string LineText(int32_t i)
{
    switch (i)
    {
    case 0:
        return std::string("\x89\xB9\x8A\x79\x82\xCC\x89\xB9\x97\xCA\x81\x46") // 音楽の音量：
               + std::to_string(musicVolumeOption * 10) + "%";
    case 1:
        return std::string("\x91\x53\x89\xE6\x96\xCA\x81\x46")                 // 全画面：
               + (fullScreenOption ? "\x83\x49\x83\x93" : "\x83\x49\x83\x74"); // オン, オフ
    case 2:
        return std::string(
                   "\x89\xE6\x96\xCA\x92\x5B\x83\x58\x83\x4E\x83\x8D\x81\x5B\x83\x8B\x81\x46") // 画面端スクロール：
               + edgeScrollNames[edgeScrollOption >= 0 && edgeScrollOption < 3 ? edgeScrollOption : 1];
    default:
        return "\x96\xDF\x82\xE9"; // 戻る
    }
}

void Step(int32_t i)
{
    // Stepping past the end wraps around: volume 10 goes to 0, so the line changes from 100% to
    // 0%.
    if (i == 0) musicVolumeOption = (musicVolumeOption + 1) % 11;
    if (i == 1) fullScreenOption = !fullScreenOption;
    if (i == 2) edgeScrollOption = (edgeScrollOption + 1) % 3;
}
} // namespace

RECT OptionsLine(int32_t i)
{
    const int32_t top = FIRST_LINE_TOP + i * LINE_HEIGHT;
    return {LINE_LEFT, top, LINE_RIGHT, top + LINE_HEIGHT - 1};
}

OPTIONS_CHOICE RenderOptions(const MENU_ART& art, MENU_MOUSE& mouse)
{
    if (art.sprite)
    {
        art.sprite->Begin(SPRITE_ALPHABLEND);
        art.sprite->Draw(art.background, nullptr, nullptr, nullptr, WHITE);
        art.sprite->End();
    }
    OPTIONS_CHOICE choice = OPTIONS_CHOICE::NONE;
    for (int32_t i = 0; i < LINE_COUNT; ++i)
    {
        const RECT line = OptionsLine(i);
        const bool hovered = mouse.IsInside(line.left, line.top, line.right, line.bottom);
        if (art.font)
            art.font->DrawText(LineText(i), line, TEXT_CENTER | TEXT_VCENTER | TEXT_NOCLIP,
                               hovered ? YELLOW : WHITE);
        if (!mouse.Clicked(line.left, line.top, line.right, line.bottom)) continue;
        // Without the delay a held button would step the option again in the next frame. The label
        // is already drawn, so the new value shows one frame later.
        mouse.SetClickDelay(CLICK_DELAY_MS);
        if (i == LINE_COUNT - 1)
            choice = OPTIONS_CHOICE::BACK;
        else
            Step(i);
    }
    return choice;
}
