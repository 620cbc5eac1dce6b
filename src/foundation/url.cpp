/*
 * Parses, builds and edits URLs that are stored as one encoded text plus offsets to the path's
 * ends and the fragment's start. `parse` checks the whole text before splitting it and hands the
 * parts to `assembled`, while `fileURL` encodes a file path and sets the same fields directly.
 * Accessors cut their part out of the text by those offsets, and some decode it on the way out.
 * Editing methods work on the encoded path and go through `withPath`, which builds a new `Url`
 * with the other parts kept. Flags record whether an authority, query or fragment exists, so an
 * empty part stays distinct from an absent one.
 */
#include "foundation/url.h"

#include "foundation/bytes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <system_error>

#include <fmt/format.h>

#include "foundation/text/utf.h"

namespace zelmar {

namespace {

// A set of bytes as 256 flags, filled at compile time for the tables below. ASCII letters and
// digits are in every table; `extra` names the punctuation one table adds.
class CharacterTable {
public:
    constexpr explicit CharacterTable(std::string_view extra) {
        for (char c = 'A'; c <= 'Z'; ++c) {
            allow(c);
            allow(static_cast<char>(c - 'A' + 'a'));
        }
        for (char c = '0'; c <= '9'; ++c) {
            allow(c);
        }
        for (char c : extra) {
            allow(c);
        }
    }
    // Every byte has an entry (those past ASCII are never allowed), so the test needs no range check.
    constexpr bool contains(char c) const { return allowed_[static_cast<unsigned char>(c)]; }

private:
    // The cast keeps a negative `char` from indexing before the array.
    constexpr void allow(char c) { allowed_[static_cast<unsigned char>(c)] = true; }
    std::array<bool, 256> allowed_{};
};

constexpr CharacterTable pathAllowed("-._~!$&'()*+,:=@/");
// Without "/", so a slash inside a single component is written as %2F and does not split it.
constexpr CharacterTable pathComponentAllowed("-._~!$&'()*+,:=@");
constexpr CharacterTable queryAllowed("-._~!$&'()*+,;=:@/?");
// Leaves out "&", "=" and "+", which have a meaning of their own between and within query items.
constexpr CharacterTable queryItemAllowed("-._~!$'()*,;:@/?");
constexpr CharacterTable fragmentAllowed("-._~!$&'()*+,;=:@/?");
constexpr CharacterTable hostAllowed("-._~!$&'()*+,;=:[]");
constexpr CharacterTable userAllowed("-._~!$&'()*+,;=");
// Every character a well-formed URL may hold, "%" aside.
constexpr CharacterTable urlCharacters("-._~:/?#[]@!$&'()*+,;=");
constexpr CharacterTable schemeCharacters("+-.");

const CharacterTable& table(UrlCharacterSet set) {
    switch (set) {
    case UrlCharacterSet::path:
        return pathAllowed;
    case UrlCharacterSet::pathComponent:
        return pathComponentAllowed;
    case UrlCharacterSet::query:
        return queryAllowed;
    case UrlCharacterSet::queryItem:
        return queryItemAllowed;
    case UrlCharacterSet::fragment:
        return fragmentAllowed;
    case UrlCharacterSet::host:
        return hostAllowed;
    case UrlCharacterSet::user:
        return userAllowed;
    }
    return pathAllowed;
}

// Decodes escapes of text already checked by `parse` or made by `percentEncode`.
std::string decodeBytes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Most paths have no escape at all: the text between escapes goes over in one piece.
    std::size_t copied = 0;
    // For "a%20b" the escape is at 1: "a" is copied, a space is added, `copied` becomes 4, and the
    // tail "b" follows after the loop. The search resumes past the two digits, so a decoded "%"
    // never starts another escape.
    for (std::size_t i = text.find('%'); i != std::string_view::npos; i = text.find('%', i + 1)) {
        if (i + 2 < text.size() && hexDigitValue(text[i + 1]) >= 0 && hexDigitValue(text[i + 2]) >= 0) {
            out.append(text, copied, i - copied);
            out += static_cast<char>(hexDigitValue(text[i + 1]) * 16 + hexDigitValue(text[i + 2]));
            i += 2;
            copied = i + 1;
        }
    }
    out.append(text, copied);
    return out;
}

// The error holds its own copy of the text, so it can outlive the view that was parsed.
Expected<void, UrlParseError> failure(UrlParseError::Kind kind, std::size_t offset, std::string_view text) {
    return unexpected(UrlParseError{kind, offset, std::string(text)});
}

// Runs over the whole URL, so the offsets it reports need no adjustment. Bytes past ASCII are in
// no table and must arrive escaped.
Expected<void, UrlParseError> checkCharacters(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            if (i + 2 >= text.size() || hexDigitValue(text[i + 1]) < 0 || hexDigitValue(text[i + 2]) < 0) {
                return failure(UrlParseError::Kind::invalidPercentEscape, i, text);
            }
        } else if (!urlCharacters.contains(text[i])) {
            return failure(UrlParseError::Kind::invalidCharacter, i, text);
        }
    }
    return {};
}

