#pragma once

// A file's "hide extension" flag, as the Finder keeps it: the kHasHiddenExtension bit (0x0010) of
// the Finder flags, big-endian at bytes 8–9 of the 32-byte "com.apple.FinderInfo" attribute. The
// rest of the attribute is kept as it was; a missing one starts as zeros. Setting fails when the
// attribute cannot be read or written (no such file, no attributes on that file system), or when
// the file holds a Finder info that is not 32 bytes.

#include "platform/files/extended_attributes.h"

#include "foundation/error.h"
#include "foundation/expected.h"

#include <filesystem>

namespace zelmar::platform {

inline constexpr std::string_view kFinderInfoAttribute = "com.apple.FinderInfo";
inline constexpr std::size_t kFinderInfoSize = 32;

Expected<void, Error> setHasHiddenExtension(ExtendedAttributes& attributes, const std::filesystem::path& path,
                                            bool hidden = true);
bool hasHiddenExtension(const ExtendedAttributes& attributes, const std::filesystem::path& path);

} // namespace zelmar::platform
