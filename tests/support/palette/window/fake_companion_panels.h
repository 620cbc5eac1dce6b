/*
 * Four recording panels write into one CompanionPanelLog, which they share by pointer with the
 * test. The factories from recordingCompanionPanels hand the panels to a controller, whose calls
 * land in the log as frames, sessions, callbacks and counters; a test reads them there or runs a
 * stored callback. The Done button panel also answers its queries from the log, so what a show
 * stored decides what the controller is told next.
 */
#pragma once

// Companion panels that record what a palette window controller asks of them and keep the state it
// reads back (the Done button's frame while shown, its panel 4 points larger), without windows.

#include "palette/window/companions/palette_companion_panels.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zelmar::testing {

// Plain data without a lock, so the panels and the test have to use it from one thread. Last
// values such as titles and anchors stay after a hide or close, so a value alone does not prove
// that a panel is still up.
struct CompanionPanelLog {
    // Done button.
    std::map<DoneEditingButtonTitle, Size> buttonSizes{{DoneEditingButtonTitle::doneEditing, {96, 22}},
                                                       {DoneEditingButtonTitle::done, {48, 22}},
                                                       {DoneEditingButtonTitle::editPalette, {90, 22}},
                                                       {DoneEditingButtonTitle::edit, {40, 22}}};
    std::function<void()> onDone;
    // Doubles as the visible flag: it has a value from a show until the next hide or close.
    std::optional<Rect> doneButtonFrame;
    std::optional<DoneEditingButtonTitle> doneTitle;
    std::optional<DoneEditingButtonOrientation> doneOrientation;
    // The animation of each showing, in order.
    std::vector<std::optional<ui::Animation>> doneAnimations;
    int doneShows = 0;
    int doneCloses = 0;
    // First-launch tip.
    bool tipShown = false;
    std::optional<Rect> tipDoneButtonFrame;
    int tipShows = 0;
    int tipCloses = 0;
    // Item customization.
    std::shared_ptr<ItemCustomizationPopoverSession> popoverSession;
    bool popoverShown = false;
    std::optional<Rect> popoverAnchor;
    int popoverShows = 0;
    // Also goes up for a close and for a show with a dismissed session, since both run through
    // tearDown.
    int popoverTearDowns = 0;
    int popoverCloses = 0;
    // Folder contents.
    FolderContentsPopupPanel::Callbacks folderCallbacks;
    std::shared_ptr<FolderContentsSession> folderSession;
    std::optional<Rect> folderAnchor;
    double folderListMaxHeightPercent = 0;
    int folderShows = 0;
    int folderCloses = 0;
};

class RecordingDoneEditingButtonPanel final : public DoneEditingButtonPanel {
public:
    explicit RecordingDoneEditingButtonPanel(std::shared_ptr<CompanionPanelLog> log) : log_(std::move(log)) {}
    void setOnDone(std::function<void()> action) override { log_->onDone = std::move(action); }
    // Reads the log at each call, so a test can change a size beforehand. A title absent from the
    // map would be inserted with a value-initialised Size.
    Size buttonSize(DoneEditingButtonTitle title) override { return log_->buttonSizes[title]; }
    void show(DoneEditingButtonTitle title, DoneEditingButtonOrientation orientation, const Rect& frame,
              platform::OwnWindow&, std::optional<ui::Animation> animation) override {
        log_->doneButtonFrame = frame;
        // An absent animation is stored too, which keeps one entry for each count in doneShows.
        log_->doneAnimations.push_back(std::move(animation));
        log_->doneTitle = title;
        log_->doneOrientation = orientation;
        ++log_->doneShows;
    }
    void hide() override { log_->doneButtonFrame.reset(); }
    void close() override {
        log_->doneButtonFrame.reset();
        ++log_->doneCloses;
    }
    bool shouldBeVisible() const override { return log_->doneButtonFrame.has_value(); }
    std::optional<Rect> buttonFrame() const override { return log_->doneButtonFrame; }
    std::optional<Rect> visibleFrame() const override {
        if (!log_->doneButtonFrame) {
            return std::nullopt;
        }
        // A negative inset grows the frame, here by 4 points on each side: a 96 by 22 button gives
        // a 104 by 30 panel.
        return log_->doneButtonFrame->insetBy(-4, -4);
    }

private:
    std::shared_ptr<CompanionPanelLog> log_;
};

