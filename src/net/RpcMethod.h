#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "net/RpcArgs.h"
#include "net/RpcInfo.h"

namespace soccer {

// Who may send an RPC.
enum class RpcSources : uint8_t { All, StateAuthority };
// Where it runs.
enum class RpcTargets : uint8_t { All = 0, StateAuthority = 1, InputAuthority = 2 };

// One entry of a behaviour's RPC table (NetworkBehaviour::Rpcs). Its index
// in the table is its number on the wire.
struct RpcMethod {
  std::string_view name;
  RpcSources sources = RpcSources::All;
  RpcTargets targets = RpcTargets::All;
  const void* id = nullptr;  // identifies the member function (see MakeRpc)
  // Reads the arguments and calls the method; false when they are malformed.
  bool (*invoke)(NetworkBehaviour& behaviour, ByteReader& args, const RpcInfo& info) = nullptr;
};

namespace rpcdetail {

template <auto M>
struct Identity {
  static constexpr char tag = 0;
};

template <class F>
struct Traits;
template <class C, class... P>
struct Traits<void (C::*)(P...)> {
  using Class = C;
  using Params = std::tuple<std::decay_t<P>...>;
  static constexpr size_t kCount = sizeof...(P);
  static_assert(kCount >= 1, "an RPC method takes RpcInfo as its last parameter");
  static_assert(std::is_same_v<std::tuple_element_t<kCount - 1, Params>, RpcInfo>,
                "an RPC method takes RpcInfo as its last parameter");
};

template <auto M, size_t... I>
bool Invoke(NetworkBehaviour& b, ByteReader& r, const RpcInfo& info, std::index_sequence<I...>) {
  using T = Traits<decltype(M)>;
  using C = typename T::Class;
  // Braced initialisation reads the arguments left to right.
  std::tuple<std::tuple_element_t<I, typename T::Params>...> args{
      RpcArg<std::tuple_element_t<I, typename T::Params>>::Read(r, b)...};
  if (!r.Done()) return false;
  (static_cast<C&>(b).*M)(std::get<I>(args)..., info);
  return true;
}

// Writes the call's arguments as the method's parameter types, so a literal
// 1 for a float parameter travels as a float.
template <auto M, size_t... I, class... Args>
void WriteArgs(ByteWriter& w, std::index_sequence<I...>, const Args&... args) {
  using T = Traits<decltype(M)>;
  static_assert(sizeof...(Args) + 1 == T::kCount, "pass every argument of the RPC but its RpcInfo");
  (RpcArg<std::tuple_element_t<I, typename T::Params>>::Write(w, args), ...);
}

}  // namespace rpcdetail

// MakeRpc<&GameManager::RPC_SelectTeam>("RPC_SelectTeam", RpcSources::All, RpcTargets::StateAuthority)
template <auto M>
constexpr RpcMethod MakeRpc(std::string_view name, RpcSources sources, RpcTargets targets) {
  using T = rpcdetail::Traits<decltype(M)>;
  return {name, sources, targets, &rpcdetail::Identity<M>::tag,
          [](NetworkBehaviour& b, ByteReader& r, const RpcInfo& info) {
            return rpcdetail::Invoke<M>(b, r, info, std::make_index_sequence<T::kCount - 1>());
          }};
}

}  // namespace soccer
