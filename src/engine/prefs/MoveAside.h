#pragma once

#include <filesystem>
#include <initializer_list>
#include <string_view>

namespace soccer {

// Renames a damaged file to <file>.damaged-<n> (the first n not taken) so a
// fresh one can start without losing the old bytes. Each existing sidecar
// (<file><suffix>) moves with it to <file>.damaged-<n><suffix>. Returns the
// new name, or empty when the file could not be moved (then it is untouched).
std::filesystem::path MoveAside(const std::filesystem::path& file,
                                std::initializer_list<std::string_view> sidecarSuffixes = {});

// A name beside `file` (<file>.new-<pid>-<random>) that no other process or
// thread picks, for making a file whole before it is linked into place.
std::filesystem::path FreshSibling(const std::filesystem::path& file);

}  // namespace soccer
