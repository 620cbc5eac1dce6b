#pragma once

// Standard windows of one simulated application, opened and minimized natively: the windows that
// restoring all of an application's windows brings back. The minimize effects are still running
// when this returns; let the World's clock pass `world.minimizing().effectDuration()` to end them.

#include "platform/sim/windows/world_minimizing.h"
#include "platform/sim/windows/world_windows.h"
#include "platform/sim/world.h"

#include <string>
#include <vector>

namespace zelmar::test_support {

// `count` windows titled "Page 0", "Page 1" …, cascading from (100, 80).
inline std::vector<platform::WindowNumber> openMinimizedWindows(platform::sim::World& world, platform::Pid pid,
                                                                int count) {
    std::vector<platform::WindowNumber> numbers;
    for (int index = 0; index < count; ++index) {
        platform::sim::SimWindowOptions made;
        made.frame = Rect(100 + 30 * index, 80, 640, 400);
        made.title = "Page " + std::to_string(index);
        made.style = platform::sim::SimWindowStyle::standard();
        numbers.push_back(world.windows().open(pid, made));
        world.minimizing().minimize(numbers.back());
    }
    return numbers;
}

} // namespace zelmar::test_support
