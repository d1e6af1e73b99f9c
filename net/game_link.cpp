/*
 * Puts a networked match behind one interface for the game, either as the machine that gives out
 * the frames or as one that runs the frames it is sent. Lobby is polled until it returns true with
 * the start settings, and after that Play is called once per update. The first Play creates the
 * NET_PLAY, since the match and the replay writer are handed over only there. A host runs one
 * frame per call; a joined game runs whatever has arrived, which may be nothing or several frames.
 * Both sides keep a notice with an expiry time that Notice checks against a steady clock.
 */
#include "net/game_link.h"

#include "core/trace_log.h"
#include "net/link_texts.h"
#include "net/net_play.h"

#include <bit>
#include <chrono>
#include <cstdio>

namespace
{
using CLOCK = std::chrono::steady_clock;
constexpr auto NOTICE_TIME = std::chrono::seconds(5); // a side's hand-over stays on screen this long
constexpr auto STALL_TIME = std::chrono::seconds(1);  // a joined game with no frame this long says it waits

void Trace(const std::string& line)
{
    TRACE_LOG().Write(line.c_str());
}

// The format may hold at most two %s places; with one, b is ignored. A result longer than 255
// characters is cut off by snprintf.
std::string Format(const char* format, const std::string& a, const std::string& b = "")
{
    char text[256];
    std::snprintf(text, sizeof text, format, a.c_str(), b.c_str());
    return text;
}

// Sides count from 0 in the code and from 1 on the screen, so side 2 is shown as 3.
std::string TakenOver(int32_t side)
{
    char text[128];
    std::snprintf(text, sizeof text, TAKEN_OVER_TEXT, side + 1);
    return text;
}

std::vector<LINK_PERSON> PeopleOf(const std::vector<LOBBY_ENTRY>& lobby)
{
    std::vector<LINK_PERSON> people;
    for (const LOBBY_ENTRY& e : lobby)
        people.push_back({e.side, e.name});
    return people;
}

class HOST_LINK final : public MATCH_LINK
{
  public:
    // NET_HOST calls the second function from Gather, once for each side it hands over. A later
    // hand-over replaces the notice and starts its time again.
    HOST_LINK()
        : host(Trace,
               [this](int32_t side) { notice = TakenOver(side), noticeUntil = CLOCK::now() + NOTICE_TIME; })
    {
    }
    bool Listen(uint16_t port, const NET_START& start, const std::string& name, std::string& error)
    {
        if (!host.Listen("0.0.0.0", port, start, error)) return false;
        // Must follow a successful host.Listen, which resets the list of people to the one entry
        // that SetHostName then renames.
        host.SetHostName(name);
        return true;
    }
    bool IsHost() const override { return true; }
    // Not to be called again once it has returned true: host.Start renumbers the sides and sends
    // the start messages each time.
    bool Lobby(LINK_START& start) override
    {
        // Served before the click is looked at, so that people who came or went since the last
        // update are counted in the start.
        host.ServiceLobby();
        if (!startClicked) return false;
        const NET_START s = host.Start();
        // The last value is the side this machine plays; the host's is 0.
        start = {s.seed, s.setup, s.difficulty, 0};
        return true;
    }
    std::vector<LINK_PERSON> People() const override { return PeopleOf(host.People()); }
    void Start() override { startClicked = true; }
    bool Play(MATCH& match, float elapsed, const MATCH_HOOKS& hooks, REPLAY_WRITER& writer) override
    {
        if (!play) play = std::make_unique<NET_PLAY>(match, &writer, Trace);
        over = play->HostFrame(host, elapsed, hooks);
        // End also waits for the joined games to receive their last frames, so this call can take
        // much longer than a usual update.
        if (over) host.End(play->Frames(), match.gameTime);
        return over;
    }
    std::string Notice() const override { return CLOCK::now() < noticeUntil ? notice : ""; }
    bool Ended() const override { return over; }
    void Leave() override
    {
        // A match that is already over has sent its END, and before the first Play there is no
        // frame count to send. The game time goes out as 0 with this ending.
        if (!over && play) host.End(play->Frames(), 0, ENDING::HOST_LEFT);
        over = true;
    }

