// The human side's mouse control on a flat 40 × 40 map, seen from above at a slant, on the headless device:
// what a press or drag selects, what a right click orders, what the panel offers and does when clicked,
// and a building chosen on the panel, placed and laid down. The mouse is a stand-in whose ray is made from
// the device's transforms as the game's is, so the cursor is put on an object by projecting its position.
#include "effects/effect.h"
#include "mesh/skinned_mesh.h"
#include "object_meshes.h"
#include "plain.h"
#include "sides.h"
#include "platform/headless/headless_device.h"
#include "players/human_control.h"
#include "stand_in_mouse.h"

#include <gtest/gtest.h>

#include <filesystem>

// For gtest to find beside the type.
static void PrintTo(const PANEL_BUTTON& b, std::ostream* out)
{
    *out << "{icon " << b.icon << ", slot " << b.slot << (b.enabled ? ", enabled}" : ", disabled}");
}

namespace
{
DEVICE* SharedDevice()
{
    static std::unique_ptr<DEVICE> device = CreateHeadlessDevice();
    return device.get();
}

// Red, the human side, and blue on a plain, with the camera's view and projection on the device.
class HumanControl : public ::testing::Test
{
  protected:
    HumanControl()
    {
        MakePlain(terrain, 40, 40);
        camera.Init(SharedDevice());
        camera.target = {20, 0, -20};
        camera.eye = {20, 30, -32};
        DEVICE& device = *SharedDevice();
        device.SetTransform(MATRIX_SLOT::WORLD, MatrixIdentity());
        device.SetTransform(MATRIX_SLOT::VIEW, camera.ComputeView());
        device.SetTransform(MATRIX_SLOT::PROJECTION, camera.ComputeProjection());
        camera.ComputeFrustum(camera.ComputeView(), camera.ComputeProjection());
    }
    ~HumanControl() override { ClearEffects(effectList); }

    static void SetUpTestSuite() { LoadObjectMeshes(SharedDevice(), VARDEK_BIN_DIR); }
    static void TearDownTestSuite() { ReleaseObjectMeshes(); }

    // The cursor on the middle of an object's box.
    void PointAt(const MAPOBJECT& object)
    {
        BOX box = object.GetBoundingBox();
        PointAt((box.boxMax + box.boxMin) * 0.5f);
    }
    void PointAt(const VECTOR3& world)
    {
        SCREEN_POINT p = control.ProjectToScreen(world);
        mouse.x = p.x, mouse.y = p.y;
    }
    void PointAtTile(int32_t x, int32_t y) { PointAt(terrain.TileToWorld(x, y)); }
    // The render's part of a frame, in the game's order, with the click delay run out before it; the
    // orders it made are then carried out, as the next frame of the match does.
    void Render()
    {
        control.DrawOverlays(camera);
        control.RenderPlacement(mouse, camera, objectVS, objectPS);
        control.RenderSelection(mouse);
        control.RenderPanel(mouse);
        CarryOut();
    }
    // The right click's part of a frame and its orders carried out.
    void HandleCommands()
    {
        control.HandleCommands(mouse, sides, camera);
        CarryOut();
    }
    void RenderPanel()
    {
        control.RenderPanel(mouse);
        CarryOut();
    }
    void CarryOut()
    {
        for (const COMMAND& command : control.commands)
            ApplyCommand(command, sides);
        control.commands.clear();
    }
    std::vector<MAPOBJECT*> Selected(PLAYER& side)
    {
        std::vector<MAPOBJECT*> selected;
        for (const auto& object : side.objects)
            if (object->selected) selected.push_back(object.get());
        return selected;
    }

    static UNIT& Unit(PLAYER& side, int32_t type, int32_t x, int32_t y)
    {
        return static_cast<UNIT&>(*side.AddObject(type, x, y, false, false));
    }
    static BUILDING& Building(PLAYER& side, int32_t type, int32_t x, int32_t y, bool finished = true)
    {
        return static_cast<BUILDING&>(*side.AddObject(type, x, y, true, finished));
    }

