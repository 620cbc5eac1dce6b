#pragma once

// Non-finite numbers for the boundary tests of the geometry module, and the line the module writes
// when an entry point replaced some (see GeometryInputRepair).

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/logging/log_sink.h"

namespace zelmar::test_support {

inline constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInfinity = std::numeric_limits<double>::infinity();
inline constexpr std::array<double, 3> kNonFiniteNumbers{kNotANumber, kInfinity, -kInfinity};

// The one line an entry point logs for the inputs it replaced, named as it names them.
inline std::vector<std::string> repairLine(std::string_view operation, std::string_view names) {
    return {"Palette geometry (" + std::string(operation) + ") replaced unusable inputs: " + std::string(names)};
}

// What the geometry module logged about repaired inputs since `capture` began.
inline std::vector<std::string> repairLines(const LogCapture& capture) {
    return capture.messages("coordination");
}

// One entry point fed a non-finite number: `answersAsRepaired(bad)` calls it with `bad` where the
// test puts it and says whether it answered as it does for the repaired value.
struct NonFiniteEntry {
    const char* operation;
    // The inputs its log line names.
    const char* names;
    std::function<bool(double)> answersAsRepaired;
};

// Each entry, with each non-finite number, answers as for the repaired value and logs one line.
inline void expectEachRepairedOnce(std::span<const NonFiniteEntry> entries) {
    for (const NonFiniteEntry& entry : entries) {
        for (const double bad : kNonFiniteNumbers) {
            const LogCapture capture;
            EXPECT_TRUE(entry.answersAsRepaired(bad)) << entry.operation << " (" << entry.names << ") with " << bad;
            EXPECT_EQ(repairLines(capture), repairLine(entry.operation, entry.names))
                << entry.operation << " (" << entry.names << ") with " << bad;
        }
    }
}

} // namespace zelmar::test_support
