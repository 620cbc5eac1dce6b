#pragma once

// The stored form of PaletteSettings, from one table per group of settings. A row holds a
// setting's stored key, its default, its range and how each record reads it:
//
// - a palette repairs what it cannot read: a missing or unreadable value takes the default,
//   silently or with "Could not decode <key> for palette <id>: <error>" as the row says; the
//   auto-hide timings repair as decodeAutoHideTiming does; lists and dictionaries read element by
//   element, and the elements they could not read are kept aside (PaletteRetainedStoredValues)
//   and written back in place;
// - a template fails on what it cannot read, except where its row makes a value optional (a
//   missing one takes the default) or lenient (an unreadable one takes the default with an
//   "ignored optional field" line labelled "PaletteTemplateSettings.<key>").
//
// A value read, and a template's value taken into a new palette, is brought into its row's range.
// Each group is written and read in its rows' order; the records choose the order of the groups,
// which decides the order of keys in the stored form and of lines and errors while reading.

#include <string_view>
#include <utility>

#include "foundation/coding/keyed_decoder.h"
#include "foundation/coding/keyed_encoder.h"
#include "foundation/logging/loggers.h"
#include "foundation/uuid.h"
#include "model/palettes/palette_retained_stored_values.h"
#include "model/palettes/palette_settings.h"
#include "model/placement/stored_field_reading.h"

namespace zelmar {

enum class PaletteSettingsGroup {
    displayVariation,
    anchorAndVisibility,
    dockConflicts,
    layering,
    menusAndAppearance,
    minimizedWindows,
    runningApplications,
    clickActions,
    items,
};

// Every group, in the order of the stored form.
inline constexpr PaletteSettingsGroup kPaletteSettingsGroupsInStoredOrder[] = {
    PaletteSettingsGroup::displayVariation,
    PaletteSettingsGroup::anchorAndVisibility,
    PaletteSettingsGroup::dockConflicts,
    PaletteSettingsGroup::layering,
    PaletteSettingsGroup::menusAndAppearance,
    PaletteSettingsGroup::minimizedWindows,
    PaletteSettingsGroup::runningApplications,
    PaletteSettingsGroup::clickActions,
    PaletteSettingsGroup::items};

void assignDefaultSettings(PaletteSettings& settings);
// Brings every setting that has a range into it.
void bringSettingsIntoRange(PaletteSettings& settings);

// Writes the settings of `group`. A palette passes the elements it kept aside, to be put back.
void encodeSettings(PaletteSettingsGroup group, const PaletteSettings& settings, KeyedEncoder& encoder,
                    const PaletteRetainedStoredValues* retained = nullptr);
// Reads the settings of `group` as the palette `paletteID` does, never failing.
void decodePaletteSettings(PaletteSettingsGroup group, const KeyedDecoder& decoder, PaletteSettings& settings,
                           PaletteRetainedStoredValues& retained, const Uuid& paletteID);
// Reads the settings of `group` as a template does; throws DecodingError as its rows say.
void decodeTemplateSettings(PaletteSettingsGroup group, const KeyedDecoder& decoder, PaletteSettings& settings);

// One value of the palette `paletteID`, read as a palette reads its logged settings: a missing
// value takes `fallback` silently, an unreadable one takes it with a line naming key and palette.
template <typename T>
T decodePaletteValue(const KeyedDecoder& decoder, std::string_view key, T fallback, const Uuid& paletteID) {
    auto read = readField<T>(decoder, key);
    if (!read) {
        Loggers::storage.error("Could not decode %{public}s for palette %{public}s: %{public}@", key,
                               paletteID.uuidString(), read.error());
        return fallback;
    }
    return read->has_value() ? std::move(**read) : std::move(fallback);
}

} // namespace zelmar
