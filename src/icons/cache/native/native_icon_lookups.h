#pragma once

// NativeIconLookups: how the icon cache asks the native icon provider on behalf of its cells. Main
// thread only; nothing waits.
//
// - `nativeIconState` records the dependency on the request (so the current reader observes it)
//   and asks the provider at the preparation pixel dimension, preferring the largest
//   representation for application requests, for a generic application icon and for files of
//   applications, as `chooseLargestAppIconImage` says (read only where it matters).
// - `genericNativeIcon` answers the generic icon, or the cache's placeholder while it loads
//   ("#nativeIcon:pending", not settled) or when it has none ("#nativeIcon:pending", settled).
// - `applicationBundleURL` answers the bundle the native lookup of a stand-alone application cell
//   found, else `fallback`; while that lookup has nothing it starts the generic application icon.
// - `resourceAccessURL` answers the location whose security-scoped access lets `path` be read: the
//   resolved item's alias-target bookmark location, else its own, whichever names the same path.

#include "icons/cache/state/icon_cache_state.h"

namespace zelmar {

class NativeIconLookups {
public:
    struct GenericIcon {
        Image image;
        std::string renderingKey;
        bool isSettled = true;
    };

    explicit NativeIconLookups(IconCacheState& state) : state_(state) {}

    NativeIconState nativeIconState(const NativeIconRequest& request, bool isApplication);
    GenericIcon genericNativeIcon(NativeGenericIconKind kind);
    std::optional<Url> applicationBundleURL(const PalettePresentationItem& cell, const std::optional<Url>& fallback);
    static std::optional<Url> resourceAccessURL(const std::string& path, const ResolvedItem& resolved);

private:
    IconCacheState& state_;
};

} // namespace zelmar
