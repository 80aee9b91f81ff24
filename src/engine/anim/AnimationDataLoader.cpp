/*
 * Turns one JSON text into an AnimationData of rigs and controllers, or throws a DataError naming
 * the file label and the key at fault. The text passes a size check, a depth check and a parse
 * that watches for repeated keys before any of it is interpreted. Rigs are built first because
 * controllers look them up by name. Inside a controller the order is bones, parameters, clips,
 * mirrored clips, layers with their states, transitions and celebrations, and each step resolves
 * names against what the earlier ones stored. One Reader goes through all the parse functions and
 * holds only the label; the key path travels as an argument.
 */
#include "engine/anim/AnimationDataLoader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <span>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/data/DataError.h"
#include "engine/data/JsonLimits.h"

namespace soccer {

namespace {

using Json = nlohmann::ordered_json;

// An empty path yields the bare key, so a top-level fault reads "rigs" and not ".rigs"; deeper
// ones read like "controllers.Player.layers".
std::string Join(const std::string& path, std::string_view key) {
  return path.empty() ? std::string(key) : path + "." + std::string(key);
}

std::string Index(const std::string& path, size_t i) { return path + "[" + std::to_string(i) + "]"; }

// Reads typed values out of the document; every fault names the file and the key.
class Reader {
 public:
  // The label is copied, so the caller's view need not outlive the Reader.
  explicit Reader(std::string_view file) : file_(file) {}

  // Being noreturn, this lets callers go on after a failed check without an else branch, and lets
  // ParseParameterType end in a Fail with no return value.
  [[noreturn]] void Fail(const std::string& key, const std::string& what) const {
    throw DataError(file_ + ": key \"" + key + "\" " + what);
  }

  // Lets callers write the allowed keys as a braced list. It forwards to the span overload, which
  // is also called directly with kClipKeys.
  void Only(const Json& obj, const std::string& path, std::initializer_list<std::string_view> allowed) const {
    Only(obj, path, std::span<const std::string_view>(allowed.begin(), allowed.size()));
  }
  // The value must already be known to be an object, since iterators over other JSON values have
  // no key(). Callers run Object on it first, in the same function or in an earlier pass.
  void Only(const Json& obj, const std::string& path, std::span<const std::string_view> allowed) const {
    for (auto it = obj.begin(); it != obj.end(); ++it)
      if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end())
        Fail(Join(path, it.key()), "is not a known key here");
  }

  const Json& Object(const Json& j, const std::string& path) const {
    if (!j.is_object()) Fail(path, "must be an object");
    return j;
  }
  const Json& Array(const Json& j, const std::string& path) const {
    if (!j.is_array()) Fail(path, "must be an array");
    return j;
  }
  // Accepts whole and fractional JSON numbers. The limit is tested on the double, before
  // narrowing, so the float can't overflow to infinity; 1e6 itself still passes.
  float Number(const Json& j, const std::string& path) const {
    if (!j.is_number()) Fail(path, "must be a number");
    const double v = j.get<double>();
    if (!std::isfinite(v) || std::fabs(v) > 1e6) Fail(path, "must be a finite number of sensible size");
    return static_cast<float>(v);
  }
  // Both ends are allowed. The comparison uses the value already rounded to float, so a key at 0.7
  // in a clip of length 0.7 rounds the same way as the length and counts as exactly at the end.
  float Number(const Json& j, const std::string& path, float lo, float hi) const {
    const float v = Number(j, path);
    if (v < lo || v > hi) Fail(path, "must be between " + Format(lo) + " and " + Format(hi));
    return v;
  }
  // Looks at how the number is written: 3 passes, while 3.0 is a floating-point value in JSON
  // terms and is refused.
  int Integer(const Json& j, const std::string& path) const {
    if (!j.is_number_integer()) Fail(path, "must be a whole number");
    const long long v = j.get<long long>();
    if (v < -1000000 || v > 1000000) Fail(path, "must be a whole number of sensible size");
    return static_cast<int>(v);
  }
  bool Bool(const Json& j, const std::string& path) const {
    if (!j.is_boolean()) Fail(path, "must be true or false");
    return j.get<bool>();
  }
  // The limit counts bytes, not characters, so names with non-ASCII letters reach it sooner. Text
  // below differs in allowing an empty string and up to 256 bytes.
  std::string Name(const Json& j, const std::string& path) const {
    if (!j.is_string()) Fail(path, "must be a string");
    std::string s = j.get<std::string>();
    if (s.empty() || s.size() > 64) Fail(path, "must be a name of 1 to 64 bytes");
    return s;
  }
  std::string Text(const Json& j, const std::string& path) const {
    if (!j.is_string()) Fail(path, "must be a string");
    std::string s = j.get<std::string>();
    if (s.size() > 256) Fail(path, "must be at most 256 bytes");
    return s;
  }
  Vector3 Vec3(const Json& j, const std::string& path) const {
    if (!j.is_array() || j.size() != 3) Fail(path, "must be an array of 3 numbers");
    // Braced initialisers are evaluated left to right, so with several bad components the first
    // one is reported, with its own index.
    return {Number(j[0], Index(path, 0)), Number(j[1], Index(path, 1)), Number(j[2], Index(path, 2))};
  }
  Vector2 Vec2(const Json& j, const std::string& path) const {
    if (!j.is_array() || j.size() != 2) Fail(path, "must be an array of 2 numbers");
    return {Number(j[0], Index(path, 0)), Number(j[1], Index(path, 1))};
  }

