#pragma once

// The enumerations of how a palette lists running applications and what a click on one does.
// Each is stored as its raw text, which is the case name; the tables list the cases in
// declaration order.

#include <span>

#include "foundation/coding/raw_value.h"

namespace zelmar {

enum class RunningApplicationSortOrder { name, launchOrder };
enum class RunningApplicationDisplayScope { all, onThisDisplay, onThisDisplayAndVisible };
enum class RunningApplicationClickAction {
    showAllWindows,
    activate,
    reopen,
    reopenAndShowAll,
    hide,
    revealInFinder,
    quit,
    hidePrevious,
    hideOthers
};
enum class RunningApplicationFilterMode { include, exclude };

inline constexpr RawValueCase<RunningApplicationSortOrder> kRunningApplicationSortOrderRawValues[] = {
    {RunningApplicationSortOrder::name, "name"}, {RunningApplicationSortOrder::launchOrder, "launchOrder"}};
inline constexpr RawValueCase<RunningApplicationDisplayScope> kRunningApplicationDisplayScopeRawValues[] = {
    {RunningApplicationDisplayScope::all, "all"},
    {RunningApplicationDisplayScope::onThisDisplay, "onThisDisplay"},
    {RunningApplicationDisplayScope::onThisDisplayAndVisible, "onThisDisplayAndVisible"}};
inline constexpr RawValueCase<RunningApplicationClickAction> kRunningApplicationClickActionRawValues[] = {
    {RunningApplicationClickAction::showAllWindows, "showAllWindows"},
    {RunningApplicationClickAction::activate, "activate"},
    {RunningApplicationClickAction::reopen, "reopen"},
    {RunningApplicationClickAction::reopenAndShowAll, "reopenAndShowAll"},
    {RunningApplicationClickAction::hide, "hide"},
    {RunningApplicationClickAction::revealInFinder, "revealInFinder"},
    {RunningApplicationClickAction::quit, "quit"},
    {RunningApplicationClickAction::hidePrevious, "hidePrevious"},
    {RunningApplicationClickAction::hideOthers, "hideOthers"}};
inline constexpr RawValueCase<RunningApplicationFilterMode> kRunningApplicationFilterModeRawValues[] = {
    {RunningApplicationFilterMode::include, "include"}, {RunningApplicationFilterMode::exclude, "exclude"}};

constexpr std::span<const RawValueCase<RunningApplicationSortOrder>> rawValueTable(RunningApplicationSortOrder) {
    return kRunningApplicationSortOrderRawValues;
}
constexpr std::span<const RawValueCase<RunningApplicationDisplayScope>> rawValueTable(RunningApplicationDisplayScope) {
    return kRunningApplicationDisplayScopeRawValues;
}
constexpr std::span<const RawValueCase<RunningApplicationClickAction>> rawValueTable(RunningApplicationClickAction) {
    return kRunningApplicationClickActionRawValues;
}
constexpr std::span<const RawValueCase<RunningApplicationFilterMode>> rawValueTable(RunningApplicationFilterMode) {
    return kRunningApplicationFilterModeRawValues;
}

} // namespace zelmar
