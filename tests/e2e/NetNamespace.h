#pragma once

// A network namespace of the test's own, with nothing in it but its loopback:
// programs started inside it see only that loopback, so a server in one and
// clients in another reach each other only through what the test puts
// between them.
//
// The namespace is anonymous: it lives while this object's descriptor or a
// process inside it does, so it is gone when the test's children are and
// nothing is left on the machine even when a test crashes. Making one needs
// CAP_NET_ADMIN; without it Ok() is false and Error() says so.

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

namespace soccer::e2e {

class NetNamespace {
 public:
  NetNamespace() {
    const int home = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    if (home < 0) {
      error_ = std::string("cannot open this thread's network namespace: ") + std::strerror(errno);
      return;
    }
    if (::unshare(CLONE_NEWNET) != 0) {
      error_ = std::string("cannot make a network namespace (needs CAP_NET_ADMIN, e.g. root): ") +
               std::strerror(errno);
      ::close(home);
      return;
    }
    fd_ = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd_ >= 0 && ::fstat(fd_, &st) == 0) inode_ = st.st_ino;
    const bool up = fd_ >= 0 && LoopbackUp();
    if (::setns(home, CLONE_NEWNET) != 0) std::abort();  // a test thread left in the wrong network
    ::close(home);
    if (!up) {
      error_ = "cannot bring up the loopback of a new network namespace";
      Close();
    }
  }
  ~NetNamespace() { Close(); }
  NetNamespace(const NetNamespace&) = delete;
  NetNamespace& operator=(const NetNamespace&) = delete;

  bool Ok() const { return fd_ >= 0; }
  const std::string& Error() const { return error_; }
  ino_t Inode() const { return inode_; }

  // Runs f with the calling thread inside the namespace: the sockets it
  // opens and the processes it starts belong to the namespace for good.
  template <class F>
  decltype(auto) Run(F&& f) const {
    struct Back {
      int home;
      ~Back() {
        if (home >= 0 && ::setns(home, CLONE_NEWNET) != 0) std::abort();
        if (home >= 0) ::close(home);
      }
    } back{::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC)};
    if (back.home < 0 || ::setns(fd_, CLONE_NEWNET) != 0) std::abort();
    return std::forward<F>(f)();
  }
  // Moves the calling thread into the namespace for the rest of its life
  // (a thread of the test's own, such as a relay).
  bool Enter() const { return ::setns(fd_, CLONE_NEWNET) == 0; }

  // Whether any process on the machine (this one's descriptors included)
  // still holds a namespace with this inode: the cleanup check.
  static bool InUse(ino_t inode) {
    const std::string mark = "net:[" + std::to_string(inode) + "]";
    std::error_code ec;
    for (const auto& proc : std::filesystem::directory_iterator("/proc", ec)) {
      const std::string pid = proc.path().filename();
      if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
      if (Holds(proc.path() / "ns/net", mark)) return true;
      for (const auto& task : std::filesystem::directory_iterator(proc.path() / "task", ec))
        if (Holds(task.path() / "ns/net", mark)) return true;
      for (const auto& fd : std::filesystem::directory_iterator(proc.path() / "fd", ec))
        if (Holds(fd.path(), mark)) return true;
    }
    return false;
  }

 private:
  static bool Holds(const std::filesystem::path& link, const std::string& mark) {
    std::error_code ec;
    return std::filesystem::read_symlink(link, ec).string() == mark;
  }

  static bool LoopbackUp() {
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0) return false;
    ifreq ifr{};
    std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
    bool ok = ::ioctl(s, SIOCGIFFLAGS, &ifr) == 0;
    ifr.ifr_flags = static_cast<short>(ifr.ifr_flags | IFF_UP | IFF_RUNNING);
    ok = ok && ::ioctl(s, SIOCSIFFLAGS, &ifr) == 0;
    ::close(s);
    return ok;
  }

  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  int fd_ = -1;
  ino_t inode_ = 0;
  std::string error_;
};

}  // namespace soccer::e2e
