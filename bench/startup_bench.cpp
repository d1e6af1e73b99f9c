// The game's start as a player sees it: the program started as a child process on the bench's display,
// timed from just before it is started to its window being mapped (SDL_CreateWindow maps the window and
// waits for that before it returns) and to the first pixels of its first frame reaching the window (the
// first present: an X Damage report on the window, which the server makes when the driver puts the
// frame there). The child is killed at once after that. Both moments are watched from outside, so any
// build of the game can be timed the same way: VARDEK_BENCH_GAME names another program than the vardek
// beside this one. Goals: the window within 100 ms, the first frame within 300 ms (medians, real time).
// BM_GameStartup starts the game as a player does every time after the first (its cache folder kept
// from one start to the next), BM_GameStartupFirstEver as a player's very first start (an empty cache
// folder each time). Needs a display: run it under xvfb-run.
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace
{
using CLOCK = std::chrono::steady_clock;
constexpr auto GIVE_UP = std::chrono::seconds(20); // far beyond any start; a game that shows nothing

// The environment this program started with: a GL benchmark run before these sets variables of its own
// (LP_NUM_THREADS) that must not change how the game starts.
const std::vector<std::string> STARTING_ENVIRONMENT = []
{
    std::vector<std::string> variables;
    for (char** v = environ; *v; ++v)
        variables.emplace_back(*v);
    return variables;
}();

std::string GameProgram()
{
    if (const char* named = std::getenv("VARDEK_BENCH_GAME"); named && *named) return named;
    std::error_code error;
    return (std::filesystem::read_symlink("/proc/self/exe", error).parent_path() / "vardek").string();
}

struct START_TIMES
{
    double windowMs = 0; // to the window mapped
    double frameMs = 0;  // to the first frame in it
};

// The child's environment: the starting one, with XDG_CACHE_HOME set to cacheFolder.
std::vector<std::string> ChildEnvironment(const std::string& cacheFolder)
{
    std::vector<std::string> variables;
    for (const std::string& v : STARTING_ENVIRONMENT)
        if (!v.starts_with("XDG_CACHE_HOME=")) variables.push_back(v);
    variables.push_back("XDG_CACHE_HOME=" + cacheFolder);
    return variables;
}

double Milliseconds(CLOCK::time_point from, CLOCK::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// One start of program watched on display, ended lingerAfterFrame after its first frame; empty with why
// set when it showed no frame.
std::optional<START_TIMES> TimeOneStart(Display* display, int damageEvent, const std::string& program,
                                        const std::string& cacheFolder, std::string& why,
                                        std::chrono::milliseconds lingerAfterFrame = {})
{
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, True);

    std::vector<std::string> variables = ChildEnvironment(cacheFolder);
    std::vector<char*> envp;
    for (std::string& v : variables)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string argument0 = program;
    char* argv[] = {argument0.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    const CLOCK::time_point start = CLOCK::now();
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
    {
        why = "cannot start " + program;
        return std::nullopt;
    }

    START_TIMES times;
    bool mapped = false, shown = false;
    while (!shown && CLOCK::now() - start < GIVE_UP)
    {
        if (!XPending(display))
        {
            pollfd wait{ConnectionNumber(display), POLLIN, 0};
            poll(&wait, 1, 100);
            if (!XPending(display)) continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        const CLOCK::time_point now = CLOCK::now();
        // Every window the game makes is watched from its creation, before anything can be drawn in it; the
        // watch goes with the window.
        if (event.type == CreateNotify && event.xcreatewindow.parent == root)
            XDamageCreate(display, event.xcreatewindow.window, XDamageReportNonEmpty);
        else if (event.type == MapNotify && !mapped)
        {
            mapped = true;
            times.windowMs = Milliseconds(start, now);
        }
        else if (event.type == damageEvent + XDamageNotify && mapped)
        {
            shown = true;
            times.frameMs = Milliseconds(start, now);
        }
    }
    if (shown) std::this_thread::sleep_for(lingerAfterFrame);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    XSelectInput(display, root, NoEventMask);
    XSync(display, True); // the killed game's windows' notices are not the next start's
    if (!shown) why = program + (mapped ? " showed no frame" : " opened no window");
    if (!shown) return std::nullopt;
    return times;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The one connection every start is watched through, opened by the first benchmark that asks.
Display* WatchingDisplay(int& damageEvent)
{
    static int event = 0;
    static Display* const display = []
    {
        Display* opened = XOpenDisplay(nullptr);
        int error = 0;
        if (opened && !XDamageQueryExtension(opened, &event, &error))
        {
            XCloseDisplay(opened);
            opened = nullptr;
        }
        return opened;
    }();
    damageEvent = event;
    return display;
}

void TimeStarts(benchmark::State& state, bool keepCache)
{
    int damageEvent = 0;
    Display* const display = WatchingDisplay(damageEvent);
    if (!display)
    {
        state.SkipWithError("no display with the Damage extension (run under xvfb-run)");
        return;
    }
    const std::string program = GameProgram();
    const std::filesystem::path cache =
        std::filesystem::temp_directory_path() / ("vardek-bench-cache-" + std::to_string(getpid()));
    std::string why;
    // The cache a player's earlier start left behind: the game shows its first frame before it has
    // loaded (and compiled) everything, so it runs on for a while.
    if (keepCache && !TimeOneStart(display, damageEvent, program, cache.string(), why, std::chrono::seconds(5)))
    {
        state.SkipWithError(why.c_str());
        return;
    }
    std::vector<double> window, frame;
    for (auto _ : state)
    {
        if (!keepCache) std::filesystem::remove_all(cache);
        const std::optional<START_TIMES> times = TimeOneStart(display, damageEvent, program,
                                                              cache.string(), why);
        if (!times)
        {
            state.SkipWithError(why.c_str());
            break;
        }
        window.push_back(times->windowMs);
        frame.push_back(times->frameMs);
        state.SetIterationTime(times->frameMs / 1000);
    }
    std::filesystem::remove_all(cache);
    if (frame.empty()) return;
    state.counters["window_ms"] = Median(window);
    state.counters["frame_ms"] = Median(frame);
}
} // namespace

static void BM_GameStartup(benchmark::State& state)
{
    TimeStarts(state, true);
}
BENCHMARK(BM_GameStartup)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);

static void BM_GameStartupFirstEver(benchmark::State& state)
{
    TimeStarts(state, false);
}
BENCHMARK(BM_GameStartupFirstEver)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);
