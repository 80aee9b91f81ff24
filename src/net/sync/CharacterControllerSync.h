#pragma once

#include "engine/math/Vector3.h"
#include "net/NetworkBehaviour.h"
#include "net/NetworkedLayout.h"
#include "net/sync/InterpolationBuffer.h"

namespace soccer {

class CharacterController;

// Carries a CharacterController's state (feet position, look pitch and yaw,
// real velocity) from the object's state authority to the other peers,
// where the controller is placed every frame from an InterpolationBuffer:
// it glides a few ticks behind its owner and reports the owner's velocity
// (animation and the ball logic read it). Only the owner moves it.
class CharacterControllerSync : public NetworkBehaviour {
 public:
  int NetworkedWordCount() const override { return NetworkedState::kWords; }

  // Quantised in 16-bit pairs (Quantize.h): feet position, heading, look
  // pitch, velocity.
  using NetworkedState = NetworkedLayout<
      NetworkedField<"positionXY", int32_t>,
      NetworkedField<"positionZYaw", int32_t>,
      NetworkedField<"pitchVelocityX", int32_t>,
      NetworkedField<"velocityYZ", int32_t>>;
  NetworkedState::Property<"positionXY"> positionXY{this};
  NetworkedState::Property<"positionZYaw"> positionZYaw{this};
  NetworkedState::Property<"pitchVelocityX"> pitchVelocityX{this};
  NetworkedState::Property<"velocityYZ"> velocityYZ{this};

  CharacterController* Controller() const { return controller_; }
  double InterpolationDelay() const { return buffer_.Delay(); }

  struct MoverState {
    Vector3 position;
    float pitch = 0.0f;
    float yaw = 0.0f;
    Vector3 velocity;
    static MoverState Interpolate(const MoverState& a, const MoverState& b, float t);
    static MoverState Extrapolate(const MoverState& s, float seconds);
  };

  void Spawned() override;
  void StateAuthorityChanged() override;

 protected:
  void AfterTick() override;
  void StateReceived(uint32_t tick, double localTime) override;
  void BeforeRender(double localTime) override;

 private:
  MoverState FromWords();
  void Capture();
  void Place(const MoverState& s);

  CharacterController* controller_ = nullptr;
  bool proxy_ = false;
  InterpolationBuffer<MoverState> buffer_;
};

}  // namespace soccer
