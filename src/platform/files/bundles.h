#pragma once

// Bundles: an application bundle's identity and information property list. `open` answers a
// bundle only when Contents/Info.plist reads as a dictionary; nothing otherwise. Synchronous, safe
// from any thread.
//
// `readInfoPlistData` is the one way a bundle's Contents/Info.plist is read, by `open` and by
// every other reader of bundles: bundles come from outside, so the file is read only up to
// kInfoPlistSizeLimit (larger fails with EFBIG).
//
// `infoBool` reads a key the way the system reads Boolean Info.plist values: a Boolean as itself,
// a number as non-zero, a string as true when it is "YES", "true" or a non-zero number (letter case
// ignored); anything else, or no value, is false.

#include "foundation/bytes.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/plist/plist_value.h"
#include "foundation/url.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zelmar::platform {

struct Bundle {
    Url url;
    PlistValue info;

    // CFBundleIdentifier; nothing when absent or empty.
    std::optional<std::string> identifier() const;
    const PlistValue* infoValue(std::string_view key) const;
    bool infoBool(std::string_view key) const;
};

class FileSystem;

// Information property lists are small; one beyond this is not read into memory. Their localized
// InfoPlist.strings files are read with the same limit.
inline constexpr std::size_t kInfoPlistSizeLimit = 8 * 1024 * 1024;

// `bundleURL`/Contents/Info.plist.
std::string infoPlistPath(const Url& bundleURL);
// The bytes of the bundle's information property list, or the file system's error.
Expected<Bytes, Error> readInfoPlistData(const FileSystem& fileSystem, const Url& bundleURL);

class Bundles {
public:
    virtual ~Bundles() = default;

    virtual std::optional<Bundle> open(const Url& url) const = 0;
};

} // namespace zelmar::platform
