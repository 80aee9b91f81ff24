#pragma once

#include <set>
#include <string>
#include <string_view>

namespace soccer {

class World;

// The ids of the items bought on this device, shared by every lockable
// toggle of a run (a per-World service). Read from "UnlockedItems" in the
// secure store on first use; every purchase adds its id to the list as stored
// (another copy of the game may have bought something meanwhile) and asks for
// a flush, since it was paid for with coins that are already gone.
class UnlockedItems {
 public:
  static constexpr std::string_view UNLOCKED_KEY = "UnlockedItems";

  explicit UnlockedItems(World& world);

  bool Contains(std::string_view itemId) const { return ids_.find(itemId) != ids_.end(); }
  // Ids may not contain "," (the stored separator); such an id is refused with an error.
  bool Add(std::string_view itemId);
  const std::set<std::string, std::less<>>& Ids() const { return ids_; }

 private:
  World& world_;
  std::set<std::string, std::less<>> ids_;
};

}  // namespace soccer
