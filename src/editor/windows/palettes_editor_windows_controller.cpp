/*
 * Opens, titles, focuses and closes the palettes editor windows, at most one per display record,
 * and supplies the fitting object with what it needs to size them. A request to show editors works
 * out the set of records that should have a window, closes the others, reuses or makes the rest
 * and then brings them forward. Window events come back through weak references, either to the
 * fitting or to the close handling here. All closing paths share one cascading flag, which mutes
 * the close reports of windows closed from this code, so the window map is not changed while it is
 * being walked.
 */
#include "editor/windows/palettes_editor_windows_controller.h"

#include "editor/windows/headless_editor_window.h"

#include "central/zelmar_model.h"
#include "palette_model/palette_model.h"
#include "store/zelmar_store.h"

#include "foundation/async/executors/main_thread.h"
#include "foundation/logging/loggers.h"
#include "foundation/observation/observe.h"

#include <QLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <set>

namespace zelmar::editor {
namespace {

using Policy = PalettesEditorScrollCorrectionPolicy;

// False when no editing mode is set; that test has to come first because the second one
// dereferences the mode.
bool isPlain(const PaletteModel& palette) {
    return palette.editingMode() && palette.editingMode()->kind == EditingMode::Kind::plain;
}

// The content's fitting size, rounded up to whole points.
Size fittingSize(QWidget& content) {
    // The content may never have been shown, so its style and layout are brought up to date first;
    // size hints read earlier could miss style margins or children not yet laid out.
    content.ensurePolished();
    if (QLayout* layout = content.layout()) {
        layout->activate();
    }
    // Takes the larger hint on each axis: a hint of 300 by 200 with a minimum hint of 320 by 180
    // gives 320 by 200. Qt reports -1 for a hint it does not have, and the next line turns that
    // into 0.
    const QSize hint = content.sizeHint().expandedTo(content.minimumSizeHint());
    return {std::ceil(std::max(hint.width(), 0) * 1.0), std::ceil(std::max(hint.height(), 0) * 1.0)};
}

// Built from the full frame and the scale, so 1920 by 1080 at scale 1 and at scale 2 are different
// keys, while a change of the visible frame alone leaves the key equal.
ResolutionKey resolutionKey(const DisplaySnapshot& snapshot) {
    return ResolutionKey(snapshot.frame.width(), snapshot.frame.height(), snapshot.scale);
}

} // namespace

std::shared_ptr<PalettesEditorWindowsController> PalettesEditorWindowsController::create(Environment environment) {
    auto controller = std::make_shared<PalettesEditorWindowsController>(Private{}, std::move(environment));
    // Kept out of the constructor because the observation takes a weak reference to the
    // controller, and that is still empty until make_shared has returned.
    controller->observeDisplayRecords();
    return controller;
}

PalettesEditorWindowsController::PalettesEditorWindowsController(Private, Environment environment)
    : environment_(std::move(environment)) {
    ZELMAR_ASSERT_MAIN();
    // These callbacks capture a bare `this`, so they may only run while the controller lives. They
    // look things up at each call and hold no window or palette, which lets windows come and go
    // without the fitting being told.
    PalettesEditorWindowFitting::Access access;
    access.window = [this](const Uuid& recordID) { return window(recordID); };
    access.tabSelection = [this](const Uuid& recordID) { return tabSelection(recordID); };
    access.hasPaletteSelection = [this](const Uuid& recordID) { return paletteSelection(recordID) != nullptr; };
    access.measureContentHeight = [this](const Uuid& recordID, PalettesEditorTab tab) {
        return measureContentHeight(recordID, tab);
    };
    // The display the record belongs to, wherever its window stands now; `windowDisplay` below
    // follows the window instead.
    access.visibleFrame = [this](const Uuid& recordID) -> std::optional<Rect> {
        const std::optional<DisplayDirectory::AttachedDisplay> display =
            environment_.displays->attachedDisplay(recordID);
        return display ? std::optional(display->snapshot.visibleFrame) : std::nullopt;
    };
    access.windowDisplay = [this](const Uuid& recordID) -> std::optional<PalettesEditorWindowFitting::Display> {
        const std::optional<DisplayDirectory::AttachedDisplay> display = displayOfWindow(recordID);
        return display
                   ? std::optional(PalettesEditorWindowFitting::Display{display->id(), display->snapshot.visibleFrame})
                   : std::nullopt;
    };
    access.paletteFrames = [this](const Uuid& displayRecordID) {
        return client()->paletteExclusionFrames(displayRecordID);
    };
    // Read from the store and normalized at each call, so a changed setting counts from the next
    // fit on.
    access.paletteGap = [this] {
        return GlobalSettings::normalizedPalettesEditorPaletteGap(
            environment_.store->global().palettesEditorPaletteGap);
    };
    access.isIconSizing = [this](const Uuid& recordID) {
        std::vector<std::shared_ptr<PaletteModel>> palettes = palettesOnDisplay(recordID);
        // A window dragged to another display has to wait for sizing on both, so the palettes of
        // the display it stands on are added to those of its own. When the two are the same
        // display the second lookup is skipped.
        if (const std::optional<DisplayDirectory::AttachedDisplay> standing = displayOfWindow(recordID);
            standing && standing->id() != recordID) {
            const std::vector<std::shared_ptr<PaletteModel>> there = palettesOnDisplay(standing->id());
            palettes.insert(palettes.end(), there.begin(), there.end());
        }
        return std::any_of(palettes.begin(), palettes.end(), [](const std::shared_ptr<PaletteModel>& palette) {
            return palette->hasIconSizingSession();
        });
    };
    // Null when the record has no window, and also when the correction policy is disabled, since
    // no request state is made then. The pointer belongs to the window's entry and must not be
    // kept past its closing.
    access.requestState = [this](const Uuid& recordID) -> PalettesEditorScrollMeasurementRequestState* {
        const auto found = windows_.find(recordID);
        return found == windows_.end() ? nullptr : found->second.requestState.get();
    };
    fitting_ = std::make_shared<PalettesEditorWindowFitting>(*environment_.mainExecutor, environment_.policy,
                                                             std::move(access));
}

PalettesEditorWindowsController::~PalettesEditorWindowsController() {
    // The windows go without telling anyone: their events would reach a controller being destroyed.
    isCascading_ = true;
    windows_.clear();
}

void PalettesEditorWindowsController::observeDisplayRecords() {
    // The value read in the first callback is discarded; the read is there for the observation.
    // The second callback goes through a weak reference, so a notification that arrives after the
    // controller is gone does nothing.
    displayRecordsObservation_ = observe(
        *environment_.mainExecutor, [this] { (void)environment_.store->displayRecords(); },
        [weak = weak_from_this()] {
            if (const std::shared_ptr<PalettesEditorWindowsController> self = weak.lock()) {
                self->updateWindowTitles();
            }
        });
}

EditorWindowPort* PalettesEditorWindowsController::window(const Uuid& recordID) const {
    const auto found = windows_.find(recordID);
    return found == windows_.end() ? nullptr : found->second.window.get();
}

std::shared_ptr<PalettesEditorTabSelection> PalettesEditorWindowsController::tabSelection(const Uuid& recordID) const {
    const auto found = tabSelections_.find(recordID);
    return found == tabSelections_.end() ? nullptr : found->second;
}

std::shared_ptr<PalettesEditorPaletteSelection>
PalettesEditorWindowsController::paletteSelection(const Uuid& recordID) const {
    const auto found = windows_.find(recordID);
    return found == windows_.end() ? nullptr : found->second.paletteSelection;
}

PalettesEditorToolbarController* PalettesEditorWindowsController::toolbar(const Uuid& recordID) const {
    const auto found = windows_.find(recordID);
    return found == windows_.end() ? nullptr : found->second.toolbar.get();
}

// Matches the window's current screen against the attached displays, so a window of record A
// dragged onto display B yields B. With no window, no screen, or a screen that matches no attached
// display, it falls back to the record's own display, which may be none.
std::optional<DisplayDirectory::AttachedDisplay>
PalettesEditorWindowsController::displayOfWindow(const Uuid& recordID) const {
    EditorWindowPort* shown = window(recordID);
    if (const std::optional<platform::DisplayID> screen = shown ? shown->screenDisplayID() : std::nullopt) {
        for (const DisplayDirectory::AttachedDisplay& display : environment_.displays->attachedDisplays()) {
            if (display.snapshot.directDisplayID == *screen) {
                return display;
            }
        }
    }
    return environment_.displays->attachedDisplay(recordID);
}

// Goes by where each window stands, not by its record: if A's window stands on display B, it is
// asked to refit when B's palettes change and left alone when A's do.
void PalettesEditorWindowsController::paletteFramesChanged(const Uuid& displayRecordID) {
    ZELMAR_ASSERT_MAIN();
    for (const auto& [recordID, editor] : windows_) {
        const std::optional<DisplayDirectory::AttachedDisplay> standing = displayOfWindow(recordID);
        if (standing && standing->id() == displayRecordID) {
            fitting_->requestClearanceRefit(recordID);
        }
    }
}

// Only attached displays that already have a stored record can get an editor. Their order is that
// of the directory, and `showEditors` relies on it to pick the first window when none was asked
// for.
std::vector<DisplayDirectory::AttachedDisplay> PalettesEditorWindowsController::candidates() const {
    std::vector<DisplayDirectory::AttachedDisplay> stored;
    for (const DisplayDirectory::AttachedDisplay& display : environment_.displays->attachedDisplays()) {
        if (environment_.displays->hasStoredRecord(display.id())) {
            stored.push_back(display);
        }
    }
    return stored;
}

// The model is held weakly; once it is gone the answer is an empty list, the same as for a display
// without palettes.
std::vector<std::shared_ptr<PaletteModel>>
PalettesEditorWindowsController::palettesOnDisplay(const Uuid& recordID) const {
    const std::shared_ptr<ZelmarModel> model = environment_.model.lock();
    return model ? model->paletteModelsOnDisplay(recordID) : std::vector<std::shared_ptr<PaletteModel>>{};
}

// Makes the open windows match the request. The order matters: windows that no longer belong are
// closed first, the rest are updated or made, and titles and focus come last, when the map is
// complete. A requested palette applies only to the requested display; other windows keep their
// selection.
void PalettesEditorWindowsController::showEditors(PalettesEditorPresentation presentation,
                                                  std::optional<Uuid> paletteID, std::optional<Uuid> displayRecordID,
                                                  bool activates) {
    ZELMAR_ASSERT_MAIN();
    const std::vector<DisplayDirectory::AttachedDisplay> available = candidates();
    std::set<Uuid> availableIDs;
    for (const DisplayDirectory::AttachedDisplay& display : available) {
        availableIDs.insert(display.id());
    }
    std::set<Uuid> target;
    if (presentation == PalettesEditorPresentation::allDisplays) {
        target = availableIDs;
    } else {
        // Outside the all-displays presentation, windows already open stay open. With A and B open
        // and C requested the target is A, B and C; if B has meanwhile been detached, it is A and
        // C, and B's window is closed below.
        for (const auto& [recordID, editor] : windows_) {
            if (availableIDs.contains(recordID)) {
                target.insert(recordID);
            }
        }
        if (displayRecordID && availableIDs.contains(*displayRecordID)) {
            target.insert(*displayRecordID);
        }
    }
    if (target.empty()) {
        closeAllEditors();
        // While the displays settle (none attached yet) or wait to be stored, the editors asked for
        // open once they are: the settling shows the presentation it finds.
        if (presentation == PalettesEditorPresentation::allDisplays &&
            (environment_.displays->attachedDisplays().empty() || !environment_.displays->unsavedSnapshots().empty())) {
            // Has to follow `closeAllEditors`, which resets the presentation as it finishes.
            presentation_ = PalettesEditorPresentation::allDisplays;
        }
        return;
    }
    presentation_ = presentation;
    // Collected before closing, because `closeEditor` erases from the map this loop walks. The
    // closed signal is then sent once for the whole group, not once per window.
    std::vector<Uuid> leaving;
    for (const auto& [recordID, editor] : windows_) {
        if (!target.contains(recordID)) {
            leaving.push_back(recordID);
        }
    }
    for (const Uuid& recordID : leaving) {
        closeEditor(recordID, true);
    }
    if (!leaving.empty()) {
        editorsClosed_.emit();
    }
    EditorWindowPort* first = nullptr;
    EditorWindowPort* focus = nullptr;
    for (const DisplayDirectory::AttachedDisplay& display : available) {
        if (!target.contains(display.id())) {
            continue;
        }
        const std::optional<Uuid> selected = displayRecordID == display.id() ? paletteID : std::nullopt;
        const ResolutionKey key = resolutionKey(display.snapshot);
        EditorWindowPort* shown = nullptr;
        if (const auto found = windows_.find(display.id()); found != windows_.end()) {
            Editor& editor = found->second;
            if (selected) {
                editor.paletteSelection->setPaletteID(selected);
            }
            shown = editor.window.get();
            // A change of size or scale makes a pending correction stale, so it is dropped in
            // either case. The window is placed anew only if some edge now lies outside the
            // visible frame: one spanning 100 to 700 stays put when the width shrinks from 1920 to
            // 1440, but one spanning 1000 to 1600 is refitted.
            if (editor.resolution && *editor.resolution != key) {
                fitting_->clearPendingScrollCorrection(display.id());
                const Rect frame = shown->frame();
                const Rect& visible = display.snapshot.visibleFrame;
                const bool inside = frame.minX() >= visible.minX() && frame.maxX() <= visible.maxX() &&
                                    frame.minY() >= visible.minY() && frame.maxY() <= visible.maxY();
                if (!inside) {
                    refitForResolutionChange(display.id());
                }
            }
        } else {
            shown = makeEditorWindow(display, selected);
            // Without activation, only a newly made window is ordered front and windows already
            // open are not raised. With activation, `bringEditorsForward` handles them all at the
            // end.
            if (!activates) {
                shown->orderFrontWithoutMakingKey();
            }
        }
        // Stored after the comparison above, so one resolution change is acted on once. The entry
        // exists on both paths, because `makeEditorWindow` has added it by now.
        windows_.at(display.id()).resolution = key;
        if (!first) {
            first = shown;
        }
        if (displayRecordID == display.id()) {
            focus = shown;
        }
    }
    updateWindowTitles();
    if (activates) {
        bringEditorsForward(focus ? focus : first);
    }
}

// Created on first use with the Appearance tab. Closing a window does not remove it, so a
// display's editor reopens on the tab it was left on.
std::shared_ptr<PalettesEditorTabSelection> PalettesEditorWindowsController::ensureTabSelection(const Uuid& recordID) {
    std::shared_ptr<PalettesEditorTabSelection>& selection = tabSelections_[recordID];
    if (!selection) {
        selection = std::make_shared<PalettesEditorTabSelection>(PalettesEditorTab::appearance);
    }
    return selection;
}

// Builds the view and measures it. The reference height is never below the content's own: a tab
// 300 high with an Appearance tab of 480 gives 480, while a tab 620 high gives 620. On the
// Appearance tab itself no second view is built. If the client makes no view, the measurement is
// returned as it was initialized.
PalettesEditorWindowsController::ContentMeasurement
PalettesEditorWindowsController::makeEditorContent(const PalettesEditorViewRequest& request) const {
    ContentMeasurement measurement;
    const std::shared_ptr<PalettesEditorWindowsClient> client = this->client();
    measurement.content = client->makeEditorView(request);
    if (!measurement.content) {
        return measurement;
    }
    const Size size = fittingSize(*measurement.content);
    measurement.width = size.width;
    measurement.height = size.height;
    measurement.referenceHeight = size.height;
    if (request.tabSelection->tab() != PalettesEditorTab::appearance) {
        // The reference view gets its own tab selection, so measuring does not switch the tab of
        // the real window, and no request state, so it takes no part in scroll correction. It is
        // destroyed as soon as its height is read.
        PalettesEditorViewRequest reference = request;
        reference.tabSelection = std::make_shared<PalettesEditorTabSelection>(PalettesEditorTab::appearance);
        reference.policy = Policy::disabled;
        reference.requestState = nullptr;
        if (const std::unique_ptr<QWidget> appearance = client->makeEditorView(reference)) {
            measurement.referenceHeight = std::max(measurement.height, fittingSize(*appearance).height);
        }
    }
    return measurement;
}

// Measures a tab through a throwaway view, so the shown window and its selected tab are left
// untouched. The palette selection is the window's own, since the height may depend on the palette
// shown. None when the record has no window.
std::optional<double> PalettesEditorWindowsController::measureContentHeight(const Uuid& recordID,
                                                                            PalettesEditorTab tab) const {
    const auto found = windows_.find(recordID);
    if (found == windows_.end()) {
        return std::nullopt;
    }
    PalettesEditorViewRequest request{recordID, found->second.paletteSelection,
                                      std::make_shared<PalettesEditorTabSelection>(tab), Policy::disabled, nullptr};
    return makeEditorContent(request).height;
}

// The record must not have an entry yet, because `emplace` would not replace it. Toolbar,
// selections and request state are made first, since the content and the window request are built
// from them, and the entry is stored before placing, because the fitting finds the window through
// the map.
EditorWindowPort* PalettesEditorWindowsController::makeEditorWindow(const DisplayDirectory::AttachedDisplay& display,
                                                                    const std::optional<Uuid>& paletteID) {
    const Uuid recordID = display.id();
    Editor editor;
    editor.paletteSelection = std::make_shared<PalettesEditorPaletteSelection>(paletteID);
    const std::shared_ptr<PalettesEditorTabSelection> tabs = ensureTabSelection(recordID);
    if (environment_.policy != Policy::disabled) {
        editor.requestState = std::make_shared<PalettesEditorScrollMeasurementRequestState>();
    }
    editor.toolbar = std::make_unique<PalettesEditorToolbarController>(tabs);
    if (environment_.policy == Policy::signedViewportDelta) {
        fitting_->prepareScrollCorrection(recordID, tabs->tab());
    }
    ContentMeasurement content =
        makeEditorContent({recordID, editor.paletteSelection, tabs, environment_.policy, editor.requestState});

    EditorWindowRequest request;
    request.displayID = display.snapshot.directDisplayID;
    request.content = std::move(content.content);
    request.contentSize = {content.width, content.height};
    request.toolbar = editor.toolbar.get();
    // Weak, because a closing window can outlive its entry here, and perhaps the controller, until
    // a posted task releases it. A resize reported after the controller is gone is let through at
    // the proposed size.
    const std::weak_ptr<PalettesEditorWindowsController> weak = weak_from_this();
    request.events.willClose = [weak, recordID] {
        if (const auto self = weak.lock()) {
            self->windowWillClose(recordID);
        }
    };
    request.events.willResize = [weak, recordID](Size proposed) {
        const auto self = weak.lock();
        return self ? self->fitting_->windowWillResize(recordID, proposed) : proposed;
    };
    request.events.willStartLiveResize = [weak, recordID] {
        if (const auto self = weak.lock()) {
            self->fitting_->windowWillStartLiveResize(recordID);
        }
    };
    request.events.didEndLiveResize = [weak, recordID] {
        if (const auto self = weak.lock()) {
            self->fitting_->windowDidEndLiveResize(recordID);
        }
    };
    request.events.willMove = [weak, recordID] {
        if (const auto self = weak.lock()) {
            self->fitting_->cancelPendingWindowAdjustments(recordID);
        }
    };
    // Without a window factory in the environment, a headless window takes the same request,
    // events included.
    editor.window = environment_.makeWindow ? environment_.makeWindow(std::move(request))
                                            : std::make_unique<HeadlessEditorWindow>(std::move(request));
    editor.toolbar->onTabSelected = [weak, recordID](PalettesEditorTab) {
        if (const auto self = weak.lock()) {
            self->requestWindowRefit(recordID, std::nullopt, "selection");
        }
    };
    // Taken before the editor is moved into the map; moving the owning pointer does not move the
    // window, so this address stays valid.
    EditorWindowPort* window = editor.window.get();
    windows_.emplace(recordID, std::move(editor));
    fitting_->setFixedContentWidth(recordID, content.width);
    fitting_->placeWindow(recordID, content.width, content.height, content.referenceHeight);
    return window;
}

// Builds a new view only to measure it; the window keeps the content it shows. The view carries no
// correction policy or request state. The new width is recorded before the window is placed again
// from the fresh sizes.
void PalettesEditorWindowsController::refitForResolutionChange(const Uuid& recordID) {
    const auto found = windows_.find(recordID);
    const std::shared_ptr<PalettesEditorTabSelection> tabs = tabSelection(recordID);
    if (found == windows_.end() || !tabs) {
        Loggers::windows.error("Could not resize the Palettes window for display record %{public}s because its "
                               "selection state is missing",
                               recordID.uuidString());
        return;
    }
    const ContentMeasurement content =
        makeEditorContent({recordID, found->second.paletteSelection, tabs, Policy::disabled, nullptr});
    fitting_->setFixedContentWidth(recordID, content.width);
    fitting_->placeWindow(recordID, content.width, content.height, content.referenceHeight);
}

void PalettesEditorWindowsController::updateWindowTitles() {
    // The title depends on how many displays could have an editor, not on how many windows are
    // open: a single window still carries its display's name when two stored displays are
    // attached.
    const std::vector<DisplayDirectory::AttachedDisplay> stored = candidates();
    for (auto& [recordID, editor] : windows_) {
        editor.window->setTitle(stored.size() <= 1 ? "Palettes"
                                                   : "Palettes: " + environment_.store->displayName(recordID));
    }
}

// The window's selection counts only while that palette is still on the display. If it was
// removed, or nothing is selected or open, the first palette stands in; with no palettes there is
// none.
std::optional<Uuid> PalettesEditorWindowsController::effectiveSelectedPaletteID(const Uuid& displayRecordID) const {
    const std::vector<std::shared_ptr<PaletteModel>> palettes = palettesOnDisplay(displayRecordID);
    if (const std::shared_ptr<PalettesEditorPaletteSelection> selection = paletteSelection(displayRecordID)) {
        if (const std::optional<Uuid> selected = selection->paletteID()) {
            for (const std::shared_ptr<PaletteModel>& palette : palettes) {
                if (palette->id() == *selected) {
                    return selected;
                }
            }
        }
    }
    return palettes.empty() ? std::nullopt : std::optional(palettes.front()->id());
}

void PalettesEditorWindowsController::toggleEditor(const Uuid& paletteID, const std::optional<Uuid>& displayRecordID) {
    const std::shared_ptr<ZelmarModel> model = environment_.model.lock();
    const std::shared_ptr<PaletteModel> palette = model ? model->paletteModel(paletteID, displayRecordID) : nullptr;
    if (!palette || !environment_.displays->attachedDisplay(palette->displayRecordID())) {
        return;
    }
    // Taken from the palette found, since the caller may have named no display.
    const Uuid recordID = palette->displayRecordID();
    EditorWindowPort* shown = window(recordID);
    // Closes only when the window is visible and already shows this palette; with another palette
    // selected, or no visible window, the call turns into an edit. With editors on all displays
    // they close together, otherwise just this window does, and its close report does the cleanup
    // in `windowWillClose`.
    if (effectiveSelectedPaletteID(recordID) == paletteID && shown && shown->isVisible()) {
        if (presentation_ == PalettesEditorPresentation::allDisplays) {
            closeAllEditors();
        } else {
            shown->close();
        }
        return;
    }
    editPalette(paletteID, recordID);
}

void PalettesEditorWindowsController::editPalette(const Uuid& paletteID, const std::optional<Uuid>& displayRecordID) {
    const std::shared_ptr<ZelmarModel> model = environment_.model.lock();
    const std::shared_ptr<PaletteModel> palette = model ? model->paletteModel(paletteID, displayRecordID) : nullptr;
    if (!palette || !environment_.displays->attachedDisplay(palette->displayRecordID())) {
        return;
    }
    // Keeps the presentation in force, so editing a palette while all displays have editors does
    // not narrow it. With none in force, only the palette's display is added.
    showEditors(presentation_.value_or(PalettesEditorPresentation::selectedDisplays), paletteID,
                palette->displayRecordID(), true);
}

void PalettesEditorWindowsController::bringEditorsForward(EditorWindowPort* chosen) {
    ZELMAR_ASSERT_MAIN();
    if (windows_.empty()) {
        return;
    }
    // Every window is restored and raised first, so that the chosen one, raised afterwards, ends
    // up on top.
    for (auto& [recordID, editor] : windows_) {
        if (editor.window->isMiniaturized()) {
            editor.window->deminiaturize();
        }
        editor.window->orderFront();
    }
    // With no window asked for, the one that already has the keyboard focus keeps it; failing
    // that, the first entry is used. The map is known to be non-empty here.
    if (!chosen) {
        for (auto& [recordID, editor] : windows_) {
            if (editor.window->isKeyWindow()) {
                chosen = editor.window.get();
                break;
            }
        }
    }
    if (!chosen) {
        chosen = windows_.begin()->second.window.get();
    }
    chosen->makeKeyAndOrderFront();
    if (environment_.activateApplication) {
        environment_.activateApplication();
    }
    // Repeated after the application is activated, so that the last request for focus and front
    // position is the chosen window's.
    chosen->makeKeyAndOrderFront();
    chosen->orderFrontRegardless();
    // Reached only if at least one window was open, so a call that showed nothing does not mark
    // the editor as presented.
    if (const std::shared_ptr<ZelmarModel> model = environment_.model.lock()) {
        model->hasPresentedPalettesEditor = true;
        model->clearDeferredFirstLaunchPaletteID();
    }
}

// Clears the plain editing mode only; a palette in another kind of editing keeps it.
void PalettesEditorWindowsController::endPlainEditing(
    const std::vector<std::shared_ptr<PaletteModel>>& palettes) const {
    for (const std::shared_ptr<PaletteModel>& palette : palettes) {
        if (isPlain(*palette)) {
            palette->setEditingMode(std::nullopt);
        }
    }
}

// Ends plain editing and forgets the fitting state even when the record has no window. Pass false
// for `closesWindow` when the window is already closing or closed; its pointer may then have been
// moved out and is not used.
void PalettesEditorWindowsController::closeEditor(const Uuid& recordID, bool closesWindow) {
    endPlainEditing(palettesOnDisplay(recordID));
    const auto found = windows_.find(recordID);
    if (found != windows_.end()) {
        std::unique_ptr<EditorWindowPort> window = std::move(found->second.window);
        Editor editor = std::move(found->second);
        // The entry goes before the window is closed, so a lookup made during the close no longer
        // finds this editor. The locals keep the window and its toolbar alive until the block
        // ends.
        windows_.erase(found);
        if (closesWindow) {
            // Its own close report must not come back as a second closing.
            const bool wasCascading = std::exchange(isCascading_, true);
            window->close();
            isCascading_ = wasCascading;
        }
    }
    fitting_->forget(recordID);
}

void PalettesEditorWindowsController::closeAllEditors() {
    ZELMAR_ASSERT_MAIN();
    // A call that arrives while windows are already being closed is ignored; the outer closing
    // finishes the work.
    if (isCascading_) {
        return;
    }
    // With the flag set, `windowWillClose` returns at once for each of these windows, so the map
    // is not changed under the loop.
    isCascading_ = true;
    for (auto& [recordID, editor] : windows_) {
        editor.window->close();
    }
    isCascading_ = false;
    finishClosingAllEditors();
}

void PalettesEditorWindowsController::finishClosingAllEditors() {
    // The ids are copied because `closeEditor` erases entries. The windows were told to close
    // before this point, so they are only released here.
    std::vector<Uuid> open;
    for (const auto& [recordID, editor] : windows_) {
        open.push_back(recordID);
    }
    for (const Uuid& recordID : open) {
        closeEditor(recordID, false);
    }
    presentation_.reset();
    if (const std::shared_ptr<ZelmarModel> model = environment_.model.lock()) {
        // Covers all palettes of the model, including those on displays that had no editor window.
        endPlainEditing(model->paletteModels());
    }
    editorsClosed_.emit();
}

// Handles a close that began in the window itself. Reports caused by this code's own closing, or
// for a record already dropped, are ignored. In the all-displays presentation one closing window
// takes the others with it; otherwise only its own entry goes, and the presentation is reset when
// it was the last.
void PalettesEditorWindowsController::windowWillClose(const Uuid& recordID) {
    if (isCascading_ || !windows_.contains(recordID)) {
        return;
    }
    if (presentation_ != PalettesEditorPresentation::allDisplays) {
        // The window is closing itself: it is released once its close report has returned.
        std::unique_ptr<EditorWindowPort> closing = std::move(windows_.at(recordID).window);
        closeEditor(recordID, false);
        if (windows_.empty()) {
            presentation_.reset();
        }
        editorsClosed_.emit();
        // The posted task has an empty body: it holds the window, which is released when the task
        // is destroyed. The shared pointer makes the lambda copyable, which a captured unique
        // pointer would not.
        environment_.mainExecutor->post([closing = std::shared_ptr<EditorWindowPort>(std::move(closing))] {});
        return;
    }
    isCascading_ = true;
    std::vector<std::unique_ptr<EditorWindowPort>> closing;
    for (auto& [otherID, editor] : windows_) {
        if (otherID != recordID) {
            editor.window->close();
        }
    }
    // Moved out before the entries are closed, because `closeEditor` would otherwise destroy this
    // window while its close report is still running. The other windows have returned from `close`
    // and can be released there.
    closing.push_back(std::move(windows_.at(recordID).window));
    isCascading_ = false;
    finishClosingAllEditors();
    environment_.mainExecutor->post([closing = std::make_shared<decltype(closing)>(std::move(closing))] {});
}

// Also drops a presentation that `showEditors` kept for displays still to come; while a window is
// open it changes nothing.
void PalettesEditorWindowsController::clearPresentationWhenClosed() {
    if (windows_.empty()) {
        presentation_.reset();
    }
}

} // namespace zelmar::editor
