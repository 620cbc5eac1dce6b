/*
 * Runs dockBadgeText over a table of labels and compares each result with the text expected to
 * show, where nullopt means that nothing visible is left.
 */
#include "dock/mirror/dock_badge_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zelmar {
namespace {

TEST(DockBadgeText, WhatAPaletteShowsForADockLabel) {
    const std::string bidi = "\u202E3\u2066";
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"3", "3"},
        {"99+", "99+"},
        {"\u2022", "\u2022"},
        {"", std::nullopt},
        {" \n\t", std::nullopt},
        {"\u200E\u200F", std::nullopt},
        {bidi, "3"},
        {" 12 ", "12"},
        {std::string("4\xFF"), "4\uFFFD"},
        {std::string(10'000, 'x'), std::string(kDockBadgeTextLimit, 'x')},
        {"\U0001F1E9\U0001F1EA\U0001F1E9\U0001F1EA", "\U0001F1E9\U0001F1EA\U0001F1E9\U0001F1EA"},
    };
    for (const auto& [label, shown] : cases) {
        // The label is cut to 20 bytes so that a failure of the 10,000-character case stays
        // readable.
        EXPECT_EQ(dockBadgeText(label), shown) << label.substr(0, 20);
    }
}

} // namespace
} // namespace zelmar
