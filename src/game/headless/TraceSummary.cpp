/*
 * Condenses trace lines into a short report for a reader. Add takes one line at a time, in the
 * order of the run, and updates counters, the list of footballers and a timeline of ready-made
 * sentences. Text only joins what has been gathered, so it can be called at any time and more than
 * once. Order matters, because team and goal events find footballers by the ids that earlier spawn
 * events stored.
 */
#include "game/headless/TraceSummary.h"

#include <cstdio>
#include <nlohmann/json.hpp>

namespace soccer {

namespace {

// The fixed width lines up the timeline: 3.5 becomes "3.50" with three spaces in front, and times
// line up below 10000 s.
std::string At(double t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%7.2f s  ", t);
  return buf;
}

// Each run of line breaks becomes one space, and leading spaces go: "\n\nGoal\n\nRed" turns into
// "Goal Red".
std::string OneLine(std::string text) {
  // Notices pad themselves with line breaks to sit lower on the screen.
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  while (!out.empty() && out.front() == ' ') out.erase(out.begin());
  return out;
}

}  // namespace

void TraceSummary::Add(std::string_view line) {
  // An empty line, such as one after a final newline, is not counted as malformed.
  if (line.empty()) return;
  nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
  // The check that "ev" is a string also protects the conversion to std::string below, which would
  // throw for another type.
  if (j.is_discarded() || !j.is_object() || !j.contains("ev") || !j["ev"].is_string()) {
    ++malformed_;
    return;
  }
  const double t = j.value("t", 0.0);
  // Taken from events of every kind, even those not handled below, so the run time in the report
  // reaches to the last event.
  lastTime_ = t;
  const std::string ev = j["ev"];
  if (ev == "session") {
    session_ = j.value("mode", std::string("?")) + " session \"" + j.value("session", std::string()) +
               "\" in " + j.value("region", std::string("?")) + ", player " +
               std::to_string(j.value("player", 0)) + (j.value("master", false) ? " (master)" : "");
    timeline_.push_back(At(t) + "joined the " + session_);
  } else if (ev == "spawn") {
    // Counts every spawned object, while only those of kind "Player" join the footballers.
    ++objects_;
    if (j.value("kind", std::string()) == "Player") {
      Footballer f;
      f.obj = j.value("obj", 0);
      f.name = j.value("name", std::string());
      f.bot = j.value("bot", false);
      footballers_.push_back(f);
      timeline_.push_back(At(t) + "footballer " + f.name + (f.bot ? " (bot)" : "") + " spawned");
    }
  } else if (ev == "team") {
    for (Footballer& f : footballers_) {
      // The fallback of -1 differs from the 0 that a spawn without "obj" stores, so a team event
      // without an id does not match such a footballer.
      if (f.obj != j.value("obj", -1)) continue;
      f.team = j.value("team", std::string("None"));
      timeline_.push_back(At(t) + f.name + " is in " + f.team);
    }
  } else if (ev == "started") {
    timeline_.push_back(At(t) + "the match started");
  } else if (ev == "kickoff") {
    timeline_.push_back(At(t) + "kick-off: " + j.value("text", std::string()));
  } else if (ev == "score") {
    // Each score event replaces the last, so the report's final score is the latest one seen.
    scoreBlue_ = j.value("scoreBlue", 0);
    scoreRed_ = j.value("scoreRed", 0);
    timeline_.push_back(At(t) + "score Red " + std::to_string(scoreRed_) + " - " + std::to_string(scoreBlue_) +
                        " Blue");
  } else if (ev == "goal") {
    // Scorers by name: ids mean nothing to a reader, and a replay's summary is checked against the match's.
    const auto nameOf = [this, &j](const char* key) -> std::string {
      // A goal without a scorer or assister has null or no id here. Footballers are not removed
      // from the list, so a player stays nameable after the spawn; an id not in it prints as
      // "#12".
      if (!j.contains(key) || !j[key].is_number_integer()) return "nobody";
      const int obj = j[key].get<int>();
      for (const Footballer& f : footballers_)
        if (f.obj == obj) return f.name;
      return "#" + std::to_string(obj);
    };
    timeline_.push_back(At(t) + "goal for " + (j.value("blueScored", false) ? "Blue" : "Red") + " by " +
                        nameOf("scorer") + ", assist " + nameOf("assister"));
  } else if (ev == "possession") {
    // Counted whether the event names a holder or says that the ball was let go.
    ++possessionChanges_;
  } else if (ev == "notice") {
    ++notices_;
    timeline_.push_back(At(t) + "notice: " + OneLine(j.value("text", std::string())));
  } else if (ev == "left") {
    left_ = j.value("reason", std::string());
    timeline_.push_back(At(t) + "left the session: " + left_);
  }
}

std::string TraceSummary::Text() const {
  std::string out = "Match summary\n";
  out += "  " + (session_.empty() ? std::string("no session was joined") : session_) + "\n";
  for (const std::string& line : timeline_) out += "  " + line + "\n";
  out += "  footballers:";
  if (footballers_.empty()) out += " none";
  for (const Footballer& f : footballers_) out += " " + f.name + (f.bot ? "*" : "") + " (" + f.team + ")";
  out += "\n";
  out += "  final score: Red " + std::to_string(scoreRed_) + " - " + std::to_string(scoreBlue_) + " Blue; " +
         std::to_string(possessionChanges_) + " possession changes, " + std::to_string(notices_) + " notices, " +
         std::to_string(objects_) + " network objects\n";
  char t[32];
  std::snprintf(t, sizeof t, "%.2f", lastTime_);
  // An empty reason is what marks a run in which no "left" event came.
  out += "  ran for " + std::string(t) + " s" + (left_.empty() ? std::string(", never left") : "") + "\n";
  if (malformed_ > 0) out += "  (" + std::to_string(malformed_) + " lines were not trace events)\n";
  return out;
}

}  // namespace soccer
