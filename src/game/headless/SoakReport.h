#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace soccer {

// The figures of many whole single-player matches (`make soak`), read from
// their traces: how long each match lasted in simulated minutes, the goals
// of each side, and the longest time the ball lay untouched.
//
// Untouched time counts only while the ball is free during live play, from
// a kick-off to the next goal: a possessed ball is in play, and the goal
// pause is nobody's to play. A touch is a `possession` event naming a
// footballer, a `shot` (every kick: shots, passes, dribble touches,
// tackles and headers go through it), a `tackle` or a `save`.
class SoakReport {
 public:
  struct Match {
    std::string name;
    bool ended = false;     // an `end` event was seen
    double minutes = 0.0;   // from `started` (or the first kick-off) to `end`
    int scoreBlue = 0, scoreRed = 0;
    double longestUntouched = 0.0;  // seconds
  };

  // What counts as a healthy match and a healthy soak.
  static constexpr double kShortestMinutes = 2.0;
  static constexpr double kLongestMinutes = 8.0;
  static constexpr double kStallSeconds = 15.0;

  // One match from its trace (JSON lines; lines that are not events are skipped).
  static Match Read(std::string_view trace, std::string name);

  void Add(Match match) { matches_.push_back(std::move(match)); }
  const std::vector<Match>& Matches() const { return matches_; }
  int InRange() const;
  // The share of all matches the player's side (Blue) should win, as a
  // fraction 0 … 1 at either end; none: no goal at that end.
  void ExpectBlueWins(std::optional<double> atLeast, std::optional<double> atMost);
  int BlueWins() const;
  bool WinsMet() const;
  // Every match ended within 2 to 8 minutes, in none did the ball lie
  // untouched for more than 15 s, and Blue's wins are in range.
  bool GoalMet() const;
  std::string Text() const;

 private:
  std::vector<Match> matches_;
  std::optional<double> blueWinsAtLeast_, blueWinsAtMost_;
};

}  // namespace soccer
