// The application's playback of a recorded match (vardek --replay FILE).
#include "app/application.h"
#include "app/state_hash.h"
#include "core/trace_log.h"
#include "platform/random.h"

#include <bit>
#include <chrono>

namespace
{
// The speeds of the digit keys 1 … 6; 0 plays as fast as it goes.
constexpr float PLAYBACK_SPEEDS[6] = {0.5f, 1, 2, 4, 8, 0};
// As fast as it goes still draws a frame this often, so that the window answers.
constexpr std::chrono::milliseconds FLAT_OUT_SLICE{30};
} // namespace

bool APPLICATION::StartPlayback(const std::string& path, std::string& error)
{
    m_playback = {};
    if (!ReadReplay(path, m_playback.replay, error)) return false;
    m_playback.path = path;
    StopRecording();
    m_humanControl.reset();
    m_pIntroVideo.reset();
    m_pIntroMusic.reset();
    m_introActive = m_menuActive = m_resultActive = false;
    m_musicSelect = 0;
    m_seed = m_playback.replay.header.seed;
    SRand(m_seed);
    m_match.New(m_playback.replay.header.setup);
    m_match.SetDifficulties(m_playback.replay.header.difficulties);
    m_matchLoaded = true;
    AfterPlayersCreated();
    // Watched, not played: no orders.
    m_humanControl.reset();
    m_fog.m_clearVisited = true;
    m_playback.active = true;
    return true;
}

bool APPLICATION::PlaybackFrames(float elapsed, const MATCH_HOOKS& hooks)
{
    PLAYBACK& p = m_playback;
    if (m_pInput)
        for (int32_t key = KEY_0; key <= KEY_9; ++key)
            if (m_pInput->KeyDown(key) && key - KEY_0 <= 6)
            {
                p.paused = key == KEY_0;
                if (!p.paused) p.speed = PLAYBACK_SPEEDS[key - KEY_0 - 1];
            }
    // Between the recorded frames only the minimap follows the match; the camera, the mouse and the fog
    // textures go once a drawn frame, at real time.
    MATCH_HOOKS between;
    between.onFogRecomputed = hooks.onFogRecomputed;
    bool over = false;
    const auto start = std::chrono::steady_clock::now();
    if (!p.paused) p.owed += double(elapsed) * double(p.speed);
    while (!p.paused && !over && p.nextFrame < p.replay.frames.size())
    {
        const REPLAY_FRAME& frame = p.replay.frames[p.nextFrame];
        const float step = std::bit_cast<float>(frame.elapsedBits);
        if (p.speed > 0 ? double(step) > p.owed : std::chrono::steady_clock::now() - start > FLAT_OUT_SLICE)
            break;
        if (p.speed > 0) p.owed -= double(step);
        m_match.commands = frame.commands;
        over = m_match.Update(step, between);
        ++p.nextFrame;
        for (; p.nextHash < p.replay.hashes.size() && p.replay.hashes[p.nextHash].frames == p.nextFrame;
             ++p.nextHash)
            if (p.replay.hashes[p.nextHash].hash != StateHash(m_match))
                TRACE_LOG().Write(
                    ("Replay plays differently at game time " + std::to_string(m_match.gameTime)).c_str());
    }
    // Nothing more is owed while nothing is left to play.
    if (p.nextFrame >= p.replay.frames.size() || p.speed == 0) p.owed = 0;
    if (hooks.afterEndTest) hooks.afterEndTest();
    if (PLAYER* human = Human()) m_musicSelect = human->InCombat() ? 1 : 0;
    return over;
}
