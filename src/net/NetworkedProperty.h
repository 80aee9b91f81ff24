#pragma once

#include <cstdint>
#include <functional>
#include <span>

namespace soccer {

class NetworkBehaviour;

// A named run of a behaviour's networked words (see Networked<T>). It
// registers itself with its behaviour, which checks at spawn that it fits
// the declared word count and calls its change callback when its words
// change between two rendered frames.
class NetworkedProperty {
 public:
  NetworkedProperty(NetworkBehaviour* owner, int firstWord, int wordCount, const char* name,
                    std::function<void()> onChanged);
  NetworkedProperty(const NetworkedProperty&) = delete;
  NetworkedProperty& operator=(const NetworkedProperty&) = delete;

  const char* Name() const { return name_; }
  int FirstWord() const { return firstWord_; }
  int WordCount() const { return wordCount_; }
  // Runs at Render time on every peer, after the words changed.
  void OnChanged(std::function<void()> callback) { onChanged_ = std::move(callback); }
  const std::function<void()>& ChangeCallback() const { return onChanged_; }

 protected:
  // The property's words; throws InvalidOperationError before spawn.
  std::span<uint32_t> Words() const;
  NetworkBehaviour& Owner() const { return owner_; }

 private:
  NetworkBehaviour& owner_;
  const int firstWord_;
  const int wordCount_;
  const char* name_;
  std::function<void()> onChanged_;
};

}  // namespace soccer
