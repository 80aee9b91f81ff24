#pragma once

#include <cstddef>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

namespace soccer {

// Bounds for JSON that comes from a file or the wire. The JSON library builds
// and copies documents recursively, so a few kilobytes of "[[[[..." would run
// the stack out long before any size cap notices; the depth is therefore
// checked on the raw text, before any parser sees it.
namespace jsonlimits {

// Deeper than any file or message of ours nests (animations.json reaches 8).
constexpr size_t kMaxDepth = 64;

// The 1-based byte offset of the first bracket that opens level maxDepth + 1,
// or 0 when the text stays within it. Brackets inside strings do not count.
size_t DepthFaultAt(std::string_view text, size_t maxDepth = kMaxDepth);

// The JSON library's message without its "[json.exception.parse_error.101] "
// tag, which tells a reader nothing.
std::string ReasonOf(const std::exception& e);

}  // namespace jsonlimits

// Reads a whole data file of at most maxBytes. Only a regular file is read: a
// directory, a device or a link to one (a link to /dev/zero would never end)
// is refused before a byte is read. Throws DataError naming displayName and
// the reason.
std::string ReadDataText(const std::filesystem::path& path, const std::string& displayName, size_t maxBytes);

}  // namespace soccer
