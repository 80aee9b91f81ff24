/*
 * Turns the parsed arena file into an ArenaData, checking each section as it is read so that a bad
 * value fails at its own key. Control runs top to bottom through FromFile, which hands boxes,
 * goals, kick-off lists and curves to the small readers above it. The order of sections matters:
 * layer numbers must be set before layer names are resolved, the pitch size before the goals and
 * the spawn area, and a radius before the limits derived from it. LayerNamed and Scene also serve
 * the loading itself, on the half-filled result.
 */
#include "game/arena/ArenaData.h"

#include <cmath>
#include <set>

#include "engine/core/World.h"
#include "engine/data/DataError.h"
#include "engine/data/DataFile.h"
#include "engine/math/Vector2.h"

namespace soccer {

namespace {

constexpr float kBig = 1000.0f;  // no arena reaches further than this

// Where the ball's health check puts a stray ball back (strict limits).
constexpr float kBallResetX = 51.0f;
constexpr float kBallResetZ = 30.0f;

// The bound also applies to sizes and Euler angles, which are read through here too. A NaN fails
// as well, because its comparisons with kBig are false.
Vector3 ReadPoint(const DataNode& n) {
  const Vector3 v = n.As<Vector3>();
  n.Check(std::fabs(v.x) <= kBig && std::fabs(v.y) <= kBig && std::fabs(v.z) <= kBig,
          "must lie within 1000 m of the centre");
  return v;
}

Vector3 ReadPoint(const DataNode& parent, std::string_view key) { return ReadPoint(parent[key]); }

// The name passed in is only the fallback for a box without its own "name" key. Unless turnable is
// set, an "euler" key is refused rather than ignored.
ArenaBox ReadBox(const DataNode& n, std::string name, bool turnable = false) {
  if (turnable)
    n.AllowOnly({"name", "center", "size", "euler"});
  else
    n.AllowOnly({"name", "center", "size"});
  ArenaBox box;
  box.name = n.Get<std::string>("name", std::move(name));
  box.center = ReadPoint(n, "center");
  box.size = ReadPoint(n, "size");
  if (turnable && n.Has("euler")) box.euler = ReadPoint(n, "euler");
  n["size"].Check(box.size.x > 0 && box.size.y > 0 && box.size.z > 0, "must be positive on every axis");
  return box;
}

std::vector<Vector3> ReadPoints(const DataNode& n) {
  std::vector<Vector3> out;
  for (const DataNode& e : n.Elements()) out.push_back(ReadPoint(e));
  return out;
}

// The sign is -1 for Red and +1 for Blue; multiplying an x distance by it makes "behind the goal
// line" positive at both ends, so one set of comparisons serves both teams.
ArenaGoal ReadGoal(const DataNode& n, const char* name, float sign, float halfLength, float depth) {
  n.AllowOnly({"lineX", "inside", "keeperArea"});
  ArenaGoal g;
  g.lineX = n.GetIn("lineX", -kBig, kBig);
  n["lineX"].Check(std::fabs(g.lineX - sign * halfLength) < 1e-3f, "must be on the pitch's end line");
  g.inside = ReadBox(n["inside"], std::string(name) + "GoalInside");
  g.keeperArea = ReadBox(n["keeperArea"], std::string(name) + "KeeperArea");
  // The inside is behind the line and within the net; the keeper area is in front.
  const float insideNear = g.inside.center.x - sign * g.inside.size.x * 0.5f;
  // With Red's line at -45, a centre of -46 and a size of 1.5, the faces are at -45.25 and -46.75:
  // 0.25 m and 1.75 m behind the line, which fits a depth of 2.5. The near face may not touch the
  // line, while the far one may use the full depth.
  const float insideFar = g.inside.center.x + sign * g.inside.size.x * 0.5f;
  n["inside"].Check(sign * (insideNear - g.lineX) > 0.0f && sign * (insideFar - g.lineX) <= depth,
                    "must lie behind the goal line and inside the net");
  // The area's centre has to be short of the line, but its back may cross it: for Blue's line at
  // 45, a centre of 40 and a size of 12 span 34 to 46 and pass.
  const float keeperFront = g.keeperArea.center.x - sign * g.keeperArea.size.x * 0.5f;
  n["keeperArea"].Check(sign * (keeperFront - g.lineX) < 0.0f && sign * g.keeperArea.center.x < sign * g.lineX,
                        "must lie on the pitch in front of the goal");
  return g;
}

// Entry 0 must be strictly the nearest to the centre; the others may come in any order among
// themselves. A tie fails: (3, 0, 4) after (5, 0, 0) is 5 m against 5 m. A point at x = 0 belongs
// to neither half.
void ReadKickOff(const DataNode& n, std::vector<Vector3>& points, float sign) {
  points = ReadPoints(n);
  n.Check(points.size() >= ArenaData::kMinKickOffPoints, "must hold at least three kick-off points");
  for (size_t i = 0; i < points.size(); ++i) {
    n.At(i).Check(sign * points[i].x > 0.0f, "must be on the team's own half");
    n.At(i).Check(i == 0 || points[i].Magnitude() > points[0].Magnitude(),
                  "must be farther from the centre than entry 0");
  }
}

// Times must rise strictly, so keys at 0, 0.5 and 0.5 fail at the third. A single key is enough.
StrengthCurve ReadCurve(const DataNode& n) {
  std::vector<StrengthCurve::Key> keys;
  n.Check(n.IsArray() && n.Size() >= 1, "must be a list of [time, strength] keys");
  for (const DataNode& k : n.Elements()) {
    const Vector2 v = k.As<Vector2>();
    k.Check(v.x >= 0.0f && v.x <= 60.0f && std::fabs(v.y) <= kBig, "must be a time of 0 … 60 s and a strength");
    k.Check(keys.empty() || v.x > keys.back().time, "must come after the key before it");
    keys.push_back({v.x, v.y});
  }
  return StrengthCurve(std::move(keys));
}

}  // namespace

ArenaData ArenaData::Load(World& world) { return FromFile(DataFile::Load(world, "arena")); }

// Resolves against the numbers already stored in this object, so during loading it works only
// after the layers section. An unknown name gives -1, which cannot clash with a layer, since those
// run from 0 to 31.
int ArenaData::LayerNamed(std::string_view name) const {
  if (name == "footballers") return footballerLayer;
  if (name == "ball") return ballLayer;
  if (name == "ballReach") return ballReachLayer;
  if (name == "ground") return groundLayer;
  if (name == "default") return 0;
  return -1;
}

// Gives nullptr when no scene has that index. The pointer leads into the scenes vector, so adding
// a scene can leave it dangling.
const ArenaScene* ArenaData::Scene(int index) const {
  for (const ArenaScene& s : scenes)
    if (s.index == index) return &s;
  return nullptr;
}

ArenaData ArenaData::FromFile(const DataFile& file) {
  const DataNode root = file.Root();
  root.AllowOnly({"layers", "ignoreCollisions", "pitch", "walls", "goals", "kickOff", "matchEnd", "spawnArea",
                  "footballer", "ball", "menu", "match", "scenes"});
  ArenaData a;

  const DataNode layers = root["layers"];
  layers.AllowOnly({"footballers", "ball", "ballReach", "ground"});
  a.footballerLayer = layers.GetIn("footballers", 1, 31);
  a.ballLayer = layers.GetIn("ball", 1, 31);
  a.ballReachLayer = layers.GetIn("ballReach", 1, 31);
  a.groundLayer = layers.GetIn("ground", 1, 31);
  // The set drops duplicates: 8, 9, 9, 11 leaves three entries and fails.
  layers.Check(std::set<int>{a.footballerLayer, a.ballLayer, a.ballReachLayer, a.groundLayer}.size() == 4,
               "must give the four layers four different numbers");
  for (const DataNode& pair : root["ignoreCollisions"].Elements()) {
    pair.Check(pair.IsArray() && pair.Size() == 2, "must be a pair of layer names");
    const int l0 = a.LayerNamed(pair.At(0).As<std::string>());
    const int l1 = a.LayerNamed(pair.At(1).As<std::string>());
    pair.Check(l0 >= 0 && l1 >= 0, "must name layers of the \"layers\" table or \"default\"");
    a.ignoredLayerPairs.emplace_back(l0, l1);
  }
  // The ball has to bounce off the pitch, the walls, the frames and the footballers.
  for (const auto& [l0, l1] : a.ignoredLayerPairs) {
    const bool ballPair = l0 == a.ballLayer || l1 == a.ballLayer;
    // The layer paired with the ball, whichever way round the pair was written. With footballers
    // on 8 and the ball on 9, the pair (8, 9) gives 8 and loading fails. Pairing the ball with
    // ballReach is allowed.
    const int other = l0 == a.ballLayer ? l1 : l0;
    if (ballPair && (other == 0 || other == a.groundLayer || other == a.footballerLayer))
      root["ignoreCollisions"].Fail("must not keep the ball from bouncing off the pitch, walls, frames or footballers");
  }

  const DataNode pitch = root["pitch"];
  pitch.AllowOnly({"halfLength", "halfWidth", "lineWidth", "centreCircleRadius", "ground", "friction", "bounciness"});
  // The metre held back keeps the goal depth's range valid: on the longest pitch, 50, a net may
  // still be 51 - 50 = 1 m deep, above the 0.5 m minimum.
  a.halfLength = pitch.GetIn("halfLength", 10.0f, kBallResetX - 1.0f);
  a.halfWidth = pitch.GetIn("halfWidth", 10.0f, kBallResetZ - 1.0f);
  a.lineWidth = pitch.GetIn("lineWidth", 0.01f, 1.0f);
  a.centreCircleRadius = pitch.GetIn("centreCircleRadius", 1.0f, a.halfWidth);
  a.ground = ReadBox(pitch["ground"], "Ground");
  // A ground 1 m thick needs its centre at y = -0.5; the tolerance absorbs float rounding.
  pitch["ground"].Check(std::fabs(a.ground.center.y + a.ground.size.y * 0.5f) < 1e-4f, "must have its top at y = 0");
  a.groundFriction = pitch.GetIn("friction", 0.0f, 2.0f);
  a.groundBounciness = pitch.GetIn("bounciness", 0.0f, 1.0f);

  const DataNode walls = root["walls"];
  walls.AllowOnly({"friction", "bounciness", "boxes"});
  a.wallFriction = walls.GetIn("friction", 0.0f, 2.0f);
  a.wallBounciness = walls.GetIn("bounciness", 0.0f, 1.0f);
  for (const DataNode& w : walls["boxes"].Elements()) {
    ArenaBox box = ReadBox(w, "Wall", true);
    // A wall must keep the ball inside the zone where a ball counts as in play.
    const float innerX = std::fabs(box.center.x) - box.size.x * 0.5f;
    const float innerZ = std::fabs(box.center.z) - box.size.z * 0.5f;
    w.Check(innerX < kBallResetX || innerZ < kBallResetZ, "must stand inside the ball's field box (|x| < 51, |z| < 30)");
    a.walls.push_back(std::move(box));
  }
  walls["boxes"].Check(!a.walls.empty(), "must hold the boundary walls");

  const DataNode goals = root["goals"];
  goals.AllowOnly({"width", "height", "depth", "postThickness", "netThickness", "frameBounciness", "netBounciness",
                   "red", "blue"});
  a.goalWidth = goals.GetIn("width", 2.0f, 2.0f * a.halfWidth);
  a.goalHeight = goals.GetIn("height", 1.0f, 10.0f);
  // Keeps the back of the net from reaching past the x where a ball counts as stray. A half length
  // of 45 allows up to 6 m.
  a.goalDepth = goals.GetIn("depth", 0.5f, kBallResetX - a.halfLength);
  a.postThickness = goals.GetIn("postThickness", 0.02f, 1.0f);
  a.netThickness = goals.GetIn("netThickness", 0.02f, 1.0f);
  a.frameBounciness = goals.GetIn("frameBounciness", 0.0f, 1.0f);
  a.netBounciness = goals.GetIn("netBounciness", 0.0f, 1.0f);
  a.redGoal = ReadGoal(goals["red"], "Red", -1.0f, a.halfLength, a.goalDepth);
  a.blueGoal = ReadGoal(goals["blue"], "Blue", 1.0f, a.halfLength, a.goalDepth);

  const DataNode kick = root["kickOff"];
  kick.AllowOnly({"blue", "red", "blueBallSpot", "redBallSpot"});
  ReadKickOff(kick["blue"], a.blueKickOff, 1.0f);
  ReadKickOff(kick["red"], a.redKickOff, -1.0f);
  a.blueBallSpot = ReadPoint(kick, "blueBallSpot");
  a.redBallSpot = ReadPoint(kick, "redBallSpot");

  const DataNode end = root["matchEnd"];
  end.AllowOnly({"points", "cameraPosition", "cameraEuler"});
  a.endPoints = ReadPoints(end["points"]);
  end["points"].Check(a.endPoints.size() >= kMinEndPoints, "must hold at least seven points");
  a.endCameraPosition = ReadPoint(end, "cameraPosition");
  a.endCameraEuler = ReadPoint(end, "cameraEuler");

  const DataNode spawn = root["spawnArea"];
  spawn.AllowOnly({"center", "radius"});
  a.spawnCenter = ReadPoint(spawn, "center");
  a.spawnRadius = spawn.GetIn("radius", 0.0f, 20.0f);
  // Tests the spawn circle's outermost x and z: a centre at x = 41 with radius 3 reaches 44 and
  // fits a half length of 45, but 42 reaches the line itself and fails.
  spawn.Check(std::fabs(a.spawnCenter.x) + a.spawnRadius < a.halfLength &&
                  std::fabs(a.spawnCenter.z) + a.spawnRadius < a.halfWidth,
              "must lie on the pitch");

  const DataNode fb = root["footballer"];
  fb.AllowOnly({"radius", "height", "ballRef", "kick", "pass", "header", "dribble", "flick", "foot", "cameraPivot",
                "cameraHandle", "skillCamera", "nameTag", "predictionLead", "aimingBox"});
  a.footballerRadius = fb.GetIn("radius", 0.1f, 1.0f);
  a.footballerHeight = fb.GetIn("height", 2.0f * a.footballerRadius, 3.0f);
  a.ballRefPoint = ReadPoint(fb, "ballRef");
  a.kickPoint = ReadPoint(fb, "kick");
  a.passPoint = ReadPoint(fb, "pass");
  a.headerPoint = ReadPoint(fb, "header");
  a.dribblePoint = ReadPoint(fb, "dribble");
  a.flickPoint = ReadPoint(fb, "flick");
  a.footPoint = ReadPoint(fb, "foot");
  a.cameraPivot = ReadPoint(fb, "cameraPivot");
  a.cameraHandle = ReadPoint(fb, "cameraHandle");
  a.skillCamera = ReadPoint(fb, "skillCamera");
  a.nameTag = ReadPoint(fb, "nameTag");
  a.predictionLead = fb.GetIn("predictionLead", 0.0f, 5.0f);
  a.aimingBox = ReadBox(fb["aimingBox"], "AimingBox");
  // Ahead is +z in the footballer's own space. A box centred at z = 2 and 3 m deep starts at 0.5,
  // clear of a 0.4 m radius.
  fb["aimingBox"].Check(a.aimingBox.center.z - a.aimingBox.size.z * 0.5f > a.footballerRadius,
                        "must lie ahead of the footballer, not around it");
  // A possessed ball sits in front of the body, not inside it.
  fb["ballRef"].Check(a.ballRefPoint.z > a.footballerRadius, "must lie in front of the footballer");

  const DataNode ball = root["ball"];
  ball.AllowOnly({"radius", "mass", "friction", "bounciness", "reachRadius", "start", "strengthCurves"});
  a.ballRadius = ball.GetIn("radius", 0.05f, 1.0f);
  a.ballMass = ball.GetIn("mass", 0.01f, 100.0f);
  a.ballFriction = ball.GetIn("friction", 0.0f, 2.0f);
  a.ballBounciness = ball.GetIn("bounciness", 0.0f, 1.0f);
  a.ballReachRadius = ball.GetIn("reachRadius", a.ballRadius, 5.0f);
  a.ballStart = ReadPoint(ball, "start");
  const DataNode curves = ball["strengthCurves"];
  curves.Check(curves.IsArray() && curves.Size() == kStrengthCurves, "must hold exactly eight curves (types 0 … 7)");
  // A curve's place in the list is its type, so the file's order has to be kept.
  for (const DataNode& c : curves.Elements()) a.strengthCurves.push_back(ReadCurve(c));

  const DataNode menu = root["menu"];
  menu.AllowOnly({"version", "maxPlayerCount", "videoChannelURL", "communityChatURL"});
  a.version = menu.Get<std::string>("version");
  menu["version"].Check(!a.version.empty() && a.version.size() <= 32, "must be 1 to 32 characters");
  a.maxPlayerCount = menu.GetIn("maxPlayerCount", 1, 64);
  a.videoChannelURL = menu.Get<std::string>("videoChannelURL", "");
  a.communityChatURL = menu.Get<std::string>("communityChatURL", "");
  for (const char* key : {"videoChannelURL", "communityChatURL"}) {
    const std::string url = menu.Get<std::string>(key, "");
    if (!url.empty() && !url.starts_with("https://") && !url.starts_with("http://"))
      menu[key].Fail("must be an http or https address");
  }

  const DataNode match = root["match"];
  match.AllowOnly({"animationNames"});
  std::set<std::string> seen;
  for (const DataNode& n : match["animationNames"].Elements()) {
    std::string name = n.As<std::string>();
    n.Check(!name.empty(), "must not be empty");
    // The insert stores a copy and reports false for a name already there, so the name can still
    // be moved into the list below.
    n.Check(seen.insert(name).second, "appears twice");
    a.animationNames.push_back(std::move(name));
  }
  match["animationNames"].Check(a.animationNames.size() < kMaxAnimationNames,
                                "must leave room for the celebrations within 200 names");

  for (const DataNode& s : root["scenes"].Elements()) {
    s.AllowOnly({"index", "name", "playersToStart"});
    ArenaScene scene;
    scene.index = s.GetIn("index", 0, 99);
    scene.name = s.Get<std::string>("name");
    // An omitted count becomes 0, the mark of a scene without a match; a written one must be 1 to
    // 64.
    scene.playersToStart = s.GetIn("playersToStart", 1, 64, 0);
    // Looks only at the scenes accepted so far, so it must run before this one is added.
    s.Check(a.Scene(scene.index) == nullptr, "repeats a build index");
    a.scenes.push_back(std::move(scene));
  }
  for (int index : {0, 1, 2})
    if (a.Scene(index) == nullptr) root["scenes"].Fail("must list the scenes 0 (menu), 1 (online) and 2 (single-player)");
  // The loop above has already failed if scene 1 or 2 is absent, so neither pointer is null here.
  if (a.Scene(1)->playersToStart == 0 || a.Scene(2)->playersToStart == 0)
    root["scenes"].Fail("must give both arenas a playersToStart");
  return a;
}

}  // namespace soccer
