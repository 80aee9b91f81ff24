/*
 * Starts the server at most once: a kept result answers later calls, and a failed try can be
 * repeated.
 */
#include "game/session/LocalHostOffer.h"

namespace soccer {

bool LocalHostOffer::Start(std::string& error) {
  if (hosted_) return true;
  if (!starter_) {
    error = "this game cannot host a room server";
    return false;
  }
  hosted_ = starter_(error);
  return hosted_.has_value();
}

}  // namespace soccer
