/*
 * Looks up user-visible texts in one process-wide table, with a mutex held across each lookup and
 * swap.
 */
#include "foundation/text/localized_strings.h"

#include <mutex>

namespace zelmar {

namespace {

std::mutex tableMutex;
LocalizedStringTable& currentTable() {
    static LocalizedStringTable table;
    return table;
}

} // namespace

std::string localizedString(std::string_view key) {
    std::lock_guard lock(tableMutex);
    const LocalizedStringTable& table = currentTable();
    const auto found = table.find(key);
    // The text is copied before the lock goes, as a swap may then destroy the entry.
    return found == table.end() ? std::string(key) : found->second;
}

std::string localizedString(std::string_view key, std::initializer_list<std::string_view> arguments) {
    std::string text = localizedString(key);
    std::size_t from = 0;
    for (const std::string_view argument : arguments) {
        const std::size_t at = text.find("%@", from);
        if (at == std::string::npos) {
            break;
        }
        text.replace(at, 2, argument);
        // Resuming after the inserted text keeps a "%@" inside an argument from being filled: "%@
        // (%@)" with "%@" and "7" gives "%@ (7)".
        from = at + argument.size();
    }
    return text;
}

LocalizedStringTable setLocalizedStringTable(LocalizedStringTable table) {
    std::lock_guard lock(tableMutex);
    std::swap(currentTable(), table);
    return table;
}

} // namespace zelmar
