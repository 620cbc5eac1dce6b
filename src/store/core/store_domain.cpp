/*
 * Maps each settings domain to its fixed top-level key with a linear search through a small
 * constant table.
 */
#include "store/core/store_domain.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace zelmar {

std::string_view storeDomainKey(StoreDomain domain) {
    // Every enumerator needs a row here, because the search result is dereferenced without a
    // fallback.
    static constexpr std::pair<StoreDomain, std::string_view> keys[] = {
        {StoreDomain::global, "global"},
        {StoreDomain::displays, "displays"},
        {StoreDomain::palettes, "palettes"},
        {StoreDomain::appearancePresets, "appearancePresets"},
        {StoreDomain::paletteTemplates, "paletteTemplates"},
        {StoreDomain::itemCustomizations, "itemCustomizations"}};
    return std::find_if(std::begin(keys), std::end(keys), [&](const auto& entry) { return entry.first == domain; })
        ->second;
}

} // namespace zelmar
