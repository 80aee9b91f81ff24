/*
 * Turns a replay into bytes and back, and moves those bytes to and from disk. Encode serialises
 * frames and events into a body, compresses it and puts a plain header in front; Decode walks the
 * same fields in the same order, so a field added or resized on one side must change on the other.
 * Writer and Reader are the two ends of that layout. Decode rebuilds what is not stored, the pose
 * and event-text offsets, and stops at the first value that breaks a rule. Save and Load wrap the
 * two with file handling.
 */
#include "game/replay/ReplayFile.h"

#include <zstd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "game/replay/ReplayError.h"

namespace soccer {

namespace {

class Writer {
 public:
  void U8(uint8_t v) { out_.push_back(static_cast<char>(v)); }
  // Low byte first whatever the host's own order, since it shifts rather than copying memory:
  // 0x1234 goes out as 34 12. The wider writers build on this one.
  void U16(uint16_t v) {
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
  }
  void U32(uint32_t v) {
    U16(static_cast<uint16_t>(v));
    U16(static_cast<uint16_t>(v >> 16));
  }
  void U64(uint64_t v) {
    U32(static_cast<uint32_t>(v));
    U32(static_cast<uint32_t>(v >> 32));
  }
  void F32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    U32(bits);
  }
  void Bytes(std::string_view s) { out_.append(s); }
  // A short text: its length in one byte (or two), then the bytes.
  void Text8(std::string_view s) {
    U8(static_cast<uint8_t>(s.size()));
    Bytes(s);
  }
  void Text16(std::string_view s) {
    U16(static_cast<uint16_t>(s.size()));
    Bytes(s);
  }
  void Pose(const Replay::Pose& p) {
    U16(p.x);
    U16(p.y);
    U16(p.z);
    U32(p.rotation);
  }
  std::string& Out() { return out_; }

 private:
  std::string out_;
};

// Reads what Writer wrote; any read past the end, and any count past its
// limit, is a ReplayError that says where.
class Reader {
 public:
  // Keeps a view of the data and a reference to the source name, copying neither, so both must
  // outlive the reader.
  Reader(std::string_view data, const std::string& source, const char* part)
      : data_(data), source_(source), part_(part) {}

  uint8_t U8() {
    Need(1);
    return static_cast<uint8_t>(data_[pos_++]);
  }
  uint16_t U16() {
    // The low half is read in its own statement because the operands of | have no fixed evaluation
    // order; reading both in one expression could swap the bytes.
    const uint16_t lo = U8();
    return static_cast<uint16_t>(lo | (U8() << 8));
  }
  uint32_t U32() {
    const uint32_t lo = U16();
    return lo | (static_cast<uint32_t>(U16()) << 16);
  }
  uint64_t U64() {
    const uint64_t lo = U32();
    return lo | (static_cast<uint64_t>(U32()) << 32);
  }
  float F32() {
    const uint32_t bits = U32();
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  }
  std::string_view Bytes(size_t n) {
    Need(n);
    const std::string_view s = data_.substr(pos_, n);
    pos_ += n;
    return s;
  }
  std::string Text(size_t length, size_t most, const char* what) {
    if (length > most) Fail(std::string(what) + " is " + std::to_string(length) + " bytes, more than " +
                            std::to_string(most));
    return std::string(Bytes(length));
  }
  size_t Count(size_t n, size_t most, const char* what) {
    if (n > most) Fail(std::string(what) + " " + std::to_string(n) + " is more than " + std::to_string(most));
    return n;
  }
  Replay::Pose Pose() {
    Replay::Pose p;
    p.x = U16();
    p.y = U16();
    p.z = U16();
    p.rotation = U32();
    return p;
  }
  void SetWhere(std::string where) { where_ = std::move(where); }
  size_t Remaining() const { return data_.size() - pos_; }
  std::string_view Rest() const { return data_.substr(pos_); }
  // Builds the message as source, reason, then the place in brackets when SetWhere gave one, such
  // as "m.replay: truncated: the body ends early (frame 3 of 9)".
  [[noreturn]] void Fail(const std::string& reason) const {
    throw ReplayError(source_ + ": " + reason + (where_.empty() ? "" : " (" + where_ + ")"));
  }

