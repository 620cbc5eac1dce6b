#pragma once

// The text keys of the icon cache, and their components, in one place, so that no two key forms of
// one cache collide. Keys live only in memory; within one run equal keys mean the same image.
// Pure functions.
//
// Components: a UUID in its upper-case text; integers in decimal; flags "true" or "false"; a scale
// as the shortest decimal that reads back ("1.0", "0.80859375"); a rendering size raised to at
// least 1 point (a non-finite one counts as 1) and written as the decimal value of its 64-bit IEEE
// 754 pattern (1 point is "4607182418800017408"); paths standardized; labels by name or "none";
// appearances "all", "light", "dark"; styles "automatic", "empty", "full".
//
// Forms built here:
// - presentation keys: "item:" + item UUID; "process:" + the identity's text + ":" + launch ordinal;
//   "bundle:" or "customApp:" + the identifier + ":" + launch ordinal (0 unless the cell shows a
//   running application); "window:" + the window's generation UUID; "handoff:" + the offered
//   application's bundle identifier (else its name), or "handoff" for a cell without a Handoff
//   descriptor;
// - the active custom icon key: presentation key + "#custom:" + appearance;
// - the custom icon asset key: "#userCustomIcon:" + UUID + ":" + format + ":" + file name;
// - the Trash artwork key: "#systemTrashFull" or "#systemTrashEmpty", then ":dark" when dark.

#include "model/customization/item_customization.h"
#include "model/items/folder_label_color.h"
#include "model/palettes/cells/palette_presentation_item.h"

#include "foundation/url.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace zelmar {

// The label variants of a folder's keys, in key order: none, then red to gray.
inline constexpr std::array<std::optional<FolderLabelColor>, 8> kFolderLabelVariants = {std::nullopt,
                                                                                        FolderLabelColor::red,
                                                                                        FolderLabelColor::orange,
                                                                                        FolderLabelColor::yellow,
                                                                                        FolderLabelColor::green,
                                                                                        FolderLabelColor::blue,
                                                                                        FolderLabelColor::purple,
                                                                                        FolderLabelColor::gray};

std::string sizeComponent(double size);
std::string scaleComponent(double scale);
std::string flagComponent(bool flag);
std::string appearanceName(ItemCustomizationAppearance appearance);
// The identity's reflective text: its type name and each labelled field in parentheses.
std::string identityText(const RunningApplicationIdentity& identity);

std::string presentationKey(const PalettePresentationItem& cell);
std::string activeCustomIconKey(const std::string& presentationKey, ItemCustomizationAppearance appearance);
std::string customIconAssetKey(const CustomIconAssetReference& reference, const Url& fileURL);
std::string trashArtworkKey(bool isFull, bool isDark);

// The cell's customization; null without one.
inline const ItemCustomization* customizationOf(const PalettePresentationItem& cell) {
    return cell.customization ? &*cell.customization : nullptr;
}
// The appearance's own icon, then the all-appearances icon unless it is the same: at most two.
std::vector<CustomIconAssetReference> customIconCandidates(const ItemCustomization* customization,
                                                           ItemCustomizationAppearance appearance);

} // namespace zelmar
