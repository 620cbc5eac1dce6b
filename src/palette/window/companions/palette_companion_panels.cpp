/*
 * Builds a palette's companion panels from optional factories and fills each gap with an inert
 * panel that accepts the same calls and shows nothing. Code using the panels can then call them
 * without asking whether a real one was made. Of the inert panels only the Done button's keeps
 * state, because its frame is read back.
 */
#include "palette/window/companions/palette_companion_panels.h"

namespace zelmar {

namespace {

// Keeps what the controller reads (whether the button is meant to show, and where); has no window,
// so nothing is on screen and nothing can be clicked.
class InertDoneEditingButtonPanel final : public DoneEditingButtonPanel {
public:
    void setOnDone(std::function<void()>) override {}
    // The same size for every title, as there is no button to measure.
    Size buttonSize(DoneEditingButtonTitle) override { return {92, 22}; }
    void show(DoneEditingButtonTitle, DoneEditingButtonOrientation, const Rect& buttonFrame, platform::OwnWindow&,
              std::optional<ui::Animation>) override {
        buttonFrame_ = buttonFrame;
    }
    // Forgetting the frame is what makes shouldBeVisible false again; until then it stays true
    // from the last show.
    void hide() override { buttonFrame_.reset(); }
    void close() override { buttonFrame_.reset(); }
    bool shouldBeVisible() const override { return buttonFrame_.has_value(); }
    std::optional<Rect> buttonFrame() const override { return buttonFrame_; }
    // Empty even after show, unlike buttonFrame: one tells where the button is meant to be, the
    // other what is really on screen.
    std::optional<Rect> visibleFrame() const override { return std::nullopt; }

private:
    std::optional<Rect> buttonFrame_;
};

class InertFirstLaunchTipPanel final : public FirstLaunchTipPanel {
public:
    void show(const Rect&, const Rect&, const Rect&, platform::OwnWindow&) override {}
    void hide() override {}
    void close() override {}
};

class InertItemCustomizationPopoverPanel final : public ItemCustomizationPopoverPanel {
public:
    void show(const std::shared_ptr<ItemCustomizationPopoverSession>&, PaletteEdge, platform::OwnWindow&, const Rect&,
              const Rect&) override {}
    void hide() override {}
    void tearDown() override {}
    void close() override {}
};

class InertFolderContentsPopupPanel final : public FolderContentsPopupPanel {
public:
    // The callbacks are dropped and never run, so nothing may wait for one of them.
    void setCallbacks(Callbacks) override {}
    void show(const std::shared_ptr<FolderContentsSession>&, FolderContentsStyle, platform::OwnWindow&, PaletteEdge,
              const Rect&, const Rect&, double) override {}
    void close() override {}
};

// Falls back both when the factory is unset and when it returns null, so the result is never null.
// Panel and Inert are named by the caller; Factory is deduced.
template <typename Panel, typename Inert, typename Factory> std::unique_ptr<Panel> makeOrInert(const Factory& factory) {
    if (factory) {
        if (std::unique_ptr<Panel> panel = factory()) {
            return panel;
        }
    }
    return std::make_unique<Inert>();
}

} // namespace

// Each panel is decided separately, so real and inert ones can be mixed: with only
// makeFirstLaunchTip set, the tip can be real while the other three are inert.
PaletteCompanionPanels PaletteCompanionPanels::make(const PaletteCompanionPanelFactories& factories) {
    PaletteCompanionPanels panels;
    panels.doneButton =
        makeOrInert<DoneEditingButtonPanel, InertDoneEditingButtonPanel>(factories.makeDoneEditingButton);
    panels.firstLaunchTip = makeOrInert<FirstLaunchTipPanel, InertFirstLaunchTipPanel>(factories.makeFirstLaunchTip);
    panels.itemCustomizationPopover = makeOrInert<ItemCustomizationPopoverPanel, InertItemCustomizationPopoverPanel>(
        factories.makeItemCustomizationPopover);
    panels.folderContentsPopup =
        makeOrInert<FolderContentsPopupPanel, InertFolderContentsPopupPanel>(factories.makeFolderContentsPopup);
    return panels;
}

} // namespace zelmar
