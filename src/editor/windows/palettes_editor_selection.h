#pragma once

// What one editor window shows and how it fits its height: the four tabs, the window's selected
// tab and palette (observed, so the view and the windows controller follow them), the measurement
// requests the controller sends the content, the measurements the content reports, and the
// per-window scroll-correction state that turns those reports into a height change.
// - Setting a selection or a request to its current value notifies nobody.
// - `PalettesEditorScrollCorrectionState::record` takes a measurement only when it answers the
//   pending request (when one is pending) and tells whether the content of the same tab changed
//   height across a whole point; `viewportDelta` is the change the window's frame should make for
//   the pending tab: signed under the signed policies, only growth under `overflowOnly`.
// Main thread only for the observed objects; the values are plain.

#include "foundation/observation/observed.h"
#include "foundation/uuid.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zelmar::editor {

enum class PalettesEditorTab { general, appearance, folders, apps };

struct PalettesEditorTabInfo {
    PalettesEditorTab tab;
    std::string_view rawValue;
    std::string_view title;
    std::string_view symbol;
    std::string_view helpAnchor;
};

// In toolbar order.
inline constexpr std::array<PalettesEditorTabInfo, 4> kPalettesEditorTabs{{
    {PalettesEditorTab::general, "general", "General", "gearshape", "palettes-general"},
    {PalettesEditorTab::appearance, "appearance", "Appearance", "paintpalette", "palettes-appearance"},
    {PalettesEditorTab::folders, "folders", "Folders", "folder", "palettes-folders"},
    {PalettesEditorTab::apps, "apps", "Apps", "app.badge", "palettes-apps"},
}};

const PalettesEditorTabInfo& tabInfo(PalettesEditorTab tab);
std::optional<PalettesEditorTab> tabFromRawValue(std::string_view rawValue);

class PalettesEditorTabSelection {
public:
    explicit PalettesEditorTabSelection(PalettesEditorTab tab = PalettesEditorTab::appearance) : tab_(tab) {}
    PalettesEditorTab tab() const { return tab_.get(); }
    void setTab(PalettesEditorTab tab) { tab_.set(tab); }

private:
    Observed<PalettesEditorTab> tab_;
};

class PalettesEditorPaletteSelection {
public:
    explicit PalettesEditorPaletteSelection(std::optional<Uuid> paletteID = std::nullopt) : paletteID_(paletteID) {}
    std::optional<Uuid> paletteID() const { return paletteID_.get(); }
    void setPaletteID(std::optional<Uuid> paletteID) { paletteID_.set(paletteID); }

private:
    Observed<std::optional<Uuid>> paletteID_;
};

struct PalettesEditorScrollMeasurementRequest {
    PalettesEditorTab tab = PalettesEditorTab::appearance;
    std::uint64_t generation = 0;
    bool operator==(const PalettesEditorScrollMeasurementRequest&) const = default;
};

struct PalettesEditorScrollMeasurement {
    PalettesEditorTab tab = PalettesEditorTab::appearance;
    std::optional<PalettesEditorScrollMeasurementRequest> request;
    double contentHeight = 0;
    double verticalContentInset = 0;
    double containerHeight = 0;
    bool operator==(const PalettesEditorScrollMeasurement&) const = default;

    // contentHeight + verticalContentInset − containerHeight, rounded up to a whole point.
    double overflow() const;
};

class PalettesEditorScrollMeasurementRequestState {
public:
    std::optional<PalettesEditorScrollMeasurementRequest> request() const { return request_.get(); }
    void setRequest(std::optional<PalettesEditorScrollMeasurementRequest> request) { request_.set(request); }

private:
    Observed<std::optional<PalettesEditorScrollMeasurementRequest>> request_;
};

enum class PalettesEditorScrollCorrectionPolicy {
    disabled,
    overflowOnly,
    requestedSignedViewportDelta,
    signedViewportDelta
};

// The policy for a system of this major version.
PalettesEditorScrollCorrectionPolicy scrollCorrectionPolicyForSystem(int majorVersion);

struct PalettesEditorScrollCorrectionState {
    explicit PalettesEditorScrollCorrectionState(PalettesEditorScrollCorrectionPolicy correctionPolicy =
                                                     PalettesEditorScrollCorrectionPolicy::signedViewportDelta)
        : policy(correctionPolicy) {}

    PalettesEditorScrollCorrectionPolicy policy;
    std::optional<PalettesEditorScrollMeasurement> latestMeasurement;
    std::optional<PalettesEditorTab> pendingTab;
    std::optional<PalettesEditorScrollMeasurementRequest> pendingRequest;

    // Whether the accepted measurement's content height changed against the previous one of its tab.
    bool record(const PalettesEditorScrollMeasurement& measurement);
    std::optional<double> viewportDelta() const;
};

} // namespace zelmar::editor
