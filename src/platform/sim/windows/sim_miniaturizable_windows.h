#pragma once

// SimMiniaturizableWindows: this program's titled windows on the simulated Mac. Tests open them
// with the facts they need; each stands in the window server as one of our windows. A window told
// to miniaturize or deminiaturize changes at once and announces it in a later main-executor turn,
// unless it was told to ignore such commands (as a window may, to test the waits for them). Calls
// are logged as "MiniaturizableWindows.miniaturize" and ".deminiaturize" with the window number.

#include "platform/windows/miniaturizable_windows.h"

#include <map>
#include <set>

namespace zelmar::platform::sim {

class World;

class SimMiniaturizableWindows final : public MiniaturizableWindows {
public:
    explicit SimMiniaturizableWindows(World& world) : world_(world) {}

    std::vector<MiniaturizableWindow> windows() const override;
    std::optional<WindowNumber> keyWindow() const override { return keyWindow_; }
    bool miniaturize(WindowNumber number) override;
    bool deminiaturize(WindowNumber number) override;
    void makeKeyAndOrderFront(WindowNumber number) override;
    Signal<WindowNotice, WindowNumber, std::uint64_t>& notices() override { return notices_; }

    // Control. `open` answers the window's number, `window.number` and `instance` are given here.
    WindowNumber open(MiniaturizableWindow window);
    // The window is told it will close (at once) and goes.
    void close(WindowNumber number);
    // Another window object takes the number (as a tab switch may give it).
    void replace(WindowNumber number);
    void update(const MiniaturizableWindow& window);
    void ignoreCommands(WindowNumber number, bool ignores);
    const MiniaturizableWindow* window(WindowNumber number) const;

private:
    bool setMiniaturized(WindowNumber number, bool miniaturized, const char* call);
    void announce(WindowNotice notice, const MiniaturizableWindow& window);

    World& world_;
    std::map<WindowNumber, MiniaturizableWindow> windows_;
    std::set<WindowNumber> ignoring_;
    std::optional<WindowNumber> keyWindow_;
    std::uint64_t instances_ = 0;
    Signal<WindowNotice, WindowNumber, std::uint64_t> notices_;
};

} // namespace zelmar::platform::sim
