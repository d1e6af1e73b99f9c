// What the screen tells the player of the match, on a plain with no meshes: which objects carry a health
// bar under each choice and in which colour (an enemy building only in sight now), the kinds of a mixed
// selection and the narrowing to one, a training building's progress, the money's ceiling, the alerts' rate
// per place, and the sides' counts of kills and losses the result screen shows.
#include "plain.h"
#include "players/alerts.h"
#include "players/health_bars.h"
#include "players/selection_panel.h"

#include <gtest/gtest.h>

namespace
{
class ScreenState : public ::testing::Test
{
  protected:
    ScreenState() { MakePlain(terrain, 60, 60); }
    TERRAIN terrain;
    PLAYER human{0, {1, 0, 0, 1}, &terrain, nullptr};
    PLAYER enemy{1, {0, 1, 0, 1}, &terrain, nullptr};
};

const auto everywhereUnseen = [](const MAPOBJECT&) { return false; };
} // namespace

TEST_F(ScreenState, EachChoiceOfHealthBarsShowsItsObjectsAndNeverTheDeadOrUnseen)
{
    struct CASE
    {
        bool selected, damaged, dead, visible;
        bool shown[3]; // SELECTED, DAMAGED, ALL
    } cases[] = {
        {false, false, false, true, {false, false, true}}, // a whole unit in sight: only with all
        {true, false, false, true, {true, true, true}},    // selected: always
        {false, true, false, true, {false, true, true}},   // damaged: with the damaged and all
        {true, true, false, false, {false, false, false}}, // out of sight: never
        {true, true, true, true, {false, false, false}},   // dead: never
    };
    for (const CASE& c : cases)
    {
        MAPOBJECT& unit = *human.AddObject(SOLDIER, 5 + int32_t(human.objects.size()), 5, false, false);
        unit.selected = c.selected, unit.visible = c.visible;
        if (c.damaged) unit.hitPoints = unit.maxHitPoints - 1;
        if (c.dead) unit.dead = true;
        for (int32_t bars = 0; bars < 3; ++bars)
            EXPECT_EQ(ShowsHealthBar(HEALTH_BARS(bars), unit, human.team), c.shown[bars])
                << "case " << human.objects.size() << ", choice " << bars;
    }
    // An enemy building, explored and so drawn, tells its hit points only while in sight now.
    MAPOBJECT& barracks = *enemy.AddObject(BARRACKS, 30, 30, true, true);
    barracks.visible = true;
    terrain.visibleNow.assign(terrain.tiles.size(), 0);
    EXPECT_FALSE(ShowsHealthBar(HEALTH_BARS::ALL, barracks, human.team));
    terrain.visibleNow[size_t(barracks.tile.x + 1) + size_t(barracks.tile.y + 1) * size_t(terrain.columns)] =
        1;
    EXPECT_TRUE(ShowsHealthBar(HEALTH_BARS::ALL, barracks, human.team));

    // The key steps round the three, from the one a match starts with.
    HEALTH_BARS bars = FIRST_HEALTH_BARS;
    EXPECT_EQ(bars, HEALTH_BARS::DAMAGED);
    bars = NextHealthBars(bars);
    EXPECT_EQ(bars, HEALTH_BARS::ALL);
    bars = NextHealthBars(bars);
    EXPECT_EQ(bars, HEALTH_BARS::SELECTED);
    EXPECT_EQ(NextHealthBars(bars), HEALTH_BARS::DAMAGED);
    // Green down to 60 %, yellow down to 30 %, then red.
    EXPECT_EQ(HealthBarColour(1.0f), HealthBarColour(0.61f));
    EXPECT_NE(HealthBarColour(0.6f), HealthBarColour(0.61f));
    EXPECT_EQ(HealthBarColour(0.6f), HealthBarColour(0.31f));
    EXPECT_NE(HealthBarColour(0.3f), HealthBarColour(0.31f));
    EXPECT_EQ(HealthBarColour(0.3f), HealthBarColour(0.0f));
}

TEST_F(ScreenState, AMixedSelectionShowsItsKindsAndAClickOnOneKeepsOnlyThatKind)
{
    for (int32_t i = 0; i < 7; ++i)
        human.AddObject(i < 4 ? SOLDIER : i < 6 ? MAGICIAN : FARMER, 2 + i, 2, false, false)->selected = true;
    human.AddObject(SOLDIER, 2, 4, false, false);                   // not selected
    human.AddObject(MAGICIAN, 3, 4, false, false)->selected = true; // selected, but dead
    human.objects.back()->dead = true;
    human.AddObject(TOWNHALL, 20, 20, true, true)->selected = true; // a building is no kind
    EXPECT_EQ(SelectedKinds(human), (std::vector<SELECTION_KIND>{{FARMER, 1}, {SOLDIER, 4}, {MAGICIAN, 2}}));
    EXPECT_EQ(KindCountText(4), "\x81\x7E"
                                "4");

    NarrowSelection(human, MAGICIAN);
    EXPECT_EQ(SelectedKinds(human), (std::vector<SELECTION_KIND>{{MAGICIAN, 2}}));
    int32_t selected = 0;
    for (const auto& object : human.objects)
        selected += object->selected;
    EXPECT_EQ(selected, 2) << "the dead magician and the townhall let go too";
    EXPECT_TRUE(SelectedKinds(enemy).empty());
}

