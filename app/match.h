// MATCH: one match's world and its frame. It owns the terrain, the sides and the computer players that
// play them, and the program-wide effectList for the match's length, builds them as a new match does (the
// map, then the sides of the side table with their colours, start tiles and the rules of the match
// settings), and runs the match part of a frame in its fixed order: the commands given since the last
// frame, in the order they were given (players/command.h), then effects with real time, each side
// with game time (real time × 2) followed by its computer player, the end-of-match test, then, when the
// terrain's fogDirty flag is up, the fog grids from the human side and every object's visibility. The
// game's camera, mouse, fog textures, minimap, interface and music go in through the frame's hooks at
// their places in that order; the headless match runner leaves them empty.
//
// MATCH_RESOURCES loads, for a scope, the program-wide resources a match needs (meshes, map-object and
// effect resources), in start-up order; run it from the folder that holds Media.
#pragma once

#include "ai/ai_controller.h"
#include "players/command.h"
#include "players/player.h"
#include "terrain/terrain.h"

#include <functional>
#include <memory>
#include <vector>

constexpr int32_t MATCH_MAP_SIZE = 150; // tiles a side of every match's map
constexpr float GAME_SPEED = 2.0f;      // game seconds per real second

struct SIDE_SETUP
{
    int32_t kind;       // SIDE_KIND
    COLOR_VALUE colour; // team colour
    MAP_POINT start;    // the start tile the side's first farmer is drawn around
};
// Sides 0 … 3 of a match: the human side in red, then green, blue and yellow computer sides.
inline constexpr SIDE_SETUP sideTable[4] = {
    {HUMAN_SIDE, {1, 0, 0, 1}, {30, 30}},
    {COMPUTER_SIDE, {0, 1, 0, 1}, {120, 30}},
    {COMPUTER_SIDE, {0, 0, 1, 1}, {30, 120}},
    {COMPUTER_SIDE, {1, 1, 0, 1}, {120, 120}},
};

// What the game does inside a match frame, each at its place; an empty hook is skipped.
struct MATCH_HOOKS
{
    std::function<void()> afterEndTest;    // fog textures, camera, mouse
    std::function<void()> onFogRecomputed; // the minimap, after the grids and visibility
    std::function<void()> afterVisibility; // the human side's commands, the music
};

// What a match is started with besides its seed: the menu's three settings and who plays side 0.
struct MATCH_SETUP
{
    int32_t sides = 4;        // 2 … 4
    int32_t unitLimit = 30;   // each side's unit limit
    int32_t growth = 2;       // index into the growth table, 0 … 3
    bool allComputer = false; // side 0 is a computer's too
    int32_t people = 1;       // sides 0 … people − 1 are played by people (a networked match has several)
    bool operator==(const MATCH_SETUP&) const = default;
};

class MATCH
{
  public:
    explicit MATCH(DEVICE* device);
    ~MATCH(); // effects, computer players and sides go before the terrain they stand on
    MATCH(const MATCH&) = delete;
    MATCH& operator=(const MATCH&) = delete;

    // Ends any match before, generates a new map from the shared generator's current state, then
    // CreatePlayers(count).
    void New(int32_t count, bool allComputer = false);
    // The same with the settings given instead of the match settings' (a replay's).
    void New(const MATCH_SETUP& setup);
    // The match settings as they stand, with count sides.
    static MATCH_SETUP SetupFromSettings(int32_t count, bool allComputer = false);
    // Replaces the sides with count (clamped to 2 … 4) sides of the side table, each with the unit limit
    // and growth of the match settings, the computer sides played at the difficulty setting. With allComputer
    // side 0 is played by a computer controller too and the match has no human side.
    void CreatePlayers(int32_t count, bool allComputer = false);
    void CreatePlayers(const MATCH_SETUP& setup);
    // One match frame of elapsed real seconds. Returns true when the end-of-match test finds the match
    // over: fewer than two sides alive, or the human side out. The frame still runs to its end.
    bool Update(float elapsed, const MATCH_HOOKS& hooks = {});
    // A computer player at difficulty takes side over from the person who played it (a hand-over command).
    void HandOver(int32_t side, int32_t difficulty);
    // Each computer side that plays at another difficulty than its entry gets a player made at that one;
    // right after New, where making one draws nothing from the generator, so the match is the same but
    // for them.
    void SetDifficulties(const std::vector<int32_t>& difficulties);
    // The human side, or null when every side is a computer's.
    PLAYER* Human() const;
    // The computer players, then the sides (a computer player reads its side to the end).
    void RemovePlayers();

    DEVICE* device = nullptr;                     // not owned
    TERRAIN terrain;                              // the map, before the sides that stand on it
    std::vector<std::unique_ptr<PLAYER>> players; // by side index
    // By side index, null for the human side; each goes before its side, so no group outlives the
    // objects it names.
    std::vector<std::unique_ptr<AI_CONTROLLER>> controllers;
    // Index of the side this game's person plays (fog, end test, control); −1 when there is none. In a
    // networked match the other people's sides are human sides too, ordered only by their commands.
    int32_t humanPlayer = 0;
    int32_t people = 1;  // sides played by people: several in a networked match
    double gameTime = 0; // game seconds played
    // Given since the last frame, carried out at the start of the next; the human side's are made in one
    // frame's update and render and act before anything else of the next frame's, so that nothing of the
    // match has moved between the click and the order (it is the same state the click saw).
    std::vector<COMMAND> commands;
    std::vector<COMMAND> frameCommands; // those the last frame carried out, in order, dropped ones too

  private:
    std::vector<const MAPOBJECT*> humanObjects; // scratch list for the fog grids
};

struct MATCH_RESOURCES
{
    explicit MATCH_RESOURCES(DEVICE& device);
    ~MATCH_RESOURCES();
    MATCH_RESOURCES(const MATCH_RESOURCES&) = delete;
    MATCH_RESOURCES& operator=(const MATCH_RESOURCES&) = delete;
};
