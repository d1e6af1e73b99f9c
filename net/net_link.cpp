#include "net/net_link.h"

#include <enet/enet.h>

#include <algorithm>

namespace
{
constexpr size_t CHANNELS = 1;

// ENet's global set-up, once for the program; it holds nothing that must be given back before exit.
// Our traffic is a few kilobytes a second: ENet's throttle, which shrinks the window of reliable data in
// flight as datagrams are lost, would only hold frames back behind a lost one. The throttle stays open.
void Configure(ENetPeer* peer, uint32_t silence)
{
    enet_peer_timeout(peer, ENET_PEER_TIMEOUT_LIMIT, silence, silence);
    // Told to the other end too, which must be connected to take it.
    if (peer->state == ENET_PEER_STATE_CONNECTED)
        enet_peer_throttle_configure(peer, ENET_PEER_PACKET_THROTTLE_INTERVAL,
                                     ENET_PEER_PACKET_THROTTLE_SCALE, 0);
}

// ENet resends a datagram not acknowledged after its peer's round trip and four times its variance, and
// doubles that on each try. A stall of seconds anywhere on the way (this game, the other or the network
// not running) puts round trips of seconds into that estimate: datagrams sent just after wait seconds
// before each resend, and one of them lost holds every later frame back behind it on the ordered channel
// for ten seconds and more. So no datagram waits longer than this for its next try; the silence limit
// still ends a peer that never answers.
constexpr enet_uint32 RESEND_LIMIT = 1000;

void BoundResending(ENetList& commands)
{
    for (ENetListIterator i = enet_list_begin(&commands); i != enet_list_end(&commands);
         i = enet_list_next(i))
    {
        auto* command = reinterpret_cast<ENetOutgoingCommand*>(i);
        command->roundTripTimeout = std::min(command->roundTripTimeout, RESEND_LIMIT);
    }
}

void BoundResending(ENetHost* host)
{
    for (ENetPeer* peer = host->peers; peer < host->peers + host->peerCount; ++peer)
    {
        if (peer->state == ENET_PEER_STATE_DISCONNECTED) continue;
        BoundResending(peer->sentReliableCommands);
        BoundResending(peer->outgoingCommands);
        // ENet looks again only when the oldest datagram in flight is due.
        if (!enet_list_empty(&peer->sentReliableCommands))
        {
            const auto* oldest =
                reinterpret_cast<const ENetOutgoingCommand*>(enet_list_front(&peer->sentReliableCommands));
            const enet_uint32 due = oldest->sentTime + oldest->roundTripTimeout;
            if (int32_t(due - peer->nextTimeout) < 0) peer->nextTimeout = due;
        }
    }
}

bool Initialised()
{
    static const bool ok = enet_initialize() == 0;
    return ok;
}

// A dropped peer that has not yet taken all that was queued for it (ENet counts it as connected until
// then), or with closed, whose disconnection is not yet done both ways. A slot taken again is another
// connection.
bool Leaving(const NET_LINK::DROPPED& d, bool closed)
{
    const auto* p = static_cast<const ENetPeer*>(d.peer);
    if (p->connectID != d.connection) return false;
    return p->state == ENET_PEER_STATE_CONNECTED || p->state == ENET_PEER_STATE_DISCONNECT_LATER ||
           (closed && p->state != ENET_PEER_STATE_DISCONNECTED);
}

int Service(ENetHost* host, ENetEvent& e, uint32_t waitMs)
{
    BoundResending(host);
    const int got = enet_host_service(host, &e, waitMs);
    BoundResending(host);
    return got;
}

ENetPeer* Peer(const std::vector<void*>& peers, int32_t peer)
{
    if (peer < 0 || size_t(peer) >= peers.size()) return nullptr;
    return static_cast<ENetPeer*>(peers[size_t(peer)]);
}
} // namespace

NET_LINK::NET_LINK() = default;

NET_LINK::~NET_LINK()
{
    if (!host) return;
    for (void* peer : peers)
        if (peer) enet_peer_disconnect_now(static_cast<ENetPeer*>(peer), 0);
    enet_host_flush(static_cast<ENetHost*>(host));
    enet_host_destroy(static_cast<ENetHost*>(host));
}

bool NET_LINK::Listen(const std::string& address, uint16_t port, size_t count, std::string& error)
{
    ENetAddress at{};
    if (!Initialised() || enet_address_set_host_ip(&at, address.c_str()) != 0)
    {
        error = "cannot listen on " + address + ": not an address";
        return false;
    }
    at.port = port;
    host = enet_host_create(&at, count, CHANNELS, 0, 0);
    listening = true;
    if (!host)
    {
        error =
            "cannot listen on " + address + ":" + std::to_string(port) + " (taken, or not this machine's)";
        return false;
    }
    return true;
}

