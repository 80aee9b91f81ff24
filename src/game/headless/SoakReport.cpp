/*
 * Measures matches from their event traces and judges a whole set of them. Read boils one trace
 * down to a Match by following whether play is live and whether someone holds the ball. The
 * matches added are kept in one list, and the counts and verdicts are worked out from it at each
 * call, so they may be asked for at any point. Text prints the figures and ends with the verdict
 * of GoalMet.
 */
#include "game/headless/SoakReport.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>

namespace soccer {

namespace {

std::string Fixed(double v, int decimals = 1) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

}  // namespace

SoakReport::Match SoakReport::Read(std::string_view trace, std::string name) {
  Match m;
  m.name = std::move(name);
  // Negative means no start seen yet. The first "started" or "kickoff" event sets it, and later
  // kick-offs leave it alone.
  double start = -1.0;
  bool live = false, held = false;
  double freeSince = 0.0;
  // Closes a spell of free ball at time t and keeps the longest. Callers must check that play is
  // live and nobody holds the ball.
  auto untouched = [&](double t) { m.longestUntouched = std::max(m.longestUntouched, t - freeSince); };

  std::istringstream in{std::string(trace)};
  for (std::string line; std::getline(in, line);) {
    // With exceptions off a broken line gives a discarded value, so it is skipped and the rest of
    // the trace is still read.
    const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("t") || !j["t"].is_number()) continue;
    const double t = j["t"].get<double>();
    const std::string ev = j.value("ev", "");
    if (ev == "started") {
      if (start < 0.0) start = t;
    } else if (ev == "kickoff") {
      if (start < 0.0) start = t;
      // Only a kick-off with exactly this text makes play live; one with another text can do no
      // more than set the start time.
      if (j.value("text", "") == "开球") {
        live = true;
        if (!held) freeSince = t;
      }
    } else if (ev == "possession") {
      // A missing or null "obj" means that the ball was let go.
      const bool someone = j.contains("obj") && !j["obj"].is_null();
      if (someone) {
        // With a kick-off at 10 s and a possession at 14 s the spell is 4 s. If the ball is then
        // let go at 20 s and shot at 26 s, that spell of 6 s becomes the longest.
        if (live && !held) untouched(t);
        held = true;
      } else if (held) {
        // Only the change from held to free starts the clock, so a repeated "nobody" event does
        // not shorten a spell already running.
        held = false;
        freeSince = t;
      }
    } else if (ev == "shot" || ev == "tackle" || ev == "save") {
      if (live && !held) untouched(t);
      // A touch ends one spell and starts the next at once, since the ball is still free after it.
      freeSince = t;
    } else if (ev == "goal" || ev == "end" || ev == "left") {
      if (live && !held) untouched(t);
      // Stops the clock until the next kick-off, so the pause after a goal adds nothing.
      live = false;
      if (ev == "end") {
        m.ended = true;
        // If no start was seen, the length is counted from time 0.
        m.minutes = (t - std::max(start, 0.0)) / 60.0;
        m.scoreBlue = j.value("scoreBlue", 0);
        m.scoreRed = j.value("scoreRed", 0);
      }
    } else if (ev == "score" && !m.ended) {
      // A side missing from the event keeps its last score. Score events after "end" are ignored,
      // so the final result stands.
      m.scoreBlue = j.value("scoreBlue", m.scoreBlue);
      m.scoreRed = j.value("scoreRed", m.scoreRed);
    }
  }
  // A spell still open when the trace just stops is not counted, but such a match has not ended
  // and fails GoalMet anyway.
  return m;
}

// Both limits are inclusive: 2.0 and 8.0 minutes are in range.
int SoakReport::InRange() const {
  return static_cast<int>(std::count_if(matches_.begin(), matches_.end(), [](const Match& m) {
    return m.ended && m.minutes >= kShortestMinutes && m.minutes <= kLongestMinutes;
  }));
}

void SoakReport::ExpectBlueWins(std::optional<double> atLeast, std::optional<double> atMost) {
  blueWinsAtLeast_ = atLeast;
  blueWinsAtMost_ = atMost;
}

// A draw is no win, and neither is a lead in a match that did not end.
int SoakReport::BlueWins() const {
  return static_cast<int>(std::count_if(matches_.begin(), matches_.end(),
                                        [](const Match& m) { return m.ended && m.scoreBlue > m.scoreRed; }));
}

bool SoakReport::WinsMet() const {
  // Out of every match played: one that never ended is no win.
  const double n = static_cast<double>(matches_.size());
  // The share is multiplied out instead of dividing the wins, so no matches cause no division by
  // zero. At least 0.5 of 20 matches asks for 10 wins, and exactly 10 is enough.
  const double wins = BlueWins();
  return (!blueWinsAtLeast_ || wins >= *blueWinsAtLeast_ * n) && (!blueWinsAtMost_ || wins <= *blueWinsAtMost_ * n);
}

