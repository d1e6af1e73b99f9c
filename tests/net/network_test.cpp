// Networked matches played by vardek-sim games on 127.0.0.1 only, each bounded in time: two and four
// games with scripted orders of every kind end in the same state as each other and as the host's replay
// played again; the same through a relay that drops and delays datagrams; a joined game killed mid-match
// leaves its side to a computer player and the others equal; the host killed ends the joined games with
// their replays whole; bytes that are not our messages drop their sender without harm to the match.
#include "app/replay.h"
#include "lossy_relay.h"
#include "net/game_link.h"
#include "net/link_texts.h"
#include "net/net_host.h"
#include "net/net_join.h"
#include "net/net_link.h"
#include "tests/platform/scratch_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
using namespace std::chrono_literals;
using CLOCK = std::chrono::steady_clock;
constexpr auto RUN_LIMIT = 90s; // a game that has not ended by then is a fault

// One vardek-sim game, its stdout and stderr kept in the scratch folder.
class GAME
{
  public:
    GAME(const SCRATCH_FOLDER& folder, const std::string& name, std::vector<std::string> arguments)
        : out(folder.Path(name + ".json")), err(folder.Path(name + ".err"))
    {
        arguments.insert(arguments.begin(), VARDEK_BIN_DIR "/vardek-sim");
        std::vector<char*> argv;
        for (std::string& a : arguments)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_EQ(posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&files);
    }
    ~GAME()
    {
        if (pid > 0 && !done) kill(pid, SIGKILL), waitpid(pid, nullptr, 0);
    }
    // The exit code, or −1 when it had to be killed at the limit.
    int Wait()
    {
        const auto until = CLOCK::now() + RUN_LIMIT;
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0)
        {
            if (CLOCK::now() > until)
            {
                kill(pid, SIGKILL), waitpid(pid, nullptr, 0);
                done = true;
                ADD_FAILURE() << "a game did not end within the limit: " << Err();
                return -1;
            }
            std::this_thread::sleep_for(10ms);
        }
        done = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void Kill()
    {
        kill(pid, SIGKILL), waitpid(pid, nullptr, 0);
        done = true;
    }
    std::string Out() const { return Text(out); }
    std::string Err() const { return Text(err); }
    // A member of the JSON printed at the end, as its text.
    std::string Field(const std::string& name) const
    {
        std::smatch m;
        const std::string text = Out();
        std::regex_search(
            text, m,
            std::regex("\"" + name +
                       "\": (null|true|false|\"[^\"]*\"|[-0-9.e+]+|\\[[^\\]]*\\]|\\{[^}]*\\})"));
        return m.empty() ? "" : m[1].str();
    }
    double Number(const std::string& name) const { return std::atof(Field(name).c_str()); }

  private:
    static std::string Text(const std::string& path)
    {
        std::ifstream in(path);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::string out, err;
    pid_t pid = -1;
    bool done = false;
};

class Network : public testing::Test
{
  protected:
    // Starts the host and waits until it listens; the port it took.
    uint16_t Host(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> all{"--host", "--port-file", scratch.Path("port"), "--record",
                                     scratch.Path("host.replay")};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::filesystem::remove(scratch.Path("port"));
        host = std::make_unique<GAME>(scratch, "host", all);
        const auto until = CLOCK::now() + 30s;
        while (CLOCK::now() < until)
        {
            std::ifstream in(scratch.Path("port"));
            int port = 0;
            if (in >> port && port > 0) return uint16_t(port);
            std::this_thread::sleep_for(10ms);
        }
        ADD_FAILURE() << "the host did not listen: " << host->Err();
        return 0;
    }
    GAME& Join(uint16_t port, std::vector<std::string> arguments = {})
    {
        const std::string name = "join" + std::to_string(joined.size() + 1);
        arguments.insert(arguments.begin(), {"--join", "127.0.0.1:" + std::to_string(port), "--name", name,
                                             "--record", scratch.Path(name + ".replay")});
        return *joined.emplace_back(std::make_unique<GAME>(scratch, name, arguments));
    }
    // Plays a replay again with vardek-sim --replay: its last hash, after every recorded one matched.
    std::string ReplayedHash(const std::string& name)
    {
        GAME check(scratch, name + "-check", {"--replay", scratch.Path(name + ".replay")});
        EXPECT_EQ(check.Wait(), 0) << name << ": " << check.Out() << check.Err();
        EXPECT_EQ(check.Field("firstDifference"), "null") << name;
        const std::string out = check.Out();
        const size_t last = out.rfind("\"hash\": ");
        return last == std::string::npos ? "" : out.substr(last + 8, 18);
    }

