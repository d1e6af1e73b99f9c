// Health bars over the units and buildings on screen, and the training bar of the human side's buildings.
// Which objects carry a bar is the player's choice, stepped by a key: the selected ones, the selected and
// the damaged ones (the first choice), or every object in sight. A bar is green over 60 % of the hit
// points, yellow over 30 %, red below; a training building of the human side shows, whatever the choice,
// a blue bar of its training under its health bar. Bars are drawn flat on the screen, after the world and
// before the panel, so the panel and the minimap cover them; only objects the fog lets the human side see
// get one, and an enemy building only while it is in sight now (it stays drawn where it was explored, but
// its hit points would tell what the human side cannot see).
#pragma once

#include "platform/device.h"
#include "players/player.h"
#include "render/camera.h"

#include <cstdint>
#include <memory>
#include <vector>

enum class HEALTH_BARS : int32_t
{
    SELECTED, // the selected objects only
    DAMAGED,  // the selected and those that have lost hit points
    ALL,      // every object in sight
};
constexpr HEALTH_BARS FIRST_HEALTH_BARS = HEALTH_BARS::DAMAGED;

// The choice after this one, round again after ALL.
HEALTH_BARS NextHealthBars(HEALTH_BARS bars);
// Does the object carry a health bar under this choice? Never when dead or unseen, nor an enemy building
// out of sight now.
bool ShowsHealthBar(HEALTH_BARS bars, const MAPOBJECT& object, int32_t humanTeam);
// The bar's colour for hit points left over the maximum.
COLOR HealthBarColour(float share);
// The share 0 … 1 of the training done; 0 for a building that is not training (or destroyed).
float TrainingShare(const BUILDING& building);

// The bars of every side's objects in the camera's view, projected through the device's viewport, view
// and projection as they stand (the camera's update set them). humanTeam's training buildings get their
// training bar.
void DrawHealthBars(DEVICE& device, const CAMERA& camera, const std::vector<std::unique_ptr<PLAYER>>& sides,
                    int32_t humanTeam, HEALTH_BARS bars);
