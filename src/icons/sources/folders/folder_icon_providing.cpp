#include "icons/sources/folders/folder_icon_providing.h"

namespace zelmar {

const ProvidedFolderIcon* FolderIconLookup::icon() const {
    if (const auto* artwork = std::get_if<Artwork>(&value_)) {
        return &artwork->icon;
    }
    if (const auto* volume = std::get_if<Volume>(&value_)) {
        return volume->icon ? &*volume->icon : nullptr;
    }
    return nullptr;
}

} // namespace zelmar
