#pragma once

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "net/NetworkBehaviour.h"
#include "net/NetworkedLayout.h"
#include "net/sync/InterpolationBuffer.h"

namespace soccer {

class Rigidbody;

// Carries the state of the Rigidbody on its object (position, rotation,
// velocity, kinematic flag) from the object's state authority to the other
// peers. There the body is held kinematic and placed every frame from an
// InterpolationBuffer, so it moves smoothly a few ticks behind the
// authority, reports the authority's velocity, and is not pushed about by
// the local simulation. A peer that becomes the authority picks the body up
// where the authority left it: pose, velocity and kinematic flag.
class RigidbodySync : public NetworkBehaviour {
 public:
  int NetworkedWordCount() const override { return NetworkedState::kWords; }

  // Quantised (Quantize.h): position and velocity in 16-bit pairs, the
  // rotation in one word.
  using NetworkedState = NetworkedLayout<
      NetworkedField<"positionXY", int32_t>,
      NetworkedField<"positionZVelocityX", int32_t>,
      NetworkedField<"velocityYZ", int32_t>,
      NetworkedField<"rotation", int32_t>,
      NetworkedField<"kinematic", bool>>;
  NetworkedState::Property<"positionXY"> positionXY{this};
  NetworkedState::Property<"positionZVelocityX"> positionZVelocityX{this};
  NetworkedState::Property<"velocityYZ"> velocityYZ{this};
  NetworkedState::Property<"rotation"> rotation{this};
  NetworkedState::Property<"kinematic"> kinematic{this};

  Rigidbody* Body() const { return body_; }
  // Ticks the playback runs behind this peer's clock.
  double InterpolationDelay() const { return buffer_.Delay(); }

  struct BodyState {
    Vector3 position;
    Quaternion rotation;
    Vector3 velocity;
    bool kinematic = false;
    static BodyState Interpolate(const BodyState& a, const BodyState& b, float t);
    static BodyState Extrapolate(const BodyState& s, float seconds);
  };

  void Spawned() override;
  void Despawned(NetworkRunner& runner, bool hasState) override;
  void StateAuthorityChanged() override;

 protected:
  void AfterTick() override;
  void StateReceived(uint32_t tick, double localTime) override;
  void BeforeRender(double localTime) override;

 private:
  BodyState FromWords();
  void Capture();
  void BecomeProxy();
  void TakeOver();

  Rigidbody* body_ = nullptr;
  bool proxy_ = false;
  InterpolationBuffer<BodyState> buffer_;
};

}  // namespace soccer
