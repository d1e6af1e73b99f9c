// APPLICATION: the game. It owns everything a run holds (the match with its map and sides, the camera, the
// mouse, the fog of war and minimap, the menu pictures, the intro film and the music) and drives it one
// frame at a time through Update and Render, in one of four states tested in this order: the intro film,
// the main menu, the result screen of a finished match (app/result_screen.h), the match itself. A match can
// stand still (the Pause key, or the in-match menu that Escape opens, app/match_menu.h) and run at another
// pace; over it F1 shows the controls (app/help_screen.h), and the human side's alerts and health bars are
// drawn on it (players/alerts.h, players/health_bars.h). The entry point
// picks the device and the input and runs the frame loop; the application reads keys and the mouse only
// through INPUT, so it runs just as well on the headless device with scripted input.
//
// Start-up order (Create): the font; every subsystem's program-wide resources (terrain objects, map
// objects, units, buildings, sides and interface, effects, particles); mouse and camera; line drawer and
// samplers; fog and minimap targets and shaders; menu pictures and sprite; the intro film with its music;
// the two match tracks. Cleanup releases them in the fixed order its steps list.
#pragma once

#include "app/match.h"
#include "app/match_link.h"
#include "app/match_menu.h"
#include "app/music_track.h"
#include "app/replay.h"
#include "app/result_screen.h"
#include "app/saved_game.h"
#include "app/video_texture.h"
#include "platform/clock.h"
#include "platform/device.h"
#include "platform/input.h"
#include "platform/utility/font.h"
#include "platform/utility/line.h"
#include "platform/utility/sprite.h"
#include "players/alerts.h"
#include "players/health_bars.h"
#include "players/human_control.h"
#include "render/camera.h"
#include "render/fog_minimap.h"
#include "render/mouse.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

constexpr float DEFAULT_CAMERA_DISTANCE = 30.0f; // a match's first view
inline constexpr const char* ALERT_SOUND_FILE = "Media/sounds/alert.mp3";
constexpr uint32_t GROUP_KEY_DELAY = 300;          // ms between two actions of held digit keys
constexpr RECT PAUSED_TEXT_RECT{0, 280, 800, 320}; // the band the pause's text is centred in
constexpr RECT PACE_TEXT_RECT{0, 40, 800, 70};     // under the counters, centred
inline constexpr const char* PAUSED_TEXT = "\x88\xEA\x8E\x9E\x92\xE2\x8E\x7E"; // 一時停止
constexpr float PAUSED_MUSIC = 0.3f; // the share of its volume the music keeps while paused

// The frame loop's step: milliseconds between two clock readings as seconds, right across the clock's wrap.
// No cap and no fixed step: a long stall gives one large step.
inline float ElapsedSeconds(uint32_t now, uint32_t previous)
{
    return float(int32_t(now - previous)) * 0.001f;
}

struct MENU_ART;

class APPLICATION
{
  public:
    APPLICATION(); // seeds the shared random generator with the tick count
    ~APPLICATION();
    APPLICATION(const APPLICATION&) = delete;
    APPLICATION& operator=(const APPLICATION&) = delete;

