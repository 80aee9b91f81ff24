/*
 * Guards the way from a file on disk to the JSON parser. ReadDataText opens the file once and
 * makes its checks on that descriptor, then reads it under a byte limit. DepthFaultAt scans raw
 * text for excessive nesting without building anything, and ReasonOf shortens the library's error
 * text for messages.
 */
#include "engine/data/JsonLimits.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/data/DataError.h"

namespace soccer {

size_t jsonlimits::DepthFaultAt(std::string_view text, size_t maxDepth) {
  size_t depth = 0;
  bool inString = false;
  bool escaped = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // The character after a backslash is skipped, so an escaped quote does not end the string
      // and brackets after it still count as text.
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // With maxDepth 2, the text "[[[" fails at i = 2 and returns 3.
      if (++depth > maxDepth) return i + 1;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;  // unbalanced text is the parser's to report
    }
  }
  return 0;
}

namespace {

std::string MiB(size_t bytes) {
  return bytes >= (1u << 20) ? std::to_string(bytes >> 20) + " MiB" : std::to_string(bytes) + " bytes";
}

// Closes the descriptor on every way out.
struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::string ReadDataText(const std::filesystem::path& path, const std::string& displayName, size_t maxBytes) {
  // O_NONBLOCK: opening a FIFO someone left in place must not hang the game;
  // it is refused below like any other file that is not regular.
  const Fd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (file.fd < 0)
    throw DataError(displayName + ": cannot read " + path.string() + " (" + std::strerror(errno) + ")");
  struct stat st {};
  if (::fstat(file.fd, &st) != 0)
    throw DataError(displayName + ": cannot read " + path.string() + " (" + std::strerror(errno) + ")");
  if (S_ISDIR(st.st_mode)) throw DataError(displayName + ": " + path.string() + " is a directory");
  if (!S_ISREG(st.st_mode)) throw DataError(displayName + ": " + path.string() + " is not a regular file");
  // Refuses an oversized file before reading it; the loop below repeats the check on the bytes
  // actually received.
  if (static_cast<unsigned long long>(st.st_size) > maxBytes)
    throw DataError(displayName + ": larger than " + MiB(maxBytes) + " (" + std::to_string(st.st_size) + " bytes)");

  std::string text;
  text.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(file.fd, buf, sizeof buf);
    // A signal can interrupt the read before any data arrives; that is not an error, so it tries
    // again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw DataError(displayName + ": cannot read " + path.string() + " (" + std::strerror(errno) + ")");
    if (n == 0) break;
    // The file may grow while it is read.
    if (text.size() + static_cast<size_t>(n) > maxBytes) throw DataError(displayName + ": larger than " + MiB(maxBytes));
    text.append(buf, static_cast<size_t>(n));
  }
  return text;
}

std::string jsonlimits::ReasonOf(const std::exception& e) {
  std::string what = e.what();
  const size_t tag = what.find("] ");
  // Both tests must hold, so a message without the library's tag comes back unchanged.
  if (what.rfind("[json.exception", 0) == 0 && tag != std::string::npos) what.erase(0, tag + 2);
  return what;
}

}  // namespace soccer
