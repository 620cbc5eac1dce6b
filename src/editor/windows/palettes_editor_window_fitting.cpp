/*
 * Works out and sets the frames of editor windows, keyed by display record, from content height,
 * window chrome and the palettes' frames. placeWindow sets a frame at once, while refit requests
 * are posted to the main executor, at most one waiting per record, and end in refitWindow or
 * refitClearOfPalettes. Scroll measurements enter through receiveScrollMeasurement and lead to a
 * new refit or a direct height correction. The flag isAdjustingWindowFrames_ is shared by all
 * windows and keeps callbacks raised while a frame is set from starting another adjustment.
 */
#include "editor/windows/palettes_editor_window_fitting.h"

#include "palette_model/icon_sizing_diagnostics.h"

#include "foundation/async/executors/main_thread.h"
#include "foundation/logging/loggers.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace zelmar::editor {

using Policy = PalettesEditorScrollCorrectionPolicy;

PalettesEditorWindowFitting::PalettesEditorWindowFitting(Executor& mainExecutor, Policy policy, Access access)
    : mainExecutor_(mainExecutor), policy_(policy), access_(std::move(access)) {}

PalettesEditorWindowFitting::~PalettesEditorWindowFitting() {
    // Posted closures share ownership of the flag, so they can still read it after this object is
    // gone and return at once.
    for (auto& [recordID, refit] : scheduledRefits_) {
        *refit.cancelled = true;
    }
}

std::optional<double> PalettesEditorWindowFitting::fixedContentWidth(const Uuid& recordID) const {
    const auto found = fixedContentWidths_.find(recordID);
    return found == fixedContentWidths_.end() ? std::nullopt : std::optional(found->second);
}

// These are heights of the whole frame, chrome included; the window itself is given content
// heights.
std::optional<FrameHeightLimits> PalettesEditorWindowFitting::frameHeightLimits(const Uuid& recordID) const {
    const auto found = frameHeightLimits_.find(recordID);
    return found == frameHeightLimits_.end() ? std::nullopt : std::optional(found->second);
}

// Holds the result of the last placement or refit. applyScrollCorrection reuses it instead of
// asking for the palettes again.
std::optional<Rect> PalettesEditorWindowFitting::availableFrame(const Uuid& recordID) const {
    const auto found = availableFrames_.find(recordID);
    return found == availableFrames_.end() ? std::nullopt : std::optional(found->second);
}

// A refit put off during icon sizing still counts as scheduled and keeps its generation; the value
// goes once the refit is taken up or dropped.
std::optional<std::uint64_t> PalettesEditorWindowFitting::scheduledRefitGeneration(const Uuid& recordID) const {
    const auto found = scheduledRefits_.find(recordID);
    return found == scheduledRefits_.end() ? std::nullopt : std::optional(found->second.generation);
}

// Present after a user's resize until placeWindow, refitWindow or forget erases it. While present,
// it takes the place of the ideal height in refitClearOfPalettes.
std::optional<double> PalettesEditorWindowFitting::userFrameHeight(const Uuid& recordID) const {
    const auto found = userFrameHeights_.find(recordID);
    return found == userFrameHeights_.end() ? std::nullopt : std::optional(found->second);
}

// A new map or set keyed by record needs its erase here too, or a window opened later for the same
// record would start with the heights and limits of the former one.
void PalettesEditorWindowFitting::forget(const Uuid& recordID) {
    dropScheduledRefit(recordID);
    fixedContentWidths_.erase(recordID);
    availableFrames_.erase(recordID);
    frameHeightLimits_.erase(recordID);
    idealFrameHeights_.erase(recordID);
    pendingCorrectionBaseFrameHeights_.erase(recordID);
    userFrameHeights_.erase(recordID);
    hangingRecords_.erase(recordID);
    correctionStates_.erase(recordID);
    liveResizing_.erase(recordID);
}