class RecordingFirstLaunchTipPanel final : public FirstLaunchTipPanel {
public:
    explicit RecordingFirstLaunchTipPanel(std::shared_ptr<CompanionPanelLog> log) : log_(std::move(log)) {}
    void show(const Rect&, const Rect& doneButtonFrame, const Rect&, platform::OwnWindow&) override {
        log_->tipShown = true;
        log_->tipDoneButtonFrame = doneButtonFrame;
        ++log_->tipShows;
    }
    void hide() override { log_->tipShown = false; }
    void close() override {
        log_->tipShown = false;
        ++log_->tipCloses;
    }

private:
    std::shared_ptr<CompanionPanelLog> log_;
};

class RecordingItemCustomizationPopoverPanel final : public ItemCustomizationPopoverPanel {
public:
    explicit RecordingItemCustomizationPopoverPanel(std::shared_ptr<CompanionPanelLog> log) : log_(std::move(log)) {}
    void show(const std::shared_ptr<ItemCustomizationPopoverSession>& session, PaletteEdge, platform::OwnWindow&,
              const Rect& anchor, const Rect&) override {
        // A dismissed session must not come up again: the popover is torn down instead,
        // popoverShows stays as it was and popoverTearDowns goes up by one.
        if (session->isDismissed()) {
            tearDown();
            return;
        }
        log_->popoverSession = session;
        log_->popoverShown = true;
        log_->popoverAnchor = anchor;
        ++log_->popoverShows;
    }
    // Keeps the session, unlike tearDown, which releases it.
    void hide() override { log_->popoverShown = false; }
    void tearDown() override {
        log_->popoverShown = false;
        log_->popoverSession.reset();
        ++log_->popoverTearDowns;
    }
    void close() override {
        tearDown();
        ++log_->popoverCloses;
    }

private:
    std::shared_ptr<CompanionPanelLog> log_;
};

class RecordingFolderContentsPopupPanel final : public FolderContentsPopupPanel {
public:
    explicit RecordingFolderContentsPopupPanel(std::shared_ptr<CompanionPanelLog> log) : log_(std::move(log)) {}
    void setCallbacks(Callbacks callbacks) override { log_->folderCallbacks = std::move(callbacks); }
    void show(const std::shared_ptr<FolderContentsSession>& session, FolderContentsStyle, platform::OwnWindow&,
              PaletteEdge, const Rect& anchor, const Rect&, double listMaxHeightPercent) override {
        // The log shares ownership of the session, which therefore lives at least until close or
        // until another show replaces it.
        log_->folderSession = session;
        log_->folderAnchor = anchor;
        log_->folderListMaxHeightPercent = listMaxHeightPercent;
        ++log_->folderShows;
    }
    void close() override {
        log_->folderSession.reset();
        ++log_->folderCloses;
    }

private:
    std::shared_ptr<CompanionPanelLog> log_;
};

// Each lambda copies the shared pointer, so the log lives as long as a factory or panel holds it.
// A factory called twice gives two panels that write to the same fields.
inline PaletteCompanionPanelFactories recordingCompanionPanels(const std::shared_ptr<CompanionPanelLog>& log) {
    PaletteCompanionPanelFactories factories;
    factories.makeDoneEditingButton = [log] { return std::make_unique<RecordingDoneEditingButtonPanel>(log); };
    factories.makeFirstLaunchTip = [log] { return std::make_unique<RecordingFirstLaunchTipPanel>(log); };
    factories.makeItemCustomizationPopover = [log] {
        return std::make_unique<RecordingItemCustomizationPopoverPanel>(log);
    };
    factories.makeFolderContentsPopup = [log] { return std::make_unique<RecordingFolderContentsPopupPanel>(log); };
    return factories;
}

} // namespace zelmar::testing
