// ALERTS: tells the player when the human side is attacked where the camera does not look. Each frame it
// compares the hit points of the side's objects with the last frame's; an object that lost some while out
// of view raises an alert at its tile, unless an alert was raised near there (within ALERT_RADIUS tiles)
// less than ALERT_QUIET_SECONDS ago, so that a long fight in one place is told once every few seconds and
// not every blow. A new alert is flashed on the minimap for ALERT_FLASH_SECONDS and the caller plays its
// sound; the camera can be sent to the last one. It reads the match and changes nothing of it: its clock
// is the interface's real time.
#pragma once

#include "platform/utility/line.h"
#include "players/player.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

constexpr float ALERT_QUIET_SECONDS = 5.0f; // one place is alerted at most this often
constexpr int32_t ALERT_RADIUS = 12;        // tiles: attacks this near an alert are the same place
constexpr float ALERT_FLASH_SECONDS = 3.0f; // how long the minimap shows an alert
constexpr COLOR ALERT_FLASH_COLOUR = 0xFFFFFF40;

struct ALERT
{
    MAP_POINT tile;    // where the attacked object stood
    double raised = 0; // the alerts' clock when it was raised
};

class ALERTS
{
  public:
    // One frame of elapsed real seconds. inView tells whether an object is where the camera looks. True
    // when a new alert was raised.
    bool Update(const PLAYER& human, float elapsed, const std::function<bool(const MAPOBJECT&)>& inView);
    // The tile of the alert raised last, if any was.
    std::optional<MAP_POINT> Last() const;
    // The alerts raised less than ALERT_FLASH_SECONDS ago, oldest first.
    std::vector<ALERT> Flashing() const;
    // The flashing alerts on the minimap shown in rect for a columns × rows map: a square that closes in on
    // the place, twice a second.
    void DrawOnMiniMap(LINE& line, RECT rect, int32_t columns, int32_t rows) const;

    double now = 0; // seconds of real time since the alerts began

  private:
    std::unordered_map<uint32_t, int32_t> hitPoints; // the side's objects' last hit points, by serial
    std::vector<ALERT> places;                       // the places alerted recently, oldest first
    std::optional<MAP_POINT> last;
};