    TERRAIN terrain; // before the sides, so their objects go first
    std::vector<std::unique_ptr<PLAYER>> sides = MakeSides(terrain, 2, SharedDevice());
    PLAYER& red = *sides[0]; // the human side
    PLAYER& blue = *sides[1];
    CAMERA camera;
    STAND_IN_MOUSE mouse{*SharedDevice()};
    HUMAN_CONTROL control{red};
    SHADER objectVS, objectPS; // never loaded: the preview is placed, not drawn
};
} // namespace

TEST_F(HumanControl, APressOnAnOwnObjectSelectsItAloneAndADragFromOpenGroundSelectsTheUnitsInside)
{
    UNIT& a = Unit(red, FARMER, 17, 21);
    UNIT& b = Unit(red, SOLDIER, 20, 19);
    UNIT& c = Unit(red, MAGICIAN, 23, 22);
    UNIT& outside = Unit(red, SOLDIER, 30, 20);
    UNIT& fallen = Unit(red, SOLDIER, 21, 23);
    fallen.TakeDamage(1000, nullptr);
    BUILDING& townhall = Building(red, TOWNHALL, 19, 15);
    UNIT& enemy = Unit(blue, SOLDIER, 16, 24);
    townhall.selected = outside.selected = true;

    PointAt(b);
    mouse.left = true;
    control.RenderSelection(mouse);
    EXPECT_EQ(Selected(red), std::vector<MAPOBJECT*>{&b});
    EXPECT_FALSE(control.dragging);
    PointAt(townhall);
    control.RenderSelection(mouse);
    EXPECT_EQ(Selected(red), std::vector<MAPOBJECT*>{&townhall});

    // An enemy under the press is open ground to the selection.
    PointAt(enemy);
    control.RenderSelection(mouse);
    EXPECT_TRUE(control.dragging);
    EXPECT_TRUE(Selected(red).empty());
    PointAtTile(25, 14);
    control.RenderSelection(mouse);
    std::vector<MAPOBJECT*> three{&a, &b, &c};
    EXPECT_EQ(Selected(red), three);
    // Back over only part of them, then let go: the last rectangle's selection stays.
    PointAtTile(21, 18);
    control.RenderSelection(mouse);
    EXPECT_EQ(Selected(red), (std::vector<MAPOBJECT*>{&a, &b}));
    mouse.Release();
    control.RenderSelection(mouse);
    EXPECT_FALSE(control.dragging);
    EXPECT_EQ(Selected(red), (std::vector<MAPOBJECT*>{&a, &b}));
    EXPECT_FALSE(fallen.selected);
    EXPECT_FALSE(enemy.selected);
}

TEST_F(HumanControl, ARightClickAttacksTheEnemyUnderTheCursorElseWalksToTheTileUnderIt)
{
    UNIT& farmer = Unit(red, FARMER, 18, 20);
    UNIT& soldier = Unit(red, SOLDIER, 19, 22);
    UNIT& unselected = Unit(red, SOLDIER, 16, 17);
    BUILDING& townhall = Building(red, TOWNHALL, 24, 12);
    UNIT& enemy = Unit(blue, SOLDIER, 24, 20);
    farmer.selected = soldier.selected = townhall.selected = true;

    PointAt(enemy);
    mouse.right = true;
    HandleCommands();
    EXPECT_TRUE(mouse.delayed);
    for (UNIT* unit : {&farmer, &soldier})
    {
        EXPECT_EQ(unit->target.lock().get(), &enemy);
        EXPECT_TRUE(unit->state == UNIT::Chasing || unit->state == UNIT::Attacking) << unit->name;
    }
    EXPECT_EQ(unselected.state, UNIT::Idle);
    EXPECT_FALSE(townhall.training);

    // While the delay runs the same held button orders nothing.
    mouse.tileX = 10, mouse.tileY = 30;
    PointAtTile(10, 30);
    HandleCommands();
    EXPECT_EQ(farmer.target.lock().get(), &enemy);

    mouse.Wait();
    HandleCommands();
    for (UNIT* unit : {&farmer, &soldier})
    {
        EXPECT_EQ(unit->state, UNIT::Moving);
        EXPECT_EQ(unit->destination, (MAP_POINT{10, 30}));
        EXPECT_FALSE(unit->path.empty());
    }
    EXPECT_EQ(unselected.state, UNIT::Idle);
}

