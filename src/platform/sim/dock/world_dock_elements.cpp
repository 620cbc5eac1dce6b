/*
 * Turns the Dock's tiles into a flat list of Item descriptions and compares it with the list last
 * shown, then either patches attributes in place or destroys and recreates the elements. Both
 * start and the Dock's changed signal lead to sync, which makes that choice. While a Dock is
 * running, items_[i] is the element for shown_[i], and update and rebuild both depend on that
 * pairing. items_ may be longer than shown_, because extra items are appended to it alone.
 */
#include "platform/sim/dock/world_dock_elements.h"

#include "platform/sim/dock/world_dock.h"
#include "platform/sim/windows/world_accessibility.h"
#include "platform/sim/world.h"

#include "foundation/url.h"

namespace zelmar::platform::sim {
namespace {

constexpr std::string_view kListRole = "AXList";
constexpr std::string_view kDockItemRole = "AXDockItem";

// The minimized window case leaves the switch for the last return, so every path returns a value.
// With no default, a compiler that checks enum switches can point out a kind added later.
std::string subroleOf(DockTile::Kind kind) {
    switch (kind) {
    case DockTile::Kind::application:
        return "AXApplicationDockItem";
    case DockTile::Kind::separator:
        return "AXSeparatorDockItem";
    case DockTile::Kind::trash:
        return "AXTrashDockItem";
    case DockTile::Kind::minimizedWindow:
        break;
    }
    return "AXMinimizedWindowDockItem";
}

std::string roleDescriptionOf(const std::string& subrole) {
    return subrole == "AXHandoffDockItem" ? "Handoff Dock item" : "Dock item";
}

} // namespace

WorldDockElements::WorldDockElements(World& world) : world_(world) {}

void WorldDockElements::start() {
    // Drops the connections of an earlier start, so that a second call does not handle each change
    // twice.
    connections_.clear();
    connections_ += world_.dock().changed().connect([this] { sync(); });
    connections_ +=
        world_.accessibility().actionPerformed().connect([this](const AXElement& element, const std::string& action) {
            if (handoff_ && element == *handoff_ && action == kAXPressAction) {
                world_.dock().pressHandoffItem();
            }
        });
    sync();
}

// The key is what identifies an entry from one sync to the next, while title and status label may
// change under the same key. Only a change in the keys or their order forces new elements.
std::vector<WorldDockElements::Item> WorldDockElements::wantedItems() const {
    std::vector<Item> wanted;
    for (const DockTile& tile : world_.dock().tiles()) {
        Item item;
        item.subrole = subroleOf(tile.kind);
        item.title = tile.label;
        item.statusLabel = tile.statusLabel;
        switch (tile.kind) {
        case DockTile::Kind::application:
            item.key = "application " + tile.bundleIdentifier;
            if (tile.bundlePath) {
                item.url = Url::fileURL(tile.bundlePath->string(), DirectoryHint::isDirectory).absoluteString();
            }
            item.actions = {std::string(kAXPressAction), std::string(kAXShowMenuAction)};
            break;
        case DockTile::Kind::minimizedWindow:
            // The window's number keeps two minimized windows with the same title apart.
            item.key = "window " + std::to_string(tile.window);
            break;
        default:
            item.key = item.subrole;
            break;
        }
        wanted.push_back(std::move(item));
    }
    if (const std::optional<SimHandoffItem>& handoff = world_.dock().handoffItem()) {
        // The fields follow the order of Item's declaration. rebuild looks for the key "handoff",
        // which no tile can have: the other keys begin with "application ", "window " or "AX".
        wanted.push_back(Item{"handoff",
                              "AXHandoffDockItem",
                              handoff->title,
                              std::nullopt,
                              handoff->deviceLabel,
                              {std::string(kAXPressAction)}});
    }
    return wanted;
}

void WorldDockElements::sync() {
    const Pid pid = world_.dock().pid();
    std::vector<Item> wanted = wantedItems();
    // The size test comes first and keeps shown_[index] in range below. Keys are compared by
    // position, so tiles A, B, Trash becoming B, A, Trash differ at index 0 and cause a rebuild.
    bool sameTiles = pid == pid_ && wanted.size() == shown_.size();
    for (std::size_t index = 0; sameTiles && index < wanted.size(); ++index) {
        sameTiles = wanted[index].key == shown_[index].key;
    }
    if (sameTiles) {
        update(wanted);
    } else {
        rebuild(pid, std::move(wanted));
    }
}

void WorldDockElements::update(const std::vector<Item>& wanted) {
    WorldAccessibility& accessibility = world_.accessibility();
    for (std::size_t index = 0; index < wanted.size(); ++index) {
        const Item& now = wanted[index];
        Item& was = shown_[index];
        if (now.title != was.title) {
            // The attribute is replaced before the notification goes out, so an observer that
            // reads the title in response gets the new one.
            accessibility.replaceAddedAttribute(items_[index], std::string(kAXTitleAttribute), now.title);
            accessibility.emit(items_[index], kAXTitleChangedNotification);
        }
        if (now.statusLabel != was.statusLabel) {
            std::optional<AXValue> label;
            // An empty label is passed on as no value, in line with rebuild, which leaves the
            // attribute out for an empty label.
            if (!now.statusLabel.empty()) {
                label = now.statusLabel;
            }
            accessibility.replaceAddedAttribute(items_[index], std::string(kAXStatusLabelAttribute), label);
            accessibility.emit(items_[index], kAXValueChangedNotification);
        }
        // Without this, the next sync would find the same difference and announce it again.
        was = now;
    }
}

void WorldDockElements::rebuild(Pid pid, std::vector<Item> wanted) {
    destroyAll();
    // Recorded even when the pid is 0, so that the sync after a Dock has started sees another pid
    // and builds the tree.
    pid_ = pid;
    shown_ = std::move(wanted);
    if (pid_ == 0) {
        return;
    }
    WorldAccessibility& accessibility = world_.accessibility();
    const AXElement application{pid_, 0};
    // The list has to exist before the items, since each of them names it as its parent.
    list_ = accessibility.addElement(pid_, application, {{std::string(kAXRoleAttribute), std::string(kListRole)}});
    for (const Item& item : shown_) {
        std::map<std::string, AXValue, std::less<>> attributes{
            {std::string(kAXRoleAttribute), std::string(kDockItemRole)},
            {std::string(kAXSubroleAttribute), item.subrole},
            {std::string(kAXRoleDescriptionAttribute), roleDescriptionOf(item.subrole)},
            {std::string(kAXTitleAttribute), item.title},
        };
        if (item.url) {
            attributes.emplace(std::string(kAXURLAttribute), AXURL{*item.url});
        }
        if (!item.statusLabel.empty()) {
            attributes.emplace(std::string(kAXStatusLabelAttribute), item.statusLabel);
        }
        const AXElement element = accessibility.addElement(pid_, *list_, std::move(attributes), item.actions);
        items_.push_back(element);
        if (item.key == "handoff") {
            handoff_ = element;
        }
    }
    // Sent once the list and all items are in place, so an observer that walks the tree in
    // response finds it whole.
    accessibility.emit(application, kAXCreatedNotification);
}

// These elements get no entry in shown_, so sync does not count them. With 5 tiles and 1000
// extras, items_ holds 1005 elements and update still touches only the first 5.
void WorldDockElements::addExtraItems(std::size_t count) {
    if (!list_) {
        return;
    }
    for (std::size_t index = 0; index < count; ++index) {
        items_.push_back(world_.accessibility().addElement(
            pid_, *list_, {{std::string(kAXRoleAttribute), std::string(kDockItemRole)}}));
    }
}

// Items go before the list that holds them. The Handoff item is also in items_, so handoff_ needs
// only a reset and not a second destroy.
void WorldDockElements::destroyAll() {
    WorldAccessibility& accessibility = world_.accessibility();
    for (const AXElement& item : items_) {
        accessibility.destroy(item);
    }
    if (list_) {
        accessibility.destroy(*list_);
    }
    items_.clear();
    list_.reset();
    handoff_.reset();
}

} // namespace zelmar::platform::sim
