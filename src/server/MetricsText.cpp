/*
 * Renders a status reply as Prometheus text in one pass, with a Writer that appends to a single
 * stream. Metric writes the header lines of a family and Sample its values, so Metric must come
 * before the samples it describes; One does both for a family with a single unlabelled value. The
 * tick histogram is assembled by hand from per-bucket counts.
 */
#include "server/MetricsText.h"

#include <sstream>

namespace soccer {

namespace {

class Writer {
 public:
  void Metric(const char* name, const char* type, const char* help) {
    out_ << "# HELP soccer_server_" << name << ' ' << help << "\n# TYPE soccer_server_" << name << ' ' << type
         << '\n';
  }
  // `labels` goes between the braces as it is, with no escaping, so callers pass finished text
  // such as reason="junk".
  void Sample(const char* name, uint64_t value, const std::string& labels = {}) {
    out_ << "soccer_server_" << name;
    if (!labels.empty()) out_ << '{' << labels << '}';
    out_ << ' ' << value << '\n';
  }
  void One(const char* name, const char* type, const char* help, uint64_t value) {
    Metric(name, type, help);
    Sample(name, value);
  }
  // For values Sample cannot write, as it takes integers only. Text written this way must carry
  // the soccer_server_ prefix itself.
  std::ostringstream& Raw() { return out_; }
  std::string Text() const { return out_.str(); }

 private:
  std::ostringstream out_;
};

}  // namespace

std::string MetricsText(const StatusReplyMsg& status) {
  const ServerFigures& f = status.server;
  Writer w;
  w.One("sessions", "gauge", "Sessions (matches) running on this server.", f.sessions);
  w.One("players", "gauge", "Players in the sessions of this server.", f.players);
  w.One("connections", "gauge", "Client connections, players and operators.", f.connections);
  w.One("draining", "gauge", "1 while the server takes no new sessions before it stops.", status.draining ? 1 : 0);
  w.One("datagrams_received_total", "counter", "Transport packets received from clients.", f.datagramsIn);
  w.One("datagrams_sent_total", "counter", "Transport packets sent to clients.", f.datagramsOut);
  w.One("bytes_received_total", "counter", "Bytes received on the wire, transport headers included.", f.bytesIn);
  w.One("bytes_sent_total", "counter", "Bytes sent on the wire, transport headers included.", f.bytesOut);

  // One header serves all three samples, because the format allows a single TYPE line per metric
  // name.
  w.Metric("dropped_messages_total", "counter", "Client messages dropped by the server, by reason.");
  w.Sample("dropped_messages_total", f.droppedMalformed, "reason=\"malformed\"");
  w.Sample("dropped_messages_total", f.droppedRateLimited, "reason=\"rate_limited\"");
  w.Sample("dropped_messages_total", f.droppedRefused, "reason=\"refused\"");
  w.One("connections_closed_for_abuse_total", "counter", "Connections closed for too many dropped messages.",
        f.closedForAbuse);
  w.Metric("transport_dropped_total", "counter", "Datagrams and handshakes the transport turned away, by reason.");
  w.Sample("transport_dropped_total", f.junkDropped, "reason=\"junk\"");
  w.Sample("transport_dropped_total", f.connectsRefused, "reason=\"connect_refused\"");
  w.Sample("transport_dropped_total", f.handshakesExpired, "reason=\"handshake_expired\"");
  w.One("drains_refused_total", "counter", "Drain requests refused for a missing or wrong admin token.",
        f.drainsRefused);
  w.One("directory_errors_total", "counter", "Failed calls to the shared directory.", f.directoryErrors);

  w.Metric("tick_seconds", "histogram", "Wall time of one server update that ran a relay tick.");
  // Prometheus buckets are cumulative while tickTimeCounts holds separate counts: 3, 5, 2 is
  // written as 3, 8, 10.
  uint64_t cumulative = 0;
  for (size_t i = 0; i < kTickTimeBucketCount; ++i) {
    cumulative += f.tickTimeCounts[i];
    std::ostringstream le;
    // The last bucket has no finite bound, so its label is +Inf and kTickTimeBuckets is not read
    // for it.
    if (i + 1 < kTickTimeBucketCount)
      le << kTickTimeBuckets[i];
    else
      le << "+Inf";
    w.Sample("tick_seconds_bucket", cumulative, "le=\"" + le.str() + "\"");
  }
  // Converted from microseconds to the seconds the metric's name promises: 2500000 becomes 2.5.
  w.Raw() << "soccer_server_tick_seconds_sum " << static_cast<double>(f.tickTimeSumMicros) / 1e6 << '\n';
  // By now this is the total of all buckets, so the count equals the +Inf bucket, as the format
  // requires.
  w.Sample("tick_seconds_count", cumulative);
  return w.Text();
}

}  // namespace soccer
