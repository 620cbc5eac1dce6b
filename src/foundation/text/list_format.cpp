/*
 * Builds an English list; fewer than three items return early, since the loop would turn two into
 * "A, and B" and `back()` needs an item.
 */
#include "foundation/text/list_format.h"

namespace zelmar {

std::string conjunctionList(const std::vector<std::string>& items) {
    if (items.size() < 3) {
        return items.empty() ? std::string() : items.size() == 1 ? items[0] : items[0] + " and " + items[1];
    }
    std::string joined;
    for (std::size_t index = 0; index + 1 < items.size(); ++index) {
        joined += items[index] + ", ";
    }
    return joined + "and " + items.back();
}

} // namespace zelmar
