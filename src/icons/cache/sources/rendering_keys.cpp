/*
 * Builds the string keys under which finished renderings are cached, and tells which of them can
 * still be found. A tokened source gets a number on its first request; forgetting that number and
 * handing out another retires the renderings made under it, without searching the cache. The
 * reachability check reads the number back out of a key.
 */
#include "icons/cache/sources/rendering_keys.h"

#include "icons/cache/keys/icon_cache_keys.h"
#include "icons/sources/standardized_path.h"

#include <algorithm>
#include <charconv>

namespace zelmar {

namespace {

constexpr std::string_view kTokenMark = "#rendering:";

template <class Table, class Key> std::uint64_t tokenIn(IconCacheState& state, Table& table, const Key& key) {
    if (const auto found = table.find(key); found != table.end()) {
        return found->second;
    }
    // Both tables draw on this one counter, so a number found in a key can belong to only one
    // source.
    const std::uint64_t token = ++state.nextRenderingToken;
    table.emplace(key, token);
    return token;
}

} // namespace

std::uint64_t renderingToken(IconCacheState& state, const std::string& path) {
    return tokenIn(state, state.pathRenderingTokens, path);
}

std::uint64_t renderingToken(IconCacheState& state, const ApplicationIconCacheIdentity& identity) {
    return tokenIn(state, state.applicationRenderingTokens, identity);
}

std::string renderingTokenComponent(std::uint64_t token) {
    return std::string(kTokenMark) + std::to_string(token);
}

std::string renderedKey(const std::string& base, double size, bool largest, double scale) {
    return base + "#" + sizeComponent(size) + "#largest:" + flagComponent(largest) + "#scale:" + scaleComponent(scale);
}

bool isReachableRenderedKey(const IconCacheState& state, std::string_view key) {
    // The last mark is the token's: what follows it (size, flag, scale) never holds one, while a
    // path before it may.
    const std::size_t at = key.rfind(kTokenMark);
    if (at == std::string_view::npos) {
        return true;
    }
    std::uint64_t token = 0;
    const char* const digits = key.data() + at + kTokenMark.size();
    const auto [end, failure] = std::from_chars(digits, key.data() + key.size(), token);
    // In "#rendering:7#32" the number read is 7 and it stops at the next mark. A missing or
    // overflowing number, or one not followed by "#", is not taken for a token, so the key counts
    // as reachable.
    if (failure != std::errc() || end == digits || end == key.data() + key.size() || *end != '#') {
        return true;
    }
    const auto holds = [token](const auto& entry) { return entry.second == token; };
    return std::any_of(state.pathRenderingTokens.begin(), state.pathRenderingTokens.end(), holds) ||
           std::any_of(state.applicationRenderingTokens.begin(), state.applicationRenderingTokens.end(), holds);
}

std::optional<std::string> applicationRenderedKey(IconCacheState& state, const std::optional<Url>& bundleURL,
                                                  const std::optional<Url>& executableURL, double size, double scale) {
    if (!bundleURL && !executableURL) {
        return std::nullopt;
    }
    // The bundle wins when both URLs are given; the check above leaves at least one.
    const std::string base =
        bundleURL ? "bundle:" + standardizedPath(*bundleURL) : "executable:" + standardizedPath(*executableURL);
    return renderedKey(base, size, state.chooseLargestAppIconImage.get(), scale);
}

} // namespace zelmar
