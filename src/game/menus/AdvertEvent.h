#pragma once

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace soccer {

// One event of an advertising SDK. Each subscriber (identified by the object
// that subscribes) holds at most one handler, so "remove, then add" never
// stacks handlers however often a menu subscribes again.
class AdvertEvent {
 public:
  void Add(const void* owner, std::function<void()> handler) {
    Remove(owner);
    handlers_.push_back({owner, std::move(handler)});
  }
  void Remove(const void* owner) {
    std::erase_if(handlers_, [owner](const Entry& e) { return e.owner == owner; });
  }
  // Handlers may add or remove subscriptions while this runs; those changes
  // apply from the next raise.
  void Raise() {
    const std::vector<Entry> now = handlers_;
    for (const Entry& e : now) e.handler();
  }
  size_t Count() const { return handlers_.size(); }

 private:
  struct Entry {
    const void* owner;
    std::function<void()> handler;
  };
  std::vector<Entry> handlers_;
};

}  // namespace soccer