// The display a window stands on can differ from the one its record names. Without the
// windowDisplay hook, or when it has no answer, the record's own id and the caller's visible frame
// are used.
PalettesEditorWindowFitting::Display
PalettesEditorWindowFitting::displayOfWindow(const Uuid& recordID, const Rect& fallbackVisibleFrame) const {
    if (access_.windowDisplay) {
        if (const std::optional<Display> display = access_.windowDisplay(recordID)) {
            return *display;
        }
    }
    return {recordID, fallbackVisibleFrame};
}

// displayRecordID selects whose palettes count, so it names the display the window stands on, not
// necessarily the window's record. Missing hooks mean no palettes and a gap of 10.
Rect PalettesEditorWindowFitting::fittingAvailableFrame(const Uuid& displayRecordID, const Rect& visible,
                                                        const Rect& proposed, double chromeHeight) const {
    const std::vector<Rect> palettes =
        access_.paletteFrames ? access_.paletteFrames(displayRecordID) : std::vector<Rect>{};
    const double gap = access_.paletteGap ? access_.paletteGap() : 10;
    // Rounding to whole points comes before spanHoldingChrome, so the chrome height is applied to
    // the span as it will be used.
    return spanHoldingChrome(wholePointSpan(availableEditorFrame(palettes, visible, proposed, gap)), visible,
                             chromeHeight);
}

// The choice made by the last refitWindow is remembered in hangingRecords_, so that a later scroll
// correction frames the window in the same manner as the refit it follows.
Rect PalettesEditorWindowFitting::framed(const Uuid& recordID, const Rect& current, double wantedHeight,
                                         const Rect& available, double minimumHeight) const {
    return hangingRecords_.contains(recordID) ? frameHangingFromTopEdge(current, wantedHeight, available, minimumHeight)
                                              : fittedFrame(current, wantedHeight, available, minimumHeight);
}

// Callers run this before setFrame, so the new frame is set under limits computed for it. The
// limits are stored even when the window is missing.
void PalettesEditorWindowFitting::applyFrameHeightLimits(const Uuid& recordID, double currentFrameHeight,
                                                         double idealFrameHeight) {
    const FrameHeightLimits limits = editor::frameHeightLimits(currentFrameHeight, idealFrameHeight);
    frameHeightLimits_[recordID] = limits;
    EditorWindowPort* window = access_.window(recordID);
    if (!window) {
        return;
    }
    const double width = fixedContentWidth(recordID).value_or(window->contentWidth());
    const double chrome = window->chromeHeight();
    // Turns frame heights into content heights. With limits 200 to 500 and a chrome of 52 the
    // content may be 148 to 448 high. With an upper limit of 40 both become 0, and the outer min
    // keeps the minimum from passing the maximum.
    const double maximum = std::max(limits.upper - chrome, 0.0);
    const double minimum = std::min(std::max(limits.lower - chrome, 0.0), maximum);
    // The same width in both sizes fixes the content width; only the height stays adjustable.
    window->setContentSizeLimits({width, minimum}, {width, maximum});
}

