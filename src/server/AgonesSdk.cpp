/*
 * Sends lifecycle calls and labels to the Agones sidecar over local HTTP without holding up the
 * caller. The public calls only put a Call on a bounded queue; one worker thread, in Run, takes
 * them in order and sends each through Perform, retrying up to the call's own limit. mutex_ guards
 * the queue and the stop, busy and failure state, and is released during a request. Destruction
 * drops whatever is still queued, so call Flush first when the last calls matter.
 */
#include "server/AgonesSdk.h"

#include <curl/curl.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <nlohmann/json.hpp>

namespace soccer {

namespace {

// Claims the whole reply as consumed; any other count makes curl abort the transfer, and without a
// callback curl prints the body to stdout.
size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

bool LabelChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.';
}
bool Alphanumeric(char c) { return LabelChar(c) && c != '-' && c != '_' && c != '.'; }

}  // namespace

AgonesSdk::AgonesSdk(std::string baseUrl) : baseUrl_(std::move(baseUrl)) {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  // Started last, once curl is initialised and the members Run uses exist.
  worker_ = std::thread([this] { Run(); });
}

// Joining waits for a request already in flight, which kTimeoutMs bounds; a pause between tries
// ends at once.
AgonesSdk::~AgonesSdk() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

// The length and digit checks come before stoi, so it can neither throw nor overflow. "70000"
// passes both but fails the range check and yields the default port.
std::string AgonesSdk::DefaultUrl() {
  const char* port = std::getenv("AGONES_SDK_HTTP_PORT");
  std::string p = port ? port : "";
  // Only a port number goes into the address, whatever the environment holds.
  const bool number = !p.empty() && p.size() <= 5 && p.find_first_not_of("0123456789") == std::string::npos &&
                      std::stoi(p) > 0 && std::stoi(p) <= 65535;
  return "http://localhost:" + (number ? p : std::string("9358"));
}

// Follows the Kubernetes label rules. Trimming comes after the cut to 63, so a cut that ends on a
// dash is tidied too: "eu west!" becomes "eu-west-", then "eu-west". Text without a letter or
// digit becomes empty.
std::string AgonesSdk::LabelValue(const std::string& text) {
  std::string out;
  for (const char c : text)
    if (out.size() < 63) out += LabelChar(c) ? c : '-';
  while (!out.empty() && !Alphanumeric(out.front())) out.erase(out.begin());
  while (!out.empty() && !Alphanumeric(out.back())) out.pop_back();
  return out;
}

void AgonesSdk::Ready() { Enqueue({"POST", "/ready", "{}", kLifecycleTries}); }
// One try only: a retried ping would just hold up the calls behind it.
void AgonesSdk::Health() { Enqueue({"POST", "/health", "{}", 1}); }
void AgonesSdk::Allocate() { Enqueue({"POST", "/allocate", "{}", kLifecycleTries}); }
void AgonesSdk::Shutdown() { Enqueue({"POST", "/shutdown", "{}", kLifecycleTries}); }
void AgonesSdk::SetLabel(const std::string& key, const std::string& value) {
  const nlohmann::json body = {{"key", LabelValue(key)}, {"value", LabelValue(value)}};
  Enqueue({"PUT", "/metadata/label", body.dump(), 2});
}

void AgonesSdk::Enqueue(Call call) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A sidecar that is gone must not make the queue grow without end; a
    // health ping is the one call worth losing.
    if (queue_.size() >= kMaxQueued) {
      if (call.path == "/health") return;
      for (auto it = queue_.begin(); it != queue_.end(); ++it)
        if (it->path == "/health") {
          queue_.erase(it);
          break;
        }
      // Still full means no ping was waiting, so the oldest call makes room for the newest.
      if (queue_.size() >= kMaxQueued) queue_.pop_front();
    }
    queue_.push_back(std::move(call));
  }
  wake_.notify_one();
}

// busy_ covers the call that has left the queue but is still being sent. True means nothing is
// pending, not that it succeeded: a call that ran out of tries counts as done.
bool AgonesSdk::Flush(double seconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  return idle_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return queue_.empty() && !busy_; });
}

uint64_t AgonesSdk::Failures() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return failures_;
}

void AgonesSdk::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
    if (stop_) return;
    Call call = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    lock.unlock();
    std::string error;
    bool ok = false;
    for (int attempt = 0; attempt < call.tries && !ok; ++attempt) {
      if (attempt > 0) {
        std::unique_lock<std::mutex> wait(mutex_);
        // The wait gives up the mutex, so callers can still enqueue. New work doesn't cut the
        // pause short, only stop_ does; the abandoned call then counts as failed.
        if (wake_.wait_for(wait, std::chrono::milliseconds(500), [&] { return stop_; })) break;
      }
      ok = Perform(call, error);
    }
    // The worker writes straight to stderr: the server's Log belongs to its own thread.
    if (!ok) std::cerr << "[agones] " << call.method << " " << call.path << " failed: " << error << std::endl;
    lock.lock();
    if (!ok) ++failures_;
    busy_ = false;
    if (queue_.empty()) idle_.notify_all();
  }
}

// Succeeds only on a completed transfer with a 2xx status; redirects aren't followed, so a 302
// fails as "HTTP 302".
bool AgonesSdk::Perform(const Call& call, std::string& error) {
  CURL* e = curl_easy_init();
  if (!e) {
    error = "cannot make a transfer";
    return false;
  }
  const std::string url = baseUrl_ + call.path;
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http");
  curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, call.method.c_str());
  // Curl doesn't copy the body or the header list, so both must last until the transfer ends.
  curl_easy_setopt(e, CURLOPT_POSTFIELDS, call.body.c_str());
  curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, static_cast<long>(call.body.size()));
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, kTimeoutMs);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, kTimeoutMs / 2);
  // Keeps curl from using signals for timeouts, which is unsafe with several threads.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, Discard);
  const CURLcode rc = curl_easy_perform(e);
  long status = 0;
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(e);
  if (rc != CURLE_OK) {
    error = curl_easy_strerror(rc);
    return false;
  }
  if (status < 200 || status > 299) {
    error = "HTTP " + std::to_string(status);
    return false;
  }
  return true;
}

}  // namespace soccer
