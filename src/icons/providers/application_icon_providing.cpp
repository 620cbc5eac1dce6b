/*
 * Combines several icon providers into one by asking them in list order and passing their change
 * notices up.
 */
#include "icons/providers/application_icon_providing.h"

namespace zelmar {

ZelmarVekApplicationIconProvider::ZelmarVekApplicationIconProvider(
    std::vector<std::unique_ptr<ApplicationIconProviding>> providers)
    : providers_(std::move(providers)) {
    // The chain owns its providers, so no relay outlives it.
    for (const std::unique_ptr<ApplicationIconProviding>& provider : providers_) {
        // The handler captures this, so the chain must stay at its address once constructed.
        provider->iconDidChange = [this](const std::optional<ApplicationIconCacheIdentity>& identity) {
            if (iconDidChange) {
                iconDidChange(identity);
            }
        };
    }
}

// Providers behind the first one that answers are not asked, so this call starts no loads in them.
std::optional<ProvidedApplicationIcon> ZelmarVekApplicationIconProvider::icon(const ApplicationIconRequest& request) {
    for (const std::unique_ptr<ApplicationIconProviding>& provider : providers_) {
        if (std::optional<ProvidedApplicationIcon> provided = provider->icon(request)) {
            return provided;
        }
    }
    return std::nullopt;
}

bool ZelmarVekApplicationIconProvider::isIconSettled(const ApplicationIconRequest& request) {
    bool settled = true;
    for (const std::unique_ptr<ApplicationIconProviding>& provider : providers_) {
        // The provider is asked before settled is tested, so short-circuiting cannot skip the load
        // this may start. If the first is loading without an icon and the second is settled with
        // one, the result is false.
        settled = provider->isIconSettled(request) && settled;
        if (provider->icon(request)) {
            break;
        }
    }
    return settled;
}

void ZelmarVekApplicationIconProvider::discardIcon(const ApplicationIconRequest& request) {
    // Goes to every provider, as one behind the current answerer may still hold an icon or a load.
    for (const std::unique_ptr<ApplicationIconProviding>& provider : providers_) {
        provider->discardIcon(request);
    }
}

void ZelmarVekApplicationIconProvider::discardAllIcons() {
    for (const std::unique_ptr<ApplicationIconProviding>& provider : providers_) {
        provider->discardAllIcons();
    }
}

} // namespace zelmar