 private:
  // Streaming drops trailing zeros, so a bound of 600 appears in messages as "600" rather than
  // "600.000000".
  static std::string Format(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
  }
  std::string file_;
};

// --- rigs ---

std::shared_ptr<const AnimationRig> ParseRig(const Reader& r, const Json& j, const std::string& path,
                                             const std::string& name) {
  // Bones are appended in file order and a parent is searched only among those already stored.
  // Every parent index is therefore smaller than its child's, which rules out cycles and lets a
  // rig be walked front to back with parents first.
  r.Object(j, path);
  r.Only(j, path, {"bones"});
  if (!j.contains("bones")) r.Fail(Join(path, "bones"), "is missing");
  const std::string bonesPath = Join(path, "bones");
  const Json& bones = r.Array(j["bones"], bonesPath);
  if (bones.empty()) r.Fail(bonesPath, "must list at least one bone");
  auto rig = std::make_shared<AnimationRig>();
  rig->name = name;
  for (size_t i = 0; i < bones.size(); ++i) {
    const std::string bp = Index(bonesPath, i);
    const Json& b = r.Object(bones[i], bp);
    r.Only(b, bp, {"name", "parent", "position", "rotation", "box"});
    AnimationRig::Bone bone;
    if (!b.contains("name")) r.Fail(Join(bp, "name"), "is missing");
    bone.name = r.Name(b["name"], Join(bp, "name"));
    // Runs before the bone is appended, so it compares only with earlier bones. Unique names are
    // what make a name lookup give a single index.
    if (rig->FindBone(bone.name) >= 0) r.Fail(Join(bp, "name"), "repeats the bone \"" + bone.name + "\"");
    // A missing parent and an empty string both leave the bone's default parent in place. The
    // empty string has to be caught here because Name would refuse it.
    if (b.contains("parent") && !(b["parent"].is_string() && b["parent"].get<std::string>().empty())) {
      const std::string parent = r.Name(b["parent"], Join(bp, "parent"));
      // With "Hips" stored at 0, a bone whose parent is "Hips" gets 0. A bone naming itself or a
      // later bone finds nothing and fails.
      bone.parent = rig->FindBone(parent);
      if (bone.parent < 0) r.Fail(Join(bp, "parent"), "names no bone listed before it (\"" + parent + "\")");
    }
    if (b.contains("position")) bone.position = r.Vec3(b["position"], Join(bp, "position"));
    if (b.contains("rotation")) bone.rotation = Quaternion::Euler(r.Vec3(b["rotation"], Join(bp, "rotation")));
    if (b.contains("box")) {
      const std::string xp = Join(bp, "box");
      const Json& box = r.Object(b["box"], xp);
      r.Only(box, xp, {"size", "center", "material"});
      if (!box.contains("size")) r.Fail(Join(xp, "size"), "is missing");
      // The box is optional, but once given it must have a size above zero on each axis; center
      // and material keep the bone's defaults when left out.
      bone.hasBox = true;
      bone.boxSize = r.Vec3(box["size"], Join(xp, "size"));
      if (bone.boxSize.x <= 0 || bone.boxSize.y <= 0 || bone.boxSize.z <= 0)
        r.Fail(Join(xp, "size"), "must be positive on every axis");
      if (box.contains("center")) bone.boxCenter = r.Vec3(box["center"], Join(xp, "center"));
      if (box.contains("material")) bone.material = r.Name(box["material"], Join(xp, "material"));
    }
    rig->bones.push_back(std::move(bone));
  }
  return rig;
}

// --- clips ---

constexpr std::array<std::string_view, 7> kClipKeys = {"length", "loop", "rootMotion", "events",
                                                       "rotations", "positions", "mirror"};

// Tells whether a state carries its own motion. One key is enough: a state with only "loop" counts
// as an inline clip and then fails in ParseClip for lack of "length", while "mirror" alone is a
// complete definition.
bool HasClipKeys(const Json& j) {
  for (std::string_view k : kClipKeys)
    if (j.contains(k)) return true;
  return false;
}

// Bone names resolve against the rig; a controller without a rig collects them.
struct BoneTable {
  // Null when the controller names no rig. That decides whether an unknown bone name is an error
  // or a new bone.
  const AnimationRig* rig = nullptr;
  // The controller's own bone list, not owned here; positions in it are the bone indices stored in
  // the tracks.
  std::vector<std::string>* bones = nullptr;

