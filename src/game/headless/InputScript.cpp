/*
 * Turns JSON lines into timed input records and plays them into the input service. Load reads a
 * file and hands the text to Parse, which throws at the first line it cannot use, so a caller gets
 * a whole script or none. InputScriptPlayer then walks the records with one cursor that only moves
 * forward, and Apply turns the fields of each due record into axis, button, key and look changes.
 * This rests on the time order that Parse enforces, because Feed stops at the first record that is
 * not due yet.
 */
#include "game/headless/InputScript.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/input/InputService.h"
#include "game/input/PlayerInput.h"

namespace soccer {

namespace {

// Gives messages the form "name:line: what", as in "run.jsonl:3: bad JSON: ...". Since it does not
// return, the code after a failed check may rely on what was checked.
[[noreturn]] void Fail(const std::string& name, int line, const std::string& what) {
  throw InputScriptError(name + ":" + std::to_string(line) + ": " + what);
}

// The limit holds for each component on its own and is inclusive, so with a limit of 1 the pair
// [1, 1] passes although its length is about 1.41.
Vector2 ReadVector(const nlohmann::json& v, const std::string& key, const std::string& name, int line,
                   float limit) {
  if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
    Fail(name, line, "\"" + key + "\" must be an array of 2 numbers");
  // Read as double and checked before narrowing: a value such as 1e300 does not fit a float and
  // has to be refused first.
  const double x = v[0].get<double>(), y = v[1].get<double>();
  if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > limit || std::fabs(y) > limit)
    Fail(name, line, "\"" + key + "\" must hold numbers within ±" + std::to_string(static_cast<int>(limit)));
  return {static_cast<float>(x), static_cast<float>(y)};
}

bool ReadBool(const nlohmann::json& v, const std::string& key, const std::string& name, int line) {
  if (!v.is_boolean()) Fail(name, line, "\"" + key + "\" must be true or false");
  return v.get<bool>();
}

// Both changes happen within one call, with no frame in between, and the key ends up released even
// if it was held before.
void Tap(InputService& in, KeyCode key) {
  in.SetKey(key, true);
  in.SetKey(key, false);
}

}  // namespace

InputScript InputScript::Load(const std::filesystem::path& file) {
  // A folder opens as a stream that reads nothing, which would pass for an empty script.
  std::error_code ec;
  // With the error code this call does not throw: for a missing file it returns false, and the
  // failed open below reports it.
  if (std::filesystem::is_directory(file, ec)) throw InputScriptError(file.string() + ": is a folder, not a script");
  std::ifstream in(file, std::ios::binary);
  if (!in) throw InputScriptError(file.string() + ": cannot be read");
  std::string text;
  char buf[65536];
  // The last block is usually short, which makes read() fail though bytes arrived, so gcount()
  // decides as well. A file of 100000 bytes gives 65536, then 34464, then 0, which ends the loop.
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    text.append(buf, static_cast<size_t>(in.gcount()));
    // Checked after each block, so an oversized file is given up at most one block past the limit
    // instead of being read whole.
    if (text.size() > kMaxBytes) throw InputScriptError(file.string() + ": larger than 16 MiB");
  }
  // Reaching the end sets the eof and fail bits but not the bad bit, so only a real read error
  // gets here.
  if (in.bad()) throw InputScriptError(file.string() + ": cannot be read");
  return Parse(text, file.string());
}

