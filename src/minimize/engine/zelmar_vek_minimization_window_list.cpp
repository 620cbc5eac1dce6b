/*
 * Turns the window server's loosely typed entries into two lookups keyed by window number. The
 * title lookup queries chosen windows and filters the answer by owner, while the stacking lookup
 * walks the whole on-screen list. Both read their numbers through one helper that answers nothing
 * for values it cannot convert.
 */
#include "minimize/engine/zelmar_vek_minimization_window_list.h"

#include "foundation/logging/loggers.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <set>

namespace zelmar::ZelmarVekMinimizationWindowList {

namespace {

// A number entry as the system's number objects give it: integers as they are, reals truncated.
std::optional<std::int64_t> numberOf(const PlistValue* value) {
    // Integers are tried before reals so that large ones do not lose digits in a double.
    if (!value) {
        return std::nullopt;
    }
    if (const std::optional<std::int64_t> integer = value->asInt64()) {
        return integer;
    }
    if (const std::optional<std::uint64_t> unsignedInteger = value->asUInt64()) {
        // A value beyond the signed range keeps its bits and turns negative.
        return static_cast<std::int64_t>(*unsignedInteger);
    }
    const std::optional<double> real = value->asReal();
    // Converting a double that does not fit the integer type is undefined, so the range is checked
    // first. 12.7 gives 12, -12.7 gives -12, and 1e19 or NaN gives nothing.
    if (real && std::isfinite(*real) && std::fabs(*real) < 9.2e18) {
        return static_cast<std::int64_t>(*real);
    }
    return std::nullopt;
}

std::string listText(const std::set<platform::WindowNumber>& numbers) {
    std::string text = "[";
    for (const platform::WindowNumber number : numbers) {
        // The text starts as "[" with size 1, so the first number gets no separator: 5 and 9 give
        // "[5, 9]".
        text += (text.size() > 1 ? ", " : "") + std::to_string(number);
    }
    return text + "]";
}

} // namespace

std::map<platform::WindowNumber, std::string> nativeWindowTitles(const platform::WindowServer& server,
                                                                 const std::vector<platform::WindowNumber>& numbers,
                                                                 platform::Pid pid) {
    // The set removes duplicates and sorts: 7, 0, 7, 3 becomes 3, 7. If nothing is left, the
    // server is not asked.
    std::set<platform::WindowNumber> requested(numbers.begin(), numbers.end());
    requested.erase(0);
    std::map<platform::WindowNumber, std::string> titles;
    if (requested.empty()) {
        return titles;
    }
    const std::optional<std::vector<PlistValue>> descriptions =
        server.copyWindowDescriptions({requested.begin(), requested.end()});
    if (!descriptions) {
        Loggers::windows.error("Reading native titles failed for windows %{public}s, PID %{public}d",
                               listText(requested), pid);
        return titles;
    }
    for (const PlistValue& description : *descriptions) {
        const std::optional<std::int64_t> number = numberOf(description.find(platform::kCGWindowNumber));
        // The answer is matched against the request again, so an entry for some other window
        // cannot add a title.
        if (!number || !requested.contains(static_cast<platform::WindowNumber>(*number))) {
            continue;
        }
        const std::optional<std::int64_t> owner = numberOf(description.find(platform::kCGWindowOwnerPID));
        // A window number does not prove who owns the window, so the title of another process's
        // window is dropped here.
        if (!owner || static_cast<platform::Pid>(*owner) != pid) {
            continue;
        }
        const PlistValue* name = description.find(platform::kCGWindowName);
        // Only a missing or mistyped name is passed over; an empty string still counts as a title.
        if (!name || !name->asString()) {
            continue;
        }
        titles[static_cast<platform::WindowNumber>(*number)] = *name->asString();
    }
    return titles;
}

std::unordered_map<platform::WindowNumber, int> windowStackOrder(const platform::WindowServer& server) {
    std::unordered_map<platform::WindowNumber, int> order;
    const std::optional<std::vector<PlistValue>> list =
        server.copyWindowInfo({platform::WindowListScope::onScreenOnly, false});
    if (!list) {
        return order;
    }
    for (const PlistValue& entry : *list) {
        if (!entry.asDictionary()) {
            return {};
        }
    }
    // Positions count every entry, including those without a readable number. If the middle one of
    // three has none, the others get 0 and 2, so compare the values but do not expect them to be
    // consecutive.
    for (std::size_t position = 0; position < list->size(); ++position) {
        if (const std::optional<std::int64_t> number = numberOf((*list)[position].find(platform::kCGWindowNumber))) {
            order[static_cast<platform::WindowNumber>(*number)] = static_cast<int>(position);
        }
    }
    return order;
}

} // namespace zelmar::ZelmarVekMinimizationWindowList