  private:
    NET_HOST host;
    std::unique_ptr<NET_PLAY> play;
    bool startClicked = false, over = false;
    std::string notice;
    CLOCK::time_point noticeUntil;
};

class JOIN_LINK final : public MATCH_LINK
{
  public:
    JOIN_LINK() : join(Trace) {}
    bool Connect(const std::string& host, uint16_t port, const std::string& name, std::string& error)
    {
        return join.Connect(host, port, name, error);
    }
    bool IsHost() const override { return false; }
    bool Lobby(LINK_START& start) override
    {
        join.Service();
        if (join.State() != JOIN_STATE::PLAYING) return false;
        const NET_START& s = join.Start();
        start = {s.seed, s.setup, s.difficulty, join.Side()};
        // The wait for the first frame is measured from here, so time spent in the lobby does not
        // count as a stall.
        lastFrame = CLOCK::now();
        return true;
    }
    std::vector<LINK_PERSON> People() const override { return PeopleOf(join.People()); }
    void Start() override {}
    // The local elapsed time is ignored, because each frame message brings the host's.
    bool Play(MATCH& match, float, const MATCH_HOOKS& hooks, REPLAY_WRITER& writer) override
    {
        if (!play) play = std::make_unique<NET_PLAY>(match, &writer, Trace);
        join.Service();
        // This person's commands go to the host and come back inside a later frame, together with
        // those of the other sides.
        play->SendOwn(join);
        size_t due = join.FramesWaiting();
        if (due == 0)
        {
            // Nothing from the host: the view and the controls go on, the match stands.
            if (hooks.afterEndTest) hooks.afterEndTest();
            if (hooks.afterVisibility) hooks.afterVisibility();
        }
        NET_MESSAGE frame;
        bool over = false;
        // Every frame due is run; the person's hooks only with the last, so the view moves once an update.
        MATCH_HOOKS quiet;
        // Kept for the quiet frames too, since the fog may be recomputed in any of them and not
        // just in the last.
        quiet.onFogRecomputed = hooks.onFogRecomputed;
        while (join.NextFrame(frame))
        {
            lastFrame = CLOCK::now();
            for (const COMMAND& c : frame.commands)
                if (c.kind == COMMAND_KIND::HAND_OVER)
                    notice = TakenOver(c.side), noticeUntil = CLOCK::now() + NOTICE_TIME;
            // With three frames due, due drops to 2, 1 and 0, so the first two run with quiet and
            // the third with hooks. JoinFrame stands left of the || so that it still runs when
            // over is already true.
            over = play->JoinFrame(join, frame, --due == 0 ? hooks : quiet) || over;
        }
        join.Service();
        return over || Ended();
    }
    std::string Notice() const override
    {
        switch (join.State())
        {
        case JOIN_STATE::CONNECTING:
            return CONNECTING_TEXT;
        case JOIN_STATE::HOST_GONE:
            // Without a list of people and without a match, the host was never heard from;
            // otherwise it was there and has gone.
            return join.People().empty() && !play ? NO_ANSWER_TEXT : HOST_GONE_TEXT;
        case JOIN_STATE::REFUSED:
            if (join.refusal == REFUSAL::FULL) return REFUSED_FULL_TEXT;
            if (join.refusal == REFUSAL::STARTED) return REFUSED_STARTED_TEXT;
            // A refusal that brought no program version is described by its protocol number
            // instead, for example "(protocol 2)".
            return Format(REFUSED_VERSION_TEXT,
                          join.hostProgram.empty() ? "(protocol " + std::to_string(join.hostProtocol) + ")"
                                                   : join.hostProgram,
                          PROGRAM_VERSION);
        case JOIN_STATE::ENDED:
            if (join.ending == ENDING::HASH_DIFFERS)
            {
                char time[32];
                std::snprintf(time, sizeof time, "%.0f", join.endTime);
                return Format(DIFFERED_TEXT, time);
            }
            return join.ending == ENDING::HOST_LEFT ? HOST_GONE_TEXT : "";
        case JOIN_STATE::PLAYING:
            // Waiting takes precedence over a hand-over notice, and is reported only once Play has
            // run.
            if (play && CLOCK::now() - lastFrame > STALL_TIME) return WAITING_TEXT;
            return CLOCK::now() < noticeUntil ? notice : "";
        case JOIN_STATE::LOBBY:
            break;
        }
        return "";
    }
    bool Ended() const override
    {
        const JOIN_STATE s = join.State();
        return s == JOIN_STATE::HOST_GONE || s == JOIN_STATE::REFUSED || s == JOIN_STATE::ENDED;
    }
    void Leave() override { join.Leave(); }

  private:
    NET_JOIN join;
    std::unique_ptr<NET_PLAY> play;
    CLOCK::time_point lastFrame = CLOCK::now();
    std::string notice;
    CLOCK::time_point noticeUntil;
};
} // namespace

std::unique_ptr<MATCH_LINK> HostLink(uint16_t port, uint32_t seed, const MATCH_SETUP& setup,
                                     int32_t difficulty, const std::string& name, std::string& error)
{
    auto link = std::make_unique<HOST_LINK>();
    if (!link->Listen(port, {seed, setup, difficulty}, name, error)) return nullptr;
    return link;
}

std::unique_ptr<MATCH_LINK> JoinLink(const std::string& address, const std::string& name, std::string& error)
{
    std::string host = address;
    uint16_t port = NET_PORT;
    // Splits at the last colon, so "HOST:5000" gives "HOST" and 5000. A colon with nothing after
    // it is an error and does not fall back to NET_PORT.
    if (const size_t colon = address.rfind(':'); colon != std::string::npos)
    {
        host = address.substr(0, colon);
        const std::string digits = address.substr(colon + 1);
        // The length is tested first, so strtoul never sees a number too large for it. "70000"
        // passes here and fails the range test below; "12ab" is read as 12 and fails the digit
        // test.
        const unsigned long value =
            digits.empty() || digits.size() > 5 ? 0 : std::strtoul(digits.c_str(), nullptr, 10);
        if (value == 0 || value > 65535 || digits.find_first_not_of("0123456789") != std::string::npos)
        {
            error = "not a port: " + digits;
            return nullptr;
        }
        port = uint16_t(value);
    }
    auto link = std::make_unique<JOIN_LINK>();
    if (!link->Connect(host, port, name, error)) return nullptr;
    return link;
}
