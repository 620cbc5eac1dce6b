#pragma once

// One running application as the screenshot components see it: its process, its bundle identifier
// and the path of its executable where known.

#include <cstdint>
#include <optional>
#include <string>

namespace zelmar {

struct ScreenshotRunningApplication {
    std::int32_t processIdentifier = 0;
    std::optional<std::string> bundleIdentifier;
    std::optional<std::string> executablePath;

    bool operator==(const ScreenshotRunningApplication&) const = default;
};

} // namespace zelmar
