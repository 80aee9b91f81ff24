#include "net/NetworkedProperty.h"

#include <string>

#include "net/InvalidOperationError.h"
#include "net/NetworkBehaviour.h"

namespace soccer {

NetworkedProperty::NetworkedProperty(NetworkBehaviour* owner, int firstWord, int wordCount, const char* name,
                                     std::function<void()> onChanged)
    : owner_(*owner), firstWord_(firstWord), wordCount_(wordCount), name_(name), onChanged_(std::move(onChanged)) {
  owner_.RegisterProperty(*this);
}

std::span<uint32_t> NetworkedProperty::Words() const {
  std::span<uint32_t> words = owner_.NetworkedWords(name_);
  // Spawning checks every property against the declared count; this only
  // guards a behaviour that declares properties after its object spawned.
  if (firstWord_ < 0 || static_cast<size_t>(firstWord_ + wordCount_) > words.size())
    throw InvalidOperationError(owner_.TypeName() + "." + name_ + " lies outside the " +
                                std::to_string(words.size()) + " networked words of " + owner_.TypeName());
  return words.subspan(static_cast<size_t>(firstWord_), static_cast<size_t>(wordCount_));
}

}  // namespace soccer
