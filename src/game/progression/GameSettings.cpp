/*
 * Turns the settings data file into a GameSettings value. Load fetches the file and hands it to
 * Parse, which goes through four sections in turn, naming the keys a section may hold before
 * reading its values. The ranges are enforced here, so code using the struct can take the numbers
 * as they are.
 */
#include "game/progression/GameSettings.h"

#include "engine/data/DataFile.h"

namespace soccer {

namespace {

// Addresses open in the player's browser: only web pages.
std::string WebAddress(const DataNode& node, std::string_view key) {
  const std::string url = node.Get<std::string>(key);
  if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) node[key].Fail("must be an http or https address");
  return url;
}

}  // namespace

GameSettings GameSettings::Load(World& world) { return Parse(DataFile::Load(world, "settings")); }

GameSettings GameSettings::Parse(const DataFile& file) {
  const DataNode root = file.Root();
  root.AllowOnly({"build", "links", "redeem", "adverts"});
  GameSettings s;

  const DataNode build = root["build"];
  build.AllowOnly({"isIOS", "isBeta"});
  s.isIOS = build.Get<bool>("isIOS", false);
  s.isBeta = build.Get<bool>("isBeta", false);

  const DataNode links = root["links"];
  links.AllowOnly({"androidStore", "iosStore", "videoChannel", "communityChat"});
  s.androidStoreURL = WebAddress(links, "androidStore");
  s.iosStoreURL = WebAddress(links, "iosStore");
  s.videoChannelURL = WebAddress(links, "videoChannel");
  s.communityChatURL = WebAddress(links, "communityChat");

  const DataNode redeem = root["redeem"];
  redeem.AllowOnly({"sheetURL", "timeoutSeconds", "maxBodyBytes"});
  s.redeemSheetURL = redeem.Get<std::string>("sheetURL");
  // Not read through WebAddress, because the "asset:" form is legal here as well; only an empty
  // address is refused.
  if (s.redeemSheetURL.empty()) redeem["sheetURL"].Fail("must not be empty");
  s.redeemTimeoutSeconds = redeem.GetIn<float>("timeoutSeconds", 1.0f, 120.0f);
  // A table of a few thousand codes is tens of kilobytes; 16 MiB is already absurd.
  s.redeemMaxBodyBytes = static_cast<size_t>(redeem.GetIn<int>("maxBodyBytes", 1024, 16 << 20));

  const DataNode adverts = root["adverts"];
  adverts.AllowOnly({"loadSeconds", "interstitialCloseAfterSeconds", "rewardedSeconds"});
  s.advertLoadSeconds = adverts.GetIn<float>("loadSeconds", 0.0f, 60.0f);
  s.interstitialCloseAfterSeconds = adverts.GetIn<float>("interstitialCloseAfterSeconds", 0.0f, 60.0f);
  s.rewardedSeconds = adverts.GetIn<float>("rewardedSeconds", 0.5f, 120.0f);
  return s;
}

}  // namespace soccer
