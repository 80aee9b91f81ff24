#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/Window.h"

namespace soccer {

// What the windowed client was asked to do, from the command line.
struct ClientOptions {
  WindowSettings window;
  std::string screenshotPath;  // written after `frames` frames, then the client exits
  int frames = 5;              // frames drawn before the screenshot
  // The frames until the last click entry has run are stepped without being
  // drawn, and `frames` counts from there: a screenshot of a moment a long
  // script reaches (a match played to its end) in a test's time.
  bool fastForward = false;
  int scene = -1;              // build index to open; -1 = scene 0 when the game has one
  bool demo = false;           // the client's own demo World, whatever the game registers
  std::string dataDir;         // the player's data folder (stores), passed on to the game
  std::string shippedDataDir;  // the game's data/ files, searched for texts to bake glyphs for
  uint64_t seed = 1;
  std::string server;
  std::string region;
  std::vector<std::string> glyphTexts;  // texts the game shows that are not in data files
  // Buttons (by object name) clicked in turn with the real mouse path once
  // they show: a scripted player for screenshots and checks.
  // "Name>dx,dy" drags instead: a finger comes down on the button's centre,
  // moves dx, dy window points (y down) over a few frames and lifts.
  // "?Name" presses nothing: the script waits until an object of that name shows.
  std::vector<std::string> clicks;
};

}  // namespace soccer
