#pragma once

// Rendering tokens and rendered-image keys. Main thread only.
//
// - A rendering token ties the renderings of a path (or folder key) or of a provided application
//   icon's identity to the current state of its source: `renderingToken` answers the key's token,
//   taking a new one when it has none. Paths and identities draw from one counter, from 1, and no
//   token is ever used twice, so the renderings of a source whose token was removed are never found
//   again.
// - `renderingTokenComponent`: "#rendering:" and the token, which ends the base key of a rendering
//   made from a tokened source.
// - `renderedKey`: base key + "#" + size + "#largest:" + flag + "#scale:" + scale.
// - `isReachableRenderedKey`: false for the key of a rendering made under a token that was removed
//   since (its base ends in "#rendering:" and that token), which no lookup builds again; true for
//   every other key.
// - `applicationRenderedKey`: the key of a completed application icon: "bundle:" and the bundle's
//   standardized path, else "executable:" and the executable's, with the rendered-key suffix for
//   the size, `chooseLargestAppIconImage` (read with observation) and the scale; none without URLs.

#include "icons/cache/state/icon_cache_state.h"

namespace zelmar {

std::uint64_t renderingToken(IconCacheState& state, const std::string& path);
std::uint64_t renderingToken(IconCacheState& state, const ApplicationIconCacheIdentity& identity);
std::string renderingTokenComponent(std::uint64_t token);
std::string renderedKey(const std::string& base, double size, bool largest, double scale);
bool isReachableRenderedKey(const IconCacheState& state, std::string_view key);
std::optional<std::string> applicationRenderedKey(IconCacheState& state, const std::optional<Url>& bundleURL,
                                                  const std::optional<Url>& executableURL, double size, double scale);

} // namespace zelmar
