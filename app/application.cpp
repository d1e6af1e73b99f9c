#include "app/application.h"

#include "app/cross_fade.h"
#include "app/help_screen.h"
#include "app/match_settings.h"
#include "app/menu.h"
#include "app/options.h"
#include "app/options_menu.h"
#include "app/settings_file.h"
#include "core/trace_log.h"
#include "effects/effect.h"
#include "effects/particles.h"
#include "mesh/skinned_mesh.h"
#include "platform/image/texture_loader.h"
#include "platform/random.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <string>
#include <utility>

namespace
{
constexpr const char* INTRO_MUSIC_FILE = "Media/music/i.mp3";
constexpr const char* INTRO_VIDEO_FILE = "Media/avi/du.avi";
constexpr uint32_t INTRO_SKIP_CLICK_DELAY = 300; // ms
constexpr const char* TEXT_LOADING =
    "\x83\x8D\x81\x5B\x83\x68\x92\x86"; // ロード中, over the bar while a save loads
constexpr const char* MATCH_MUSIC_FILES[2] = {"Media/music/1.mp3", "Media/music/2.mp3"};

// The one mouse, as the menu and the human side's control ask it. A held match lets the human side's
// control see the pointer but no button, so nothing is ordered while it stands still.
class APP_MOUSE final : public MENU_MOUSE, public CONTROL_MOUSE
{
  public:
    explicit APP_MOUSE(MOUSE& mouse, bool buttonsIgnored = false)
        : mouse(mouse), buttonsIgnored(buttonsIgnored)
    {
    }
    int32_t CursorX() const override { return mouse.x; }
    int32_t CursorY() const override { return mouse.y; }
    int32_t TileX() const override { return mouse.tileX; }
    int32_t TileY() const override { return mouse.tileY; }
    bool LeftDown() override { return !buttonsIgnored && mouse.LeftDown(); }
    bool RightDown() override { return !buttonsIgnored && mouse.RightDown(); }
    bool IsInside(int32_t left, int32_t top, int32_t right, int32_t bottom) const override
    {
        return mouse.IsInside(left, top, right, bottom);
    }
    bool Clicked(int32_t left, int32_t top, int32_t right, int32_t bottom) override
    {
        return !buttonsIgnored && mouse.Clicked(left, top, right, bottom);
    }
    void SetClickDelay(uint32_t milliseconds) override { mouse.SetClickDelay(milliseconds); }
    RAY ComputeRay() override { return mouse.ComputeRay(); }

  private:
    MOUSE& mouse;
    bool buttonsIgnored;
};

std::unique_ptr<TEXTURE> LoadPicture(DEVICE& device, const char* file)
{
    std::string error;
    return LoadTexture(device, file, error);
}
} // namespace

APPLICATION::APPLICATION()
{
    SRand(TickCount());
    m_nextGroupKeyTime = tickCount();
}

APPLICATION::~APPLICATION() = default;

