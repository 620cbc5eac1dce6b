/*
 * Computes the footer layout on each call; the zelmar:: qualifier reaches past the same-named
 * member.
 */
#include "palette/coordination/panels/folder_contents_presentation.h"

#include "palette/coordination/panels/folder_contents_sizing.h"

namespace zelmar {

int FolderContentsPresentation::footerActionsLayout() const {
    return zelmar::footerActionsLayout(style(), showsFooterActions());
}

} // namespace zelmar
