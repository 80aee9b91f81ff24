#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace soccer {

class World;

// What the game asks of the program around it: where saved data and shipped
// data live, the frame rate to aim for, opening an address in the browser and
// quitting. The game only records its wishes here; the windowed client reads
// them each frame and carries them out, headless runs leave them for tests.
class Application {
 public:
  explicit Application(World& world);

  // Where the preference stores keep their files. Empty (the default) keeps
  // them in memory only, so Worlds in tests never share or touch a real
  // player's saves; the program sets UserDataDirectory() or --data-dir.
  const std::filesystem::path& DataDirectory() const { return dataDirectory_; }
  void SetDataDirectory(std::filesystem::path dir) { dataDirectory_ = std::move(dir); }

  // The shipped data/ folder (JSON); found from the program (DataLocator) unless --assets says otherwise.
  const std::filesystem::path& AssetsDirectory() const { return assetsDirectory_; }
  void SetAssetsDirectory(std::filesystem::path dir) { assetsDirectory_ = std::move(dir); }

  // $XDG_DATA_HOME/<game> when that is an absolute path, else <home>/.local/share/<game>;
  // empty when neither is known. Takes the environment as arguments so it stays pure.
  static std::filesystem::path UserDataDirectory(std::string_view game, const char* xdgDataHome,
                                                 const char* home);
  // The same, read from this process's environment.
  static std::filesystem::path UserDataDirectory(std::string_view game);

  int targetFrameRate = 60;

  // Asks for the address to be opened in the system browser. Only http and
  // https addresses are accepted (anything else could start a local program);
  // a refused one is logged and returns false.
  bool OpenURL(std::string_view url);
  // Every address accepted so far, oldest first (tests read it).
  const std::vector<std::string>& OpenedURLs() const { return openedURLs_; }
  // The addresses accepted since the last call; the client opens these.
  std::vector<std::string> TakePendingURLs();

  void Quit() { quitRequested_ = true; }
  bool IsQuitRequested() const { return quitRequested_; }

 private:
  static constexpr size_t kMaxURLBytes = 8192;
  static constexpr size_t kMaxRecordedURLs = 1000;  // a loop opening pages must not eat memory

  World& world_;
  std::filesystem::path dataDirectory_;
  std::filesystem::path assetsDirectory_;
  std::vector<std::string> openedURLs_;
  size_t pendingFrom_ = 0;
  bool quitRequested_ = false;
};

}  // namespace soccer
