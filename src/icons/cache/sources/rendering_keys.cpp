#include "icons/cache/sources/rendering_keys.h"

#include "icons/cache/keys/icon_cache_keys.h"
#include "icons/sources/standardized_path.h"

namespace zelmar {

namespace {

template <class Table, class Key> std::uint64_t tokenIn(IconCacheState& state, Table& table, const Key& key) {
    if (const auto found = table.find(key); found != table.end()) {
        return found->second;
    }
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

std::string renderedKey(const std::string& base, double size, bool largest, double scale) {
    return base + "#" + sizeComponent(size) + "#largest:" + flagComponent(largest) + "#scale:" + scaleComponent(scale);
}

std::optional<std::string> applicationRenderedKey(IconCacheState& state, const std::optional<Url>& bundleURL,
                                                  const std::optional<Url>& executableURL, double size, double scale) {
    if (!bundleURL && !executableURL) {
        return std::nullopt;
    }
    const std::string base =
        bundleURL ? "bundle:" + standardizedPath(*bundleURL) : "executable:" + standardizedPath(*executableURL);
    return renderedKey(base, size, state.chooseLargestAppIconImage.get(), scale);
}

} // namespace zelmar
