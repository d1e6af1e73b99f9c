// LOSSY_RELAY: a UDP relay on 127.0.0.1 for the network tests, between joining games and a host: it
// listens on a port of its own (picked free), gives each game that sends to it a socket of its own towards
// the host, and forwards every datagram either way after a delay drawn from mean ± jitter milliseconds,
// dropping a share of them. It runs on a thread of its own until it is destroyed.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

class LOSSY_RELAY
{
  public:
    LOSSY_RELAY(uint16_t hostPort, double dropShare, int32_t meanMs, int32_t jitterMs, uint32_t seed);
    ~LOSSY_RELAY();
    uint16_t Port() const { return port; }
    int64_t Forwarded() const { return forwarded; }
    int64_t Dropped() const { return dropped; }

  private:
    void Run(uint16_t hostPort, double dropShare, int32_t meanMs, int32_t jitterMs, uint32_t seed);
    int listener = -1;
    uint16_t port = 0;
    std::atomic<bool> stop{false};
    std::atomic<int64_t> forwarded{0}, dropped{0};
    std::thread thread;
};