RESULT APPLICATION::Create(DEVICE* device, INPUT* input)
{
    if (!device) return RESULT_FAIL;
    m_pDevice = device;
    m_pInput = input;
    m_match.device = device;

    const DEVICE_CAPS caps = device->GetCaps();
    if (caps.vertexShaderVersion < SHADER_VERSION_2_0 || caps.pixelShaderVersion < SHADER_VERSION_2_0)
        std::fputs("vardek: this graphics device lacks vertex and pixel shaders 2.0; going on anyway\n",
                   stderr);

    for (uint32_t sampler = 0; sampler < STAGE_COUNT; ++sampler)
    {
        device->SetSamplerState(sampler, SAMPLER_STATE::MAGFILTER, FILTER_LINEAR);
        device->SetSamplerState(sampler, SAMPLER_STATE::MINFILTER, FILTER_LINEAR);
        device->SetSamplerState(sampler, SAMPLER_STATE::MIPFILTER, FILTER_POINT);
    }
    m_pSprite = std::make_unique<SPRITE>(*device);
    m_pIntroVideo = std::make_unique<VIDEO_TEXTURE>();
    m_pIntroVideo->Open(INTRO_VIDEO_FILE, device);
    m_pIntroVideo->Start();
    m_introActive = true;
    if (introShownAtOnce)
    {
        // The film's frame at its start, which the first update would show too; without one (no film) the
        // first frame stays the first update's, whatever that shows.
        m_pIntroVideo->Update(0.0f);
        if (m_pIntroVideo->Texture()) Render();
    }

    m_pFont = FONT::Create(*device, 32, 0, "Arial Black");
    m_pSmallFont = FONT::Create(*device, 20, 0, "Arial Black");

    LoadTerrainMeshes(device);
    LoadMapObjectResources(device);
    LoadUnitMeshes(device);
    LoadBuildingMeshes(device);
    LoadPlayerResources(device);
    LoadInterfaceResources(device);
    LoadEffectResources(device);
    LoadParticleResources(device);

    m_mouse.Init(device, input);
    m_camera.Init(device);
    // Near enough that a unit stands some thirty pixels tall, large enough to click.
    m_camera.distance = DEFAULT_CAMERA_DISTANCE;
    m_camera.fov = 0.6f;

    m_pLine = std::make_unique<LINE>(*device);
    m_fog.Create(device, m_pSprite.get(), m_pLine.get());
    m_miniMapRect = MINIMAP_RECT;
    m_pMenuBackground = LoadPicture(*device, MENU_BACKGROUND_FILE);
    m_pMenuItems = LoadPicture(*device, MENU_ITEMS_FILE);

    m_pIntroMusic = std::make_unique<MUSIC_TRACK>();
    m_pIntroMusic->Open(INTRO_MUSIC_FILE);
    m_pIntroMusic->SetVolume(MusicVolumeFactor());
    m_pIntroMusic->Play();

    for (int32_t i = 0; i < 2; ++i)
        m_music[i].Open(MATCH_MUSIC_FILES[i]);
    m_alertSound.Open(ALERT_SOUND_FILE);
    for (int32_t i = 0; i < 2; ++i)
    {
        m_music[i].Play();
        m_music[i].SetVolume(0.0f);
        m_musicVolume[i] = 0.0f;
    }
    m_musicSelect = -1;
    ApplyOptions();
    return RESULT_OK;
}

void APPLICATION::ApplyOptions()
{
    if (m_pDevice) m_pDevice->SetFullScreen(fullScreenOption != 0);
    m_camera.edgeScrollFactor = EdgeScrollFactor();
}

void APPLICATION::SaveSettingsFile()
{
    std::string error;
    if (settingsPath.empty() || SaveSettings(settingsPath, error) || m_settingsSaveFailed) return;
    m_settingsSaveFailed = true;
    TRACE_LOG().Write(("Settings not saved: " + error).c_str());
}

int32_t APPLICATION::Update(float elapsed)
{
    // Alt+Enter switches full screen in every state, and is no Return for the intro.
    if (m_pInput && m_pInput->KeyDown(KEY_MENU) && m_pInput->TakePress(KEY_RETURN).pressed)
    {
        fullScreenOption = !fullScreenOption;
        ApplyOptions();
        SaveSettingsFile();
    }
    if (m_introActive)
        UpdateIntro(elapsed);
    else if (m_menuActive)
    {
        m_mouse.Update();
        UpdateLobby();
    }
    else if (m_resultActive)
        UpdateResult(elapsed);
    else
        UpdateMatch(elapsed);

    HandleEscape();
    HandleGroupKeys();
    return 0;
}

void APPLICATION::HandleEscape()
{
    if (!m_pInput || !m_pInput->TakePress(KEY_ESCAPE).pressed) return;
    if (m_resultActive && !m_menuActive)
        LeaveResult();
    else if (m_introActive || m_menuActive)
        Quit();
    else
        m_matchMenuOpen = !m_matchMenuOpen;
}

