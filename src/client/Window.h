#pragma once

#include <string>

struct SDL_Window;

namespace soccer {

struct WindowSettings {
  std::string title = "Soccer";
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool vsync = true;
  bool resizable = true;
  // Without a display SDL falls back to drawing off screen. That serves a
  // run that only writes a screenshot, but a player would face a game that
  // runs unseen, so it is refused unless allowed.
  bool allowOffscreen = false;
};

// The SDL2 window with its OpenGL 3.3 core context. Owns both; the context
// is current on the creating thread for the window's whole life.
class Window {
 public:
  Window() = default;
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // False, with the reason in Error(), when there is no display or no GL 3.3.
  bool Open(const WindowSettings& settings);
  bool IsOpen() const { return window_ != nullptr; }
  const std::string& Error() const { return error_; }

  // Pixels of the framebuffer (differs from the window size on high-DPI screens).
  int DrawableWidth() const;
  int DrawableHeight() const;
  void SetFullscreen(bool on);
  bool IsFullscreen() const;
  void SetSize(int width, int height);
  void SetVsync(bool on);
  void Swap();

  SDL_Window* Handle() const { return window_; }
  void* GlContext() const { return context_; }

 private:
  void Close();

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool initialisedVideo_ = false;
  std::string error_;
};

}  // namespace soccer
