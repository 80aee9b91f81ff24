/*
 * Takes a typed code through download, lookup and payment. RedeemCode starts a coroutine that
 * waits for the table, from the web or a shipped file, and passes its text to CheckCodeInSheet.
 * That applies the refusals in order, pays through ApplyReward and marks the code as used in the
 * plain store. Both sources answer with the same AsyncResult, so the coroutine need not know which
 * one served it.
 */
#include "game/progression/RedeemCodes.h"

#include <array>
#include <fstream>

#include "engine/core/World.h"
#include "engine/http/HttpClient.h"
#include "engine/platform/Application.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/InputField.h"
#include "game/progression/CurrencyManager.h"
#include "game/progression/GameSettings.h"
#include "game/progression/RedeemCodeTable.h"

namespace soccer {

namespace {

// Redeemed codes share the plain store's key space with these; a table row
// named like one of them must not overwrite the game's own setting.
constexpr std::array<std::string_view, 10> kReservedKeys{
    "Retry", "MS", "Reset", "Gradient", "GlassesSet", "HUDLayout2", "ChangedHUD", "ResolutionIndex", "ShadowsEnabled",
    "Review"};

// Accepts a bare file name only: with no separator and no leading dot, "codes.csv" passes and
// "../codes.csv" does not, so the path built from it stays within the assets folder.
bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name.size() > 100 || name.front() == '.') return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

void RedeemCodes::Configure(const GameSettings& settings) {
  sheetURL = settings.redeemSheetURL;
  timeoutSeconds = settings.redeemTimeoutSeconds;
  maxBodyBytes = settings.redeemMaxBodyBytes;
}

void RedeemCodes::InputFieldConfirm() {
  const std::string code = inputFieldCode ? inputFieldCode->GetText() : std::string();
  world().log().Info("Code Entered: " + code);
  RedeemCode(code);
}

void RedeemCodes::RedeemCode(const std::string& code) { StartCoroutine(FetchRedemptionCodes(code)); }

// The code is taken by value so that the coroutine owns its copy; the caller's string may be gone
// by the time the download ends.
Coroutine RedeemCodes::FetchRedemptionCodes(std::string code) {
  ++pending_;
  const AsyncResult<HttpResponse> request = Download();
  const HttpResponse& response = co_await request;
  --pending_;
  if (response.ok)
    CheckCodeInSheet(response.body, code);
  else
    world().log().Error("Error fetching data from Google Sheets: " + response.error);
}

AsyncResult<HttpResponse> RedeemCodes::Download() {
  if (sheetURL.rfind(kAssetScheme, 0) == 0) return ReadShippedTable(std::string_view(sheetURL).substr(kAssetScheme.size()));
  return world().Service<HttpClient>().Get(sheetURL, timeoutSeconds, maxBodyBytes);
}

AsyncResult<HttpResponse> RedeemCodes::ReadShippedTable(std::string_view name) {
  // Same shape and timing as a download: the answer arrives next frame.
  HttpResponse response;
  if (!IsPlainFileName(name)) {
    response.error = "bad table name \"" + std::string(name.substr(0, 100)) + "\"";
  } else {
    const auto path = world().Service<Application>().AssetsDirectory() / std::string(name);
    std::ifstream in(path, std::ios::binary);
    std::string body;
    char buf[16384];
    // Stops at the first block that takes the body past the limit, so a huge file is not read
    // whole. With a limit of 1024, reading ends after one block of 16384 bytes.
    while (in && body.size() <= maxBodyBytes) {
      in.read(buf, sizeof buf);
      body.append(buf, static_cast<size_t>(in.gcount()));
    }
    // A file that cannot be opened leaves eof unset and the body empty. An empty file does reach
    // eof, and so counts as a successful, empty table.
    if (!in.eof() && body.empty())
      response.error = "cannot read " + path.string();
    else if (body.size() > maxBodyBytes)
      response.error = "body too large";
    else
      response = {true, 200, std::move(body), {}};
  }
  AsyncResult<HttpResponse> result;
  // The lambda holds a copy of the result handle; it is mutable because the captured response is
  // moved out.
  world().Post([result, r = std::move(response)]() mutable { result.Resolve(std::move(r)); });
  return result;
}

void RedeemCodes::CheckCodeInSheet(std::string_view sheetData, const std::string& code) {
  // An empty code is stopped before the lookup, since a row such as ",No,50" would match it.
  if (code.empty() || code.size() > kMaxCodeBytes) {
    world().log().Info("Invalid redemption code.");
    return;
  }
  const std::optional<RedeemCodeTable::Row> row = RedeemCodeTable::Find(sheetData, code, world().log());
  if (!row) {
    world().log().Info("Invalid redemption code.");
    return;
  }
  // Leaves before anything is stored, so a code whose row becomes active again can still be
  // redeemed.
  if (row->expired) {
    world().log().Info("This code is no longer active.");
    return;
  }
  for (std::string_view reserved : kReservedKeys) {
    if (code == reserved) {
      world().log().Error("Redeem table lists \"" + code + "\", a name the game's settings use; not granted");
      return;
    }
  }
  PlayerPrefs& prefs = world().Service<PlayerPrefs>();
  // No suspension point lies between this test and the mark below, so when two downloads for one
  // code overlap, the later one finds 1 and pays nothing.
  if (prefs.GetInt(code, 0) != 0) return;  // already redeemed on this device
  ApplyReward(row->coins);
  prefs.SetInt(code, 1);
  prefs.Save();
}

void RedeemCodes::ApplyReward(int amount) {
  if (CurrencyManager* currency = world().GetInstance<CurrencyManager>())
    currency->AddMoneyCode(amount);
  else
    CurrencyManager::AddToStoredBalance(world(), amount, true);
}

}  // namespace soccer
