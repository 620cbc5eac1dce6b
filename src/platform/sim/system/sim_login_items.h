#pragma once

// SimLoginItems: the simulated Mac's login item. It is the real autostart entry of the host (so the
// program run on the simulated Mac opens at the desktop's next login), with what only the Mac does
// on top: a fault rule on "LoginItems.register" or "LoginItems.unregister" fails that call with its
// error and changes nothing, and while approval is required a registered item reports
// `requiresApproval`. Calls are logged. Main thread only.

#include "platform/linux/system/xdg_login_items.h"
#include "platform/system/login_items.h"

namespace zelmar::platform::sim {

class World;

class SimLoginItems final : public LoginItems {
public:
    explicit SimLoginItems(World& world);

    Expected<void, Error> registerMainApp() override;
    Expected<void, Error> unregisterMainApp() override;
    LoginItemStatus status() const override;
    std::optional<std::string> changeRefusal() const override { return entry_.changeRefusal(); }

    void setRequiresApproval(bool requiresApproval) { requiresApproval_ = requiresApproval; }
    const linux_host::XdgLoginItems& entry() const { return entry_; }

private:
    Expected<void, Error> change(const char* operation);

    World& world_;
    linux_host::XdgLoginItems entry_;
    bool requiresApproval_ = false;
};

} // namespace zelmar::platform::sim
