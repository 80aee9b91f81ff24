#pragma once

#include <string>
#include <utility>

namespace soccer {

class World;

// A word for the player that must outlive the scene that had it: a session
// lost under the player's feet reloads the arena, and the fresh menu says why
// the match is gone. It lives in the World, so nothing carries over to
// another run of the game. world.Service<MenuNotice>().
class MenuNotice {
 public:
  explicit MenuNotice(World& /*world*/) {}

  void Post(std::string text) { text_ = std::move(text); }
  // Whether a notice waits for the menu to show it.
  bool Pending() const { return !text_.empty(); }
  // The notice, once; empty when none waits.
  std::string Take() { return std::exchange(text_, {}); }

 private:
  std::string text_;
};

}  // namespace soccer
