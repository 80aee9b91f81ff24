#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace soccer {

class NetworkBehaviour;

// A named run of a behaviour's networked words (see Networked<T> and
// NetworkedLayout). It registers itself with its behaviour, whose object
// checks at spawn that the properties tile the declared words
// (CheckNetworkedLayout), and calls its change callback when its words
// change between two rendered frames.
class NetworkedProperty {
 public:
  NetworkedProperty(const NetworkedProperty&) = delete;
  NetworkedProperty& operator=(const NetworkedProperty&) = delete;

  const char* Name() const { return name_; }
  int FirstWord() const { return firstWord_; }
  int WordCount() const { return wordCount_; }
  // Runs at Render time on every peer, after the words changed.
  void OnChanged(std::function<void()> callback) { onChanged_ = std::move(callback); }
  const std::function<void()>& ChangeCallback() const { return onChanged_; }

 protected:
  NetworkedProperty(NetworkBehaviour* owner, int firstWord, int wordCount, const char* name,
                    std::function<void()> onChanged);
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

// Whether `properties` of the behaviour class `type` cover its `wordCount`
// words exactly once each: no two share a word, no word is left to none,
// none lies past the count. False with the reason, naming the class and the
// properties, in `error`.
bool CheckNetworkedLayout(const std::string& type, int wordCount, std::span<const NetworkedProperty* const> properties,
                          std::string& error);

}  // namespace soccer
