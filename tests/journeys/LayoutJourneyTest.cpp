// Every screen the player can reach, as the game builds it, laid out on the
// window shapes players have: a 4:3 monitor, the usual 16:9 two sizes, and a
// phone held sideways. Nothing a player needs may fall off the screen, and no
// two things to press may sit on each other.

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "journeys/Journey.h"

namespace soccer::journey {
namespace {

struct Shape {
  float width, height;
};
constexpr Shape kShapes[] = {{800, 600}, {1280, 720}, {1920, 1080}, {2340, 1080}};

// How the player gets to each screen from the main menu.
struct Route {
  const char* screen;
  std::vector<std::string> clicks;
  const char* shows;  // an object only that screen shows, to know the clicks got there
};

std::vector<Route> Routes() {
  return {
      {"main menu", {"@0.3"}, "QuitButton"},
      {"coins notice", {"SinglePlayerButton"}, "EarnedPrompt"},
      {"game menu", FirstVisit(), "StartMenu"},
      {"online page", FirstVisit({"OnlineButton"}), "OnlineMenu"},
      {"customization: looks", FirstVisit({"CustomizeButton"}), "Looks"},
      {"customization: celebrations", FirstVisit({"CustomizeButton", "TabCelebrations"}), "Celebrations"},
      {"customization: skills", FirstVisit({"CustomizeButton", "TabSkills"}), "Skills"},
      {"customization: abilities", FirstVisit({"CustomizeButton", "TabAbilities"}), "Abilities"},
      {"customization: statistics", FirstVisit({"CustomizeButton", "TabStatistics"}), "Statistics"},
      {"unlock prompt", FirstVisit({"CustomizeButton", "TabCelebrations", "Lock"}), "Confirm"},
      {"options", FirstVisit({"OptionsButton"}), "OptionsScreen"},
      {"redeem", FirstVisit({"RedeemButton"}), "RedeemScreen"},
  };
}

std::string PathOf(const GameObject& o) {
  std::string path = o.Name();
  for (const Transform* t = o.transform().Parent(); t; t = t->Parent()) path = t->gameObject().Name() + "/" + path;
  return path;
}

// Something the player sees: a text with words in it, or an image that is
// not fully transparent.
bool Seen(const UiDrawItem& item) {
  if (item.alpha * item.tint.a <= 0.0f) return false;
  if (item.canvas && item.canvas->renderMode() != RenderMode::ScreenSpaceOverlay) return false;
  if (const auto* text = dynamic_cast<const Text*>(item.graphic)) return !text->PlainText().empty() && text->color.a > 0;
  return item.graphic->color.a > 0.0f;
}

// Selectables a player could press right now: shown, interactable and on
// top at their centre (what a tap there reaches).
std::vector<Selectable*> Pressable(World& world) {
  const UiSystem& ui = world.Service<UiSystem>();
  std::vector<Selectable*> out;
  for (Selectable* s : world.FindObjectsOfType<Selectable>()) {
    if (!s->gameObject().ActiveInHierarchy() || !s->IsInteractable()) continue;
    const Canvas* canvas = s->targetGraphic ? s->targetGraphic->canvas() : nullptr;
    if (!canvas || canvas->renderMode() != RenderMode::ScreenSpaceOverlay) continue;
    const std::vector<UiRaycastHit> hits = ui.RaycastAll(s->rectTransform().ScreenRect().Center());
    if (hits.empty()) continue;
    for (const Transform* t = &hits.front().gameObject->transform(); t; t = t->Parent())
      if (t->gameObject().GetComponent<Selectable>()) {
        if (t->gameObject().GetComponent<Selectable>() == s) out.push_back(s);
        break;
      }
  }
  return out;
}

float OverlapArea(const Rect& a, const Rect& b) {
  const float w = std::min(a.Max().x, b.Max().x) - std::max(a.x, b.x);
  const float h = std::min(a.Max().y, b.Max().y) - std::max(a.y, b.y);
  return w > 0 && h > 0 ? w * h : 0.0f;
}

// What is wrong with the screen at this size, one line each.
std::vector<std::string> Faults(World& world, const Shape& shape) {
  UiSystem& ui = world.Service<UiSystem>();
  ui.SetScreenSize({shape.width, shape.height});
  std::vector<std::string> faults;
  constexpr float kSlack = 0.5f;  // a pixel's rounding
  int seen = 0;
  for (const UiDrawItem& item : ui.DrawList()) {
    if (!Seen(item)) continue;
    ++seen;
    const Rect r = item.graphic->rectTransform().ScreenRect();
    if (r.x < -kSlack || r.y < -kSlack || r.Max().x > shape.width + kSlack || r.Max().y > shape.height + kSlack) {
      std::ostringstream line;
      line << "off screen: " << PathOf(item.graphic->gameObject()) << " at (" << r.x << ", " << r.y << ") size "
           << r.width << " x " << r.height;
      faults.push_back(line.str());
    }
  }
  if (seen == 0) faults.push_back("nothing is drawn");
  const std::vector<Selectable*> pressable = Pressable(world);
  if (pressable.empty()) faults.push_back("nothing to press");
  for (size_t i = 0; i < pressable.size(); ++i)
    for (size_t j = i + 1; j < pressable.size(); ++j) {
      const Rect a = pressable[i]->rectTransform().ScreenRect(), b = pressable[j]->rectTransform().ScreenRect();
      if (OverlapArea(a, b) > 1.0f)
        faults.push_back("overlap: " + PathOf(pressable[i]->gameObject()) + " and " + PathOf(pressable[j]->gameObject()));
    }
  return faults;
}

}  // namespace

// Each route starts on a fresh profile of its own, as the first visit's notice needs.
class LayoutJourneyTest : public JourneyTest {
 protected:
  Launch Visit(const Route& route, int index) const {
    HeadlessOptions options = Options(route.clicks, 2.0 + 0.5 * static_cast<double>(route.clicks.size()));
    options.dataDir = (DataDir() / std::to_string(index)).string();
    std::filesystem::create_directories(options.dataDir);
    return Run(options);
  }
};

namespace {

TEST_F(LayoutJourneyTest, EveryScreenFitsEveryWindowShapeWithNothingToPressOnTopOfAnother) {
  int index = 0;
  for (const Route& route : Routes()) {
    SCOPED_TRACE(route.screen);
    const Launch l = Visit(route, index++);
    ASSERT_EQ(l.code, 0) << l.err;
    const GameObject* shown = l.Object(route.shows);
    ASSERT_TRUE(shown && shown->ActiveInHierarchy()) << route.shows << " is not shown";
    for (const Shape& shape : kShapes) {
      for (const std::string& fault : Faults(l.world(), shape))
        ADD_FAILURE() << route.screen << " at " << shape.width << " x " << shape.height << ": " << fault;
    }
  }
}

TEST_F(LayoutJourneyTest, MenusKeepClearOfTheEdgesAPhoneKeeps) {
  // A phone with a notch on one side and a bar along the bottom: what the
  // main menu and the customization page pin to their corners moves inside.
  const SafeInsets insets{120.0f, 40.0f, 0.0f, 60.0f};
  int index = 0;
  for (const Route& route : {Route{"main menu", {"@0.3"}, "QuitButton"},
                            Route{"customization", FirstVisit({"CustomizeButton"}), "Looks"}}) {
    SCOPED_TRACE(route.screen);
    const Launch l = Visit(route, index++);
    ASSERT_EQ(l.code, 0) << l.err;
    UiSystem& ui = l.world().Service<UiSystem>();
    ui.SetScreenSize({2340, 1080});
    ui.SetSafeInsets(insets);
    const Rect safe = ui.SafeArea();
    int pressableSeen = 0;
    for (Selectable* s : Pressable(l.world())) {
      ++pressableSeen;
      const Rect r = s->rectTransform().ScreenRect();
      EXPECT_TRUE(r.x >= safe.x - 0.5f && r.y >= safe.y - 0.5f && r.Max().x <= safe.Max().x + 0.5f &&
                  r.Max().y <= safe.Max().y + 0.5f)
          << PathOf(s->gameObject()) << " at (" << r.x << ", " << r.y << ") lies in the kept edges";
    }
    EXPECT_GT(pressableSeen, 0);
  }
}

}  // namespace
}  // namespace soccer::journey
