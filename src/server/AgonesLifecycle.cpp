#include "server/AgonesLifecycle.h"

#include "server/AgonesSdk.h"
#include "server/RoomServer.h"

namespace soccer {

void AgonesLifecycle::Update(const RoomServer& server, double now) {
  if (!ready_) {
    ready_ = true;
    sdk_.Ready();
    std::string regions;
    for (const std::string& r : regions_) regions += (regions.empty() ? "" : ".") + r;
    sdk_.SetLabel("region", regions);
    labelledLoad_ = server.SessionCount();
    sdk_.SetLabel("load", std::to_string(labelledLoad_));
    nextHealth_ = now;
    nextLoadLabel_ = now + kLoadLabelInterval;
  }
  if (now >= nextHealth_) {
    sdk_.Health();
    nextHealth_ = now + kHealthInterval;
  }
  const size_t sessions = server.SessionCount();
  if (!allocated_ && sessions > 0) {
    allocated_ = true;
    sdk_.Allocate();
  }
  // The load label follows the session count, but a busy server whose count
  // changes every frame sends it at most once a second.
  if (sessions != labelledLoad_ && now >= nextLoadLabel_) {
    labelledLoad_ = sessions;
    sdk_.SetLabel("load", std::to_string(sessions));
    nextLoadLabel_ = now + kLoadLabelInterval;
  }
}

bool AgonesLifecycle::Finish(double seconds) {
  sdk_.Shutdown();
  return sdk_.Flush(seconds);
}

}  // namespace soccer