    SCRATCH_FOLDER scratch;
    std::unique_ptr<GAME> host;
    std::vector<std::unique_ptr<GAME>> joined;
};

// A match's settings for the host: sides, and long enough at the pace for the joined games' orders to count.
std::vector<std::string> Match(int32_t people, int32_t sides, int32_t seconds, double pace)
{
    return {"--people",     std::to_string(people),
            "--sides",      std::to_string(sides),
            "--seed",       "17",
            "--unit-limit", "100",
            "--step",       "50",
            "--seconds",    std::to_string(seconds),
            "--pace",       std::to_string(pace)};
}

// The same, the host giving a silent joined game 2 s instead of 10.
std::vector<std::string> Impatient(std::vector<std::string> arguments)
{
    arguments.insert(arguments.end(), {"--silence", "2"});
    return arguments;
}
} // namespace

TEST_F(Network, TwoAndFourGamesEndAsTheHostsReplayDoes)
{
    for (const int32_t people : {2, 4})
    {
        SCOPED_TRACE(std::to_string(people) + " games");
        joined.clear();
        const uint16_t port = Host(Match(people, 4, 60, 20));
        for (int32_t i = 1; i < people; ++i)
            Join(port, i == 1 ? std::vector<std::string>{"--lie"} : std::vector<std::string>{});
        ASSERT_EQ(host->Wait(), 0) << host->Err();
        const std::string hash = host->Field("stateHash");
        ASSERT_FALSE(hash.empty());
        // The lying game's orders for other sides were refused, each of them.
        EXPECT_GT(host->Number("refusedCommands"), 0);
        EXPECT_EQ(host->Field("sidesHandedOver"), "[]");
        for (auto& game : joined)
        {
            ASSERT_EQ(game->Wait(), 0) << game->Err();
            EXPECT_EQ(game->Field("ended"), "\"over\"");
            EXPECT_EQ(game->Field("stateHash"), hash);
            EXPECT_EQ(game->Field("frames"), host->Field("frames"));
            // Its orders came back in the host's frames.
            EXPECT_EQ(game->Field("orderDelaySeconds").find("\"count\": 0}"), std::string::npos);
            EXPECT_GT(game->Number("ordersGiven"), 20);
        }
        EXPECT_EQ(ReplayedHash("host"), hash);
        EXPECT_EQ(ReplayedHash("join1"), hash);
        std::printf("%d games: host sent %s bytes in %s wall s; a joined game's orders took %s s\n", people,
                    host->Field("bytesSent").c_str(), host->Field("wallSeconds").c_str(),
                    joined[0]->Field("orderDelaySeconds").c_str());
    }
}

TEST_F(Network, ThroughALossyRelayEveryGameStillEndsAlike)
{
    const uint16_t port = Host(Match(3, 3, 60, 10));
    // 5 % of the datagrams either way dropped, the rest delayed 100 ± 50 ms, so they come out of order too.
    LOSSY_RELAY relay(port, 0.05, 100, 50, 5);
    Join(relay.Port());
    Join(relay.Port(), {"--lie"});
    ASSERT_EQ(host->Wait(), 0) << host->Err();
    for (auto& game : joined)
    {
        ASSERT_EQ(game->Wait(), 0) << game->Err();
        EXPECT_EQ(game->Field("ended"), "\"over\"");
        EXPECT_EQ(game->Field("stateHash"), host->Field("stateHash"));
        std::printf("through the relay: longest wait for a frame %s s, orders took %s s\n",
                    game->Field("longestStallSeconds").c_str(), game->Field("orderDelaySeconds").c_str());
    }
    EXPECT_GT(relay.Dropped(), 0);
    std::printf("the relay forwarded %lld datagrams and dropped %lld\n",
                static_cast<long long>(relay.Forwarded()), static_cast<long long>(relay.Dropped()));
    EXPECT_EQ(ReplayedHash("host"), host->Field("stateHash"));
}

