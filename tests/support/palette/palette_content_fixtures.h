/*
 * Values are built up in layers: a pinned item is resolved, the resolved item is wrapped in a
 * cell, and the cell's id comes from the item, application or window it holds. The naming
 * functions go the other way and reduce cells to short strings, so a test can compare a whole
 * layout with a list of names. The helpers share no state and can be called in any order; identity
 * rests on the numbers and identifiers a test passes in.
 */
#pragma once

// Pinned items, resolved items, running applications and cells for content layout tests, with
// short readable names: a cell's name is its pinned item's last path component ("A"), "|" for a
// divider, "_" for a spacer, "Trash", "Shortcut", "run:<name>" for a running application without
// pinned item, "saved:<bundle identifier>", "handoff" and "window:<title>".

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "foundation/uuid.h"
#include "model/applications/running_application_descriptor.h"
#include "model/items/palette_item.h"
#include "model/items/resolved_item.h"
#include "model/palettes/cells/palette_presentation_item.h"
#include "support/uuids.h"

namespace zelmar {

// Lets test failures name cells readably.
inline void PrintTo(const PalettePresentationItemID& id, std::ostream* stream) {
    *stream << id.description();
}

} // namespace zelmar

namespace zelmar::test_support {

using Cell = PalettePresentationItem;
using CellID = PalettePresentationItemID;
using Names = std::vector<std::string>;

// An item numbered `number` whose path ends in `name` ("/Items/<name>", ".app" added for apps).
inline PaletteItem pinnedItem(int number, PaletteItemKind kind, const std::string& name = {},
                              std::int64_t savedPosition = 1) {
    // The id depends on the number alone, so items meant to be distinct in one test need different
    // numbers even when their names differ.
    PaletteItem item = PaletteItem::makeBareItem(uuidNumber(number), kind);
    // Other kinds keep the path they were made with and ignore `name`. For an app, number 3 and
    // name "A" give "/Items/A.app".
    if (item.isFileSystemItem()) {
        item.path = "/Items/" + name + (kind == PaletteItemKind::app ? ".app" : "");
    }
    item.savedPosition = savedPosition;
    return item;
}

// Derives both the url and the display name from the item's path, so "/Items/A.app" is shown as
// "A". The bundle identifier is not derived from anything: it stays empty unless the test passes
// one.
inline ResolvedItem
resolvedItem(const PaletteItem& item, std::optional<std::string> bundleIdentifier = std::nullopt,
             ApplicationCustomizationOverride override = ApplicationCustomizationOverride::resolved()) {
    ResolvedItem resolved{item, Url::fileURL(item.path)};
    resolved.displayName = Url::fileURL(item.path).deletingPathExtension().lastPathComponent();
    resolved.applicationBundleIdentifier = std::move(bundleIdentifier);
    resolved.applicationCustomizationOverride = std::move(override);
    return resolved;
}

// A running application named `name`, launched as `launchOrdinal`, from "/Applications/<name>.app".
inline RunningApplicationDescriptor runningApplication(const std::string& bundleIdentifier,
                                                       std::int32_t processIdentifier, std::uint64_t launchOrdinal,
                                                       const std::string& name) {
    RunningApplicationDescriptor application;
    application.id.bundleIdentifier = bundleIdentifier;
    application.id.processIdentifier = processIdentifier;
    application.localizedName = name;
    application.launchOrdinal = launchOrdinal;
    application.bundleURL = Url::fileURL("/Applications/" + name + ".app", DirectoryHint::isDirectory);
    application.hasLiveProcess = true;
    return application;
}

// Takes the id from the item inside, so resolving an item differently leaves its cell's id
// unchanged. The resolved item must hold an item, because it is dereferenced here.
inline Cell fileCell(const ResolvedItem& resolved) {
    return Cell{Cell::File{resolved}, CellID::paletteItem(resolved.item->id)};
}

// Dividers and the trash wrap the item directly; every other kind becomes a file cell resolved
// without a bundle identifier. A test that needs an identifier calls `fileCell` with its own
// resolved item.
inline Cell itemCell(const PaletteItem& item) {
    if (item.kind == PaletteItemKind::divider) {
        return Cell{Cell::Divider{item}, CellID::paletteItem(item.id)};
    }
    if (item.kind == PaletteItemKind::trash) {
        return Cell{Cell::Trash{item}, CellID::paletteItem(item.id)};
    }
    return fileCell(resolvedItem(item));
}

// The cell has no backing item, which is what makes `cellName` answer "run:<name>" for it.
inline Cell runningCell(const RunningApplicationDescriptor& application) {
    return Cell{Cell::RunningApplication{application, std::nullopt}, CellID::runningApplication(application.id)};
}

// The id comes from the bundle identifier, so two saved cells of one bundle share an id whatever
// their positions.
inline Cell savedCell(const std::string& bundleIdentifier, std::optional<std::int64_t> position = std::nullopt) {
    Cell cell{Cell::SavedApplication{{bundleIdentifier, bundleIdentifier, std::nullopt}},
              CellID::applicationBundle(bundleIdentifier)};
    cell.fixedApplicationPosition = position;
    return cell;
}

// A window numbered `number` minimized into the palette.
inline Cell windowCell(std::uint32_t number, const std::string& title) {
    ZelmarVekMinimizedWindowDescriptor window;
    // The process is the same for every window made here, so the window number is what tells their
    // ids apart.
    window.id.processIdentifier = 500;
    window.id.windowID = number;
    window.title = title;
    return Cell{Cell::MinimizedWindow{window}, CellID::minimizedWindow(window.id)};
}

// The id takes no argument, so handoff cells with different names still have the same id, and
// `cellName` leaves the name out too.
inline Cell handoffCell(const std::string& name = "Notes") {
    return Cell{Cell::Handoff{{name, std::nullopt, std::nullopt, HandoffSourceDevice::iPhone, std::nullopt}},
                CellID::handoff()};
}

inline std::string cellName(const Cell& cell) {
    // A running application that has a backing item fails this test and the ones below, and so
    // reaches the last line, where it is named after its pinned item.
    if (const auto* running = std::get_if<Cell::RunningApplication>(&cell.content.value());
        running && !running->backingItem) {
        return "run:" + running->application->localizedName;
    }
    if (const auto* saved = std::get_if<Cell::SavedApplication>(&cell.content.value())) {
        return "saved:" + saved->descriptor.bundleIdentifier;
    }
    if (cell.isHandoff()) {
        return "handoff";
    }
    if (const auto* window = std::get_if<Cell::MinimizedWindow>(&cell.content.value())) {
        return "window:" + window->descriptor.title;
    }
    if (std::holds_alternative<Cell::Divider>(cell.content.value())) {
        return "|";
    }
    if (std::holds_alternative<Cell::Spacer>(cell.content.value())) {
        return "_";
    }
    if (std::holds_alternative<Cell::Trash>(cell.content.value())) {
        return "Trash";
    }
    if (std::holds_alternative<Cell::Shortcut>(cell.content.value())) {
        return "Shortcut";
    }
    // The cell must have a pinned item by now, since it is dereferenced. Folder and extension are
    // dropped: "/Items/A.app" gives "A".
    return Url::fileURL(cell.pinnedItem()->path).deletingPathExtension().lastPathComponent();
}

// Cells of `count` pinned applications "App0", "App1" … numbered from 1.
inline std::vector<Cell> applicationCells(int count) {
    std::vector<Cell> cells;
    for (int i = 0; i < count; ++i) {
        // The number runs one ahead of the name: a count of 3 uses numbers 1 to 3 for "App0" to
        // "App2", so further items beside them should be numbered from 4.
        cells.push_back(itemCell(pinnedItem(i + 1, PaletteItemKind::app, "App" + std::to_string(i))));
    }
    return cells;
}

// Keeps the order of the cells and any repeats, so comparing the result checks the sequence as
// well as the contents.
inline Names names(const std::vector<Cell>& cells) {
    Names result;
    for (const Cell& cell : cells) {
        result.push_back(cellName(cell));
    }
    return result;
}

} // namespace zelmar::test_support
