#pragma once

#include <string>

#include "engine/data/DataNode.h"

namespace soccer {

// A menu choice that must be bought before it can be picked, as written in
// the data files: "unlock": {"cost": 500, "id": "...", "description": "..."}.
// An empty id means "the toggle's label" for celebrations and glasses.
struct UnlockOffer {
  bool locked = false;
  int cost = 0;
  std::string id;
  std::string description;

  // The optional "unlock" member of `item`; unlocked when absent.
  static UnlockOffer Read(const DataNode& item) {
    UnlockOffer offer;
    const std::optional<DataNode> n = item.Find("unlock");
    if (!n) return offer;
    n->AllowOnly({"cost", "id", "description"});
    offer.locked = true;
    offer.cost = n->GetIn<int>("cost", 1, 1000000);
    offer.id = n->Get<std::string>("id", "");
    offer.description = n->Get<std::string>("description", "");
    // Bought ids are stored joined by ",".
    if (offer.id.find(',') != std::string::npos) (*n)["id"].Fail("must not contain \",\"");
    return offer;
  }
};

}  // namespace soccer
