#pragma once

// PaletteTemplate: a saved palette without its identity and display binding: a name, the palette's
// settings with its items (PaletteTemplateSettings, held as LazyTemplateSettings: kept in their
// stored form until they are needed) and the customizations of those items.
//
// Stored form: "id", "name", "settings" and "itemCustomizations", always all four. "id", "name"
// and "settings" are required and a bad one fails the whole template, as does a present but
// unreadable customization list; a missing list reads as empty. The name is normalized on reading
// (trimmed, cut to 80 user-perceived characters, trimmed again) and may end up empty; the store
// repairs that with `uniqueName`.
//
// Templates are ordered by name (localized standard order, ties by identifier text). Names match
// when equal after normalization, ignoring case and diacritics. All operations are pure.
//
// PaletteTemplateExportSection groups templates under a heading for export: the palettes on every
// display, on several chosen displays, or on one display record.

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/coding/keyed_decoder.h"
#include "foundation/coding/keyed_encoder.h"
#include "foundation/uuid.h"
#include "model/customization/item_customization.h"
#include "model/templates/lazy_template_settings.h"

namespace zelmar {

inline constexpr std::size_t kPaletteTemplateNameLimit = 80;

struct PaletteTemplate {
    Uuid id;
    std::string name;
    LazyTemplateSettings settings;
    std::vector<ItemCustomization> itemCustomizations;

    // Sorts `templates` into template order.
    static void sortByName(std::vector<PaletteTemplate>& templates);
    // The first template in template order whose name matches `name`, never the one `excluding`.
    static std::optional<PaletteTemplate> existingTemplate(std::string_view name,
                                                           const std::vector<PaletteTemplate>& templates,
                                                           const std::optional<Uuid>& excluding = std::nullopt);
    static bool isNameTaken(std::string_view name, const std::vector<PaletteTemplate>& templates);
    // `name` normalized ("Palette" when nothing is left), numbered " 2", " 3", … until it matches no
    // template; never longer than 80 characters.
    static std::string uniqueName(std::string_view name, const std::vector<PaletteTemplate>& templates);
    // Two names match exactly when their keys are equal.
    static std::string nameKey(std::string_view name);
    // uniqueName against the names whose keys are `takenKeys`.
    static std::string uniqueNameAmongKeys(std::string_view name, const std::set<std::string>& takenKeys);

    // The icon assets the template's customizations use.
    std::set<CustomIconAssetReference> customIconAssetReferences() const;
    // The customizations of the template's items moved to `palette`, which was just made from these
    // settings: items pair up by position; other targets and unpaired items are left out. Decodes
    // the settings.
    std::vector<ItemCustomization> customizationsForPalette(const PaletteConfiguration& palette) const;

    static PaletteTemplate decode(KeyedDecoder& decoder);
    void encode(KeyedEncoder& encoder) const;
    bool operator==(const PaletteTemplate&) const = default;
};

struct PaletteTemplateExportSection {
    class ID {
    public:
        enum class Kind { everyDisplay, multipleDisplays, display };

        static ID everyDisplay() { return ID(Kind::everyDisplay, Uuid()); }
        static ID multipleDisplays() { return ID(Kind::multipleDisplays, Uuid()); }
        static ID display(const Uuid& displayRecordID) { return ID(Kind::display, displayRecordID); }

        Kind kind() const { return kind_; }
        // The display record of a `display` section; none for the others.
        std::optional<Uuid> displayRecordID() const {
            return kind_ == Kind::display ? std::optional(displayRecordID_) : std::nullopt;
        }

        bool operator==(const ID&) const = default;

    private:
        ID(Kind kind, const Uuid& displayRecordID) : kind_(kind), displayRecordID_(displayRecordID) {}

        Kind kind_;
        Uuid displayRecordID_;
    };

    ID id;
    std::string title;
    std::vector<PaletteTemplate> templates;

    bool operator==(const PaletteTemplateExportSection&) const = default;
};

} // namespace zelmar

template <> struct std::hash<zelmar::PaletteTemplateExportSection::ID> {
    std::size_t operator()(const zelmar::PaletteTemplateExportSection::ID& id) const noexcept {
        const auto kind = static_cast<std::size_t>(id.kind());
        const auto display = id.displayRecordID();
        return display ? kind ^ (std::hash<zelmar::Uuid>()(*display) + 0x9e3779b97f4a7c15ULL + (kind << 6)) : kind;
    }
};
