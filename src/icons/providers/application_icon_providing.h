#pragma once

// ApplicationIconProviding: a special source of application icons (programs run under Wine, icons
// drawn by other applications' Dock-tile plug-ins), and ZelmarVekApplicationIconProvider, the chain
// of such providers the icon cache holds. Main thread only.
//
// - `icon`: the provided icon for a request, or nothing when this provider has none now; asking may
//   start a load, after which `iconDidChange` fires.
// - `isIconSettled`: false while the provider still loads for the request (asking starts a needed
//   load, as `icon` does).
// - `discardIcon` forgets everything held for the request and cancels its load; `discardAllIcons`
//   forgets and cancels everything.
// - `iconDidChange` is set by the owner and called with the identity whose icon changed, or with
//   none when all may have.
// The chain asks its providers in list order: `icon` answers the first provider's icon;
// `isIconSettled` asks each provider for readiness and then for an icon, and stops after the first
// that has one, so a provider still loading counts only before the one that answers. The chain
// owns its providers and relays every provider's change to its own `iconDidChange` as it is at that
// moment; a change while it is unset is dropped.

#include "icons/sources/applications/application_icon_request.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zelmar {

class ApplicationIconProviding {
public:
    virtual ~ApplicationIconProviding() = default;

    std::function<void(const std::optional<ApplicationIconCacheIdentity>&)> iconDidChange;

    virtual std::optional<ProvidedApplicationIcon> icon(const ApplicationIconRequest& request) = 0;
    virtual bool isIconSettled(const ApplicationIconRequest& request) = 0;
    virtual void discardIcon(const ApplicationIconRequest& request) = 0;
    virtual void discardAllIcons() = 0;
};

class ZelmarVekApplicationIconProvider final : public ApplicationIconProviding {
public:
    explicit ZelmarVekApplicationIconProvider(std::vector<std::unique_ptr<ApplicationIconProviding>> providers);

    std::optional<ProvidedApplicationIcon> icon(const ApplicationIconRequest& request) override;
    bool isIconSettled(const ApplicationIconRequest& request) override;
    void discardIcon(const ApplicationIconRequest& request) override;
    void discardAllIcons() override;

private:
    std::vector<std::unique_ptr<ApplicationIconProviding>> providers_;
};

} // namespace zelmar
