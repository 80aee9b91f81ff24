#pragma once

#include <functional>
#include <optional>
#include <string>

#include "net/NetworkAppSettings.h"
#include "net/ShutdownReason.h"

namespace soccer {

enum class GameMode {
  Single,  // no server: everything is local and this peer is the master client
  Shared,  // through the room server; every object has its own state authority
};

// Sessions are filled one after the other: the first that has room is joined.
enum class MatchmakingMode { SerialMatching };

struct StartGameArgs {
  GameMode gameMode = GameMode::Single;
  // Shared mode: empty means a quick match (any visible, open session of the
  // region); a name means that room, created when it does not exist.
  std::string sessionName;
  // Names a session this start has to create; empty gives a generated name.
  std::function<std::string()> sessionNameGenerator;
  int playerCount = 8;  // capacity of a session this start creates
  int scene = -1;       // build index of the session's scene; -1: the active scene
  MatchmakingMode matchmakingMode = MatchmakingMode::SerialMatching;
  bool isVisible = true;
  bool isOpen = true;
  std::optional<NetworkAppSettings> customAppSettings;  // the World's global settings when empty
  double connectTimeout = 10.0;  // seconds until a start that has not joined fails
};

struct StartGameResult {
  bool ok = false;
  ShutdownReason shutdownReason = ShutdownReason::Error;
  std::string errorMessage;
};

}  // namespace soccer
