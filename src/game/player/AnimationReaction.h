#pragma once

#include <optional>
#include <string_view>

namespace soccer {

class Ball;
class Player;

// What another footballer's animation does here: the windows it opens for
// a footballer who sees it and the graces it puts on the ball. It is seen in
// two ways. A peer receiving a remote footballer's animation reacts for its
// own footballer; in single-player each bot reacts to every animation as the
// player's own. The states read the same in both; who may react and for how
// long differ, and are the two rows of rules below.
class AnimationReaction {
 public:
  struct Rules {
    // A perfect pass or a one-two opens a window only for a teammate of the mover.
    bool teammatesOnly;
    // The return of a one-two opens the mover's own window, not the watcher's.
    bool returnOpensForMover;
    // A pass or a charged shot holds the watcher's peer off the ball.
    bool passesHoldOff;
    float perfectPassWindow;
    float oneTwoWindow;
    // The ball's possession grace after a one-two, by whether it opened a window.
    std::optional<float> oneTwoGraceOpened;
    std::optional<float> oneTwoGraceRefused;
    float nutmegSlowdown;  // on a watcher of the other team this close
    float nutmegReach;
  };

  // The footballer of a peer that receives a remote footballer's animation.
  static constexpr Rules kRemotePeer{
      .teammatesOnly = true,
      .returnOpensForMover = false,
      .passesHoldOff = true,
      .perfectPassWindow = 3.0f,
      .oneTwoWindow = 2.0f,
      .oneTwoGraceOpened = std::nullopt,
      .oneTwoGraceRefused = 2.0f,
      .nutmegSlowdown = 2.0f,
      .nutmegReach = 4.0f,
  };
  // A bot in single-player, whatever its team.
  static constexpr Rules kSinglePlayerBot{
      .teammatesOnly = false,
      .returnOpensForMover = true,
      .passesHoldOff = false,
      .perfectPassWindow = 3.0f,
      .oneTwoWindow = 1.5f,
      .oneTwoGraceOpened = 0.5f,
      .oneTwoGraceRefused = std::nullopt,
      .nutmegSlowdown = 1.5f,
      .nutmegReach = 4.0f,
  };

  // `watcher` sees `mover` enter animation state `state`; either may be
  // missing, and a state that means nothing here changes nothing.
  static void React(const Rules& rules, std::string_view state, Player* mover, Player* watcher, Ball* ball);
};

}  // namespace soccer