void APPLICATION::HandleMatchKeys()
{
    // A networked match is not one game's to hold or hasten.
    if (!m_pInput || m_pLink) return;
    if (m_pInput->TakePress(KEY_PAUSE).pressed || m_pInput->TakePress(KEY_P).pressed) m_paused = !m_paused;
    if (m_pInput->TakePress(KEY_PRIOR).pressed) m_pace = std::min(m_pace + 1, int32_t(std::size(PACES)) - 1);
    if (m_pInput->TakePress(KEY_F1).pressed) m_helpShown = !m_helpShown;
    if (m_pInput->TakePress(KEY_H).pressed) m_healthBars = NextHealthBars(m_healthBars);
    if (m_pInput->TakePress(KEY_SPACE).pressed)
        if (const std::optional<MAP_POINT> alert = m_alerts.Last())
            m_camera.target = m_match.terrain.TileToWorld(alert->x, alert->y);
    if (m_pInput->TakePress(KEY_NEXT).pressed) m_pace = std::max(m_pace - 1, 0);
}

void APPLICATION::ActOnMatchMenu(MATCH_MENU_CHOICE choice)
{
    switch (choice)
    {
    case MATCH_MENU_CHOICE::RESUME:
        m_matchMenuOpen = false;
        break;
    case MATCH_MENU_CHOICE::PACE:
        m_pace = (m_pace + 1) % int32_t(std::size(PACES));
        break;
    case MATCH_MENU_CHOICE::SAVE:
        // Saved, the match goes on; a failure is in the trace and the menu stays.
        if (SaveGame()) m_matchMenuOpen = false;
        break;
    case MATCH_MENU_CHOICE::LOAD:
        // The menu acts during the frame's drawing; loading plays the match again, so it waits for the
        // next update.
        m_loadRequested = true;
        break;
    case MATCH_MENU_CHOICE::SURRENDER:
        m_surrendered = true;
        StopRecording();
        ShowResult();
        break;
    case MATCH_MENU_CHOICE::MAIN_MENU:
        m_menuActive = true;
        EndMatch();
        break;
    case MATCH_MENU_CHOICE::QUIT:
        Quit();
        break;
    case MATCH_MENU_CHOICE::NONE:
        break;
    }
}

void APPLICATION::ShowResult()
{
    m_matchMenuOpen = m_paused = false;
    std::error_code ignored;
    const std::string& replay = m_playback.active ? m_playback.path : m_replay.Path();
    const bool canWatch = !replay.empty() && std::filesystem::exists(replay, ignored);
    m_result = MatchResultOf(m_match, m_seed, ResultText() == RESULT_WON_TEXT, canWatch);
    m_resultWatchPath = canWatch ? replay : std::string();
    m_resultActive = true;
    m_resultArmed = false;
    // A key pressed in the match's last moments is not yet the choice of its result.
    if (m_pInput)
        for (int32_t key : {KEY_RETURN, KEY_SPACE})
            m_pInput->TakePress(key);
}

void APPLICATION::LeaveResult()
{
    m_menuActive = true;
    EndMatch();
}

void APPLICATION::UpdateIntro(float elapsed)
{
    if (m_pIntroVideo) m_pIntroVideo->Update(elapsed);
    m_mouse.Update();
    const bool skipped =
        m_mouse.LeftDown() ||
        (m_pInput && (m_pInput->TakePress(KEY_SPACE).pressed || m_pInput->TakePress(KEY_RETURN).pressed));
    // The click that skips must not go on to act in the menu that follows.
    if (skipped) m_mouse.SetClickDelay(INTRO_SKIP_CLICK_DELAY);
    if (!skipped && m_pIntroVideo && !m_pIntroVideo->IsFinished()) return;
    m_pIntroVideo.reset();
    m_pIntroMusic.reset();
    m_introActive = false;
    m_musicSelect = 0;
    m_menuActive = true;
}

void APPLICATION::UpdateResult(float)
{
    m_mouse.Update();
    // The button itself, not LeftDown, which reads as up while a click delay runs over a held button.
    if (m_mouse.state.buttons[0] == 0) m_resultArmed = true;
    if (m_pInput && (m_pInput->TakePress(KEY_RETURN).pressed || m_pInput->TakePress(KEY_SPACE).pressed))
        LeaveResult();
}

