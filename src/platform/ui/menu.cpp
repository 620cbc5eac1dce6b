/*
 * Builds menu items and edits a menu's ordered list of shared items. Each edit changes the list
 * first and then goes through `notifyChange`, so observers already see the new contents. Lookups
 * scan from the front and answer the first match, or null or nothing.
 */
#include "platform/ui/menu.h"

#include <algorithm>

namespace zelmar::platform {

std::shared_ptr<MenuItem> MenuItem::make(std::string title, std::function<void()> action) {
    auto item = std::make_shared<MenuItem>();
    item->title = std::move(title);
    item->action = std::move(action);
    return item;
}

std::shared_ptr<MenuItem> MenuItem::separator() {
    auto item = std::make_shared<MenuItem>();
    item->kind = Kind::separator;
    item->enabled = false;
    return item;
}

std::shared_ptr<MenuItem> MenuItem::sectionHeader(std::string title) {
    auto item = std::make_shared<MenuItem>();
    item->kind = Kind::sectionHeader;
    item->title = std::move(title);
    item->enabled = false;
    return item;
}

std::shared_ptr<MenuItem> Menu::item(std::size_t index) const {
    return index < items_.size() ? items_[index] : nullptr;
}

std::shared_ptr<MenuItem> Menu::itemWithTag(std::int64_t tag) const {
    // Tags default to 0, so asking for 0 finds the first item whose tag was never set, separators
    // included.
    const auto found = std::find_if(items_.begin(), items_.end(), [tag](const auto& item) { return item->tag == tag; });
    return found == items_.end() ? nullptr : *found;
}

std::shared_ptr<MenuItem> Menu::itemWithTitle(std::string_view title) const {
    const auto found =
        std::find_if(items_.begin(), items_.end(), [title](const auto& item) { return item->title == title; });
    return found == items_.end() ? nullptr : *found;
}

std::optional<std::size_t> Menu::indexOf(const MenuItem& item) const {
    const auto found =
        std::find_if(items_.begin(), items_.end(), [&item](const auto& candidate) { return candidate.get() == &item; });
    if (found == items_.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(found - items_.begin());
}

MenuItem& Menu::addItem(std::shared_ptr<MenuItem> item) {
    return insertItem(std::move(item), items_.size());
}

MenuItem& Menu::insertItem(std::shared_ptr<MenuItem> item, std::size_t index) {
    // An index past the end is clamped, since an iterator beyond `end()` is undefined: index 9 in
    // a menu of 3 appends at 3.
    const auto position = items_.begin() + static_cast<std::ptrdiff_t>(std::min(index, items_.size()));
    // The reference is to the item, not to its slot in the vector, so later reallocation leaves it
    // valid as long as something still owns the item. The pointer must not be null, as it is
    // dereferenced here.
    MenuItem& inserted = **items_.insert(position, std::move(item));
    notifyChange();
    return inserted;
}

void Menu::removeItem(std::size_t index) {
    if (index < items_.size()) {
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
        notifyChange();
    }
}

void Menu::removeAllItems() {
    // Clearing an empty menu changes nothing, so observers are not told.
    if (!items_.empty()) {
        items_.clear();
        notifyChange();
    }
}

void Menu::itemDidChange(std::size_t index) {
    if (index < items_.size()) {
        notifyChange();
    }
}

void Menu::notifyChange() {
    // Only an observed menu is bound to the main thread.
    if (didChangeItems_.connectionCount() > 0) {
        didChangeItems_.emit(*this);
    }
}

} // namespace zelmar::platform