TEST_F(HumanControl, ARightClickOnADeadEnemyStillInItsListTargetsItAndTheAttackEndsAtOnce)
{
    UNIT& soldier = Unit(red, SOLDIER, 18, 20);
    UNIT& body = Unit(blue, FARMER, 22, 20);
    body.TakeDamage(1000, nullptr);
    soldier.selected = true;
    PointAt(body);
    mouse.right = true;
    mouse.tileX = 5, mouse.tileY = 5;
    HandleCommands();
    EXPECT_EQ(soldier.target.lock().get(), &body);
    EXPECT_EQ(soldier.state, UNIT::Idle);
    EXPECT_NE(soldier.destination, (MAP_POINT{5, 5}));
}

TEST_F(HumanControl, ARightClickNoSelectedUnitCanCarryOutGivesNoOrderAndMarksWhereItPointed)
{
    UNIT& soldier = Unit(red, SOLDIER, 18, 20);
    soldier.selected = true;
    // A pond of rock nobody stands on, with an enemy on an island in it.
    for (int32_t y = 6; y <= 14; ++y)
        for (int32_t x = 6; x <= 14; ++x)
            terrain.GetTile(x, y)->walkable = x == 10 && y == 10;
    const TILE_RECT pond{5, 5, 15, 15};
    terrain.Relink(&pond);
    UNIT& islander = Unit(blue, SOLDIER, 10, 10);
    mouse.tileX = 25, mouse.tileY = 15;
    mouse.right = true;
    HandleCommands();
    ASSERT_EQ(soldier.state, UNIT::Moving);
    EXPECT_FALSE(control.refusal.shown);

    struct CASE
    {
        const char* what;
        MAP_POINT tile;
        const MAPOBJECT* under; // the object the cursor is on, or null for the tile
        VECTOR3 marked;
    };
    const CASE cases[] = {
        {"a move onto rock", {8, 8}, nullptr, terrain.TileToWorld(8, 8)},
        {"a move onto the island", {10, 10}, nullptr, terrain.TileToWorld(10, 10)},
        {"an attack on the islander", {12, 12}, &islander, islander.worldPos},
    };
    for (const CASE& c : cases)
    {
        mouse.Wait();
        mouse.tileX = c.tile.x, mouse.tileY = c.tile.y;
        if (c.under)
            PointAt(*c.under);
        else
            PointAtTile(25, 15); // open ground where no enemy is
        control.HandleCommands(mouse, sides, camera);
        EXPECT_TRUE(control.commands.empty()) << c.what;
        EXPECT_TRUE(mouse.delayed) << c.what;
        EXPECT_TRUE(control.refusal.shown) << c.what;
        EXPECT_EQ(control.refusal.point, c.marked) << c.what;
        EXPECT_EQ(control.refusal.Opacity(INTERFACE_CLOCK::now()), 1.0f) << c.what;
        // The units go on with the order they had.
        EXPECT_EQ(soldier.destination, (MAP_POINT{25, 15})) << c.what;
        EXPECT_EQ(soldier.state, UNIT::Moving) << c.what;
    }
}

TEST_F(HumanControl, TheMinimapAndThePanelTakeClicksAwayFromSelectionAndOrders)
{
    UNIT& soldier = Unit(red, SOLDIER, 18, 20);
    UNIT& farmer = Unit(red, FARMER, 20, 20);
    soldier.selected = true;
    mouse.tileX = 5, mouse.tileY = 5;
    // The corners of both areas belong to them.
    for (SCREEN_POINT p : std::vector<SCREEN_POINT>{{611, 9}, {791, 189}, {700, 100}, {650, 430}, {800, 600}})
    {
        mouse.x = p.x, mouse.y = p.y;
        mouse.left = mouse.right = true;
        HandleCommands();
        control.RenderSelection(mouse);
        EXPECT_FALSE(mouse.delayed) << p.x << ", " << p.y;
        EXPECT_EQ(Selected(red), std::vector<MAPOBJECT*>{&soldier}) << p.x << ", " << p.y;
        EXPECT_EQ(soldier.state, UNIT::Idle);
        EXPECT_FALSE(control.dragging);
    }
    // One pixel left of the minimap is the map.
    mouse.x = 610, mouse.y = 9;
    HandleCommands();
    EXPECT_EQ(soldier.state, UNIT::Moving);
    EXPECT_FALSE(farmer.selected);
}

