#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/ui/ComponentRef.h"

namespace soccer {

class Component;

// The change and click events of UI elements: a list of listeners called in
// the order they were added.
//
// Invoke runs the listeners that were registered when it started. A listener
// may add or remove listeners (or invoke the same event again) without
// disturbing the pass in progress: the list is copied on write, so a pass
// only holds a reference to the list it began with.
template <class... Args>
class UiEvent {
 public:
  using Listener = std::function<void(Args...)>;
  using ListenerId = uint32_t;

  ListenerId AddListener(Listener fn) { return Add(std::move(fn), std::nullopt); }
  // A listener that belongs to a component: it is skipped once that
  // component or its object has been destroyed, so a UI element that
  // outlives the code listening to it never calls into freed memory.
  ListenerId AddListener(const Component& owner, Listener fn) { return Add(std::move(fn), ComponentRef(owner)); }
  void RemoveListener(ListenerId id) {
    auto next = std::make_shared<List>(*list_);
    std::erase_if(*next, [id](const Entry& e) { return e.id == id; });
    list_ = std::move(next);
  }
  void RemoveAllListeners() { list_ = std::make_shared<List>(); }
  size_t ListenerCount() const { return list_->size(); }

  void Invoke(Args... args) const {
    const std::shared_ptr<const List> pass = list_;
    for (const Entry& e : *pass)
      if (e.Alive()) e.fn(args...);
  }

 private:
  struct Entry {
    ListenerId id;
    Listener fn;
    std::optional<ComponentRef> owner;

    bool Alive() const { return !owner || owner->Alive(); }
  };
  using List = std::vector<Entry>;

  ListenerId Add(Listener fn, std::optional<ComponentRef> owner) {
    auto next = std::make_shared<List>(*list_);
    const ListenerId id = nextId_++;
    next->push_back(Entry{id, std::move(fn), owner});
    list_ = std::move(next);
    return id;
  }

  std::shared_ptr<const List> list_ = std::make_shared<List>();
  ListenerId nextId_ = 1;
};

}  // namespace soccer
