#include "icons/providers/application_icon_providing.h"

namespace zelmar {

ZelmarVekApplicationIconProvider::ZelmarVekApplicationIconProvider(
    std::vector<std::unique_ptr<ApplicationIconProviding>> providers)
    : providers_(std::move(providers)) {
    for (const std::unique_ptr<ApplicationIconProviding>& provider : providers_) {
        provider->iconDidChange = [this](const std::optional<ApplicationIconCacheIdentity>& identity) {
            if (iconDidChange) {
                iconDidChange(identity);
            }
        };
    }
}

std::optional<ProvidedApplicationIcon> ZelmarVekApplicationIconProvider::icon(const ApplicationIconRequest& request) {
    for (const std::unique_ptr<ApplicationIconProviding>& provider : providers_) {
        if (std::optional<ProvidedApplicationIcon> provided = provider->icon(request)) {
            return provided;
        }
    }
    return std::nullopt;
}

bool ZelmarVekApplicationIconProvider::prepareIcon(const ApplicationIconRequest& request) {
    bool prepared = true;
    for (const std::unique_ptr<ApplicationIconProviding>& provider : providers_) {
        prepared = provider->prepareIcon(request) && prepared;
        if (provider->icon(request)) {
            break;
        }
    }
    return prepared;
}

void ZelmarVekApplicationIconProvider::forgetIcon(const ApplicationIconRequest& request) {
    for (const std::unique_ptr<ApplicationIconProviding>& provider : providers_) {
        provider->forgetIcon(request);
    }
}

void ZelmarVekApplicationIconProvider::forgetAllIcons() {
    for (const std::unique_ptr<ApplicationIconProviding>& provider : providers_) {
        provider->forgetAllIcons();
    }
}

} // namespace zelmar