TEST_F(Network, AJoinedGameKilledLeavesItsSideToAComputerPlayer)
{
    const uint16_t port = Host(Impatient(Match(4, 4, 200, 20)));
    Join(port), Join(port);
    GAME& killed = Join(port);
    // Killed once the match runs: its replay has begun.
    const auto until = CLOCK::now() + 30s;
    while (!std::filesystem::exists(scratch.Path("join3.replay")) && CLOCK::now() < until)
        std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(300ms);
    killed.Kill();
    ASSERT_EQ(host->Wait(), 0) << host->Err();
    // The sides go in the order the games came, which is the system's to choose.
    std::smatch side;
    const std::string err = host->Err();
    ASSERT_TRUE(std::regex_search(err, side, std::regex("join3 joined as side ([123])"))) << err;
    EXPECT_EQ(host->Field("sidesHandedOver"), "[" + side[1].str() + "]");
    EXPECT_NE(err.find("Network: side " + side[1].str() +
                       " (join3) disconnected or was silent for too long; a computer player takes it over"),
              std::string::npos)
        << err;
    for (size_t i = 0; i < 2; ++i)
    {
        ASSERT_EQ(joined[i]->Wait(), 0) << joined[i]->Err();
        EXPECT_EQ(joined[i]->Field("stateHash"), host->Field("stateHash"));
    }
    EXPECT_EQ(ReplayedHash("host"), host->Field("stateHash"));
}

TEST_F(Network, TheHostKilledEndsTheJoinedGamesWithTheirReplays)
{
    const uint16_t port = Host(Match(3, 3, 600, 5));
    Join(port, {"--silence", "2"}), Join(port, {"--silence", "2"});
    const auto until = CLOCK::now() + 30s;
    const std::string replay = scratch.Path("join2.replay");
    while (!std::filesystem::exists(replay) && CLOCK::now() < until)
        std::this_thread::sleep_for(10ms);
    // Killed once the joined games have run frames of the host's: the replay grows at its first flush
    // after its start. A fixed wait here let a host stalled by a busy machine die before its first frame.
    std::error_code error;
    const auto opened = std::filesystem::file_size(replay, error);
    while (std::filesystem::file_size(replay, error) <= opened && CLOCK::now() < until)
        std::this_thread::sleep_for(10ms);
    host->Kill();
    for (size_t i = 0; i < 2; ++i)
    {
        GAME& game = *joined[i];
        ASSERT_EQ(game.Wait(), 0) << game.Err();
        EXPECT_EQ(game.Field("ended"), "\"host gone\"");
        EXPECT_GT(game.Number("frames"), 0);
        // Closed whole: it plays again to the state the game ended in.
        EXPECT_EQ(ReplayedHash("join" + std::to_string(i + 1)), game.Field("stateHash"));
    }
}

