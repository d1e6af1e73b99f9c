// An X server of the test's own (Xvfb, 1024 × 768 × 24 unless a screen is given), so that test processes
// that drive the pointer and keyboard can run side by side without moving each other's. While it lives,
// DISPLAY names it, for the programs the test starts and for the xdotool and xwd commands it runs; on its end
// the server is stopped and DISPLAY is what it was before.
#pragma once

#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

class PRIVATE_DISPLAY
{
  public:
    explicit PRIVATE_DISPLAY(const char* screen = "1024x768x24")
    {
        if (const char* old = std::getenv("DISPLAY")) previous = old, hadPrevious = true;
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) return;
        // Xvfb picks a free display number itself and writes it to the descriptor it is given, once it
        // accepts clients: no guessing of numbers, no waiting for a socket to appear.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The read end closed first: it may be descriptor 3 itself, which the write end then becomes.
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 3);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        char* argv[] = {
            const_cast<char*>("Xvfb"),      const_cast<char*>("-displayfd"), const_cast<char*>("3"),
            const_cast<char*>("-screen"),   const_cast<char*>("0"),          const_cast<char*>(screen),
            const_cast<char*>("-nolisten"), const_cast<char*>("tcp"),        nullptr};
        if (posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv, environ) != 0) pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        close(pipeEnds[1]);
        std::string number;
        char c = 0;
        while (pid > 0 && read(pipeEnds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(pipeEnds[0]);
        if (number.empty()) return;
        name = ":" + number;
        setenv("DISPLAY", name.c_str(), 1);
    }
    ~PRIVATE_DISPLAY()
    {
        if (hadPrevious)
            setenv("DISPLAY", previous.c_str(), 1);
        else
            unsetenv("DISPLAY");
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    PRIVATE_DISPLAY(const PRIVATE_DISPLAY&) = delete;
    PRIVATE_DISPLAY& operator=(const PRIVATE_DISPLAY&) = delete;

    std::string name; // ":N"; empty when the server could not be started

  private:
    pid_t pid = 0;
    std::string previous; // DISPLAY before, restored at the end
    bool hadPrevious = false;
};