TEST_F(ScreenState, ATrainingBuildingShowsWhatItTrainsAndHowFarAndTheMoneyItsCeiling)
{
    auto& townhall = static_cast<BUILDING&>(*human.AddObject(TOWNHALL, 20, 20, true, true));
    EXPECT_FALSE(TrainingViewOf(&townhall, 1).shown) << "idle";
    human.resources = 50;
    townhall.Train(FARMER);
    ASSERT_TRUE(townhall.training);
    townhall.Update(townhall.trainTime * 0.25f);
    const TRAINING_VIEW view = TrainingViewOf(&townhall, 1);
    EXPECT_TRUE(view.shown);
    EXPECT_EQ(view.unitType, FARMER);
    EXPECT_NEAR(view.share, 0.25f, 1e-4f);
    EXPECT_EQ(TrainingText(view.share), "25%");
    EXPECT_FALSE(TrainingViewOf(&townhall, 2).shown) << "one of several selected";
    townhall.TakeDamage(townhall.hitPoints, nullptr);
    EXPECT_FALSE(TrainingViewOf(&townhall, 1).shown) << "destroyed while training";
    EXPECT_EQ(TrainingShare(townhall), 0.0f);

    EXPECT_FALSE(MoneyAtCeiling(99.99f));
    for (int frame = 0; frame < 400; ++frame)
        human.Update(0.5f);
    EXPECT_TRUE(MoneyAtCeiling(human.resources)) << "money grows up to the ceiling the counter shows";
}

TEST_F(ScreenState, AnAttackOutOfViewAlertsItsPlaceOnceEveryFewSeconds)
{
    MAPOBJECT& a = *human.AddObject(SOLDIER, 5, 5, false, false);
    MAPOBJECT& near = *human.AddObject(SOLDIER, 12, 5, false, false);
    MAPOBJECT& far = *human.AddObject(SOLDIER, 50, 50, false, false);
    MAPOBJECT& seen = *human.AddObject(SOLDIER, 30, 50, false, false);
    const auto inView = [&](const MAPOBJECT& o) { return &o == &seen; };
    ALERTS alerts;
    EXPECT_FALSE(alerts.Update(human, 0.1f, inView)) << "the first frame only learns the hit points";
    EXPECT_FALSE(alerts.Last().has_value());

    // Each step: the frame's seconds, the blows before it, whether it alerts, and the place last alerted.
    struct STEP
    {
        float seconds;
        std::vector<MAPOBJECT*> struck;
        bool alerts;
        MAP_POINT last;
    } steps[] = {
        {0.1f, {&a}, true, {5, 5}},         // out of view: alerted
        {1.0f, {&a, &near}, false, {5, 5}}, // the same place, 7 tiles off, a second later: quiet
        {1.0f, {&seen}, false, {5, 5}},     // where the camera looks: no alert
        {1.0f, {&far}, true, {50, 50}},     // another place: alerted at once
        {1.5f, {&near}, false, {50, 50}},   // 4.5 s after the first: still quiet
        {0.6f, {&near}, true, {12, 5}},     // 5.1 s: the place may be alerted again
        {0.1f, {}, false, {12, 5}},         // no blow, no alert
    };
    int32_t i = 0;
    for (const STEP& step : steps)
    {
        for (MAPOBJECT* o : step.struck)
            o->hitPoints -= 1;
        EXPECT_EQ(alerts.Update(human, step.seconds, inView), step.alerts) << "step " << i;
        ASSERT_TRUE(alerts.Last().has_value());
        EXPECT_EQ(alerts.Last()->x, step.last.x) << "step " << i;
        EXPECT_EQ(alerts.Last()->y, step.last.y) << "step " << i;
        ++i;
    }
    // Healing is no attack, nor is a new unit; the flashes go after three seconds.
    a.hitPoints += 5;
    human.AddObject(FARMER, 40, 10, false, false);
    EXPECT_FALSE(alerts.Update(human, 0.1f, everywhereUnseen));
    EXPECT_EQ(alerts.Flashing().size(), 2u) << "the two places alerted in the last three seconds flash";
    alerts.Update(human, ALERT_FLASH_SECONDS, everywhereUnseen);
    EXPECT_TRUE(alerts.Flashing().empty());
    EXPECT_TRUE(alerts.Last().has_value()) << "the camera can still go to the last one";
}

TEST_F(ScreenState, KillsAndLossesAreCountedForBothSidesAsObjectsFall)
{
    auto& soldier = static_cast<UNIT&>(*human.AddObject(SOLDIER, 5, 5, false, false));
    MAPOBJECT& victim = *enemy.AddObject(FARMER, 6, 5, false, false);
    MAPOBJECT& barracks = *enemy.AddObject(BARRACKS, 20, 20, true, true);
    auto& townhall = static_cast<BUILDING&>(*enemy.AddObject(TOWNHALL, 30, 30, true, false));
    std::shared_ptr<MAPOBJECT> builder = enemy.RemoveObject(enemy.AddObject(FARMER, 29, 29, false, false));
    townhall.TakeInBuilder(builder);
    builder.reset();

    victim.TakeDamage(victim.hitPoints, &soldier);
    barracks.TakeDamage(barracks.hitPoints, &soldier);
    victim.TakeDamage(100, &soldier); // the dead are not counted twice
    townhall.TakeDamage(townhall.hitPoints, nullptr);
    EXPECT_EQ(human.tally.unitsKilled, 1);
    EXPECT_EQ(human.tally.buildingsKilled, 1);
    EXPECT_EQ(human.kills, 2);
    EXPECT_EQ(enemy.tally.unitsLost, 2) << "the farmer, and the builder lost inside its townhall";
    EXPECT_EQ(enemy.tally.buildingsLost, 2);
    EXPECT_EQ(human.tally.unitsLost + human.tally.buildingsLost, 0);
}
