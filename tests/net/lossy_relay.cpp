/*
 * Opens the listening socket in the constructor and leaves the traffic to one thread. Run waits on
 * the listener and the games' sockets, draws a delay and a loss for each datagram it reads, and
 * keeps the survivors in a queue ordered by due time. Its maps and queue are local to that thread;
 * stop and the two counters are atomic because other threads use them meanwhile.
 */
#include "lossy_relay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <queue>
#include <random>
#include <vector>

namespace
{
using CLOCK = std::chrono::steady_clock;

sockaddr_in Loopback(uint16_t port)
{
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return at;
}

int BoundSocket()
{
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    // Port 0 has the system pick a free port.
    sockaddr_in at = Loopback(0);
    bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at);
    return s;
}

struct HELD
{
    CLOCK::time_point due;
    int from; // the socket it goes out of
    sockaddr_in to;
    std::vector<uint8_t> bytes;
    // With std::greater this puts the earliest due on top. A datagram read at 0 ms and delayed 150
    // is overtaken by one read at 10 ms and delayed 60, due at 70.
    bool operator>(const HELD& other) const { return due > other.due; }
};
} // namespace

LOSSY_RELAY::LOSSY_RELAY(uint16_t hostPort, double dropShare, int32_t meanMs, int32_t jitterMs, uint32_t seed)
{
    listener = BoundSocket();
    sockaddr_in at{};
    socklen_t size = sizeof at;
    getsockname(listener, reinterpret_cast<sockaddr*>(&at), &size);
    port = ntohs(at.sin_port);
    // Started last, since Run reads listener without a lock.
    thread = std::thread([=, this] { Run(hostPort, dropShare, meanMs, jitterMs, seed); });
}

LOSSY_RELAY::~LOSSY_RELAY()
{
    stop = true;
    // Joined before the close because Run still polls the listener. Datagrams not yet due are
    // discarded.
    thread.join();
    close(listener);
}

void LOSSY_RELAY::Run(uint16_t hostPort, double dropShare, int32_t meanMs, int32_t jitterMs, uint32_t seed)
{
    std::mt19937 draw(seed);
    std::uniform_real_distribution<double> share(0, 1);
    std::uniform_int_distribution<int32_t> delay(meanMs - jitterMs, meanMs + jitterMs);
    const sockaddr_in host = Loopback(hostPort);
    std::map<uint16_t, int> towardsHost; // a game's port → the relay's socket for it
    std::map<int, sockaddr_in> gameOf;   // that socket → the game
    std::priority_queue<HELD, std::vector<HELD>, std::greater<>> held;
    std::vector<uint8_t> buffer(65536);
    while (!stop)
    {
        std::vector<pollfd> fds{{listener, POLLIN, 0}};
        for (const auto& [s, game] : gameOf)
            fds.push_back({s, POLLIN, 0});
        // The timeout bounds how long a due datagram or a stop waits when nothing arrives.
        poll(fds.data(), fds.size(), 5);
        for (const pollfd& fd : fds)
        {
            if (!(fd.revents & POLLIN)) continue;
            sockaddr_in from{};
            socklen_t size = sizeof from;
            const ssize_t got =
                recvfrom(fd.fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &size);
            if (got < 0) continue;
            HELD h{CLOCK::now() + std::chrono::milliseconds(delay(draw)),
                   -1,
                   {},
                   {buffer.begin(), buffer.begin() + got}};
            if (fd.fd == listener)
            {
                // An unseen port yields 0, which marks a new game. Its own socket lets an answer
                // from the host be traced back to it.
                int& out = towardsHost[ntohs(from.sin_port)];
                if (out == 0) out = BoundSocket(), gameOf[out] = from;
                h.from = out, h.to = host;
            }
            else
                h.from = listener, h.to = gameOf[fd.fd];
            // The draw lies in [0, 1), so a share of 0 drops nothing and 1 drops everything.
            if (share(draw) < dropShare)
                ++dropped;
            else
                held.push(std::move(h));
        }
        while (!held.empty() && held.top().due <= CLOCK::now())
        {
            const HELD& h = held.top();
            sendto(h.from, h.bytes.data(), h.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&h.to),
                   sizeof h.to);
            ++forwarded;
            // Popped only after the send, as h refers to the queue's top element.
            held.pop();
        }
    }
    for (const auto& [s, game] : gameOf)
        close(s);
}
