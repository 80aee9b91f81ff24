#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace soccer {

struct RoomServerSettings {
  std::vector<std::string> regions = {"asia", "us", "eu", "sa"};
  int tickRate = 60;                 // the session clock, as the peers tick
  int relayInterval = 2;             // state goes out every this many ticks (30 a second)
  size_t maxSessions = 4096;
  double joinTimeout = 5.0;          // a new connection must join (or ask for status) by then
  double rttBroadcastInterval = 1.0;
  // Per connection.
  double messagesPerSecond = 400.0;
  double messageBurst = 800.0;
  double bytesPerSecond = 96.0 * 1024.0;
  double byteBurst = 192.0 * 1024.0;
  // A connection that has this many messages dropped (malformed, over its
  // rate, or not allowed) is closed.
  size_t maxDroppedMessages = 2000;
  // Memory a session may hold, in networked words.
  size_t maxSceneWordsPerSession = 16384;
  size_t maxSpawnedWordsPerPlayer = 8192;
  // In a fleet: the address this server's entry gives clients (host:port),
  // and how often the entry is written again.
  std::string publicAddress;
  double directoryInterval = 1.0;
  // The shared secret an operator's drain over the wire must carry; empty:
  // no drain is taken over the wire (a signal still drains).
  std::string adminToken;
};

}  // namespace soccer
