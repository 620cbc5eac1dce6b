#pragma once

// TrashState: whether the Trash holds anything, as the Trash item shows it; "empty" and "full" in
// log lines.

#include <string_view>

namespace zelmar {

enum class TrashState { empty, full };

constexpr std::string_view describe(TrashState state) {
    return state == TrashState::full ? "full" : "empty";
}

} // namespace zelmar