TEST_F(Network, BytesThatAreNotOurMessagesDropTheirSenderOnly)
{
    const uint16_t port = Host(Match(2, 2, 30, 20));
    // Plain datagrams that are not even ENet's: ENet drops them before any message is read.
    {
        const int s = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET, at.sin_port = htons(port), at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        for (int i = 0; i < 20; ++i)
            sendto(s, "GET / HTTP/1.0\r\n\r\n", 18, 0, reinterpret_cast<sockaddr*>(&at), sizeof at);
        close(s);
    }
    // Peers that speak ENet but send garbage, a hello whose length lies, a hello of another version.
    const std::vector<std::vector<uint8_t>> bad = {
        {'G', 'E', 'T', ' ', '/'},
        {'V', 'N', 1, 0, 1, 0xff, 0xff, 0xff, 0x7f, 5, 0},
        {'V', 'N', 1, 0, 42, 0, 0, 0, 0},
    };
    for (const auto& bytes : bad)
    {
        NET_LINK link;
        std::string error;
        ASSERT_TRUE(link.Connect("127.0.0.1", port, error)) << error;
        NET_EVENT event;
        bool connected = false, gone = false;
        const auto until = CLOCK::now() + 10s;
        while (!gone && CLOCK::now() < until)
            if (link.Poll(event, 10))
            {
                if (event.type == NET_EVENT::CONNECTED) connected = true, link.Send(0, bytes), link.Flush();
                if (event.type == NET_EVENT::GONE) gone = true;
            }
        EXPECT_TRUE(connected && gone) << "the host kept a peer that sent " << bytes.size() << " bad bytes";
    }
    GAME& game = Join(port);
    ASSERT_EQ(host->Wait(), 0) << host->Err();
    ASSERT_EQ(game.Wait(), 0) << game.Err();
    EXPECT_EQ(game.Field("stateHash"), host->Field("stateHash"));
    const std::string err = host->Err();
    for (const char* line : {"dropped a joining game that sent not a message of this game (5 bytes)",
                             "dropped a joining game that sent a hello message whose length says 2147483647 "
                             "bytes, where 2 came (at most 91)",
                             "dropped a joining game that sent a message of unknown kind 42"})
        EXPECT_NE(err.find(line), std::string::npos) << line << " in " << err;
}

TEST_F(Network, FiguresAtTheGamesOwnPace)
{
    // Four sides at unit limit 100, frames of 16 ms in real time as the game runs them: the bytes each
    // game sends and takes a second.
    const auto match = [](int32_t people, int32_t sides)
    {
        return std::vector<std::string>{"--people",     std::to_string(people),
                                        "--sides",      std::to_string(sides),
                                        "--seed",       "17",
                                        "--unit-limit", "100",
                                        "--step",       "16",
                                        "--seconds",    "12",
                                        "--pace",       "1"};
    };
    uint16_t port = Host(match(4, 4));
    for (int i = 0; i < 3; ++i)
        Join(port);
    ASSERT_EQ(host->Wait(), 0) << host->Err();
    const double wall = host->Number("wallSeconds");
    for (auto& game : joined)
    {
        ASSERT_EQ(game->Wait(), 0) << game->Err();
        EXPECT_EQ(game->Field("stateHash"), host->Field("stateHash"));
    }
    std::printf("four sides: the host sends %.0f bytes/s to each joined game and takes %.0f; a joined game "
                "sends %.0f and takes %.0f\n",
                host->Number("bytesSent") / wall / 3, host->Number("bytesReceived") / wall / 3,
                joined[0]->Number("bytesSent") / wall, joined[0]->Number("bytesReceived") / wall);
    const std::string atLoopback = joined[0]->Field("orderDelaySeconds");

    // The delay from an order given on a joined game to the host's frame that carries it run there, with
    // 100 ms more each way.
    joined.clear();
    port = Host(match(2, 2));
    LOSSY_RELAY relay(port, 0, 100, 0, 1);
    GAME& far = Join(relay.Port());
    ASSERT_EQ(host->Wait(), 0) << host->Err();
    ASSERT_EQ(far.Wait(), 0) << far.Err();
    EXPECT_EQ(far.Field("stateHash"), host->Field("stateHash"));
    std::printf("order to effect on a joined game: %s s on the loopback, %s s with 100 ms added each way\n",
                atLoopback.c_str(), far.Field("orderDelaySeconds").c_str());
}