    // Loads everything and starts the intro. device and input are the caller's and must outlive the
    // application. RESULT_FAIL without a device; a resource that fails to load is left out.
    RESULT Create(DEVICE* device, INPUT* input);
    int32_t Update(float elapsed); // seconds since the last frame; always 0
    int32_t Render();              // always 0
    int32_t Cleanup();             // releases the match, the intro, the music and the resources; always 0
    // Ends the game: the frame loop stops at its next turn, with code 0.
    void Quit();
    // Generates a new map and its sides from the match settings; leaves the menu and result states. The
    // shared generator is seeded first, from m_nextSeed once given (then it is used up), else from the
    // tick count; the seed is kept in m_seed.
    void NewMatch();
    // Ends the intro and the menu, if showing, and starts a new match at once.
    void StartMatch();
    // F5 in a match: the match so far and the interface's state into m_savePath. False, with a trace
    // line, when there is no match, it is not being recorded, or the file cannot be written.
    bool SaveGame();
    // F9 in a match: the save at m_savePath played again on a new match, its hashes checked, the interface
    // put back as saved, and the recording going on in a new replay file. A save that cannot be read is
    // refused with a trace line and the match goes on; one that plays differently ends in the menu.
    bool LoadGame();
    // vardek --replay FILE: the recorded match played back in the window from its start, past the intro
    // and the menu, with a free camera; no orders are taken. The digit keys set the speed: 0 pauses, 1 …
    // 5 play at 0.5×, 1×, 2×, 4×, 8× and 6 as fast as it goes; every recorded hash is checked on the way,
    // a difference is named in the trace. False with error "PATH: reason" for a file that cannot be used.
    bool StartPlayback(const std::string& path, std::string& error);
    // Replaces the sides with count (clamped to 2 … 4) sides of the side table and centres the camera on
    // the human side's objects.
    void CreatePlayers(int32_t count);
    // The digit keys: select a control group of the human side, or with Control make the selection one.
    void HandleGroupKeys();
    // The result screen's text: won while the human side is alive and has not surrendered, else lost.
    const char* ResultText() const;
    // The match stands still: paused, or its menu open.
    bool MatchHeld() const { return m_paused || m_matchMenuOpen; }
    // The result screen's seed line: the seed label and the match's seed.
    std::string SeedText() const { return ::SeedText(m_seed); }
    // A networked match's lobby at once, past the intro, on link (app/linked_match.cpp).
    void ShowLobby(MATCH_LINK* link);
    // The human side, or null between matches.
    PLAYER* Human() const { return m_match.Human(); }

    // Where the settings are remembered between runs (app/settings_file.h); empty: they are not. Set before
    // Create, which reads them.
    std::string settingsPath;
    // Set before Create when the game is to open on the intro (no match, replay or lobby straight away):
    // Create then shows the film's first frame as soon as it has it, before the rest loads, so the window
    // is not left empty meanwhile. The film and its music start from there when Create returns, as they
    // would without it.
    bool introShownAtOnce = false;
    // The platform's quit message, posted by Quit; the game sets it to PostQuit, tests watch m_quitPosted.
    std::function<void(int32_t)> postQuit;
    // The millisecond tick count of the group keys; tests drive it from their script's clock.
    std::function<uint32_t()> tickCount = TickCount;

