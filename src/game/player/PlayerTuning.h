#pragma once

namespace soccer {

class DataFile;
class World;

// The footballer's editor values: speeds, forces, cooldowns and the reach
// multipliers, read from data/player.json. The defaults here are the values
// the data file ships with, so a footballer built without the file (a test
// adding the component by hand) plays as the shipped one.
struct PlayerTuning {
  // Running.
  float CelebrateSpeed = 30.0f;  // scales the dance's root motion into the move velocity
  float SprintSpeedBall = 7.0f;
  float SprintSpeed = 7.0f;
  float UpGravity = 25.0f;
  float DownGravity = 40.0f;
  float RotationSpeed = 8.0f;
  float GroundAcceleration = 3.0f;

  // Dribbling and taking the ball.
  float speedDribbleDrag = 5.0f;
  float canPossessBallSpeed = 10.0f;
  float TapMinForce = 15.0f, TapMaxForce = 30.0f;
  float MainForceLossMultiplier = 0.0f, UpForce = 0.0f;  // the flick and the lifted touch

  // Shooting.
  float ShootMinForce = 15.0f, ShootMaxForce = 50.0f;
  float ShootMinCurve = 0.0f, ShootMaxCurve = 1.3f;
  float ChargeRate = 1.5f;
  float kickRadiusMultiplier = 1.0f;

  // The reach sphere's lead and size from the footballer's and the ball's velocities.
  float PredictionMovementOffsetMultiplier = 1.0f, PredictionBallMovementOffsetMultiplier = 1.0f;
  float PredictionMovementRadiusMultiplier = 0.1f, PredictionBallMovementRadiusMultiplier = 1.0f;

  // Tackles and headers.
  float TackleCooldown = 1.5f, HeaderForce = 20.0f, TackleSpeed = 12.0f, SlideTackleSpeed = 10.0f,
        SlideTackleBallSpeed = 10.0f;

  // Goalkeeping.
  float GKAutoDiveMultiplier = 3.0f, GKTackleCooldown = 1.5f;

  // Camera.
  float FovMultipleir = 1.0f;

  bool operator==(const PlayerTuning&) const = default;

  // data/player.json of the World's assets; a problem throws DataError.
  static PlayerTuning Load(World& world);
  static PlayerTuning FromFile(const DataFile& file);
};

}  // namespace soccer
