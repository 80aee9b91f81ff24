#pragma once

#include <string>

#include "net/protocol/Messages.h"

namespace soccer {

// The server's figures in the Prometheus text exposition format (0.0.4),
// every metric named soccer_server_* with its HELP and TYPE lines. Built from
// the same status the `status` subcommand prints, so the two never disagree.
std::string MetricsText(const StatusReplyMsg& status);

}  // namespace soccer
