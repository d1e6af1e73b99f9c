// The menu as a player sees it, on the GL device with the generated pictures and the game's font: the
// items land on their rectangles and nowhere else, the one under the cursor lights up, and the labels
// stand in the top strip and follow the settings.
#include "app/match_settings.h"
#include "app/menu.h"
#include "platform/image/texture_loader.h"
#include "tests/platform/gl/gl_test_support.h"

#include <cstdlib>
#include <string>

namespace
{
// A pointer that stays where the test puts it, its button up.
class STILL_MOUSE final : public MENU_MOUSE
{
  public:
    int32_t x = 0, y = 0;
    bool IsInside(int32_t left, int32_t top, int32_t right, int32_t bottom) const override
    {
        return left <= x && x <= right && top <= y && y <= bottom;
    }
    bool Clicked(int32_t, int32_t, int32_t, int32_t) override { return false; }
    void SetClickDelay(uint32_t) override {}
};

class MENU_GL_TEST : public testing::Test
{
  protected:
    void SetUp() override
    {
        ResetStates(device);
        std::string error;
        background = LoadTexture(device, std::string(VARDEK_MEDIA_DIR) + "/textures/me.jpg", error);
        ASSERT_NE(background, nullptr) << error;
        items = LoadTexture(device, std::string(VARDEK_MEDIA_DIR) + "/textures/me.dds", error);
        ASSERT_NE(items, nullptr) << error;
        font = FONT::Create(device, 32, 0, "Arial Black");
        ASSERT_NE(font, nullptr);
        playerCountSetting = 4, unitLimitSetting = 30, unitGrowthSetting = 2;
    }

    // One menu frame with the cursor at (x, y); with VARDEK_SHOTS set, also saved there as a picture.
    PIXELS Frame(const MENU_ART& art, int32_t x, int32_t y, const char* shot = nullptr)
    {
        device.Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        EXPECT_EQ(device.BeginScene(), RESULT_OK);
        mouse.x = x, mouse.y = y;
        RenderMenu(art, mouse);
        device.EndScene();
        const char* folder = std::getenv("VARDEK_SHOTS");
        if (folder && shot) SaveToPng(device, nullptr, std::string(folder) + "/" + shot + ".png");
        return Read(device);
    }
    MENU_ART Full() { return {&sprite, font.get(), background.get(), items.get()}; }

    DEVICE& device = TestDevice();
    SPRITE sprite{device};
    std::unique_ptr<TEXTURE> background, items;
    std::unique_ptr<FONT> font;
    STILL_MOUSE mouse;
};

// Pixels that differ between two frames, inside a rectangle (right and bottom exclusive) and outside it.
struct CHANGE
{
    int inside = 0, outside = 0;
};
CHANGE Changed(const PIXELS& a, const PIXELS& b, const std::vector<RECT>& areas)
{
    CHANGE change;
    for (uint32_t y = 0; y < a.height; ++y)
        for (uint32_t x = 0; x < a.width; ++x)
        {
            if (a.At(x, y) == b.At(x, y)) continue;
            bool in = false;
            for (const RECT& r : areas)
                in = in || (int(x) >= r.left && int(x) < r.right && int(y) >= r.top && int(y) < r.bottom);
            (in ? change.inside : change.outside)++;
        }
    return change;
}

const RECT ITEM[3] = {{600, 150, 800, 180}, {600, 250, 800, 280}, {600, 350, 800, 380}};
const RECT LABELS = {0, 0, 800, 50};
const RECT DIFFICULTY = {0, 540, 400, 599};

TEST_F(MENU_GL_TEST, ItemsAndLabelsLandOnTheirRectanglesOverTheBackground)
{
    PIXELS bare = Frame({&sprite, nullptr, background.get(), nullptr}, 0, 599);
    PIXELS menu = Frame(Full(), 0, 599, "menu");
    for (const RECT& item : ITEM)
    {
        CHANGE change = Changed(bare, menu, {item});
        EXPECT_GT(change.inside, 200 * 30 / 10) << "the item's label shows over the picture at " << item.top;
    }
    EXPECT_EQ(Changed(bare, menu, {ITEM[0], ITEM[1], ITEM[2], LABELS, DIFFICULTY}).outside, 0);
    EXPECT_GT(Changed(bare, menu, {DIFFICULTY}).inside, 200) << "the difficulty's label at the bottom left";
    // The three labels stand in their own thirds of the strip, in heavy white.
    const RECT thirds[] = {{80, 0, 300, 50}, {300, 0, 500, 50}, {500, 0, 800, 50}};
    for (const RECT& third : thirds)
    {
        int white = 0;
        for (int32_t y = third.top; y < third.bottom; ++y)
            for (int32_t x = third.left; x < third.right; ++x)
                white += menu.At(uint32_t(x), uint32_t(y)) == 0xFFFFFFFF;
        EXPECT_GT(white, 300) << third.left;
    }
}

// Off every item and every setting's strip.
constexpr int32_t AWAY_X = 500, AWAY_Y = 599;

TEST_F(MENU_GL_TEST, TheItemUnderTheCursorLightsUpAlone)
{
    PIXELS away = Frame(Full(), AWAY_X, AWAY_Y);
    for (int i = 0; i < 3; ++i)
    {
        // The cell's lower right corner still counts as on the item.
        PIXELS on = Frame(Full(), ITEM[i].right, ITEM[i].bottom, i == 1 ? "menu-item1" : nullptr);
        CHANGE change = Changed(away, on, {ITEM[i]});
        EXPECT_GT(change.inside, 200 * 30 / 10) << i;
        EXPECT_EQ(change.outside, 0) << i;
    }
}

TEST_F(MENU_GL_TEST, TheSettingUnderTheCursorLightsUpAloneAsTheItemsDo)
{
    PIXELS away = Frame(Full(), AWAY_X, AWAY_Y);
    const struct
    {
        int32_t x, y;
        RECT strip;
    } cases[] = {{150, 25, {0, 0, 300, 50}},
                 {400, 49, {300, 0, 500, 50}},
                 {700, 10, {500, 0, 800, 50}},
                 {20, 560, {0, 540, 400, 600}}};
    for (const auto& c : cases)
    {
        PIXELS on = Frame(Full(), c.x, c.y, c.x == 150 ? "menu-setting-hovered" : nullptr);
        CHANGE change = Changed(away, on, {c.strip});
        EXPECT_GT(change.inside, 50) << c.x << "," << c.y;
        EXPECT_EQ(change.outside, 0) << c.x << "," << c.y;
    }
}

TEST_F(MENU_GL_TEST, LabelsShowTheSettings)
{
    PIXELS before = Frame(Full(), 0, 599);
    unitLimitSetting = 40;
    PIXELS after = Frame(Full(), 0, 599);
    CHANGE change = Changed(before, after, {{300, 0, 500, 50}});
    EXPECT_GT(change.inside, 50) << "30 became 40";
    EXPECT_EQ(change.outside, 0);
}
} // namespace