void APPLICATION::StartRecording(const std::optional<MATCH_SETUP>& setup)
{
    StopRecording();
    if (m_replayFolder.empty()) return;
    std::string error;
    const REPLAY_HEADER header =
        HeaderOf(m_match, m_seed, setup.value_or(MATCH::SetupFromSettings(playerCountSetting)));
    if (!m_replay.Open(NewReplayName(), header, error))
        TRACE_LOG().Write(("Replay not recorded: " + error).c_str());
}

std::string APPLICATION::NewReplayName() const
{
    // One file a match, named by when it began and its seed; a second in the same second gets a number.
    char stamp[32] = "match";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local)) std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string path = m_replayFolder + "/" + stamp + "-seed" + std::to_string(m_seed);
    std::string name = path + ".replay";
    for (int32_t n = 2; std::filesystem::exists(name); ++n)
        name = path + "-" + std::to_string(n) + ".replay";
    return name;
}

void APPLICATION::HandleSaveKeys()
{
    if (!m_pInput) return;
    const bool down[2] = {m_pInput->KeyDown(KEY_F5), m_pInput->KeyDown(KEY_F9)};
    const bool pressed[2] = {down[0] && !m_saveKeysHeld[0], down[1] && !m_saveKeysHeld[1]};
    m_saveKeysHeld[0] = down[0], m_saveKeysHeld[1] = down[1];
    if (pressed[0]) SaveGame();
    if (pressed[1]) LoadGame();
}

bool APPLICATION::SaveGame()
{
    // A networked match is the host's stream: no one game keeps or loads it.
    if (m_pLink) return false;
    PLAYER* human = Human();
    if (m_savePath.empty() || !human || !m_humanControl) return false;
    if (!m_replay.IsOpen())
    {
        TRACE_LOG().Write("Game not saved: the match is not being recorded");
        return false;
    }
    SAVED_VIEW view;
    view.yaw = m_camera.yaw, view.pitch = m_camera.pitch, view.distance = m_camera.distance;
    view.fov = m_camera.fov, view.target = m_camera.target;
    for (const auto& object : human->objects)
    {
        if (object->selected) view.selected.push_back(object->id);
        if (object->controlGroup >= 0) view.groups.emplace_back(object->id, object->controlGroup);
    }
    view.pending = m_humanControl->commands;
    view.musicSelect = m_musicSelect;
    view.musicVolume[0] = m_musicVolume[0], view.musicVolume[1] = m_musicVolume[1];
    std::string error;
    if (WriteSavedGame(m_savePath, m_replay.Snapshot(m_match), view, error)) return true;
    TRACE_LOG().Write(("Game not saved: " + error).c_str());
    return false;
}

bool APPLICATION::LoadGame()
{
    if (m_pLink) return false;
    if (m_savePath.empty()) return false;
    SAVED_GAME saved;
    std::string error;
    if (!ReadSavedGame(m_savePath, saved, error))
    {
        TRACE_LOG().Write(("Game not loaded: " + error).c_str());
        return false;
    }
    StopRecording();
    m_humanControl.reset();
    // The bar is drawn at most every 50 ms: a present costs more than thousands of headless frames.
    auto shown = std::chrono::steady_clock::now();
    auto progress = [&](float fraction)
    {
        const auto now = std::chrono::steady_clock::now();
        if (now - shown < std::chrono::milliseconds(50)) return;
        shown = now;
        m_match.terrain.ShowProgress(TEXT_LOADING, fraction);
    };
    const REPLAY_CHECK check = CheckReplay(saved.replay, m_match, progress);
    m_matchLoaded = true;
    if (check.differs || check.frames != saved.replay.frames.size() || !Human())
    {
        TRACE_LOG().Write(("Game not loaded: " + m_savePath + ": it plays differently at game time " +
                           std::to_string(check.expected.gameTime))
                              .c_str());
        EndMatch();
        m_menuActive = true;
        return false;
    }
    m_pIntroVideo.reset();
    m_pIntroMusic.reset();
    m_introActive = m_menuActive = m_resultActive = false;
    m_seed = saved.replay.header.seed;
    AfterPlayersCreated();
    const SAVED_VIEW& view = saved.view;
    m_camera.yaw = view.yaw, m_camera.pitch = view.pitch, m_camera.distance = view.distance;
    m_camera.fov = view.fov, m_camera.target = view.target;
    PLAYER& human = *Human();
    for (OBJECT_ID id : view.selected)
        if (MAPOBJECT* object = human.FindObject(id.serial)) object->selected = true;
    for (const auto& [id, group] : view.groups)
        if (MAPOBJECT* object = human.FindObject(id.serial)) object->controlGroup = group;
    m_humanControl->commands = view.pending;
    m_musicSelect = view.musicSelect;
    m_musicVolume[0] = view.musicVolume[0], m_musicVolume[1] = view.musicVolume[1];
    m_fog.m_clearVisited = true;
    // The recording goes on in a file of its own that holds the match from its start.
    if (!m_replayFolder.empty())
    {
        const std::vector<uint8_t> played(saved.replayBytes.begin(),
                                          saved.replayBytes.end() - REPLAY_END_BYTES);
        if (!m_replay.Resume(NewReplayName(), played, m_match, check.frames, error))
            TRACE_LOG().Write(("Replay not recorded: " + error).c_str());
    }
    return true;
}

