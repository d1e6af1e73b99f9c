// What a panel button's tooltip says: what the button makes, its cost as the money counter shows money, and
// each reason it is off, the reasons being the very ones that turn the button off.
#include "plain.h"
#include "players/button_tooltip.h"

#include <gtest/gtest.h>

namespace
{
// Runs a table of button situations through ButtonRefusals and ButtonTooltipLines, then checks how
// the tooltip's box is placed. Each case gives a side its money and hand-filled counts, expects a
// set of refusal bits, and expects those bits to turn into given lines. The texts are written as
// byte escapes and compared byte for byte.
constexpr const char* TOWNHALL_NAME = "\x8f\xe9\x8a\xd9\x82\xf0\x8c\x9a\x82\xc4\x82\xe9";
constexpr const char* TOWER_NAME = "\x96\x82\x93\x83\x82\xf0\x8c\x9a\x82\xc4\x82\xe9";
constexpr const char* FARMER_NAME = "\x94\x5f\x95\x76\x82\xf0\x8c\x50\x97\xfb\x82\xb7\x82\xe9";
constexpr const char* COST = "\x94\xef\x97\x70 ";
constexpr const char* NO_MONEY = "\x82\xa8\x8b\xe0\x82\xaa\x91\xab\x82\xe8\x82\xdc\x82\xb9\x82\xf1";
constexpr const char* NO_TOWNHALL = "\x8f\xe9\x8a\xd9\x82\xaa\x95\x4b\x97\x76\x82\xc5\x82\xb7";
constexpr const char* NO_BARRACKS = "\x95\xba\x8e\xc9\x82\xaa\x95\x4b\x97\x76\x82\xc5\x82\xb7";
constexpr const char* AT_LIMIT =
    "\x83\x86\x83\x6a\x83\x62\x83\x67\x90\x94\x82\xaa\x8f\xe3\x8c\xc0\x82\xc5\x82\xb7";
} // namespace

// Money must be strictly above the cost: 25.1 buys the townhall and 25 does not.
TEST(ButtonTooltip, EachOffButtonSaysEveryReasonItIsOffAndAnOnButtonNone)
{
    struct CASE
    {
        const char* what;
        int32_t icon;
        float money;
        int32_t townhalls, barracks, units; // living, as counted
        uint32_t refusals;
        // The order matters in the comparison: name, cost, then reasons in the order money,
        // townhall, barracks, unit limit.
        std::vector<std::string> lines;
    };
    // Costs are shown at ten times their stored value, so the townhall's 25 reads 250.
    const std::string townhallCost = std::string(COST) + "250", towerCost = std::string(COST) + "300",
                      farmerCost = std::string(COST) + "70";
    const CASE cases[] = {
        {"townhall, money above its cost", 3, 25.1f, 0, 0, 1, 0, {TOWNHALL_NAME, townhallCost}},
        {"townhall, money equal to its cost",
         3,
         25,
         0,
         0,
         1,
         REFUSED_MONEY,
         {TOWNHALL_NAME, townhallCost, NO_MONEY}},
        {"tower with nothing",
         5,
         10,
         0,
         0,
         1,
         REFUSED_MONEY | REFUSED_NO_TOWNHALL | REFUSED_NO_BARRACKS,
         {TOWER_NAME, towerCost, NO_MONEY, NO_TOWNHALL, NO_BARRACKS}},
        {"tower with a townhall", 5, 50, 1, 0, 1, REFUSED_NO_BARRACKS, {TOWER_NAME, towerCost, NO_BARRACKS}},
        {"tower with both", 5, 50, 1, 1, 1, 0, {TOWER_NAME, towerCost}},
        {"farmer at the limit", 0, 50, 1, 0, 30, REFUSED_UNIT_LIMIT, {FARMER_NAME, farmerCost, AT_LIMIT}},
        {"farmer at the limit, poor",
         0,
         1,
         1,
         0,
         31,
         REFUSED_MONEY | REFUSED_UNIT_LIMIT,
         {FARMER_NAME, farmerCost, NO_MONEY, AT_LIMIT}},
        {"farmer below the limit", 0, 50, 1, 0, 29, 0, {FARMER_NAME, farmerCost}},
    };
    TERRAIN plain;
    MakePlain(plain, 10, 10);
    for (const CASE& c : cases)
    {
        PLAYER side(0, {1, 0, 0, 1}, &plain, nullptr);
        // With a limit of 30, counts of 30 and 31 are refused and 29 passes.
        side.unitLimit = 30;
        side.resources = c.money;
        PANEL_COUNTS counts;
        // The counts are set by hand, so no buildings or units have to be created on the side.
        counts.livingBuildings[TOWNHALL] = c.townhalls;
        counts.livingBuildings[BARRACKS] = c.barracks;
        counts.livingUnits = counts.unitsTowardLimit = c.units;
        EXPECT_EQ(ButtonRefusals(side, counts, c.icon), c.refusals) << c.what;
        // The lines are built from the expected bits, not from the result above, so a wrong
        // refusal does not cause a second failure here.
        EXPECT_EQ(ButtonTooltipLines(c.icon, c.refusals), c.lines) << c.what;
    }
    // The box grows upwards from just above the panel.
    EXPECT_EQ(ButtonTooltipBox(2).bottom, ButtonTooltipBox(5).bottom);
    // Screen y grows downwards, so the taller five-line box has the smaller top.
    EXPECT_LT(ButtonTooltipBox(5).top, ButtonTooltipBox(2).top);
    EXPECT_LT(ButtonTooltipBox(5).bottom, 430);
}