// The length of a valid scheme before the first ":", else 0.
std::size_t schemeLength(std::string_view text) {
    // Zero can stand for "none" because a valid scheme has at least one letter. In "a/b:c" the
    // slash before the colon is not a scheme character, so the result is 0.
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || !isAsciiLetter(text[0])) {
        return 0;
    }
    for (std::size_t i = 1; i < colon; ++i) {
        if (!schemeCharacters.contains(text[i])) {
            return 0;
        }
    }
    return colon;
}

// The host part of an authority: after any "user@", before any ":port" (brackets hold IPv6 hosts).
struct AuthorityParts {
    std::string_view host;
    std::optional<std::string_view> port;
};

// Returns views into `authority`. "u@[::1]:80" gives the host "[::1]" and the port "80"; in
// "[::1]" the last colon lies before the bracket, so there is no port. "h:" gives a port that is
// present but empty.
AuthorityParts splitAuthority(std::string_view authority) {
    const std::size_t at = authority.rfind('@');
    std::string_view hostPort = at == std::string_view::npos ? authority : authority.substr(at + 1);
    const std::size_t bracket = hostPort.rfind(']');
    const std::size_t colon = hostPort.rfind(':');
    if (colon == std::string_view::npos || (bracket != std::string_view::npos && colon < bracket)) {
        return {hostPort, std::nullopt};
    }
    return {hostPort.substr(0, colon), hostPort.substr(colon + 1)};
}

// `offset` is where the authority starts in `text`; both serve only to report errors.
Expected<void, UrlParseError> checkAuthority(std::string_view authority, std::size_t offset, std::string_view text) {
    const std::size_t at = authority.rfind('@');
    const std::string_view user = at == std::string_view::npos ? std::string_view() : authority.substr(0, at);
    const AuthorityParts parts = splitAuthority(authority);
    const std::size_t open = parts.host.find('[');
    const std::size_t close = parts.host.find(']');
    // Either no brackets at all, or one pair around the entire host.
    const bool bracketsFit = (open == std::string_view::npos && close == std::string_view::npos) ||
                             (open == 0 && close == parts.host.size() - 1);
    // The split is at the last "@", so an earlier one ends up in the user part and is refused
    // here.
    if (!bracketsFit || user.find_first_of("[]@") != std::string_view::npos) {
        return failure(UrlParseError::Kind::invalidAuthority, offset, text);
    }
    if (parts.port) {
        const std::string_view port = *parts.port;
        const bool digits = port.find_first_not_of("0123456789") == std::string_view::npos;
        // The order matters: `std::stoi` throws on empty or overlong input, and the tests before
        // it leave only one to five digits.
        if (!digits || port.size() > 5 || (!port.empty() && std::stoi(std::string(port)) > 65535)) {
            return failure(UrlParseError::Kind::invalidPort, offset + authority.size() - port.size(), text);
        }
    }
    return {};
}

// Works on bytes, so "é" becomes "%C3%A9". "%" is in none of the tables, so text that is already
// encoded gets encoded again: "%20" turns into "%2520". Allowed runs are copied in one piece.
void appendPercentEncoded(std::string& out, std::string_view text, const CharacterTable& characters) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::size_t copied = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!characters.contains(text[i])) {
            out.append(text, copied, i - copied);
            const auto byte = static_cast<unsigned char>(text[i]);
            const char escape[] = {'%', digits[byte >> 4], digits[byte & 0xF]};
            // The array has no terminating zero, so its size is exactly the three characters of
            // the escape.
            out.append(escape, sizeof escape);
            copied = i + 1;
        }
    }
    out.append(text, copied);
}

} // namespace

