#pragma once

// ExtendedAttributes: named attributes of files, by their macOS names ("com.apple.FinderInfo",
// "com.apple.ResourceFork" …). Hosts store them where they can (Linux: "user." + the name).
// Every operation is safe from any thread.
//
// - `read` answers none when the attribute is missing or the file system keeps no attributes, and
//   empty bytes for an empty attribute. An attribute that changes size while being read fails
//   with Cocoa 259; one larger than `maxSize` fails with POSIX E2BIG, so outside files cannot make
//   us read without bound.
// - `size` answers none for a missing file or attribute and where attributes are unsupported.
// - `list` answers the macOS names present; names outside our namespace are left out.

#include "foundation/bytes.h"
#include "foundation/error.h"
#include "foundation/expected.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelmar::platform {

enum class LinkHandling { follow, noFollow };

inline constexpr std::size_t kDefaultExtendedAttributeLimit = 16 * 1024 * 1024;

class ExtendedAttributes {
public:
    virtual ~ExtendedAttributes() = default;

    virtual Expected<std::optional<Bytes>, Error> read(const std::filesystem::path& path, std::string_view name,
                                                       LinkHandling links = LinkHandling::follow,
                                                       std::size_t maxSize = kDefaultExtendedAttributeLimit) const = 0;
    virtual std::optional<std::size_t> size(const std::filesystem::path& path, std::string_view name,
                                            LinkHandling links = LinkHandling::follow) const = 0;
    virtual Expected<void, Error> set(const std::filesystem::path& path, std::string_view name, const Bytes& value,
                                      LinkHandling links = LinkHandling::follow) = 0;
    // Removing a missing attribute succeeds.
    virtual Expected<void, Error> remove(const std::filesystem::path& path, std::string_view name,
                                         LinkHandling links = LinkHandling::follow) = 0;
    virtual Expected<std::vector<std::string>, Error> list(const std::filesystem::path& path,
                                                           LinkHandling links = LinkHandling::follow) const = 0;
};

} // namespace zelmar::platform
