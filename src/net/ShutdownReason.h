#pragma once

#include <ostream>
#include <string_view>

namespace soccer {

// Why a session ended or never started. ToString gives the printable name
// the menu shows ("Connection Failed: GameIsFull").
enum class ShutdownReason {
  Ok,                         // asked for
  Error,                      // something unexpected; the log says what
  AlreadyRunning,             // StartGame on a runner that is not idle
  InvalidArguments,           // e.g. a scene that is not the active one
  InvalidRegion,
  GameIsFull,
  GameClosed,
  IncompatibleConfiguration,  // a room of that name with another version or scene
  ServerFull,
  ServerDraining,             // the server takes no new sessions before it stops
  ProtocolMismatch,
  ConnectionRefused,          // the server could not be reached or turned us away
  ConnectionTimeout,          // no answer in time
  DisconnectedByServer,       // the connection was lost in a running session
  OperationCanceled,          // shut down while starting
};

std::string_view ToString(ShutdownReason reason);
inline std::ostream& operator<<(std::ostream& os, ShutdownReason r) { return os << ToString(r); }

}  // namespace soccer
