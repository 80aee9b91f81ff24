// libFuzzer target: the data files in data/ and everything that reads them.
// A damaged or hostile file may only ever be refused with DataError (the
// message that names the file and the key); any other exception, a crash or
// undefined behaviour is a finding.
//
// Input: one byte choosing the reader, then the file's text. Readers of two
// files get the fuzzed text for one and the shipped file for the other.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/data/DataError.h"
#include "engine/data/DataFile.h"
#include "engine/data/FloatRange.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "game/arena/ArenaData.h"
#include "game/audio/AudioData.h"
#include "game/bots/BotData.h"
#include "game/input/HudLayoutData.h"
#include "game/player/PlayerTuning.h"
#include "game/progression/CosmeticsData.h"
#include "game/progression/GameSettings.h"
#include "game/progression/LoadoutData.h"

namespace {

using soccer::DataError;
using soccer::DataFile;
using soccer::DataNode;

const DataFile& Shipped(const char* name) {
  // Loaded once per process: they are the same for every input.
  static const DataFile skills = DataFile::Load(SOCCER_DATA_DIR, "skills");
  static const DataFile abilities = DataFile::Load(SOCCER_DATA_DIR, "abilities");
  static const DataFile sounds = DataFile::Load(SOCCER_DATA_DIR, "sounds");
  static const DataFile music = DataFile::Load(SOCCER_DATA_DIR, "music");
  const std::string_view n(name);
  if (n == "skills") return skills;
  if (n == "abilities") return abilities;
  if (n == "sounds") return sounds;
  return music;
}

template <class T>
void TryAs(const DataNode& node) {
  try {
    (void)node.As<T>();
  } catch (const DataError&) {
  }
}

// Every reader a data class may call, on every value of the file.
void Walk(const DataNode& node, int depth) {
  TryAs<int>(node);
  TryAs<float>(node);
  TryAs<bool>(node);
  TryAs<std::string>(node);
  TryAs<soccer::Vector2>(node);
  TryAs<soccer::Vector3>(node);
  TryAs<soccer::Color>(node);
  TryAs<soccer::FloatRange>(node);
  if (depth > 100) return;
  if (node.IsObject()) {
    try {
      node.AllowOnly({"name", "size"});
    } catch (const DataError&) {
    }
    for (const auto& [key, child] : node.Members()) {
      // A member set to null counts as missing, as an optional key left out.
      if (node.Has(key) == child.IsNull() || node.Find(key).has_value() == child.IsNull()) std::abort();
      try {
        (void)node.GetIn(key, -10, 10);
      } catch (const DataError&) {
      }
      try {
        (void)node.GetIn(key, -1.0f, 1.0f, 0.0f);
      } catch (const DataError&) {
      }
      Walk(child, depth + 1);
    }
  } else if (node.IsArray()) {
    const size_t n = node.Size();
    if (node.Elements().size() != n) std::abort();
    for (size_t i = 0; i < n; ++i) Walk(node.At(i), depth + 1);
    try {
      (void)node.At(n);
      std::abort();  // past the end must be refused
    } catch (const DataError&) {
    }
  }
}

void Read(uint8_t which, const DataFile& file) {
  switch (which % 11) {
    case 0: Walk(file.Root(), 0); break;
    case 1: (void)soccer::ArenaData::FromFile(file); break;
    case 2: (void)soccer::BotData::FromFile(file); break;
    case 3: (void)soccer::CosmeticsData::Parse(file); break;
    case 4: (void)soccer::GameSettings::Parse(file); break;
    case 5: (void)soccer::LoadoutData::Parse(file, Shipped("abilities")); break;
    case 6: (void)soccer::LoadoutData::Parse(Shipped("skills"), file); break;
    case 7: (void)soccer::AudioData::Parse(file, Shipped("music")); break;
    case 8: (void)soccer::AudioData::Parse(Shipped("sounds"), file); break;
    case 9: (void)soccer::HudLayoutData::Read(file.Root()); break;
    case 10: (void)soccer::PlayerTuning::FromFile(file); break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  try {
    const DataFile file = DataFile::Parse(text, "data/fuzz.json");
    Read(data[0], file);
  } catch (const DataError& e) {
    // A refusal must say which file it is about.
    if (std::string_view(e.what()).find("data/") == std::string_view::npos) std::abort();
  }
  return 0;
}
