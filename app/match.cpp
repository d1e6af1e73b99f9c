/*
 * Builds a match's map and sides and advances them one frame at a time. The calls that take only a
 * count first turn it into a MATCH_SETUP from the match settings, so a single path creates the
 * sides. Players and controllers are parallel lists indexed by side, and a controller keeps plain
 * pointers to its player and to the terrain, which is why they are always taken down controllers
 * first. Commands wait in one list until Update moves them to another and carries them out before
 * anything else moves.
 */
#include "app/match.h"

#include "app/match_settings.h"
#include "effects/effect.h"
#include "effects/particles.h"
#include "mesh/skinned_mesh.h"

#include <algorithm>

namespace
{
constexpr const char* TEXT_PLAYERS = "\x83\x76\x83\x8C\x83\x43\x83\x84\x81\x5B"; // プレイヤー
} // namespace

MATCH::MATCH(DEVICE* device_) : device(device_) {}

MATCH::~MATCH()
{
    // effectList is program-wide rather than a member, so destroying the match would not empty it.
    ClearEffects(effectList);
    RemovePlayers();
}

void MATCH::RemovePlayers()
{
    controllers.clear();
    players.clear();
}

void MATCH::New(int32_t count, bool allComputer)
{
    New(SetupFromSettings(count, allComputer));
}

void MATCH::New(const MATCH_SETUP& setup)
{
    // The last match's sides and effects go before the map they stand on is replaced.
    ClearEffects(effectList);
    // CreatePlayers removes the sides too, but only after Init has replaced the map under them,
    // which would be too late.
    RemovePlayers();
    terrain.Init(device, MATCH_MAP_SIZE, MATCH_MAP_SIZE);
    CreatePlayers(setup);
}

MATCH_SETUP MATCH::SetupFromSettings(int32_t count, bool allComputer)
{
    // The closing 1 is people: a match set up from the settings has one person at most.
    return {count, unitLimitSetting, unitGrowthSetting, allComputer, 1};
}

void MATCH::CreatePlayers(int32_t count, bool allComputer)
{
    CreatePlayers(SetupFromSettings(count, allComputer));
}

void MATCH::CreatePlayers(const MATCH_SETUP& setup)
{
    const bool allComputer = setup.allComputer;
    // With −1 Human() gives null, so the match ends only when fewer than two sides are alive.
    humanPlayer = allComputer ? -1 : 0;
    people = std::clamp(setup.people, 1, 4);
    RemovePlayers();
    // Commands name their side by index, so any left from the last match would be carried out by
    // the new sides.
    commands.clear();
    frameCommands.clear();
    const int32_t count = std::clamp(setup.sides, 2, 4);
    const float growth = setup.growth >= 0 && setup.growth < 4 ? growthFactors[setup.growth] : 0.0f;
    const SIDE_RULES rules{setup.unitLimit, growth};
    for (int32_t i = 0; i < count; ++i)
    {
        terrain.ShowProgress(TEXT_PLAYERS, float(i) / float(count));
        const SIDE_SETUP& side = sideTable[i];
        // allComputer wins over people. With four sides and people = 2, sides 0 and 1 are human
        // and sides 2 and 3 keep the table's computer kind.
        int32_t kind = allComputer ? COMPUTER_SIDE : i < setup.people ? HUMAN_SIDE : side.kind;
        auto& player = players.emplace_back(std::make_unique<PLAYER>(i, kind, side.colour, side.start.x,
                                                                     side.start.y, &terrain, device, rules));
        // A human side still gets an entry, a null one, because HandOver and Update look both
        // lists up with the same index.
        controllers.push_back(kind == COMPUTER_SIDE
                                  ? std::make_unique<AI_CONTROLLER>(player.get(), &terrain, difficultySetting)
                                  : nullptr);
    }
    gameTime = 0;
}