 private:
  void Need(size_t n) const {
    // pos_ never passes the end, so the subtraction cannot wrap; testing pos_ + n instead could
    // overflow for a huge n.
    if (n > data_.size() - pos_) Fail(std::string("truncated: the ") + part_ + " ends early");
  }

  std::string_view data_;
  size_t pos_ = 0;
  const std::string& source_;
  const char* part_;
  std::string where_;
};

// Lays out the part that gets compressed. firstPose and the event offsets are left out, because
// Decode can rebuild them from the counts and lengths.
std::string Body(const Replay& replay) {
  Writer w;
  w.U32(static_cast<uint32_t>(replay.frames.size()));
  for (const Replay::Frame& f : replay.frames) {
    w.F32(f.time);
    w.U8(f.scoreBlue);
    w.U8(f.scoreRed);
    w.Pose(f.ball);
    w.U8(f.poseCount);
    for (const Replay::FootballerPose& p : replay.PosesOf(f)) {
      w.U8(p.footballer);
      w.Pose(p.pose);
      w.U8(p.state);
      w.U16(p.phase);
    }
  }
  w.U32(static_cast<uint32_t>(replay.events.size()));
  for (const Replay::Event& e : replay.events) {
    w.U32(e.frame);
    w.Text16(replay.LineOf(e));
  }
  return std::move(w.Out());
}

}  // namespace

std::string ReplayFile::Encode(const Replay& replay) {
  const std::string body = Body(replay);
  // ZSTD_compressBound gives the worst-case size, so the output cannot run out of room; the string
  // is cut to the real size afterwards.
  std::string packed(ZSTD_compressBound(body.size()), '\0');
  ZSTD_CCtx* cctx = ZSTD_createCCtx();
  ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, 9);
  ZSTD_CCtx_setParameter(cctx, ZSTD_c_checksumFlag, 1);  // damage inside the body shows on reading
  const size_t n = ZSTD_compress2(cctx, packed.data(), packed.size(), body.data(), body.size());
  ZSTD_freeCCtx(cctx);
  if (ZSTD_isError(n)) throw ReplayError(std::string("cannot compress a replay: ") + ZSTD_getErrorName(n));
  packed.resize(n);

  Writer w;
  w.Bytes(std::string_view(kMagic, sizeof kMagic));
  w.U16(kVersion);
  w.U16(replay.frameRate);
  w.U8(static_cast<uint8_t>(replay.footballers.size()));
  for (const Replay::Footballer& f : replay.footballers) {
    w.U32(f.obj);
    // Cut to the length limit Decode enforces, so a long name is shortened instead of making the
    // file unreadable.
    w.Text8(f.name.substr(0, Replay::kMaxNameBytes));
    w.U8(f.team);
    w.U8(f.bot ? 1 : 0);
    // Signed values travel as their 16-bit pattern: -1 is written as 65535 and Decode's cast to
    // int16_t turns it back into -1.
    w.U16(static_cast<uint16_t>(f.hairIndex));
    w.U16(static_cast<uint16_t>(f.glassesIndex));
    w.U16(static_cast<uint16_t>(f.skinColor));
  }
  w.U8(static_cast<uint8_t>(replay.states.size()));
  for (const std::string& s : replay.states) w.Text8(s.substr(0, Replay::kMaxNameBytes));
  // Both sizes go ahead of the body: the packed one exposes a cut or padded file, the unpacked one
  // tells Decode how much to allocate.
  w.U64(body.size());
  w.U64(packed.size());
  w.Bytes(packed);
  return std::move(w.Out());
}

