/*
 * Shares servers and room claims through Redis from one worker thread. Publish, Claim and Release
 * only store work under mutex_ and wake the worker. Run takes that work, talks to Redis without
 * the lock, then posts answers for TakeClaims and replaces the view that View copies. The
 * connection and held_ belong to the worker until the destructor has joined it. Entries and room
 * keys carry a time to live that regular publishing renews, so those of a dead server lapse by
 * themselves.
 */
#include "server/RedisDirectory.h"

#include <hiredis/hiredis.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>

#include "server/DirectoryRecord.h"

namespace soccer {

namespace {

// The set of server ids has no expiry of its own; readers remove an id once its entry is gone.
// Below it are the prefixes for a server's entry and for a room key, whose value is the owner's
// id.
const std::string kServers = "soccer:servers";
const std::string kServerPrefix = "soccer:server:";
const std::string kRoomPrefix = "soccer:room:";

// Keeps a room key alive if it is ours, takes it back if it vanished (Redis
// restarted empty), and leaves it alone if another server holds it.
const std::string kRefreshScript =
    "local v = redis.call('GET', KEYS[1]) "
    "if v == ARGV[1] then redis.call('PEXPIRE', KEYS[1], ARGV[2]) return 1 "
    "elseif not v then redis.call('SET', KEYS[1], ARGV[1], 'PX', ARGV[2]) return 1 "
    "else return 0 end";
// Deletes a key only while it still names the given owner.
const std::string kReleaseScript =
    "if redis.call('GET', KEYS[1]) == ARGV[1] then return redis.call('DEL', KEYS[1]) else return 0 end";

// Splits seconds for hiredis: 1.5 becomes 1 s and 500000 µs.
timeval ToTimeval(double seconds) {
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(seconds);
  tv.tv_usec = static_cast<suseconds_t>((seconds - static_cast<double>(tv.tv_sec)) * 1e6);
  return tv;
}

// Monotonic, so a change of the wall clock cannot stretch or skip a backoff or publish interval.
double Clock() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// Owns one hiredis reply and frees it, hence no copying. The pointer must not be null. Text uses
// the reply's length, so embedded zero bytes survive, and gives an empty string for any other
// type.
struct RedisDirectory::Reply {
  explicit Reply(redisReply* r) : reply(r) {}
  ~Reply() { freeReplyObject(reply); }
  Reply(const Reply&) = delete;
  Reply& operator=(const Reply&) = delete;
  redisReply* reply;
  bool IsNil() const { return reply->type == REDIS_REPLY_NIL; }
  bool IsText() const { return reply->type == REDIS_REPLY_STRING || reply->type == REDIS_REPLY_STATUS; }
  std::string Text() const { return IsText() ? std::string(reply->str, reply->len) : std::string(); }
};

std::optional<RedisDirectory::Endpoint> RedisDirectory::ParseUrl(const std::string& url, std::string& error) {
  const std::string scheme = "redis://";
  if (url.rfind(scheme, 0) != 0) {
    error = "the directory must be redis://HOST:PORT";
    return std::nullopt;
  }
  std::string rest = url.substr(scheme.size());
  if (!rest.empty() && rest.back() == '/') rest.pop_back();
  Endpoint e;
  const size_t colon = rest.rfind(':');
  e.host = colon == std::string::npos ? rest : rest.substr(0, colon);
  if (colon != std::string::npos) {
    const std::string port = rest.substr(colon + 1);
    // At most five digits and nothing else reach std::stoi, so it cannot throw: 99999 converts and
    // is then refused by the range test.
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(port) < 1 || std::stoi(port) > 65535) {
      error = "not a port: \"" + port + "\"";
      return std::nullopt;
    }
    e.port = std::stoi(port);
  }
  if (e.host.empty() || e.host.find_first_of("/@ ") != std::string::npos) {
    error = "not a host: \"" + e.host + "\"";
    return std::nullopt;
  }
  return e;
}

std::string RedisDirectory::NewServerId() {
  std::random_device device;
  std::uniform_int_distribution<uint32_t> digit(0, 15);
  std::string id;
  for (int i = 0; i < 16; ++i) id += "0123456789abcdef"[digit(device)];
  return id;
}

// The middle part keeps private and public rooms of one name apart: region "eu" and name "cup"
// give soccer:room:eu:p:cup or soccer:room:eu:o:cup.
std::string RedisDirectory::RoomKeyName(const RoomKey& room) {
  return kRoomPrefix + room.region + (room.privateRoom ? ":p:" : ":o:") + room.name;
}

RedisDirectory::RedisDirectory(Endpoint endpoint, std::string serverId)
    : RedisDirectory(std::move(endpoint), std::move(serverId), Timing{}) {}

RedisDirectory::RedisDirectory(Endpoint endpoint, std::string serverId, Timing timing)
    : endpoint_(std::move(endpoint)), id_(std::move(serverId)), timing_(timing) {
  // Started in the body, when all members are constructed, because Run uses them at once.
  worker_ = std::thread([this] { Run(); });
}

RedisDirectory::~RedisDirectory() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock, so the worker cannot miss it between testing its wait condition and
    // falling asleep.
    stop_ = true;
  }
  wake_.notify_all();
  worker_.join();
  // Leaving on purpose: the entry goes at once rather than when it expires.
  if (redis_) {
    // Safe from races because the worker has been joined. If one call loses the connection, Call
    // returns null at once for the others, so an unreachable Redis costs a single timeout here.
    for (const std::string& key : held_) Call({"EVAL", kReleaseScript, "1", key, id_});
    Call({"DEL", kServerPrefix + id_});
    Call({"SREM", kServers, id_});
  }
  Disconnect();
}

