/*
 * Checks that the loggers can be built as constants and that the main application's categories
 * share its subsystem.
 */
#include "foundation/logging/loggers.h"

#include <gtest/gtest.h>

#include <string_view>

namespace zelmar {
namespace {

// Being evaluated at compile time, this also shows that the loggers need no start-up code. A
// logger made from a category alone gets the main subsystem.
static_assert(Loggers::makeLogger("storage").subsystem() == Loggers::storage.subsystem());
static_assert(Loggers::iconSizing.category() == "icon-sizing");

TEST(Loggers, TheMainApplicationsCategoriesShareOneSubsystem) {
    const struct {
        Logger logger;
        std::string_view category;
    } cases[] = {{Loggers::app, "app"},         {Loggers::storage, "storage"},
                 {Loggers::display, "display"}, {Loggers::items, "items"},
                 {Loggers::windows, "windows"}, {Loggers::coordination, "coordination"},
                 {Loggers::dock, "dock"},       {Loggers::iconSizing, "icon-sizing"}};
    // The category is printed on failure because all rows share one subsystem.
    for (const auto& [logger, category] : cases) {
        EXPECT_EQ(logger.subsystem(), "co.orvento.Zelmar") << category;
        EXPECT_EQ(logger.category(), category);
    }
}

} // namespace
} // namespace zelmar