    DEVICE* m_pDevice = nullptr; // the caller's; null until Create
    INPUT* m_pInput = nullptr;   // the caller's keyboard and mouse
    MATCH m_match{nullptr};      // the map, the sides and their frame; empty between matches
    CAMERA m_camera;             // the view of the match
    MOUSE m_mouse;               // cursor, buttons and picking
    FOG_MINIMAP m_fog;           // fog of war and minimap targets, shaders and frame
    std::unique_ptr<HUMAN_CONTROL> m_humanControl; // the human side's mouse control; null between matches
    std::unique_ptr<FONT> m_pFont;                 // "Arial Black" 32: menu labels and the result text
    std::unique_ptr<LINE> m_pLine;                 // the minimap's view outline
    std::unique_ptr<SPRITE> m_pSprite;             // the shared sprite drawer
    std::unique_ptr<TEXTURE> m_pMenuBackground;    // "Media/textures/me.jpg"
    std::unique_ptr<TEXTURE> m_pMenuItems;         // "Media/textures/me.dds", the item atlas
    int32_t m_pace = NORMAL_PACE;                  // index in PACES of the match's pace
    bool m_paused = false;                         // the Pause key holds the match
    bool m_matchMenuOpen = false;                  // Escape's menu is over the match, which stands still
    bool m_helpShown = false;                      // F1's controls are over the match, which goes on
    HEALTH_BARS m_healthBars = FIRST_HEALTH_BARS;  // which objects carry a bar; H steps it
    ALERTS m_alerts;                               // the human side attacked out of view, this match
    MUSIC_TRACK m_alertSound;                      // ALERT_SOUND_FILE, played once an alert
    bool m_surrendered = false;                    // the human side gave the match up
    bool m_loadRequested = false;                  // the in-match menu asked for the last save
    bool m_settingsSaveFailed = false;             // saving the settings failed once; said once
    uint32_t m_nextGroupKeyTime = 0;               // digit keys are ignored until the tick count reaches this
    bool m_matchLoaded = false;                    // a generated map is held
    std::optional<uint32_t> m_nextSeed;            // the seed the next match's map is drawn from, if given
    uint32_t m_seed = 0;                           // the seed the current (or last) match was drawn from
    // Where every match is recorded (app/replay.h), one file each; empty: none is (tests).
    std::string m_replayFolder;
    REPLAY_WRITER m_replay; // the current match's recording
    std::string m_savePath; // where F5 saves and F9 loads; empty: neither does anything (tests)
    bool m_saveKeysHeld[2] = {false, false}; // F5, F9 down in the last frame: each acts once a press
    struct PLAYBACK
    {
        bool active = false;
        REPLAY replay;
        size_t nextFrame = 0, nextHash = 0; // the next recorded frame to play, the next hash to check
        double owed = 0;                    // recorded seconds due to be played
        float speed = 1;                    // recorded seconds a real second; 0: as fast as it goes
        bool paused = false;
        std::string path; // the file played
    } m_playback;
    MUSIC_TRACK m_music[2];          // peace "Media/music/1.mp3", battle "Media/music/2.mp3"
    float m_musicVolume[2] = {0, 0}; // current volume 0 … 1 of each track
    int32_t m_musicSelect = -1;      // track to be heard: −1 none, 0 peace, 1 battle
    MATCH_RESULT m_result;           // what the result screen shows, read as the match ended
    bool m_resultArmed = false;      // the left button was seen up on the result screen: a click now chooses
    std::string m_resultWatchPath;   // the finished match's replay file; empty: none to watch
    std::unique_ptr<FONT> m_pSmallFont;           // "Arial Black" 20: the result table, the help
    std::unique_ptr<MUSIC_TRACK> m_pIntroMusic;   // "Media/music/i.mp3", alive during the intro only
    std::unique_ptr<VIDEO_TEXTURE> m_pIntroVideo; // "Media/avi/du.avi", alive during the intro only
    bool m_introActive = false;                   // intro state
    bool m_menuActive = false;                    // menu state
    bool m_optionsActive = false;                 // the menu state shows the options screen
    bool m_resultActive = false;                  // result state (the menu flag, tested first, overrides it)
    bool m_quitPosted = false;                    // Quit has been called
    RECT m_miniMapRect = MINIMAP_RECT;            // where the minimap is shown
    // A networked match's link (app/match_link.h), the entry point's, or null: a single game. While it is
    // set the menu state shows its lobby, and its frames run the match.
    MATCH_LINK* m_pLink = nullptr;
    // Makes a link that joins an address, for the menu's line to join the last one again; empty: no line.
    std::function<MATCH_LINK*(const std::string&)> joinAddress;
    std::string m_linkEnding;       // why the last networked match ended on this game, shown over the menu
    uint32_t m_linkEndingUntil = 0; // … until this tick count

  private:
    void SaveSettingsFile(); // one trace line the first time it fails
    void ApplyOptions();     // full screen and edge scrolling as the options have them
    void HandleEscape();     // opens or closes the in-match menu in a match; quits the game elsewhere
    void HandleMatchKeys();  // Pause, and Page Up and Page Down for the pace
    void ActOnMatchMenu(MATCH_MENU_CHOICE choice);
    void ShowResult();  // the match is over: its result screen, until the player chooses
    void LeaveResult(); // from the result screen to the main menu
    void UpdateIntro(float elapsed);
    void UpdateResult(float elapsed);
    void UpdateMatch(float elapsed);
    void RenderIntro();
    void RenderMenuState();
    void RenderResult();
    void RenderMatch();
    void RenderMatchState(); // the pace when not normal, the pause, the in-match menu
    void EndMatch();         // the map cleared, the effects and sides destroyed
    // The new match's replay file opened with its header: the match settings', or setup's (a networked
    // match's, the host's).
    void StartRecording(const std::optional<MATCH_SETUP>& setup = {});
    void StopRecording();              // the replay's end record written and the file closed
    std::string NewReplayName() const; // a file of its own in m_replayFolder for the current match
    void HandleSaveKeys();
    bool PlaybackFrames(float elapsed, const MATCH_HOOKS& hooks); // the recorded frames due; true when over
    void AfterPlayersCreated(); // the human side's control, the camera on its objects
    // Networked matches (app/linked_match.cpp).
    void UpdateLobby();                         // the match begins once the link says so
    bool RenderLobbyState(const MENU_ART& art); // true when the lobby was drawn in place of the menu
    void RenderJoinLastLine(const MENU_ART& art);
    bool PlayLinked(float elapsed, const MATCH_HOOKS& hooks); // true when over for everyone
    void RenderLinkNotice();
    void LeaveLink();
};
