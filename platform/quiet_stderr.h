// QUIET_STDERR: while it lives, what the process writes to stderr goes nowhere. The system libraries under
// SDL print their own diagnostics there while a device is probed (the sound library a dozen lines when
// there is no sound card, the X library one line for every refused connection); the platform says what
// matters to the player in one line of its own instead.
#pragma once

#include <fcntl.h>
#include <unistd.h>

class QUIET_STDERR
{
  public:
    QUIET_STDERR() : saved(dup(STDERR_FILENO))
    {
        const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved >= 0 && nowhere >= 0) dup2(nowhere, STDERR_FILENO);
        if (nowhere >= 0) close(nowhere);
    }
    ~QUIET_STDERR()
    {
        if (saved < 0) return;
        dup2(saved, STDERR_FILENO);
        close(saved);
    }
    QUIET_STDERR(const QUIET_STDERR&) = delete;
    QUIET_STDERR& operator=(const QUIET_STDERR&) = delete;

  private:
    int saved; // the stderr to put back; −1 when it could not be kept, and then nothing is silenced
};