// Places the window afresh, centred across the visible frame, and forgets the user's height and
// the hanging mark. Both height arguments are content heights; the chrome is added here. Without a
// window or a visible frame nothing changes.
void PalettesEditorWindowFitting::placeWindow(const Uuid& recordID, double contentWidth, double contentHeight,
                                              double referenceHeight) {
    EditorWindowPort* window = access_.window(recordID);
    const std::optional<Rect> visible = access_.visibleFrame(recordID);
    if (!window || !visible) {
        return;
    }
    // The former value is put back at the end, so a placement made inside another adjustment does
    // not lower the flag early.
    const bool wasAdjusting = std::exchange(isAdjustingWindowFrames_, true);
    userFrameHeights_.erase(recordID);
    hangingRecords_.erase(recordID);
    const std::shared_ptr<PalettesEditorTabSelection> tabs = access_.tabSelection(recordID);
    // These two policies await a measurement without asking for one, so the wait is set up before
    // the frame changes. requestedSignedViewportDelta asks for its measurement after layout
    // instead.
    if ((policy_ == Policy::overflowOnly || policy_ == Policy::signedViewportDelta) && tabs) {
        prepareScrollCorrection(recordID, tabs->tab());
    }
    const double chrome = window->chromeHeight();
    const double frameWidth = contentWidth;
    const double frameHeight = contentHeight + chrome;
    // A delta is already at hand, so the wanted height is kept as its base. The frame set below
    // may be shorter than wanted, and adding the delta to that would give a wrong ideal.
    if (policy_ == Policy::signedViewportDelta && correctionState(recordID).viewportDelta()) {
        pendingCorrectionBaseFrameHeights_[recordID] = frameHeight;
    }
    const double referenceFrameHeight = referenceHeight + chrome;
    // Only the horizontal place is proposed; the height is all of the visible frame. With a
    // visible frame from 0 to 1440 and a width of 600 the left edge is 720 - 300 = 420.
    const Rect proposed{visible->midX() - frameWidth * 0.5, visible->minY(), frameWidth, visible->height()};
    const Rect available = fittingAvailableFrame(recordID, *visible, proposed, chrome);
    availableFrames_[recordID] = available;
    idealFrameHeights_[recordID] = frameHeight;
    const Rect frame = placedFrame(available, frameHeight, referenceFrameHeight);
    applyFrameHeightLimits(recordID, frame.height(), frameHeight);
    window->setFrame(frame);
    window->layoutIfNeeded();
    if (policy_ == Policy::requestedSignedViewportDelta && tabs) {
        requestScrollMeasurement(tabs->tab(), recordID);
    }
    isAdjustingWindowFrames_ = wasAdjusting;
    // applyScrollCorrection returns while the flag is up, so a measurement that arrived during the
    // layout above is used only now. A nested placement leaves this to the outer adjustment.
    if (!wasAdjusting && policy_ != Policy::disabled) {
        applyScrollCorrection(recordID);
    }
}

// With a measurement, the refit aims at a height derived from it; without one, the content of the
// tab selected at run time is measured then. A new request replaces the waiting one, except where
// a measured request yields to a full refit.
void PalettesEditorWindowFitting::requestWindowRefit(const Uuid& recordID,
                                                     const std::optional<PalettesEditorScrollMeasurement>& measurement,
                                                     std::string_view reason, Framing framing) {
    ZELMAR_ASSERT_MAIN();
    IconSizingDiagnostics::record(
        [&] { return "editor-refit-request display=" + recordID.uuidString() + " reason=" + std::string(reason); });
    ScheduledRefit refit;
    refit.framing = framing;
    const auto scheduled = scheduledRefits_.find(recordID);
    if (measurement) {
        EditorWindowPort* window = access_.window(recordID);
        if (!window || isLiveResizing(recordID)) {
            return;
        }
        // A frame of 500 with an overflow of 60 gives 560. A negative overflow shrinks the window,
        // but not below its chrome.
        const double ideal = std::max(window->chromeHeight(), window->frame().height() + measurement->overflow());
        // The waiting refit carries no height and will measure the content itself, so this one
        // adds nothing and must not replace it.
        if (scheduled != scheduledRefits_.end() && !scheduled->second.sizing && !scheduled->second.clearanceOnly) {
            return;
        }
        refit.sizing = DisplayedContentSizing{measurement->tab, measurement->request, ideal};
    }
    // The replaced refit may have been due to palettes. That reason is carried over, because a
    // sized refit can turn out to be outdated and would then leave the palettes uncleared.
    refit.clearsPalettes =
        scheduled != scheduledRefits_.end() && (scheduled->second.clearanceOnly || scheduled->second.clearsPalettes);
    // A correction still pending belongs to the layout the refit is about to replace.
    clearPendingScrollCorrection(recordID);
    pendingCorrectionBaseFrameHeights_.erase(recordID);
    schedule(recordID, std::move(refit));
}

