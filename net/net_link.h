// NET_LINK: the one place that talks to ENet. A link either listens on a UDP port for joining games or
// connects to one host; either way it has peers, numbered from 0 in the order they came, and one reliable
// ordered channel to each, so every message sent arrives once and in order or the peer is gone. A peer
// that stops answering for the silence limit is reported gone like one that disconnected. No home-made
// resending: ENet resends what is not acknowledged, never waiting more than a second between tries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct NET_EVENT
{
    enum TYPE
    {
        CONNECTED, // a joining game's connection (host) or the host's answer (joined game)
        RECEIVED,  // bytes, one packet as it was sent
        GONE,      // disconnected or silent for the silence limit
    } type = RECEIVED;
    int32_t peer = -1;
    std::vector<uint8_t> bytes;
};

class NET_LINK
{
  public:
    NET_LINK();
    ~NET_LINK(); // every peer is disconnected at once
    NET_LINK(const NET_LINK&) = delete;
    NET_LINK& operator=(const NET_LINK&) = delete;

    // Listens on address:port for up to peers games; port 0 takes one the system picks (Port() says
    // which). False with error when it cannot.
    bool Listen(const std::string& address, uint16_t port, size_t peers, std::string& error);
    // Starts connecting to host:port, which is peer 0; CONNECTED or GONE follows.
    bool Connect(const std::string& host, uint16_t port, std::string& error);
    uint16_t Port() const;
    // The next event, waiting up to waitMs for one; false when there is none.
    bool Poll(NET_EVENT& event, uint32_t waitMs = 0);
    void Send(int32_t peer, const std::vector<uint8_t>& bytes);
    // Sends what is queued now, without waiting for the next Poll.
    void Flush();
    // Disconnects peer after what is queued for it has gone; no GONE event follows for it.
    void Drop(int32_t peer);
    // Goes on sending and answering until every dropped peer has taken what was queued for it, or has
    // been silent for the silence limit, or ms have gone (by default no limit: a peer far behind that
    // still answers is waited for); with closed, until its disconnection is also done both ways. What
    // arrives meanwhile is not wanted.
    void Linger(uint32_t ms = UINT32_MAX, bool closed = false);
    // How long a peer may stay silent before it is reported gone, for every peer from now on.
    void SetSilence(uint32_t ms);
    uint32_t Silence() const { return silence; }
    // The peer's mean round trip in milliseconds, as ENet measures it.
    uint32_t RoundTrip(int32_t peer) const;
    uint64_t BytesSent() const;
    uint64_t BytesReceived() const;

    struct DROPPED
    {
        void* peer;
        uint32_t connection; // ENet's id of the connection
    };

  private:
    void* host = nullptr;         // the ENetHost
    std::vector<void*> peers;     // ENetPeer by our number; null once dropped or gone
    std::vector<DROPPED> dropped; // waited for by Linger
    uint32_t silence = 10000;
    bool listening = false;
};
