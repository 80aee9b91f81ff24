#pragma once

#include <cstdint>

namespace soccer {

class World;

// Where the number of a first launch's nickname ("Player" and four digits)
// comes from. A real entropy source by default, so two installs are not both
// called the same; the World's seeded generator when a run asks to be
// repeatable (a headless --seed). world.Service<NicknameNumbers>().
class NicknameNumbers {
 public:
  explicit NicknameNumbers(World& world) : world_(world) {}

  void UseWorldRandom() { seeded_ = true; }
  bool Seeded() const { return seeded_; }
  // A number in 1000 … 9999.
  int Next();

 private:
  World& world_;
  bool seeded_ = false;
};

}  // namespace soccer