std::string UrlParseError::description() const {
    std::string_view reason;
    switch (kind) {
    case Kind::empty:
        // Returns at once because there is no text or offset worth quoting.
        return "The URL text is empty";
    case Kind::missingScheme:
        reason = "has no valid scheme";
        break;
    case Kind::invalidCharacter:
        reason = "has a character that is not allowed";
        break;
    case Kind::invalidPercentEscape:
        reason = "has an incomplete percent escape";
        break;
    case Kind::invalidAuthority:
        reason = "has a malformed host";
        break;
    case Kind::invalidPort:
        reason = "has an invalid port";
        break;
    }
    return fmt::format("The URL “{}” {} at offset {}", text, reason, offset);
}

std::string percentEncode(std::string_view text, UrlCharacterSet allowed) {
    std::string out;
    out.reserve(text.size());
    appendPercentEncoded(out, text, table(allowed));
    return out;
}

std::optional<std::string> percentDecode(std::string_view text) {
    // Malformed escapes have to be refused here, since `decodeBytes` would copy them through as
    // plain text.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' &&
            (i + 2 >= text.size() || hexDigitValue(text[i + 1]) < 0 || hexDigitValue(text[i + 2]) < 0)) {
            return std::nullopt;
        }
    }
    std::string decoded = decodeBytes(text);
    // Well-formed escapes can still spell bytes that are not text: "%FF" yields nothing.
    if (!isValidUtf8(decoded)) {
        return std::nullopt;
    }
    return decoded;
}

Expected<Url, UrlParseError> Url::parse(std::string_view text) {
    if (text.empty()) {
        return unexpected(UrlParseError{UrlParseError::Kind::empty, 0, {}});
    }
    const std::size_t scheme = schemeLength(text);
    if (scheme == 0) {
        return unexpected(UrlParseError{UrlParseError::Kind::missingScheme, 0, std::string(text)});
    }
    // Done before any splitting, so each part cut out below has complete escapes and only allowed
    // characters.
    if (auto checked = checkCharacters(text); !checked) {
        return unexpected(std::move(checked).error());
    }
    std::optional<std::string_view> authority;
    std::size_t cursor = scheme + 1;
    if (text.substr(cursor).starts_with("//")) {
        cursor += 2;
        const std::size_t end = std::min(text.find_first_of("/?#", cursor), text.size());
        authority = text.substr(cursor, end - cursor);
        if (auto checked = checkAuthority(*authority, cursor, text); !checked) {
            return unexpected(std::move(checked).error());
        }
        cursor = end;
    }
    // Brackets belong to the host alone, and a fragment holds no second "#".
    const std::size_t stray = text.find_first_of("[]", cursor);
    const std::size_t hash = text.find('#', cursor);
    const std::size_t secondHash = hash == std::string_view::npos ? hash : text.find('#', hash + 1);
    if (stray != std::string_view::npos || secondHash != std::string_view::npos) {
        // `npos` is the largest value, so the minimum picks whichever offence exists, or the
        // earlier of two.
        const std::size_t offset = std::min(stray, secondHash);
        return unexpected(UrlParseError{UrlParseError::Kind::invalidCharacter, offset, std::string(text)});
    }
    const std::size_t pathEnd = std::min(text.find_first_of("?#", cursor), text.size());
    std::optional<std::string_view> query;
    std::optional<std::string_view> fragment;
    if (pathEnd < text.size() && text[pathEnd] == '?') {
        const std::size_t queryEnd = std::min(hash, text.size());
        query = text.substr(pathEnd + 1, queryEnd - pathEnd - 1);
    }
    if (hash != std::string_view::npos) {
        fragment = text.substr(hash + 1);
    }
    return assembled(text.substr(0, scheme), authority, text.substr(cursor, pathEnd - cursor), query, fragment);
}

