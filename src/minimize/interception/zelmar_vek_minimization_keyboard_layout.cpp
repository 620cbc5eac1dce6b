/*
 * Finds the key codes that type "m" while Command is held and keeps a callback supplied with the
 * current answer. The monitor's start registers for input source changes and reads once; a
 * notification then goes through scheduleChange_ before it leads to a read. requestKeyboardType
 * and readAgain read directly. The generation number ties a scheduled read to the start that
 * caused it, so stop also voids reads still waiting.
 */
#include "minimize/interception/zelmar_vek_minimization_keyboard_layout.h"

#include "foundation/logging/loggers.h"

#include <string>

namespace zelmar {

ZelmarVekMinimizationKeyboardLayout readMinimizationKeyboardLayout(const platform::KeyboardLayouts& layouts,
                                                                   std::optional<std::uint32_t> keyboardType) {
    const std::uint8_t currentType = layouts.currentKeyboardType();
    ZelmarVekMinimizationKeyboardLayout layout{keyboardType.value_or(currentType), {}};
    const std::optional<Bytes> data = layouts.currentLayoutData();
    // The early returns yield a layout with its keyboard type but no key codes, which matches no
    // key press.
    if (!data) {
        Loggers::windows.error(
            "Cannot prepare minimization shortcuts because the current keyboard layout has no Unicode data");
        return layout;
    }
    if (data->size() < platform::kMinimumLayoutDataSize) {
        Loggers::windows.error("Cannot prepare minimization shortcuts because keyboard layout data is incomplete");
        return layout;
    }
    // The translation takes the 8-bit types the system reports; an event may carry a wider one,
    // which keeps its own value here so that the tap matches it, translated as the current type.
    const std::uint8_t translationType =
        layout.keyboardType <= 0xFF ? static_cast<std::uint8_t>(layout.keyboardType) : currentType;
    for (std::uint16_t keyCode = 0; keyCode < 128; ++keyCode) {
        // Translated with Command held, since some layouts type other letters then. A key that
        // fails is skipped and the rest still count; several keys may qualify.
        const platform::TranslatedKey typed =
            layouts.translateKey(*data, keyCode, platform::kCarbonCommandKey, translationType, true);
        if (typed.status != 0) {
            Loggers::windows.error(
                "Resolving minimization shortcut key %{public}hu for keyboard type %{public}u failed with error "
                "%{public}d",
                keyCode, layout.keyboardType, typed.status);
            continue;
        }
        if (typed.text == u"m" || typed.text == u"M") {
            layout.commandMKeyCodes.insert(keyCode);
        }
    }
    return layout;
}

std::shared_ptr<ZelmarVekMinimizationKeyboardMonitor>
ZelmarVekMinimizationKeyboardMonitor::create(platform::DistributedNotifications& center, ScheduleChange scheduleChange,
                                             ReadLayout readLayout) {
    // Shared ownership is required: without it weak_from_this in start would be empty and
    // notifications would be dropped.
    return std::shared_ptr<ZelmarVekMinimizationKeyboardMonitor>(
        new ZelmarVekMinimizationKeyboardMonitor(center, std::move(scheduleChange), std::move(readLayout)));
}

void ZelmarVekMinimizationKeyboardMonitor::start(OnChange onChange) {
    // A second start is ignored until stop clears the callback.
    if (onChange_) {
        return;
    }
    onChange_ = std::move(onChange);
    const std::uint64_t generation = ++generation_;
    const std::weak_ptr<ZelmarVekMinimizationKeyboardMonitor> weak = weak_from_this();
    // Holds the monitor weakly at both stages, as it may go away before the scheduled part runs.
    // If start sets generation 5, stop makes it 6 and the next start 7, so a read scheduled under
    // 5 is dropped.
    const auto deliver = [weak, generation] {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        self->scheduleChange_([weak, generation] {
            const auto monitor = weak.lock();
            if (monitor && monitor->generation_ == generation && monitor->onChange_) {
                monitor->read();
            }
        });
    };
    for (const std::string_view name :
         {platform::kSelectedKeyboardInputSourceChanged, platform::kEnabledKeyboardInputSourcesChanged}) {
        observers_.push_back(
            center_.observe(platform::NotificationCenterKind::distributed, std::string(name), deliver));
    }
    // Read after the observers are in place, so no change slips between. The callback runs before
    // start returns.
    read();
}

void ZelmarVekMinimizationKeyboardMonitor::stop() {
    ++generation_;
    observers_.clear();
    keyboardType_.reset();
    onChange_ = nullptr;
}

void ZelmarVekMinimizationKeyboardMonitor::requestKeyboardType(std::uint32_t keyboardType) {
    if (!onChange_) {
        return;
    }
    // Kept for later reads as well, not just this one.
    keyboardType_ = keyboardType;
    read();
}

void ZelmarVekMinimizationKeyboardMonitor::readAgain() {
    if (onChange_) {
        read();
    }
}

void ZelmarVekMinimizationKeyboardMonitor::read() {
    const ZelmarVekMinimizationKeyboardLayout layout = readLayout_(keyboardType_);
    // Pins the type after the first read: later reads reuse it, even if the system's current type
    // changes, until another is requested or the monitor stops.
    keyboardType_ = layout.keyboardType;
    // A copy: the callback may stop the monitor.
    const OnChange onChange = onChange_;
    onChange(layout);
}

} // namespace zelmar
