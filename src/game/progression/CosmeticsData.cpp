/*
 * Reads the cosmetics data file into a CosmeticsData value and refuses it at the first fault. Load
 * fetches the file and Parse walks its sections in turn, using the helpers above it for names,
 * head shapes and list lengths. The helpers rely on Fail not returning: the code after a failed
 * check uses the value as if it were valid.
 */
#include "game/progression/CosmeticsData.h"

#include <set>

#include "engine/data/DataFile.h"
#include "engine/math/Vector3.h"

namespace soccer {

namespace {

// The default selection is the first three celebrations, and bots wear
// glasses 0 to 3: the lists must be at least that long.
constexpr size_t kMinCelebrations = 3;
constexpr size_t kMinGlasses = 4;
// One upper limit for all four lists; only the lower limit differs between them.
constexpr size_t kMaxItems = 64;

std::string RequiredName(const DataNode& item, std::string_view key) {
  const std::string name = item.Get<std::string>(key);
  if (name.empty()) item[key].Fail("must not be empty");
  if (name.find(',') != std::string::npos) item[key].Fail("must not contain \",\"");
  return name;
}

// Takes the whole hairstyle or glasses entry and reads its "mesh" child, so both kinds share the
// same shape rules.
CosmeticsData::HeadPart ReadPart(const DataNode& item) {
  const DataNode m = item["mesh"];
  m.AllowOnly({"primitive", "position", "scale"});
  const auto primitive = PrimitiveMesh::Parse(m.Get<std::string>("primitive"));
  if (!primitive) m["primitive"].Fail("must be a primitive: Box, Sphere, Capsule, Cylinder, Plane, Quad or Cone");
  const Vector3 position = m.Get<Vector3>("position");
  const Vector3 scale = m.Get<Vector3>("scale");
  // Hair and glasses stay near the head: a typo like 40 for 0.40 would put them across the pitch.
  const auto within = [](const Vector3& v, float lo, float hi) {
    // Both ends are allowed, so a position of exactly 1 passes. A NaN fails every comparison and
    // is refused as well.
    return v.x >= lo && v.x <= hi && v.y >= lo && v.y <= hi && v.z >= lo && v.z <= hi;
  };
  if (!within(position, -1.0f, 1.0f)) m["position"].Fail("must stay within 1 of the head");
  if (!within(scale, 0.01f, 2.0f)) m["scale"].Fail("must be from 0.01 to 2 on each axis");
  return {*primitive, position, scale};
}

void CheckCount(const DataNode& list, size_t min) {
  if (list.Size() < min || list.Size() > kMaxItems)
    list.Fail("must hold " + std::to_string(min) + " to " + std::to_string(kMaxItems) + " entries");
}

}  // namespace

CosmeticsData CosmeticsData::Load(World& world) { return Parse(DataFile::Load(world, "cosmetics")); }

CosmeticsData CosmeticsData::Parse(const DataFile& file) {
  const DataNode root = file.Root();
  // AllowOnly is called on the root and on each nested object, so a misspelt key is reported
  // instead of being ignored.
  root.AllowOnly({"hairstyles", "skinPalette", "glasses", "celebrations", "kits"});
  CosmeticsData out;

  const DataNode hair = root["hairstyles"];
  CheckCount(hair, 1);
  std::set<std::string> hairNames;
  for (const DataNode& h : hair.Elements()) {
    h.AllowOnly({"name", "mesh", "price", "description"});
    Hairstyle style{RequiredName(h, "name"), ReadPart(h), h.GetIn<int>("price", 0, 1000000),
                    h.Get<std::string>("description", "")};
    // The set keeps its own copy of the name, which lets the style be moved into the list
    // afterwards. Names are compared exactly, so two that differ only in case count as different.
    if (!hairNames.insert(style.name).second) h["name"].Fail("repeats another hairstyle's name");
    out.hairstyles.push_back(std::move(style));
  }

  const DataNode skin = root["skinPalette"];
  CheckCount(skin, 1);
  for (const DataNode& c : skin.Elements()) out.skinPalette.push_back(c.As<Color>());

  const DataNode glasses = root["glasses"];
  CheckCount(glasses, kMinGlasses);
  std::set<std::string> glassesNames;
  for (const DataNode& g : glasses.Elements()) {
    g.AllowOnly({"name", "mesh", "unlock"});
    Glasses pair{RequiredName(g, "name"), ReadPart(g), UnlockOffer::Read(g)};
    if (!glassesNames.insert(pair.name).second) g["name"].Fail("repeats another pair's name");
    out.glasses.push_back(std::move(pair));
  }

  const DataNode celebrations = root["celebrations"];
  CheckCount(celebrations, kMinCelebrations);
  std::set<std::string> states;
  // Goes by index because the position matters: entries 0, 1 and 2 must be unlocked, while entry 3
  // and later may carry an offer.
  for (size_t i = 0; i < celebrations.Size(); ++i) {
    const DataNode c = celebrations.At(i);
    c.AllowOnly({"state", "unlock"});
    Celebration celebration{RequiredName(c, "state"), UnlockOffer::Read(c)};
    if (!states.insert(celebration.state).second) c["state"].Fail("repeats another celebration");
    // A first launch chooses the first three: they must be free.
    if (i < kMinCelebrations && celebration.unlock.locked) c["unlock"].Fail("must be absent on the first three");
    out.celebrations.push_back(std::move(celebration));
  }

  const DataNode kits = root["kits"];
  kits.AllowOnly({"white", "darkWhite", "red", "redDark", "blue", "blueDark"});
  // Filled by position, so the order must match the fields of Kits. All six are colours, and the
  // compiler would not notice two of them exchanged.
  out.kits = {kits.Get<Color>("white"), kits.Get<Color>("darkWhite"), kits.Get<Color>("red"),
              kits.Get<Color>("redDark"), kits.Get<Color>("blue"),      kits.Get<Color>("blueDark")};
  return out;
}

}  // namespace soccer
