/*
 * Tries the normalized name itself, then numbered candidates, resuming each base name at the
 * number where its last search stopped.
 */
#include "model/templates/palette_template_free_names.h"

#include "foundation/text/localized_strings.h"
#include "model/placement/normalized_name.h"
#include "model/templates/palette_template.h"

namespace zelmar {

std::string PaletteTemplateFreeNames::uniqueName(std::string_view name) {
    std::string base = normalizedName(name, kPaletteTemplateNameLimit);
    if (base.empty()) {
        base = localizedString("Palette");
    }
    std::string baseKey = PaletteTemplate::nameKey(base);
    if (!isTaken_(baseKey)) {
        return base;
    }
    // A reference into the map, so the loop's increments are remembered. After "Work 2" is handed
    // out the entry stays at 2; the next call finds that taken and moves on to 3.
    std::size_t& number = nextNumbers_.try_emplace(std::move(baseKey), 2).first->second;
    for (;; ++number) {
        const std::string suffix = " " + std::to_string(number);
        // The base is shortened to make room: for " 10" it is cut to 77 characters, giving at most
        // 80.
        std::string candidate = normalizedName(base, kPaletteTemplateNameLimit - suffix.size()) + suffix;
        if (!isTaken_(PaletteTemplate::nameKey(candidate))) {
            return candidate;
        }
    }
}

} // namespace zelmar
