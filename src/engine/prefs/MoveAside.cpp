/*
 * Renames damaged files out of the way together with their sidecars, and makes up names for new
 * files beside existing ones.
 */
#include "engine/prefs/MoveAside.h"

#include <sodium.h>
#include <unistd.h>

#include <string>
#include <system_error>

namespace soccer {

namespace {
std::filesystem::path WithSuffix(const std::filesystem::path& p, std::string_view suffix) {
  std::filesystem::path out = p;
  // Appends to the file name itself, where the / operator would add a directory level.
  out += std::string(suffix);
  return out;
}
}  // namespace

std::filesystem::path MoveAside(const std::filesystem::path& file,
                                std::initializer_list<std::string_view> sidecarSuffixes) {
  // Bounded: a directory full of old damaged copies must not loop forever.
  for (int n = 1; n <= 10000; ++n) {
    const std::filesystem::path aside = WithSuffix(file, ".damaged-" + std::to_string(n));
    std::error_code ec;
    // symlink_status does not follow links, so even a dangling link counts as a taken name and is
    // not replaced by the rename.
    if (std::filesystem::exists(std::filesystem::symlink_status(aside, ec))) continue;
    std::filesystem::rename(file, aside, ec);
    // The sidecars move only after the main file has, so a failure here leaves the whole set
    // together.
    if (ec) return {};
    for (std::string_view suffix : sidecarSuffixes) {
      const std::filesystem::path from = WithSuffix(file, suffix);
      std::error_code sideEc;
      if (std::filesystem::exists(std::filesystem::symlink_status(from, sideEc)))
        std::filesystem::rename(from, WithSuffix(aside, suffix), sideEc);
    }
    return aside;
  }
  return {};
}

std::filesystem::path FreshSibling(const std::filesystem::path& file) {
  // sodium_init returns 1 when the library is already initialized, so only a negative result is a
  // failure.
  if (sodium_init() < 0) return {};
  unsigned char nonce[8];
  randombytes_buf(nonce, sizeof nonce);
  std::string tag;
  for (const unsigned char b : nonce) {
    // High half first: the byte 0xa7 becomes "a7", and eight bytes make 16 digits.
    tag += "0123456789abcdef"[b >> 4];
    tag += "0123456789abcdef"[b & 15];
  }
  std::filesystem::path fresh = file;
  fresh += ".new-" + std::to_string(::getpid()) + "-" + tag;
  return fresh;
}

}  // namespace soccer
