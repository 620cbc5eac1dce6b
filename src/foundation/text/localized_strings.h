#pragma once

// The one string table of user-visible texts. Every text the user reads that is not a name from
// the file system or a stored record goes through `localizedString`, keyed by its English text,
// which is also what shows where the current table has no translation.
//
// - The application installs the table of its language once at start; tests pin one with
//   `setLocalizedStringTable` and restore it afterwards. The default table is empty: English.
// - `kLocalizedStringKeys` lists every key the code uses, so that a translation can be checked for
//   completeness.
// - Safe from any thread; lookups copy the text.

#include <array>
#include <map>
#include <string>
#include <string_view>

namespace zelmar {

using LocalizedStringTable = std::map<std::string, std::string, std::less<>>;

inline constexpr std::array<std::string_view, 7> kLocalizedStringKeys = {
    "Spacer", "Spacer (Small)", "Spacer (Flexible)", "Shortcut", "Palette", "Every Display", "Multiple Displays",
};

std::string localizedString(std::string_view key);
// Replaces the current table and answers the previous one.
LocalizedStringTable setLocalizedStringTable(LocalizedStringTable table);

} // namespace zelmar
