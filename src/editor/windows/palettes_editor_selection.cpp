/*
 * Looks up tabs and decides how much a window's height should change after its content reports a
 * measurement. The caller sets the pending tab and request, passes each report to `record`, and
 * then reads `viewportDelta`, which answers from the latest accepted report.
 */
#include "editor/windows/palettes_editor_selection.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zelmar::editor {

const PalettesEditorTabInfo& tabInfo(PalettesEditorTab tab) {
    // The result is dereferenced unchecked, so every enum value needs an entry in the table.
    return *std::find_if(kPalettesEditorTabs.begin(), kPalettesEditorTabs.end(),
                         [tab](const PalettesEditorTabInfo& info) { return info.tab == tab; });
}

std::optional<PalettesEditorTab> tabFromRawValue(std::string_view rawValue) {
    for (const PalettesEditorTabInfo& info : kPalettesEditorTabs) {
        if (info.rawValue == rawValue) {
            return info.tab;
        }
    }
    return std::nullopt;
}

double PalettesEditorScrollMeasurement::overflow() const {
    // Negative when there is room to spare: 300.5 of content in a container of 400 gives -99, and
    // 420.2 gives 21.
    return std::ceil(contentHeight + verticalContentInset - containerHeight);
}

PalettesEditorScrollCorrectionPolicy scrollCorrectionPolicyForSystem(int majorVersion) {
    if (majorVersion > 25) {
        return PalettesEditorScrollCorrectionPolicy::signedViewportDelta;
    }
    // Tested before the range below; versions 16 to 25 get `overflowOnly` and those under 15
    // `disabled`.
    if (majorVersion == 15) {
        return PalettesEditorScrollCorrectionPolicy::requestedSignedViewportDelta;
    }
    if (majorVersion >= 16) {
        return PalettesEditorScrollCorrectionPolicy::overflowOnly;
    }
    return PalettesEditorScrollCorrectionPolicy::disabled;
}

bool PalettesEditorScrollCorrectionState::record(const PalettesEditorScrollMeasurement& measurement) {
    // A report for another request is dropped before any state changes, so the latest measurement
    // survives it.
    if (pendingRequest && measurement.request != pendingRequest) {
        return false;
    }
    // An accepted report from another tab cancels the pending correction, and `viewportDelta` then
    // gives nothing until a tab is pending again.
    if (pendingTab && *pendingTab != measurement.tab) {
        pendingTab.reset();
    }
    const std::optional<PalettesEditorScrollMeasurement> previous = std::exchange(latestMeasurement, measurement);
    if (!previous || previous->tab != measurement.tab) {
        return false;
    }
    // The container height is left out, so resizing the window alone is no change. Going from
    // 400.2 to 400.9 is none either, as both round up to 401.
    return std::ceil(measurement.contentHeight + measurement.verticalContentInset) !=
           std::ceil(previous->contentHeight + previous->verticalContentInset);
}

std::optional<double> PalettesEditorScrollCorrectionState::viewportDelta() const {
    if (!latestMeasurement || !pendingTab || *pendingTab != latestMeasurement->tab) {
        return std::nullopt;
    }
    // The request may have been replaced since the report was recorded, so it is compared again
    // here.
    if (pendingRequest && latestMeasurement->request != pendingRequest) {
        return std::nullopt;
    }
    const double delta = latestMeasurement->overflow();
    switch (policy) {
    case PalettesEditorScrollCorrectionPolicy::requestedSignedViewportDelta:
    case PalettesEditorScrollCorrectionPolicy::signedViewportDelta:
        return delta;
    case PalettesEditorScrollCorrectionPolicy::overflowOnly:
        // Zero gives no value here, whereas the signed policies return it as a delta of 0.
        return delta > 0 ? std::optional(delta) : std::nullopt;
    case PalettesEditorScrollCorrectionPolicy::disabled:
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace zelmar::editor
