// The game's MATCH_LINK (app/match_link.h) over the network: a hosting one on NET_HOST, a joined one on
// NET_JOIN, each running its frames through NET_PLAY. Their trace lines go to the game's trace log.
#pragma once

#include "app/match_link.h"

#include <memory>
#include <string>

// Hosts on every address of this machine at port for a match of the settings given (the host's menu
// settings, seed), its person named name; null with error when the port cannot be had.
std::unique_ptr<MATCH_LINK> HostLink(uint16_t port, uint32_t seed, const MATCH_SETUP& setup,
                                     int32_t difficulty, const std::string& name, std::string& error);
// Joins the match hosted at address ("HOST" or "HOST:PORT", the port defaulting to NET_PORT); null with
// error when the address is no good.
std::unique_ptr<MATCH_LINK> JoinLink(const std::string& address, const std::string& name, std::string& error);

constexpr uint16_t NET_PORT = 28270; // the port a host listens on when none is given