void APPLICATION::StopRecording()
{
    std::string error;
    if (m_replay.IsOpen() && !m_replay.Close(m_match, error))
        TRACE_LOG().Write(("Replay not recorded: " + error).c_str());
}

void APPLICATION::EndMatch()
{
    LeaveLink();
    StopRecording();
    m_playback = {};
    m_match.terrain.Release();
    m_matchLoaded = false;
    m_humanControl.reset();
    ClearEffects(effectList);
    m_match.RemovePlayers();
    m_matchMenuOpen = m_paused = false;
}

void APPLICATION::UpdateMatch(float elapsed)
{
    if (std::exchange(m_loadRequested, false) && LoadGame()) m_matchMenuOpen = false;
    HandleMatchKeys();
    if (MatchHeld())
    {
        // The match stands still, but the player may look around, and the music plays on, quietly.
        const TERRAIN& terrain = m_match.terrain;
        m_camera.Update(
            m_mouse, *m_pInput, [&terrain](float x, float z) { return terrain.GroundHeight(x, z); }, elapsed);
        m_mouse.Update(m_match.terrain);
        CrossFadeStep(m_music, m_musicVolume, m_musicSelect, elapsed, MusicVolumeFactor() * PAUSED_MUSIC);
        // A networked match runs on under the menu, for the others; this game's person orders nothing.
        if (m_pLink && PlayLinked(elapsed * PACES[m_pace], {}))
        {
            StopRecording();
            ShowResult();
        }
        return;
    }
    if (!m_playback.active && !m_pLink) HandleSaveKeys(); // a networked match is the host's to keep
    // The orders of the last frame's update and render act first in this one (app/match.h).
    if (m_humanControl)
    {
        for (COMMAND& command : m_humanControl->commands)
            m_match.commands.push_back(std::move(command));
        m_humanControl->commands.clear();
    }
    // The match's rules see only its own time: at another pace every rule keeps its timing per game second.
    // A replay keeps the times it recorded.
    const float matchElapsed = m_playback.active ? elapsed : elapsed * PACES[m_pace];
    MATCH_HOOKS hooks;
    hooks.afterEndTest = [this, elapsed]
    {
        PLAYER* human = Human();
        m_fog.UpdateFog(m_match.terrain, human ? &human->objects : nullptr);
        const TERRAIN& terrain = m_match.terrain;
        m_camera.Update(
            m_mouse, *m_pInput, [&terrain](float x, float z) { return terrain.GroundHeight(x, z); }, elapsed);
        m_mouse.Update(m_match.terrain);
    };
    hooks.onFogRecomputed = [this] { m_fog.RedrawMiniMap(m_match.terrain, m_match.players); };
    hooks.afterVisibility = [this, elapsed]
    {
        PLAYER* human = Human();
        if (!human || !m_humanControl) return;
        APP_MOUSE mouse(m_mouse);
        m_humanControl->HandleCommands(mouse, m_match.players, m_camera);
        m_musicSelect = human->InCombat() ? 1 : 0;
        const auto inView = [this](const MAPOBJECT& object)
        {
            const BOX box = object.GetBoundingBox();
            return !m_camera.CullBox(box.boxMax, box.boxMin);
        };
        if (m_alerts.Update(*human, elapsed, inView))
        {
            m_alertSound.SetVolume(MusicVolumeFactor());
            m_alertSound.Play();
        }
    };
    // A networked match's link runs and records its own frames.
    const bool linked = m_pLink != nullptr;
    const bool over = linked              ? PlayLinked(matchElapsed, hooks)
                      : m_playback.active ? PlaybackFrames(elapsed, hooks)
                                          : m_match.Update(matchElapsed, hooks);
    // A full disk or a folder gone while recording: one trace line, and the match plays on unrecorded.
    std::string error;
    if (!linked && m_replay.IsOpen() && !m_replay.Frame(matchElapsed, m_match, error))
        TRACE_LOG().Write(("Replay not recorded: " + error).c_str());
    if (over)
    {
        StopRecording();
        ShowResult();
    }
    CrossFadeStep(m_music, m_musicVolume, m_musicSelect, elapsed, MusicVolumeFactor());
}

