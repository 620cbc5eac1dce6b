#pragma once

// readExtendedAttribute: the one reader of a named extended attribute of a file or folder (a
// final link is followed). It answers nothing when the attribute is missing or the file system
// keeps none, the bytes otherwise (possibly empty), and fails with a platform error:
// - Cocoa 258 with the path when the URL has no file-system path;
// - POSIX errors as the call reports them (ENOENT for a missing file, ERANGE for an attribute
//   that grew between the size query and the read);
// - Cocoa 259 "Extended attribute <name> changed while being read" when it shrank;
// - POSIX E2BIG for an attribute over `kExtendedAttributeReadLimit`: attributes come from outside
//   and are never read without bound.
// Synchronous and stateless; callers choose the thread.

#include "foundation/bytes.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/url.h"
#include "platform/files/file_system.h"

#include <cstddef>
#include <optional>
#include <string>

namespace zelmar {

inline constexpr std::size_t kExtendedAttributeReadLimit = 1024 * 1024;

Expected<std::optional<Bytes>, Error> readExtendedAttribute(const platform::FileSystem& files, const Url& url,
                                                            const std::string& name);

} // namespace zelmar