Url Url::fileURL(std::string_view path, DirectoryHint hint) {
    // Declared outside the block because `path` may become a view of it and is used to the end.
    std::string relative;
    if (path.empty() || path.front() != '/') {
        // With an `error_code` a failed lookup does not throw; the path is then taken relative to
        // "/".
        std::error_code error;
        const std::string current = std::filesystem::current_path(error).string();
        relative = (error || current.empty() ? std::string("/") : current + "/") + std::string(path);
        path = relative;
    }
    const bool directory =
        hint == DirectoryHint::isDirectory || (hint == DirectoryHint::inferFromPath && path.ends_with('/'));
    // Stops at one character so that the root stays "/".
    while (path.size() > 1 && path.ends_with('/')) {
        path.remove_suffix(1);
    }
    // Made often (every item's location, at every layout): the text is written once, in place.
    constexpr std::string_view prefix = "file://";
    std::string text;
    text.reserve(prefix.size() + path.size() + 1);
    text += prefix;
    appendPercentEncoded(text, path, pathAllowed);
    if (directory && !text.ends_with('/')) {
        text += '/';
    }
    // Must come before the narrowing casts below, which would silently wrap.
    if (text.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("A URL's text is longer than its offsets can hold");
    }
    Url url;
    // The authority is empty, so the path starts directly after the 7 bytes of the prefix.
    url.pathStart_ = static_cast<std::uint32_t>(prefix.size());
    url.pathEnd_ = static_cast<std::uint32_t>(text.size());
    url.fragmentStart_ = url.pathEnd_;
    url.hasAuthority_ = true;
    // Last, because the offsets above are read from `text` before it is moved away.
    url.text_ = std::make_shared<const std::string>(std::move(text));
    return url;
}

std::string_view Url::scheme() const {
    // A scheme cannot contain a colon, so the first one ends it. The view points into the shared
    // text and is valid only while that text is held.
    return std::string_view(*text_).substr(0, text_->find(':'));
}

std::optional<std::string_view> Url::authority() const {
    if (!hasAuthority_) {
        return std::nullopt;
    }
    // Skips "://" after the scheme; the authority runs up to where the path starts.
    const std::size_t start = scheme().size() + 3;
    return std::string_view(*text_).substr(start, pathStart_ - start);
}

std::optional<std::string> Url::query() const {
    if (!hasQuery_) {
        return std::nullopt;
    }
    // `fragmentStart_` lies just past the "#", so one less is the query's end. The result is still
    // percent-encoded, and "p?" gives an empty string rather than nothing.
    const std::size_t end = hasFragment_ ? fragmentStart_ - 1 : text_->size();
    return text_->substr(pathEnd_ + 1, end - pathEnd_ - 1);
}

std::optional<std::string> Url::fragment() const {
    return hasFragment_ ? std::optional(text_->substr(fragmentStart_)) : std::nullopt;
}

