#pragma once

// The text form the system's log lines give a list of strings: ["/a", "/b"].

#include <string>
#include <vector>

namespace zelmar {

inline std::string stringListDescription(const std::vector<std::string>& items) {
    std::string text = "[";
    for (std::size_t index = 0; index < items.size(); ++index) {
        text += (index == 0 ? "\"" : ", \"") + items[index] + "\"";
    }
    return text + "]";
}

} // namespace zelmar