int32_t APPLICATION::Render()
{
    if (!m_pDevice) return 0;
    m_pDevice->Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0x00000000, 1.0f, 0);
    if (m_pDevice->BeginScene() < 0) return 0;
    if (m_introActive)
        RenderIntro();
    else if (m_menuActive)
        RenderMenuState();
    else if (m_resultActive)
        RenderResult();
    else
        RenderMatch();
    m_pDevice->EndScene();
    m_pDevice->Present();
    return 0;
}

void APPLICATION::RenderIntro()
{
    if (!m_pSprite || !m_pIntroVideo) return;
    // The film is half the window's size; shown doubled from the top-left corner.
    m_pSprite->SetTransform(MatrixScaling(2.0f, 2.0f, 1.0f));
    m_pSprite->Begin(0);
    const VECTOR3 origin{0, 0, 0};
    m_pSprite->Draw(m_pIntroVideo->Texture(), nullptr, nullptr, &origin, 0xFFFFFFFF);
    m_pSprite->End();
    m_pSprite->SetTransform(MatrixIdentity());
}

void APPLICATION::RenderMenuState()
{
    MENU_ART art;
    art.sprite = m_pSprite.get();
    art.font = m_pFont.get();
    art.background = m_pMenuBackground.get();
    art.items = m_pMenuItems.get();
    std::error_code ignored;
    art.canContinue = !m_savePath.empty() && std::filesystem::exists(m_savePath, ignored);
    if (RenderLobbyState(art)) return;
    APP_MOUSE mouse(m_mouse);
    if (m_optionsActive)
    {
        const int32_t fullScreen = fullScreenOption;
        if (RenderOptions(art, mouse) == OPTIONS_CHOICE::BACK)
        {
            m_optionsActive = false;
            SaveSettingsFile();
        }
        if (fullScreen != fullScreenOption) ApplyOptions();
        m_camera.edgeScrollFactor = EdgeScrollFactor();
        m_mouse.DrawCursor();
        return;
    }
    const int32_t before[4] = {playerCountSetting, unitLimitSetting, unitGrowthSetting, difficultySetting};
    const MENU_CHOICE choice = RenderMenu(art, mouse);
    if (before[0] != playerCountSetting || before[1] != unitLimitSetting || before[2] != unitGrowthSetting ||
        before[3] != difficultySetting)
        SaveSettingsFile();
    switch (choice)
    {
    case MENU_CHOICE::START_MATCH:
        m_menuActive = false;
        NewMatch();
        break;
    case MENU_CHOICE::OPTIONS:
        m_optionsActive = true;
        break;
    case MENU_CHOICE::QUIT:
        Quit();
        break;
    case MENU_CHOICE::CONTINUE:
        m_menuActive = false;
        if (!LoadGame()) m_menuActive = true;
        break;
    case MENU_CHOICE::NONE:
        break;
    }
    RenderJoinLastLine(art);
    RenderLinkNotice();
    m_mouse.DrawCursor();
}