void RedisDirectory::Publish(FleetServer self, std::vector<RoomKey> claims) {
  {
    std::lock_guard lock(mutex_);
    // Replaces a state the worker has not picked up yet; only the newest one matters.
    publish_.emplace(std::move(self), std::move(claims));
  }
  wake_.notify_all();
}

void RedisDirectory::Claim(uint64_t ticket, RoomKey room) {
  {
    std::lock_guard lock(mutex_);
    claims_.push_back({ticket, std::move(room)});
  }
  wake_.notify_all();
}

void RedisDirectory::Release(RoomKey room) {
  {
    std::lock_guard lock(mutex_);
    releases_.push_back(std::move(room));
  }
  wake_.notify_all();
}

std::vector<RoomDirectory::ClaimResult> RedisDirectory::TakeClaims() {
  std::lock_guard lock(mutex_);
  std::vector<ClaimResult> out;
  // The swap empties results_, so each answer is handed out once.
  out.swap(results_);
  return out;
}

DirectoryView RedisDirectory::View() const {
  std::lock_guard lock(mutex_);
  return view_;
}

bool RedisDirectory::Connect() {
  redis_ = redisConnectWithTimeout(endpoint_.host.c_str(), endpoint_.port, ToTimeval(timing_.callTimeout));
  // hiredis reports failure either as null or as a context with err set; the latter still has to
  // be freed, which Disconnect does.
  if (!redis_ || redis_->err) {
    Disconnect();
    return false;
  }
  redisSetTimeout(redis_, ToTimeval(timing_.callTimeout));
  return true;
}

void RedisDirectory::Disconnect() {
  if (redis_) redisFree(redis_);
  redis_ = nullptr;
}

// Drops the connection as well as counting the error. After a timeout a late reply could otherwise
// be taken for the answer to the next command.
void RedisDirectory::Failed() {
  ++errors_;
  healthy_ = false;
  Disconnect();
}

// Sends one command and waits for its reply. Null means there is no connection, the connection
// failed, or Redis answered with an error; only a connection failure closes it. Arguments go with
// explicit lengths, so spaces or zero bytes in a room name cannot split or cut them.
std::unique_ptr<RedisDirectory::Reply> RedisDirectory::Call(const std::vector<std::string>& args) {
  if (!redis_) return nullptr;
  std::vector<const char*> argv;
  std::vector<size_t> lengths;
  for (const std::string& a : args) {
    argv.push_back(a.data());
    lengths.push_back(a.size());
  }
  auto* raw = static_cast<redisReply*>(redisCommandArgv(redis_, static_cast<int>(argv.size()), argv.data(),
                                                        lengths.data()));
  if (!raw) {
    Failed();  // an I/O error or a timeout: the context cannot be used again
    return nullptr;
  }
  auto reply = std::make_unique<Reply>(raw);
  if (raw->type == REDIS_REPLY_ERROR) {
    ++errors_;
    return nullptr;
  }
  return reply;
}

