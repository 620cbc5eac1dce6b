/*
 * Checks the file map directly for image formats, but collects its keys for a joint path check for
 * `icon`.
 */
#include "items/customization/icons/custom_icon_archive_asset.h"

#include "foundation/relative_paths.h"

#include <vector>

namespace zelmar {

bool CustomIconArchiveAsset::hasValidFileLayout() const {
    if (format != CustomIconAssetFormat::icon) {
        return files.size() == 1 && files.begin()->first.empty();
    }
    std::vector<std::string> paths;
    paths.reserve(files.size());
    for (const auto& entry : files) {
        paths.push_back(entry.first);
    }
    // Emptiness is tested separately, so the result for no files never depends on the path check.
    return !paths.empty() && areSafeRelativePaths(paths);
}

} // namespace zelmar
