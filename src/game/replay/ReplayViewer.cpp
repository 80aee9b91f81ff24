/*
 * Plays a recording onto the scene's objects and handles the viewer's keys and camera. Each Update
 * takes input, advances the playback, poses the ball and bodies from it, moves the camera and
 * refreshes the labels, in that order, so the camera follows the ball's place for this very frame.
 * following_ decides who steers: goal jumps and C hand the camera to the ball, moving or turning
 * it by hand takes it back. playback must be filled before Start runs, since Start already shows a
 * frame from it.
 */
#include "game/replay/ReplayViewer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/InputService.h"
#include "engine/math/Quaternion.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "net/sync/Quantize.h"

namespace soccer {

namespace {

Vector3 PositionOf(const Replay::Pose& p) {
  return {quantize::FromLength16(p.x), quantize::FromLength16(p.y), quantize::FromLength16(p.z)};
}

}  // namespace

// The order is a contract: ReplayScene::Build and UpdateLabels pick entries by index, so new texts
// belong at the end.
std::vector<std::string> ReplayViewer::Texts() {
  return {"比赛回放", "上一个进球", "慢放", "暂停", "播放", "快进", "下一个进球", "返回",
          "空格 暂停/播放 · ←→ 快退/快进 · ↑↓ 速度 · N/B 进球 · WASD QE 移动镜头 · 右键拖动转向 · C 跟随足球",
          "红队", "蓝队", "倍速", "跟随足球", "自由镜头", "观看进球回放"};
}

void ReplayViewer::Start() {
  if (cameraHolder) {
    const Vector3 e = cameraHolder->EulerAngles();
    yaw_ = e.y;
    pitch_ = e.x;
  }
  ShowFrame();
  UpdateLabels();
}

void ReplayViewer::TogglePause() {
  if (playback) playback->TogglePaused();
}
void ReplayViewer::Faster() {
  if (playback) playback->Faster();
}
void ReplayViewer::Slower() {
  if (playback) playback->Slower();
}
void ReplayViewer::NextGoal() {
  if (playback && playback->NextGoal()) following_ = true;  // the goal is where the ball is
}
void ReplayViewer::PreviousGoal() {
  if (playback && playback->PreviousGoal()) following_ = true;
}
void ReplayViewer::Back() { world().LoadScene(backScene); }

void ReplayViewer::Update() {
  if (!playback) return;
  InputService& input = world().Service<InputService>();
  if (input.GetKeyDown(KeyCode::Space)) TogglePause();
  if (input.GetKeyDown(KeyCode::RightArrow)) playback->Seek(playback->Time() + 5.0f);
  if (input.GetKeyDown(KeyCode::LeftArrow)) playback->Seek(playback->Time() - 5.0f);
  if (input.GetKeyDown(KeyCode::UpArrow)) Faster();
  if (input.GetKeyDown(KeyCode::DownArrow)) Slower();
  if (input.GetKeyDown(KeyCode::N)) NextGoal();
  if (input.GetKeyDown(KeyCode::B)) PreviousGoal();
  if (input.GetKeyDown(KeyCode::C)) following_ = true;
  // Returns at once, so nothing below works on a scene that is being left.
  if (input.GetKeyDown(KeyCode::Escape)) {
    Back();
    return;
  }
  const float dt = world().time().frameDeltaTime;
  playback->Advance(dt);
  ShowFrame();
  MoveCamera(dt);
  UpdateLabels();
}

void ReplayViewer::ShowFrame() {
  const Replay& r = playback->Recording();
  if (r.frames.empty()) return;
  const size_t i = playback->FrameIndex();
  const Replay::Frame& a = r.frames[i];
  const Replay::Frame& b = r.frames[std::min(i + 1, r.frames.size() - 1)];
  const float span = b.time - a.time;
  // k is how far the playhead is from a to b: frames at 1.00 and 1.05 with time 1.02 give 0.4. On
  // the last frame a and b are the same, and k is 0 instead of a division by zero.
  const float k = span > 1e-6f ? std::clamp((playback->Time() - a.time) / span, 0.0f, 1.0f) : 0.0f;
  if (ball) {
    ball->SetPosition(Vector3::LerpUnclamped(PositionOf(a.ball), PositionOf(b.ball), k));
    ball->SetRotation(Quaternion::Slerp(quantize::FromRotation32(a.ball.rotation),
                                        quantize::FromRotation32(b.ball.rotation), k));
  }
  // Starts all false, so a footballer absent from frame a is hidden by the loop at the bottom.
  std::vector<bool> shown(bodies.size(), false);
  for (const Replay::FootballerPose& p : r.PosesOf(a)) {
    if (p.footballer >= bodies.size() || !bodies[p.footballer].root) continue;
    Body& body = bodies[p.footballer];
    shown[p.footballer] = true;
    // The next sample of the same footballer, when it has one, to move between the two.
    const Replay::FootballerPose* next = &p;
    // When b lacks this footballer, next still points at p and the body holds its place.
    for (const Replay::FootballerPose& q : r.PosesOf(b))
      if (q.footballer == p.footballer) next = &q;
    Transform& t = body.root->transform();
    t.SetPosition(Vector3::LerpUnclamped(PositionOf(p.pose), PositionOf(next->pose), k));
    t.SetRotation(Quaternion::Slerp(quantize::FromRotation32(p.pose.rotation),
                                    quantize::FromRotation32(next->pose.rotation), k));
    // State and phase come from a alone and are not blended. Phase spreads 0 to 1 over 16 bits, so
    // 32768 gives about 0.5.
    if (body.animator && p.state < r.states.size())
      body.animator->Play(r.states[p.state], 0, static_cast<float>(p.phase) / 65535.0f);
  }
  for (size_t n = 0; n < bodies.size(); ++n)
    if (bodies[n].root && bodies[n].root->ActiveSelf() != shown[n]) bodies[n].root->SetActive(shown[n]);
}

void ReplayViewer::MoveCamera(float dt) {
  if (!cameraHolder) return;
  InputService& input = world().Service<InputService>();
  // Any move of the camera's own lets go of the ball.
  Vector3 move;
  if (input.GetKey(KeyCode::W)) move.z += 1.0f;
  if (input.GetKey(KeyCode::S)) move.z -= 1.0f;
  if (input.GetKey(KeyCode::D)) move.x += 1.0f;
  if (input.GetKey(KeyCode::A)) move.x -= 1.0f;
  if (input.GetKey(KeyCode::E)) move.y += 1.0f;
  if (input.GetKey(KeyCode::Q)) move.y -= 1.0f;
  const bool turning = input.GetKey(KeyCode::Mouse1);
  if (move.x != 0.0f || move.y != 0.0f || move.z != 0.0f || turning) following_ = false;
  if (following_) {
    if (!ball) return;
    const Vector3 target = ball->Position();
    // The camera trails the ball along x only, and by 80%: with the ball at x = 10 it aims for 8
    // plus the offset.
    const Vector3 wanted = Vector3(target.x * 0.8f, 0.0f, 0.0f) + followOffset_;
    // Eased, so a kick does not jerk the picture.
    const float ease = 1.0f - std::exp(-4.0f * dt);
    // The exponential ties the step to elapsed time, so the pace hardly depends on frame rate: at
    // dt = 1/60 the camera covers about 6% of the gap.
    const Vector3 at = Vector3::LerpUnclamped(cameraHolder->Position(), wanted, ease);
    cameraHolder->SetPosition(at);
    cameraHolder->SetRotation(Quaternion::LookRotation(target - at));
    // Kept in step so that free look takes over from the angles following left behind.
    const Vector3 e = cameraHolder->EulerAngles();
    yaw_ = e.y;
    pitch_ = e.x;
    return;
  }
  if (turning) {
    yaw_ += input.GetAxis("Mouse X") * 3.0f;
    pitch_ = std::clamp(pitch_ - input.GetAxis("Mouse Y") * 3.0f, -80.0f, 89.0f);
  }
  const Quaternion look = Quaternion::Euler(pitch_, yaw_, 0.0f);
  cameraHolder->SetRotation(look);
  // Distance for this frame: 15 units a second at 1/60 is 0.25. dt does not come from the
  // playback, so the camera still moves while the replay is paused.
  const float speed = (input.GetKey(KeyCode::LeftShift) ? 40.0f : 15.0f) * dt;
  // Only the yaw is used, so W moves level even when the camera looks down.
  const Vector3 flatForward = Quaternion::Euler(0.0f, yaw_, 0.0f) * Vector3::Forward();
  const Vector3 flatRight = Quaternion::Euler(0.0f, yaw_, 0.0f) * Vector3::Right();
  cameraHolder->SetPosition(cameraHolder->Position() + (flatForward * move.z + flatRight * move.x + Vector3::Up() * move.y) * speed);
}

void ReplayViewer::UpdateLabels() {
  const std::vector<std::string> texts = Texts();
  const Replay& r = playback->Recording();
  // Set without notifying, because the slider's listener would seek the playback to the value just
  // read from it.
  if (timeline) timeline->SetValueWithoutNotify(playback->Time());
  // The button names what a press will do, not the present state.
  if (playLabel) playLabel->text = playback->Paused() ? texts[4] : texts[3];
  if (!clock) return;
  const Replay::Frame* f = r.frames.empty() ? nullptr : &r.frames[playback->FrameIndex()];
  // The clock counts from the first frame: with Start() at 12 and the playhead at 87.5 it shows
  // 1:15.
  const float from = playback->Time() - playback->Start();
  const float total = playback->End() - playback->Start();
  char line[160];
  std::snprintf(line, sizeof line, "%d:%02d / %d:%02d   %s %d - %d %s   %gx %s   %s",
                static_cast<int>(from) / 60, static_cast<int>(from) % 60, static_cast<int>(total) / 60,
                static_cast<int>(total) % 60, texts[9].c_str(), f ? f->scoreRed : 0, f ? f->scoreBlue : 0,
                texts[10].c_str(), static_cast<double>(playback->Speed()), texts[11].c_str(),
                (following_ ? texts[12] : texts[13]).c_str());
  clock->text = line;
}

}  // namespace soccer
