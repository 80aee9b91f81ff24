/*
 * Fills a World once with a floodable test match: pitch, goals, stands, four footballers, a ball,
 * particles, sound, lights, a few plain shapes and a HUD. Build is the entry and calls the other
 * builders in turn; most visible shapes pass through Solid, which makes an object with a mesh and
 * a material. The objects are created in the World, and nothing is kept here between calls. After
 * building, the only code here that runs each frame is Orbit, which moves the ball; the rest is
 * left to the engine's own components.
 */
#include "client/DemoScene.h"

#include <cmath>

#include "engine/anim/AnimationLibrary.h"
#include "engine/anim/AnimationRig.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioClipBank.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/TrailRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RigSolids.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiBuilder.h"

namespace soccer {

namespace {

constexpr Color kWhite{0.95f, 0.95f, 0.95f, 1.0f};
constexpr Color kRedKit{0.86f, 0.18f, 0.16f, 1.0f};
constexpr Color kBlueKit{0.16f, 0.40f, 0.92f, 1.0f};

// Position and scale are local. Under a parent they are relative to it and take on its turn and
// scale; with no parent they are world values. The returned reference lets the caller turn the
// object or add components to it.
GameObject& Solid(World& world, std::string name, PrimitiveType shape, const Vector3& position,
                  const Vector3& scale, const Material& material, Transform* parent = nullptr) {
  GameObject& go = world.CreateObject(std::move(name), parent);
  go.transform().SetLocalPosition(position);
  go.transform().SetLocalScale(scale);
  go.AddComponent<MeshRenderer>(shape, material);
  return go;
}

// Declared ahead because Build calls it, while its body comes after the DemoScene members whose
// PlaceTopLeft it uses.
void BuildHud(World& world);

// Rolls the ball round the centre spot, so its trail has somewhere to go.
class Orbit : public Component {
 public:
  // The place is worked out from the World's total time rather than added up step by step, so it
  // does not drift with the frame rate. The angle grows 1.5 radians a second, one lap in about 4.2
  // seconds, on a circle of radius 3 round x 0, z -1. At time 0 that gives (0, 0.11, 2), exactly
  // where Build puts the ball, so the trail does not start with a jump.
  void Update() override {
    const float a = static_cast<float>(world().time().time) * 1.5f;
    transform().SetPosition({std::sin(a) * 3.0f, 0.11f, std::cos(a) * 3.0f - 1.0f});
    transform().SetEulerAngles({a * 200.0f, 0, 0});
  }
};

// Unlit, so the markings stay the same white whatever the sun and the lamp do.
Material Lines() { return Material(kWhite, MaterialShader::Unlit); }

// Marks out a field 40 wide and 65 long round the origin. The boxes are 0.01 thick and centred at
// y 0.01, so their undersides sit at 0.005, just above the grass at 0; faces at the same height
// would flicker against each other.
void BuildPitchLines(World& world, Transform& pitch) {
  const float y = 0.01f;
  const float halfWidth = 20.0f, halfLength = 32.5f, w = 0.12f;
  Solid(world, "Halfway", PrimitiveType::Box, {0, y, 0}, {2 * halfWidth, 0.01f, w}, Lines(), &pitch);
  Solid(world, "Touch L", PrimitiveType::Box, {-halfWidth, y, 0}, {w, 0.01f, 2 * halfLength}, Lines(), &pitch);
  Solid(world, "Touch R", PrimitiveType::Box, {halfWidth, y, 0}, {w, 0.01f, 2 * halfLength}, Lines(), &pitch);
  Solid(world, "Goal line N", PrimitiveType::Box, {0, y, halfLength}, {2 * halfWidth, 0.01f, w}, Lines(), &pitch);
  Solid(world, "Goal line S", PrimitiveType::Box, {0, y, -halfLength}, {2 * halfWidth, 0.01f, w}, Lines(), &pitch);
  // The centre circle from short dashes: one batch however many there are.
  constexpr int kDashes = 40;
  const float radius = 5.0f;
  for (int i = 0; i < kDashes; ++i) {
    // Each dash is placed on the circle and turned by the same angle, which lays its long side
    // along the curve. For i = 10 the angle is 90 degrees: the dash lies at x 5, z 0 and runs
    // along z. Its length is the circumference over 40, about 0.785, plus 0.02 so that neighbours
    // overlap slightly and leave no gaps.
    const float a = 360.0f * static_cast<float>(i) / kDashes;
    const float r = a * Mathf::Deg2Rad;
    GameObject& dash = Solid(world, "Circle", PrimitiveType::Box, {std::sin(r) * radius, y, std::cos(r) * radius},
                             {2.0f * Mathf::PI * radius / kDashes + 0.02f, 0.01f, w}, Lines(), &pitch);
    dash.transform().SetLocalEulerAngles({0, a, 0});
  }
}

// The parts are laid out in the goal's own space, with the net towards local +z, so `facing` must
// turn +z away from the field. At z 32.5 with facing 0 the back net stands at 34.1; at -32.5 with
// facing 180 it stands at -34.1.
void BuildGoal(World& world, float z, float facing) {
  GameObject& goal = world.CreateObject("Goal");
  goal.transform().SetPosition({0, 0, z});
  goal.transform().SetEulerAngles({0, facing, 0});
  Transform* g = &goal.transform();
  const Material post(kWhite);
  Solid(world, "Post L", PrimitiveType::Cylinder, {-3.66f, 1.22f, 0}, {0.12f, 1.22f, 0.12f}, post, g);
  Solid(world, "Post R", PrimitiveType::Cylinder, {3.66f, 1.22f, 0}, {0.12f, 1.22f, 0.12f}, post, g);
  // The cylinder's long axis is y, so the length goes into the y scale and the 90 degree turn
  // about z then lays it across the posts.
  GameObject& bar = Solid(world, "Bar", PrimitiveType::Cylinder, {0, 2.44f, 0}, {0.12f, 3.72f, 0.12f}, post, g);
  bar.transform().SetLocalEulerAngles({0, 0, 90});
  Material net(Color{1, 1, 1, 1});
  net.SetTexture(Material::kMainTex, "Net");
  net.SetFloat(Material::kTiling, 6.0f);
  Solid(world, "Net back", PrimitiveType::Box, {0, 1.22f, 1.6f}, {7.3f, 2.44f, 0.02f}, net, g);
  Solid(world, "Net top", PrimitiveType::Box, {0, 2.44f, 0.8f}, {7.3f, 0.02f, 1.6f}, net, g);
}

void BuildStands(World& world) {
  Material seats(Color{0.55f, 0.58f, 0.66f, 1.0f});
  seats.SetTexture(Material::kMainTex, "Dots");
  seats.SetFloat(Material::kTiling, 12.0f);
  for (int side : {-1, 1})
    for (int step = 0; step < 4; ++step) {
      // Each row is a solid block from the ground up, so the centre must rise by half of what the
      // height gains. Step 0 is 1.2 high with its centre at 0.6; step 3 is 8.4 high with its
      // centre at 4.2. Rows are 2 wide and 2 apart, so they touch without overlapping.
      Solid(world, "Stand", PrimitiveType::Box, {side * (24.0f + step * 2.0f), 0.6f + step * 1.2f, 0},
            {2.0f, 1.2f + step * 2.4f, 70.0f}, seats);
    }
}

}  // namespace

// Builds the body under a root object that stands at the feet, then hangs the name over it. The
// root is returned so that the caller can attach more, as Build does with the chat bubble.
GameObject& DemoScene::AddFootballer(World& world, std::string name, const Vector3& position, float yaw,
                                     const Color& kit, const Color& hairTop, const Color& hairBottom,
                                     const Color& skin) {
  // The name is still needed for the tag, so it is moved from only there, at the end.
  GameObject& root = world.CreateObject(name);
  root.transform().SetPosition(position);
  root.transform().SetEulerAngles({0, yaw, 0});
  auto& library = world.Service<AnimationLibrary>();
  const auto rig = library.Rig("Footballer");
  // Without the rig there is no body, hair or animation, but the root and its name tag are still
  // made and the returned reference is still good.
  if (rig) {
    const std::vector<GameObject*> bones = rig->Build(world, root.transform());
    // The bones must exist first: the solids are attached to them, and the head is then looked up
    // among them by its path. The callback picks a material for each slot name, with the dark one
    // as the fallback.
    RigSolids::Build(*rig, bones, [&](std::string_view slot) {
      if (slot == "kit") return Material(kit);
      if (slot == "skin") return Material(skin);
      if (slot == "boots") return Material(Color{0.1f, 0.1f, 0.1f, 1});
      return Material(Color{0.12f, 0.12f, 0.14f, 1});  // shorts and anything else
    });
    if (Transform* head = root.transform().Find("Hips/Spine/Head")) {
      Material hair(hairTop, MaterialShader::Gradient);
      hair.SetColor(Material::kTopColor, hairTop);
      hair.SetColor(Material::kBottomColor, hairBottom);
      hair.SetFloat(Material::kMinY, -0.1f);
      hair.SetFloat(Material::kMaxY, 0.3f);
      Solid(world, "Hair", PrimitiveType::Sphere, {0, 0.24f, -0.01f}, {0.26f, 0.16f, 0.27f}, hair, head);
    }
    // The Speed set below falls between 1.5 and just under 5.5 and depends only on where the
    // player stands, so each run looks the same. At (-4, 0, -3) the sum is -9.8, its size 9.8
    // leaves 1.8 after dividing by 4, and Speed becomes 3.3. The absolute value matters because
    // fmod keeps the sign and could otherwise give a negative speed.
    auto& animator = root.AddComponent<Animator>(library.Controller("Footballer"));
    animator.fireEvents = false;  // footsteps and kicks are the game's to hear
    // Jogging on the spot, each at its own pace, so the demo is not a row of clones.
    animator.SetFloat("Speed", 1.5f + std::fmod(std::fabs(position.x * 1.7f + position.z), 4.0f));
  }
  // A child of the root rather than of the head bone, so the name keeps its height while the
  // animation moves the head.
  GameObject& tag = world.CreateObject("NameTag", &root.transform());
  tag.transform().SetLocalPosition({0, 2.1f, 0});
  auto& label = tag.AddComponent<TextLabel>();
  label.text = std::move(name);
  label.size = 0.45f;
  return root;
}

// Meant for one call per World: nothing checks for earlier objects, so a second call would add
// everything again.
void DemoScene::Build(World& world) {
  GameObject& cameraObject = world.CreateObject("Main Camera");
  cameraObject.tag = Camera::kMainCameraTag;
  cameraObject.transform().SetPosition({0, 12, -26});
  // Aimed after being placed, since the direction is taken from where the camera stands at the
  // time of the call.
  cameraObject.transform().LookAt({0, 0, 4});
  auto& camera = cameraObject.AddComponent<Camera>();
  camera.fieldOfView = 55.0f;
  camera.backgroundColor = {0.45f, 0.65f, 0.88f, 1};

  GameObject& sun = world.CreateObject("Sun");
  sun.transform().SetEulerAngles({50, -35, 0});
  auto& light = sun.AddComponent<Light>();
  light.color = {1.0f, 0.96f, 0.88f, 1};
  light.intensity = 0.9f;

  Material grass(kGrass);
  grass.SetTexture(Material::kMainTex, "Grass");
  grass.SetFloat(Material::kTiling, 6.0f);
  GameObject& pitch = Solid(world, "Pitch", PrimitiveType::Plane, {0, 0, 0}, {4.4f, 1, 7.0f}, grass);
  // The component is there because Solid has just added it. Flat ground has nothing below it to
  // shade.
  pitch.GetComponent<MeshRenderer>()->castShadows = false;
  // Lines hang off their own root: under the pitch they would take its scale.
  BuildPitchLines(world, world.CreateObject("Lines").transform());
  BuildGoal(world, 32.5f, 0);
  BuildGoal(world, -32.5f, 180);
  BuildStands(world);

  AddFootballer(world, "<color=#FF3A30>小红</color>", {-4, 0, -3}, 20, kRedKit, {0.15f, 0.1f, 0.05f, 1},
                {0.9f, 0.75f, 0.3f, 1}, {0.93f, 0.76f, 0.62f, 1});
  GameObject& qiang = AddFootballer(world, "<color=#FF3A30>阿强</color>", {3, 0, -6}, -30, kRedKit,
                                    {0.2f, 0.2f, 0.2f, 1}, {0.2f, 0.2f, 0.2f, 1}, {0.62f, 0.45f, 0.33f, 1});
  // A quick-chat bubble on a world-space canvas: 1 canvas unit = 1 cm.
  Canvas& bubble = UiBuilder::AddCanvas(world, "Chat");
  bubble.SetRenderMode(RenderMode::WorldSpace);
  // The false keeps the local values instead of the world place; the position and scale that
  // follow are then relative to the footballer, and the bubble goes where he goes. At scale 0.01
  // the 120 by 44 canvas is 1.2 by 0.44 world units.
  bubble.transform().SetParent(&qiang.transform(), false);
  bubble.transform().SetLocalPosition({0, 2.9f, 0});
  bubble.transform().SetLocalScale({0.01f, 0.01f, 0.01f});
  bubble.rectTransform().SetSizeDelta({120, 44});
  UiBuilder::AddImage(bubble.transform(), "Back", {}, {120, 44}, {1, 1, 1, 0.9f}, "Rounded");
  Text& chat = UiBuilder::AddText(bubble.transform(), "Text", "传球", {}, {120, 44}, 26);
  chat.color = {0.1f, 0.1f, 0.1f, 1};
  chat.alignment = TextAnchor::MiddleCenter;
  AddFootballer(world, "<color=#307AFF>蓝队队长</color>", {1, 0, 4}, 180, kBlueKit, {0.95f, 0.85f, 0.2f, 1},
                {0.85f, 0.25f, 0.1f, 1}, {0.96f, 0.84f, 0.72f, 1});
  AddFootballer(world, "<color=#307AFF>小明</color>", {-6, 0, 7}, 160, kBlueKit, {0.1f, 0.1f, 0.1f, 1},
                {0.3f, 0.3f, 0.9f, 1}, {0.85f, 0.66f, 0.5f, 1});

  Material ball(kWhite);
  ball.SetTexture(Material::kMainTex, "Checker");
  ball.SetFloat(Material::kTiling, 4.0f);
  GameObject& ballObject =
      Solid(world, "Ball", PrimitiveType::Sphere, {0, 0.11f, 2.0f}, {0.22f, 0.22f, 0.22f}, ball);
  ballObject.AddComponent<Orbit>();
  // The ball covers 3 × 1.5 = 4.5 units a second, so a trail lasting 0.6 seconds is about 2.7
  // units long, close to a seventh of the lap. It fades out by alpha alone, as both colours are
  // white.
  auto& trail = ballObject.AddComponent<TrailRenderer>();
  trail.time = 0.6f;
  trail.startWidth = 0.18f;
  trail.startColor = {1, 1, 1, 0.8f};
  trail.endColor = {1, 1, 1, 0};
  trail.minVertexDistance = 0.05f;

  // Grass flying from a footballer's boots.
  GameObject& sparks = world.CreateObject("Grass sparks");
  // Repeats the first footballer's position, lifted by 0.05; if he is moved, this has to move too.
  sparks.transform().SetPosition({-4, 0.05f, -3});
  sparks.transform().SetEulerAngles({-60, 0, 0});
  auto& fx = sparks.AddComponent<ParticleSystem>();
  fx.startColor = {0.85f, 1.0f, 0.55f, 1};
  fx.endColor = {0.6f, 0.9f, 0.3f, 0};
  fx.colorOverLifetime = true;
  fx.startSize = {0.12f, 0.22f};
  fx.startSpeed = {1.5f, 3.0f};
  fx.startLifetime = {0.4f, 0.8f};
  fx.gravityModifier = 0.6f;
  // With lifetimes of 0.4 to 0.8 seconds, 60 particles a second keeps roughly 24 to 48 of them
  // alive once the opening burst has died.
  fx.rateOverTime = 60.0f;
  fx.Play();
  fx.Emit(20);  // a burst to begin with, so a first frame already shows it

  // The crowd murmurs; the whistle goes once.
  cameraObject.AddComponent<AudioListener>();
  // The result is not used; the call is made only for the effect of asking for the service, ahead
  // of the first Play.
  world.Service<AudioSystem>();
  auto& clips = world.Service<AudioClipBank>();
  // On the same object as the listener, so the distance between them stays zero wherever the
  // camera goes. The whistle is a one-shot on this source, which leaves `clip` set to the looping
  // crowd.
  auto& crowd = cameraObject.AddComponent<AudioSource>();
  crowd.clip = clips.Get("Crowd");
  crowd.loop = true;
  crowd.volume = 0.25f;
  crowd.Play();
  crowd.PlayOneShot(clips.Get("Whistle"), 0.5f);

  // Corner flags: a cone and a point light to show they work.
  Solid(world, "Flag", PrimitiveType::Cone, {20, 0.5f, 32.5f}, {0.3f, 1.0f, 0.3f}, Material(Color{1, 0.8f, 0.1f, 1}));
  GameObject& lamp = world.CreateObject("Lamp");
  lamp.transform().SetPosition({-8, 3, -2});
  auto& point = lamp.AddComponent<Light>();
  point.type = LightType::Point;
  point.color = {1.0f, 0.6f, 0.3f, 1};
  point.intensity = 1.2f;
  // From the lamp the first footballer's feet are about 5.1 away and so in range; the other three
  // stand more than 9 away.
  point.range = 9.0f;
  // A see-through box: the blended pass.
  Solid(world, "Glass", PrimitiveType::Box, {8, 1, 0}, {2, 2, 2}, Material(Color{0.4f, 0.8f, 1.0f, 0.35f}));
  Solid(world, "Capsule", PrimitiveType::Capsule, {8, 1, 5}, {0.8f, 0.8f, 0.8f}, Material(Color{0.8f, 0.3f, 0.8f, 1}));
  BuildHud(world);
}

// A list kept by hand, without the colour and bold tags. Nothing ties it to the labels, so a new
// word in Build or BuildHud has to be added here as well.
std::vector<std::string> DemoScene::Texts() {
  return {"红队", "蓝队", "开球", "蓝队胜利", "小红", "阿强", "蓝队队长", "小明", "进球 +400", "0 - 0", "传球", "很好",
          "抱歉", "阴影", "灵敏度", "射门", "分辨率 2560 × 1080"};
}

// Takes x to the right and y downwards from the parent's top left corner. Interface coordinates
// run upwards, hence the minus: (6, 4) is stored as (6, -4). Anchor and pivot share that corner,
// so the size of the rect does not shift it.
void DemoScene::PlaceTopLeft(RectTransform& rect, float x, float y) {
  rect.SetAnchors({0, 1}, {0, 1});
  rect.SetPivot({0, 1});
  rect.SetAnchoredPosition({x, -y});
}

namespace {

// Puts the widgets under one canvas and anchors the panels to edges or corners, so they keep their
// distance from them when the screen size changes. No callbacks are attached here.
void BuildHud(World& world) {
  Canvas& canvas = UiBuilder::AddCanvas(world, "HUD");
  Transform& root = canvas.transform();

  // Score panel, pinned to the top centre.
  Image& panel = UiBuilder::AddImage(root, "Score", {0, -38}, {340, 52}, {0, 0, 0, 0.55f}, "Rounded");
  // The offset is measured from the anchor, so -38 means 38 below the top edge only with the
  // anchor at the top centre.
  panel.rectTransform().SetAnchors({0.5f, 1}, {0.5f, 1});
  panel.rectTransform().SetAnchoredPosition({0, -38});
  Text& score = UiBuilder::AddText(panel.transform(), "Text",
                                   "<color=#FF3A30>红队</color>  0 - 0  <color=#307AFF>蓝队</color>", {}, {}, 30);
  // The text was made with an empty size; stretching makes it fill the panel, so the centring
  // applies to the whole panel.
  UiBuilder::Stretch(score.rectTransform());
  score.alignment = TextAnchor::MiddleCenter;

  Text& kickOff = UiBuilder::AddText(root, "Notice", "<b>开球</b>", {0, 220}, {600, 80}, 56);
  kickOff.color = {1, 0.9f, 0.3f, 1};
  kickOff.alignment = TextAnchor::MiddleCenter;
  Text& winner = UiBuilder::AddText(root, "Winner", "蓝队胜利", {0, 150}, {600, 60}, 40);
  winner.alignment = TextAnchor::MiddleCenter;

  // A few widgets of the options screen, bottom right.
  Image& options = UiBuilder::AddImage(root, "Options", {0, 0}, {300, 190}, {0.1f, 0.12f, 0.16f, 0.8f}, "Rounded");
  options.rectTransform().SetAnchors({1, 0}, {1, 0});
  // With the pivot in the same corner as the anchor, (-24, 24) is the plain gap between the
  // panel's corner and the screen's, whatever the panel's size.
  options.rectTransform().SetPivot({1, 0});
  options.rectTransform().SetAnchoredPosition({-24, 24});
  Toggle& shadows = UiBuilder::AddToggle(options.transform(), "Shadows", "阴影", {0, 60}, {260, 36}, true);
  if (Text* label = shadows.transform().Find("Label")->gameObject().GetComponent<Text>()) {
    label->color = Color::White();
    label->fontSize = 20;
  }
  UiBuilder::AddText(options.transform(), "Sensitivity", "灵敏度", {-60, 15}, {140, 30}, 20);
  UiBuilder::AddSlider(options.transform(), "Slider", {0, -15}, {260, 20}, 0, 10, 6.5f);
  UiBuilder::AddButton(options.transform(), "Shoot", "射门", {0, -60}, {160, 40});

  // The resolution choice, shown open so its list is drawn too.
  Dropdown& resolution = UiBuilder::AddDropdown(root, "Resolution", {"1280 × 720", "1920 × 1080", "分辨率 2560"}, {0, 0},
                                                {200, 34});
  resolution.rectTransform().SetAnchors({1, 1}, {1, 1});
  resolution.rectTransform().SetAnchoredPosition({-130, -40});
  // Choices count from 0, so this picks 1920 × 1080, without telling listeners. It comes before
  // Show so that the list opens with the choice already made.
  resolution.SetValueWithoutNotify(1);
  resolution.Show();

  // A cooldown sweep over a round button, bottom left.
  Image& skill = UiBuilder::AddImage(root, "Skill", {0, 0}, {90, 90}, {0.2f, 0.6f, 1.0f, 0.9f}, "Circle");
  skill.rectTransform().SetAnchors({0, 0}, {0, 0});
  skill.rectTransform().SetAnchoredPosition({330, 90});
  Image& cooldown = UiBuilder::AddImage(skill.transform(), "Cooldown", {}, {}, {0, 0, 0, 0.6f}, "Circle");
  UiBuilder::Stretch(cooldown.rectTransform());
  // The fill amount applies to the Filled type: 0.35 leaves the dark cover over 35 percent of the
  // button.
  cooldown.type = ImageType::Filled;
  cooldown.SetFillAmount(0.35f);
  UiBuilder::AddImage(skill.transform(), "Rim", {}, {100, 100}, Color::White(), "Ring");

  // The glyph probe: three black panels at fixed pixels.
  using P = DemoScene::GlyphProbe;
  // The first two rows show the same text and the third shows kMissing. The text box is 6 narrower
  // and 4 shorter than its panel and starts 6 in and 4 down, so its right and bottom edges meet
  // the panel's.
  for (int y : {P::kFirstY, P::kSecondY, P::kMissingY}) {
    Image& back = UiBuilder::AddImage(root, "Probe", {}, {P::kPanelWidth, P::kPanelHeight}, Color::Black());
    DemoScene::PlaceTopLeft(back.rectTransform(), static_cast<float>(P::kX), static_cast<float>(y));
    Text& text = UiBuilder::AddText(back.transform(), "Text", std::string(y == P::kMissingY ? P::kMissing : P::kText),
                                    {}, {P::kPanelWidth - 6, P::kPanelHeight - 4}, static_cast<int>(P::kSize));
    DemoScene::PlaceTopLeft(text.rectTransform(), 6, 4);
  }
}

}  // namespace


}  // namespace soccer
