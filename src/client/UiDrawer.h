#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "client/FontLocator.h"
#include "client/GlyphSet.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"

struct ImFont;
struct ImDrawList;
union SDL_Event;

namespace soccer {

class Camera;
class Image;
class RenderQueue;
class Window;
class World;
struct UiDrawItem;

enum class TextAlign { Left, Center, Right };

// Draws 2D on top of the 3D frame through Dear ImGui: the World's UI model,
// name labels and any overlay. ImGui serves as a batcher and text renderer
// here; the UI model does its own layout and input, so no ImGui widget state
// is involved. Positions are points from the top-left corner (pixels on a
// normal screen). Text sizes are em sizes, as the UI model's font sizes are.
//
// Image sprites are drawn procedurally by name: "" (or a name not listed) a
// plain rectangle, "Circle" the inscribed ellipse, "Ring" its outline,
// "Rounded" a rectangle with rounded corners, "Button" (Theme::kButtonSprite)
// a raised rounded face with a lit top and a dark lip, "Padlock" (or "padlock") a lock
// in the largest centred square.
class UiDrawer {
 public:
  UiDrawer() = default;
  ~UiDrawer();
  UiDrawer(const UiDrawer&) = delete;
  UiDrawer& operator=(const UiDrawer&) = delete;

  // Builds the font atlas from the CJK font with the glyphs asked for.
  // Without a CJK font it falls back to ImGui's own font and says so in
  // `warning` (Chinese then shows as '?'). False only if ImGui cannot start.
  bool Init(Window& window, const GlyphSet& glyphs, std::string& warning);
  bool HasCjkFont() const { return hasCjk_; }
  const FontFace& Face() const { return face_; }
  // Characters that were drawn but not in the atlas are added between
  // frames (a player's name from the network, say); how often that happened.
  int AtlasRebuilds() const { return rebuilds_; }
  // Characters drawn since BeginFrame were missing, and the next BeginFrame
  // adds them: a frame drawn again then shows them instead of '?'.
  bool AtlasGrowsNextFrame() const;

  void ProcessEvent(const SDL_Event& event);
  void BeginFrame();
  // Submits everything painted since BeginFrame to GL.
  void EndFrame();
  int LastDrawCalls() const { return drawCalls_; }

  // Where each word or ideograph of the UI was put this frame, in pixels
  // from the top-left corner: what picture checks look inside. Kept only
  // while recording is on.
  struct DrawnText {
    std::string text;
    float x, y, width, height;
  };
  void SetRecordTexts(bool on) { recordTexts_ = on; }
  const std::vector<DrawnText>& DrawnTexts() const { return drawnTexts_; }
  // Engine screen pixels (origin bottom-left) to drawing points (origin top-left).
  Vector2 PointsFromScreen(const Vector2& pixels) const {
    return {pixels.x / pixelsPerPoint_, static_cast<float>(height_) - pixels.y / pixelsPerPoint_};
  }
  // The drawing area in points (pixels on a normal screen).
  int Width() const { return width_; }
  int Height() const { return height_; }

  void FillRect(Vector2 min, Vector2 max, const Color& color, float rounding = 0.0f);
  void StrokeRect(Vector2 min, Vector2 max, const Color& color, float thickness, float rounding = 0.0f);
  void FillCircle(Vector2 centre, float radius, const Color& color);
  void StrokeCircle(Vector2 centre, float radius, const Color& color, float thickness);
  // Rich text; '\n' breaks lines. `origin` is the top-left corner of the
  // block for Left, its top centre for Center, its top-right corner for
  // Right. Returns the block's size.
  Vector2 DrawText(std::string_view richText, Vector2 origin, float size, const Color& color,
                   TextAlign align = TextAlign::Left, bool outline = false);
  Vector2 MeasureText(std::string_view richText, float size);

  // The World's UI model (UiSystem's draw list), back to front. World-space
  // canvases are projected through the camera; without one they are skipped.
  void DrawUi(World& world, const Camera* camera);
  // The World's name labels, facing the camera, sized by distance.
  void DrawLabels(const RenderQueue& queue);

 private:
  struct Piece {
    const TextRun* run;
    size_t begin, end;  // bytes of run->text
    float x;            // from the line's start
    float width;
  };
  struct Line {
    std::vector<Piece> pieces;
    float width = 0.0f;
    float height = 0.0f;
  };
  struct Box {
    Vector2 min, max;  // top-left, bottom-right
  };

  bool BuildAtlas();
  ImFont* FontFor(float imguiSize) const;
  float ImGuiSize(float emSize) const { return emSize * emScale_; }
  // Lays runs out in lines, wrapping at wrapWidth (0: never); sizes are the
  // runs' own times pxPerUnit.
  std::vector<Line> Layout(const std::vector<TextRun>& runs, float pxPerUnit, float wrapWidth);
  void DrawLines(const std::vector<Line>& lines, float pxPerUnit, const Box& box, TextAnchor anchor,
                 const Color& multiply, bool outline);
  void DrawImage(const Image& image, const Vector2 corners[4], const Color& color, World& world);
  void DrawFocusRing(const Vector2 corners[4], float alpha);
  void DrawTextItem(const Text& text, const Vector2 corners[4], float pxPerUnit, const Color& multiply,
                    bool caret);

  bool started_ = false;
  bool hasCjk_ = false;
  FontFace face_;
  GlyphSet glyphs_;
  std::set<char32_t> tried_;            // asked of the font once; never again
  std::vector<char32_t> pending_;       // met this frame, not in the atlas
  std::vector<unsigned short> ranges_;  // must outlive the atlas build
  std::vector<ImFont*> fonts_;          // ascending baked sizes
  std::vector<float> fontSizes_;
  float emScale_ = 1.0f;
  int rebuilds_ = 0;
  int framesSinceRebuild_ = 1 << 20;  // the first characters met may be added at once
  std::set<std::string> unknownSprites_;
  ImDrawList* list_ = nullptr;
  int drawCalls_ = 0;
  bool recordTexts_ = false;
  std::vector<DrawnText> drawnTexts_;
  int frame_ = 0;
  int width_ = 0, height_ = 0;
  float pixelsPerPoint_ = 1.0f;
};

}  // namespace soccer
