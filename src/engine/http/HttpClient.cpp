#include "engine/http/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/core/StringUtil.h"
#include "engine/core/World.h"

namespace soccer {

namespace {

struct Job {
  uint64_t id = 0;
  std::string url;
  long timeoutMs = 0;
  size_t maxBodyBytes = 0;
};

}  // namespace

// The thread that runs every transfer of one client through a curl multi
// handle, so one thread serves any number of requests and can be woken at
// once to take new work or to stop.
class HttpClient::Worker {
 public:
  // Called on the worker thread as each transfer ends.
  using Done = std::function<void(uint64_t id, HttpResponse response)>;

  explicit Worker(Done done) : done_(std::move(done)) {
    // libcurl's own set-up, once per process; it keeps no state of ours.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi_ = curl_multi_init();
    thread_ = std::thread([this] { Run(); });
  }

  ~Worker() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    if (multi_) curl_multi_wakeup(multi_);
    thread_.join();
    if (multi_) curl_multi_cleanup(multi_);
  }

  void Add(Job job) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queue_.push_back(std::move(job));
    }
    if (multi_) curl_multi_wakeup(multi_);
  }

 private:
  struct Transfer {
    Job job;
    CURL* easy = nullptr;
    std::string body;
    bool tooLarge = false;
    char error[CURL_ERROR_SIZE] = {};
  };

  static size_t Write(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (n > t->job.maxBodyBytes - t->body.size()) {
      t->tooLarge = true;
      return 0;  // less than given: curl aborts the transfer
    }
    t->body.append(data, n);
    return n;
  }

  std::unique_ptr<Transfer> Start(Job job) {
    auto t = std::make_unique<Transfer>();
    t->job = std::move(job);
    t->easy = curl_easy_init();
    if (!t->easy) return nullptr;
    CURL* e = t->easy;
    bool ok = true;
    const auto set = [&](CURLcode rc) { ok = ok && rc == CURLE_OK; };
    set(curl_easy_setopt(e, CURLOPT_URL, t->job.url.c_str()));
    set(curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https"));
    set(curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"));
    set(curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L));
    set(curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects));
    set(curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, t->job.timeoutMs));
    set(curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L));
    // An aborted transfer must not wait out a slow name lookup: shutting the
    // World down would hang on it.
    set(curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L));
    set(curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t->job.maxBodyBytes)));
    set(curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Worker::Write));
    set(curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get()));
    set(curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error));
    set(curl_easy_setopt(e, CURLOPT_USERAGENT, "soccer"));
    set(curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, ""));  // the cap counts decoded bytes
    if (!ok || curl_multi_add_handle(multi_, e) != CURLM_OK) {
      curl_easy_cleanup(e);
      return nullptr;
    }
    return t;
  }

  static HttpResponse Finish(Transfer& t, CURLcode code) {
    HttpResponse r;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.status);
    if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
      r.error = "body too large";
    } else if (code != CURLE_OK) {
      r.error = t.error[0] ? t.error : curl_easy_strerror(code);
    } else if (r.status < 200 || r.status > 299) {
      r.body = std::move(t.body);
      r.error = "HTTP " + std::to_string(r.status);
    } else {
      r.body = std::move(t.body);
      r.ok = true;
    }
    return r;
  }

  void Run() {
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> active;
    for (;;) {
      std::vector<Job> jobs;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stop_) break;
        jobs.swap(queue_);
      }
      for (Job& job : jobs) {
        const uint64_t id = job.id;
        std::unique_ptr<Transfer> t = multi_ ? Start(std::move(job)) : nullptr;
        if (t)
          active.emplace(t->easy, std::move(t));
        else
          done_(id, HttpResponse{false, 0, {}, "cannot start the transfer"});
      }
      int running = 0;
      curl_multi_perform(multi_, &running);
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        // The message dies with its handle: take what is needed first.
        CURL* easy = msg->easy_handle;
        const CURLcode code = msg->data.result;
        const auto it = active.find(easy);
        if (it == active.end()) continue;
        HttpResponse response = Finish(*it->second, code);
        const uint64_t id = it->second->job.id;
        curl_multi_remove_handle(multi_, easy);
        curl_easy_cleanup(easy);
        active.erase(it);
        done_(id, std::move(response));
      }
      curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }
    // Stopping: whatever is still running is abandoned.
    for (auto& [easy, t] : active) {
      curl_multi_remove_handle(multi_, easy);
      curl_easy_cleanup(easy);
    }
  }

  Done done_;
  CURLM* multi_ = nullptr;
  std::mutex mutex_;
  std::vector<Job> queue_;
  bool stop_ = false;
  std::thread thread_;
};

HttpClient::HttpClient(World& world) : world_(world) {}

HttpClient::~HttpClient() {
  // Join before the results go: nothing resolves once the World is going.
  worker_.reset();
}

AsyncResult<HttpResponse> HttpClient::Get(std::string_view url, double timeoutSeconds, size_t maxBodyBytes) {
  AsyncResult<HttpResponse> result;
  const bool web = StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://");
  bool clean = url.size() <= kMaxURLBytes;
  for (char c : url)
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) clean = false;
  if (!web) {
    FailSoon(result, "only http and https addresses are allowed");
  } else if (!clean) {
    FailSoon(result, "bad address");
  } else if (!std::isfinite(timeoutSeconds) || timeoutSeconds <= 0.0 || timeoutSeconds > kMaxTimeoutSeconds) {
    FailSoon(result, "bad timeout");
  } else if (maxBodyBytes == 0 || maxBodyBytes > kMaxBodyBytesLimit) {
    FailSoon(result, "bad body limit");
  } else if (pending_.size() >= kMaxInFlight) {
    FailSoon(result, "too many requests in flight");
  } else {
    if (!worker_) {
      worker_ = std::make_unique<Worker>([this](uint64_t id, HttpResponse response) {
        // Worker thread: hand over to the main thread. This client outlives
        // every frame of its World, so the posted call may use it.
        world_.Post([this, id, r = std::move(response)]() mutable { Complete(id, std::move(r)); });
      });
    }
    const uint64_t id = nextId_++;
    pending_.emplace(id, result);
    const long timeoutMs = std::max(1L, std::lround(timeoutSeconds * 1000.0));
    worker_->Add(Job{id, std::string(url), timeoutMs, maxBodyBytes});
  }
  return result;
}

void HttpClient::Complete(uint64_t id, HttpResponse response) {
  const auto it = pending_.find(id);
  if (it == pending_.end()) return;
  const AsyncResult<HttpResponse> result = it->second;
  pending_.erase(it);
  result.Resolve(std::move(response));
}

void HttpClient::FailSoon(AsyncResult<HttpResponse> result, std::string error) {
  world_.log().Warning("HTTP GET refused: " + error);
  world_.Post([result, e = std::move(error)]() mutable { result.Resolve(HttpResponse{false, 0, {}, std::move(e)}); });
}

}  // namespace soccer
