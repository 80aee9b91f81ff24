#pragma once

#include <string>
#include <string_view>

#include "engine/core/AsyncResult.h"
#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/http/HttpResponse.h"

namespace soccer {

class InputField;
struct GameSettings;

// Redeem codes of the game menu. The valid codes are rows of a table the
// operators publish as comma-separated text (code, expired flag, coins), so
// codes come and go without an update. Each redemption downloads the whole
// table, looks the code up, and grants its coins once per device: the plain
// store keeps 1 under a key equal to the code.
//
// sheetURL is an http(s) address, or "asset:<file>" for a table shipped in
// the data folder (what a fresh install points at).
class RedeemCodes : public Component {
 public:
  static constexpr std::string_view kAssetScheme = "asset:";
  // Longer typed text cannot be a code, and would not fit a store key.
  static constexpr size_t kMaxCodeBytes = 128;

  InputField* inputFieldCode = nullptr;
  std::string sheetURL;
  double timeoutSeconds = 10.0;
  size_t maxBodyBytes = 1u << 20;

  void Configure(const GameSettings& settings);

  // Bound to the code field's confirm action: redeems what was typed, as typed.
  void InputFieldConfirm();
  void RedeemCode(const std::string& code);
  // Looks the code up in a downloaded table and grants it if it may be.
  void CheckCodeInSheet(std::string_view sheetData, const std::string& code);

  // Downloads still running.
  int Pending() const { return pending_; }

 private:
  Coroutine FetchRedemptionCodes(std::string code);
  AsyncResult<HttpResponse> Download();
  AsyncResult<HttpResponse> ReadShippedTable(std::string_view name);
  void ApplyReward(int amount);

  int pending_ = 0;
};

}  // namespace soccer
