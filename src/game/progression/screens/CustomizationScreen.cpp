/*
 * Builds the customization menu and the model it previews, and wires both to a new
 * CustomizationManager. Build first fills the manager with materials and limits, then creates the
 * model from the animation rig, then the five pages of controls, storing pointers to them in the
 * manager as it goes. The manager's object stays inactive throughout and is activated as the last
 * step, when its references are complete. Several manager lists are matched by index, so they are
 * filled in the order of the data tables.
 */
#include "game/progression/screens/CustomizationScreen.h"

#include <string>

#include "engine/anim/AnimationLibrary.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/Theme.h"
#include "engine/ui/UiBuilder.h"
#include "game/audio/UIChange.h"
#include "game/progression/CosmeticsData.h"
#include "game/progression/CustomizationManager.h"
#include "game/progression/LoadoutData.h"
#include "game/progression/SkillFlags.h"
#include "game/progression/UnlockableItem.h"

namespace soccer {

namespace {

// Layout on the 1280 × 720 reference canvas, centre at (0, 0): the menus sit
// in the left and right thirds so the preview model stays visible between them.
constexpr float kLeftX = -470.0f;
constexpr float kRightX = 470.0f;
// Height of the top captions. The first row of controls usually sits 40 lower, at 175; the
// statistics page has no caption and starts its rows here.
constexpr float kTopY = 215.0f;
// A row holds a toggle and the padlock over its box, drawn 1.3 times the box (36).
constexpr float kRow = 48.0f;
constexpr Vector2 kToggleSize{140.0f, 36.0f};
constexpr float kGradientMin = -0.5f;  // the hair mesh spans -0.5 … 0.5 in its own height
constexpr float kGradientMax = 0.5f;
constexpr Color kPanelColor = Theme::kPanel;
constexpr Color kTextColor = Theme::kInk;

Text& Caption(Transform& parent, const std::string& text, const Vector2& at, int size = 18) {
  Text& t = UiBuilder::AddText(parent, "Caption", text, at, {320.0f, 30.0f}, size);
  t.alignment = TextAnchor::MiddleCenter;
  t.color = kTextColor;
  return t;
}

// A full-size, empty container: switching its object on or off shows or hides a whole tab's
// content at once.
GameObject& Page(Transform& root, const char* name) {
  RectTransform& rect = UiBuilder::AddRect(root, name, {}, {});
  UiBuilder::Stretch(rect);
  return rect.gameObject();
}

// Puts an offer on a toggle. An offer without an id takes fallbackId, except for celebrations and
// glasses: theirs stays empty so that UnlockableItem::Start can use the toggle's label text
// instead.
void Lock(Toggle& toggle, const UnlockOffer& offer, const std::string& fallbackId, bool celebration, bool glasses) {
  GameObject& o = toggle.gameObject();
  // Added on an inactive copy so the fields are set before it starts.
  UnlockableItem& item = o.AddComponent<UnlockableItem>();
  item.isCelebration = celebration;
  item.isGlasses = glasses;
  item.itemId = offer.id.empty() && !celebration && !glasses ? fallbackId : offer.id;
  item.description = offer.description;
  item.unlockCost = offer.cost;
}

// Position and scale are local to the parent, so a part hung on a bone moves with that bone.
MeshRenderer& Part(World& world, Transform& parent, const char* name, const CosmeticsData::HeadPart& part,
                   Material material) {
  GameObject& o = world.CreateObject(name, &parent);
  o.transform().SetLocalPosition(part.position);
  o.transform().SetLocalScale(part.scale);
  return o.AddComponent<MeshRenderer>(part.primitive, std::move(material));
}

// The look of a rig box by its material slot: skin, the (team-less) kit, boots.
Material SlotMaterial(const std::string& slot, const CustomizationManager& m, const Color& skin) {
  if (slot == "skin") return Material(skin);
  if (slot == "kit") return m.whiteMat;
  if (slot == "darkKit") return m.darkwhiteMat;
  // A slot name not listed above also ends here and gets the near-black of the boots.
  return Material({0.12f, 0.12f, 0.12f, 1.0f});
}

}  // namespace

CustomizationScreen::Built CustomizationScreen::Build(World& world, Transform& parent, const CosmeticsData& cosmetics,
                                                      const LoadoutData& loadout, const Vector3& previewPosition) {
  Built built;

  // The manager lives on its own object: the screen is hidden most of the
  // time, and the manager must run (and answer Instance()) from the first frame.
  GameObject& managerObject = world.CreateObject("CustomizationManager");
  managerObject.SetActive(false);
  CustomizationManager& m = managerObject.AddComponent<CustomizationManager>();
  built.manager = &m;

  // Set before the model is built, because SlotMaterial copies the white pair from the manager for
  // the kit boxes.
  m.whiteMat = Material(cosmetics.kits.white);
  m.darkwhiteMat = Material(cosmetics.kits.darkWhite);
  m.redMat = Material(cosmetics.kits.red);
  m.redDarkMat = Material(cosmetics.kits.redDark);
  m.blueMat = Material(cosmetics.kits.blue);
  m.blueDarkMat = Material(cosmetics.kits.blueDark);
  m.curSkinColors = cosmetics.skinPalette;
  m.maxAbilitySelections = loadout.maxAbilitySelections;
  m.maxSkillSelections = loadout.maxSkillSelections;
  for (const LoadoutData::Skill& s : loadout.skills) m.skillDataList.push_back(s.data);
  // Same order as CelebrationsToggles below, so one index names the same celebration in both
  // lists.
  for (const CosmeticsData::Celebration& c : cosmetics.celebrations) m.celebrationNames.push_back(c.state);

  // --- the preview model: the footballer rig with its boxes ---
  GameObject& preview = world.CreateObject("PreviewModel");
  preview.transform().SetPosition(previewPosition);
  preview.transform().SetEulerAngles({0.0f, 180.0f, 0.0f});
  built.preview = &preview;
  AnimationLibrary& animations = world.Service<AnimationLibrary>();
  const std::shared_ptr<const AnimationRig> rig = animations.Rig("Footballer");
  // Hair and glasses hang on this transform. Without a rig, or without a bone called "Head", they
  // fall back to the model's root.
  Transform* head = &preview.transform();
  if (rig) {
    const std::vector<GameObject*> bones = rig->Build(world, preview.transform());
    for (size_t i = 0; i < rig->bones.size(); ++i) {
      const AnimationRig::Bone& bone = rig->bones[i];
      // bones[i] is the object built for rig->bones[i]. The head is looked up before the box test,
      // so a head bone without a box still carries the hair.
      if (bone.name == "Head") head = &bones[i]->transform();
      if (!bone.hasBox) continue;
      // The palette must hold at least one colour, since its first entry is the starting skin.
      MeshRenderer& box = Part(world, bones[i]->transform(), "Box", {PrimitiveType::Box, bone.boxCenter, bone.boxSize},
                               SlotMaterial(bone.material, m, cosmetics.skinPalette.front()));
      // Only skin boxes are handed to the manager, the head separately from the rest; kit and
      // boots keep the material given here.
      if (bone.material != "skin") continue;
      if (bone.name == "Head")
        m.playerGFXPreview = &box;
      else
        m.previewSkin.push_back(&box);
    }
  }
  // hairs, prices and, further down, hairToggles all follow this table, so index i means the same
  // hairstyle in each. Every mesh starts hidden.
  for (const CosmeticsData::Hairstyle& h : cosmetics.hairstyles) {
    MeshRenderer& hair = Part(world, *head, "Hair", h.mesh, Material(Color::White(), MaterialShader::Gradient));
    hair.gameObject().SetActive(false);
    m.hairs.push_back(&hair.gameObject());
    m.prices.push_back(h.price);
  }
  // glassesPreviews and glassesToggles share their index in the same way.
  for (const CosmeticsData::Glasses& g : cosmetics.glasses) {
    MeshRenderer& glasses = Part(world, *head, "Glasses", g.mesh, Material({0.1f, 0.1f, 0.12f, 1.0f}));
    glasses.gameObject().SetActive(false);
    m.glassesPreviews.push_back(&glasses.gameObject());
  }
  if (std::shared_ptr<const AnimatorController> controller = animations.Controller("Footballer")) {
    m.anim = &preview.AddComponent<Animator>(std::move(controller));
    m.anim->fireEvents = false;  // the preview makes no sound and moves nothing
  }

  // --- the screen ---
  RectTransform& rootRect = UiBuilder::AddRect(parent, "CustomizationScreen", {}, {});
  UiBuilder::Stretch(rootRect);
  Transform& root = rootRect.transform();
  built.root = &rootRect.gameObject();
  Text& title = Caption(root, "自定义", {}, Theme::kHeadingSize);
  UiBuilder::Pin(title.rectTransform(), {0.5f, 1.0f}, {0.0f, -Theme::kMargin});
  title.fontStyle = FontStyle::Bold;
  Button& back = UiBuilder::AddButton(root, "Back", "返回", {}, Theme::kCornerButton);
  UiBuilder::Pin(back.rectTransform(), {0.0f, 1.0f}, {Theme::kMargin, -Theme::kMargin * 0.5f});
  if (Image* face = back.GetComponent<Image>()) face->color = Theme::kButtonQuiet;
  // Hides the screen only; the manager sits on its own object and keeps running.
  back.onClick.AddListener(m, [screen = built.root] { screen->SetActive(false); });

  // The two arrays run in parallel, and their order fixes the page indexes 0 to 4 used below.
  const char* pageNames[] = {"Looks", "Celebrations", "Skills", "Abilities", "Statistics"};
  const char* tabLabels[] = {"外观", "庆祝", "技能", "能力", "数据"};
  // The pages are all created before the first tab, because each tab takes the complete list.
  for (const char* name : pageNames) built.pages.push_back(&Page(root, name));
  for (size_t i = 0; i < built.pages.size(); ++i) {
    // Tabs are 150 wide and 160 apart, running from -320 to 320, which centres the five on the
    // screen.
    Button& tab = UiBuilder::AddButton(root, std::string("Tab") + pageNames[i], tabLabels[i],
                                       {-320.0f + 160.0f * static_cast<float>(i), 270.0f}, {150.0f, 40.0f});
    UIChange& change = tab.gameObject().AddComponent<UIChange>();
    change.OldUI = built.pages;
    change.NewUI = {built.pages[i]};
    tab.onClick.AddListener(change, [&change] { change.UIchange(); });
  }
  // Starts at 1, so the looks page is the one left showing.
  for (size_t i = 1; i < built.pages.size(); ++i) built.pages[i]->SetActive(false);

  // Looks: hair on the left.
  Transform& looks = built.pages[0]->transform();
  Image& leftPanel = UiBuilder::AddImage(looks, "LeftPanel", {kLeftX, 20.0f}, {330.0f, 460.0f}, kPanelColor);
  // The panel is only a backdrop: it takes no taps, and being added first it is drawn behind the
  // controls.
  leftPanel.raycastTarget = false;
  Caption(looks, "发型", {kLeftX, kTopY});
  for (size_t i = 0; i < cosmetics.hairstyles.size(); ++i) {
    // Two columns filled row by row: hairstyles 0 and 1 go to x -545 and -395 at y 175, and
    // hairstyle 2 starts the next row at y 127.
    const float x = kLeftX + (i % 2 == 0 ? -75.0f : 75.0f);
    const float y = kTopY - 40.0f - kRow * static_cast<float>(i / 2);
    Toggle& t = UiBuilder::AddToggle(looks, "Hair", "", {x, y}, kToggleSize);
    m.hairToggles.push_back(&t);
    const CosmeticsData::Hairstyle& h = cosmetics.hairstyles[i];
    // A price of zero means the hairstyle is free and gets no padlock. Otherwise its name serves
    // as the id that is stored once bought.
    if (h.price > 0) Lock(t, {true, h.price, h.name, h.description}, h.name, false, false);
  }
  // The row count is rounded up so that a half-filled last row still gets its space: 5 hairstyles
  // make 3 rows, which gives 215 - 40 - 144 = 31. The controls below are placed relative to this
  // height.
  const float belowHair = kTopY - 40.0f - kRow * static_cast<float>((cosmetics.hairstyles.size() + 1) / 2);
  m.priceText = &Caption(looks, "", {kLeftX, belowHair}, 16);
  Button& topSlot = UiBuilder::AddButton(looks, "TopColor", "顶部颜色", {kLeftX - 75.0f, belowHair - 40.0f}, kToggleSize);
  // Slot 0 is the top colour and slot 1 the bottom one.
  topSlot.onClick.AddListener(m, [&m] { m.SelectCurHairColorSlot(0); });
  Button& bottomSlot =
      UiBuilder::AddButton(looks, "BottomColor", "底部颜色", {kLeftX + 75.0f, belowHair - 40.0f}, kToggleSize);
  bottomSlot.onClick.AddListener(m, [&m] { m.SelectCurHairColorSlot(1); });
  InputField& hex = UiBuilder::AddInputField(looks, "HexColor", "#RRGGBB", {kLeftX, belowHair - 85.0f}, {290.0f, 36.0f});
  // Room for a hash and eight digits, so a colour with alpha fits although the placeholder shows
  // six digits.
  hex.characterLimit = 9;  // "#RRGGBBAA"
  m.hexColorInput = &hex;
  Caption(looks, "渐变", {kLeftX, belowHair - 122.0f}, 16);
  // The slider works in the hair mesh's own height units and starts at 0, halfway up.
  m.gradientSlider = &UiBuilder::AddSlider(looks, "Gradient", {kLeftX, belowHair - 150.0f}, {290.0f, 20.0f},
                                            kGradientMin, kGradientMax, 0.0f);

  // Looks: skin and glasses on the right.
  Image& rightPanel = UiBuilder::AddImage(looks, "RightPanel", {kRightX, 20.0f}, {330.0f, 460.0f}, kPanelColor);
  rightPanel.raycastTarget = false;
  Caption(looks, "肤色", {kRightX, kTopY});
  for (size_t i = 0; i < cosmetics.skinPalette.size(); ++i) {
    // Four swatches a row, at x 387.5, 442.5, 497.5 and 552.5, centred on kRightX. Swatch 5 is the
    // second in the second row, at (442.5, 120).
    const float x = kRightX - 82.5f + 55.0f * static_cast<float>(i % 4);
    const float y = kTopY - 40.0f - 55.0f * static_cast<float>(i / 4);
    Button& swatch = UiBuilder::AddButton(looks, "Skin", "", {x, y}, {45.0f, 45.0f});
    if (Image* image = swatch.GetComponent<Image>()) image->color = cosmetics.skinPalette[i];
    const int index = static_cast<int>(i);
    // The index is captured by value, so each swatch keeps its own number after the loop has moved
    // on.
    swatch.onClick.AddListener(m, [&m, index] { m.SetSkinColor(index); });
  }
  // Rows are rounded up again, here by four: 8 colours take 2 rows and put the caption at 215 - 40
  // - 110 - 10 = 55, while a ninth colour would push it down to 0.
  const float glassesTop = kTopY - 40.0f - 55.0f * static_cast<float>((cosmetics.skinPalette.size() + 3) / 4) - 10.0f;
  Caption(looks, "眼镜", {kRightX, glassesTop});
  for (size_t i = 0; i < cosmetics.glasses.size(); ++i) {
    const CosmeticsData::Glasses& g = cosmetics.glasses[i];
    // The name is the visible label, and it also becomes the stored id when the offer has none.
    Toggle& t = UiBuilder::AddToggle(looks, "Glasses", g.name, {kRightX, glassesTop - 40.0f - kRow * static_cast<float>(i)},
                                     {240.0f, 36.0f});
    m.glassesToggles.push_back(&t);
    if (g.unlock.locked) Lock(t, g.unlock, g.name, false, true);
  }

  // Celebrations.
  Transform& celebrations = built.pages[1]->transform();
  Caption(celebrations, "庆祝动作 (最多 3 个)", {kRightX, kTopY});
  for (size_t i = 0; i < cosmetics.celebrations.size(); ++i) {
    const CosmeticsData::Celebration& c = cosmetics.celebrations[i];
    Toggle& t = UiBuilder::AddToggle(celebrations, "Celebration", "",
                                     {kRightX, kTopY - 40.0f - kRow * static_cast<float>(i)}, {260.0f, 36.0f});
    m.CelebrationsToggles.push_back(&t);
    if (c.unlock.locked) Lock(t, c.unlock, c.state, true, false);
  }

  // Skills: three columns on the right.
  Transform& skills = built.pages[2]->transform();
  Caption(skills, "技能 (最多 " + std::to_string(loadout.maxSkillSelections) + " 个)", {385.0f, kTopY});
  for (size_t i = 0; i < loadout.skills.size(); ++i) {
    const LoadoutData::Skill& s = loadout.skills[i];
    // Three columns at x 220, 385 and 550, with the caption above the middle one. Skill 4 lands in
    // the second column of the second row, at (385, 127).
    const float x = 220.0f + 165.0f * static_cast<float>(i % 3);
    const float y = kTopY - 40.0f - kRow * static_cast<float>(i / 3);
    // The object's name carries the skill's data name, for example "SkillPowerShot", so these
    // toggles can be told apart by name.
    Toggle& t = UiBuilder::AddToggle(skills, "Skill" + std::string(SkillFlagName(s.data.skill)), s.data.displayName,
                                     {x, y}, {155.0f, 36.0f});
    // Stored together with its flag, so the skill a toggle stands for does not depend on its
    // position in the list.
    m.skillToggles.push_back({&t, s.data.skill});
    if (s.unlock.locked) Lock(t, s.unlock, s.data.displayName, false, false);
  }

  // Abilities: two columns on each side, each with its effect under it.
  Transform& abilities = built.pages[3]->transform();
  Caption(abilities, "能力 (最多 " + std::to_string(loadout.maxAbilitySelections) + " 个)", {0.0f, kTopY});
  // With an odd count the left side takes the extra one: 7 abilities split into 4 and 3.
  const size_t perSide = (loadout.abilities.size() + 1) / 2;
  for (size_t i = 0; i < loadout.abilities.size(); ++i) {
    const LoadoutData::Ability& a = loadout.abilities[i];
    const bool right = i >= perSide;
    // Counting restarts on the right side. With 7 abilities, i = 5 gives k = 1, which is the
    // second column of the first row, at (550, 175).
    const size_t k = right ? i - perSide : i;
    const float x = (right ? 390.0f : -550.0f) + 160.0f * static_cast<float>(k % 2);
    // Rows are 60 apart instead of kRow because each also holds the effect text, which reaches 32
    // below the toggle's centre.
    const float y = kTopY - 40.0f - 60.0f * static_cast<float>(k / 2);
    Toggle& t = UiBuilder::AddToggle(abilities, "Ability", a.label, {x, y}, {150.0f, 36.0f});
    Text& effect = UiBuilder::AddText(abilities, "Effect", a.description, {x, y - 24.0f}, {150.0f, 16.0f}, 11);
    effect.color = kTextColor;
    effect.raycastTarget = false;
    m.abilityToggles.push_back({&t, a.ability});
    if (a.unlock.locked) Lock(t, a.unlock, a.label, false, false);
  }

  // Statistics and rating.
  Transform& stats = built.pages[4]->transform();
  Image& statsPanel = UiBuilder::AddImage(stats, "Panel", {kRightX, 20.0f}, {330.0f, 460.0f}, kPanelColor);
  statsPanel.raycastTarget = false;
  // Addresses of the manager's own text fields, so the loop can create each label and store it in
  // one step. The order here is the order on screen, from top to bottom.
  Text** labels[] = {&m.goalsText, &m.passesText, &m.assistsText, &m.interceptsText, &m.gkSavesText, &m.MVPText};
  for (size_t i = 0; i < std::size(labels); ++i) {
    Text& t = UiBuilder::AddText(stats, "Stat", "", {kRightX, kTopY - kRow * static_cast<float>(i)}, {280.0f, 32.0f}, 18);
    t.color = kTextColor;
    *labels[i] = &t;
  }
  // The six rows above end at y -25, and this taller text is centred at -120, which keeps it clear
  // of them.
  m.ovrText = &UiBuilder::AddText(stats, "OVR", "", {kRightX, -120.0f}, {280.0f, 90.0f}, 32);
  m.ovrText->alignment = TextAnchor::MiddleCenter;
  m.ovrText->fontStyle = FontStyle::Bold;
  m.ovrText->color = kTextColor;

  // Must stay last: a manager woken earlier could find toggles, texts or preview parts not yet
  // assigned.
  managerObject.SetActive(true);
  return built;
}

}  // namespace soccer
