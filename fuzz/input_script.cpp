// libFuzzer target: the headless client's input scripts (--input-script).
// A bad script may only be refused with InputScriptError naming the script
// and a line; an accepted one must hold records in time order with their
// line numbers, and feed the input service without a crash.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "engine/core/World.h"
#include "engine/input/InputService.h"
#include "game/headless/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  soccer::InputScript script;
  try {
    script = soccer::InputScript::Parse(text, "fuzz.jsonl");
  } catch (const soccer::InputScriptError& e) {
    if (std::string_view(e.what()).rfind("fuzz.jsonl:", 0) != 0) std::abort();
    return 0;
  }

  const auto& records = script.Records();
  int lines = 1;
  for (const char c : text) lines += c == '\n';
  double last = 0.0;
  int lastLine = 0;
  for (const soccer::InputScriptRecord& r : records) {
    if (!std::isfinite(r.t) || r.t < last) std::abort();
    if (r.line <= lastLine || r.line > lines) std::abort();
    if (r.MoveDirection && (std::fabs(r.MoveDirection->x) > 1.0f || std::fabs(r.MoveDirection->y) > 1.0f))
      std::abort();
    last = r.t;
    lastLine = r.line;
  }

  soccer::World world;
  world.log().SetEcho(false);
  soccer::InputService& input = world.Service<soccer::InputService>();
  soccer::InputScriptPlayer player(std::move(script));
  // Frames of a tenth of a second, then one at the end of time that must
  // take every record left (a record's time is any finite number).
  for (int frame = 0; frame < 50 && !player.Finished(); ++frame) {
    player.Feed(frame * 0.1, input, nullptr);
    input.BeginFrame();
    if (std::fabs(input.GetAxis("Horizontal")) > 1.0f || std::fabs(input.GetAxis("Vertical")) > 1.0f) std::abort();
  }
  player.Feed(std::numeric_limits<double>::infinity(), input, nullptr);
  if (!player.Finished()) std::abort();
  return 0;
}
