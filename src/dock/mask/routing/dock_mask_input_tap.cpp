// The live taps of the input router: active filters at the head of the stream, on the main loop.

#include "dock/mask/routing/dock_mask_input_router.h"

#include "foundation/logging/loggers.h"

namespace zelmar {

namespace {

std::string describe(std::optional<platform::Pid> pid) {
    return pid ? "process " + std::to_string(*pid) : std::string("session");
}

// One installed tap. Its callback holds it weakly; the router's cancel closure holds it strongly
// and invalidates it.
class NativeTap : public std::enable_shared_from_this<NativeTap> {
public:
    NativeTap(std::shared_ptr<platform::EventTaps> taps, std::optional<platform::Pid> pid,
              ZelmarVekDockMaskInputRouter::TapAccess::Handler handler, std::function<void()> onFailure,
              std::function<void(std::uint32_t, const std::string&)> recordDisabled)
        : taps_(std::move(taps)), processIdentifier_(pid), handler_(std::move(handler)),
          onFailure_(std::move(onFailure)), recordDisabled_(std::move(recordDisabled)) {}
    ~NativeTap() { invalidate(); }
    NativeTap(const NativeTap&) = delete;
    NativeTap& operator=(const NativeTap&) = delete;

    bool start(platform::EventMask mask) {
        platform::TapOptions options;
        options.location =
            processIdentifier_ ? platform::TapLocation::process : platform::TapLocation::annotatedSession;
        options.pid = processIdentifier_.value_or(0);
        options.placement = platform::TapPlacement::head;
        options.option = platform::TapOption::activeFilter;
        options.mask = mask;
        port_ = taps_->createTap(options, [weak = weak_from_this()](std::uint32_t type, platform::TapEvent& event) {
            const auto tap = weak.lock();
            return tap && tap->callback(type, event) ? platform::TapVerdict::swallow : platform::TapVerdict::pass;
        });
        if (!port_) {
            Loggers::dock.error("Could not create concealed Dock input tap for %{public}s, mask %{public}llu",
                                describe(processIdentifier_), static_cast<unsigned long long>(mask));
            return false;
        }
        if (!taps_->addToRunLoop(port_, nullptr)) {
            Loggers::dock.error("Could not create concealed Dock input run-loop source for %{public}s",
                                describe(processIdentifier_));
            invalidate();
            return false;
        }
        taps_->enable(port_, true);
        if (!taps_->isEnabled(port_)) {
            Loggers::dock.error("Concealed Dock input tap remained disabled for %{public}s",
                                describe(processIdentifier_));
            invalidate();
            return false;
        }
        return true;
    }

    void invalidate() {
        if (port_) {
            taps_->enable(port_, false);
            taps_->invalidate(port_);
            port_.reset();
        }
    }

private:
    bool callback(std::uint32_t type, platform::TapEvent& event) {
        if (!port_) {
            return false;
        }
        if (type == platform::kTapDisabledByTimeout || type == platform::kTapDisabledByUserInput) {
            reenable(type);
            return false;
        }
        return handler_ && handler_(type, event);
    }

    void reenable(std::uint32_t notice) {
        if (recordDisabled_) {
            recordDisabled_(notice, describe(processIdentifier_));
        }
        Loggers::dock.error("Concealed Dock input tap was disabled: %{public}u, %{public}s", notice,
                            describe(processIdentifier_));
        taps_->enable(port_, true);
        if (!taps_->isEnabled(port_)) {
            Loggers::dock.error("Could not reenable concealed Dock input tap for %{public}s",
                                describe(processIdentifier_));
            if (onFailure_) {
                onFailure_();
            }
        }
    }

    std::shared_ptr<platform::EventTaps> taps_;
    std::optional<platform::Pid> processIdentifier_;
    ZelmarVekDockMaskInputRouter::TapAccess::Handler handler_;
    std::function<void()> onFailure_;
    std::function<void(std::uint32_t, const std::string&)> recordDisabled_;
    std::shared_ptr<platform::EventTap> port_;
};

} // namespace

ZelmarVekDockMaskInputRouter::TapAccess
ZelmarVekDockMaskInputRouter::liveTapAccess(std::shared_ptr<platform::EventTaps> taps, Diagnostics diagnostics) {
    TapAccess access;
    access.install = [taps, recordDisabled = std::move(diagnostics.recordTapDisabled)](
                         std::optional<platform::Pid> pid, platform::EventMask mask, TapAccess::Handler handler,
                         std::function<void()> onFailure) -> std::function<void()> {
        auto tap = std::make_shared<NativeTap>(taps, pid, std::move(handler), std::move(onFailure), recordDisabled);
        if (!tap->start(mask)) {
            return {};
        }
        return [tap] { tap->invalidate(); };
    };
    return access;
}

} // namespace zelmar
