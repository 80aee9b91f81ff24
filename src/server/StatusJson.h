#pragma once

#include <string>

#include "net/protocol/Messages.h"

namespace soccer {

// The operators' view of a server, as `soccer-server status` prints it:
// {"regions":[{"code":"asia","sessions":[{"name":"1234","visible":true,
//  "open":true,"players":3,"capacity":8}],"rooms":[{"name":"1234",
//  "players":3,"capacity":8,"address":""}]}, ...],"directory":"none"}
// A private room is in "sessions" with an empty name; "rooms" are the open
// public rooms to pick from, those of other servers with their address.
std::string StatusToJson(const StatusReplyMsg& status, int indent = 2);

}  // namespace soccer