TEST_F(HumanControl, ThePanelOffersWhatTheLoneSelectedObjectCanDoAndEnablesOnlyWhatTheSideCanHave)
{
    enum SELECT
    {
        FARMER_ALONE,
        TWO_FARMERS,
        SOLDIER_ALONE,
        FIRST_BUILDING,
        NOTHING,
    };
    struct CASE
    {
        const char* what;
        float money;
        std::vector<std::pair<int32_t, bool>> buildings; // type, finished; the first one dies if negative
        int32_t soldiers;                                // besides the two farmers
        SELECT select;
        std::vector<PANEL_BUTTON> buttons;
    };
    const std::vector<CASE> cases = {
        {"farmer, money equal to a townhall",
         25.0f,
         {},
         0,
         FARMER_ALONE,
         {{3, 0, false}, {4, 1, false}, {5, 2, false}}},
        {"farmer, a little more", 25.1f, {}, 0, FARMER_ALONE, {{3, 0, true}, {4, 1, false}, {5, 2, false}}},
        {"unfinished townhall",
         30.1f,
         {{TOWNHALL, false}},
         0,
         FARMER_ALONE,
         {{3, 0, true}, {4, 1, true}, {5, 2, false}}},
        {"barracks without townhall",
         100,
         {{BARRACKS, true}},
         0,
         FARMER_ALONE,
         {{3, 0, true}, {4, 1, false}, {5, 2, false}}},
        {"townhall and barracks",
         30.1f,
         {{TOWNHALL, true}, {BARRACKS, true}},
         0,
         FARMER_ALONE,
         {{3, 0, true}, {4, 1, true}, {5, 2, true}}},
        {"townhall and barracks, tower unaffordable",
         30.0f,
         {{TOWNHALL, true}, {BARRACKS, true}},
         0,
         FARMER_ALONE,
         {{3, 0, true}, {4, 1, true}, {5, 2, false}}},
        {"two farmers", 100, {}, 0, TWO_FARMERS, {}},
        {"soldier", 100, {}, 0, SOLDIER_ALONE, {}},
        {"nothing selected", 100, {}, 0, NOTHING, {}},
        {"idle townhall, 29 of 30 units", 8, {{TOWNHALL, true}}, 27, FIRST_BUILDING, {{0, 0, true}}},
        {"idle townhall, 30 of 30 units", 8, {{TOWNHALL, true}}, 28, FIRST_BUILDING, {{0, 0, false}}},
        {"idle townhall, money equal to a farmer", 7, {{TOWNHALL, true}}, 0, FIRST_BUILDING, {{0, 0, false}}},
        {"idle tower", 15.5f, {{TOWER, true}}, 0, FIRST_BUILDING, {{2, 0, true}}},
        {"unfinished barracks", 100, {{BARRACKS, false}}, 0, FIRST_BUILDING, {}},
    };
    for (const CASE& c : cases)
    {
        TERRAIN plain;
        MakePlain(plain, 40, 40);
        PLAYER side(0, {1, 0, 0, 1}, &plain, nullptr);
        side.unitLimit = 30;
        side.resources = c.money;
        UNIT& farmer = Unit(side, FARMER, 2, 2);
        UNIT& second = Unit(side, FARMER, 3, 2);
        int32_t x = 5;
        MAPOBJECT* first = nullptr;
        for (auto [type, finished] : c.buildings)
        {
            MAPOBJECT& b = Building(side, type, x, 10, finished);
            if (!first) first = &b;
            x += 8;
        }
        for (int32_t i = 0; i < c.soldiers; ++i)
            Unit(side, SOLDIER, i % 20, 30 + i / 20);
        if (c.select == FARMER_ALONE) farmer.selected = true;
        if (c.select == TWO_FARMERS) farmer.selected = second.selected = true;
        if (c.select == SOLDIER_ALONE) Unit(side, SOLDIER, 4, 2).selected = true;
        if (c.select == FIRST_BUILDING) first->selected = true;
        EXPECT_EQ(PanelButtons(side, CountForPanel(side)), c.buttons) << c.what;
    }
}

