#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace soccer {

class Trace;
class World;

// One trace line being written. Fields go out in the order they are added,
// after "t", "peer" and "ev"; the line is emitted when the builder goes out
// of scope, so a whole event is one statement:
//
//   Trace::Of(world).Event("kickoff").Str("text", kickOfftext->text);
//
// An event of a trace without a sink writes nothing and costs a branch.
class TraceEvent {
 public:
  TraceEvent(TraceEvent&& other) noexcept;
  TraceEvent(const TraceEvent&) = delete;
  TraceEvent& operator=(const TraceEvent&) = delete;
  TraceEvent& operator=(TraceEvent&&) = delete;
  ~TraceEvent();

  TraceEvent& Int(std::string_view key, int64_t value);
  TraceEvent& Num(std::string_view key, double value);
  TraceEvent& Bool(std::string_view key, bool value);
  TraceEvent& Str(std::string_view key, std::string_view value);
  TraceEvent& Null(std::string_view key);
  // An object id, or null for none.
  TraceEvent& Obj(std::string_view key, std::optional<uint32_t> id);
  // A list of object ids, as a JSON array.
  TraceEvent& Ids(std::string_view key, const std::vector<uint32_t>& ids);

 private:
  friend class Trace;
  TraceEvent(Trace* trace, std::string_view ev);
  void Key(std::string_view key);

  Trace* trace_;  // null: inactive
  // The trace's own line buffer (reused from line to line); while another
  // event holds it, own_.
  std::string* line_ = nullptr;
  bool borrowed_ = false;
  std::string own_;
};

// The headless run's record of what this peer saw: JSON lines, one event a
// line, each with "t" (the World's simulated seconds), "peer" (the local
// player, 0 outside a session) and "ev". Separate from the log; tests,
// benchmarks and people read it. docs/TRACE.md lists the events.
// world.Service<Trace>(); off until a sink is set.
class Trace {
 public:
  using Sink = std::function<void(const std::string& line)>;

  explicit Trace(World& world);

  static Trace& Of(World& world);

  void SetSink(Sink sink) { sink_ = std::move(sink); }
  // Also handed every line, once a sink is set; the sink's owner does not
  // replace it (a benchmark marks the phases of a match by it).
  void SetWatcher(Sink watcher) { watcher_ = std::move(watcher); }
  bool Enabled() const { return static_cast<bool>(sink_); }
  void SetPeer(int peer) { peer_ = peer; }
  int Peer() const { return peer_; }

  TraceEvent Event(std::string_view ev);

  // JSON string escaping (quotes included); bytes that are not UTF-8 become U+FFFD.
  static void AppendQuoted(std::string& out, std::string_view text);

 private:
  friend class TraceEvent;
  void Write(const std::string& line) {
    sink_(line);
    if (watcher_) watcher_(line);
  }

  World& world_;
  std::string line_;  // the line being built, kept so that writing one allocates nothing
  bool lineBusy_ = false;
  Sink sink_;
  Sink watcher_;
  int peer_ = 0;
};

}  // namespace soccer
