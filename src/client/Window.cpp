/*
 * Brings up SDL video, a window and an OpenGL 3.3 core context in that order, and takes them down
 * in reverse. Each stage of Open needs the one before it; a failure stores its reason in error_
 * and undoes whatever was already built through Close. The other methods work on the window_
 * handle Open leaves behind, and most do nothing or return zero or false while it is null.
 */
#include "client/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>

namespace soccer {

Window::~Window() { Close(); }

bool Window::Open(const WindowSettings& settings) {
  Close();
  // A mouse is a mouse: the game shows its touch controls once a real finger
  // has touched, so no touches may be made up from clicks.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error_ = std::string("no video device: ") + SDL_GetError();
    return false;
  }
  // Set only after success, so Close gives back exactly one reference to SDL's counted video
  // subsystem.
  initialisedVideo_ = true;
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (!settings.allowOffscreen && (driver == "offscreen" || driver == "dummy")) {
    error_ = "no display to open a window on (set DISPLAY, or use --screenshot or --headless)";
    Close();
    return false;
  }
  // SDL reads these attributes when it creates the window and context, so they must be set before
  // both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             settings.width, settings.height, flags);
  if (!window_) {
    // The message is copied before Close, whose SDL calls could replace it.
    error_ = std::string("cannot create the window: ") + SDL_GetError();
    Close();
    return false;
  }
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    error_ = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
    Close();
    return false;
  }
  SDL_GL_MakeCurrent(window_, context_);
  // epoxy encodes the version as major * 10 + minor, so 3.3 gives 33 and 4.1 gives 41. It queries
  // the current context, hence the MakeCurrent first.
  if (epoxy_gl_version() < 33) {
    error_ = "the OpenGL driver offers version " + std::to_string(epoxy_gl_version()) + ", 33 is needed";
    Close();
    return false;
  }
  SetVsync(settings.vsync);
  return true;
}

// Safe to repeat or to call on a half-opened window: each handle is tested, then cleared.
void Window::Close() {
  if (context_) SDL_GL_DeleteContext(context_);
  context_ = nullptr;
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  if (initialisedVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  initialisedVideo_ = false;
}

int Window::DrawableWidth() const {
  int w = 0, h = 0;
  if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
  return w;
}

int Window::DrawableHeight() const {
  int w = 0, h = 0;
  if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
  return h;
}

void Window::SetFullscreen(bool on) {
  if (window_) SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

bool Window::IsFullscreen() const {
  // The desktop flag contains the plain fullscreen bit, so the non-zero test matches either mode.
  return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void Window::SetSize(int width, int height) {
  if (window_ && width > 0 && height > 0) SDL_SetWindowSize(window_, width, height);
}

void Window::SetVsync(bool on) {
  // Adaptive vsync first (tears rather than stalls on a late frame), then plain.
  if (on && SDL_GL_SetSwapInterval(-1) == 0) return;
  // Reached when vsync is off or the driver rejects -1; the result is ignored, so a refusal here
  // goes unreported.
  SDL_GL_SetSwapInterval(on ? 1 : 0);
}

void Window::Swap() {
  if (window_) SDL_GL_SwapWindow(window_);
}

}  // namespace soccer
