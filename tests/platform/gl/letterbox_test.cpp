// Where the 800 × 600 picture lands in a window of any size.
#include "platform/gl/letterbox.h"

#include <gtest/gtest.h>

TEST(LETTERBOX, KeepsTheShapeCentredWithBarsOnTheLongSide)
{
    struct CASE
    {
        int32_t windowWidth, windowHeight;
        WINDOW_AREA area;
    };
    for (const CASE& c : {
             CASE{800, 600, {0, 0, 800, 600}},       // the window as opened
             CASE{1600, 1200, {0, 0, 1600, 1200}},   // same shape, larger
             CASE{1920, 1080, {240, 0, 1440, 1080}}, // maximised on a wide screen: bars left and right
             CASE{800, 1000, {0, 200, 800, 600}},    // taller: bars above and below
             CASE{801, 600, {0, 0, 800, 600}},       // a pixel too wide: the odd pixel goes to the bar
             CASE{1366, 768, {171, 0, 1024, 768}},   // widths that do not divide evenly round down
             CASE{3, 1000, {0, 499, 3, 2}},          // very narrow
             CASE{1000, 1, {499, 0, 1, 1}},          // very flat: never less than a pixel
             CASE{0, 600, {}},                       // minimised: nothing to draw into
             CASE{800, -5, {}},
         })
    {
        SCOPED_TRACE(testing::Message() << c.windowWidth << " x " << c.windowHeight);
        const WINDOW_AREA area = Letterbox(800, 600, c.windowWidth, c.windowHeight);
        EXPECT_EQ(area.x, c.area.x);
        EXPECT_EQ(area.y, c.area.y);
        EXPECT_EQ(area.width, c.area.width);
        EXPECT_EQ(area.height, c.area.height);
    }
}
