#pragma once

// The customization popover's user-visible texts: through the string table, and those that name
// icon documents chosen by whether Icon Composer can be used now (asked on every redraw).

#include "items/interaction/item_customization_popover_session.h"

#include "foundation/text/localized_strings.h"

#include <string>
#include <string_view>

namespace zelmar::views {

inline std::string popoverText(std::string_view english) {
    return localizedString(english);
}

struct IconDocumentTexts {
    std::string chooserMessage;
    std::string squareTooltip;
    std::string dropPrompt;
    std::string chooseHint;
};

inline IconDocumentTexts iconDocumentTexts(const ItemCustomizationPopoverActions& actions) {
    if (actions.supportsIconComposer && actions.supportsIconComposer()) {
        return {popoverText("Choose a .png image, .icns file, or .icon document."),
                popoverText("Drop a PNG, ICNS, or Icon Composer file here to set the custom icon."),
                popoverText("Drop a .png, .icns, or .icon file here"),
                popoverText("Opens a file chooser for .png, .icns, and .icon files")};
    }
    return {popoverText("Choose a .png image or .icns file."),
            popoverText("Drop a PNG or ICNS file here to set the custom icon."),
            popoverText("Drop a .png or .icns file here"),
            popoverText("Opens a file chooser for .png and .icns icon images")};
}

} // namespace zelmar::views
