#pragma once

// ZelmarVekMinimizationKeyboardLayout: the keys that type "m" with Command on one physical keyboard
// type in the current layout, so that Command-M is recognised by what it types (key 46 on a US
// keyboard, 41 on a French one). ZelmarVekMinimizationKeyboardMonitor reads it again whenever the
// selected or enabled input sources change and hands each reading to its owner.
//
// - A layout that cannot be read gives no key codes (Command-M then passes everywhere) and a log
//   line; a key whose translation fails is skipped.
// - The monitor's deferred re-reads run only while the start that scheduled them is current.
// Main thread only; the layout value crosses to the tap thread by copy.

#include "platform/input/keyboard_layouts.h"
#include "platform/system/distributed_notifications.h"

#include "foundation/observation/signal.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace zelmar {

struct ZelmarVekMinimizationKeyboardLayout {
    std::uint32_t keyboardType = 0;
    std::set<std::uint16_t> commandMKeyCodes;

    bool operator==(const ZelmarVekMinimizationKeyboardLayout&) const = default;
};

// The current layout's Command-M keys for `keyboardType`, or for the system's current type.
ZelmarVekMinimizationKeyboardLayout readMinimizationKeyboardLayout(const platform::KeyboardLayouts& layouts,
                                                                   std::optional<std::uint32_t> keyboardType);

class ZelmarVekMinimizationKeyboardMonitor : public std::enable_shared_from_this<ZelmarVekMinimizationKeyboardMonitor> {
public:
    using ScheduleChange = std::function<void(std::function<void()>)>;
    using ReadLayout = std::function<ZelmarVekMinimizationKeyboardLayout(std::optional<std::uint32_t>)>;
    using OnChange = std::function<void(const ZelmarVekMinimizationKeyboardLayout&)>;

    static std::shared_ptr<ZelmarVekMinimizationKeyboardMonitor>
    create(platform::DistributedNotifications& center, ScheduleChange scheduleChange, ReadLayout readLayout);

    // Observes the input sources and reads the layout at once; nothing while started.
    void start(OnChange onChange);
    void stop();
    // Reads the layout for a keyboard type the tap met without one; nothing while stopped.
    void requestKeyboardType(std::uint32_t keyboardType);
    // Reads the layout again for the keyboard type last read; nothing while stopped.
    void readAgain();

private:
    ZelmarVekMinimizationKeyboardMonitor(platform::DistributedNotifications& center, ScheduleChange scheduleChange,
                                         ReadLayout readLayout)
        : center_(center), scheduleChange_(std::move(scheduleChange)), readLayout_(std::move(readLayout)) {}

    void read();

    platform::DistributedNotifications& center_;
    ScheduleChange scheduleChange_;
    ReadLayout readLayout_;
    std::vector<Connection> observers_;
    std::optional<std::uint32_t> keyboardType_;
    std::uint64_t generation_ = 0;
    OnChange onChange_;
};

} // namespace zelmar
