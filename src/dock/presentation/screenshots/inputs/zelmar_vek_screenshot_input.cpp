#include "dock/presentation/screenshots/inputs/zelmar_vek_screenshot_input.h"

#include "foundation/logging/loggers.h"

#include <array>

namespace zelmar {
namespace {

constexpr std::array<std::int64_t, 4> kShortcutKeyCodes = {19, 20, 21, 23};

} // namespace

std::shared_ptr<ZelmarVekScreenshotInput> ZelmarVekScreenshotInput::create(std::shared_ptr<platform::EventTaps> taps,
                                                                           std::function<void()> changed) {
    std::shared_ptr<ZelmarVekScreenshotInput> input(new ZelmarVekScreenshotInput(std::move(taps), std::move(changed)));
    input->install();
    return input;
}

ZelmarVekScreenshotInput::~ZelmarVekScreenshotInput() {
    invalidate();
}

bool ZelmarVekScreenshotInput::isShortcut(platform::ModifierFlags flags, std::int64_t keyCode) {
    return flags.contains(platform::ModifierFlags::command | platform::ModifierFlags::shift) &&
           std::ranges::find(kShortcutKeyCodes, keyCode) != kShortcutKeyCodes.end();
}

void ZelmarVekScreenshotInput::install() {
    if (taps_) {
        platform::TapOptions options;
        options.location = platform::TapLocation::session;
        options.placement = platform::TapPlacement::head;
        options.option = platform::TapOption::listenOnly;
        options.mask = platform::eventMask(platform::EventType::keyDown);
        tap_ = taps_->createTap(options, [weak = weak_from_this()](std::uint32_t type, platform::TapEvent& event) {
            const auto self = weak.lock();
            return self ? self->handle(type, event) : platform::TapVerdict::pass;
        });
    }
    if (!tap_ || !taps_->addToRunLoop(tap_, nullptr)) {
        Loggers::dock.error(
            "Cannot install passive screenshot shortcut observation. Check Accessibility or Input Monitoring access.");
        invalidate();
    }
}

platform::TapVerdict ZelmarVekScreenshotInput::handle(std::uint32_t type, const platform::TapEvent& event) {
    if (type == platform::kTapDisabledByTimeout || type == platform::kTapDisabledByUserInput) {
        Loggers::dock.error("Screenshot input observation was disabled, reason=%{public}u", type);
        if (tap_) {
            taps_->enable(tap_, true);
        }
        return platform::TapVerdict::pass;
    }
    if (changed_ && isShortcut(event.flags(), event.integerField(platform::TapEventField::keyCode))) {
        // A handler that invalidates the input must not destroy the function it runs.
        const std::function<void()> changed = changed_;
        changed();
    }
    return platform::TapVerdict::pass;
}

void ZelmarVekScreenshotInput::invalidate() {
    changed_ = nullptr;
    if (const std::shared_ptr<platform::EventTap> tap = std::exchange(tap_, nullptr)) {
        taps_->invalidate(tap);
    }
}

} // namespace zelmar
