#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "client/FontLocator.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"

struct ImFont;
struct ImDrawList;
union SDL_Event;

namespace soccer {

class GlyphSet;
class RenderQueue;
class Window;

enum class TextAlign { Left, Center, Right };

// Draws 2D on top of the 3D frame through Dear ImGui: the UI model, name
// labels and any overlay. ImGui serves as a batcher and text renderer here;
// the UI model does its own layout and input, so no ImGui widget state is
// involved. Positions are pixels from the top-left corner. Text sizes are em
// sizes in pixels, as the UI model's font sizes are.
class UiDrawer {
 public:
  UiDrawer() = default;
  ~UiDrawer();
  UiDrawer(const UiDrawer&) = delete;
  UiDrawer& operator=(const UiDrawer&) = delete;

  // Builds the font atlas from the CJK font with exactly the glyphs asked
  // for. Without a CJK font it falls back to ImGui's own font and says so in
  // `warning` (Chinese then shows as '?'). False only if ImGui cannot start.
  bool Init(Window& window, const GlyphSet& glyphs, std::string& warning);
  bool HasCjkFont() const { return hasCjk_; }
  const FontFace& Face() const { return face_; }

  void ProcessEvent(const SDL_Event& event);
  void BeginFrame();
  // Submits everything painted since BeginFrame to GL.
  void EndFrame();
  int LastDrawCalls() const { return drawCalls_; }
  // The drawing area in points (pixels on a normal screen).
  int Width() const { return width_; }
  int Height() const { return height_; }

  void FillRect(Vector2 min, Vector2 max, const Color& color, float rounding = 0.0f);
  void StrokeRect(Vector2 min, Vector2 max, const Color& color, float thickness, float rounding = 0.0f);
  void FillCircle(Vector2 centre, float radius, const Color& color);
  void StrokeCircle(Vector2 centre, float radius, const Color& color, float thickness);
  // Rich text (colour, bold, size tags); '\n' breaks lines. `origin` is the
  // top-left corner of the text block for Left, its top centre for Center,
  // its top-right corner for Right. Returns the block's size.
  Vector2 DrawText(std::string_view richText, Vector2 origin, float size, const Color& color,
                   TextAlign align = TextAlign::Left, bool outline = false);
  Vector2 MeasureText(std::string_view richText, float size) const;

  // The World's name labels, facing the camera, sized by distance.
  void DrawLabels(const RenderQueue& queue);

 private:
  struct Piece {
    std::string_view text;
    Color color;
    float size;
    bool bold;
  };
  struct Line {
    std::vector<Piece> pieces;
    float width = 0.0f;
    float height = 0.0f;
  };
  ImFont* FontFor(float imguiSize) const;
  float ImGuiSize(float emSize) const { return emSize * emScale_; }
  // Splits parsed runs into measured lines; the pieces point into `runs`.
  std::vector<Line> Layout(const std::vector<struct TextRun>& runs) const;

  bool started_ = false;
  bool hasCjk_ = false;
  FontFace face_;
  std::vector<unsigned short> ranges_;  // must outlive the atlas build
  std::vector<ImFont*> fonts_;          // ascending baked sizes
  std::vector<float> fontSizes_;
  float emScale_ = 1.0f;
  ImDrawList* list_ = nullptr;
  int drawCalls_ = 0;
  int width_ = 0, height_ = 0;
  float pixelsPerPoint_ = 1.0f;
};

}  // namespace soccer
