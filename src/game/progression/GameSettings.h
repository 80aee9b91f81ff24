#pragma once

#include <string>

namespace soccer {

class DataFile;
class World;

// Build switches and operator settings, data/settings.json: the store pages,
// the video channel and community chat addresses, where the redeem-code table
// is published and how long and how large its download may be, and the
// timing of our own advert provider. Addresses may be changed by operators
// without touching code; a fault throws DataError naming the file and key.
struct GameSettings {
  bool isIOS = false;   // no resolution choice; the iOS store page is used
  bool isBeta = false;  // the options screen grants 20000 coins each time it starts

  std::string androidStoreURL;
  std::string iosStoreURL;
  std::string videoChannelURL;
  std::string communityChatURL;

  // An http(s) address, or "asset:<file>" for a table shipped in data/.
  std::string redeemSheetURL;
  double redeemTimeoutSeconds = 10.0;
  size_t redeemMaxBodyBytes = 1u << 20;

  float advertLoadSeconds = 1.5f;
  float interstitialCloseAfterSeconds = 2.0f;
  float rewardedSeconds = 5.0f;

  static GameSettings Load(World& world);
  static GameSettings Parse(const DataFile& file);
};

}  // namespace soccer
