#pragma once

#include <string>

#include "engine/data/DataNode.h"

namespace soccer {

// A menu choice that must be bought before it can be picked, as written in
// the data files: "unlock": {"cost": 500, "id": "...", "description": "..."}.
// An empty id means "the toggle's label" for celebrations and glasses.
struct UnlockSpec {
  bool locked = false;
  int cost = 0;
  std::string id;
  std::string description;

  // The optional "unlock" member of `item`; unlocked when absent.
  static UnlockSpec Read(const DataNode& item) {
    UnlockSpec spec;
    const std::optional<DataNode> n = item.Find("unlock");
    if (!n) return spec;
    n->AllowOnly({"cost", "id", "description"});
    spec.locked = true;
    spec.cost = n->GetIn<int>("cost", 1, 1000000);
    spec.id = n->Get<std::string>("id", "");
    spec.description = n->Get<std::string>("description", "");
    // Bought ids are stored joined by ",".
    if (spec.id.find(',') != std::string::npos) (*n)["id"].Fail("must not contain \",\"");
    return spec;
  }
};

}  // namespace soccer
