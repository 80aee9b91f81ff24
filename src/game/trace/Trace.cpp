/*
 * Builds trace events as one-line JSON objects. An event opens the object with the time, the peer
 * and the event name, the chained calls append key and value pairs, and its destructor closes the
 * brace and hands the line to the trace. With tracing off the event holds no trace, so the same
 * chain runs and does nothing. The trace lends its line buffer to one event at a time; an event
 * opened meanwhile builds its text in a string of its own.
 */
#include "game/trace/Trace.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "engine/core/World.h"

namespace soccer {

namespace {

// Length of the UTF-8 sequence starting at s[i], or 0 when it is not one.
size_t Utf8Length(std::string_view s, size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  size_t n = 0;
  uint32_t cp = 0;
  if (b < 0x80) return 1;
  if ((b & 0xE0) == 0xC0) n = 2, cp = b & 0x1F;
  else if ((b & 0xF0) == 0xE0) n = 3, cp = b & 0x0F;
  else if ((b & 0xF8) == 0xF0) n = 4, cp = b & 0x07;
  else return 0;
  // A sequence cut off by the end of the text counts as invalid, which also keeps the loop below
  // inside the view.
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not text.
  static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  // The bytes C0 AF decode to 0x2F, below the 0x80 minimum for two bytes, so they are refused.
  if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

void AppendNumber(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";  // JSON has no infinities
    return;
  }
  char buf[32];
  // Without a precision this gives the shortest text that reads back as the same double. No
  // terminator is written, so r.ptr marks the end.
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, r.ptr);
}

void AppendInt(std::string& out, int64_t value) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, r.ptr);
}

}  // namespace

Trace::Trace(World& world) : world_(world) {}

Trace& Trace::Of(World& world) { return world.Service<Trace>(); }

// Enabled() is asked once per event; an event already open is still written if tracing is switched
// off before it ends.
TraceEvent Trace::Event(std::string_view ev) { return TraceEvent(Enabled() ? this : nullptr, ev); }

void Trace::AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x80) {
      const size_t n = Utf8Length(text, i);
      if (n == 0) {
        out += "\\ufffd";
        ++i;
      } else {
        out.append(text.substr(i, n));
        i += n;
      }
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (u < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", u);
          out += buf;
        } else {
          out += c;
        }
    }
    ++i;
  }
  out += '"';
}

TraceEvent::TraceEvent(Trace* trace, std::string_view ev) : trace_(trace) {
  if (!trace_) return;
  // Only the event that found the buffer free may release it; one that uses its own string leaves
  // the flag to the borrower.
  borrowed_ = !trace_->lineBusy_;
  line_ = borrowed_ ? &trace_->line_ : &own_;
  trace_->lineBusy_ = true;
  std::string& line = *line_;
  line.clear();
  line.reserve(96);
  // Milliseconds are plenty to read a run and keep lines short.
  char t[32];
  const int n = std::snprintf(t, sizeof t, "%.3f", trace_->world_.time().time);
  line += "{\"t\":";
  // snprintf returns a negative value on error and the untruncated length on overflow, so the
  // count is held to 0..31.
  line.append(t, static_cast<size_t>(std::clamp(n, 0, static_cast<int>(sizeof t) - 1)));
  line += ",\"peer\":";
  AppendInt(line, trace_->peer_);
  line += ",\"ev\":";
  Trace::AppendQuoted(line, ev);
}

TraceEvent::TraceEvent(TraceEvent&& other) noexcept
    : trace_(other.trace_), borrowed_(other.borrowed_), own_(std::move(other.own_)) {
  // A string of its own has moved with the event, so the pointer must aim at this object's copy,
  // not the source's.
  line_ = borrowed_ ? other.line_ : &own_;
  // Without a trace the moved-from event's destructor writes nothing, so the line comes out once.
  other.trace_ = nullptr;
  other.line_ = nullptr;
  other.borrowed_ = false;
}

TraceEvent::~TraceEvent() {
  if (!trace_) return;
  *line_ += '}';
  trace_->Write(*line_);
  // Released only after the write, so an event opened during it cannot clear the line.
  if (borrowed_) trace_->lineBusy_ = false;
}

// The comma needs no first-field check, because the constructor has already written three fields.
void TraceEvent::Key(std::string_view key) {
  *line_ += ',';
  Trace::AppendQuoted(*line_, key);
  *line_ += ':';
}

TraceEvent& TraceEvent::Int(std::string_view key, int64_t value) {
  if (trace_) {
    Key(key);
    AppendInt(*line_, value);
  }
  return *this;
}

TraceEvent& TraceEvent::Num(std::string_view key, double value) {
  if (trace_) {
    Key(key);
    AppendNumber(*line_, value);
  }
  return *this;
}

TraceEvent& TraceEvent::Bool(std::string_view key, bool value) {
  if (trace_) {
    Key(key);
    *line_ += value ? "true" : "false";
  }
  return *this;
}

TraceEvent& TraceEvent::Str(std::string_view key, std::string_view value) {
  if (trace_) {
    Key(key);
    Trace::AppendQuoted(*line_, value);
  }
  return *this;
}

TraceEvent& TraceEvent::Null(std::string_view key) {
  if (trace_) {
    Key(key);
    *line_ += "null";
  }
  return *this;
}

TraceEvent& TraceEvent::Ids(std::string_view key, const std::vector<uint32_t>& ids) {
  if (trace_) {
    Key(key);
    *line_ += '[';
    for (size_t i = 0; i < ids.size(); ++i) {
      if (i) *line_ += ',';
      AppendInt(*line_, ids[i]);
    }
    *line_ += ']';
  }
  return *this;
}

// A missing id still writes its key, with null as the value.
TraceEvent& TraceEvent::Obj(std::string_view key, std::optional<uint32_t> id) {
  return id ? Int(key, *id) : Null(key);
}

}  // namespace soccer