void PalettesEditorWindowFitting::requestClearanceRefit(const Uuid& recordID) {
    ZELMAR_ASSERT_MAIN();
    IconSizingDiagnostics::record(
        [&] { return "editor-refit-request display=" + recordID.uuidString() + " reason=palettes"; });
    if (!access_.window(recordID) || isLiveResizing(recordID)) {
        return;
    }
    // A scheduled refit computes the free span anew when it runs; it is not replaced, so the tab or
    // content change it carries is not lost.
    if (const auto scheduled = scheduledRefits_.find(recordID); scheduled != scheduledRefits_.end()) {
        // Read only when the scheduled refit proves outdated: performScheduledWindowRefit then
        // still moves the window clear of the palettes.
        scheduled->second.clearsPalettes = true;
        return;
    }
    ScheduledRefit refit;
    refit.clearanceOnly = true;
    schedule(recordID, std::move(refit));
}

// Keeps one refit per record: the former is cancelled before the new one takes its place. The
// object must be owned by a shared_ptr, since weak_from_this is otherwise empty and the posted
// closure does nothing.
void PalettesEditorWindowFitting::schedule(const Uuid& recordID, ScheduledRefit refit) {
    dropScheduledRefit(recordID);
    const std::uint64_t generation = ++nextScheduledRefitGeneration_;
    auto cancelled = std::make_shared<bool>(false);
    refit.generation = generation;
    refit.cancelled = cancelled;
    scheduledRefits_[recordID] = std::move(refit);
    // The closure holds a weak pointer, so a waiting refit does not keep this object alive. The
    // generation tells it whether the entry it finds is still the one it was posted for.
    mainExecutor_.post([weak = weak_from_this(), cancelled, recordID, generation] {
        if (*cancelled) {
            return;
        }
        if (const std::shared_ptr<PalettesEditorWindowFitting> self = weak.lock()) {
            self->performScheduledWindowRefit(recordID, generation);
        }
    });
}

void PalettesEditorWindowFitting::dropScheduledRefit(const Uuid& recordID) {
    const auto found = scheduledRefits_.find(recordID);
    if (found != scheduledRefits_.end()) {
        *found->second.cancelled = true;
        scheduledRefits_.erase(found);
    }
}

// Reached from the posted closure and from performDeferredWindowRefits. Whichever comes first
// takes the entry out; the other finds none, or a newer generation, and returns.
void PalettesEditorWindowFitting::performScheduledWindowRefit(const Uuid& recordID, std::uint64_t generation) {
    const auto found = scheduledRefits_.find(recordID);
    if (found == scheduledRefits_.end() || found->second.generation != generation) {
        return;
    }
    // The entry stays in the map and is not posted again, so it waits until
    // performDeferredWindowRefits is called once icon sizing is over.
    if (access_.isIconSizing && access_.isIconSizing(recordID)) {
        IconSizingDiagnostics::record([&] {
            return "editor-refit-deferred display=" + recordID.uuidString() +
                   " generation=" + std::to_string(generation);
        });
        return;
    }
    IconSizingDiagnostics::record([&] {
        return "editor-refit-performed display=" + recordID.uuidString() + " generation=" + std::to_string(generation);
    });
    // Taken out of the map before it runs, because the refit may lead to a new request for the
    // same record, which must not be mistaken for this one or erased with it.
    const ScheduledRefit refit = std::move(found->second);
    scheduledRefits_.erase(found);
    if (refit.clearanceOnly) {
        refitClearOfPalettes(recordID);
        return;
    }
    if (!refit.sizing) {
        refitWindowForSelectedTab(recordID, refit.framing);
        return;
    }
    const std::shared_ptr<PalettesEditorTabSelection> tabs = access_.tabSelection(recordID);
    PalettesEditorScrollMeasurementRequestState* requests = access_.requestState(recordID);
    const std::optional<PalettesEditorScrollMeasurementRequest> held =
        requests ? requests->request() : std::optional<PalettesEditorScrollMeasurementRequest>();
    // A measured height holds only for the tab and request it was taken under. If another tab was
    // selected or a newer request is held by now, the height is discarded.
    if (!tabs || tabs->tab() != refit.sizing->tab || refit.sizing->request != held) {
        if (refit.clearsPalettes) {
            refitClearOfPalettes(recordID);
        }
        return;
    }
    refitWindow(refit.sizing->tab, recordID, refit.sizing->idealFrameHeight, refit.framing);
}

