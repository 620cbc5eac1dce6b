#pragma once

// The localizations of a bundle's strings, as the system picks them. Synchronous, safe from any
// thread.

#include "foundation/url.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelmar::platform {

class FileSystem;

// The localization folders a bundle's strings are looked for in, in order: each language as given,
// with the other separator, and without its region; then the development region, English and the
// base localization. Only plain names (letters, digits, "_" and "-") are taken.
std::vector<std::string> bundleLocalizationCandidates(const std::vector<std::string>& languages,
                                                      const std::optional<std::string>& developmentRegion);
// The text under `key` in the bundle's InfoPlist strings of the first of those localizations it
// has (as the system picks one folder, a key missing there is missing); none without any. Each
// file is read with the Info.plist's size limit.
std::optional<std::string> localizedInfoString(const FileSystem& fileSystem, const Url& bundleURL, std::string_view key,
                                               const std::vector<std::string>& languages,
                                               const std::optional<std::string>& developmentRegion);

} // namespace zelmar::platform