bool SoakReport::GoalMet() const {
  // An empty soak must fail here, because the checks below would all hold for no matches.
  if (matches_.empty() || !WinsMet()) return false;
  const bool stalled = std::any_of(matches_.begin(), matches_.end(),
                                   [](const Match& m) { return !m.ended || m.longestUntouched > kStallSeconds; });
  return !stalled && InRange() == static_cast<int>(matches_.size());
}

std::string SoakReport::Text() const {
  std::ostringstream out;
  const size_t n = matches_.size();
  std::vector<double> lengths;
  int blueGoals = 0, redGoals = 0, blueWins = 0, redWins = 0;
  const Match* longest = nullptr;
  int overStall = 0;
  std::vector<std::string> unfinished;
  for (const Match& m : matches_) {
    // Goals of unfinished matches count too, with the last score seen, which fits the average over
    // all matches below.
    blueGoals += m.scoreBlue;
    redGoals += m.scoreRed;
    if (m.ended) {
      lengths.push_back(m.minutes);
      (m.scoreBlue > m.scoreRed ? blueWins : redWins) += 1;
    } else {
      unfinished.push_back(m.name);
    }
    // On a tie the earlier match stays the one named.
    if (!longest || m.longestUntouched > longest->longestUntouched) longest = &m;
    overStall += m.longestUntouched > kStallSeconds;
  }
  std::sort(lengths.begin(), lengths.end());
  out << "soak: " << n << " matches, " << lengths.size() << " ended";
  if (!unfinished.empty()) {
    out << "; did not end:";
    for (const std::string& u : unfinished) out << ' ' << u;
  }
  out << "\n";
  if (!lengths.empty()) {
    // Needs the sorted lengths. With an even number the median is the upper of the two middle
    // values: of four, the third.
    out << "match length (simulated minutes): min " << Fixed(lengths.front()) << ", median "
        << Fixed(lengths[lengths.size() / 2]) << ", max " << Fixed(lengths.back()) << "\n";
    constexpr int kBuckets = 12;  // whole minutes, the last one open
    int bucket[kBuckets] = {};
    // Cutting off the fraction gives the whole minute: 3.7 goes to "3-4", while 14.2 is capped
    // into the open "11+".
    for (double l : lengths) ++bucket[std::min(kBuckets - 1, static_cast<int>(l))];
    for (int b = 0; b < kBuckets; ++b) {
      if (!bucket[b]) continue;
      out << "  " << (b == kBuckets - 1 ? std::to_string(b) + "+" : std::to_string(b) + "-" + std::to_string(b + 1))
          << " min: " << bucket[b] << " " << std::string(static_cast<size_t>(bucket[b]), '#') << "\n";
    }
  }
  out << "ended in " << Fixed(kShortestMinutes, 0) << " to " << Fixed(kLongestMinutes, 0) << " minutes: " << InRange()
      << " of " << n;
  // Named, so the traces of the matches that missed can be read next.
  bool firstOut = true;
  for (const Match& m : matches_) {
    // Unfinished matches are left out, as they are already named in the first line.
    if (!m.ended || (m.minutes >= kShortestMinutes && m.minutes <= kLongestMinutes)) continue;
    out << (firstOut ? "; out of range:" : ",") << ' ' << m.name << " (" << Fixed(m.minutes) << " min)";
    firstOut = false;
  }
  out << "\n";
  // Zero for an empty soak, so the averages print as 0.0 instead of dividing by zero.
  const double perMatch = n ? 1.0 / static_cast<double>(n) : 0.0;
  out << "goals: Blue " << blueGoals << " (" << Fixed(blueGoals * perMatch) << " a match), Red " << redGoals << " ("
      << Fixed(redGoals * perMatch) << " a match); wins: Blue " << blueWins << ", Red " << redWins << "\n";
  if (longest)
    out << "longest untouched ball: " << Fixed(longest->longestUntouched) << " s (" << longest->name << "); matches over "
        << Fixed(kStallSeconds, 0) << " s: " << overStall << "\n";
  out << "  (untouched: the ball free in live play, kick-off to goal, with no possession, kick, tackle or save)\n";
  if (blueWinsAtLeast_ || blueWinsAtMost_) {
    out << "Blue wins " << BlueWins() << " of " << n << ", goal";
    if (blueWinsAtLeast_) out << " at least " << Fixed(*blueWinsAtLeast_ * 100.0, 0) << " %";
    if (blueWinsAtMost_) out << (blueWinsAtLeast_ ? " and" : "") << " at most " << Fixed(*blueWinsAtMost_ * 100.0, 0) << " %";
    out << ": " << (WinsMet() ? "met" : "missed") << "\n";
  }
  out << "goal (every match in range, none over " << Fixed(kStallSeconds, 0)
      << " s untouched, all ended" << (blueWinsAtLeast_ || blueWinsAtMost_ ? ", wins in range" : "")
      << "): " << (GoalMet() ? "met" : "missed") << "\n";
  return out.str();
}

}  // namespace soccer