// Generations are copied first because running a refit erases its entry and may add others, which
// would upset a loop over the map. An entry replaced meanwhile no longer matches its copied
// generation and is skipped.
void PalettesEditorWindowFitting::performDeferredWindowRefits() {
    std::vector<std::pair<Uuid, std::uint64_t>> refits;
    for (const auto& [recordID, refit] : scheduledRefits_) {
        refits.emplace_back(recordID, refit.generation);
    }
    for (const auto& [recordID, generation] : refits) {
        performScheduledWindowRefit(recordID, generation);
    }
}

// Passes no ideal height, which makes refitWindow measure the content and ask for a scroll
// measurement afterwards.
void PalettesEditorWindowFitting::refitWindowForSelectedTab(const Uuid& recordID, Framing framing) {
    if (const std::shared_ptr<PalettesEditorTabSelection> tabs = access_.tabSelection(recordID)) {
        refitWindow(tabs->tab(), recordID, std::nullopt, framing);
        return;
    }
    Loggers::windows.error("Could not resize the Palettes window after its content changed on display record "
                           "%{public}s because its tab selection state is missing",
                           recordID.uuidString());
}

// Checked when the refit runs, not when it was requested, since the window may have been closed,
// minimized or grabbed by the user in between. Null means that the refit is given up.
EditorWindowPort* PalettesEditorWindowFitting::refittableWindow(const Uuid& recordID) const {
    EditorWindowPort* window = access_.window(recordID);
    if (isAdjustingWindowFrames_ || !window || window->isMiniaturized() || isLiveResizing(recordID) ||
        !access_.hasPaletteSelection(recordID) || !access_.visibleFrame(recordID)) {
        return nullptr;
    }
    return window;
}

// Proposes the current frame, so the span is sought where the window is now and not at the centre,
// as placeWindow does.
Rect PalettesEditorWindowFitting::availableWhereItStands(const Uuid& recordID, const Rect& current,
                                                         double chromeHeight) const {
    const Display display = displayOfWindow(recordID, access_.visibleFrame(recordID).value_or(current));
    return fittingAvailableFrame(display.recordID, display.visibleFrame, current, chromeHeight);
}

// Fits the window to a tab's content, either at the given frame height or, with nullopt, at a
// height measured here. It also makes the content's height count again in place of one the user
// chose.
void PalettesEditorWindowFitting::refitWindow(PalettesEditorTab tab, const Uuid& recordID,
                                              std::optional<double> idealFrameHeight, Framing framing) {
    EditorWindowPort* window = refittableWindow(recordID);
    if (!window) {
        return;
    }
    // Set without saving the former value: refittableWindow returns null while the flag is up, so
    // it was false.
    isAdjustingWindowFrames_ = true;
    pendingCorrectionBaseFrameHeights_.erase(recordID);
    // A tab or content change: the window's height is its content's again.
    userFrameHeights_.erase(recordID);
    if (framing == Framing::hanging) {
        hangingRecords_.insert(recordID);
    } else {
        hangingRecords_.erase(recordID);
    }
    if (policy_ != Policy::disabled) {
        clearPendingScrollCorrection(recordID);
    }
    const bool measured = !idealFrameHeight;
    const double chrome = window->chromeHeight();
    // Only the content is rounded up, then the chrome is added: 431.2 with a chrome of 52 gives
    // 432 + 52 = 484. If nothing could be measured, the chrome alone remains.
    const double ideal =
        idealFrameHeight.value_or(std::ceil(access_.measureContentHeight(recordID, tab).value_or(0)) + chrome);
    const Rect current = window->frame();
    const Rect available = availableWhereItStands(recordID, current, chrome);
    availableFrames_[recordID] = available;
    idealFrameHeights_[recordID] = ideal;
    const Rect fitted = framed(recordID, current, ideal, available, chrome);
    applyFrameHeightLimits(recordID, fitted.height(), ideal);
    // The frame is read again, so a change made while the limits were applied is noticed too.
    if (window->frame() != fitted) {
        window->setFrame(fitted);
        window->layoutIfNeeded();
    }
    // Checks the measured height against what the scroll view reports after layout. A height that
    // came from a scroll measurement skips this, so one report does not keep asking for the next.
    if (measured && policy_ != Policy::disabled) {
        window->layoutIfNeeded();
        requestScrollMeasurement(tab, recordID);
    }
    isAdjustingWindowFrames_ = false;
    if (policy_ != Policy::disabled) {
        applyScrollCorrection(recordID);
    }
}

