// The online page's room list as a player sees it: the real game under Xvfb
// on a real room server that holds one public room.

#include <gtest/gtest.h>

#include <string>

#include "e2e/HeadlessProcess.h"
#include "support/ScreenCapture.h"

namespace soccer {
namespace {

TEST(RoomListScreenshot, TheOnlinePageShowsTheOpenRoomWithItsPlayersAndPing) {
  if (!HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
  e2e::ServerProcess server;
  ASSERT_TRUE(server.Ready());
  const auto dir = gamee2e::TempDir("roomlist-shot");
  gamee2e::Process maker({gamee2e::Binary("soccer"), "--headless", "--mode", "public", "--room", "lanroom", "--server",
                          server.Address(), "--seconds", "60", "--trace", (dir / "maker.jsonl").string(), "--data-dir",
                          (dir / "data").string()},
                         dir / "maker.out");
  ASSERT_TRUE(gamee2e::WaitForText(dir / "maker.jsonl", "\"ev\":\"session\"", 20.0)) << gamee2e::ReadFile(dir / "maker.out");

  const Image image = Capture("roomlist", "--server " + server.Address() +
                                              " --scene 1 --click OK --click StartMenu/OnlineButton --click @3 "
                                              "--frames 320");
  ASSERT_EQ(image.width, 1280);
  ExpectNotBlank(image, 40, 0.85);
  ExpectRealGlyphs(image, "公开房间");
  bool listed = false;
  for (const Placed& p : TextPlaces(image)) {
    if (p.text.rfind("lanroom  1/", 0) != 0) continue;
    listed = true;
    EXPECT_NE(p.text.find("ms"), std::string::npos) << p.text << ": the row has no ping";
    EXPECT_LE(p.x + p.width, 1280.0f) << p.text;
  }
  EXPECT_TRUE(listed) << "the public room is not in the list";
  for (const Placed& p : TextPlaces(image)) EXPECT_NE(p.text, "找不到服务器") << "the server answered";
  ExpectNoTextOverlaps(image);
  KeepOnlyIfFailed(image);
  maker.Stop();
}

TEST(RoomListScreenshot, HostingFromTheCommandLineShowsTheAddressFriendsJoin) {
  if (!HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
  // --host goes straight into a quick match on the server it started; the
  // menu brought up over the match (Return) says where that server is.
  const Image image = Capture("hosting", "--host --click OK --click @3 --click !Return --frames 420");
  ASSERT_EQ(image.width, 1280);
  std::string shown;
  for (const Placed& p : TextPlaces(image)) {
    EXPECT_NE(p.text, "找不到服务器") << "the hosted server did not answer";
    if (p.text.rfind("本机服务器 ", 0) == 0) shown = p.text.substr(std::string("本机服务器 ").size());
  }
  ASSERT_FALSE(shown.empty()) << "no hosted address on the online page";
  const size_t colon = shown.rfind(':');
  ASSERT_NE(colon, std::string::npos) << shown;
  const int port = std::stoi(shown.substr(colon + 1));
  EXPECT_GE(port, 27015) << shown;
  EXPECT_LT(port, 27015 + 32) << shown;
  ExpectRealGlyphs(image, "公开房间");
  KeepOnlyIfFailed(image);
}

}  // namespace
}  // namespace soccer