bool RedisDirectory::WriteEntry(const FleetServer& self, const std::vector<RoomKey>& claims) {
  const std::string ttl = std::to_string(timing_.entryTtlMs);
  // The entry is written before the id joins the set, so a reader that finds a new id also finds
  // its entry and does not prune it.
  if (!Call({"SET", kServerPrefix + id_, DirectoryRecord::Format(self), "PX", ttl})) return false;
  if (!Call({"SADD", kServers, id_})) return false;
  std::vector<std::string> held;
  for (const RoomKey& room : claims) {
    const std::string key = RoomKeyName(room);
    // "1" is the number of keys: `key` becomes KEYS[1], id_ and ttl become ARGV[1] and ARGV[2].
    auto r = Call({"EVAL", kRefreshScript, "1", key, id_, ttl});
    if (!r) return false;
    if (r->reply->type == REDIS_REPLY_INTEGER && r->reply->integer == 1) held.push_back(key);
    // Held by another server (both made it while Redis was away): ours
    // plays on, but the name is not re-taken from its owner.
  }
  // Gives up keys held after the last write but no longer claimed. The script compares the owner,
  // so a key that has passed to another server stays.
  for (const std::string& key : held_)
    if (std::find(held.begin(), held.end(), key) == held.end())
      if (!Call({"EVAL", kReleaseScript, "1", key, id_})) return false;
  // Replaced only after every call succeeded; an early return keeps the old list, and the next
  // write tries those releases again.
  held_ = std::move(held);
  return true;
}

bool RedisDirectory::ReadView() {
  auto members = Call({"SMEMBERS", kServers});
  if (!members || members->reply->type != REDIS_REPLY_ARRAY) return false;
  std::vector<std::string> ids;
  for (size_t i = 0; i < members->reply->elements; ++i) {
    const redisReply* e = members->reply->element[i];
    if (e->type == REDIS_REPLY_STRING) ids.emplace_back(e->str, e->len);
  }
  DirectoryView view;
  if (!ids.empty()) {
    std::vector<std::string> args = {"MGET"};
    for (const std::string& id : ids) args.push_back(kServerPrefix + id);
    auto entries = Call(args);
    // MGET answers in the order of its keys, with nil for a missing one, so equal sizes let index
    // i pair an id with its entry.
    if (!entries || entries->reply->type != REDIS_REPLY_ARRAY || entries->reply->elements != ids.size())
      return false;
    for (size_t i = 0; i < ids.size(); ++i) {
      const redisReply* e = entries->reply->element[i];
      std::optional<FleetServer> server;
      if (e->type == REDIS_REPLY_STRING) server = DirectoryRecord::Parse(std::string_view(e->str, e->len));
      if (server && server->id == ids[i]) {
        // An entry not written for two publish intervals belongs to a server
        // that has most likely died: it is left out of the view a second
        // before Redis drops it, so no join is sent to it meanwhile.
        auto ttl = Call({"PTTL", kServerPrefix + ids[i]});
        if (!ttl) return false;
        const long long left = ttl->reply->type == REDIS_REPLY_INTEGER ? ttl->reply->integer : -2;
        // With a TTL of 10000 ms and an interval of 3 s, an entry needs more than 4000 ms left.
        // The test for 0 keeps out PTTL's negative answers, -2 for a missing key and -1 for one
        // without expiry.
        if (left >= 0 && left > timing_.entryTtlMs - static_cast<long long>(2000.0 * timing_.publishInterval))
          view.servers.push_back(std::move(*server));
      } else if (e->type == REDIS_REPLY_NIL) {
        // Expired: a server that stopped refreshing is gone from the set too.
        if (!Call({"SREM", kServers, ids[i]})) return false;
      }
    }
  }
  std::lock_guard lock(mutex_);
  // Swapped in whole at the end, so a read that fails midway leaves the previous view in place.
  view_ = std::move(view);
  return true;
}