Replay ReplayFile::Decode(std::string_view bytes, const std::string& source) {
  Reader h(bytes, source, "header");
  if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
    h.Fail("not a replay file (no replay header)");
  h.Bytes(sizeof kMagic);
  const uint16_t version = h.U16();
  if (version != kVersion)
    h.Fail("replay version " + std::to_string(version) + " is not " + std::to_string(kVersion) + ", the one this game reads");
  Replay r;
  r.frameRate = h.U16();
  if (r.frameRate == 0 || r.frameRate > 1000) h.Fail("frame rate " + std::to_string(r.frameRate) + " is out of range");
  // This count also bounds the number of poses in a frame and the footballer indices in the body.
  const size_t players = h.Count(h.U8(), Replay::kMaxFootballers, "footballer count");
  r.footballers.resize(players);
  for (Replay::Footballer& f : r.footballers) {
    f.obj = h.U32();
    f.name = h.Text(h.U8(), Replay::kMaxNameBytes, "a footballer's name");
    f.team = h.U8();
    if (f.team > 2) h.Fail("footballer " + f.name + " has team " + std::to_string(f.team));
    f.bot = h.U8() != 0;
    f.hairIndex = static_cast<int16_t>(h.U16());
    f.glassesIndex = static_cast<int16_t>(h.U16());
    f.skinColor = static_cast<int16_t>(h.U16());
  }
  const size_t states = h.Count(h.U8(), Replay::kMaxStates, "animator state count");
  r.states.resize(states);
  for (std::string& s : r.states) s = h.Text(h.U8(), Replay::kMaxNameBytes, "an animator state's name");
  const uint64_t bodySize = h.U64();
  const uint64_t packedSize = h.U64();
  if (bodySize > kMaxBodyBytes) h.Fail("the body's size " + std::to_string(bodySize) + " is past the limit");
  // The packed body must fill the rest of the input exactly. With 100 bytes declared, 90 left is
  // reported as truncated and 110 as 10 bytes too many.
  if (packedSize != h.Remaining())
    h.Fail(packedSize > h.Remaining() ? "truncated: the compressed body is " + std::to_string(h.Remaining()) +
                                            " of " + std::to_string(packedSize) + " bytes"
                                      : "damaged: " + std::to_string(h.Remaining() - packedSize) +
                                            " bytes past the compressed body");
  const std::string_view packed = h.Rest();
  const unsigned long long declared = ZSTD_getFrameContentSize(packed.data(), packed.size());
  if (declared == ZSTD_CONTENTSIZE_ERROR || declared == ZSTD_CONTENTSIZE_UNKNOWN || declared != bodySize)
    h.Fail("damaged: the compressed body does not hold the " + std::to_string(bodySize) + " bytes it should");
  std::string body(bodySize, '\0');
  // The checksum Encode asked for is verified in this call, so altered bytes come back as an error
  // code.
  const size_t got = ZSTD_decompress(body.data(), body.size(), packed.data(), packed.size());
  if (ZSTD_isError(got)) h.Fail(std::string("damaged: the compressed body is broken (") + ZSTD_getErrorName(got) + ")");
  if (got != bodySize) h.Fail("damaged: the body holds " + std::to_string(got) + " bytes, not " + std::to_string(bodySize));

  Reader b(body, source, "body");
  // A frame is at least 18 bytes and an event 6, so a count the body cannot
  // hold is refused before anything is sized for it.
  const size_t frames = b.Count(b.U32(), Replay::kMaxFrames, "frame count");
  if (frames > b.Remaining() / 18) b.Fail("truncated: " + std::to_string(frames) + " frames cannot fit the body");
  r.frames.resize(frames);
  for (size_t i = 0; i < frames; ++i) {
    b.SetWhere("frame " + std::to_string(i + 1) + " of " + std::to_string(frames));
    Replay::Frame& f = r.frames[i];
    f.time = b.F32();
    // Equal times pass, a step back does not: ReplayPlayback::FrameIndex searches the frames by
    // time and needs them in order. The isfinite test is separate because a comparison with NaN is
    // false and would let it through.
    if (!std::isfinite(f.time) || (i > 0 && f.time < r.frames[i - 1].time)) b.Fail("damaged: the frame's time goes back");
    f.scoreBlue = b.U8();
    f.scoreRed = b.U8();
    f.ball = b.Pose();
    const size_t n = b.Count(b.U8(), players, "footballers in a frame");
    // Where the frame's poses begin is the running total so far: frames holding 3 and 2 poses get
    // 0 and 3.
    f.firstPose = static_cast<uint32_t>(r.poses.size());
    f.poseCount = static_cast<uint8_t>(n);
    r.poses.resize(r.poses.size() + n);
    for (Replay::FootballerPose& p : std::span(r.poses).subspan(f.firstPose)) {
      p.footballer = b.U8();
      if (p.footballer >= players) b.Fail("damaged: footballer " + std::to_string(p.footballer) + " is not in the table");
      p.pose = b.Pose();
      p.state = b.U8();
      if (p.state >= states && !(states == 0 && p.state == 0))
        b.Fail("damaged: animator state " + std::to_string(p.state) + " is not in the table");
      p.phase = b.U16();
    }
  }
  // Cleared so that a later failure does not name the last frame.
  b.SetWhere("");
  const size_t events = b.Count(b.U32(), Replay::kMaxEvents, "event count");
  if (events > b.Remaining() / 6) b.Fail("truncated: " + std::to_string(events) + " events cannot fit the body");
  r.events.resize(events);
  for (size_t i = 0; i < events; ++i) {
    b.SetWhere("event " + std::to_string(i + 1) + " of " + std::to_string(events));
    Replay::Event& e = r.events[i];
    e.frame = b.U32();
    // An index equal to the frame count is accepted, so an event may come after the last frame;
    // several events on one frame are fine too.
    if (e.frame > frames || (i > 0 && e.frame < r.events[i - 1].frame)) b.Fail("damaged: the event is out of order");
    const std::string line = b.Text(b.U16(), Replay::kMaxLineBytes, "an event line");
    // Lines are joined with no separator, so offset and length are what mark each one. Lines of 5
    // and 7 bytes get offsets 0 and 5.
    e.offset = static_cast<uint32_t>(r.eventText.size());
    e.length = static_cast<uint32_t>(line.size());
    r.eventText += line;
  }
  b.SetWhere("");
  if (b.Remaining() != 0) b.Fail("damaged: " + std::to_string(b.Remaining()) + " bytes past the events");
  return r;
}

