/*
 * Pairs scripted answers with the alerts and file panels that ask for them, first in, first out,
 * and keeps a record of each one shown. A panel and its answer can arrive in either order:
 * openPanel and answerPanel queue whichever came first until the other turns up. The panel then
 * writes its result into the record and posts its completion to the main executor. Status items
 * are held weakly, so lookups build a fresh list of the live ones, and an index holds only until
 * that list changes.
 */
#include "platform/sim/ui/world_user_interface.h"

#include "platform/sim/world.h"

#include <algorithm>

namespace zelmar::platform::sim {

void SimFilePanel::answer(FilePanelResult result) {
    if (!open_) {
        return;
    }
    // Closed before anything else happens, so a second answer, or a cancel after an answer,
    // returns above and the completion is posted at most once.
    open_ = false;
    // Passes a copy, because the next statement moves the result into the posted task.
    world_.ui().recordPanelResult(record_, result);
    world_.mainExecutor().post(
        world_.guarded([completion = std::move(completion_), result = std::move(result)]() mutable {
            completion(std::move(result));
        }));
}

bool WorldUserInterface::hasOpenPanel() const {
    return std::any_of(waitingPanels_.begin(), waitingPanels_.end(), [](const auto& panel) { return panel->isOpen(); });
}

std::vector<std::shared_ptr<StandardStatusItem>> WorldUserInterface::statusItems() const {
    std::vector<std::shared_ptr<StandardStatusItem>> items;
    for (const auto& weak : statusItems_) {
        if (auto item = weak.lock(); item && !item->isRemoved()) {
            items.push_back(std::move(item));
        }
    }
    return items;
}

std::optional<std::size_t> WorldUserInterface::statusItemIndex(const StatusItem& item) const {
    const auto items = statusItems();
    const auto found =
        std::find_if(items.begin(), items.end(), [&item](const auto& shown) { return shown.get() == &item; });
    return found == items.end() ? std::nullopt : std::optional<std::size_t>(found - items.begin());
}

bool WorldUserInterface::clickStatusItem(std::size_t index, StatusItemClick click) {
    const auto items = statusItems();
    if (index >= items.size()) {
        return false;
    }
    world_.calls().record(
        "StatusItem", "click",
        {click.button == StatusItemClick::Button::left ? "left" : "right", std::to_string(click.modifierFlags)});
    items[index]->click(click);
    return true;
}

std::vector<std::string> WorldUserInterface::takeMenuAnswer() {
    if (menuAnswers_.empty()) {
        return {};
    }
    auto answer = std::move(menuAnswers_.front());
    menuAnswers_.pop_front();
    return answer;
}

std::function<void(Menu&)> WorldUserInterface::takeTrackingAction() {
    if (trackingActions_.empty()) {
        return {};
    }
    auto action = std::move(trackingActions_.front());
    trackingActions_.pop_front();
    return action;
}

ModalResponse WorldUserInterface::answerAlert(const Alert& alert, std::optional<WindowNumber> sheetParent) {
    std::size_t index = 0;
    if (!alertAnswers_.empty()) {
        index = alertAnswers_.front();
        alertAnswers_.pop_front();
    }
    // With two buttons, indexes 0 and 1 give a button's response and 2 aborts. An alert without
    // shown buttons aborts even for the default 0.
    const ModalResponse response =
        index < alert.shownButtons().size() ? Alert::responseForButton(index) : kModalResponseAbort;
    shownAlerts_.push_back(ShownAlert{alert, sheetParent, response});
    return response;
}

std::shared_ptr<SimFilePanel> WorldUserInterface::openPanel(ShownPanel panel, FilePanelCompletion completion) {
    shownPanels_.push_back(std::move(panel));
    // The record is kept as an index because a reference would dangle once shownPanels_ grows.
    auto opened = std::make_shared<SimFilePanel>(world_, shownPanels_.size() - 1, std::move(completion));
    // Queued before a scripted answer is taken, since answerPanel finds its panel in this queue.
    waitingPanels_.push_back(opened);
    if (!panelAnswers_.empty()) {
        FilePanelResult answer = std::move(panelAnswers_.front());
        panelAnswers_.pop_front();
        answerPanel(std::move(answer));
    }
    return opened;
}

void WorldUserInterface::answerPanel(FilePanelResult result) {
    // Panels the program cancelled itself stay queued until here; skipping them keeps an answer
    // from being spent on a closed panel.
    while (!waitingPanels_.empty() && !waitingPanels_.front()->isOpen()) {
        waitingPanels_.pop_front();
    }
    if (waitingPanels_.empty()) {
        panelAnswers_.push_back(std::move(result));
        return;
    }
    std::shared_ptr<SimFilePanel> panel = std::move(waitingPanels_.front());
    waitingPanels_.pop_front();
    panel->answer(std::move(result));
}

} // namespace zelmar::platform::sim