void MATCH::HandOver(int32_t side, int32_t difficulty)
{
    // The sign is tested before the cast, which would turn −1 into a huge index. A side that
    // already has a controller keeps it, so a repeated hand-over changes nothing.
    if (side < 0 || size_t(side) >= players.size() || controllers[size_t(side)]) return;
    PLAYER* player = players[size_t(side)].get();
    player->kind = COMPUTER_SIDE;
    controllers[size_t(side)] =
        std::make_unique<AI_CONTROLLER>(player, &terrain, std::clamp(difficulty, 0, 2));
}

void MATCH::SetDifficulties(const std::vector<int32_t>& difficulties)
{
    for (size_t i = 0; i < controllers.size() && i < difficulties.size(); ++i)
        if (controllers[i] && controllers[i]->difficulty != difficulties[i])
            controllers[i] = std::make_unique<AI_CONTROLLER>(players[i].get(), &terrain, difficulties[i]);
}

PLAYER* MATCH::Human() const
{
    // humanPlayer starts at 0 while there are no sides yet, so the upper bound matters as much as
    // the −1.
    if (humanPlayer < 0 || size_t(humanPlayer) >= players.size()) return nullptr;
    return players[size_t(humanPlayer)].get();
}

bool MATCH::Update(float elapsed, const MATCH_HOOKS& hooks)
{
    // From here on new commands, such as those a hook gives, collect for the next frame. A
    // moved-from vector has no guaranteed content, hence the clear.
    frameCommands = std::move(commands);
    commands.clear();
    for (const COMMAND& command : frameCommands)
        if (command.kind == COMMAND_KIND::HAND_OVER)
            HandOver(command.side, command.type);
        else
            ApplyCommand(command, players);
    UpdateEffects(effectList, elapsed);
    int32_t alive = 0;
    for (size_t i = 0; i < players.size(); ++i)
    {
        PLAYER* player = players[i].get();
        if (!player) continue;
        player->Update(elapsed * GAME_SPEED);
        if (i < controllers.size() && controllers[i]) controllers[i]->Tick(elapsed * GAME_SPEED);
        // A side is counted right after its own turn, so one finished off by a later side's turn
        // still counts until the next frame. The human side is asked again after the loop.
        if (player->IsAlive()) ++alive;
    }
    gameTime += double(elapsed * GAME_SPEED);
    PLAYER* human = Human();
    bool over = alive < 2 || (human && !human->IsAlive());
    if (hooks.afterEndTest) hooks.afterEndTest();
    if (terrain.fogDirty)
    {
        // Lowered before the work, so that a change raising it again meanwhile is handled next
        // frame instead of being lost.
        terrain.fogDirty = 0;
        // Without a human side the fog grids stay as they are, but every side's visibility is
        // still brought up to date.
        if (human)
        {
            humanObjects.clear();
            for (const auto& object : human->objects)
                humanObjects.push_back(object.get());
            terrain.UpdateFogGrids(humanObjects);
        }
        for (const auto& player : players)
            if (player) player->UpdateVisibility();
        if (hooks.onFogRecomputed) hooks.onFogRecomputed();
    }
    if (hooks.afterVisibility) hooks.afterVisibility();
    return over;
}

// Each load has its release in the destructor, which goes through them in this same order; a new
// kind of resource needs a line in both.
MATCH_RESOURCES::MATCH_RESOURCES(DEVICE& device)
{
    LoadTerrainMeshes(&device);
    LoadMapObjectResources(&device);
    LoadUnitMeshes(&device);
    LoadBuildingMeshes(&device);
    LoadEffectResources(&device);
    LoadParticleResources(&device);
}

MATCH_RESOURCES::~MATCH_RESOURCES()
{
    ReleaseTerrainMeshes();
    ReleaseMapObjectResources();
    ReleaseUnitMeshes();
    ReleaseBuildingMeshes();
    ReleaseEffectResources();
    ReleaseParticleResources();
}
