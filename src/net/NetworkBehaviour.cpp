/*
 * Links a behaviour to its session through object_, which NetworkObject::Attach sets, and carries
 * its RPCs both ways. A send goes from SendRpc through FindRpc and DispatchRpc to the runner; a
 * call due on this peer comes back through DeliverRpc, which runs the method body.
 */
#include "net/NetworkBehaviour.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "net/InvalidOperationError.h"
#include "net/NetworkObject.h"
#include "net/NetworkRunner.h"

namespace soccer {

NetworkObject* ResolveNetworkObject(const NetworkBehaviour& behaviour, NetworkId id) {
  NetworkRunner* runner = behaviour.Runner();
  return runner ? runner->FindObject(id) : nullptr;
}

NetworkId IdOfNetworkObject(const NetworkObject* object) {
  return object && object->IsValid() ? object->Id() : kNoNetworkId;
}

// Detach leaves object_ set but clears the object's runner, so after a despawn this gives null and
// IsSpawned gives false.
NetworkRunner* NetworkBehaviour::Runner() const { return object_ ? object_->Runner() : nullptr; }
bool NetworkBehaviour::IsSpawned() const { return object_ && object_->IsValid(); }
bool NetworkBehaviour::HasStateAuthority() const { return object_ && object_->HasStateAuthority(); }
bool NetworkBehaviour::HasInputAuthority() const { return object_ && object_->HasInputAuthority(); }

std::span<uint32_t> NetworkBehaviour::NetworkedWords(const char* property) {
  if (!IsSpawned()) ThrowNotSpawned(property);
  return words_;
}

void NetworkBehaviour::ThrowNotSpawned(const char* property) const {
  throw InvalidOperationError("Error when accessing " + TypeName() + "." + property +
                              ". Networked properties can only be accessed when Spawned() has been called.");
}

// Methods are matched by the address of their identity tag, not by name. A null result makes
// DispatchRpc log an error and send nothing.
const RpcMethod* NetworkBehaviour::FindRpc(const void* id) const {
  for (const RpcMethod& m : Rpcs())
    if (m.id == id) return &m;
  return nullptr;
}

void NetworkBehaviour::DispatchRpc(const RpcMethod* method, const std::vector<uint8_t>& args) {
  if (!method) {
    world().log().Error("RPC of " + TypeName() + " is missing from its RPC table; not sent");
    return;
  }
  NetworkRunner* runner = Runner();
  if (!IsSpawned() || !runner || !runner->IsRunning()) {
    world().log().Warning(std::string(method->name) + " of " + TypeName() + " sent before its object was spawned; dropped");
    return;
  }
  runner->DispatchRpc(*this, *method, args);
}

// Setting delivering_ makes the method's opening SendRpc return false, so the body runs instead of
// the call being sent again.
bool NetworkBehaviour::DeliverRpc(const RpcMethod& method, std::span<const uint8_t> args, PlayerRef source,
                                  bool local) {
  ByteReader reader(args);
  RpcInfo info;
  info.Source = source;
  info.IsInvokeLocal = local;
  info.delivering_ = true;
  return method.invoke(*this, reader, info);
}

}  // namespace soccer
