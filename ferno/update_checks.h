#pragma once
// What the update checks before it replaces anything, and the removal of what interrupted runs left.
#include <filesystem>
#include <string>
#include <string_view>

#include "support/error.h"

namespace ferno {

// The names of the update's temporary files in the temporary folder begin with this (downloads
// with it, unpacked programs with it and "bin-").
inline constexpr std::string_view kUpdateTempPrefix = "ferno-update-";

// Succeeds when the file at `path` is an ELF executable (or position-independent executable) for
// the machine this program runs on: the ELF magic, this build's word size and byte order, and its
// processor. Otherwise fails with a short reason ("not an ELF executable", "an ELF file for
// another processor", ...).
Status checkExecutableForThisMachine(const std::string& path);

// Removes the files "<dir>/<prefix>*" that earlier, interrupted update runs left: regular files of
// this user that have not changed for ten minutes (a running update's own files are younger).
// Anything else, and every failure, is left alone.
void removeUpdateLeftovers(const std::filesystem::path& dir, std::string_view prefix);

}  // namespace ferno