bool NET_LINK::Connect(const std::string& name, uint16_t port, std::string& error)
{
    ENetAddress at{};
    if (!Initialised() || enet_address_set_host(&at, name.c_str()) != 0)
    {
        error = "cannot find the host " + name;
        return false;
    }
    at.port = port;
    host = enet_host_create(nullptr, 1, CHANNELS, 0, 0);
    ENetPeer* peer = host ? enet_host_connect(static_cast<ENetHost*>(host), &at, CHANNELS, 0) : nullptr;
    if (!peer)
    {
        error = "cannot connect to " + name + ":" + std::to_string(port);
        return false;
    }
    Configure(peer, silence);
    peer->data = reinterpret_cast<void*>(intptr_t(0));
    peers.push_back(peer);
    return true;
}

uint16_t NET_LINK::Port() const
{
    if (!host) return 0;
    ENetAddress at{};
    enet_socket_get_address(static_cast<ENetHost*>(host)->socket, &at);
    return at.port;
}

bool NET_LINK::Poll(NET_EVENT& event, uint32_t waitMs)
{
    if (!host) return false;
    ENetEvent e;
    while (Service(static_cast<ENetHost*>(host), e, waitMs) > 0)
    {
        event = {};
        switch (e.type)
        {
        case ENET_EVENT_TYPE_CONNECT:
            if (listening || peers.empty())
            {
                e.peer->data = reinterpret_cast<void*>(intptr_t(peers.size()));
                peers.push_back(e.peer);
            }
            Configure(e.peer, silence);
            event.type = NET_EVENT::CONNECTED;
            event.peer = int32_t(reinterpret_cast<intptr_t>(e.peer->data));
            return true;
        case ENET_EVENT_TYPE_RECEIVE:
            event.type = NET_EVENT::RECEIVED;
            event.peer = int32_t(reinterpret_cast<intptr_t>(e.peer->data));
            event.bytes.assign(e.packet->data, e.packet->data + e.packet->dataLength);
            enet_packet_destroy(e.packet);
            if (!Peer(peers, event.peer)) continue; // dropped: what it still sent is not wanted
            return true;
        case ENET_EVENT_TYPE_DISCONNECT:
        {
            const int32_t peer = int32_t(reinterpret_cast<intptr_t>(e.peer->data));
            if (!Peer(peers, peer)) continue; // dropped by us
            peers[size_t(peer)] = nullptr;
            event.type = NET_EVENT::GONE;
            event.peer = peer;
            return true;
        }
        case ENET_EVENT_TYPE_NONE:
            break;
        }
        waitMs = 0;
    }
    return false;
}

void NET_LINK::Send(int32_t peer, const std::vector<uint8_t>& bytes)
{
    ENetPeer* to = Peer(peers, peer);
    if (!to) return;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    if (enet_peer_send(to, 0, packet) != 0) enet_packet_destroy(packet);
}

void NET_LINK::Flush()
{
    if (!host) return;
    BoundResending(static_cast<ENetHost*>(host));
    enet_host_flush(static_cast<ENetHost*>(host));
}

void NET_LINK::Drop(int32_t peer)
{
    if (ENetPeer* to = Peer(peers, peer))
    {
        enet_peer_disconnect_later(to, 0);
        dropped.push_back({to, to->connectID});
        peers[size_t(peer)] = nullptr;
    }
}

void NET_LINK::Linger(uint32_t ms, bool closed)
{
    if (!host) return;
    auto* h = static_cast<ENetHost*>(host);
    const auto leaving = [&] {
        return std::any_of(dropped.begin(), dropped.end(),
                           [&](const DROPPED& d) { return Leaving(d, closed); });
    };
    const uint64_t until = uint64_t(enet_time_get()) + ms;
    ENetEvent e;
    while (leaving() && uint64_t(enet_time_get()) < until)
        if (Service(h, e, 10) > 0 && e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
    std::erase_if(dropped, [](const DROPPED& d) { return !Leaving(d, true); });
}

void NET_LINK::SetSilence(uint32_t ms)
{
    silence = ms;
    for (void* peer : peers)
        if (peer) Configure(static_cast<ENetPeer*>(peer), ms);
}

uint32_t NET_LINK::RoundTrip(int32_t peer) const
{
    const ENetPeer* p = Peer(peers, peer);
    return p ? p->roundTripTime : 0;
}

uint64_t NET_LINK::BytesSent() const
{
    return host ? static_cast<ENetHost*>(host)->totalSentData : 0;
}

uint64_t NET_LINK::BytesReceived() const
{
    return host ? static_cast<ENetHost*>(host)->totalReceivedData : 0;
}
