// Saved games: a match kept so that it can be continued later. A save holds the match's replay so far
// (app/replay.h: seed, settings, every frame's time and commands, its hashes, and an end record with the
// state hash at the moment of saving) and what the interface needs to look as it did: the camera, the
// selection, the control groups, the orders given but not yet carried out, and the music's state.
// Loading plays the replay again on a new match, checking every hash on the way, so a save can never
// bring back a different match than the one saved.
//
// The file is a gzip stream: magic "VDKSAVE1", format version (u32), the replay's length (u32) and its
// uncompressed bytes, then the interface record. It is written beside its place and renamed over it, so
// a failed save leaves the last one whole.
#pragma once

#include "app/replay.h"
#include "platform/math.h"
#include "players/command.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

inline constexpr char SAVE_MAGIC[8] = {'V', 'D', 'K', 'S', 'A', 'V', 'E', '1'};
constexpr uint32_t SAVE_FORMAT = 1;

struct SAVED_VIEW
{
    float yaw = 0, pitch = 0, distance = 0, fov = 0; // the camera
    VECTOR3 target;
    std::vector<OBJECT_ID> selected;                   // the human side's selected objects
    std::vector<std::pair<OBJECT_ID, int32_t>> groups; // objects in a control group, with its digit
    std::vector<COMMAND> pending;                      // given, to be carried out in the next frame
    int32_t musicSelect = -1;
    float musicVolume[2] = {0, 0};
};

struct SAVED_GAME
{
    std::vector<uint8_t> replayBytes; // the replay's uncompressed body with its end record
    REPLAY replay;                    // the same, read
    SAVED_VIEW view;
};

// Writes path whole or not at all; false with error "cannot write PATH: reason".
bool WriteSavedGame(const std::string& path, const std::vector<uint8_t>& replayBytes, const SAVED_VIEW& view,
                    std::string& error);
// Reads a save; false with error "PATH: reason" (one line) when it cannot be used.
bool ReadSavedGame(const std::string& path, SAVED_GAME& saved, std::string& error);

// Where the game keeps its last save: $XDG_DATA_HOME/vardek/saves/last.save, else under
// ~/.local/share; empty when neither variable is set.
std::string LastSavePath();