  // Although const, this can grow the list, since only the pointer is const. Without a rig and
  // with "Hips" at 0, the first "ArmL" is appended and gets 1, and later ones find 1 again.
  // Entries are only appended, so indices already handed out stay valid.
  int Resolve(const Reader& r, const std::string& name, const std::string& path) const {
    auto it = std::find(bones->begin(), bones->end(), name);
    if (it != bones->end()) return static_cast<int>(it - bones->begin());
    if (rig) r.Fail(path, "names no bone of rig \"" + rig->name + "\"");
    bones->push_back(name);
    return static_cast<int>(bones->size() - 1);
  }
};

// Reads a list of [time, x, y, z] into keys, with `make` turning the three numbers into the key's
// value. Times lie in 0 to length and rise strictly, which gives the sampling code a positive step
// between neighbouring keys. An empty list is refused, so a parsed curve has a first key.
template <class Key, class Make>
std::vector<Key> ParseKeys(const Reader& r, const Json& j, const std::string& path, float length, bool loop, Make make) {
  const Json& arr = r.Array(j, path);
  if (arr.empty()) r.Fail(path, "must hold at least one key");
  std::vector<Key> keys;
  for (size_t i = 0; i < arr.size(); ++i) {
    const std::string kp = Index(path, i);
    if (!arr[i].is_array() || arr[i].size() != 4) r.Fail(kp, "must be [time, x, y, z]");
    const float t = r.Number(arr[i][0], Index(kp, 0), 0.0f, length);
    if (!keys.empty() && t <= keys.back().time) r.Fail(kp, "must come after the key before it");
    const Vector3 v{r.Number(arr[i][1], Index(kp, 1)), r.Number(arr[i][2], Index(kp, 2)),
                    r.Number(arr[i][3], Index(kp, 3))};
    keys.push_back({t, make(v)});
  }
  // A loop wraps to its first key by itself; a closing key at the very end
  // would make a zero-length step.
  if (loop && keys.size() > 1 && keys.back().time >= length) {
    // The key at the start wins: in a 1 second loop, keys at 0, 0.5 and 1 become 0 and 0.5, and
    // the closing value is dropped even if it differs from the first.
    if (keys.front().time <= 0.0f) {
      keys.pop_back();
    } else {
      // With no key at the start, the closing key moves there, since both moments are the same
      // point of the loop: keys at 0.3 and 1 become 0 and 0.3. It is copied before pop_back, which
      // would end the life of a referenced element.
      Key last = keys.back();
      keys.pop_back();
      last.time = 0.0f;
      keys.insert(keys.begin(), last);
    }
  }
  return keys;
}

// Builds a clip from its own object or from a state that holds clip keys. Unknown keys are not
// checked here because the two places allow different sets; the callers do that. Resolving bone
// names may extend the controller's bone list.
std::unique_ptr<AnimationClip> ParseClip(const Reader& r, const Json& j, const std::string& path,
                                         const std::string& name, const BoneTable& bones) {
  r.Object(j, path);
  auto clip = std::make_unique<AnimationClip>();
  clip->name = name;
  if (!j.contains("length")) r.Fail(Join(path, "length"), "is missing");
  // The range admits 0, so the next check sets the real minimum: 0.005 passes here and fails
  // there. Wrapping a looping clip and placing an exit both divide by this length, so it must not
  // be zero.
  clip->length = r.Number(j["length"], Join(path, "length"), 0.0f, 600.0f);
  if (clip->length < 0.01f) r.Fail(Join(path, "length"), "must be at least 0.01 seconds");
  if (j.contains("loop")) clip->loop = r.Bool(j["loop"], Join(path, "loop"));
  const float length = clip->length;

  if (j.contains("rootMotion")) {
    const std::string rp = Join(path, "rootMotion");
    const Json& rm = j["rootMotion"];
    // Three plain numbers mean one constant velocity, stored as a single key that RootVelocityAt
    // holds for the whole clip. Testing the first element is needed because a list of exactly
    // three keys also has size 3, but its elements are arrays.
    if (rm.is_array() && rm.size() == 3 && rm[0].is_number()) {
      clip->rootVelocity.push_back({0.0f, r.Vec3(rm, rp)});
    } else {
      // Loop is passed as false even for a looping clip. Velocities are held after the last key,
      // not joined back to the first, so a key at the very end matters: with keys at 0 and 1 in a
      // 1 second loop, dropping the second would leave the first velocity constant throughout.
      for (const auto& k : ParseKeys<AnimationClip::VelocityKey>(r, rm, rp, length, false,
                                                                 [](const Vector3& v) { return v; }))
        clip->rootVelocity.push_back(k);
    }
  }

  if (j.contains("events")) {
    const std::string ep = Join(path, "events");
    const Json& events = r.Array(j["events"], ep);
    for (size_t i = 0; i < events.size(); ++i) {
      const std::string p = Index(ep, i);
      const Json& e = r.Object(events[i], p);
      r.Only(e, p, {"time", "function", "float", "int", "string"});
      ClipEvent event;
      if (!e.contains("time")) r.Fail(Join(p, "time"), "is missing");
      if (!e.contains("function")) r.Fail(Join(p, "function"), "is missing");
      event.time = r.Number(e["time"], Join(p, "time"), 0.0f, length);
      // In a loop the end is the next start: an event there would fire twice.
      if (clip->loop && event.time >= length) r.Fail(Join(p, "time"), "must be below the length of a looping clip");
      event.function = r.Name(e["function"], Join(p, "function"));
      if (e.contains("float")) event.floatParameter = r.Number(e["float"], Join(p, "float"));
      if (e.contains("int")) event.intParameter = r.Integer(e["int"], Join(p, "int"));
      if (e.contains("string")) event.stringParameter = r.Text(e["string"], Join(p, "string"));
      clip->events.push_back(std::move(event));
    }
    // The file may list events in any order, while the clip promises ascending time and hands them
    // out in stored order. A stable sort keeps events with equal times in file order.
    std::stable_sort(clip->events.begin(), clip->events.end(),
                     [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
  }

  // Finds or creates the bone's track, so rotations and positions of one bone share it and no bone
  // gets two. The reference points into a vector that the next call may reallocate, so it must be
  // used at once and not kept.
  auto trackFor = [&](int bone) -> BoneTrack& {
    for (BoneTrack& t : clip->tracks)
      if (t.bone == bone) return t;
    clip->tracks.push_back({});
    clip->tracks.back().bone = bone;
    return clip->tracks.back();
  };
  if (j.contains("rotations")) {
    const std::string rp = Join(path, "rotations");
    const Json& rot = r.Object(j["rotations"], rp);
    for (auto it = rot.begin(); it != rot.end(); ++it) {
      const std::string kp = Join(rp, it.key());
      // The result can't be a bone already seen in this object: repeated keys make Parse fail
      // before any clip is read. So no earlier rotations are overwritten.
      const int bone = bones.Resolve(r, it.key(), kp);
      trackFor(bone).rotations = ParseKeys<BoneTrack::RotationKey>(
          r, it.value(), kp, length, clip->loop, [](const Vector3& e) { return Quaternion::Euler(e); });
    }
  }
  if (j.contains("positions")) {
    const std::string pp = Join(path, "positions");
    const Json& pos = r.Object(j["positions"], pp);
    for (auto it = pos.begin(); it != pos.end(); ++it) {
      const std::string kp = Join(pp, it.key());
      const int bone = bones.Resolve(r, it.key(), kp);
      trackFor(bone).positions = ParseKeys<BoneTrack::PositionKey>(r, it.value(), kp, length, clip->loop,
                                                                   [](const Vector3& v) { return v; });
    }
  }
  return clip;
}

// The counterpart of a sided bone name ("ArmL" <-> "ArmR"), or the name itself.
int MirrorBone(const std::vector<std::string>& bones, int bone) {
  // Only a final capital L or R counts. With "ArmL" at 2 and "ArmR" at 3, index 2 gives 3 and 3
  // gives 2; "Hips" gives itself, and so does "ArmL" when the list has no "ArmR". Swapping in
  // pairs like this keeps two tracks from landing on the same bone.
  const std::string& name = bones[static_cast<size_t>(bone)];
  if (name.empty()) return bone;
  std::string other = name;
  // A reference into the copy, so assigning to it edits `other` and leaves the list's name
  // untouched.
  char& last = other.back();
  if (last == 'L')
    last = 'R';
  else if (last == 'R')
    last = 'L';
  else
    return bone;
  auto it = std::find(bones.begin(), bones.end(), other);
  return it == bones.end() ? bone : static_cast<int>(it - bones.begin());
}

// The same motion reflected through the body's middle plane (x = 0).
std::unique_ptr<AnimationClip> Mirrored(const AnimationClip& source, const std::string& name,
                                        const std::vector<std::string>& bones) {
  // Starts from a full copy, so length, loop flag and events carry over unchanged; the steps below
  // alter only bones, keys and root motion.
  auto clip = std::make_unique<AnimationClip>(source);
  clip->name = name;
  for (BoneTrack& t : clip->tracks) {
    t.bone = MirrorBone(bones, t.bone);
    // Reflection in x = 0 keeps turns about the x axis and reverses those about y and z, hence the
    // two sign changes. The quaternion's length is unaffected.
    for (auto& k : t.rotations) k.value = {k.value.x, -k.value.y, -k.value.z, k.value.w};
    // An offset of (0.2, 1, 0) becomes (-0.2, 1, 0); the root velocity below is treated the same
    // way.
    for (auto& k : t.positions) k.value.x = -k.value.x;
  }
  for (auto& k : clip->rootVelocity) k.value.x = -k.value.x;
  return clip;
}

// --- controllers ---

AnimatorParameterType ParseParameterType(const Reader& r, const Json& j, const std::string& path) {
  const std::string t = r.Name(j, path);
  if (t == "float") return AnimatorParameterType::Float;
  if (t == "int") return AnimatorParameterType::Int;
  if (t == "bool") return AnimatorParameterType::Bool;
  if (t == "trigger") return AnimatorParameterType::Trigger;
  r.Fail(path, "must be \"float\", \"int\", \"bool\" or \"trigger\"");
}

// Reads an object of parameter names and wanted values into a list of conditions. The parameter's
// declared type decides which forms are legal, so the controller's parameters must be filled in
// before this runs.
std::vector<AnimatorCondition> ParseConditions(const Reader& r, const Json& j, const std::string& path,
                                               const AnimatorController& c) {
  using Mode = AnimatorCondition::Mode;
  r.Object(j, path);
  std::vector<AnimatorCondition> out;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string p = Join(path, it.key());
    AnimatorCondition cond;
    cond.parameter = c.FindParameter(it.key());
    if (cond.parameter < 0) r.Fail(p, "names no parameter of the controller");
    const AnimatorParameterType type = c.parameters[static_cast<size_t>(cond.parameter)].type;
    const Json& v = it.value();
    if (type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger) {
      const bool want = r.Bool(v, p);
      // A trigger can be waited for but not its absence, so false is refused here, while for a
      // bool it becomes IfNot.
      if (type == AnimatorParameterType::Trigger && !want) r.Fail(p, "can only wait for a trigger (true)");
      cond.mode = want ? Mode::If : Mode::IfNot;
    } else if (v.is_number()) {
      // A bare number is shorthand for equality: {"Level": 2} means the same as {"Level": {"==":
      // 2}}.
      cond.mode = Mode::Equals;
      cond.threshold = r.Number(v, p);
    } else {
      r.Object(v, p);
      // This must come before v.begin() is read, as an empty object has no first entry. It also
      // refuses a range such as {">": 1, "<": 3}.
      if (v.size() != 1) r.Fail(p, "must hold one comparison: \">\", \"<\", \"==\" or \"!=\"");
      const std::string op = v.begin().key();
      const std::string vp = Join(p, op);
      if (op == ">")
        cond.mode = Mode::Greater;
      else if (op == "<")
        cond.mode = Mode::Less;
      else if (op == "==")
        cond.mode = Mode::Equals;
      else if (op == "!=")
        cond.mode = Mode::NotEqual;
      else
        r.Fail(vp, "is not a comparison (\">\", \"<\", \"==\" or \"!=\")");
      cond.threshold = r.Number(v.begin().value(), vp);
    }
    out.push_back(cond);
  }
  return out;
}

// Reads a blend over one or two numeric parameters. Motions refer to clips by pointer, so every
// clip, mirrored ones included, must already be in the controller.
BlendTree ParseBlend(const Reader& r, const Json& j, const std::string& path, const AnimatorController& c) {
  r.Object(j, path);
  r.Only(j, path, {"parameter", "parameters", "motions"});
  BlendTree tree;
  auto numericParameter = [&](const Json& v, const std::string& p) {
    const int i = c.FindParameter(r.Name(v, p));
    if (i < 0) r.Fail(p, "names no parameter of the controller");
    const AnimatorParameterType t = c.parameters[static_cast<size_t>(i)].type;
    if (t != AnimatorParameterType::Float && t != AnimatorParameterType::Int)
      r.Fail(p, "must name a float or int parameter");
    return i;
  };
  // Comparing the two answers catches both mistakes at once: they are equal when both keys are
  // present and when neither is.
  if (j.contains("parameter") == j.contains("parameters"))
    r.Fail(Join(path, "parameter"), "must be given (one parameter) or replaced by \"parameters\" (two)");
  if (j.contains("parameter")) {
    tree.type = BlendTree::Type::Simple1D;
    tree.parameterX = numericParameter(j["parameter"], Join(path, "parameter"));
  } else {
    const std::string pp = Join(path, "parameters");
    const Json& ps = r.Array(j["parameters"], pp);
    if (ps.size() != 2) r.Fail(pp, "must name two parameters");
    tree.type = BlendTree::Type::Freeform2D;
    tree.parameterX = numericParameter(ps[0], Index(pp, 0));
    tree.parameterY = numericParameter(ps[1], Index(pp, 1));
  }
  const std::string mp = Join(path, "motions");
  if (!j.contains("motions")) r.Fail(mp, "is missing");
  const Json& motions = r.Array(j["motions"], mp);
  if (motions.empty()) r.Fail(mp, "must list at least one motion");
  for (size_t i = 0; i < motions.size(); ++i) {
    const std::string p = Index(mp, i);
    const Json& m = r.Object(motions[i], p);
    BlendTree::Motion motion;
    if (!m.contains("clip")) r.Fail(Join(p, "clip"), "is missing");
    const std::string clipName = r.Name(m["clip"], Join(p, "clip"));
    motion.clip = c.FindClip(clipName);
    if (!motion.clip) r.Fail(Join(p, "clip"), "names no clip (\"" + clipName + "\")");
    // Each motion is compared with the first, so the whole blend either loops or plays once. The
    // exit rule later takes its length from that first motion.
    if (!tree.motions.empty() && motion.clip->loop != tree.motions.front().clip->loop)
      r.Fail(Join(p, "clip"), "mixes looping and one-shot clips in one blend");
    // The allowed keys depend on the blend type, so the check for unknown keys happens here: a
    // threshold belongs to one parameter, a position to two.
    if (tree.type == BlendTree::Type::Simple1D) {
      r.Only(m, p, {"clip", "threshold"});
      if (!m.contains("threshold")) r.Fail(Join(p, "threshold"), "is missing");
      motion.threshold = r.Number(m["threshold"], Join(p, "threshold"));
      // Thresholds must rise strictly in file order: 0, 2, 5 is accepted and 0, 2, 2 is not.
      if (!tree.motions.empty() && motion.threshold <= tree.motions.back().threshold)
        r.Fail(Join(p, "threshold"), "must be above the threshold before it");
    } else {
      r.Only(m, p, {"clip", "position"});
      if (!m.contains("position")) r.Fail(Join(p, "position"), "is missing");
      motion.position = r.Vec2(m["position"], Join(p, "position"));
    }
    tree.motions.push_back(motion);
  }
  return tree;
}

// Holds an exit as written until all states of the layer exist, because its target may be listed
// later. A layer's default exit uses the same type, and there Inherit means that none was given.
struct ExitRule {
  enum class Kind { Inherit, None, To };
  Kind kind = Kind::Inherit;  // Inherit: the layer's default exit
  // State name, meaningful only for Kind::To; it becomes an index in the transition pass.
  std::string to;
  float duration = 0.2f;
  float at = -1.0f;  // normalised; < 0 = so the fade ends as the clip ends
  // Kept so that an unknown target, discovered after parsing, is still reported at the key where
  // it was written.
  std::string path;
};

ExitRule ParseExit(const Reader& r, const Json& j, const std::string& path) {
  ExitRule rule;
  rule.path = path;
  // An explicit null differs from a missing key: it gives the state no exit even when the layer
  // has a default one.
  if (j.is_null()) {
    rule.kind = ExitRule::Kind::None;
    return rule;
  }
  r.Object(j, path);
  r.Only(j, path, {"to", "duration", "at"});
  if (!j.contains("to")) r.Fail(Join(path, "to"), "is missing");
  rule.kind = ExitRule::Kind::To;
  rule.to = r.Name(j["to"], Join(path, "to"));
  if (j.contains("duration")) rule.duration = r.Number(j["duration"], Join(path, "duration"), 0.0f, 10.0f);
  // Values from the file lie in 0 to 1, so the negative default can't be confused with one of
  // them.
  if (j.contains("at")) rule.at = r.Number(j["at"], Join(path, "at"), 0.0f, 1.0f);
  return rule;
}

std::shared_ptr<const AnimatorController> ParseController(const Reader& r, const Json& j, const std::string& path,
                                                          const std::string& name, const AnimationData& data) {
  r.Object(j, path);
  r.Only(j, path, {"rig", "parameters", "clips", "layers", "celebrations"});
  auto c = std::make_shared<AnimatorController>();
  c->name = name;

  BoneTable bones;
  // The table points at the controller's own list, so bones found while reading clips end up in
  // the controller directly.
  bones.bones = &c->bones;
  if (j.contains("rig")) {
    const std::string rigName = r.Name(j["rig"], Join(path, "rig"));
    auto it = data.rigs.find(rigName);
    if (it == data.rigs.end()) r.Fail(Join(path, "rig"), "names no rig (\"" + rigName + "\")");
    bones.rig = it->second.get();
    // Names are copied in rig order, so a bone index in the controller is also its index in the
    // rig. Since Resolve refuses unknown names once a rig is set, the two lists stay equal.
    for (const AnimationRig::Bone& b : bones.rig->bones) c->bones.push_back(b.name);
  }

  if (j.contains("parameters")) {
    const std::string pp = Join(path, "parameters");
    const Json& params = r.Object(j["parameters"], pp);
    for (auto it = params.begin(); it != params.end(); ++it) {
      const std::string p = Join(pp, it.key());
      AnimatorParameter param;
      param.name = it.key();
      if (param.name.empty() || param.name.size() > 64) r.Fail(p, "must be a name of 1 to 64 bytes");
      // A parameter may be just its type, as in "Speed": "float", or an object when it also needs
      // a default.
      if (it.value().is_string()) {
        param.type = ParseParameterType(r, it.value(), p);
      } else {
        const Json& o = r.Object(it.value(), p);
        r.Only(o, p, {"type", "default"});
        if (!o.contains("type")) r.Fail(Join(p, "type"), "is missing");
        param.type = ParseParameterType(r, o["type"], Join(p, "type"));
        if (o.contains("default")) {
          const std::string dp = Join(p, "default");
          // All defaults share one float field: an int 3 is stored as 3.0 and true as 1.0. Integer
          // limits the size to a million, which a float holds exactly. Triggers take the last
          // branch along with bools.
          switch (param.type) {
            case AnimatorParameterType::Float: param.defaultValue = r.Number(o["default"], dp); break;
            case AnimatorParameterType::Int: param.defaultValue = static_cast<float>(r.Integer(o["default"], dp)); break;
            default: param.defaultValue = r.Bool(o["default"], dp) ? 1.0f : 0.0f; break;
          }
        }
      }
      c->parameters.push_back(std::move(param));
    }
  }

  // Clips: the shared ones, then those written inside states (named after
  // their state); mirrors last, since they copy another clip.
  struct PendingMirror {
    std::string name, source, path;
  };
  std::vector<PendingMirror> mirrors;
  // Registers one clip under a name. Mirrors wait in their own list and are not yet visible to
  // FindClip, so both places are searched for a duplicate name.
  auto addClip = [&](const Json& cj, const std::string& cp, const std::string& clipName) {
    if (c->FindClip(clipName) ||
        std::any_of(mirrors.begin(), mirrors.end(), [&](const PendingMirror& m) { return m.name == clipName; }))
      r.Fail(cp, "defines the clip \"" + clipName + "\" a second time");
    // A mirror takes its motion entirely from the source, so other clip keys beside it are
    // refused. Keys that belong to a state, such as "speed" or "exit", are not in kClipKeys and
    // may stand next to it.
    if (cj.contains("mirror")) {
      for (auto it = cj.begin(); it != cj.end(); ++it)
        if (it.key() != "mirror" && std::find(kClipKeys.begin(), kClipKeys.end(), it.key()) != kClipKeys.end())
          r.Fail(Join(cp, it.key()), "cannot be given with \"mirror\" (the mirror copies everything)");
      mirrors.push_back({clipName, r.Name(cj["mirror"], Join(cp, "mirror")), Join(cp, "mirror")});
      return;
    }
    c->clips.push_back(ParseClip(r, cj, cp, clipName, bones));
  };
  if (j.contains("clips")) {
    const std::string cp = Join(path, "clips");
    const Json& clips = r.Object(j["clips"], cp);
    for (auto it = clips.begin(); it != clips.end(); ++it) {
      const std::string p = Join(cp, it.key());
      r.Object(it.value(), p);
      r.Only(it.value(), p, kClipKeys);
      addClip(it.value(), p, it.key());
    }
  }
  const std::string lp = Join(path, "layers");
  if (!j.contains("layers")) r.Fail(lp, "is missing");
  const Json& layers = r.Array(j["layers"], lp);
  if (layers.empty()) r.Fail(lp, "must hold at least the base layer");
  // A first pass over the layers that only collects inline clips. A state can then use a clip
  // written inside a later state or another layer, and the bone list is complete before any mask
  // is sized.
  for (size_t li = 0; li < layers.size(); ++li) {
    const std::string p = Index(lp, li);
    const Json& layer = r.Object(layers[li], p);
    r.Only(layer, p, {"name", "weight", "blending", "mask", "defaultState", "defaultExit", "states"});
    if (!layer.contains("states")) r.Fail(Join(p, "states"), "is missing");
    const Json& states = r.Object(layer["states"], Join(p, "states"));
    for (auto it = states.begin(); it != states.end(); ++it) {
      const std::string sp = Join(Join(p, "states"), it.key());
      r.Object(it.value(), sp);
      // The clip takes the state's name, so two layers can't both have a state of the same name
      // with its own keys; the second is reported as a duplicate clip.
      if (HasClipKeys(it.value())) addClip(it.value(), sp, it.key());
    }
  }
  // Repeats until every mirror is built, since a source may itself be a mirror. If C mirrors B and
  // B mirrors A, and C comes first, the first round skips C and builds B, and the second builds C.
  // A round that builds nothing means an unknown source or a circle, and the loop stops with an
  // error.
  while (!mirrors.empty()) {
    bool progressed = false;
    for (auto it = mirrors.begin(); it != mirrors.end();) {
      if (const AnimationClip* source = c->FindClip(it->source)) {
        c->clips.push_back(Mirrored(*source, it->name, c->bones));
        it = mirrors.erase(it);
        progressed = true;
      } else {
        ++it;
      }
    }
    if (!progressed)
      r.Fail(mirrors.front().path, "names no clip that can be mirrored (\"" + mirrors.front().source + "\")");
  }

  // Layers and states.
  std::vector<std::vector<ExitRule>> exits(layers.size());
  // One default per layer; those without a "defaultExit" stay at Inherit, which later yields no
  // transition.
  std::vector<ExitRule> defaultExits(layers.size());
  for (size_t li = 0; li < layers.size(); ++li) {
    const std::string p = Index(lp, li);
    const Json& lj = layers[li];
    AnimatorLayer layer;
    if (!lj.contains("name")) r.Fail(Join(p, "name"), "is missing");
    layer.name = r.Name(lj["name"], Join(p, "name"));
    if (c->FindLayer(layer.name) >= 0) r.Fail(Join(p, "name"), "repeats the layer \"" + layer.name + "\"");
    if (lj.contains("weight")) layer.defaultWeight = r.Number(lj["weight"], Join(p, "weight"), 0.0f, 1.0f);
    if (lj.contains("blending")) {
      const std::string b = r.Name(lj["blending"], Join(p, "blending"));
      if (b == "override")
        layer.blending = LayerBlending::Override;
      else if (b == "additive")
        layer.blending = LayerBlending::Additive;
      else
        r.Fail(Join(p, "blending"), "must be \"override\" or \"additive\"");
      if (li == 0 && layer.blending != LayerBlending::Override)
        r.Fail(Join(p, "blending"), "must be \"override\" on the base layer");
    }
    if (lj.contains("mask")) {
      const std::string mp = Join(p, "mask");
      const Json& mask = r.Array(lj["mask"], mp);
      // The bone list is final by now, so the mask gets one entry per bone, all off until named.
      // An empty array therefore masks out every bone, whereas a missing "mask" leaves the layer's
      // default.
      layer.mask.assign(c->bones.size(), false);
      for (size_t i = 0; i < mask.size(); ++i) {
        const int bone = c->FindBone(r.Name(mask[i], Index(mp, i)));
        if (bone < 0) r.Fail(Index(mp, i), "names no bone of the controller");
        layer.mask[static_cast<size_t>(bone)] = true;
      }
    }
    if (lj.contains("defaultExit")) defaultExits[li] = ParseExit(r, lj["defaultExit"], Join(p, "defaultExit"));

    const std::string statesPath = Join(p, "states");
    const Json& states = lj["states"];
    for (auto it = states.begin(); it != states.end(); ++it) {
      const std::string sp = Join(statesPath, it.key());
      const Json& sj = it.value();
      // The full key check for states happens here; the earlier pass checked only that each is an
      // object.
      r.Only(sj, sp, {"clip", "blend", "speed", "transitions", "exit", "length", "loop", "rootMotion", "events",
                      "rotations", "positions", "mirror"});
      AnimatorState state;
      state.name = it.key();
      if (state.name.empty() || state.name.size() > 64) r.Fail(sp, "must be a name of 1 to 64 bytes");
      const bool inline_ = HasClipKeys(sj);
      // Counts the ways the state defines its motion. Two or more is ambiguous; zero is allowed
      // and means a clip with the state's own name.
      const int forms = (inline_ ? 1 : 0) + (sj.contains("clip") ? 1 : 0) + (sj.contains("blend") ? 1 : 0);
      if (forms > 1) r.Fail(sp, "must have one of a clip, a blend or its own keys, not several");
      if (sj.contains("blend")) {
        state.blend = ParseBlend(r, sj["blend"], Join(sp, "blend"), *c);
      } else {
        // Also covers inline motion, because addClip stored that clip under the state's name in
        // the first pass.
        const std::string clipName = sj.contains("clip") ? r.Name(sj["clip"], Join(sp, "clip")) : state.name;
        state.clip = c->FindClip(clipName);
        if (!state.clip)
          r.Fail(sj.contains("clip") ? Join(sp, "clip") : sp,
                 "needs a clip: name one with \"clip\", give \"length\" and keys, or define clip \"" + clipName + "\"");
      }
      if (sj.contains("speed")) state.speed = r.Number(sj["speed"], Join(sp, "speed"), 0.0f, 10.0f);
      ExitRule exit;
      if (sj.contains("exit")) exit = ParseExit(r, sj["exit"], Join(sp, "exit"));
      // Pushed for each state, with or without an "exit", so that exits[li] and layer.states keep
      // matching indices.
      exits[li].push_back(exit);
      layer.states.push_back(std::move(state));
    }
    if (lj.contains("defaultState")) {
      const std::string ds = r.Name(lj["defaultState"], Join(p, "defaultState"));
      layer.defaultState = layer.FindState(ds);
      if (layer.defaultState < 0) r.Fail(Join(p, "defaultState"), "names no state of this layer (\"" + ds + "\")");
    }
    c->layers.push_back(std::move(layer));
  }

  // Transitions, now that every state of the layer is known.
  for (size_t li = 0; li < layers.size(); ++li) {
    // Targets are stored as indices within the layer and may point forward, which is why this is a
    // separate pass.
    AnimatorLayer& layer = c->layers[li];
    const std::string statesPath = Join(Index(lp, li), "states");
    const Json& states = layers[li]["states"];
    size_t si = 0;
    // The JSON object keeps file order and the states were appended in that order, so `si` moves
    // in step with the iterator.
    for (auto it = states.begin(); it != states.end(); ++it, ++si) {
      AnimatorState& state = layer.states[si];
      const std::string sp = Join(statesPath, it.key());
      if (it.value().contains("transitions")) {
        const std::string tp = Join(sp, "transitions");
        const Json& ts = r.Array(it.value()["transitions"], tp);
        for (size_t ti = 0; ti < ts.size(); ++ti) {
          const std::string p = Index(tp, ti);
          const Json& tj = r.Object(ts[ti], p);
          r.Only(tj, p, {"to", "duration", "exitTime", "when"});
          AnimatorTransition t;
          if (!tj.contains("to")) r.Fail(Join(p, "to"), "is missing");
          const std::string to = r.Name(tj["to"], Join(p, "to"));
          t.target = layer.FindState(to);
          if (t.target < 0) r.Fail(Join(p, "to"), "names no state of this layer (\"" + to + "\")");
          if (tj.contains("duration")) t.duration = r.Number(tj["duration"], Join(p, "duration"), 0.0f, 10.0f);
          if (tj.contains("exitTime")) t.exitTime = r.Number(tj["exitTime"], Join(p, "exitTime"), 0.0f, 100.0f);
          if (tj.contains("when")) t.conditions = ParseConditions(r, tj["when"], Join(p, "when"), *c);
          // An exit time from the file can't be negative, so a negative value means none was
          // given.
          if (t.exitTime < 0.0f && t.conditions.empty())
            r.Fail(p, "needs an \"exitTime\" or a \"when\", or it would fire at once");
          state.transitions.push_back(std::move(t));
        }
      }
      // One-shot states leave by their own exit or the layer's default one.
      const ExitRule& own = exits[li][si];
      const ExitRule& rule = own.kind == ExitRule::Kind::Inherit ? defaultExits[li] : own;
      if (state.Loops() || rule.kind != ExitRule::Kind::To) continue;
      const int target = layer.FindState(rule.to);
      if (target < 0) r.Fail(Join(rule.path, "to"), "names no state of this layer (\"" + rule.to + "\")");
      // The default exit's own target does not leave for itself.
      if (target == static_cast<int>(si) && own.kind == ExitRule::Kind::Inherit) continue;
      AnimatorTransition t;
      t.target = target;
      t.duration = rule.duration;
      // A blend has no length of its own here, so its first motion stands in for it.
      const float length = state.clip ? state.clip->length : state.blend.motions.front().clip->length;
      // The exit time is a fraction of the clip. For a 2 second clip and a 0.5 second fade it is 1
      // - 0.25 = 0.75, so the fade starts at 1.5 seconds and ends with the clip. A 0.1 second clip
      // with a 0.2 second fade would give -1, which the max turns into 0, because a negative value
      // would mean no exit time.
      t.exitTime = rule.at >= 0.0f ? rule.at : std::max(0.0f, 1.0f - rule.duration / length);
      state.transitions.push_back(t);
    }
  }

  if (j.contains("celebrations")) {
    const std::string cp = Join(path, "celebrations");
    const Json& list = r.Array(j["celebrations"], cp);
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string s = r.Name(list[i], Index(cp, i));
      // The state may be in any layer. The name is stored rather than an index, which would mean
      // nothing without its layer.
      if (c->LayerOfState(s) < 0) r.Fail(Index(cp, i), "names no state (\"" + s + "\")");
      c->celebrations.push_back(s);
    }
  }
  return c;
}

// A parser callback that notes the path of the first key repeated within one object.
Json::parser_callback_t DuplicateKeyWatch(std::string& found) {
  // One open object or array during the parse. `index` counts array elements from -1, `key` is the
  // latest key of an object and `keys` holds all of them so far; together the open levels spell
  // the current path.
  struct Level {
    bool isArray;
    int index;
    std::string key;
    std::vector<std::string> keys;
  };
  // The callback is stored in a std::function, which may be copied, so the stack is shared between
  // copies. `found` is held by reference and must outlive the parse.
  auto levels = std::make_shared<std::vector<Level>>();
  return [levels, &found](int, Json::parse_event_t event, Json& parsed) {
    using E = Json::parse_event_t;
    auto& ls = *levels;
    // Advances the parent array to the element now starting, the first going from -1 to 0. It has
    // to run before a new level is pushed, or it would look at the child instead of the parent.
    auto enterChild = [&] {
      if (!ls.empty() && ls.back().isArray) ++ls.back().index;
    };
    switch (event) {
      case E::object_start: enterChild(); ls.push_back({false, -1, {}, {}}); break;
      case E::array_start: enterChild(); ls.push_back({true, -1, {}, {}}); break;
      case E::object_end:
      case E::array_end:
        if (!ls.empty()) ls.pop_back();
        break;
      case E::value: enterChild(); break;
      case E::key: {
        if (ls.empty()) break;
        const std::string key = parsed.get<std::string>();
        Level& top = ls.back();
        // Once a path is noted, later repeats are ignored, so the first one in the text is
        // reported.
        if (found.empty() && std::find(top.keys.begin(), top.keys.end(), key) != top.keys.end()) {
          std::string path;
          // The top level is left out because its key is the repeated one, added by Join below. A
          // second "A" inside the clips of "P" gives "controllers", then "controllers.P", then
          // "controllers.P.clips", and finally "controllers.P.clips.A".
          for (size_t i = 0; i + 1 < ls.size(); ++i)
            path = ls[i].isArray ? Index(path, static_cast<size_t>(std::max(0, ls[i].index))) : Join(path, ls[i].key);
          found = Join(path, key);
        }
        top.keys.push_back(key);
        top.key = key;
        break;
      }
    }
    // Returning true keeps every value, so the callback only observes and the document is built as
    // usual.
    return true;
  };
}

}  // namespace

