/*
 * Turns flag changes into requests to the runner; without a runner or a valid session they do
 * nothing.
 */
#include "net/SessionInfo.h"

#include "net/NetworkRunner.h"

namespace soccer {

void SessionInfo::SetIsVisible(bool visible) {
  if (runner_ && valid_) runner_->RequestSessionFlags(1, visible, false);
}

void SessionInfo::SetIsOpen(bool open) {
  if (runner_ && valid_) runner_->RequestSessionFlags(2, false, open);
}

}  // namespace soccer
