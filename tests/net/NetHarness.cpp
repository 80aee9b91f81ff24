/*
 * Holds the RPC bodies of the two test behaviours and the tables that say who may call each one
 * and where it runs. A body first offers the call to SendRpc and returns if that takes it;
 * otherwise it runs here and notes the call in the journal, which tests read afterwards.
 */
#include "NetHarness.h"

namespace soccer::nettest {

void GameManager::RPC_GoalScored(bool blueScored, RpcInfo info) {
  if (SendRpc<&GameManager::RPC_GoalScored>(info, blueScored)) return;
  journal.push_back(std::string("GoalScored ") + (blueScored ? "blue" : "red") + " from " + info.Source.ToString() +
                    (info.IsInvokeLocal ? " local" : ""));
}

void GameManager::RPC_SelectTeam(bool wantsBlue, RpcInfo info) {
  if (SendRpc<&GameManager::RPC_SelectTeam>(info, wantsBlue)) return;
  journal.push_back(std::string("SelectTeam ") + (wantsBlue ? "blue" : "red") + " from " + info.Source.ToString());
}

// The table is static, so the span returned stays valid after the call.
std::span<const RpcMethod> GameManager::Rpcs() const {
  static constexpr RpcMethod kTable[] = {
      MakeRpc<&GameManager::RPC_GoalScored>("RPC_GoalScored", RpcSources::StateAuthority, RpcTargets::All),
      MakeRpc<&GameManager::RPC_SelectTeam>("RPC_SelectTeam", RpcSources::All, RpcTargets::StateAuthority),
  };
  return kTable;
}

void Footballer::RPC_Teleport(Vector3 pos, Vector3 lookat, RpcInfo info) {
  if (SendRpc<&Footballer::RPC_Teleport>(info, pos, lookat)) return;
  posTemp = pos;
  (void)lookat;
  // Journal and sources grow together, so entry i of one belongs to entry i of the other.
  journal.push_back("Teleport");
  sources.push_back(info.Source);
}

void Footballer::RPC_Notify(std::string text, RpcInfo info) {
  if (SendRpc<&Footballer::RPC_Notify>(info, text)) return;
  journal.push_back("Notify " + text);
  sources.push_back(info.Source);
}

void Footballer::RPC_Comm(std::string text, RpcInfo info) {
  if (SendRpc<&Footballer::RPC_Comm>(info, text)) return;
  journal.push_back("Comm " + text);
  sources.push_back(info.Source);
  // The nested text is not "chain", so this goes one level deep and stops. The outer line is
  // already in the journal by then.
  if (text == "chain") RPC_Comm("link");  // an RPC sent from inside an RPC
}

std::span<const RpcMethod> Footballer::Rpcs() const {
  static constexpr RpcMethod kTable[] = {
      MakeRpc<&Footballer::RPC_Teleport>("RPC_Teleport", RpcSources::All, RpcTargets::StateAuthority),
      MakeRpc<&Footballer::RPC_Notify>("RPC_Notify", RpcSources::All, RpcTargets::InputAuthority),
      MakeRpc<&Footballer::RPC_Comm>("RPC_Comm", RpcSources::StateAuthority, RpcTargets::All),
  };
  return kTable;
}

}  // namespace soccer::nettest
