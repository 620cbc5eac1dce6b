#pragma once

// Url: an absolute URL (file, http(s), custom schemes such as "shortcuts:" or
// "x-apple.systempreferences:"), held as its percent-encoded text.
//
// - `parse` accepts only well-formed absolute URLs (RFC 3986: a scheme, then ASCII text whose
//   reserved and unreserved characters are in place and whose "%" escapes are complete); anything
//   else is refused with a reason, never repaired.
// - `fileURL` percent-encodes a file-system path (spaces, "#", "?", "%", non-ASCII text); a directory
//   URL always ends in "/". Relative paths are taken from the current directory.
// - `path()` is the decoded path without a trailing "/" (except the root), as the platform's legacy
//   `path` gives it; `encodedPath()` is the path exactly as written in the URL.
// - Path operations work on the path and keep the query and fragment. `standardized()` removes "."
//   and ".." segments (written plainly or percent-encoded) and empty segments; it never looks at the
//   file system, so symbolic links stay as they are, and ".." at the root stays at the root.
// - Two URLs are equal when their texts are equal; hashing follows that.
// - Held as its one text, shared by its copies, with the offsets of its parts: records carry many
//   URLs and are copied often, and a copy then costs a reference count.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/expected.h"

namespace zelmar {

struct UrlParseError {
    enum class Kind { empty, missingScheme, invalidCharacter, invalidPercentEscape, invalidAuthority, invalidPort };
    Kind kind = Kind::empty;
    std::size_t offset = 0;
    std::string text;

    std::string description() const;
    bool operator==(const UrlParseError&) const = default;
};

// The character sets the platform names urlPathAllowed, urlQueryAllowed and so on; everything else
// is percent-encoded. `pathComponent` also encodes "/", `queryItem` also encodes "&", "=" and "+".
enum class UrlCharacterSet { path, pathComponent, query, queryItem, fragment, host, user };

std::string percentEncode(std::string_view text, UrlCharacterSet allowed);
// Nothing when an escape is incomplete or the decoded bytes are not UTF-8.
std::optional<std::string> percentDecode(std::string_view text);

// How a path says whether it names a directory.
enum class DirectoryHint { isDirectory, notDirectory, inferFromPath };

// The hint for a path whose kind is already known (from the file system or another URL).
constexpr DirectoryHint directoryHint(bool isDirectory) {
    return isDirectory ? DirectoryHint::isDirectory : DirectoryHint::notDirectory;
}

class Url {
public:
    // A move copies, so that a moved-from URL still holds its text.
    Url(const Url&) = default;
    Url& operator=(const Url&) = default;

    static Expected<Url, UrlParseError> parse(std::string_view text);
    // `inferFromPath` treats a path ending in "/" as a directory.
    static Url fileURL(std::string_view path, DirectoryHint hint = DirectoryHint::inferFromPath);

    const std::string& absoluteString() const { return *text_; }
    std::string description() const { return *text_; }
    std::string_view scheme() const;
    bool isFileURL() const;

    // Host, user and port from the authority; a URL without "//" has none.
    std::optional<std::string> host() const;
    std::optional<std::string> encodedHost() const;
    std::optional<int> port() const;
    std::optional<std::string> query() const;
    std::optional<std::string> fragment() const;

    std::string path() const;
    std::string_view encodedPath() const { return std::string_view(*text_).substr(pathStart_, pathEnd_ - pathStart_); }
    // "/" first for an absolute path, then each decoded segment: ["/", "Applications", "Mail.app"].
    std::vector<std::string> pathComponents() const;
    std::string lastPathComponent() const;
    // The text after the last "." of the last component; "" when there is none or the name starts
    // with its only dot (".hidden").
    std::string pathExtension() const;
    bool hasDirectoryPath() const;

    Url standardized() const;
    Url deletingLastPathComponent() const;
    Url appendingPathComponent(std::string_view name, DirectoryHint hint = DirectoryHint::inferFromPath) const;
    Url deletingPathExtension() const;
    Url appendingPathExtension(std::string_view extension) const;

    std::size_t hash() const { return std::hash<std::string>{}(*text_); }
    bool operator==(const Url& other) const { return text_ == other.text_ || *text_ == *other.text_; }

private:
    Url() = default;
    static Url assembled(std::string_view scheme, std::optional<std::string_view> authority, std::string_view path,
                         std::optional<std::string_view> query, std::optional<std::string_view> fragment);
    Url withPath(std::string_view path) const;
    std::optional<std::string_view> authority() const;

    // scheme ":" ["//" authority] path ["?" query] ["#" fragment]: the scheme ends at the first ":"
    // (a scheme holds none), the authority runs from after "//" to the path, a query from after the
    // path's "?" to the fragment's "#" or the end.
    std::shared_ptr<const std::string> text_;
    std::uint32_t pathStart_ = 0;
    std::uint32_t pathEnd_ = 0;
    // Just after the "#"; the text's size when there is no fragment.
    std::uint32_t fragmentStart_ = 0;
    bool hasAuthority_ = false;
    bool hasQuery_ = false;
    bool hasFragment_ = false;
};

} // namespace zelmar

template <> struct std::hash<zelmar::Url> {
    std::size_t operator()(const zelmar::Url& url) const noexcept { return url.hash(); }
};
