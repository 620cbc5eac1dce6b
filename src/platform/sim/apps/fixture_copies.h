#pragma once

// Whether a folder on the simulated disk is still the copy a World made of a fixture bundle: the
// same entries, each of the same kind, permissions and bytes, and no extended attribute on any
// of them (a copy gets none). A World started again keeps such a copy where it stands instead of
// making it anew, so its files keep their identity from one start to the next, as the installed
// bundles of a Mac do; a copy anything changed, added to or took from is made anew.
//
// - A symbolic link anywhere in either tree counts as a change: copies follow none.
// - Any error reading either tree counts as a change too.

#include <filesystem>

namespace zelmar::platform::sim {

bool isUnchangedCopyOf(const std::filesystem::path& fixture, const std::filesystem::path& copy);

} // namespace zelmar::platform::sim
