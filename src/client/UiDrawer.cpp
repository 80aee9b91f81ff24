#include "client/UiDrawer.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <imgui_freetype.h>

#include <algorithm>
#include <cmath>

#include "client/RenderQueue.h"
#include "client/Window.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Theme.h"
#include "engine/ui/UiSystem.h"
#include "engine/core/Utf8.h"

namespace soccer {

namespace {

// Baked pixel heights (ascender to descender). Text is drawn with the
// smallest that is at least as large as asked, so it is scaled down, never up.
constexpr float kBakedSizes[] = {20.0f, 40.0f, 80.0f};
// Characters met at run time are added at most this often (an atlas build
// takes a noticeable fraction of a second).
constexpr int kFramesBetweenRebuilds = 30;

ImU32 ToImColor(const Color& c) {
  auto channel = [](float v) { return static_cast<ImU32>(std::lround(Mathf::Clamp01(v) * 255.0f)); };
  return IM_COL32(channel(c.r), channel(c.g), channel(c.b), channel(c.a));
}

ImVec2 ToIm(Vector2 v) { return {v.x, v.y}; }

Color Multiply(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Ideographs, kana, hangul and full-width forms break anywhere; other
// scripts break at spaces.
bool BreaksAnywhere(char32_t c) { return c >= 0x2E80; }

// One UTF-8 character at `i`, advancing i; a malformed byte reads as U+FFFD.
char32_t NextChar(std::string_view s, size_t& i) { return Utf8::Next(s, i).value_or(0xFFFD); }

// A point of the unit square (u right, v up) on the element's quad.
Vector2 OnQuad(const Vector2 q[4], float u, float v) {
  // Corners: bottom-left, top-left, top-right, bottom-right.
  const Vector2 bottom = q[0] + (q[3] - q[0]) * u;
  const Vector2 top = q[1] + (q[2] - q[1]) * u;
  return bottom + (top - bottom) * v;
}

// Points on a round outline of this diameter in pixels: enough that no
// chord strays more than a third of a pixel from the true curve, and no more
// (every point is a vertex a software GL sets up each frame).
int OutlinePoints(float diameter) {
  constexpr float kMaxError = 0.3f;
  const float radius = 0.5f * diameter;
  if (!(radius > kMaxError)) return 12;
  const float n = Mathf::PI / std::acos(1.0f - kMaxError / radius);
  return std::clamp(static_cast<int>(std::ceil(n)), 12, 64);
}

// The quad's edges run along the screen axes (no rotation, no perspective).
bool AxisAligned(const Vector2 q[4]) {
  constexpr float kSlack = 0.01f;
  return std::fabs(q[0].x - q[1].x) < kSlack && std::fabs(q[2].x - q[3].x) < kSlack &&
         std::fabs(q[1].y - q[2].y) < kSlack && std::fabs(q[0].y - q[3].y) < kSlack;
}

}  // namespace

UiDrawer::~UiDrawer() {
  if (!started_) return;
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
}

bool UiDrawer::Init(Window& window, const GlyphSet& glyphs, std::string& warning) {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no imgui.ini next to the game
  io.LogFilename = nullptr;
  if (!ImGui_ImplSDL2_InitForOpenGL(window.Handle(), window.GlContext()) ||
      !ImGui_ImplOpenGL3_Init("#version 330 core")) {
    ImGui::DestroyContext();
    return false;
  }
  started_ = true;
  glyphs_ = glyphs;

  std::optional<FontFace> face = FontLocator::FindCjk();
  if (face) {
    face_ = *face;
    if (!BuildAtlas()) warning = "the font " + face->path + " could not be loaded; Chinese text will show as '?'";
  } else {
    warning = "no Chinese font found through fontconfig (install fonts-noto-cjk); Chinese text will show as '?'";
  }
  if (!hasCjk_) {
    ImFontAtlas& atlas = *io.Fonts;
    atlas.Clear();
    fonts_.clear();
    fontSizes_.clear();
    ImFontConfig config;
    config.SizePixels = 13.0f;
    fonts_.push_back(atlas.AddFontDefault(&config));
    fontSizes_.push_back(13.0f);
    atlas.Build();
    emScale_ = 1.0f;
  }
  return true;
}

bool UiDrawer::BuildAtlas() {
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  atlas.Clear();
  atlas.FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
  atlas.FontBuilderFlags = 0;
  const auto ranges = glyphs_.Ranges();
  ranges_.assign(ranges.begin(), ranges.end());
  fonts_.clear();
  fontSizes_.clear();
  for (float size : kBakedSizes) {
    ImFontConfig config;
    config.FontNo = face_.index;
    config.OversampleH = config.OversampleV = 1;  // FreeType hints; no need
    config.PixelSnapH = true;
    ImFont* font = atlas.AddFontFromFileTTF(face_.path.c_str(), size, &config, ranges_.data());
    if (!font) {
      fonts_.clear();
      fontSizes_.clear();
      hasCjk_ = false;
      return false;
    }
    fonts_.push_back(font);
    fontSizes_.push_back(size);
  }
  hasCjk_ = atlas.Build();
  if (!hasCjk_) return false;
  // UI sizes are em sizes; the atlas bakes by line height. A full-width
  // character's advance is one em.
  if (const ImFontGlyph* g = fonts_.back()->FindGlyphNoFallback(0x5F00); g && g->AdvanceX > 0.0f)
    emScale_ = fonts_.back()->FontSize / g->AdvanceX;
  return true;
}

void UiDrawer::ProcessEvent(const SDL_Event& event) {
  if (started_) ImGui_ImplSDL2_ProcessEvent(&event);
}

bool UiDrawer::AtlasGrowsNextFrame() const {
  return hasCjk_ && !pending_.empty() && framesSinceRebuild_ + 1 >= kFramesBetweenRebuilds;
}

void UiDrawer::BeginFrame() {
  ++framesSinceRebuild_;
  if (hasCjk_ && !pending_.empty() && framesSinceRebuild_ >= kFramesBetweenRebuilds) {
    for (char32_t c : pending_) glyphs_.Add(c);
    pending_.clear();
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    BuildAtlas();
    ImGui_ImplOpenGL3_CreateFontsTexture();
    ++rebuilds_;
    framesSinceRebuild_ = 0;
  }
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  // ImGui draws in window points; the camera and the UI model work in framebuffer pixels.
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  const ImVec2 scale = ImGui::GetIO().DisplayFramebufferScale;
  width_ = static_cast<int>(display.x);
  height_ = static_cast<int>(display.y);
  pixelsPerPoint_ = scale.y > 0.0f ? scale.y : 1.0f;
  list_ = ImGui::GetBackgroundDrawList();
  drawnTexts_.clear();
  ++frame_;
}

void UiDrawer::EndFrame() {
  ImGui::Render();
  ImDrawData* data = ImGui::GetDrawData();
  drawCalls_ = 0;
  for (int i = 0; i < data->CmdListsCount; ++i)
    for (const ImDrawCmd& cmd : data->CmdLists[i]->CmdBuffer)
      if (!cmd.UserCallback && cmd.ElemCount > 0) ++drawCalls_;
  ImGui_ImplOpenGL3_RenderDrawData(data);
  list_ = nullptr;
}

ImFont* UiDrawer::FontFor(float imguiSize) const {
  for (size_t i = 0; i < fonts_.size(); ++i)
    if (fontSizes_[i] >= imguiSize) return fonts_[i];
  return fonts_.back();
}

void UiDrawer::FillRect(Vector2 min, Vector2 max, const Color& color, float rounding) {
  if (list_) list_->AddRectFilled(ToIm(min), ToIm(max), ToImColor(color), rounding);
}

void UiDrawer::StrokeRect(Vector2 min, Vector2 max, const Color& color, float thickness, float rounding) {
  if (list_) list_->AddRect(ToIm(min), ToIm(max), ToImColor(color), rounding, 0, thickness);
}

void UiDrawer::FillCircle(Vector2 centre, float radius, const Color& color) {
  if (list_) list_->AddCircleFilled(ToIm(centre), radius, ToImColor(color), 0);
}

void UiDrawer::StrokeCircle(Vector2 centre, float radius, const Color& color, float thickness) {
  if (list_) list_->AddCircle(ToIm(centre), radius, ToImColor(color), 0, thickness);
}

std::vector<UiDrawer::Line> UiDrawer::Layout(const std::vector<TextRun>& runs, float pxPerUnit, float wrapWidth) {
  std::vector<Line> lines(1);
  // A token is a word, a single ideograph, a space or a line break; lines
  // break between tokens, and a word wider than the line keeps a line of its own.
  for (const TextRun& run : runs) {
    const float size = ImGuiSize(static_cast<float>(run.style.size) * pxPerUnit);
    const ImFont* font = FontFor(size);
    const float scale = size / font->FontSize;
    const std::string_view text = run.text;
    size_t i = 0;
    while (i < text.size()) {
      const size_t begin = i;
      char32_t c = NextChar(text, i);
      if (c == '\n') {
        lines.back().height = std::max(lines.back().height, size);
        lines.emplace_back();
        continue;
      }
      auto advance = [&](char32_t ch) {
        if (ch != ' ' && ch < 0x10000 && !font->FindGlyphNoFallback(static_cast<ImWchar>(ch)) &&
            tried_.insert(ch).second)
          pending_.push_back(ch);
        return font->GetCharAdvance(static_cast<ImWchar>(ch < 0x10000 ? ch : 0xFFFD)) * scale;
      };
      float width = advance(c);
      if (c != ' ' && !BreaksAnywhere(c)) {
        // Gather the rest of the word.
        while (i < text.size()) {
          size_t j = i;
          const char32_t d = NextChar(text, j);
          if (d == ' ' || d == '\n' || BreaksAnywhere(d)) break;
          width += advance(d);
          i = j;
        }
      }
      Line* line = &lines.back();
      if (wrapWidth > 0.0f && !line->pieces.empty() && line->width + width > wrapWidth + 0.5f) {
        line->height = std::max(line->height, size);
        lines.emplace_back();
        line = &lines.back();
        if (c == ' ') continue;  // a space that wraps is not drawn
      }
      if (!line->pieces.empty() && line->pieces.back().run == &run && line->pieces.back().end == begin) {
        line->pieces.back().end = i;
        line->pieces.back().width += width;
      } else {
        line->pieces.push_back({&run, begin, i, line->width, width});
      }
      line->width += width;
      line->height = std::max(line->height, size);
    }
  }
  if (runs.empty()) lines.clear();
  return lines;
}

void UiDrawer::DrawLines(const std::vector<Line>& lines, float pxPerUnit, const Box& box, TextAnchor anchor,
                         const Color& multiply, bool outline) {
  if (!list_) return;
  const int a = static_cast<int>(anchor);
  const int column = a % 3, row = a / 3;  // 0 left/upper, 1 centre/middle, 2 right/lower
  float total = 0.0f;
  for (const Line& line : lines) total += line.height;
  float y = box.min.y;
  if (row == 1) y = 0.5f * (box.min.y + box.max.y - total);
  if (row == 2) y = box.max.y - total;
  for (const Line& line : lines) {
    float x = box.min.x;
    if (column == 1) x = 0.5f * (box.min.x + box.max.x - line.width);
    if (column == 2) x = box.max.x - line.width;
    // Whole pixels keep glyphs crisp and the same text the same everywhere.
    x = std::round(x);
    for (const Piece& piece : line.pieces) {
      const TextRun& run = *piece.run;
      const float size = ImGuiSize(static_cast<float>(run.style.size) * pxPerUnit);
      ImFont* font = FontFor(size);
      const char* begin = run.text.data() + piece.begin;
      const char* end = run.text.data() + piece.end;
      // Smaller pieces sit on the line's bottom, near enough its baseline.
      const ImVec2 at{x + piece.x, std::round(y + line.height - size)};
      const Color ink = Multiply(run.style.color, multiply);
      if (outline) {
        const ImU32 rim = ToImColor({0, 0, 0, 0.85f * ink.a});
        for (const ImVec2 d : {ImVec2{-1.5f, 0}, ImVec2{1.5f, 0}, ImVec2{0, -1.5f}, ImVec2{0, 1.5f}})
          list_->AddText(font, size, {at.x + d.x, at.y + d.y}, rim, begin, end);
      }
      list_->AddText(font, size, at, ToImColor(ink), begin, end);
      if (recordTexts_ && ink.a > 0.0f)
        drawnTexts_.push_back({std::string(begin, end), at.x * pixelsPerPoint_, at.y * pixelsPerPoint_,
                               piece.width * pixelsPerPoint_, size * pixelsPerPoint_});
      // No bold face is baked: a second pass one pixel over thickens the strokes.
      if (run.style.bold) list_->AddText(font, size, {at.x + 1.0f, at.y}, ToImColor(ink), begin, end);
    }
    y += line.height;
  }
}

Vector2 UiDrawer::MeasureText(std::string_view richText, float size) {
  TextStyle base;
  base.size = 100;  // tags' sizes relative to a base of 100, scaled to `size`
  const std::vector<TextRun> runs = RichText::Parse(richText, base);
  Vector2 extent;
  for (const Line& line : Layout(runs, size / 100.0f, 0.0f)) {
    extent.x = std::max(extent.x, line.width);
    extent.y += line.height;
  }
  return extent;
}

Vector2 UiDrawer::DrawText(std::string_view richText, Vector2 origin, float size, const Color& color,
                           TextAlign align, bool outline) {
  TextStyle base;
  base.size = 100;
  base.color = color;
  const std::vector<TextRun> runs = RichText::Parse(richText, base);
  const float pxPerUnit = size / 100.0f;
  const std::vector<Line> lines = Layout(runs, pxPerUnit, 0.0f);
  Vector2 extent;
  for (const Line& line : lines) {
    extent.x = std::max(extent.x, line.width);
    extent.y += line.height;
  }
  Box box{origin, origin + extent};
  TextAnchor anchor = TextAnchor::UpperLeft;
  if (align == TextAlign::Center) {
    box = {origin - Vector2{extent.x * 0.5f, 0}, origin + Vector2{extent.x * 0.5f, extent.y}};
    anchor = TextAnchor::UpperCenter;
  } else if (align == TextAlign::Right) {
    box = {origin - Vector2{extent.x, 0}, origin + Vector2{0, extent.y}};
    anchor = TextAnchor::UpperRight;
  }
  DrawLines(lines, pxPerUnit, box, anchor, Color::White(), outline);
  return extent;
}

void UiDrawer::DrawImage(const Image& image, const Vector2 q[4], const Color& color, World& world) {
  const ImU32 ink = ToImColor(color);
  enum class Shape { Rect, Circle, Ring, Rounded, Button, Padlock } shape = Shape::Rect;
  if (image.sprite == Theme::kButtonSprite)
    shape = Shape::Button;
  else if (image.sprite == "Circle")
    shape = Shape::Circle;
  else if (image.sprite == "Ring")
    shape = Shape::Ring;
  else if (image.sprite == "Rounded")
    shape = Shape::Rounded;
  else if (image.sprite == "Padlock" || image.sprite == "padlock")
    shape = Shape::Padlock;
  else if (!image.sprite.empty() && unknownSprites_.insert(image.sprite).second)
    world.log().Warning("UiDrawer: no sprite named \"" + image.sprite + "\"; drawing a plain rectangle");

  const float fill = image.type == ImageType::Filled ? image.FillAmount() : 1.0f;
  if (fill <= 0.0f) return;
  const Vector2 extent{(q[3] - q[0]).Magnitude(), (q[1] - q[0]).Magnitude()};
  const float shortSide = std::min(extent.x, extent.y);

  // The part of the unit square a linear fill keeps.
  float u0 = 0, u1 = 1, v0 = 0, v1 = 1;
  if (image.type == ImageType::Filled && image.fillMethod == FillMethod::Horizontal)
    (image.fillOrigin == 1 ? u0 : u1) = image.fillOrigin == 1 ? 1.0f - fill : fill;
  if (image.type == ImageType::Filled && image.fillMethod == FillMethod::Vertical)
    (image.fillOrigin == 1 ? v0 : v1) = image.fillOrigin == 1 ? 1.0f - fill : fill;
  const bool radial = image.type == ImageType::Filled && image.fillMethod == FillMethod::Radial360 && fill < 1.0f;

  // The outline of the shape in unit-square coordinates.
  auto outlineAt = [&](float angle) -> Vector2 {  // radians, 0 = right, counter-clockwise
    const float c = std::cos(angle), s = std::sin(angle);
    if (shape == Shape::Circle || shape == Shape::Ring) return {0.5f + 0.5f * c, 0.5f + 0.5f * s};
    const float k = 0.5f / std::max(std::fabs(c), std::fabs(s));  // ray to the square's edge
    return {0.5f + c * k, 0.5f + s * k};
  };

  if (radial) {
    // A fan from the centre, swept from the origin side; clockwise as seen.
    static constexpr float kStart[] = {-Mathf::PI / 2, 0.0f, Mathf::PI / 2, Mathf::PI};
    const float start = kStart[std::clamp(image.fillOrigin, 0, 3)];
    const float sweep = fill * 2.0f * Mathf::PI * (image.fillClockwise ? -1.0f : 1.0f);
    const int steps = std::max(4, static_cast<int>(std::ceil(fill * static_cast<float>(OutlinePoints(shortSide)))));
    const ImDrawListFlags flags = list_->Flags;
    list_->Flags &= ~ImDrawListFlags_AntiAliasedFill;  // no seams between the fan's triangles
    const Vector2 centre = OnQuad(q, 0.5f, 0.5f);
    Vector2 previous = outlineAt(start);
    for (int i = 1; i <= steps; ++i) {
      const Vector2 next = outlineAt(start + sweep * static_cast<float>(i) / steps);
      list_->AddTriangleFilled(ToIm(centre), ToIm(OnQuad(q, previous.x, previous.y)), ToIm(OnQuad(q, next.x, next.y)),
                               ink);
      previous = next;
    }
    list_->Flags = flags;
    return;
  }

  switch (shape) {
    case Shape::Rect: {
      const Vector2 a = OnQuad(q, u0, v1), b = OnQuad(q, u1, v0);
      if (AxisAligned(q)) {
        // Four vertices and two triangles; the anti-aliased fill's fringe
        // would add eight triangles that an upright edge does not need.
        list_->PrimReserve(6, 4);
        list_->PrimRect({std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}, ink);
        break;
      }
      list_->AddQuadFilled(ToIm(OnQuad(q, u0, v0)), ToIm(OnQuad(q, u0, v1)), ToIm(OnQuad(q, u1, v1)),
                           ToIm(OnQuad(q, u1, v0)), ink);
      break;
    }
    case Shape::Rounded: {
      const Vector2 a = OnQuad(q, u0, v1), b = OnQuad(q, u1, v0);
      list_->AddRectFilled({std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}, ink,
                           0.25f * shortSide);
      break;
    }
    case Shape::Button: {
      // A rounded face with a darker lip along its bottom and a lighter
      // band over its top half: it reads as something raised, to be pressed.
      const Vector2 a = OnQuad(q, u0, v1), b = OnQuad(q, u1, v0);
      const ImVec2 lo{std::min(a.x, b.x), std::min(a.y, b.y)}, hi{std::max(a.x, b.x), std::max(a.y, b.y)};
      const float rounding = std::min(0.3f * shortSide, 14.0f);
      const float lip = std::max(2.0f, 0.08f * shortSide);
      const Color dark{color.r * 0.55f, color.g * 0.55f, color.b * 0.55f, color.a};
      const Color light{std::min(1.0f, color.r * 0.75f + 0.25f), std::min(1.0f, color.g * 0.75f + 0.25f),
                        std::min(1.0f, color.b * 0.75f + 0.25f), color.a * 0.55f};
      list_->AddRectFilled(lo, hi, ToImColor(dark), rounding);
      list_->AddRectFilled(lo, {hi.x, hi.y - lip}, ink, rounding);
      const float inset = std::max(1.0f, 0.06f * shortSide);
      list_->AddRectFilled({lo.x + inset, lo.y + inset}, {hi.x - inset, 0.5f * (lo.y + hi.y) - lip * 0.5f},
                           ToImColor(light), std::max(0.0f, rounding - inset), ImDrawFlags_RoundCornersTop);
      break;
    }
    case Shape::Padlock: {
      // A lock of the square that fits the element, centred: body below, shackle above.
      const Vector2 a = OnQuad(q, 0.0f, 1.0f), b = OnQuad(q, 1.0f, 0.0f);
      const Vector2 lo{std::min(a.x, b.x), std::min(a.y, b.y)}, hi{std::max(a.x, b.x), std::max(a.y, b.y)};
      const float side = std::min(hi.x - lo.x, hi.y - lo.y);
      const float left = 0.5f * (lo.x + hi.x - side), top = 0.5f * (lo.y + hi.y - side);
      // A dark rim and keyhole keep the lock readable on a light box as on a dark one.
      const ImU32 rim = ToImColor({0.08f, 0.08f, 0.1f, 0.9f * color.a});
      const float border = std::max(1.0f, 0.05f * side);
      const float shackle = std::max(1.0f, 0.09f * side);
      list_->PathClear();
      list_->PathArcTo({left + 0.5f * side, top + 0.45f * side}, 0.22f * side, Mathf::PI, 2.0f * Mathf::PI, 16);
      list_->PathStroke(rim, 0, shackle + 2.0f * border);
      list_->PathClear();
      list_->PathArcTo({left + 0.5f * side, top + 0.45f * side}, 0.22f * side, Mathf::PI, 2.0f * Mathf::PI, 16);
      list_->PathStroke(ink, 0, shackle);
      list_->AddRectFilled({left + 0.18f * side - border, top + 0.45f * side - border},
                           {left + 0.82f * side + border, top + 0.92f * side + border}, rim, 0.08f * side + border);
      list_->AddRectFilled({left + 0.18f * side, top + 0.45f * side}, {left + 0.82f * side, top + 0.92f * side}, ink,
                           0.08f * side);
      list_->AddCircleFilled({left + 0.5f * side, top + 0.64f * side}, 0.07f * side, rim, 12);
      break;
    }
    case Shape::Circle:
    case Shape::Ring: {
      const int points = OutlinePoints(shortSide);
      list_->PathClear();
      for (int i = 0; i < points; ++i) {
        const Vector2 p = outlineAt(2.0f * Mathf::PI * static_cast<float>(i) / static_cast<float>(points));
        list_->PathLineTo(ToIm(OnQuad(q, p.x, p.y)));
      }
      if (shape == Shape::Circle)
        list_->PathFillConvex(ink);
      else
        list_->PathStroke(ink, ImDrawFlags_Closed, std::max(1.0f, 0.12f * shortSide));
      break;
    }
  }
}

void UiDrawer::DrawTextItem(const Text& text, const Vector2 q[4], float pxPerUnit, const Color& multiply, bool caret) {
  std::vector<TextRun> withCaret;
  const std::vector<TextRun>* runs = &text.Runs();
  if (caret && (frame_ / 30) % 2 == 0) {
    withCaret = *runs;
    TextStyle style{text.color, text.fontSize, false, false};
    withCaret.push_back({"|", style});
    runs = &withCaret;
  }
  Box box{q[0], q[0]};
  for (int i = 0; i < 4; ++i) {
    box.min = {std::min(box.min.x, q[i].x), std::min(box.min.y, q[i].y)};
    box.max = {std::max(box.max.x, q[i].x), std::max(box.max.y, q[i].y)};
  }
  const std::vector<Line> lines = Layout(*runs, pxPerUnit, box.max.x - box.min.x);
  DrawLines(lines, pxPerUnit, box, text.alignment, multiply, text.outline);
}

void UiDrawer::DrawFocusRing(const Vector2 q[4], float alpha) {
  // Outside the face, so the ring never hides the label.
  Box box{q[0], q[0]};
  for (int i = 0; i < 4; ++i) {
    box.min = {std::min(box.min.x, q[i].x), std::min(box.min.y, q[i].y)};
    box.max = {std::max(box.max.x, q[i].x), std::max(box.max.y, q[i].y)};
  }
  const float t = Theme::kFocusThickness;
  const Color ring{Theme::kFocusRing.r, Theme::kFocusRing.g, Theme::kFocusRing.b, Theme::kFocusRing.a * alpha};
  StrokeRect(box.min - Vector2{t, t}, box.max + Vector2{t, t}, ring, t, 8.0f);
}

void UiDrawer::DrawUi(World& world, const Camera* camera) {
  UiSystem* ui = world.FindService<UiSystem>();
  if (!ui || !list_) return;
  const float screenHeight = static_cast<float>(height_) * pixelsPerPoint_;
  const InputField* focused = ui->Focused();
  for (const UiDrawItem& item : ui->DrawList()) {
    // Corners in ImGui points: bottom-left, top-left, top-right, bottom-right as seen.
    Vector2 q[4];
    bool visible = true;
    for (int i = 0; i < 4; ++i) {
      Vector3 p = item.corners[i];
      if (item.canvas && item.canvas->renderMode() == RenderMode::WorldSpace) {
        if (!camera) {
          visible = false;
          break;
        }
        p = camera->WorldToScreenPoint(p);
        if (p.z < camera->nearClipPlane) visible = false;
      }
      q[i] = {p.x / pixelsPerPoint_, (screenHeight - p.y) / pixelsPerPoint_};
    }
    if (!visible) continue;
    // Canvas units to points, from the element's drawn height: takes in the
    // canvas scale, the element's own scale and, in the world, the distance.
    const float localHeight = item.graphic->rectTransform().LocalRect().height;
    const float drawnHeight = (q[1] - q[0]).Magnitude();
    if (!(localHeight > 0.0f) || !(drawnHeight > 0.0f)) continue;
    const float pxPerUnit = drawnHeight / localHeight;
    const Color multiply{item.tint.r, item.tint.g, item.tint.b, item.tint.a * item.alpha};
    if (const auto* image = dynamic_cast<const Image*>(item.graphic)) {
      DrawImage(*image, q, Multiply(image->color, multiply), world);
      if (item.focused) DrawFocusRing(q, item.alpha);
    } else if (const auto* text = dynamic_cast<const Text*>(item.graphic)) {
      const bool caret = focused && focused->textComponent() == text;
      DrawTextItem(*text, q, pxPerUnit, multiply, caret);
    }
  }
}

void UiDrawer::DrawLabels(const RenderQueue& queue) {
  const Camera* camera = queue.camera();
  if (!camera || !list_) return;
  const float focal = camera->PixelHeight() * 0.5f / std::tan(camera->fieldOfView * Mathf::Deg2Rad * 0.5f);
  for (const QueuedLabel& item : queue.Labels()) {
    const Vector3 screen = camera->WorldToScreenPoint(item.position);
    if (screen.z < camera->nearClipPlane || screen.z > camera->farClipPlane) continue;
    // Too small to read or large enough to cover the view: not drawn.
    const float size = item.label->size * item.scale * focal / screen.z / pixelsPerPoint_;
    if (size < 4.0f || size > 400.0f) continue;
    const Vector2 extent = MeasureText(item.label->text, size);
    const Vector2 at{screen.x / pixelsPerPoint_, (camera->PixelHeight() - screen.y) / pixelsPerPoint_};
    const float top = at.y - extent.y * (item.label->stacksUp ? 1.0f : 0.5f);
    DrawText(item.label->text, {at.x, top}, size, item.label->color, TextAlign::Center,
             item.label->outline);
  }
}

}  // namespace soccer
