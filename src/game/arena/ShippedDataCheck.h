#pragma once

namespace soccer {

class World;

// Reads every shipped data file that scenes and menus would otherwise read
// only when they are built, so a damaged one stops the program at start
// with its DataError (file, place, reason) instead of escaping from the
// middle of a frame. Files read here are read again where they are used;
// the animations stay cached in the World's AnimationLibrary.
class ShippedDataCheck {
 public:
  // Throws DataError for the first file that does not load.
  static void Run(World& world);
};

}  // namespace soccer
