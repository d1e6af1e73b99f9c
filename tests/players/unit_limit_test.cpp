// The unit limit of the human side, held by its panel and its train commands alike: a unit in training and
// a farmer waiting inside a building count as units of the side, so that two buildings starting to train
// at one below the limit end at the limit, not one above it.
#include "plain.h"
#include "sides.h"
#include "players/button_tooltip.h"
#include "players/command.h"
#include "players/unit_limit.h"

#include <gtest/gtest.h>

namespace
{
// Red, the human side, on a plain with a limit of 30, two finished idle barracks (serials 1 and 2) and
// money for many soldiers.
struct SIDE_AT_LIMIT
{
    SIDE_AT_LIMIT()
    {
        MakePlain(terrain, 60, 60);
        red.unitLimit = 30;
        red.resources = 500;
        first = static_cast<BUILDING*>(red.AddObject(BARRACKS, 10, 10, true, true));
        second = static_cast<BUILDING*>(red.AddObject(BARRACKS, 30, 10, true, true));
    }
    void Soldiers(int32_t n)
    {
        for (int32_t i = 0; i < n; ++i)
            red.AddObject(SOLDIER, 5 + i % 40, 40 + i / 40, false, false);
    }
    // A farmer that has laid an unfinished townhall and waits inside it, out of the side's list.
    void FarmerInside()
    {
        MAPOBJECT* farmer = red.AddObject(FARMER, 50, 30, false, false);
        std::shared_ptr<MAPOBJECT> held = red.RemoveObject(farmer);
        static_cast<BUILDING*>(red.AddObject(TOWNHALL, 45, 25, true, false))->TakeInBuilder(std::move(held));
    }
    bool Train(const BUILDING& building)
    {
        return ApplyCommand({COMMAND_KIND::TRAIN, 0, {}, building.id, SOLDIER, {}}, sides);
    }
    // The second barracks' button, as its panel shows it when it is selected alone.
    uint32_t SecondButtonRefusals()
    {
        for (const auto& object : red.objects)
            object->selected = object.get() == second;
        const std::vector<PANEL_BUTTON> buttons = PanelButtons(red, CountForPanel(red));
        EXPECT_EQ(buttons.size(), 1u);
        const uint32_t refusals = ButtonRefusals(red, CountForPanel(red), SOLDIER);
        EXPECT_EQ(!buttons.empty() && buttons[0].enabled, refusals == 0);
        return refusals;
    }

    TERRAIN terrain; // before the sides, so their objects go first
    std::vector<std::unique_ptr<PLAYER>> sides = MakeSides(terrain, 1);
    PLAYER& red = *sides[0];
    BUILDING* first = nullptr;
    BUILDING* second = nullptr;
};
} // namespace

TEST(UnitLimit, TwoBuildingsStartingAtOneBelowTheLimitTrainOneAndTheSideEndsAtTheLimit)
{
    SIDE_AT_LIMIT w;
    w.Soldiers(29);
    EXPECT_EQ(w.SecondButtonRefusals(), 0u);
    EXPECT_TRUE(w.Train(*w.first));
    EXPECT_EQ(CountForPanel(w.red).unitsTowardLimit, 30);
    EXPECT_EQ(w.SecondButtonRefusals(), uint32_t(REFUSED_UNIT_LIMIT));
    EXPECT_FALSE(w.Train(*w.second)) << "a command made before the first started is refused too";
    for (int frame = 0; frame < 1000 && w.first->training; ++frame)
        w.red.Update(0.05f);
    const PANEL_COUNTS counts = CountForPanel(w.red);
    EXPECT_EQ(counts.livingUnits, 30);
    EXPECT_EQ(counts.unitsTowardLimit, 30);
    EXPECT_EQ(UnitCounterText(counts.unitsTowardLimit, w.red.unitLimit), "30 / 30");
    EXPECT_FALSE(w.Train(*w.second));
}

TEST(UnitLimit, UnitsInTrainingAndFarmersInsideCountButNotWhatARuinWasTraining)
{
    struct CASE
    {
        const char* what;
        int32_t soldiers;
        bool firstTraining, farmerInside, firstRuined;
        int32_t outside; // UnitsOutsideList
        bool allowed;    // may the second barracks start
    };
    const CASE cases[] = {
        {"29 in the list", 29, false, false, false, 0, true},
        {"28 in the list, one in training", 28, true, false, false, 1, true},
        {"29 in the list, one in training", 29, true, false, false, 1, false},
        {"28 in the list, a farmer inside", 27, false, true, false, 1, true}, // the farmer was one of 28
        {"28 with a farmer inside, one in training", 28, true, true, false, 2, false},
        {"29 in the list, a ruin that was training", 29, true, false, true, 0, true},
    };
    for (const CASE& c : cases)
    {
        SIDE_AT_LIMIT w;
        w.Soldiers(c.soldiers);
        if (c.farmerInside) w.FarmerInside();
        if (c.firstTraining) w.first->Train(SOLDIER);
        if (c.firstRuined) w.first->TakeDamage(100000, nullptr);
        EXPECT_EQ(UnitsOutsideList(w.red), c.outside) << c.what;
        EXPECT_EQ(w.SecondButtonRefusals() == 0, c.allowed) << c.what;
        EXPECT_EQ(w.Train(*w.second), c.allowed) << c.what;
    }
}