// Reacts to palettes alone: the content is not measured and no correction follows. The stored
// ideal height is left untouched, so a window with an ideal of 600 held to 450 by a palette asks
// for 600 again once there is room.
void PalettesEditorWindowFitting::refitClearOfPalettes(const Uuid& recordID) {
    EditorWindowPort* window = refittableWindow(recordID);
    if (!window) {
        return;
    }
    isAdjustingWindowFrames_ = true;
    const Rect current = window->frame();
    const double chrome = window->chromeHeight();
    const auto ideal = idealFrameHeights_.find(recordID);
    const double idealHeight = ideal == idealFrameHeights_.end() ? current.height() : ideal->second;
    const std::optional<double> userHeight = userFrameHeight(recordID);
    const Rect available = availableWhereItStands(recordID, current, chrome);
    availableFrames_[recordID] = available;
    // The height the user gave the window is moved, not shrunk, as long as the span holds it.
    const Rect frame = userHeight ? fittedFrame(current, *userHeight, available, chrome)
                                  : frameHangingFromTopEdge(current, idealHeight, available, chrome);
    applyFrameHeightLimits(recordID, frame.height(), idealHeight);
    if (current != frame) {
        window->setFrame(frame);
        window->layoutIfNeeded();
    }
    isAdjustingWindowFrames_ = false;
}

// Returns the size the window may take during a resize. The width stays that of the frame, and the
// height is held to the stored limits: with 200 to 500, a proposed 620 becomes 500. Waiting refits
// are dropped first so they cannot undo the user's choice.
Size PalettesEditorWindowFitting::windowWillResize(const Uuid& recordID, Size proposed) {
    EditorWindowPort* window = access_.window(recordID);
    if (!window) {
        return proposed;
    }
    cancelPendingWindowAdjustments(recordID);
    double height = proposed.height;
    if (const std::optional<FrameHeightLimits> limits = frameHeightLimits(recordID)) {
        height = std::min(std::max(height, limits->lower), limits->upper);
    }
    userFrameHeights_[recordID] = height;
    return {window->frame().width(), height};
}

void PalettesEditorWindowFitting::windowWillStartLiveResize(const Uuid& recordID) {
    EditorWindowPort* window = access_.window(recordID);
    if (!window) {
        return;
    }
    cancelPendingWindowAdjustments(recordID);
    liveResizing_.insert(recordID);
    const std::shared_ptr<PalettesEditorTabSelection> tabs = access_.tabSelection(recordID);
    const auto state = correctionStates_.find(recordID);
    // The last measurement counts only if it is of the selected tab. It then refreshes the ideal
    // height, so the limits of the drag follow the present content: a frame of 500 with an
    // overflow of 80 gives 580.
    if (!tabs || state == correctionStates_.end() || !state->second.latestMeasurement ||
        state->second.latestMeasurement->tab != tabs->tab()) {
        return;
    }
    const double frameHeight = window->frame().height();
    const double ideal = std::max(window->chromeHeight(), frameHeight + state->second.latestMeasurement->overflow());
    idealFrameHeights_[recordID] = ideal;
    applyFrameHeightLimits(recordID, frameHeight, ideal);
}

