#pragma once

// ApplicationIconProviding: a special source of application icons (programs run under Wine, icons
// drawn by other applications' Dock-tile plug-ins), and ZelmarVekApplicationIconProvider, the chain
// of such providers the icon cache holds. Main thread only.
//
// - `icon`: the provided icon for a request, or nothing when this provider has none.
// - `prepareIcon`: starts what the provider needs for the request; true once its preparation is
//   complete (whether or not it has an icon).
// - `forgetIcon` drops what the provider holds for one application; `forgetAllIcons` everything.
// - `iconDidChange` is called with the identity whose provided icon changed, or with none when all
//   may have.
// The chain asks its providers in list order: `icon` answers the first provider's icon,
// `prepareIcon` stops after the first provider that has an icon and is true when every provider it
// asked is prepared; it relays every provider's changes through its own handler.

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
    virtual bool prepareIcon(const ApplicationIconRequest& request) = 0;
    virtual void forgetIcon(const ApplicationIconRequest& request) = 0;
    virtual void forgetAllIcons() = 0;
};

class ZelmarVekApplicationIconProvider final : public ApplicationIconProviding {
public:
    explicit ZelmarVekApplicationIconProvider(std::vector<std::unique_ptr<ApplicationIconProviding>> providers);

    std::optional<ProvidedApplicationIcon> icon(const ApplicationIconRequest& request) override;
    bool prepareIcon(const ApplicationIconRequest& request) override;
    void forgetIcon(const ApplicationIconRequest& request) override;
    void forgetAllIcons() override;

private:
    std::vector<std::unique_ptr<ApplicationIconProviding>> providers_;
};

} // namespace zelmar
