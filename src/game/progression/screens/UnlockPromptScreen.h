#pragma once

namespace soccer {

class Transform;
class UIUnlockPrompt;
class World;

// The unlock confirmation: a dimmed screen with "解锁 … 需要 … 金币", the
// item's description, and "确认" / "取消", wired to a new UIUnlockPrompt.
// Build it last on the canvas so it is drawn above the menus it serves.
class UnlockPromptScreen {
 public:
  static UIUnlockPrompt& Build(World& world, Transform& canvas);
};

}  // namespace soccer