// Tries to make this server the owner of the room key. An empty result means a call failed;
// ClaimOutcome::Failed means Redis answered but two attempts did not settle the owner.
std::optional<RoomDirectory::ClaimResult> RedisDirectory::DoClaim(const Pending& pending) {
  const std::string key = RoomKeyName(pending.room);
  const std::string ttl = std::to_string(timing_.entryTtlMs);
  ClaimResult result;
  result.ticket = pending.ticket;
  // Twice at most: the second time after clearing the claim of a server
  // whose entry has expired (killed before its claim did).
  for (int attempt = 0; attempt < 2; ++attempt) {
    // NX writes only if the key is absent and answers nil otherwise. Redis does this atomically,
    // so of two servers claiming one name a single one succeeds.
    auto set = Call({"SET", key, id_, "NX", "PX", ttl});
    if (!set) return std::nullopt;
    if (!set->IsNil()) {
      result.outcome = ClaimOutcome::Claimed;
      return result;
    }
    auto owner = Call({"GET", key});
    if (!owner) return std::nullopt;
    if (owner->IsNil()) continue;  // expired between the two calls
    const std::string ownerId = owner->Text();
    // Claiming a room this server already owns succeeds, without renewing the key's time to live.
    if (ownerId == id_) {
      result.outcome = ClaimOutcome::Claimed;
      return result;
    }
    auto entry = Call({"GET", kServerPrefix + ownerId});
    if (!entry) return std::nullopt;
    std::optional<FleetServer> server;
    if (entry->IsText()) server = DirectoryRecord::Parse(entry->Text());
    if (server) {
      result.outcome = ClaimOutcome::Taken;
      result.ownerAddress = server->address;
      return result;
    }
    // Passes ownerId, not id_: the key goes only if it still names that owner, so a claim made by
    // a third server since the GET survives.
    if (!Call({"EVAL", kReleaseScript, "1", key, ownerId})) return std::nullopt;
  }
  result.outcome = ClaimOutcome::Failed;
  return result;
}

bool RedisDirectory::DoRelease(const RoomKey& room) {
  const std::string key = RoomKeyName(room);
  // Forgotten locally first, so the next WriteEntry does not release it a second time.
  held_.erase(std::remove(held_.begin(), held_.end(), key), held_.end());
  return Call({"EVAL", kReleaseScript, "1", key, id_}) != nullptr;
}

void RedisDirectory::Run() {
  double backoff = timing_.minBackoff;
  double nextConnect = 0.0;
  double nextPublish = 0.0;
  // Kept across passes, so the same state is written again each interval and renews its expiry
  // even when nobody calls Publish.
  std::optional<std::pair<FleetServer, std::vector<RoomKey>>> latest;
  std::unique_lock lock(mutex_);
  while (!stop_) {
    const double now = Clock();
    // Take the work out, then talk to Redis without the lock.
    if (publish_) {
      latest = std::move(publish_);
      publish_.reset();
      // Makes the new state due in this very pass.
      nextPublish = 0.0;
    }
    std::deque<Pending> claims;
    claims.swap(claims_);
    std::deque<RoomKey> releases;
    releases.swap(releases_);
    lock.unlock();

    if (!redis_ && now >= nextConnect) {
      if (Connect()) {
        backoff = timing_.minBackoff;
        nextPublish = 0.0;
      } else {
        ++errors_;
        healthy_ = false;
        nextConnect = now + backoff;
        backoff = std::min(backoff * 2.0, timing_.maxBackoff);
      }
    }
    std::vector<ClaimResult> answered;
    // Releases go before claims, so a name given up and then claimed again within one batch ends
    // up held.
    for (const RoomKey& room : releases)
      if (redis_) DoRelease(room);
    for (const Pending& p : claims) {
      std::optional<ClaimResult> r = redis_ ? DoClaim(p) : std::nullopt;
      // Every claim taken from the queue gets an answer, also when Redis is away, so no ticket is
      // left waiting.
      if (!r) r = ClaimResult{p.ticket, ClaimOutcome::Failed, {}};
      answered.push_back(std::move(*r));
    }
    if (redis_ && latest && now >= nextPublish) {
      // Set before the calls, so a write that Redis rejects waits a full interval instead of being
      // repeated at once.
      nextPublish = now + timing_.publishInterval;
      if (WriteEntry(latest->first, latest->second) && ReadView()) healthy_ = true;
    }
    if (!redis_) {
      healthy_ = false;
      // True when the connection broke during this pass. After a failed Connect nextConnect
      // already lies ahead, so the backoff is not doubled twice. Starting at 0.5 s the waits run
      // 0.5, 1, 2 and so on up to maxBackoff.
      if (nextConnect <= now) {
        nextConnect = now + backoff;
        backoff = std::min(backoff * 2.0, timing_.maxBackoff);
      }
    }

    lock.lock();
    for (ClaimResult& r : answered) results_.push_back(std::move(r));
    if (stop_) break;
    const double wakeAt = redis_ ? (latest ? nextPublish : now + timing_.publishInterval) : nextConnect;
    // The calls above may have run past the due time, which would make the difference negative.
    const double wait = std::max(0.0, wakeAt - Clock());
    // The condition is tested before sleeping, so work queued while the lock was released is
    // handled straight away.
    wake_.wait_for(lock, std::chrono::duration<double>(wait),
                   [&] { return stop_ || publish_ || !claims_.empty() || !releases_.empty(); });
  }
}

}  // namespace soccer
