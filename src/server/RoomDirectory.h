#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "server/FleetServer.h"

namespace soccer {

// The shared directory a fleet of room servers registers in. Every call
// returns at once: the work happens elsewhere (a worker with its own
// connection), and the server loop picks up what came of it on its next
// update, so a slow or lost directory never holds up the relay.
class RoomDirectory {
 public:
  enum class ClaimOutcome {
    Claimed,  // the name is this server's now
    Taken,    // another live server hosts it: ownerAddress says where
    Failed,   // the directory could not be asked
  };
  struct ClaimResult {
    uint64_t ticket = 0;
    ClaimOutcome outcome = ClaimOutcome::Failed;
    std::string ownerAddress;
  };

  virtual ~RoomDirectory() = default;

  // This server's entry and the room names it holds, about once a second
  // and whenever a session starts or ends. Only the latest is kept; names
  // held before and missing now are given up.
  virtual void Publish(FleetServer self, std::vector<RoomKey> claims) = 0;
  // Asks for a room name; the answer comes back from TakeClaims with `ticket`.
  virtual void Claim(uint64_t ticket, RoomKey room) = 0;
  // Gives a name up that was claimed for a session never made.
  virtual void Release(RoomKey room) = 0;
  virtual std::vector<ClaimResult> TakeClaims() = 0;
  // The fleet as last read.
  virtual DirectoryView View() const = 0;
  // False while the directory cannot be reached.
  virtual bool Healthy() const = 0;
  // Calls that failed (errors, timeouts, lost connections) since the start.
  virtual uint64_t Errors() const = 0;
  virtual const std::string& ServerId() const = 0;
};

}  // namespace soccer
