#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace soccer {

// Reads a run's trace lines and tells, in a few lines for a person, what
// happened: the session, who was spawned and on which team, when the match
// started and kicked off, the score, possession changes, notices and how
// the run ended. Lines that are not trace events are counted, not fatal.
class TraceSummary {
 public:
  void Add(std::string_view line);
  std::string Text() const;

 private:
  struct Footballer {
    int obj = 0;
    std::string name;
    bool bot = false;
    std::string team = "None";
  };

  std::string session_;
  std::vector<Footballer> footballers_;
  std::vector<std::string> timeline_;
  int objects_ = 0;
  int possessionChanges_ = 0;
  int notices_ = 0;
  int malformed_ = 0;
  int scoreBlue_ = 0, scoreRed_ = 0;
  std::string left_;
  double lastTime_ = 0.0;
};

}  // namespace soccer
