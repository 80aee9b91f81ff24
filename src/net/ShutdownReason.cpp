/*
 * Maps each shutdown reason to its enumerator's name. The views point at string literals, so they
 * stay valid for the whole run.
 */
#include "net/ShutdownReason.h"

namespace soccer {

std::string_view ToString(ShutdownReason reason) {
  // There is no default case, which lets a compiler warn when a new reason has no name here.
  switch (reason) {
    case ShutdownReason::Ok: return "Ok";
    case ShutdownReason::Error: return "Error";
    case ShutdownReason::AlreadyRunning: return "AlreadyRunning";
    case ShutdownReason::InvalidArguments: return "InvalidArguments";
    case ShutdownReason::InvalidRegion: return "InvalidRegion";
    case ShutdownReason::GameIsFull: return "GameIsFull";
    case ShutdownReason::GameClosed: return "GameClosed";
    case ShutdownReason::IncompatibleConfiguration: return "IncompatibleConfiguration";
    case ShutdownReason::ServerFull: return "ServerFull";
    case ShutdownReason::ServerDraining: return "ServerDraining";
    case ShutdownReason::ProtocolMismatch: return "ProtocolMismatch";
    case ShutdownReason::ConnectionRefused: return "ConnectionRefused";
    case ShutdownReason::ConnectionTimeout: return "ConnectionTimeout";
    case ShutdownReason::DisconnectedByServer: return "DisconnectedByServer";
    case ShutdownReason::OperationCanceled: return "OperationCanceled";
  }
  // A value outside the enumeration, such as one made by a cast, prints as "Error".
  return "Error";
}

}  // namespace soccer
