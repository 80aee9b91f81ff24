#pragma once

#include <optional>
#include <vector>

namespace soccer {

class World;

struct Resolution {
  int width = 0;
  int height = 0;
  int refreshRate = 0;  // Hz; 0 is the display's default
  bool operator==(const Resolution&) const = default;
};

// The window as the game sees it. SetResolution records the wish and takes
// effect in what Width/Height report at once; the windowed client takes the
// pending request, resizes, and reports the real size back with SetWindowSize.
// Headless runs only record.
class Screen {
 public:
  explicit Screen(World& world);

  int Width() const { return current_.width; }
  int Height() const { return current_.height; }
  bool FullScreen() const { return fullScreen_; }
  Resolution CurrentResolution() const { return current_; }

  // Sizes outside 1 … 16384 are refused with an error in the log.
  bool SetResolution(int width, int height, bool fullScreen, int refreshRate = 0);

  struct Request {
    Resolution resolution;
    bool fullScreen = false;
  };
  // The last request since the previous call, for the client to carry out.
  std::optional<Request> TakePendingRequest();

  // The client reports the window it really has (after a request or a user resize).
  void SetWindowSize(int width, int height, bool fullScreen);

  // Resolutions the display offers; the client fills it from the display.
  const std::vector<Resolution>& Resolutions() const { return resolutions_; }
  void SetResolutions(std::vector<Resolution> list) { resolutions_ = std::move(list); }

 private:
  static constexpr int kMaxSide = 16384;

  World& world_;
  Resolution current_{1280, 720, 0};
  bool fullScreen_ = false;
  std::optional<Request> pending_;
  std::vector<Resolution> resolutions_;
};

}  // namespace soccer
