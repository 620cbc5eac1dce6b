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
    return found == table.end() ? std::string(key) : found->second;
}

LocalizedStringTable setLocalizedStringTable(LocalizedStringTable table) {
    std::lock_guard lock(tableMutex);
    std::swap(currentTable(), table);
    return table;
}

} // namespace zelmar