TEST_F(HumanControl, APanelButtonForATrainingRuinedOrCountedBuildingFollowsTheRules)
{
    red.resources = 100;
    BUILDING& townhall = Building(red, TOWNHALL, 10, 10);
    BUILDING& barracks = Building(red, BARRACKS, 20, 10);
    Unit(red, FARMER, 5, 30).TakeDamage(1000, nullptr); // the dead count for nothing
    townhall.selected = true;
    townhall.Train(FARMER);
    PANEL_COUNTS counts = CountForPanel(red);
    EXPECT_EQ(counts.livingUnits, 0);
    EXPECT_EQ(counts.livingBuildings[TOWNHALL], 1);
    EXPECT_TRUE(PanelButtons(red, counts).empty()); // training

    townhall.selected = false;
    barracks.selected = true;
    barracks.TakeDamage(100000, nullptr);
    ASSERT_TRUE(barracks.dead);
    counts = CountForPanel(red);
    EXPECT_EQ(counts.livingBuildings[BARRACKS], 0);
    EXPECT_EQ(counts.selected, 1);
    // A ruin would take the money for a soldier that never comes.
    EXPECT_TRUE(PanelButtons(red, counts).empty());
}

TEST_F(HumanControl, TheCountersShowMoneyTimesTenWithoutTheFractionAndUnitsAgainstTheLimit)
{
    const std::pair<float, const char*> money[] = {
        {7.39f, "73"}, {0, "0"}, {0.09f, "0"}, {25, "250"}, {100, "1000"}};
    for (auto [resources, text] : money)
        EXPECT_EQ(MoneyCounterText(resources), text) << resources;
    EXPECT_EQ(UnitCounterText(29, 30), "29 / 30");
    EXPECT_EQ(UnitCounterText(0, 100), "0 / 100");
}

TEST_F(HumanControl, ClickingAnEnabledButtonActsOnceAndADisabledOneDoesNothing)
{
    red.resources = 25.5f;
    UNIT& farmer = Unit(red, FARMER, 18, 20);
    farmer.selected = true;
    mouse.left = true;
    mouse.x = 757, mouse.y = 475; // the barracks, without a townhall
    RenderPanel();
    EXPECT_FALSE(control.placing);
    EXPECT_FALSE(mouse.delayed);
    EXPECT_EQ(control.builder.lock().get(), &farmer);

    mouse.x = 665, mouse.y = 510; // the townhall's corner
    RenderPanel();
    EXPECT_TRUE(control.placing);
    EXPECT_EQ(control.placingType, TOWNHALL);
    EXPECT_TRUE(mouse.delayed);
    EXPECT_EQ(red.resources, 25.5f); // the farmer pays when it lays the building down

    // A finished idle townhall trains a farmer when its button is clicked.
    control.placing = false;
    mouse.Wait();
    farmer.selected = false;
    BUILDING& townhall = Building(red, TOWNHALL, 10, 10);
    townhall.selected = true;
    mouse.x = 690, mouse.y = 475;
    RenderPanel();
    EXPECT_TRUE(townhall.training);
    EXPECT_FLOAT_EQ(red.resources, 18.5f);
    mouse.Wait();
    RenderPanel(); // now training: no button to click
    EXPECT_FLOAT_EQ(red.resources, 18.5f);
}

