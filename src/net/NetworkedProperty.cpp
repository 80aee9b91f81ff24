/*
 * Ties each networked property to its run of words in the owning behaviour and checks that such
 * runs tile the declared words. Construction registers the property with its owner; Words() later
 * fetches the behaviour's whole span and cuts out the property's part. CheckNetworkedLayout needs
 * only names, first words and counts, and stops at the first fault in word order.
 */
#include "net/NetworkedProperty.h"

#include <algorithm>
#include <string>
#include <vector>

#include "net/InvalidOperationError.h"
#include "net/NetworkBehaviour.h"

namespace soccer {

NetworkedProperty::NetworkedProperty(NetworkBehaviour* owner, int firstWord, int wordCount, const char* name,
                                     std::function<void()> onChanged)
    : owner_(*owner), firstWord_(firstWord), wordCount_(wordCount), name_(name), onChanged_(std::move(onChanged)) {
  // Runs after the member initialisers, so the owner is handed a property whose name and range are
  // already set.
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

namespace {
// The range is inclusive: first 4 and count 2 give "words 4-5".
std::string WordsText(int first, int count) {
  return count == 1 ? "word " + std::to_string(first)
                    : "words " + std::to_string(first) + "-" + std::to_string(first + count - 1);
}
std::string Where(const std::string& type, const NetworkedProperty& p) {
  return type + "." + p.Name() + " (" + WordsText(p.FirstWord(), p.WordCount()) + ")";
}
}  // namespace

bool CheckNetworkedLayout(const std::string& type, int wordCount, std::span<const NetworkedProperty* const> properties,
                          std::string& error) {
  // Once per spawn, so the sorted copy costs nothing that matters.
  std::vector<const NetworkedProperty*> byWord(properties.begin(), properties.end());
  // Stable, so of two properties starting at the same word, the one listed later is reported as
  // overlapping the earlier.
  std::stable_sort(byWord.begin(), byWord.end(), [](const NetworkedProperty* a, const NetworkedProperty* b) {
    return a->FirstWord() < b->FirstWord();
  });
  int next = 0;  // the first word not yet covered
  const NetworkedProperty* previous = nullptr;
  for (const NetworkedProperty* p : byWord) {
    // Must precede the overlap test: a negative first word is below next while previous may still
    // be null.
    if (p->FirstWord() < 0 || p->WordCount() <= 0) {
      error = Where(type, *p) + " is no run of words";
      return false;
    }
    if (p->FirstWord() < next) {
      error = Where(type, *p) + " overlaps " + Where(type, *previous);
      return false;
    }
    // With next at 4, a property starting at 6 leaves words 4-5 uncovered.
    if (p->FirstWord() > next) {
      error = type + " leaves " + WordsText(next, p->FirstWord() - next) + " to no property (" +
              (previous ? "between " + std::string(previous->Name()) + " and " : "before ") + p->Name() + ")";
      return false;
    }
    next = p->FirstWord() + p->WordCount();
    previous = p;
  }
  // Catches uncovered words after the last property and runs past the count; without properties,
  // only a count of 0 passes.
  if (next != wordCount) {
    error = type + " declares " + std::to_string(wordCount) + " networked words but its properties take " +
            std::to_string(next) + (previous ? " (the last is " + Where(type, *previous) + ")" : "");
    return false;
  }
  return true;
}

}  // namespace soccer
