#pragma once

// A throwaway redis-server for the fleet's end-to-end tests: on a free
// loopback TCP port, in a temporary folder, with nothing written to disk;
// stopped (and reaped) when the test is done. Stop and Start again keep
// the port, as an operator's restart would.

#include <arpa/inet.h>
#include <hiredis/hiredis.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fcntl.h>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

#include "NetServerProcess.h"

namespace soccer::e2e {

inline std::string RedisBinary() {
  for (const char* path : {"/usr/bin/redis-server", "/usr/local/bin/redis-server"})
    if (::access(path, X_OK) == 0) return path;
  return {};
}


class RedisProcess {
 public:
  explicit RedisProcess(std::filesystem::path dir) : dir_(std::move(dir)), port_(FreeTcpPort()) { Start(); }
  ~RedisProcess() { Stop(); }
  RedisProcess(const RedisProcess&) = delete;
  RedisProcess& operator=(const RedisProcess&) = delete;

  // True once it answers PING (within ten seconds).
  bool Start() {
    if (pid_ > 0) return true;
    std::vector<std::string> args = {RedisBinary(), "--port", std::to_string(port_), "--bind", "127.0.0.1",
                                     "--save", "", "--appendonly", "no", "--dir", dir_.string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = (dir_ / "redis.out").string();
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (pid_ > 0 && std::chrono::steady_clock::now() < end) {
      if (Command({"PING"}).value_or("") == "PONG") return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  void Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 300 && ::waitpid(pid_, &status, WNOHANG) != pid_; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, WNOHANG);
    pid_ = -1;
  }
  uint16_t Port() const { return port_; }
  std::string Url() const { return "redis://127.0.0.1:" + std::to_string(port_); }

  // A text, status or number reply as text; nullopt for nil, errors and no answer.
  std::optional<std::string> Command(const std::vector<std::string>& args) const {
    auto all = Array(args);
    if (!all || all->size() != 1) return std::nullopt;
    return (*all)[0];
  }
  // The elements of an array reply (or the one reply as a list of one).
  std::optional<std::vector<std::string>> Array(const std::vector<std::string>& args) const {
    timeval tv{1, 0};
    redisContext* c = redisConnectWithTimeout("127.0.0.1", port_, tv);
    if (!c || c->err) {
      if (c) redisFree(c);
      return std::nullopt;
    }
    redisSetTimeout(c, tv);
    std::vector<const char*> argv;
    std::vector<size_t> lengths;
    for (const auto& a : args) {
      argv.push_back(a.data());
      lengths.push_back(a.size());
    }
    auto* r = static_cast<redisReply*>(redisCommandArgv(c, int(argv.size()), argv.data(), lengths.data()));
    std::optional<std::vector<std::string>> out;
    auto text = [](const redisReply* e) -> std::optional<std::string> {
      if (e->type == REDIS_REPLY_STRING || e->type == REDIS_REPLY_STATUS) return std::string(e->str, e->len);
      if (e->type == REDIS_REPLY_INTEGER) return std::to_string(e->integer);
      return std::nullopt;
    };
    if (r && r->type == REDIS_REPLY_ARRAY) {
      out.emplace();
      for (size_t i = 0; i < r->elements; ++i) out->push_back(text(r->element[i]).value_or(""));
    } else if (r) {
      if (auto t = text(r)) out = std::vector<std::string>{*t};
    }
    if (r) freeReplyObject(r);
    redisFree(c);
    return out;
  }

 private:
  std::filesystem::path dir_;
  uint16_t port_;
  pid_t pid_ = -1;
};

}  // namespace soccer::e2e
