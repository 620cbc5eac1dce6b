#include "palette_model/content/palette_item_customization_request.h"

namespace zelmar {

std::optional<ItemCustomizationTarget>
PaletteItemCustomizationRequest::targetIfCurrent(const std::optional<ItemCustomizationTarget>& expectedItemTarget,
                                                 const ItemCustomizationTarget& itemTarget,
                                                 const std::optional<ItemCustomizationTarget>& displayedTarget) const {
    if (displayedTarget != target) {
        return std::nullopt;
    }
    if ((expectedItemTarget && *expectedItemTarget == itemTarget) || itemTarget == target) {
        return target;
    }
    return std::nullopt;
}

} // namespace zelmar
