#pragma once

// RegisteredWindow: an OwnWindow that exists only in the window registry. It keeps the same state a
// Qt panel mirrors there, so code that drives windows runs unchanged in tests and headless runs:
// the window list, window-at-point and the simulated input see it as they see a real panel.
// Children move with their parent. Unregistered when destroyed. Main thread only; the registry
// outlives it.

#include "platform/windows/own_window.h"

#include <vector>

namespace zelmar::platform {

class RegisteredWindow final : public OwnWindow {
public:
    explicit RegisteredWindow(WindowRegistry& registry, bool isNonActivating = true);
    ~RegisteredWindow() override;
    RegisteredWindow(const RegisteredWindow&) = delete;
    RegisteredWindow& operator=(const RegisteredWindow&) = delete;

    WindowNumber windowNumber() const override { return number_; }
    const OwnWindowState& state() const override { return state_; }

    void setLevel(std::int32_t level) override;
    void setFrame(Rect frame) override;
    void setAlphaValue(double alpha) override;
    void setIgnoresMouseEvents(bool ignores) override;
    void setCollectionBehavior(std::uint64_t behavior) override;
    // What its layer content shows, for the window server to composite; none for plain content.
    void setBackdrop(std::optional<WindowBackdrop> backdrop);

    void orderFront() override { order(WindowOrdering::above, 0); }
    void makeKeyAndOrderFront() override;
    void orderBack() override { order(WindowOrdering::below, 0); }
    void order(WindowOrdering ordering, WindowNumber relativeTo) override;
    void orderOut() override;

    bool addChildWindow(OwnWindow& child, WindowOrdering ordering) override;
    void removeChildWindow(OwnWindow& child) override;

    void setEventHandler(std::function<void(const InputEvent&)> handler) override { handler_ = std::move(handler); }
    // Delivers an event as the platform would (tests and the headless input path).
    void sendEvent(const InputEvent& event) const;

private:
    void publish() { registry_.update(number_, state_); }

    WindowRegistry& registry_;
    OwnWindowState state_;
    WindowNumber number_ = 0;
    RegisteredWindow* parent_ = nullptr;
    std::vector<RegisteredWindow*> children_;
    std::function<void(const InputEvent&)> handler_;
};

} // namespace zelmar::platform