TEST_F(HumanControl, AFarmerIsSelectedATownhallChosenAndPlacedOnGrassAndItRises)
{
    UNIT& farmer = Unit(red, FARMER, 18, 20);
    red.resources = 25.1f;
    // The press on the farmer selects it; the panel then shows its buttons.
    PointAt(farmer);
    mouse.left = true;
    Render();
    ASSERT_TRUE(farmer.selected);
    mouse.Release();
    Render();
    // The townhall button.
    mouse.x = 690, mouse.y = 475;
    mouse.left = true;
    Render();
    ASSERT_TRUE(control.placing);
    mouse.Release();
    mouse.Wait();

    // A place the building does not fit keeps the preview; the click is still used up.
    mouse.tileX = 1, mouse.tileY = 1;
    mouse.left = true;
    Render();
    EXPECT_TRUE(control.placing);
    EXPECT_TRUE(mouse.delayed);
    mouse.Wait();
    mouse.tileX = 10, mouse.tileY = 12;
    Render();
    EXPECT_FALSE(control.placing);
    EXPECT_EQ(farmer.state, UNIT::GoingToBuild);
    mouse.Release();
    mouse.Wait();

    BUILDING* townhall = nullptr;
    int frame = 0;
    for (; frame < 4000 && !(townhall && townhall->progress >= 1); ++frame)
    {
        UpdateEffects(effectList, 0.025f);
        red.Update(0.05f);
        for (const auto& object : red.objects)
            if (object->isBuilding) townhall = static_cast<BUILDING*>(object.get());
    }
    ASSERT_NE(townhall, nullptr);
    EXPECT_EQ(townhall->tile, (MAP_POINT{10, 12}));
    EXPECT_EQ(townhall->type, TOWNHALL);
    EXPECT_GE(townhall->progress, 1.0f);
    EXPECT_NEAR(red.resources, 25.1f + 0.75f * 0.05f * frame - 25, 0.01f); // the farmer paid 25
    // Finished, it lets its farmer out beside it.
    EXPECT_TRUE(std::any_of(red.objects.begin(), red.objects.end(),
                            [&](const auto& o) { return o.get() == &farmer; }));
}

TEST_F(HumanControl, ARightClickDropsThePreviewWithoutOrderingTheSelectedUnits)
{
    UNIT& farmer = Unit(red, FARMER, 18, 20);
    UNIT& soldier = Unit(red, SOLDIER, 19, 20);
    farmer.selected = soldier.selected = true;
    control.builder = farmer.Ref();
    control.placing = true;
    mouse.tileX = 30, mouse.tileY = 30;
    PointAtTile(30, 30);
    mouse.right = true;
    HandleCommands();
    Render();
    EXPECT_FALSE(control.placing);
    EXPECT_TRUE(mouse.delayed);
    for (UNIT* unit : {&farmer, &soldier})
        EXPECT_EQ(unit->state, UNIT::Idle);
    EXPECT_TRUE(farmer.selected && soldier.selected);
}

TEST_F(HumanControl, APlacementWhoseBuilderIsGoneLaysNothingDown)
{
    red.resources = 50;
    UNIT& farmer = Unit(red, FARMER, 18, 20);
    control.builder = farmer.Ref();
    control.placing = true;
    farmer.TakeDamage(1000, nullptr);
    mouse.tileX = 10, mouse.tileY = 12;
    mouse.left = true;
    Render();
    EXPECT_FALSE(control.placing);
    EXPECT_NE(farmer.state, UNIT::GoingToBuild);
    EXPECT_EQ(red.resources, 50);
}

TEST_F(HumanControl, AClickOnAKindInThePanelKeepsOnlyThoseUnitsSelected)
{
    // Farmers in slot 0, soldiers in slot 1, magicians in slot 2; a kind missing leaves no gap.
    const struct
    {
        std::vector<int32_t> types;
        int32_t clickX, clickY; // a slot's middle
        int32_t kept;           // the type left selected, −1 for none (a click off the kinds)
    } cases[] = {
        {{FARMER, SOLDIER, SOLDIER, MAGICIAN}, 757, 475, SOLDIER},
        {{FARMER, SOLDIER, MAGICIAN, MAGICIAN}, 690, 555, MAGICIAN},
        {{SOLDIER, MAGICIAN}, 757, 475, MAGICIAN},
        {{SOLDIER, MAGICIAN}, 690, 555, -1}, // slot 2 holds nothing with two kinds
    };
    for (const auto& c : cases)
    {
        PLAYER side{0, {1, 0, 0, 1}, &terrain, SharedDevice()};
        HUMAN_CONTROL panel(side);
        for (size_t i = 0; i < c.types.size(); ++i)
            side.AddObject(c.types[i], 10 + int32_t(i), 10, false, false)->selected = true;
        STAND_IN_MOUSE click(*SharedDevice());
        click.left = true, click.x = c.clickX, click.y = c.clickY;
        panel.RenderPanel(click);
        for (const auto& object : side.objects)
            EXPECT_EQ(object->selected, c.kept < 0 || object->type == c.kept)
                << "type " << object->type << ", click " << c.clickX << "," << c.clickY;
        EXPECT_EQ(click.delayed, c.kept >= 0) << "a kind's click acts once";
    }
}
