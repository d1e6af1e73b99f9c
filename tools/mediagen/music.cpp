// The three music tracks, composed here note by note and synthesised by the generator's instruments: the
// intro fanfare (as long as the intro video), a calm folk loop in D dorian for peace (harp, flute, pad,
// hand drum) and a driving loop in D minor for battle (drums, low string ostinato, brass), encoded with
// LAME; and the alert, a short call of two horn notes over a drum that tells the player of an attack out
// of view. The writer's gapless tag keeps the decoded lengths exact, so the loops join seamlessly.

#include "tools/mediagen/media_families.h"
#include "tools/mediagen/synth.h"
#include "tools/mediagen/writers/mp3_encoder.h"

#include <future>
#include <vector>

namespace
{

std::vector<float> PeaceLoop()
{
    const float beat = 60.0f / 88;
    const int bars = 12;
    const float seconds = bars * 4 * beat;
    std::vector<NOTE> notes;
    // two bars per chord: Dm, C, F, G, Dm, C (to Am)
    const int roots[6] = {50, 48, 53, 55, 50, 48};
    const bool minor[6] = {true, false, false, false, true, false};
    for (int c = 0; c < 6; ++c)
    {
        int r = roots[c];
        int third = r + (minor[c] ? 3 : 4), fifth = r + 7;
        float bar = c * 8.0f;
        int arpeggio[8] = {r, fifth, r + 12, third + 12, fifth + 12, third + 12, r + 12, fifth};
        for (int half = 0; half < 2; ++half)
            for (int i = 0; i < 8; ++i)
                notes.push_back({(bar + half * 4 + i * 0.5f) * beat, 0.45f * beat, arpeggio[i] + 12,
                                 i == 0 ? 0.55f : 0.38f, VOICE::HARP, -0.3f + 0.08f * i});
        for (int n : {r, third, fifth})
            notes.push_back({bar * beat, 7.6f * beat, n + 12, 0.22f, VOICE::PAD, 0.2f});
        notes.push_back({bar * beat, 3.5f * beat, r - 12, 0.5f, VOICE::BASS, 0});
        notes.push_back({(bar + 4) * beat, 3.5f * beat, r - 12, 0.45f, VOICE::BASS, 0});
        for (int b = 0; b < 8; ++b)
        {
            notes.push_back({(bar + b) * beat, 0.1f, 0, b % 4 == 0 ? 0.5f : 0.28f, VOICE::HAND_DRUM, 0.35f});
            if (b % 2 == 1) notes.push_back({(bar + b + 0.5f) * beat, 0.1f, 0, 0.2f, VOICE::HAND_DRUM, 0.4f});
        }
    }
    Line(notes, VOICE::FLUTE, beat, 0,
         {{69, 2}, {72, 1}, {74, 1}, {76, 2},    {74, 1},    {72, 1},          // Dm
          {76, 3}, {79, 1}, {76, 2}, {74, 1},    {72, 1},                      // C
          {69, 2}, {72, 1}, {77, 1}, {76, 1.5f}, {74, 0.5f}, {72, 2},          // F
          {74, 2}, {71, 1}, {67, 1}, {69, 4},                                  // G
          {0, 1},  {69, 1}, {74, 1}, {76, 1},    {77, 2},    {76, 1}, {74, 1}, // Dm
          {76, 2}, {72, 2}, {69, 3}, {0, 1}},                                  // C, Am
         0.42f, -0.1f);
    return Render(notes, seconds, true, 0.5f);
}

std::vector<float> BattleLoop()
{
    const float beat = 60.0f / 140;
    const int bars = 16;
    const float seconds = bars * 4 * beat;
    std::vector<NOTE> notes;
    // one bar per chord: Dm, Bb, C, A, twice, then an octave higher
    const int roots[4] = {38, 46, 48, 45};
    for (int bar = 0; bar < bars; ++bar)
    {
        int r = roots[bar % 4];
        float at = bar * 4.0f;
        int ostinato[8] = {r, r, r + 12, r, r + 7, r, r + 12, r + 7};
        for (int i = 0; i < 8; ++i)
            notes.push_back({(at + i * 0.5f) * beat, 0.4f * beat, ostinato[i] + 12, i % 2 ? 0.4f : 0.55f,
                             VOICE::STRINGS, -0.35f});
        notes.push_back({at * beat, 3.8f * beat, r, 0.7f, VOICE::BASS, 0});
        // drums: a taiko figure under snare backbeats and running hats
        for (float t : {0.0f, 1.5f, 2.0f, 3.0f, 3.5f})
            notes.push_back({(at + t) * beat, 0.1f, 0, t == 0 ? 0.95f : 0.7f, VOICE::TAIKO, 0.1f});
        for (float t : {1.0f, 3.0f})
            notes.push_back({(at + t) * beat, 0.1f, 0, 0.55f, VOICE::SNARE, -0.1f});
        for (int h = 0; h < 8; ++h)
            notes.push_back({(at + h * 0.5f) * beat, 0.05f, 0, h % 2 ? 0.25f : 0.4f, VOICE::HAT, 0.4f});
        if (bar % 4 == 3)
            for (int k = 0; k < 4; ++k)
                notes.push_back(
                    {(at + 2 + k * 0.5f) * beat, 0.1f, 0, 0.5f + 0.1f * k, VOICE::TAIKO, -0.3f + 0.2f * k});
        if (bar % 8 == 0) notes.push_back({at * beat, 0.1f, 0, 0.45f, VOICE::CYMBAL, 0.3f});
    }
    auto theme = [&](float startBeat, int shift, float velocity)
    {
        Line(notes, VOICE::BRASS, beat, startBeat,
             {{62 + shift, 1.5f},
              {65 + shift, 0.5f},
              {69 + shift, 2}, // Dm
              {70 + shift, 1.5f},
              {69 + shift, 0.5f},
              {65 + shift, 2}, // Bb
              {67 + shift, 1},
              {69 + shift, 1},
              {72 + shift, 2}, // C
              {69 + shift, 3},
              {0, 1}}, // A
             velocity, 0.25f, 0.9f);
    };
    theme(0, 0, 0.45f);
    theme(16, 0, 0.5f);
    theme(32, 12, 0.45f);
    Line(notes, VOICE::BRASS, beat, 48,
         {{74, 1}, {77, 1}, {74, 1}, {70, 1}, {72, 1}, {70, 1}, {69, 2}, {67, 2}, {65, 2}, {64, 4}}, 0.5f,
         0.25f, 0.9f);
    return Render(notes, seconds, true, 0.3f);
}

std::vector<float> Intro(float seconds)
{
    std::vector<NOTE> notes;
    for (int n : {38, 50, 57, 62, 65})
        notes.push_back({0, 6.5f, n, 0.25f, VOICE::PAD, n % 2 ? 0.3f : -0.3f});
    for (int k = 0; k < 24; ++k) // a timpani roll swelling into the horn call
        notes.push_back({3.0f + k * 0.085f, 0.05f, 38, 0.15f + 0.03f * k, VOICE::TIMPANI, 0});
    Line(notes, VOICE::BRASS, 0.5f, 10, {{57, 1}, {62, 1}, {64, 0.5f}, {65, 1.5f}, {69, 4}}, 0.55f, 0.1f);
    Line(notes, VOICE::BRASS, 0.5f, 10, {{50, 1}, {57, 1}, {57, 0.5f}, {60, 1.5f}, {62, 4}}, 0.4f, -0.2f);
    float hit = 7.6f; // the final chord under the title, in D major
    for (int n : {38, 50, 54, 57, 62, 66, 69})
        notes.push_back({hit, 2.4f, n, 0.35f, n < 50 ? VOICE::BASS : VOICE::BRASS, 0});
    for (int n : {50, 57, 62, 66})
        notes.push_back({hit, 2.6f, n, 0.3f, VOICE::PAD, 0});
    notes.push_back({hit, 0.1f, 38, 1.0f, VOICE::TIMPANI, 0});
    notes.push_back({hit, 0.1f, 0, 0.7f, VOICE::CYMBAL, 0});
    notes.push_back({hit, 0.1f, 0, 1.0f, VOICE::TAIKO, 0});
    std::vector<float> out = Render(notes, seconds, false, 0.45f);
    size_t frames = out.size() / 2, fade = size_t(0.8f * SAMPLE_RATE);
    for (size_t i = 0; i < fade && i < frames; ++i)
    {
        float g = float(i) / fade;
        out[2 * (frames - 1 - i)] *= g;
        out[2 * (frames - 1 - i) + 1] *= g;
    }
    return out;
}

std::vector<float> Alert()
{
    std::vector<NOTE> notes;
    // A rising fourth, twice, loud enough to be heard over the battle loop but short.
    for (int k = 0; k < 2; ++k)
    {
        const float at = k * 0.3f;
        notes.push_back({at, 0.12f, 69, 0.8f, VOICE::BRASS, 0});
        notes.push_back({at + 0.12f, 0.14f, 74, 0.9f, VOICE::BRASS, 0});
        notes.push_back({at, 0.1f, 0, 0.8f, VOICE::TAIKO, 0});
    }
    return Render(notes, ALERT_SECONDS, false, 0.2f);
}

} // namespace

bool WriteMusic(const std::string& media)
{
    MP3_SETTINGS settings;
    auto track = [&](const std::string& file, std::vector<float> (*compose)())
    {
        return std::async(std::launch::async,
                          [=, &media]
                          {
                              std::vector<float> pcm = compose();
                              return WriteMp3(media + "/music/" + file, pcm.data(), pcm.size() / 2, settings);
                          });
    };
    auto intro = track("i.mp3", [] { return Intro(INTRO_SECONDS); });
    auto peace = track("1.mp3", PeaceLoop);
    auto battle = track("2.mp3", BattleLoop);
    auto alert = track("../sounds/alert.mp3", Alert);
    bool a = intro.get(), b = peace.get(), c = battle.get(), d = alert.get();
    return a && b && c && d;
}