namespace
{
// Services both ends until done() or a few seconds have gone.
bool Until(const std::function<bool()>& done, const std::function<void()>& service)
{
    const auto until = CLOCK::now() + 10s;
    while (!done() && CLOCK::now() < until)
        service(), std::this_thread::sleep_for(2ms);
    return done();
}

// The host's first answer to a joining game on link that says hello with hello's bytes.
NET_MESSAGE AnswerTo(NET_LINK& link, uint16_t port, const std::vector<uint8_t>& hello)
{
    std::string error;
    EXPECT_TRUE(link.Connect("127.0.0.1", port, error)) << error;
    NET_MESSAGE answer;
    NET_EVENT event;
    Until([&] { return answer.kind != MESSAGE_KIND::HELLO; },
          [&]
          {
              while (link.Poll(event))
              {
                  if (event.type == NET_EVENT::CONNECTED) link.Send(0, hello), link.Flush();
                  uint16_t version = 0;
                  if (event.type == NET_EVENT::RECEIVED && answer.kind == MESSAGE_KIND::HELLO)
                      DecodeMessage(event.bytes.data(), event.bytes.size(), answer, version, error);
              }
          });
    return answer;
}
} // namespace

TEST(NetworkHost, RefusesAGameOfAnotherVersionOrOneTooManyAndSaysWhichVersionItIs)
{
    std::vector<std::string> trace;
    NET_HOST host([&](const std::string& line) { trace.push_back(line); }, nullptr);
    NET_START start;
    start.setup.sides = 2;
    std::string error;
    ASSERT_TRUE(host.Listen("127.0.0.1", 0, start, error)) << error;
    std::thread lobby(
        [&]
        {
            const auto until = CLOCK::now() + 20s;
            while (CLOCK::now() < until && trace.size() < 4)
                host.ServiceLobby(), std::this_thread::sleep_for(2ms);
        });
    NET_MESSAGE hello = NetMessage(MESSAGE_KIND::HELLO);
    hello.program = "9.9.9";
    std::vector<uint8_t> otherProtocol = EncodeMessage(hello);
    otherProtocol[2] = NET_PROTOCOL + 1;
    NET_LINK links[4]; // the welcomed one stays, holding the match's one free side
    const NET_MESSAGE oldProgram = AnswerTo(links[0], host.Port(), EncodeMessage(hello));
    const NET_MESSAGE oldProtocol = AnswerTo(links[1], host.Port(), otherProtocol);
    hello.program = PROGRAM_VERSION;
    const NET_MESSAGE welcome = AnswerTo(links[2], host.Port(), EncodeMessage(hello));
    const NET_MESSAGE full = AnswerTo(links[3], host.Port(), EncodeMessage(hello));
    lobby.join();
    EXPECT_EQ(oldProgram.kind, MESSAGE_KIND::REFUSE);
    EXPECT_EQ(oldProgram.reason, uint8_t(REFUSAL::PROGRAM_VERSION));
    EXPECT_EQ(oldProgram.program, PROGRAM_VERSION);
    EXPECT_EQ(oldProtocol.kind, MESSAGE_KIND::REFUSE);
    EXPECT_EQ(oldProtocol.program, PROGRAM_VERSION);
    EXPECT_EQ(welcome.kind, MESSAGE_KIND::WELCOME);
    EXPECT_EQ(welcome.side, 1);
    EXPECT_EQ(full.kind, MESSAGE_KIND::REFUSE);
    EXPECT_EQ(full.reason, uint8_t(REFUSAL::FULL));
    ASSERT_GE(trace.size(), 2u);
    EXPECT_EQ(trace[0], "Network: refused a game of version 9.9.9: another program version");
    EXPECT_EQ(trace[1], "Network: refused a game of protocol version 2");
    EXPECT_EQ(trace.back(),
              std::string("Network: refused a game of version ") + PROGRAM_VERSION + ": every side is taken");
}