void PalettesEditorWindowFitting::windowDidEndLiveResize(const Uuid& recordID) {
    if (EditorWindowPort* window = access_.window(recordID)) {
        window->layoutIfNeeded();
        // Erased after the layout, so a measurement reported during it is recorded but starts no
        // refit against the height just chosen.
        liveResizing_.erase(recordID);
        userFrameHeights_[recordID] = window->frame().height();
    }
}

// Does nothing while a frame is being set from here, since a resize callback raised by that would
// otherwise clear the correction in progress.
void PalettesEditorWindowFitting::cancelPendingWindowAdjustments(const Uuid& recordID) {
    if (isAdjustingWindowFrames_ || !access_.window(recordID)) {
        return;
    }
    clearPendingScrollCorrection(recordID);
    pendingCorrectionBaseFrameHeights_.erase(recordID);
    dropScheduledRefit(recordID);
}

// Either source is enough: the mark set by windowWillStartLiveResize or the window's own answer.
bool PalettesEditorWindowFitting::isLiveResizing(const Uuid& recordID) const {
    EditorWindowPort* window = access_.window(recordID);
    return liveResizing_.contains(recordID) || (window && window->isInLiveResize());
}

PalettesEditorScrollCorrectionState& PalettesEditorWindowFitting::correctionState(const Uuid& recordID) {
    return correctionStates_.try_emplace(recordID, policy_).first->second;
}

// latestMeasurement is kept; windowWillStartLiveResize can still derive the ideal height from it.
void PalettesEditorWindowFitting::clearPendingScrollCorrection(const Uuid& recordID) {
    const auto found = correctionStates_.find(recordID);
    if (found != correctionStates_.end()) {
        found->second.pendingTab.reset();
        found->second.pendingRequest.reset();
    }
}

void PalettesEditorWindowFitting::prepareScrollCorrection(const Uuid& recordID, PalettesEditorTab tab) {
    PalettesEditorScrollCorrectionState& state = correctionState(recordID);
    // Under signedViewportDelta a tab already pending keeps its measurement, which placeWindow may
    // then use at once. Otherwise the wait starts anew, without a measurement or request.
    if (state.policy != Policy::signedViewportDelta || !state.pendingTab) {
        state.latestMeasurement.reset();
        state.pendingTab = tab;
        state.pendingRequest.reset();
    }
}

void PalettesEditorWindowFitting::requestScrollMeasurement(PalettesEditorTab tab, const Uuid& recordID) {
    PalettesEditorScrollMeasurementRequestState* requests = access_.requestState(recordID);
    if (policy_ == Policy::disabled || !requests) {
        return;
    }
    // Each request gets a new generation, so two requests for the same tab differ and an answer to
    // the earlier one can be told apart.
    const PalettesEditorScrollMeasurementRequest request{tab, ++nextScrollMeasurementGeneration_};
    PalettesEditorScrollCorrectionState& state = correctionState(recordID);
    state.latestMeasurement.reset();
    state.pendingTab = tab;
    state.pendingRequest = request;
    // Handed over last, so an answer arriving from within this call finds the state already
    // waiting for it.
    requests->setRequest(request);
}

void PalettesEditorWindowFitting::receiveScrollMeasurement(const PalettesEditorScrollMeasurement& measurement,
                                                           const Uuid& recordID) {
    ZELMAR_ASSERT_MAIN();
    // A report of content whose window has closed changes nothing.
    if (policy_ == Policy::disabled || !access_.window(recordID)) {
        return;
    }
    PalettesEditorScrollCorrectionState& state = correctionState(recordID);
    const bool heightChanged = state.record(measurement);
    // The measurement is recorded even during a live resize, but the frame is left to the user.
    if (isLiveResizing(recordID)) {
        return;
    }
    const std::shared_ptr<PalettesEditorTabSelection> tabs = access_.tabSelection(recordID);
    // With no correction pending, a new height means that the content itself changed, and a refit
    // is scheduled. With one pending, the report may be the awaited answer and is applied directly
    // below.
    if (heightChanged && tabs && tabs->tab() == measurement.tab && !state.pendingTab) {
        requestWindowRefit(recordID, measurement, "content-height");
        return;
    }
    applyScrollCorrection(recordID);
}

