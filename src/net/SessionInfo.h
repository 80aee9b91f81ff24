#pragma once

#include <string>

namespace soccer {

class NetworkRunner;

// The session a runner is in. The flags can be changed by the state
// authority of the match; the change goes through the server and shows
// here once it is announced (at once in single-player mode).
class SessionInfo {
 public:
  bool IsValid() const { return valid_; }
  const std::string& Name() const { return name_; }
  const std::string& Region() const { return region_; }
  bool IsVisible() const { return isVisible_; }
  bool IsOpen() const { return isOpen_; }
  int PlayerCount() const { return playerCount_; }
  int MaxPlayers() const { return maxPlayers_; }

  void SetIsVisible(bool visible);
  void SetIsOpen(bool open);

 private:
  friend class NetworkRunner;

  NetworkRunner* runner_ = nullptr;
  bool valid_ = false;
  std::string name_;
  std::string region_;
  bool isVisible_ = true;
  bool isOpen_ = true;
  int playerCount_ = 0;
  int maxPlayers_ = 0;
};

}  // namespace soccer