TEST(NetworkHost, AGameWhoseStateDiffersIsToldTheGameTimeAndItsSideHandedOver)
{
    std::vector<std::string> trace;
    std::vector<int32_t> left;
    auto note = [&](const std::string& line) { trace.push_back(line); };
    NET_HOST host(note, [&](int32_t side) { left.push_back(side); });
    NET_START start;
    start.setup.sides = 3, start.difficulty = 2;
    std::string error;
    ASSERT_TRUE(host.Listen("127.0.0.1", 0, start, error)) << error;
    NET_JOIN join(note);
    ASSERT_TRUE(join.Connect("127.0.0.1", host.Port(), "Ken", error)) << error;
    ASSERT_TRUE(
        Until([&] { return host.People().size() == 2; }, [&] { host.ServiceLobby(), join.Service(); }));
    EXPECT_EQ(host.People()[1].name, "Ken");
    const NET_START started = host.Start();
    EXPECT_EQ(started.setup.people, 2);
    ASSERT_TRUE(Until([&] { return join.State() == JOIN_STATE::PLAYING; }, [&] { join.Service(); }));
    EXPECT_EQ(join.Start(), started);
    EXPECT_EQ(join.Side(), 1);

    // Ten game seconds in: the same hash passes, another ends the match for the joined game.
    host.OwnHash(625, 10.0, 0x1234);
    host.SendFrame(1, 0.016f, {});
    join.SendHash(625, 10.0, 0x1234);
    join.SendHash(625, 10.0, 0x9999);
    std::vector<COMMAND> commands;
    ASSERT_TRUE(Until([&] { return !commands.empty(); }, [&] { host.Gather(commands), join.Service(); }));
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].kind, COMMAND_KIND::HAND_OVER);
    EXPECT_EQ(commands[0].side, 1);
    EXPECT_EQ(commands[0].type, 2); // the match's difficulty
    EXPECT_EQ(left, std::vector<int32_t>{1});
    EXPECT_EQ(host.Figures().hashesCompared, 2);
    ASSERT_TRUE(Until([&] { return join.State() == JOIN_STATE::ENDED; },
                      [&] { join.Service(), host.Gather(commands); }));
    EXPECT_EQ(join.ending, ENDING::HASH_DIFFERS);
    EXPECT_EQ(join.endTime, 10.0);
    EXPECT_NE(std::find(trace.begin(), trace.end(),
                        "Network: side 1 (Ken) differed from the host at game time 10.0 s; a computer player "
                        "takes it over"),
              trace.end());
}

TEST(NetworkJoin, ARefusalForTheVersionNamesBothVersionsAndEndsTheLink)
{
    // A host of another program version, as far as the joining game can tell: its refusal.
    NET_LINK fakeHost;
    std::string error;
    ASSERT_TRUE(fakeHost.Listen("127.0.0.1", 0, 4, error)) << error;
    std::unique_ptr<MATCH_LINK> link = JoinLink("127.0.0.1:" + std::to_string(fakeHost.Port()), "Ken", error);
    ASSERT_TRUE(link) << error;
    EXPECT_EQ(link->Notice(), CONNECTING_TEXT);
    NET_MESSAGE refuse = NetMessage(MESSAGE_KIND::REFUSE);
    refuse.reason = uint8_t(REFUSAL::PROGRAM_VERSION), refuse.program = "9.9.9";
    LINK_START start;
    NET_EVENT event;
    ASSERT_TRUE(Until([&] { return link->Ended(); },
                      [&]
                      {
                          while (fakeHost.Poll(event))
                              if (event.type == NET_EVENT::RECEIVED)
                                  fakeHost.Send(event.peer, EncodeMessage(refuse)), fakeHost.Flush();
                          EXPECT_FALSE(link->Lobby(start));
                      }));
    char expected[256];
    std::snprintf(expected, sizeof expected, REFUSED_VERSION_TEXT, "9.9.9", PROGRAM_VERSION);
    EXPECT_EQ(link->Notice(), expected);

    // Addresses that name no port, or no host.
    for (const char* address : {"127.0.0.1:", "127.0.0.1:0", "127.0.0.1:70000", "127.0.0.1:12ab"})
    {
        EXPECT_FALSE(JoinLink(address, "Ken", error)) << address;
        EXPECT_EQ(error.rfind("not a port: ", 0), 0u) << address << ": " << error;
    }
}
