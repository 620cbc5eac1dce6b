#pragma once

// Calls a callback the coordination parts were given, when it was given: each may be empty.

#include <utility>

namespace zelmar {

template <typename Function, typename... Args> void notify(const Function& function, Args&&... args) {
    if (function) {
        function(std::forward<Args>(args)...);
    }
}

} // namespace zelmar
