/*
 * Reads, writes, defaults and range-limits the fields of PaletteSettings from static tables, where
 * each row ties a stored key to a member pointer, a default and one reading rule per kind of
 * record. forEachSetting walks the rows of one group and forEverySetting walks all groups; the
 * public functions at the end each hand one of them a small visitor. Both readers finish a row by
 * applying its range. Elements a palette cannot read go into the retained record, and write puts
 * them back when that record is passed in. Rows are handled one by one, so limits that depend on
 * another field, such as sections on items, must be applied after the groups are read.
 */
#include "model/palettes/palette_settings_coding.h"

#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "model/applications/fixed_application_positions.h"
#include "model/palettes/lenient_collections.h"
#include "model/placement/auto_hide_timing.h"
#include "model/placement/stored_field_reading.h"

namespace zelmar {

namespace {

using S = PaletteSettings;
using Retained = PaletteRetainedStoredValues;

// How a palette reads a setting. It never fails.
enum class Palette {
    silent,      // a missing or unreadable value takes the default without a line
    logged,      // an unreadable value takes the default with a line naming the key and the palette
    timing,      // as decodeAutoHideTiming reads
    elementwise, // element by element; each unreadable element is skipped with a line and kept aside
    // a dictionary element by element as `elementwise`; any other value as `logged`, so that one bad
    // entry costs only itself
    loggedElementwise,
};

// How a template reads a setting.
enum class Template {
    required, // a missing or unreadable value fails the template
    optional, // a missing value takes the default; an unreadable one fails the template
    lenient,  // a missing or unreadable value takes the default, an unreadable one with a line
    timing,   // as decodeAutoHideTiming reads
    // a dictionary element by element, each unreadable entry skipped with a line; any other value
    // as `lenient`
    lenientElementwise,
};

// The element type a palette names when it skips an unreadable element; only lists and
// dictionaries of these are read element by element.
template <typename E> constexpr std::string_view kElementTypeName = {};
// Besides labelling log lines, a name here switches element-by-element reading on for its type. A
// list of a type without a name does not satisfy kReadsElementwise, and elementwiseRow then
// refuses to compile.
template <> constexpr std::string_view kElementTypeName<std::string> = "String";
template <> constexpr std::string_view kElementTypeName<std::int64_t> = "Int";
template <> constexpr std::string_view kElementTypeName<PaletteItem> = "PaletteItem";
template <> constexpr std::string_view kElementTypeName<SavedApplicationDescriptor> = "SavedApplicationDescriptor";

// Stays false for scalars, enumerations and records, which compiles the element-by-element
// branches out of the readers and of write for those types.
template <typename T> constexpr bool kReadsElementwise = false;
template <typename E> constexpr bool kReadsElementwise<std::vector<E>> = !kElementTypeName<E>.empty();
template <typename E> constexpr bool kReadsElementwise<SharedVector<E>> = kReadsElementwise<std::vector<E>>;
// Only dictionaries with string keys qualify, and it is the value type, not the key type, that
// needs a name.
template <typename V> constexpr bool kReadsElementwise<std::map<std::string, V>> = !kElementTypeName<V>.empty();

// Dictionaries keep unreadable entries and lists keep unreadable elements. Scalar types also
// resolve to RetainedElements, but only so that the row type is well formed; their keptAside
// pointer stays null.
template <typename T>
using KeptAside = std::conditional_t<coding_detail::IsMap<T>::value, RetainedEntries, RetainedElements>;

// One row of a settings table.
template <typename T> struct Setting {
    std::string_view key;
    // Points into PaletteSettings even for fields inherited from RunningApplicationClaims, so that
    // every visitor can use the same settings.*member access.
    T S::*member;
    T defaultValue;
    // The mode has to suit T. Timing acts only on 64-bit integers and the two element-by-element
    // modes only on types that satisfy kReadsElementwise; with another type the matching branch
    // compiles to nothing and the field keeps its value.
    Palette onPalette;
    Template inTemplate;
    // Brings a value into range after reading, and when a template's value goes into a palette.
    T (*range)(T) = nullptr;
    // Where a palette keeps the elements it could not read.
    KeptAside<T> Retained::*keptAside = nullptr;

    // Returns a changed copy, so a range can be chained onto a row inside the table's initializer.
    // The range is a plain function pointer, so a lambda passed here must not capture anything.
    Setting within(T (*rangeOf)(T)) const {
        Setting ranged = *this;
        ranged.range = rangeOf;
        return ranged;
    }
};

// Owner is deduced separately because a pointer to an inherited field names the base class, as
// with runningApplicationPositions. The type_identity_t keeps the default out of deduction: the
// literal 1 for a 64-bit section, or std::nullopt for an optional, converts to T instead of
// clashing with the member's type.
template <typename T, typename Owner>
Setting<T> row(std::string_view key, T Owner::*member, std::type_identity_t<T> defaultValue, Palette onPalette,
               Template inTemplate) {
    // The cast from a base-class member pointer to one of PaletteSettings is implicit in the
    // language; spelling it out changes nothing for fields declared in PaletteSettings itself.
    return {key, static_cast<T S::*>(member), std::move(defaultValue), onPalette, inTemplate};
}

// A list or dictionary a palette reads element by element and a template requires.
template <typename T, typename Owner>
Setting<T> elementwiseRow(std::string_view key, T Owner::*member, KeptAside<T> Retained::*keptAside) {
    static_assert(kReadsElementwise<T>);
    // The empty default serves assignDefaultSettings. Neither elementwise on a palette nor
    // required in a template consults it while reading.
    Setting<T> setting = row(key, member, T{}, Palette::elementwise, Template::required);
    setting.keptAside = keptAside;
    return setting;
}

// A dictionary a palette and a template read entry by entry when it is one, and as a whole value
// (logged and defaulted when unreadable) when it is not.
template <typename T, typename Owner>
Setting<T> entrywiseRow(std::string_view key, T Owner::*member, KeptAside<T> Retained::*keptAside) {
    // Builds on elementwiseRow for its compile-time check and its keptAside pointer, then replaces
    // both reading modes. Here the empty default does get used, when the stored value is missing
    // or is not a dictionary.
    Setting<T> setting = elementwiseRow(key, member, keptAside);
    setting.onPalette = Palette::loggedElementwise;
    setting.inTemplate = Template::lenientElementwise;
    return setting;
}

// An auto-hide timing in milliseconds: below 1 means none.
Setting<std::int64_t> timingRow(std::string_view key, std::int64_t S::*member) {
    // For example, -5 and 0 both become 0, while 1 and 250 stay as they are. The default of 0
    // therefore already lies in range.
    return row(key, member, 0, Palette::timing, Template::timing).within([](std::int64_t milliseconds) {
        return milliseconds >= 1 ? milliseconds : std::int64_t{0};
    });
}

// Gives the normalization the by-value form T (*)(T) that Setting::range stores.
ApplicationPositions fixedPositionsRange(ApplicationPositions positions) {
    return normalizedFixedApplicationPositions(positions);
}

// The tables. A row's order is the order of its key in the stored form.

const auto& displayVariationSettings() {
    // A tuple is needed because each row is typed by its field. The static local is built once, on
    // first use, and later calls return a reference to the same table, so rows must not depend on
    // anything that changes at run time.
    static const auto table = std::tuple{
        row("varyByDisplay", &S::varyByDisplay, defaultVaryingAttributes(), Palette::logged, Template::required),
    };
    return table;
}

// The two timings sit among silent rows but carry their own reading mode on both sides, so a
// template does not fail here through the required rule when a timing is missing.
const auto& anchorAndVisibilitySettings() {
    static const auto table = std::tuple{
        row("anchor", &S::anchor, PaletteGrowthAnchor::center, Palette::silent, Template::required),
        row("visibility", &S::visibility, PaletteVisibility::show, Palette::silent, Template::required),
        timingRow("autoHideDelayMilliseconds", &S::autoHideDelayMilliseconds),
        timingRow("autoHideAnimationMilliseconds", &S::autoHideAnimationMilliseconds),
    };
    return table;
}

// The same bad value has opposite outcomes: an unreadable dockConflictTrigger gives a palette
// sameDisplayEdge and a log line, but makes a template fail.
const auto& dockConflictSettings() {
    static const auto table = std::tuple{
        row("dockConflictBehavior", &S::dockConflictBehavior, PaletteDockConflictBehavior::none, Palette::logged,
            Template::required),
        row("dockConflictTrigger", &S::dockConflictTrigger, PaletteDockConflictTrigger::sameDisplayEdge,
            Palette::logged, Template::required),
        row("ignorePaletteConflict", &S::ignorePaletteConflict, false, Palette::logged, Template::required),
    };
    return table;
}

// reserveSpaceInMacOS is the one optional row of this group: a template stored without it reads as
// false, while one without layer or hideDuringGameMode fails.
const auto& layeringSettings() {
    static const auto table = std::tuple{
        row("layer", &S::layer, PaletteLayer::floating, Palette::silent, Template::required),
        row("hideDuringGameMode", &S::hideDuringGameMode, true, Palette::logged, Template::required),
        row("reserveSpaceInMacOS", &S::reserveSpaceInMacOS, false, Palette::logged, Template::optional),
    };
    return table;
}

// The appearance is read as one value, so on a palette a failure to decode it replaces the whole
// appearance with the default, without a line.
const auto& menusAndAppearanceSettings() {
    static const auto table = std::tuple{
        row("itemContextMenuIncludesPaletteSettings", &S::itemContextMenuIncludesPaletteSettings, true, Palette::silent,
            Template::required),
        row("itemContextMenuIncludesRemoveOutsideEditMode", &S::itemContextMenuIncludesRemoveOutsideEditMode, true,
            Palette::silent, Template::required),
        row("appearance", &S::appearance, PaletteAppearance{}, Palette::silent, Template::required),
    };
    return table;
}

// All rows are optional for templates, so a template holding none of these keys still reads. An
// unreadable value among them does fail it.
const auto& minimizedWindowSettings() {
    static const auto table = std::tuple{
        row("showsMinimizedWindows", &S::showsMinimizedWindows, false, Palette::logged, Template::optional),
        row("animatesMinimizedWindows", &S::animatesMinimizedWindows, true, Palette::logged, Template::optional),
        row("minimizedWindowAnimation", &S::minimizedWindowAnimation, std::nullopt, Palette::logged,
            Template::optional),
        // Kept within the sections of the items by each record, once the items are read.
        row("minimizedWindowSection", &S::minimizedWindowSection, std::nullopt, Palette::logged, Template::optional),
    };
    return table;
}

// The order matters beyond the stored form: a template stops at the first row it cannot read, so
// moving a row changes which key a failure names. The claim metadata and the deferred exclusions
// are the rows that do not fail a template.
const auto& runningApplicationSettings() {
    static const auto table = std::tuple{
        row("includesRunningApplications", &S::includesRunningApplications, false, Palette::silent, Template::required),
        row("hideKeepInPaletteContextMenuItem", &S::hideKeepInPaletteContextMenuItem, false, Palette::silent,
            Template::required),
        // A palette keeps it within the sections of its items; a template keeps what it stored.
        row("runningApplicationSection", &S::runningApplicationSection, 1, Palette::silent, Template::required),
        row("runningApplicationSortOrder", &S::runningApplicationSortOrder, RunningApplicationSortOrder::name,
            Palette::silent, Template::required),
        row("reversesRunningApplicationSortOrder", &S::reversesRunningApplicationSortOrder, false, Palette::silent,
            Template::required),
        row("runningApplicationLayoutStartPosition", &S::runningApplicationLayoutStartPosition, 1, Palette::silent,
            Template::required)
            .within(normalizedApplicationLayoutDirection),
        row("collapsesGapsAroundCustomOrderedApplications", &S::collapsesGapsAroundCustomOrderedApplications, false,
            Palette::silent, Template::required),
        elementwiseRow("runningApplicationPositions", &S::runningApplicationPositions,
                       &Retained::runningApplicationPositions)
            .within(fixedPositionsRange),
        entrywiseRow("runningApplicationClaimMetadata", &S::runningApplicationClaimMetadata,
                     &Retained::runningApplicationClaimMetadata),
        row("deferredRunningApplicationClaimExclusions", &S::deferredRunningApplicationClaimExclusions,
            ClaimExclusions{}, Palette::logged, Template::lenient),
        row("showsRunningApplicationIndicators", &S::showsRunningApplicationIndicators, true, Palette::silent,
            Template::required),
        row("showsRunningApplicationNotificationBadges", &S::showsRunningApplicationNotificationBadges, true,
            Palette::silent, Template::required),
        // A palette drops empty and repeated bundle identifiers from its lists after reading.
        elementwiseRow("hideNotificationBadgesForBundleIdentifiers", &S::hideNotificationBadgesForBundleIdentifiers,
                       &Retained::hideNotificationBadgesForBundleIdentifiers),
        row("showsHandoffActivities", &S::showsHandoffActivities, false, Palette::silent, Template::required),
        row("showAppsRunningInBackground", &S::showAppsRunningInBackground, true, Palette::logged, Template::required),
    };
    return table;
}

// folderContentsStyle is lenient, so a template with an unreadable style falls back to list,
// whereas an unreadable folderClickAction fails the template even though a missing one does not.
const auto& clickActionSettings() {
    using Folder = FolderClickAction;
    using Application = RunningApplicationClickAction;
    static const auto table = std::tuple{
        row("folderContentsStyle", &S::folderContentsStyle, FolderContentsStyle::list, Palette::logged,
            Template::lenient),
        row("folderClickAction", &S::folderClickAction, Folder::showContents, Palette::logged, Template::optional),
        row("folderRightClickAction", &S::folderRightClickAction, Folder::contextMenu, Palette::logged,
            Template::optional),
        row("folderShiftClickAction", &S::folderShiftClickAction, Folder::doNothing, Palette::logged,
            Template::optional),
        row("folderOptionClickAction", &S::folderOptionClickAction, Folder::doNothing, Palette::logged,
            Template::optional),
        row("folderCommandClickAction", &S::folderCommandClickAction, Folder::revealInFinder, Palette::logged,
            Template::optional),
        row("folderCommandOptionClickAction", &S::folderCommandOptionClickAction, Folder::openInFinder, Palette::logged,
            Template::optional),
        row("runningApplicationDisplayScope", &S::runningApplicationDisplayScope, RunningApplicationDisplayScope::all,
            Palette::silent, Template::required),
        row("runningApplicationClickAction", &S::runningApplicationClickAction, Application::showAllWindows,
            Palette::silent, Template::required),
        row("runningApplicationShiftClickAction", &S::runningApplicationShiftClickAction, Application::activate,
            Palette::silent, Template::required),
        row("runningApplicationCommandClickAction", &S::runningApplicationCommandClickAction,
            Application::revealInFinder, Palette::silent, Template::required),
        // A palette keeps only hideOthers, reading any other action as hidePrevious.
        row("runningApplicationOptionModifierAction", &S::runningApplicationOptionModifierAction,
            Application::hidePrevious, Palette::silent, Template::required),
        row("runningApplicationFilterMode", &S::runningApplicationFilterMode, RunningApplicationFilterMode::exclude,
            Palette::silent, Template::required),
        elementwiseRow("includedRunningApplicationBundleIdentifiers", &S::includedRunningApplicationBundleIdentifiers,
                       &Retained::includedRunningApplicationBundleIdentifiers),
        elementwiseRow("excludedRunningApplicationBundleIdentifiers", &S::excludedRunningApplicationBundleIdentifiers,
                       &Retained::excludedRunningApplicationBundleIdentifiers),
    };
    return table;
}

// This group comes last in the stored order. The number of sections is known only once it has been
// read, so section values read earlier cannot be limited before then.
const auto& itemSettings() {
    // A palette drops the items that repeat an earlier item's identifier after reading.
    static const auto table = std::tuple{
        elementwiseRow("items", &S::items, &Retained::items),
    };
    return table;
}

// Calls `visit` with each row of `group`, in order.
template <typename Visit> void forEachSetting(PaletteSettingsGroup group, Visit&& visit) {
    // The fold over the comma operator runs strictly left to right, which is what makes table
    // order the order of keys, log lines and errors. An exception from the visitor skips the
    // remaining rows.
    const auto visitRows = [&](const auto& table) {
        std::apply([&](const auto&... rows) { (visit(rows), ...); }, table);
    };
    // There is no default case, so a group added to the enumeration needs its own case here;
    // without one its rows would be visited by nobody.
    switch (group) {
    case PaletteSettingsGroup::displayVariation:
        return visitRows(displayVariationSettings());
    case PaletteSettingsGroup::anchorAndVisibility:
        return visitRows(anchorAndVisibilitySettings());
    case PaletteSettingsGroup::dockConflicts:
        return visitRows(dockConflictSettings());
    case PaletteSettingsGroup::layering:
        return visitRows(layeringSettings());
    case PaletteSettingsGroup::menusAndAppearance:
        return visitRows(menusAndAppearanceSettings());
    case PaletteSettingsGroup::minimizedWindows:
        return visitRows(minimizedWindowSettings());
    case PaletteSettingsGroup::runningApplications:
        return visitRows(runningApplicationSettings());
    case PaletteSettingsGroup::clickActions:
        return visitRows(clickActionSettings());
    case PaletteSettingsGroup::items:
        return visitRows(itemSettings());
    }
}

template <typename Visit> void forEverySetting(Visit&& visit) {
    // The visitor is passed on as an lvalue because it is called again for each group. A group
    // left out of this array would get neither defaults nor ranges from the functions that visit
    // every setting.
    for (const PaletteSettingsGroup group : kPaletteSettingsGroupsInStoredOrder) {
        forEachSetting(group, visit);
    }
}

// The value is moved out and replaced by the result, so a range function must return the complete
// value, not just a correction. Rows without a range leave the field untouched.
template <typename T> void bringIntoRange(const Setting<T>& setting, PaletteSettings& settings) {
    if (setting.range) {
        settings.*setting.member = setting.range(std::move(settings.*setting.member));
    }
}

// Also false when the key is absent. The callers then read the value as a whole, which turns a
// missing key into the default.
bool isDictionary(const KeyedDecoder& decoder, std::string_view key) {
    const PlistValue* value = decoder.rawValue(key);
    return value && value->asDictionary();
}

// T is named by the caller. The kept-aside container is overwritten, not appended to, so it
// describes this reading alone.
template <typename T> T readElementwise(const KeyedDecoder& decoder, std::string_view key, KeptAside<T>& keptAside) {
    if constexpr (coding_detail::IsMap<T>::value) {
        using Value = typename T::mapped_type;
        // The key function accepts each key as it stands, so an entry is skipped because of its
        // value and not its key. Of two positions where one does not read as an Int, the readable
        // one is returned and the other is kept aside.
        auto read = decodeEntriesSkippingUnreadable<std::string, Value>(
            decoder, key, kElementTypeName<Value>, [](const std::string& entryKey) { return std::optional(entryKey); });
        keptAside = std::move(read.unreadable);
        return std::move(read.entries);
    } else {
        using Element = typename T::value_type;
        auto read = decodeElementsSkippingUnreadable<Element>(decoder, key, kElementTypeName<Element>);
        keptAside = std::move(read.unreadable);
        return std::move(read.elements);
    }
}

template <typename T>
void readOnPalette(const Setting<T>& setting, const KeyedDecoder& decoder, PaletteSettings& settings,
                   Retained& retained, const Uuid& paletteID) {
    T& value = settings.*setting.member;
    switch (setting.onPalette) {
    case Palette::silent:
        value = readFieldOr(decoder, setting.key, setting.defaultValue);
        break;
    case Palette::logged:
        value = decodePaletteValue(decoder, setting.key, setting.defaultValue, paletteID);
        break;
    case Palette::timing:
        // The whole switch is compiled for every T, so this check keeps the integer result from
        // being assigned to lists or enumerations. The row's default is not passed on; the timing
        // reader chooses the fallback itself.
        if constexpr (std::is_same_v<T, std::int64_t>) {
            value = decodeAutoHideTiming(setting.key, decoder);
        }
        break;
    case Palette::elementwise:
        // Rows in this mode must be made by elementwiseRow or entrywiseRow, because keptAside is
        // dereferenced here without a null check.
        if constexpr (kReadsElementwise<T>) {
            value = readElementwise<T>(decoder, setting.key, retained.*setting.keptAside);
        }
        break;
    case Palette::loggedElementwise:
        if constexpr (kReadsElementwise<T>) {
            // A dictionary with one bad entry loses only that entry. An array stored under the key
            // gives the default with a line, and a missing key gives the default without one.
            if (isDictionary(decoder, setting.key)) {
                value = readElementwise<T>(decoder, setting.key, retained.*setting.keptAside);
            } else {
                value = decodePaletteValue(decoder, setting.key, setting.defaultValue, paletteID);
            }
        }
        break;
    }
    // Runs after every mode, so defaults pass through the range too.
    bringIntoRange(setting, settings);
}

template <typename T> void readInTemplate(const Setting<T>& setting, const KeyedDecoder& decoder, S& settings) {
    T& value = settings.*setting.member;
    switch (setting.inTemplate) {
    case Template::required:
        // A failure propagates to the caller at once, with the rows before this one already
        // written into settings.
        value = decoder.decode<T>(setting.key);
        break;
    case Template::optional:
        // Only absence reaches value_or; an unreadable value throws before it.
        value = decoder.decodeIfPresent<T>(setting.key).value_or(setting.defaultValue);
        break;
    case Template::lenientElementwise:
        // The break inside ends the whole switch, so only a value that is not a dictionary, or a
        // type that is not read by elements, goes on to the lenient reading below.
        if constexpr (kReadsElementwise<T>) {
            if (isDictionary(decoder, setting.key)) {
                KeptAside<T> dropped; // a template is rewritten from what it read
                value = readElementwise<T>(decoder, setting.key, dropped);
                break;
            }
        }
        [[fallthrough]];
    case Template::lenient:
        // The label names the record and the key, so that the logged line tells which template
        // field was ignored.
        value =
            decoder.decodeOptionalIgnoringErrors<T>(setting.key, "PaletteTemplateSettings." + std::string(setting.key))
                .value_or(setting.defaultValue);
        break;
    case Template::timing:
        if constexpr (std::is_same_v<T, std::int64_t>) {
            value = decodeAutoHideTiming(setting.key, decoder);
        }
        break;
    }
    // Reached only when the read did not throw. Sections have no range in the tables, so they
    // leave here as stored.
    bringIntoRange(setting, settings);
}

template <typename T>
void write(const Setting<T>& setting, const PaletteSettings& settings, KeyedEncoder& encoder,
           const Retained* retained) {
    const T& value = settings.*setting.member;
    if constexpr (kReadsElementwise<T>) {
        // Both checks matter: templates pass no retained record, and a list row made with plain
        // row() has no place for kept elements. Either case falls through to an ordinary encode.
        if (retained && setting.keptAside) {
            encodeRestoringRetained(encoder, setting.key, value, retained->*setting.keptAside);
            return;
        }
    }
    // The encoder is called even for a value equal to its default, so required template rows find
    // their keys again.
    encoder.encode(setting.key, value);
}

} // namespace

// Depends on the tables being complete: a field of PaletteSettings without a row is not assigned
// here, and its scalars have no initializer in the struct.
void assignDefaultSettings(PaletteSettings& settings) {
    forEverySetting([&](const auto& setting) { settings.*setting.member = setting.defaultValue; });
}

// Applies the same functions as reading does: timings below 1 become 0, and the layout start
// position and fixed positions are normalized. Applied to settings that came from a palette, it
// repeats work already done.
void bringSettingsIntoRange(PaletteSettings& settings) {
    forEverySetting([&](const auto& setting) { bringIntoRange(setting, settings); });
}

void encodeSettings(PaletteSettingsGroup group, const PaletteSettings& settings, KeyedEncoder& encoder,
                    const PaletteRetainedStoredValues* retained) {
    forEachSetting(group, [&](const auto& setting) { write(setting, settings, encoder, retained); });
}

// Rows assign their fields directly, bypassing the setters of PaletteSettings, so the caller has
// to restore the invariants between fields afterwards.
void decodePaletteSettings(PaletteSettingsGroup group, const KeyedDecoder& decoder, PaletteSettings& settings,
                           PaletteRetainedStoredValues& retained, const Uuid& paletteID) {
    forEachSetting(group, [&](const auto& setting) { readOnPalette(setting, decoder, settings, retained, paletteID); });
}

// On an exception, settings holds a mix of newly read and earlier values, so it should be
// discarded.
void decodeTemplateSettings(PaletteSettingsGroup group, const KeyedDecoder& decoder, PaletteSettings& settings) {
    forEachSetting(group, [&](const auto& setting) { readInTemplate(setting, decoder, settings); });
}

} // namespace zelmar