// The temporary name is the full path plus ".part", so it lies in the same folder and the rename
// stays within one file system.
void ReplayFile::Save(const Replay& replay, const std::filesystem::path& path) {
  const std::string bytes = Encode(replay);
  std::filesystem::path part = path;
  part += ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing before the check brings out write errors still waiting in the buffer; the block
    // then closes the file before it is renamed.
    out.flush();
    if (!out) {
      std::error_code ec;
      std::filesystem::remove(part, ec);
      throw ReplayError(path.string() + ": cannot write the replay");
    }
  }
  std::error_code ec;
  std::filesystem::rename(part, path, ec);
  if (ec) {
    std::filesystem::remove(part, ec);
    throw ReplayError(path.string() + ": cannot write the replay (" + ec.message() + ")");
  }
}

// Looks at the size before reading, so an oversized file is refused without being loaded into
// memory. A missing file is caught there too, as file_size sets the error code.
Replay ReplayFile::Load(const std::filesystem::path& path) {
  const std::string source = path.string();
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) throw ReplayError(source + ": is a folder, not a replay file");
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) throw ReplayError(source + ": cannot read the replay (" + ec.message() + ")");
  if (size > kMaxBodyBytes) throw ReplayError(source + ": " + std::to_string(size) + " bytes is too big for a replay");
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw ReplayError(source + ": cannot read the replay");
  return Decode(bytes, source);
}

}  // namespace soccer