InputScript InputScript::Parse(std::string_view text, const std::string& name) {
  InputScript script;
  int lineNo = 0;
  size_t pos = 0;
  // "<=" lets pos equal the size, which happens after a final newline: for "a\n" the second round
  // sees an empty line at position 2 and breaks. An empty text ends the same way, with no records.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    // Blank and comment lines count too, so the number in an error matches the one an editor
    // shows.
    ++lineNo;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    // A '#' starts a comment only as the first character after the indent; behind a JSON object it
    // makes the line bad JSON.
    if (line.empty() || line.front() == '#') {
      if (end == text.size()) break;
      continue;
    }
    nlohmann::json j;
    try {
      j = nlohmann::json::parse(line);
    } catch (const nlohmann::json::exception& e) {
      Fail(name, lineNo, std::string("bad JSON: ") + e.what());
    }
    if (!j.is_object()) Fail(name, lineNo, "each line must be one JSON object");
    // Held controls are optionals, so an absent field leaves the control alone while false
    // releases it. For the plain bool fields absent and false are the same.
    InputScriptRecord r;
    r.line = lineNo;
    if (!j.contains("t") || !j["t"].is_number()) Fail(name, lineNo, "\"t\" (seconds) is missing");
    r.t = j["t"].get<double>();
    if (!std::isfinite(r.t) || r.t < 0.0) Fail(name, lineNo, "\"t\" must be a time of 0 s or later");
    // Equal times are allowed, and such records are applied in the order of the file.
    if (!script.records_.empty() && r.t < script.records_.back().t)
      Fail(name, lineNo, "\"t\" goes back in time");
    // An unknown key is an error rather than skipped, so a misspelt control cannot drop out of a
    // run unnoticed. A new field needs a branch here and its use in Apply.
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& key = it.key();
      const nlohmann::json& v = it.value();
      if (key == "t") continue;
      if (key == "MoveDirection") r.MoveDirection = ReadVector(v, key, name, lineNo, 1.0f);
      else if (key == "LookRotation") r.LookRotation = ReadVector(v, key, name, lineNo, 100000.0f);
      else if (key == "LookRotationDelta") r.LookRotationDelta = ReadVector(v, key, name, lineNo, 3600.0f);
      else if (key == "MouseMovement") r.MouseMovement = ReadVector(v, key, name, lineNo, 100000.0f);
      else if (key == "SpaceHold") r.SpaceHold = ReadBool(v, key, name, lineNo);
      else if (key == "RightClick") r.RightClick = ReadBool(v, key, name, lineNo);
      else if (key == "LeftClick") r.LeftClick = ReadBool(v, key, name, lineNo);
      else if (key == "QHold") r.QHold = ReadBool(v, key, name, lineNo);
      else if (key == "EHold") r.EHold = ReadBool(v, key, name, lineNo);
      else if (key == "XHold") r.XHold = ReadBool(v, key, name, lineNo);
      else if (key == "CTRLPress") r.CTRLPress = ReadBool(v, key, name, lineNo);
      else if (key == "Shift") r.Shift = ReadBool(v, key, name, lineNo);
      else if (key == "RPress") r.RPress = ReadBool(v, key, name, lineNo);
      else if (key == "FPress") r.FPress = ReadBool(v, key, name, lineNo);
      else if (key == "GPress") r.GPress = ReadBool(v, key, name, lineNo);
      else if (key == "A1") r.A1 = ReadBool(v, key, name, lineNo);
      else if (key == "A2") r.A2 = ReadBool(v, key, name, lineNo);
      else if (key == "A3") r.A3 = ReadBool(v, key, name, lineNo);
      else if (key == "LeftClickUp") r.LeftClickUp = ReadBool(v, key, name, lineNo);
      else if (key == "RightClickUp") r.RightClickUp = ReadBool(v, key, name, lineNo);
      else Fail(name, lineNo, "\"" + key + "\" is not a field of the input record");
    }
    // Tested before the push, so a script of exactly kMaxRecords records still loads.
    if (script.records_.size() >= kMaxRecords) Fail(name, lineNo, "more than a million records");
    script.records_.push_back(std::move(r));
    if (end == text.size()) break;
  }
  return script;
}

// One call may apply several records: with times 0.010 and 0.015 and a frame at 0.016 both go in,
// and where they set the same held control the later one stands.
void InputScriptPlayer::Feed(double now, InputService& input, PlayerInput* local) {
  const auto& records = script_.Records();
  while (next_ < records.size() && records[next_].t <= now) Apply(records[next_++], input, local);
}

void InputScriptPlayer::Apply(const InputScriptRecord& r, InputService& in, PlayerInput* local) {
  if (r.MoveDirection) {
    in.SetAxis("Horizontal", r.MoveDirection->x);
    in.SetAxis("Vertical", r.MoveDirection->y);
  }
  // Without a local footballer only the look fields are lost. The record still counts as played,
  // so they are not made up for later.
  if (local) {
    GameplayInput& record = local->Record();
    if (r.LookRotation) record.LookRotation = PlayerInput::ClampLookRotation(*r.LookRotation);
    if (r.LookRotationDelta) {
      record.LookRotationDelta = *r.LookRotationDelta;
      // Runs after LookRotation is set, so a record with both turns from the new angle: [0, 30]
      // with a delta of [0, 10] gives [0, 40] before clamping.
      record.LookRotation = PlayerInput::ClampLookRotation(record.LookRotation + *r.LookRotationDelta);
    }
  }
  if (r.MouseMovement) in.AddMouseMovement(*r.MouseMovement);
  if (r.SpaceHold) in.SetButton("Jump", *r.SpaceHold);
  if (r.QHold) in.SetKey(KeyCode::Q, *r.QHold);
  if (r.EHold) in.SetKey(KeyCode::E, *r.EHold);
  if (r.XHold) in.SetKey(KeyCode::X, *r.XHold);
  // The held flag is stored along with the press, because the LeftClickUp step below needs it.
  // LeftClick and LeftClickUp both true in one record therefore make one click, not two.
  if (r.LeftClick) in.SetButton("Fire1", fire1Held_ = *r.LeftClick);
  if (r.RightClick) in.SetButton("Fire2", fire2Held_ = *r.RightClick);
  // A release of a held button lets it go; otherwise it is a whole click.
  if (r.LeftClickUp) {
    if (!fire1Held_) in.SetButton("Fire1", true);
    in.SetButton("Fire1", fire1Held_ = false);
  }
  if (r.RightClickUp) {
    if (!fire2Held_) in.SetButton("Fire2", true);
    in.SetButton("Fire2", fire2Held_ = false);
  }
  // CTRLPress taps the C key, whatever its name suggests. A false in any of these fields does
  // nothing, since a tap has no held state to release.
  if (r.CTRLPress) Tap(in, KeyCode::C);
  if (r.Shift) Tap(in, KeyCode::LeftShift);
  if (r.RPress) Tap(in, KeyCode::R);
  if (r.FPress) Tap(in, KeyCode::F);
  if (r.GPress) Tap(in, KeyCode::G);
  if (r.A1) Tap(in, KeyCode::Alpha1);
  if (r.A2) Tap(in, KeyCode::Alpha2);
  if (r.A3) Tap(in, KeyCode::Alpha3);
}

}  // namespace soccer
