#pragma once

// WorldUserInterface: the user in front of the simulated Mac, as far as menus, alerts, file panels
// and the status bar go. Tests script the answers before the question comes, or answer a panel
// that is waiting; everything shown is kept for assertions.
//
// - Menus: the next menu chooses the item named by a title path (titles from the menu down through
//   submenus) or is dismissed, which is also the answer when nothing is scripted. A choice of an
//   item that is missing, hidden, disabled or has a submenu dismisses the menu. An action can be run at the
//   first pass of the next menu's tracking loop, after `menuWillOpen` and before the menu is first
//   painted. The menu's window can be made unreachable or made to refuse new frames.
// - Alerts: the next alert is answered with the button at an index, else with its first button
//   (Return). An index beyond the buttons closes it without a button.
// - File panels: `choose` and `cancelPanel` answer the panel waiting longest, or else the next to
//   open; the completion then runs at the next turn of the main executor.
// - Status bar: the items the program added, which tests and the simulated desktop click;
//   `statusItemsChanged` tells that one was added or removed or changed its image or label.
// - Drags: the user's drags and other applications' (WorldDrags).
// Main thread only.

#include "platform/sim/ui/world_drags.h"
#include "platform/ui/alerts.h"
#include "platform/ui/file_panels.h"
#include "platform/ui/menus.h"
#include "platform/ui/standard_status_item.h"

#include "foundation/observation/signal.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelmar::platform::sim {

class World;

struct ShownMenu {
    std::string title;
    std::vector<std::string> itemTitles;
    // Where the menu was first painted, and which item was chosen (none: dismissed).
    Rect frame;
    std::optional<std::string> chosen;
};

struct ShownAlert {
    Alert alert;
    // Nothing for a modal alert.
    std::optional<WindowNumber> sheetParent;
    ModalResponse response = kModalResponseAbort;
};

struct ShownPanel {
    enum class Kind { open, save };
    Kind kind = Kind::open;
    std::optional<OpenPanelOptions> openOptions;
    std::optional<SavePanelOptions> saveOptions;
    std::optional<FilePanelResult> result;
};

// A panel of the simulated Mac: waiting for an answer until it ends.
class SimFilePanel final : public FilePanel {
public:
    SimFilePanel(World& world, std::size_t record, FilePanelCompletion completion)
        : world_(world), record_(record), completion_(std::move(completion)) {}

    void cancel() override { answer({kModalResponseCancel, {}}); }
    bool isOpen() const override { return open_; }
    // Ends the panel; its completion runs at the next turn of the main executor.
    void answer(FilePanelResult result);

private:
    World& world_;
    std::size_t record_;
    FilePanelCompletion completion_;
    bool open_ = true;
};

class WorldUserInterface {
public:
    explicit WorldUserInterface(World& world) : world_(world), drags_(world) {}

    WorldDrags& drags() { return drags_; }

    // Menus.
    void chooseMenuItem(std::vector<std::string> titlePath) { menuAnswers_.push_back(std::move(titlePath)); }
    void dismissNextMenu() { menuAnswers_.emplace_back(); }
    void whileNextMenuTracks(std::function<void(Menu&)> action) { trackingActions_.push_back(std::move(action)); }
    void failMenuWindow(std::optional<MenuWindowFailure> failure) { menuWindowFailure_ = std::move(failure); }
    void refuseMenuWindowFrames(bool refuse) { refuseMenuWindowFrames_ = refuse; }
    const std::vector<ShownMenu>& shownMenus() const { return shownMenus_; }

    // Alerts.
    void answerAlert(std::size_t buttonIndex) { alertAnswers_.push_back(buttonIndex); }
    const std::vector<ShownAlert>& shownAlerts() const { return shownAlerts_; }

    // File panels.
    void choose(std::vector<Url> urls) { answerPanel({kModalResponseOK, std::move(urls)}); }
    void cancelPanel() { answerPanel({kModalResponseCancel, {}}); }
    const std::vector<ShownPanel>& shownPanels() const { return shownPanels_; }
    // Whether a panel waits for its answer.
    bool hasOpenPanel() const;

    // Status bar: the items in the bar, in the order added (the first shows rightmost).
    std::vector<std::shared_ptr<StandardStatusItem>> statusItems() const;
    // Where `item` stands in `statusItems`; none once it left the bar.
    std::optional<std::size_t> statusItemIndex(const StatusItem& item) const;
    Signal<>& statusItemsChanged() { return statusItemsChanged_; }
    // A mouse-down on an item's button; false when there is no such item.
    bool clickStatusItem(std::size_t index, StatusItemClick click = {});

    // For the simulated facilities.
    std::vector<std::string> takeMenuAnswer();
    std::function<void(Menu&)> takeTrackingAction();
    const std::optional<MenuWindowFailure>& menuWindowFailure() const { return menuWindowFailure_; }
    bool refusesMenuWindowFrames() const { return refuseMenuWindowFrames_; }
    void recordMenu(ShownMenu menu) { shownMenus_.push_back(std::move(menu)); }
    ModalResponse answerAlert(const Alert& alert, std::optional<WindowNumber> sheetParent);
    std::shared_ptr<SimFilePanel> openPanel(ShownPanel panel, FilePanelCompletion completion);
    void recordPanelResult(std::size_t record, FilePanelResult result) {
        shownPanels_[record].result = std::move(result);
    }
    void addStatusItem(std::shared_ptr<StandardStatusItem> item) {
        statusItems_.push_back(std::move(item));
        statusItemsChanged_.emit();
    }

private:
    void answerPanel(FilePanelResult result);

    World& world_;
    std::deque<std::vector<std::string>> menuAnswers_;
    std::deque<std::function<void(Menu&)>> trackingActions_;
    std::optional<MenuWindowFailure> menuWindowFailure_;
    bool refuseMenuWindowFrames_ = false;
    std::vector<ShownMenu> shownMenus_;
    std::deque<std::size_t> alertAnswers_;
    std::vector<ShownAlert> shownAlerts_;
    std::deque<FilePanelResult> panelAnswers_;
    // Held until answered, as the system holds an open panel.
    std::deque<std::shared_ptr<SimFilePanel>> waitingPanels_;
    std::vector<ShownPanel> shownPanels_;
    std::vector<std::weak_ptr<StandardStatusItem>> statusItems_;
    Signal<> statusItemsChanged_;
    WorldDrags drags_;
};

} // namespace zelmar::platform::sim