void APPLICATION::RenderResult()
{
    APP_MOUSE mouse(m_mouse);
    switch (RenderResultScreen(*m_pDevice, m_pFont.get(), m_pSmallFont.get(), m_result, mouse, m_resultArmed))
    {
    case RESULT_CHOICE::PLAY_AGAIN:
        // Ended as the menu would end it, so nothing of the last match (its effects) is in the new one.
        EndMatch();
        m_nextSeed = m_result.seed;
        NewMatch();
        break;
    case RESULT_CHOICE::WATCH_REPLAY:
    {
        const std::string path = m_resultWatchPath;
        EndMatch();
        std::string error;
        if (!StartPlayback(path, error))
        {
            TRACE_LOG().Write(("Replay not played: " + error).c_str());
            m_menuActive = true;
        }
        break;
    }
    case RESULT_CHOICE::LEAVE:
        LeaveResult();
        break;
    case RESULT_CHOICE::NONE:
        break;
    }
    m_mouse.DrawCursor();
}

const char* APPLICATION::ResultText() const
{
    const PLAYER* human = Human();
    return human && human->IsAlive() && !m_surrendered ? RESULT_WON_TEXT : RESULT_LOST_TEXT;
}

void APPLICATION::RenderMatch()
{
    m_match.terrain.Render(m_camera);
    for (const auto& side : m_match.players)
        if (side) side->Render(m_camera);
    RenderEffects(effectList);
    if (Human() && m_humanControl)
    {
        APP_MOUSE mouse(m_mouse, MatchHeld());
        if (!m_humanControl->InDeadZone(mouse)) m_mouse.DrawGroundMarker();
        m_humanControl->DrawOverlays(m_camera);
        DrawHealthBars(*m_pDevice, m_camera, m_match.players, m_match.humanPlayer, m_healthBars);
        m_humanControl->RenderPlacement(mouse, m_camera, mapObjectVS, mapObjectPS);
        m_humanControl->RenderSelection(mouse);
        m_humanControl->RenderPanel(mouse);
    }
    m_fog.RenderMiniMap(m_miniMapRect, m_mouse, m_camera, m_match.terrain);
    if (m_pLine)
        m_alerts.DrawOnMiniMap(*m_pLine, m_miniMapRect, m_match.terrain.columns, m_match.terrain.rows);
    if (m_helpShown) RenderHelp(*m_pDevice, m_pFont.get(), m_pSmallFont.get());
    RenderMatchState();
    m_mouse.DrawCursor();
}

void APPLICATION::RenderMatchState()
{
    if (m_pFont && m_pace != NORMAL_PACE)
        m_pFont->DrawText(PaceText(m_pace), PACE_TEXT_RECT, TEXT_CENTER | TEXT_NOCLIP, 0xFFFFFF00);
    if (m_matchMenuOpen)
    {
        APP_MOUSE mouse(m_mouse);
        ActOnMatchMenu(RenderMatchMenu(*m_pDevice, m_pFont.get(), mouse, m_pace));
    }
    else if (m_paused && m_pFont)
        m_pFont->DrawText(PAUSED_TEXT, PAUSED_TEXT_RECT, TEXT_CENTER | TEXT_NOCLIP, 0xFFFFFFFF);
    RenderLinkNotice();
}

void APPLICATION::NewMatch()
{
    // The control of the last match's human side goes with its side, before the map is replaced.
    m_humanControl.reset();
    StopRecording();
    m_playback = {};
    m_seed = m_nextSeed.value_or(tickCount());
    m_nextSeed.reset();
    SRand(m_seed);
    m_match.New(playerCountSetting);
    m_matchLoaded = true;
    StartRecording();
    AfterPlayersCreated();
    m_fog.m_clearVisited = true;
    m_resultActive = false;
    m_surrendered = false;
    m_pace = NORMAL_PACE;
}