bool Url::isFileURL() const {
    constexpr std::string_view file = "file";
    const std::string_view scheme = this->scheme();
    // Parsing keeps the scheme's case, so "FILE" has to match too. Passing both ends makes the
    // lengths count, so "files" does not.
    return std::equal(scheme.begin(), scheme.end(), file.begin(), file.end(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// A file URL made from a path gives an empty host, not nothing; IPv6 hosts keep their brackets.
std::optional<std::string> Url::encodedHost() const {
    const auto authority = this->authority();
    if (!authority) {
        return std::nullopt;
    }
    return std::string(splitAuthority(*authority).host);
}

std::optional<std::string> Url::host() const {
    const auto encoded = encodedHost();
    return encoded ? std::optional(decodeBytes(*encoded)) : std::nullopt;
}

std::optional<int> Url::port() const {
    const auto authority = this->authority();
    if (!authority) {
        return std::nullopt;
    }
    const auto port = splitAuthority(*authority).port;
    if (!port || port->empty()) {
        return std::nullopt;
    }
    // Cannot overflow: `checkAuthority` let through at most five digits.
    return std::stoi(std::string(*port));
}

std::string Url::path() const {
    std::string decoded = decodeBytes(encodedPath());
    // One trailing slash is dropped, so "/a%20b/" gives "/a b", but the root keeps its only
    // character.
    if (decoded.size() > 1 && decoded.ends_with('/')) {
        decoded.pop_back();
    }
    return decoded;
}

// Splits first and decodes after, so "a%2Fb" stays one component, "a/b". Empty segments are
// skipped: "/a//b/" gives "/", "a" and "b".
std::vector<std::string> Url::pathComponents() const {
    const std::string_view path = encodedPath();
    std::vector<std::string> components;
    if (path.starts_with('/')) {
        components.emplace_back("/");
    }
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (end > start) {
            components.push_back(decodeBytes(path.substr(start, end - start)));
        }
        // Steps past the slash; after the last segment this exceeds the size and ends the loop.
        start = end + 1;
    }
    return components;
}

std::string Url::lastPathComponent() const {
    // The last of `pathComponents`, without decoding the ones before it.
    const std::string_view whole = encodedPath();
    std::string_view path = whole;
    while (path.ends_with('/')) {
        path.remove_suffix(1);
    }
    // Nothing but slashes counts as the root; an empty path has an empty last component.
    if (path.empty()) {
        return whole.starts_with('/') ? std::string("/") : std::string();
    }
    const std::size_t slash = path.rfind('/');
    return decodeBytes(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string Url::pathExtension() const {
    const std::string name = lastPathComponent();
    const std::size_t dot = name.rfind('.');
    // A leading or final dot starts no extension: ".profile" and "a." have none, while "a.tar.gz"
    // has "gz".
    if (name == "/" || dot == std::string::npos || dot == 0 || dot + 1 == name.size()) {
        return {};
    }
    return name.substr(dot + 1);
}

bool Url::hasDirectoryPath() const {
    return encodedPath().ends_with('/');
}

// Works on the text alone, without asking the file system, so symbolic links play no part.
// "/a/./b/../c" becomes "/a/c".
Url Url::standardized() const {
    const std::string_view path = encodedPath();
    if (!path.starts_with('/')) {
        return *this;
    }
    // Most paths have no empty, "." or ".." segment (none of which can start other than with "."
    // or an escape); they standardize to themselves, without decoding every segment.
    const auto mayChange = [](std::string_view path) {
        for (std::size_t start = 1; start < path.size();) {
            const std::size_t end = std::min(path.find('/', start), path.size());
            // Errs on the side of "yes": an escape may spell a dot, and only the full pass below
            // decodes it.
            if (end == start || path[start] == '.' || path[start] == '%') {
                return true;
            }
            start = end + 1;
        }
        return false;
    };
    if (!mayChange(path)) {
        return *this;
    }
    // Views of the still-encoded segments, so the result needs no encoding again.
    std::vector<std::string_view> kept;
    bool endsAsDirectory = path.ends_with('/');
    for (std::size_t start = 1; start <= path.size();) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view segment = path.substr(start, end - start);
        // Decoded only for the comparison, so that "%2E%2E" counts as "..".
        const std::string decoded = decodeBytes(segment);
        const bool last = end == path.size();
        // A ".." with nothing left to remove is dropped, so the path never climbs above the root.
        if (decoded == ".." && !kept.empty()) {
            kept.pop_back();
        }
        if (decoded == "." || decoded == "..") {
            // A final "." or ".." names a directory: "/a/b/.." becomes "/a/", slash included.
            endsAsDirectory = endsAsDirectory || last;
        } else if (!segment.empty()) {
            kept.push_back(segment);
        }
        start = end + 1;
    }
    std::string result = "/";
    for (std::size_t i = 0; i < kept.size(); ++i) {
        result += kept[i];
        if (i + 1 < kept.size() || endsAsDirectory) {
            result += '/';
        }
    }
    return withPath(result);
}

// The result keeps the slash before the removed component: "/a/b/" gives "/a/" and "/a" gives "/".
// The root and a path without a slash come back unchanged.
Url Url::deletingLastPathComponent() const {
    std::string_view path = encodedPath();
    while (path.size() > 1 && path.ends_with('/')) {
        path.remove_suffix(1);
    }
    const std::size_t slash = path.rfind('/');
    if (path.empty() || path == "/" || slash == std::string_view::npos) {
        return *this;
    }
    return withPath(path.substr(0, slash + 1));
}

Url Url::appendingPathComponent(std::string_view name, DirectoryHint hint) const {
    // Slashes in `name` stay separators, so "b/c" adds two levels. Leading ones go, so that
    // joining does not double the slash.
    std::string encoded = percentEncode(name, UrlCharacterSet::path);
    while (encoded.starts_with('/')) {
        encoded.erase(0, 1);
    }
    std::string path(encodedPath());
    if (!encoded.empty() && !path.ends_with('/')) {
        path += '/';
    }
    path += encoded;
    const bool directory =
        hint == DirectoryHint::isDirectory || (hint == DirectoryHint::inferFromPath && name.ends_with('/'));
    // An empty name leaves the path's own trailing slash alone unless the hint asks for a
    // directory.
    while (!directory && path.size() > 1 && path.ends_with('/') && !encoded.empty()) {
        path.pop_back();
    }
    if (directory && !path.ends_with('/')) {
        path += '/';
    }
    return withPath(path);
}

Url Url::deletingPathExtension() const {
    const std::string_view path = encodedPath();
    // `end` leaves out a directory's trailing slash, which is put back at the end: "/a/b.txt/"
    // becomes "/a/b/".
    const std::size_t end = hasDirectoryPath() ? path.size() - 1 : path.size();
    const std::size_t slash = path.rfind('/', end == 0 ? 0 : end - 1);
    const std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind('.', end == 0 ? 0 : end - 1);
    // Refuses a dot in an earlier component, as in "/a.b/c", a dot that starts the name, and one
    // with nothing after it.
    if (dot == std::string_view::npos || dot <= start || dot + 1 >= end) {
        return *this;
    }
    return withPath(std::string(path.substr(0, dot)) + std::string(path.substr(end)));
}

Url Url::appendingPathExtension(std::string_view extension) const {
    const std::string_view path = encodedPath();
    const std::size_t end = hasDirectoryPath() ? path.size() - 1 : path.size();
    // An empty path, the root, or a path ending in several slashes has no name to extend.
    if (extension.empty() || end == 0 || path.substr(0, end).ends_with('/')) {
        return *this;
    }
    // The extension goes before a trailing slash: "/a/b/" with "txt" gives "/a/b.txt/". A slash
    // inside the extension is escaped.
    return withPath(std::string(path.substr(0, end)) + "." + percentEncode(extension, UrlCharacterSet::pathComponent) +
                    std::string(path.substr(end)));
}

// `path` must already be encoded. The query and fragment are copies held in locals because
// `assembled` takes views, which need them alive during the call.
Url Url::withPath(std::string_view path) const {
    const std::optional<std::string> query = this->query();
    const std::optional<std::string> fragment = this->fragment();
    return assembled(scheme(), authority(), path, query, fragment);
}

// Joins parts that are already encoded and does not check them, so callers must pass valid ones.
// Offsets are noted as the text grows, which keeps path start, path end and fragment start in
// rising order.
Url Url::assembled(std::string_view scheme, std::optional<std::string_view> authority, std::string_view path,
                   std::optional<std::string_view> query, std::optional<std::string_view> fragment) {
    std::string text;
    text.reserve(scheme.size() + 3 + (authority ? authority->size() : 0) + path.size() +
                 (query ? query->size() + 1 : 0) + (fragment ? fragment->size() + 1 : 0));
    text += scheme;
    text += ':';
    if (authority) {
        text += "//";
        text += *authority;
    }
    const std::size_t pathStart = text.size();
    text += path;
    const std::size_t pathEnd = text.size();
    if (query) {
        text += '?';
        text += *query;
    }
    if (fragment) {
        text += '#';
    }
    // Taken after the "#" so it marks the fragment's first byte; without a fragment it equals the
    // text's size.
    const std::size_t fragmentStart = text.size();
    if (fragment) {
        text += *fragment;
    }
    if (text.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("A URL's text is longer than its offsets can hold");
    }
    Url url;
    url.text_ = std::make_shared<const std::string>(std::move(text));
    url.pathStart_ = static_cast<std::uint32_t>(pathStart);
    url.pathEnd_ = static_cast<std::uint32_t>(pathEnd);
    url.fragmentStart_ = static_cast<std::uint32_t>(fragmentStart);
    url.hasAuthority_ = authority.has_value();
    url.hasQuery_ = query.has_value();
    url.hasFragment_ = fragment.has_value();
    return url;
}

} // namespace zelmar
