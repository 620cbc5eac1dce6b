#pragma once

// The two commands of a Shortcut item: run the shortcut, and open it for editing in the Shortcuts
// app. ShortcutItemAction performs one of them on a cell. It is available exactly when the cell
// shows a Shortcut item that has its shortcut reference; a perform without one fails with
// ShortcutServiceError missing without asking the service. Runs go by the stored identifier (the
// stored name plays no part); an edit fails with `unavailable` when the workspace refuses the URL.

#include "items/item_action.h"

#include <array>
#include <string_view>

namespace zelmar {

enum class ShortcutContextMenuCommand { run, edit };

inline constexpr std::array kShortcutContextMenuCommands = {ShortcutContextMenuCommand::run,
                                                            ShortcutContextMenuCommand::edit};

// "Run Shortcut", "Edit in Shortcuts…" (with the single ellipsis character).
std::string_view title(ShortcutContextMenuCommand command);

class ShortcutItemAction final : public ItemAction {
public:
    explicit ShortcutItemAction(ShortcutContextMenuCommand command) : command_(command) {}

    ShortcutContextMenuCommand command() const { return command_; }

    std::string identifier() const override;
    std::string title() const override;
    bool isAvailable(const PalettePresentationItem& cell) const override;
    Task<Expected<void, Error>> perform(ItemActionContext context) const override;

private:
    ShortcutContextMenuCommand command_;
};

} // namespace zelmar