AnimationData AnimationDataLoader::Parse(std::string_view text, std::string_view fileLabel) {
  const Reader r(fileLabel);
  if (text.size() > kMaxBytes)
    throw DataError(std::string(fileLabel) + ": larger than " + std::to_string(kMaxBytes >> 20) + " MiB");
  // Works on the raw text, before any JSON value is built. A result of zero means no fault;
  // anything else is the byte position to report.
  if (const size_t at = jsonlimits::DepthFaultAt(text))
    throw DataError(std::string(fileLabel) + ": nested deeper than " + std::to_string(jsonlimits::kMaxDepth) +
                    " levels at byte " + std::to_string(at));
  Json doc;
  std::string duplicate;
  try {
    // `duplicate` is only filled in here and examined after the parse, so a syntax error anywhere
    // in the text is reported ahead of a repeated key.
    doc = Json::parse(text.begin(), text.end(), DuplicateKeyWatch(duplicate));
  } catch (const nlohmann::json::parse_error& e) {
    throw DataError(std::string(fileLabel) + ": not valid JSON at byte " + std::to_string(e.byte) + ": " +
                    jsonlimits::ReasonOf(e));
  } catch (const nlohmann::json::exception& e) {
    // A number past what a double holds, say.
    throw DataError(std::string(fileLabel) + ": not valid JSON: " + jsonlimits::ReasonOf(e));
  }
  // JSON would quietly keep the last of two equal keys; in a hand-edited file that is always a slip.
  if (!duplicate.empty()) r.Fail(duplicate, "appears twice in its object");
  r.Object(doc, "(top level)");
  r.Only(doc, "", {"rigs", "controllers"});
  AnimationData data;
  // Rigs are optional, and they must be complete before the controllers below, which receive
  // `data` to look them up.
  if (doc.contains("rigs")) {
    const Json& rigs = r.Object(doc["rigs"], "rigs");
    for (auto it = rigs.begin(); it != rigs.end(); ++it)
      data.rigs[it.key()] = ParseRig(r, it.value(), Join("rigs", it.key()), it.key());
  }
  // The key is required, but an empty object passes and yields data without controllers.
  if (!doc.contains("controllers")) r.Fail("controllers", "is missing");
  const Json& controllers = r.Object(doc["controllers"], "controllers");
  for (auto it = controllers.begin(); it != controllers.end(); ++it)
    data.controllers[it.key()] = ParseController(r, it.value(), Join("controllers", it.key()), it.key(), data);
  return data;
}

// Hands the reader the same size limit that Parse applies, and labels faults with `fileLabel`
// rather than the path on disk.
AnimationData AnimationDataLoader::LoadFile(const std::string& path, std::string_view fileLabel) {
  return Parse(ReadDataText(path, std::string(fileLabel), kMaxBytes), fileLabel);
}

}  // namespace soccer
