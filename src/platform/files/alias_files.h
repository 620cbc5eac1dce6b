#pragma once

// AliasFiles: files that stand for another location. Two kinds count: symbolic links (the
// system reports them as alias files too) and alias files proper, which hold a bookmark of their
// target after the marker "ZVAL". Every call is synchronous and safe from any thread.
//
// - `isAliasFile` fails only when the location cannot be read at all (missing, no permission).
// - `resolve` follows the alias with the bookmark resolution options given (without UI, without
//   mounting: a target on an unmounted volume fails with Cocoa fileNoSuchFile, as does a link
//   whose target is gone or a link loop). A location that is no alias fails with Cocoa
//   fileReadUnknown.
// - `bookmarkData` is the bookmark an alias file holds (for a link, a bookmark made of its target
//   when the target exists), read without resolving it.
// - `createAliasFile` writes an alias file at `at` for the bookmark data given.

#include "foundation/bytes.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/url.h"

#include <cstdint>
#include <optional>
#include <span>

namespace zelmar::platform {

class AliasFiles {
public:
    virtual ~AliasFiles() = default;

    virtual Expected<bool, Error> isAliasFile(const Url& url) const = 0;
    virtual Expected<Url, Error> resolve(const Url& url, std::uint64_t options) const = 0;
    virtual Expected<Bytes, Error> bookmarkData(const Url& url) const = 0;
    virtual Expected<void, Error> createAliasFile(const Url& at, std::span<const std::uint8_t> bookmark) = 0;
};

} // namespace zelmar::platform
