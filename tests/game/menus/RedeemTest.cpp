/*
 * Redeems codes end to end: a test sets routes on a loopback server or names a bundled asset,
 * opens a menu world on that address, confirms a code and steps frames until the download is back.
 * It then checks the balance, the notice, the saved prefs and the log. Open has to come before
 * Enter because it creates the field and the component that Enter uses. Saved state carries over
 * between Open calls in one test, so a second Open stands for a restart; the balance starts at
 * 2000.
 */
#include <chrono>

#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/progression/GameSettings.h"
#include "game/progression/RedeemCodes.h"
#include "game/progression/MenuFixture.h"
#include "RedeemHttpServer.h"

namespace soccer::testing {
namespace {

// SHORT and TYPO each appear twice with the unusable row first, so a search that stopped at the
// first matching name would pay nothing.
const char* const kSheet =
    "Code,Expired,Coins\r\n"
    "SPRING500,No,500\r\n"
    "SHORT,No\r\n"
    "SHORT,No,40\r\n"
    "TYPO,No,fifty\r\n"
    "TYPO,No,50\r\n"
    "RETIRED,Yes,900\r\n"
    "PENALTY,No,-300\r\n"
    "Review,No,5\r\n";

class Redeem : public MenuFixture {
 protected:
  // Each call builds a new world and points field, redeem and currency at it, so references taken
  // from an earlier world must not be kept. The default body limit is 1 MiB.
  void Open(const std::string& url, double timeout = 5.0, size_t maxBody = 1u << 20) {
    World& w = NewWorld();
    canvas = &UiBuilder::AddCanvas(w, "Menu");
    currency = CurrencyScreen::Build(w, canvas->transform());
    currency.notice->SetActive(false);
    field = &UiBuilder::AddInputField(canvas->transform(), "Code", "兑换码", {}, {300, 40});
    redeem = &w.CreateObject("GameMenu").AddComponent<RedeemCodes>();
    redeem->inputFieldCode = field;
    redeem->sheetURL = url;
    redeem->timeoutSeconds = timeout;
    redeem->maxBodyBytes = maxBody;
    w.Step(kFrame);
  }
  // Types the code and confirms, then steps frames until every download has
  // come back (or 10 s of wall time, which fails the test).
  void Enter(const std::string& code) {
    field->SetText(code);
    redeem->InputFieldConfirm();
    Settle();
  }
  void Settle() {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (redeem->Pending() > 0 && std::chrono::steady_clock::now() < give_up) {
      world().Step(kFrame);
      // The server answers in real time while frames are simulated, so the short sleep keeps the
      // loop from spinning through frames.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(redeem->Pending(), 0) << "the download never came back";
  }
  bool Logged(LogLevel level, const std::string& text) { return world().log().Contains(level, text); }

  RedeemHttpServer server;
  InputField* field = nullptr;
  RedeemCodes* redeem = nullptr;
};

TEST_F(Redeem, ACodeFromTheServedTablePaysOncePerDevice) {
  ASSERT_TRUE(server.Ok());
  server.Set("/sheet?output=csv", {200, kSheet});
  Open(server.URL("/sheet?output=csv"));
  Enter("SPRING500");
  EXPECT_TRUE(Logged(LogLevel::Info, "Code Entered: SPRING500"));
  EXPECT_EQ(money().currentMoney, 2500);
  EXPECT_TRUE(currency.notice->ActiveSelf());
  EXPECT_EQ(money().earned->text, "已获得 500 金币!");
  // The code itself is the prefs key that marks it as redeemed, which is why a code that matches a
  // settings key has to be refused.
  EXPECT_EQ(prefs().GetInt("SPRING500", 0), 1);

  currency.notice->SetActive(false);
  Enter("SPRING500");
  EXPECT_EQ(money().currentMoney, 2500) << "already redeemed here";
  EXPECT_FALSE(currency.notice->ActiveSelf());

  Open(server.URL("/sheet?output=csv"));  // a new run of the game
  Enter("SPRING500");
  EXPECT_EQ(money().currentMoney, 2500);
  EXPECT_EQ(server.Requests(), 3) << "each redemption downloads the table";
}

TEST_F(Redeem, RowsThatDoNotCountAreSkipped) {
  server.Set("/t", {200, kSheet});
  Open(server.URL("/t"));
  struct Case {
    const char* typed;
    int gain;
    const char* log;
  };
  const Case cases[] = {
      {"SHORT", 40, nullptr},      // the two-field row is skipped for the later full one
      {"TYPO", 50, nullptr},       // "fifty" is not a number; the search goes on
      {"SPRING500 ", 0, "Invalid redemption code."},  // typed text is not trimmed
      {"spring500", 0, "Invalid redemption code."},
      {"Code", 0, "Invalid redemption code."},         // the header row
      {"RETIRED", 0, "This code is no longer active."},
      {"Review", 0, "a name the game's settings use"},  // would overwrite the review counter
  };
  for (const Case& c : cases) {
    world().log().Clear();
    // The balance carries over from case to case, so the gain is measured against the value just
    // before each entry.
    const int before = money().currentMoney;
    Enter(c.typed);
    EXPECT_EQ(money().currentMoney - before, c.gain) << c.typed;
    if (c.log) {
      EXPECT_TRUE(world().log().Contains(LogLevel::Info, c.log) || world().log().Contains(LogLevel::Error, c.log))
          << c.typed;
    }
  }
  EXPECT_EQ(prefs().GetInt("Review", 0), 0);
  // An expired code leaves no redeemed mark behind.
  EXPECT_FALSE(prefs().HasKey("RETIRED"));

  // A negative row takes coins away and announces nothing.
  currency.notice->SetActive(false);
  Enter("PENALTY");
  // SHORT and TYPO paid 40 and 50 in the loop, so the balance goes from 2090 to 1790.
  EXPECT_EQ(money().currentMoney, 2000 + 40 + 50 - 300);
  EXPECT_FALSE(currency.notice->ActiveSelf());
}

TEST_F(Redeem, TwoQuickConfirmationsGrantOnce) {
  // The 100 ms delay keeps the first download in flight while the second confirmation is made.
  // Neither has paid yet at that point, so checking for an earlier redemption only on confirming
  // would let both pay and give 3000.
  server.Set("/t", {200, kSheet, 100});
  Open(server.URL("/t"));
  field->SetText("SPRING500");
  redeem->InputFieldConfirm();
  redeem->InputFieldConfirm();
  EXPECT_EQ(redeem->Pending(), 2);
  Settle();
  EXPECT_EQ(money().currentMoney, 2500);
}

TEST_F(Redeem, NetworkFailuresLogAndCostNothing) {
  server.Set("/slow", {200, kSheet, 3000});
  // Announces 64 MiB against the 256 KiB limit passed to Open below, so the download must be cut
  // off by size.
  server.Set("/huge", {200, "", 0, 64u << 20});
  struct Case {
    std::string url;
    double timeout;
    const char* error;
  };
  // Each case fails in its own way: refused connection, 3 s delay against a 0.3 s timeout,
  // oversized body, a path with no route (404 by default), and an unsupported scheme.
  const Case cases[] = {
      {"http://127.0.0.1:" + std::to_string(RedeemHttpServer::ClosedPort()) + "/t", 5.0, "connect"},
      {server.URL("/slow"), 0.3, "timed out"},
      {server.URL("/huge"), 5.0, "body too large"},
      {server.URL("/missing"), 5.0, "HTTP 404"},
      {"ftp://127.0.0.1/t", 5.0, "only http and https"},
  };
  for (const Case& c : cases) {
    Open(c.url, c.timeout, 256 * 1024);
    Enter("SPRING500");
    EXPECT_TRUE(Logged(LogLevel::Error, "Error fetching data from Google Sheets: ")) << c.url;
    EXPECT_TRUE(Logged(LogLevel::Error, c.error)) << c.url;
    EXPECT_EQ(money().currentMoney, 2000) << c.url;
    EXPECT_FALSE(prefs().HasKey("SPRING500")) << c.url;
    // Reopens without entering a code, so the balance checked next is the one that was saved.
    Open(c.url);
    EXPECT_EQ(money().currentMoney, 2000) << "nothing lost across a restart";
  }
}

TEST_F(Redeem, TheShippedTableWorksOutOfTheBox) {
  // Loading the settings needs a world; Open then replaces this one.
  NewWorld();
  const GameSettings settings = GameSettings::Load(world());
  ASSERT_EQ(settings.redeemSheetURL, "asset:redeem_codes.csv");
  Open(settings.redeemSheetURL);
  Enter("WELCOME");
  EXPECT_EQ(money().currentMoney, 2500);
  Enter("LAUNCHWEEK");
  EXPECT_TRUE(Logged(LogLevel::Info, "This code is no longer active."));

  // A table name that climbs out with ".." is refused with an error rather than read.
  Open("asset:../settings.json");
  Enter("WELCOME");
  EXPECT_TRUE(Logged(LogLevel::Error, "Error fetching data from Google Sheets: bad table name"));
}

}  // namespace
}  // namespace soccer::testing
