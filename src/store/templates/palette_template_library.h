#pragma once

// PaletteTemplateLibrary: saving, renaming, removing and importing palette templates, and the
// custom icon assets that stored customizations and templates still use.
//
// Names are kept trimmed; a name that is blank or longer than 80 characters, or that clashes with
// another template's, is refused with a log line and changes nothing. So are new templates that
// would make the settings larger than their storage reads back (the stored size the backend
// answers, with the size of the new templates' stored forms written on their own): the stored
// templates are bounded by what the settings file may hold. Every change is written at once. Main
// thread only; the core must outlive this object.

#include "model/customization/item_customization.h"
#include "model/palettes/palette_configuration.h"
#include "model/templates/palette_template.h"
#include "store/core/store_core.h"

#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/url.h"

#include <functional>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

namespace zelmar {

class PaletteTemplateLibrary {
public:
    // The current user's home folder, asked once for each imported template; none when it cannot
    // be determined.
    using HomeFolder = std::function<std::optional<Url>()>;

    PaletteTemplateLibrary(StoreCore& core, HomeFolder homeFolder);

    // Saves the palette, with the customizations of its items, as a new template or as the
    // replacement of the template of that name.
    std::optional<PaletteTemplate> savePaletteTemplate(std::string_view name, const PaletteConfiguration& palette,
                                                       const std::optional<Uuid>& replacedTemplateID);
    bool renamePaletteTemplate(const Uuid& templateID, std::string_view name);
    void removePaletteTemplates(const std::set<Uuid>& templateIDs);
    // Stores copies under new ids and free names, their paths moved to this user's home folder.
    // Refuses them all (Cocoa fileWriteOutOfSpace, a sentence for the user) when the settings would
    // then be larger than their storage can read back.
    Expected<std::vector<PaletteTemplate>, Error> importPaletteTemplates(const std::vector<PaletteTemplate>& templates);
    std::set<CustomIconAssetReference> referencedCustomIconAssets() const;

private:
    // Template changes are written at once.
    void writeTemplatesNow();
    // Why storing `added` beside the settings would make them larger than their storage reads back,
    // or nothing (their stored forms then kept for the write that stores them).
    std::optional<Error> keepsSettingsReadable(const std::vector<PaletteTemplate>& added);

    StoreCore& core_;
    ObservedDomains& domains_;
    HomeFolder homeFolder_;
};

} // namespace zelmar
