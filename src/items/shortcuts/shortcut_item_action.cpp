/*
 * Carries out a shortcut command on a palette cell and tells whether the cell can take one. Both
 * rest on the same lookup of the cell's reference. Running goes straight to the service, while
 * editing first asks the service for a URL and then hands it to the context's opener.
 */
#include "items/shortcuts/shortcut_item_action.h"

namespace zelmar {

namespace {

// The pointer leads into the cell's shortcut item, so it must not be used after that item is gone.
const ShortcutReference* shortcutReference(const PalettePresentationItem& cell) {
    const auto* shortcut = std::get_if<PalettePresentationItem::Shortcut>(&cell.content.value());
    return shortcut != nullptr && shortcut->item->shortcut ? &*shortcut->item->shortcut : nullptr;
}

Task<Expected<void, Error>> performCommand(ShortcutContextMenuCommand command, ItemActionContext context) {
    const ShortcutReference* reference = shortcutReference(context.target);
    if (reference == nullptr) {
        co_return unexpected(toError(ShortcutServiceError::missing));
    }
    const std::string identifier = reference->id;
    if (command == ShortcutContextMenuCommand::run) {
        co_return co_await context.shortcutService.run(identifier);
    }
    Expected<Url, Error> url = co_await context.shortcutService.editURL(identifier);
    if (!url) {
        co_return unexpected(std::move(url).error());
    }
    // A missing opener counts the same as one that refuses the URL.
    if (!context.openURL || !context.openURL(*url)) {
        co_return unexpected(toError(ShortcutServiceError::unavailable));
    }
    co_return Expected<void, Error>();
}

} // namespace

std::string_view title(ShortcutContextMenuCommand command) {
    return command == ShortcutContextMenuCommand::run ? "Run Shortcut" : "Edit in Shortcuts\u2026";
}

std::string ShortcutItemAction::identifier() const {
    return command_ == ShortcutContextMenuCommand::run ? "runShortcut" : "editShortcut";
}

std::string ShortcutItemAction::title() const {
    // Qualified because the member function hides the free function of the same name here.
    return std::string(zelmar::title(command_));
}

bool ShortcutItemAction::isAvailable(const PalettePresentationItem& cell) const {
    return shortcutReference(cell) != nullptr;
}

Task<Expected<void, Error>> ShortcutItemAction::perform(ItemActionContext context) const {
    return performCommand(command_, std::move(context));
}

} // namespace zelmar
