/*
 * Ties four enumerations to constant tables of case and text pairs and gives each one a
 * rawValueTable overload that hands out its table as a span. The overloads take a value of the
 * enumeration but ignore it: its type alone selects the table at compile time. Click actions also
 * have a display text, separate from the stored one. The spans and string views refer to static
 * storage, so they stay valid for the whole run.
 */
#pragma once

// The enumerations of how a palette lists running applications and what a click on one does.
// Each is stored as its raw text, which is the case name; the tables list the cases in
// declaration order. A click action's `title` is the English text the menus and the editor show,
// also the key of its translations.

#include <span>
#include <string_view>

#include "foundation/coding/raw_value.h"

namespace zelmar {

// The order of the cases is not part of the stored form, but the tables follow it, so a new case
// needs a row at the same position in its table.
enum class RunningApplicationSortOrder { name, launchOrder };
enum class RunningApplicationDisplayScope { all, onThisDisplay, onThisDisplayAndVisible };
// A new action needs a row in its table and a branch in `title`. The two texts differ:
// reopenAndShowAll is stored as "reopenAndShowAll" and shown as "Reopen and Show All".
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
// Stored values are matched against these strings, so renaming an enumerator must leave its string
// alone, or values written earlier no longer find their case.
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

// The span takes its length from the array, so a row added to the table needs no count changed
// here.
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

// The switch has no default branch, which lets the compiler warn when a new action is not handled.
constexpr std::string_view title(RunningApplicationClickAction action) {
    switch (action) {
    case RunningApplicationClickAction::showAllWindows:
        return "Show All Windows";
    case RunningApplicationClickAction::activate:
        return "Activate";
    case RunningApplicationClickAction::reopen:
        return "Reopen";
    case RunningApplicationClickAction::reopenAndShowAll:
        return "Reopen and Show All";
    case RunningApplicationClickAction::hide:
        return "Hide";
    case RunningApplicationClickAction::revealInFinder:
        return "Reveal in Finder";
    case RunningApplicationClickAction::quit:
        return "Quit";
    case RunningApplicationClickAction::hidePrevious:
        return "Hide Previous";
    // The last case leaves the switch for the return below it, so that every path returns a text.
    case RunningApplicationClickAction::hideOthers:
        break;
    }
    return "Hide Others";
}

} // namespace zelmar
