#pragma once

#include <string>

#include "net/protocol/Messages.h"

namespace soccer {

// The operators' view of a server, as `soccer-server status` prints it:
// {"state":"serving","regions":[{"code":"asia","sessions":[{"name":"1234",
//  "visible":true,"open":true,"players":3,"capacity":8}],"rooms":[{"name":
//  "1234","players":3,"capacity":8,"address":""}]}, ...],"directory":"none",
//  "server":{"sessions":1,"players":3,...}}
// "state" is "draining" once a drain has begun. A private room is in
// "sessions" with an empty name; "rooms" are the open public rooms to pick
// from, those of other servers with their address. The server figures are
// those /metrics serves.
std::string StatusToJson(const StatusReplyMsg& status, int indent = 2);

}  // namespace soccer
