#include "platform/windows/window_spaces.h"

#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelmar::platform {
namespace {

TEST(WindowSpacesTest, OnlyAListOfSpaceNumbersAboveZeroAnswers) {
    struct Case {
        const char* name;
        std::optional<PlistValue> answer;
        std::optional<bool> member;
        std::vector<std::string> lines;
    };
    const std::string malformedArray = "Window Space membership query returned malformed data for window 42, CF type " +
                                       std::to_string(static_cast<unsigned long>(PlistKind::array));
    const std::vector<Case> cases = {
        {"a Space", PlistValue(PlistArray{PlistValue(std::int64_t{3})}), true, {}},
        {"several Spaces", PlistValue(PlistArray{PlistValue(std::int64_t{1}), PlistValue(std::uint64_t{9})}), true, {}},
        {"no Space", PlistValue(PlistArray{}), false, {}},
        {"no answer", std::nullopt, std::nullopt, {"Window Space membership query returned no value for window 42"}},
        {"Space 0",
         PlistValue(PlistArray{PlistValue(std::int64_t{1}), PlistValue(std::int64_t{0})}),
         std::nullopt,
         {malformedArray}},
        {"a negative Space", PlistValue(PlistArray{PlistValue(std::int64_t{-4})}), std::nullopt, {malformedArray}},
        {"a fraction", PlistValue(PlistArray{PlistValue(2.0)}), std::nullopt, {malformedArray}},
        {"a word", PlistValue(PlistArray{PlistValue("1")}), std::nullopt, {malformedArray}},
        {"no list",
         PlistValue("spaces"),
         std::nullopt,
         {"Window Space membership query returned malformed data for window 42, CF type " +
          std::to_string(static_cast<unsigned long>(PlistKind::string))}},
    };
    for (const Case& test : cases) {
        const LogCapture log;
        EXPECT_EQ(readSpaceMembership(test.answer, 42), test.member) << test.name;
        EXPECT_EQ(log.messages("windows"), test.lines) << test.name;
    }
}

} // namespace
} // namespace zelmar::platform
