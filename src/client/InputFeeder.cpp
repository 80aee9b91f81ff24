#include "client/InputFeeder.h"

#include <SDL.h>

#include "client/UiDrawer.h"
#include "client/Window.h"

namespace soccer {

bool InputFeeder::Poll(Window& window, UiDrawer* ui) {
  bool open = true;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (ui) ui->ProcessEvent(event);
    switch (event.type) {
      case SDL_QUIT:
        open = false;
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
        break;
      case SDL_KEYDOWN:
        if (event.key.keysym.sym == SDLK_F11 && !event.key.repeat) window.SetFullscreen(!window.IsFullscreen());
        break;
      default:
        break;
    }
  }
  return open;
}

void InputFeeder::SetCursorLocked(bool locked) {
  if (SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE) == 0) cursorLocked_ = locked;
}

}  // namespace soccer
