#include "client/UiDrawer.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <imgui_freetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "client/GlyphSet.h"
#include "client/RenderQueue.h"
#include "client/RichText.h"
#include "client/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/TextLabel.h"

namespace soccer {

namespace {

// Baked pixel heights (ascender to descender). Text is drawn with the
// smallest that is at least as large as asked, so it is scaled down, never up.
constexpr float kBakedSizes[] = {20.0f, 40.0f, 80.0f};

ImU32 ToImColor(const Color& c) {
  auto channel = [](float v) { return static_cast<ImU32>(std::lround(Mathf::Clamp01(v) * 255.0f)); };
  return IM_COL32(channel(c.r), channel(c.g), channel(c.b), channel(c.a));
}

ImVec2 ToIm(Vector2 v) { return {v.x, v.y}; }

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

  ImFontAtlas& atlas = *io.Fonts;
  atlas.FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
  atlas.FontBuilderFlags = 0;
  const auto ranges = glyphs.Ranges();
  ranges_.assign(ranges.begin(), ranges.end());

  std::optional<FontFace> face = FontLocator::FindCjk();
  if (face) {
    for (float size : kBakedSizes) {
      ImFontConfig config;
      config.FontNo = face->index;
      config.OversampleH = config.OversampleV = 1;  // FreeType hints; no need
      config.PixelSnapH = true;
      ImFont* font = atlas.AddFontFromFileTTF(face->path.c_str(), size, &config, ranges_.data());
      if (!font) {
        fonts_.clear();
        break;
      }
      fonts_.push_back(font);
      fontSizes_.push_back(size);
    }
    if (!fonts_.empty() && atlas.Build()) {
      hasCjk_ = true;
      face_ = *face;
      // Unity-style sizes are em sizes; the atlas bakes by line height. A
      // full-width character's advance is one em.
      if (const ImFontGlyph* g = fonts_.back()->FindGlyphNoFallback(0x5F00); g && g->AdvanceX > 0.0f)
        emScale_ = fonts_.back()->FontSize / g->AdvanceX;
    } else {
      warning = "the font " + face->path + " could not be loaded; Chinese text will show as '?'";
    }
  } else {
    warning = "no Chinese font found through fontconfig (install fonts-noto-cjk); Chinese text will show as '?'";
  }
  if (!hasCjk_) {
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
  // The atlas texture is made on the first frame; the file data is not needed after.
  return true;
}

void UiDrawer::ProcessEvent(const SDL_Event& event) {
  if (started_) ImGui_ImplSDL2_ProcessEvent(&event);
}

void UiDrawer::BeginFrame() {
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  // ImGui draws in window points; the camera works in framebuffer pixels.
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  const ImVec2 scale = ImGui::GetIO().DisplayFramebufferScale;
  width_ = static_cast<int>(display.x);
  height_ = static_cast<int>(display.y);
  pixelsPerPoint_ = scale.y > 0.0f ? scale.y : 1.0f;
  list_ = ImGui::GetBackgroundDrawList();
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

std::vector<UiDrawer::Line> UiDrawer::Layout(const std::vector<TextRun>& runs) const {
  std::vector<Line> lines(1);
  for (const TextRun& run : runs) {
    std::string_view rest = run.text;
    const float size = ImGuiSize(run.size);
    ImFont* font = FontFor(size);
    while (true) {
      const size_t nl = rest.find('\n');
      const std::string_view part = rest.substr(0, nl);
      if (!part.empty()) {
        const float w = font->CalcTextSizeA(size, FLT_MAX, 0.0f, part.data(), part.data() + part.size()).x;
        lines.back().pieces.push_back({part, run.color, size, run.bold});
        lines.back().width += w + (run.bold ? 1.0f : 0.0f);
      }
      lines.back().height = std::max(lines.back().height, size);
      if (nl == std::string_view::npos) break;
      lines.emplace_back();
      rest.remove_prefix(nl + 1);
    }
  }
  return lines;
}

Vector2 UiDrawer::MeasureText(std::string_view richText, float size) const {
  const std::vector<TextRun> runs = RichText::Parse(richText, Color::White(), size);
  Vector2 extent;
  for (const Line& line : Layout(runs)) {
    extent.x = std::max(extent.x, line.width);
    extent.y += line.height > 0.0f ? line.height : ImGuiSize(size);
  }
  return extent;
}

Vector2 UiDrawer::DrawText(std::string_view richText, Vector2 origin, float size, const Color& color,
                           TextAlign align, bool outline) {
  const std::vector<TextRun> runs = RichText::Parse(richText, color, size);
  Vector2 extent;
  float y = origin.y;
  for (const Line& line : Layout(runs)) {
    float x = origin.x;
    if (align == TextAlign::Center) x -= line.width * 0.5f;
    if (align == TextAlign::Right) x -= line.width;
    // Whole pixels keep glyphs crisp and the same text the same everywhere.
    x = std::round(x);
    const float lineHeight = line.height > 0.0f ? line.height : ImGuiSize(size);
    for (const Piece& piece : line.pieces) {
      ImFont* font = FontFor(piece.size);
      const char* begin = piece.text.data();
      const char* end = begin + piece.text.size();
      // Pieces of a smaller size sit on the line's baseline, roughly.
      const ImVec2 at{x, std::round(y + lineHeight - piece.size)};
      if (list_) {
        if (outline) {
          const ImU32 rim = ToImColor({0, 0, 0, 0.85f * piece.color.a});
          for (const ImVec2 d : {ImVec2{-1.5f, 0}, ImVec2{1.5f, 0}, ImVec2{0, -1.5f}, ImVec2{0, 1.5f}})
            list_->AddText(font, piece.size, {at.x + d.x, at.y + d.y}, rim, begin, end);
        }
        const ImU32 ink = ToImColor(piece.color);
        list_->AddText(font, piece.size, at, ink, begin, end);
        if (piece.bold) list_->AddText(font, piece.size, {at.x + 1.0f, at.y}, ink, begin, end);
      }
      x += font->CalcTextSizeA(piece.size, FLT_MAX, 0.0f, begin, end).x + (piece.bold ? 1.0f : 0.0f);
    }
    extent.x = std::max(extent.x, line.width);
    extent.y += lineHeight;
    y += lineHeight;
  }
  return extent;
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
    DrawText(item.label->text, {at.x, at.y - extent.y * 0.5f}, size,
             item.label->color, TextAlign::Center, item.label->outline);
  }
}

}  // namespace soccer
