/*
 * Compares two versions of a pinned item, asking the application identity rules only once the five
 * direct field comparisons have all held.
 */
#include "model/ownership/pinned_application_item.h"

#include "model/applications/application_identity_matching.h"

namespace zelmar {

bool isSameApplicationItem(const PaletteItem& a, const PaletteItem& b) {
    return a.id == b.id && a.kind == b.kind && a.path == b.path && a.bookmark == b.bookmark &&
           a.applicationCustomizationIdentifier == b.applicationCustomizationIdentifier &&
           !applicationIdentityDiffers(a, b);
}

} // namespace zelmar