void APPLICATION::StartMatch()
{
    if (m_introActive)
    {
        m_pIntroVideo.reset();
        m_pIntroMusic.reset();
        m_introActive = false;
        m_musicSelect = 0;
    }
    m_menuActive = false;
    NewMatch();
}

void APPLICATION::CreatePlayers(int32_t count)
{
    m_humanControl.reset();
    m_match.CreatePlayers(count);
    AfterPlayersCreated();
}

void APPLICATION::AfterPlayersCreated()
{
    PLAYER* human = Human();
    if (!human) return;
    m_humanControl = std::make_unique<HUMAN_CONTROL>(*human);
    m_alerts = {};
    const MAP_POINT centre = human->AveragePosition();
    m_camera.target = m_match.terrain.TileToWorld(centre.x, centre.y);
    // Tile (x, y) lies at world (x, −y).
    const TERRAIN& terrain = m_match.terrain;
    m_camera.SetTargetBounds(0, 0, float(std::max(terrain.columns - 1, 0)),
                             -float(std::max(terrain.rows - 1, 0)));
}

void APPLICATION::HandleGroupKeys()
{
    // The time left as a signed difference holds across the tick count's wrap; an ended deadline follows
    // the count, so it never lies so far back that it reads as ahead again.
    // A press is latched until this read takes it, so a tap shorter than the reads' spacing acts once;
    // with Control if Control was held as it went down.
    const uint32_t now = tickCount();
    if (!m_pInput || int32_t(m_nextGroupKeyTime - now) > 0) return;
    m_nextGroupKeyTime = now;
    bool control = m_pInput->KeyDown(KEY_CONTROL);
    int32_t group = -1;
    for (int32_t key = KEY_0; key <= KEY_9; ++key)
    {
        const KEY_PRESS press = m_pInput->TakePress(key);
        if (!press.pressed && !m_pInput->KeyDown(key)) continue;
        group = key - KEY_0;
        control = control || press.control;
    }
    PLAYER* human = Human();
    if (group < 0 || !human) return;
    for (const auto& object : human->objects)
    {
        if (!object) continue;
        if (!control)
            object->selected = object->controlGroup == group;
        else if (object->selected && object->controlGroup != group)
            object->controlGroup = group;
        else if (!object->selected && object->controlGroup == group)
            object->controlGroup = -1;
    }
    m_nextGroupKeyTime = now + GROUP_KEY_DELAY;
}

void APPLICATION::Quit()
{
    m_quitPosted = true;
    if (postQuit) postQuit(0);
}

int32_t APPLICATION::Cleanup()
{
    // Each step on its own: a platform failure in one must not keep the others from releasing.
    auto guarded = [](auto&& step)
    {
        try
        {
            step();
        }
        catch (...)
        {
        }
    };
    guarded([this] { LeaveLink(); });
    guarded([this] { StopRecording(); });
    guarded(
        [this]
        {
            if (m_matchLoaded) m_match.terrain.Clear();
            m_matchLoaded = false;
        });
    guarded(
        [this]
        {
            m_pIntroMusic.reset();
            m_pIntroVideo.reset();
            m_music[0].Release();
            m_music[1].Release();
            m_alertSound.Release();
        });
    guarded(
        [this]
        {
            ReleaseTerrainMeshes();
            ReleaseMapObjectResources();
            ReleaseUnitMeshes();
            ReleaseBuildingMeshes();
            ReleasePlayerResources();
            ReleaseInterfaceResources();
            ReleaseEffectResources();
            ReleaseParticleResources();
        });
    guarded(
        [this]
        {
            m_fog.Release();
            m_pMenuBackground.reset();
            m_pMenuItems.reset();
        });
    guarded(
        [this]
        {
            m_humanControl.reset();
            ClearEffects(effectList);
            m_match.RemovePlayers();
        });
    guarded(
        [this]
        {
            m_pSprite.reset();
            m_pLine.reset();
            m_pFont.reset();
            m_pSmallFont.reset();
        });
    return 0;
}
