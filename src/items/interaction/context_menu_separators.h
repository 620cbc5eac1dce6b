#pragma once

// Separator tidying for a context menu built from entries that may add nothing: afterwards no
// separator opens or ends the menu, follows another, or stands next to a section header. Headers
// are never removed, so a header may end the menu.

#include <optional>
#include <vector>

namespace zelmar {

enum class MenuEntryRole { separator, sectionHeader, item };

// Keeps the entries in order and drops the redundant separators; `role` tells what each entry is.
template <typename Entry, typename Role>
std::vector<Entry> removeRedundantSeparators(std::vector<Entry> entries, Role role) {
    std::vector<Entry> kept;
    kept.reserve(entries.size());
    std::optional<MenuEntryRole> last;
    for (Entry& entry : entries) {
        const MenuEntryRole current = role(entry);
        if (current == MenuEntryRole::separator) {
            if (!last || *last != MenuEntryRole::item) {
                continue;
            }
        } else if (current == MenuEntryRole::sectionHeader && last == MenuEntryRole::separator) {
            kept.pop_back();
        }
        kept.push_back(std::move(entry));
        last = current;
    }
    if (last == MenuEntryRole::separator) {
        kept.pop_back();
    }
    return kept;
}

} // namespace zelmar