// Changes the height by the delta the correction state reports, within the span stored by the last
// placement or refit. It does nothing until a delta, a measurement and a span are all there.
void PalettesEditorWindowFitting::applyScrollCorrection(const Uuid& recordID) {
    if (policy_ == Policy::disabled || isAdjustingWindowFrames_) {
        return;
    }
    const auto stateEntry = correctionStates_.find(recordID);
    if (stateEntry == correctionStates_.end()) {
        return;
    }
    PalettesEditorScrollCorrectionState& state = stateEntry->second;
    const std::optional<double> correction = state.viewportDelta();
    EditorWindowPort* window = access_.window(recordID);
    const std::optional<Rect> available = availableFrame(recordID);
    if (!correction || !state.latestMeasurement || !window || window->isMiniaturized() || !available) {
        return;
    }
    // Under signedViewportDelta a nonzero delta leaves the correction pending, so further
    // measurements can refine the height until the delta is 0. Other policies correct once.
    if (policy_ != Policy::signedViewportDelta || *correction == 0) {
        clearPendingScrollCorrection(recordID);
    }
    const Rect current = window->frame();
    // The height already fits; only the limits are brought up to date and a leftover base is
    // dropped.
    if (*correction == 0) {
        pendingCorrectionBaseFrameHeights_.erase(recordID);
        const auto ideal = idealFrameHeights_.find(recordID);
        applyFrameHeightLimits(recordID, current.height(),
                               ideal == idealFrameHeights_.end() ? current.height() : ideal->second);
        return;
    }
    isAdjustingWindowFrames_ = true;
    // Setting the frame may bring a newer measurement; the finish compares against this one.
    const PalettesEditorScrollMeasurement used = *state.latestMeasurement;
    double base = current.height();
    // The base is the height placeWindow wanted, not the one it got. If 600 was wanted, the frame
    // held to 500 and the delta is -30, the ideal is 570 and not 470. It serves for one correction
    // only.
    if (const auto pending = pendingCorrectionBaseFrameHeights_.find(recordID);
        pending != pendingCorrectionBaseFrameHeights_.end()) {
        base = pending->second;
        pendingCorrectionBaseFrameHeights_.erase(pending);
    }
    const double chrome = window->chromeHeight();
    const double ideal = std::max(chrome, base + *correction);
    idealFrameHeights_[recordID] = ideal;
    const Rect corrected = framed(recordID, current, ideal, *available, chrome);
    applyFrameHeightLimits(recordID, corrected.height(), ideal);
    if (corrected.height() != current.height()) {
        window->setFrame(corrected);
        window->layoutIfNeeded();
        // The window did not take the new height. Waiting on would repeat the same correction, so
        // it ends here, as it does below when the computed height equals the current one.
        if (window->frame().height() == current.height()) {
            clearPendingScrollCorrection(recordID);
        }
    } else {
        clearPendingScrollCorrection(recordID);
    }
    finishScrollCorrection(recordID, used);
}

// Lowers the flag first, as applyScrollCorrection would return at once otherwise. The two call
// each other until the correction is no longer pending or the latest measurement is the one just
// used, so an unchanged report ends the chain.
void PalettesEditorWindowFitting::finishScrollCorrection(const Uuid& recordID,
                                                         const PalettesEditorScrollMeasurement& used) {
    isAdjustingWindowFrames_ = false;
    const auto state = correctionStates_.find(recordID);
    if (policy_ == Policy::signedViewportDelta && state != correctionStates_.end() && state->second.pendingTab &&
        state->second.latestMeasurement != used) {
        applyScrollCorrection(recordID);
    }
}

} // namespace zelmar::editor
