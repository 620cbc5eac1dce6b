#pragma once

// PaletteIconSizingSection: the Appearance tab's rows for a palette's icon metrics: icon size, icon
// padding, icon spacing (negative down to minus the padding), margin, padding on ends and whether
// padding and spacing track the icon size.
//
// The spacing row keeps the sign the user chose while the spacing is 0 (`spacingUsesNegativeValues`,
// set from every other spacing shown); the icon size row carries the notice shown while the
// palette draws its items smaller than set.
//
// Sizing is live through the palette window coordinator: pressing a row's slider or stepper begins
// the coordinator's icon-sizing session for the palette on this display (`setIconSizeSliderActive`,
// true), every value dragged goes into the session so the palette resizes on screen at once, and
// the release ends the session, which stores the values and the resized placement. The section
// never saves live values itself.
// - Writes: margin, and any value while no session runs, go into the configuration at once; during
//   a session the display that owns it writes into the session, and another display's edits are
//   dropped. The icon size keeps the proportions the session began with.
// - The rows show the live session's values while one runs (also another editor's), else the
//   configuration's.
// - The section owns the session it began until the edit ends, the session changes or ends
//   elsewhere, or the section goes away (which ends the interaction it began).
// Main thread only; the palette model outlives the section (the view rebuilds it with its palette).

#include "editor/view/palettes_editor_services.h"

#include "foundation/observation/observation_handle.h"
#include "foundation/uuid.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace zelmar {
class PaletteModel;
struct PaletteAppearance;
} // namespace zelmar

namespace zelmar::editor {

class AdjustableAppearanceRow;
class IconSpacingRow;
class ItemSizeOverrideNotice;
class SwitchToggle;

class PaletteIconSizingSection final : public QWidget {
public:
    PaletteIconSizingSection(std::shared_ptr<PaletteModel> palette, PalettesEditorServices services,
                             QWidget* parent = nullptr);
    ~PaletteIconSizingSection() override;

    AdjustableAppearanceRow* iconSizeRow() const { return iconSize_; }
    AdjustableAppearanceRow* iconPaddingRow() const { return iconPadding_; }
    IconSpacingRow* iconSpacingRow() const { return iconSpacing_; }
    ItemSizeOverrideNotice* itemSizeNotice() const { return sizeNotice_; }
    bool spacingUsesNegativeValues() const { return spacingUsesNegativeValues_; }
    const std::optional<Uuid>& ownedSizingSessionID() const { return ownedSessionID_; }

    // The shown appearance: the live session's while one runs, else the configuration's.
    PaletteAppearance shownAppearance() const;
    void setIconSize(double size);
    void setAppearanceValue(void (*apply)(PaletteAppearance&, double), double value, bool isMargin = false);
    void sizingEditingChanged(bool isEditing);

private:
    std::optional<Uuid> currentSessionID() const;
    void refresh();

    std::shared_ptr<PaletteModel> palette_;
    PalettesEditorServices services_;
    AdjustableAppearanceRow* iconSize_;
    AdjustableAppearanceRow* iconPadding_;
    IconSpacingRow* iconSpacing_;
    AdjustableAppearanceRow* margin_;
    AdjustableAppearanceRow* endPadding_;
    SwitchToggle* tracking_;
    ItemSizeOverrideNotice* sizeNotice_;
    bool spacingUsesNegativeValues_;
    double shownSpacing_;
    std::optional<Uuid> ownedSessionID_;
    std::optional<Uuid> lastSessionID_;
    ObservationHandle observation_;
};

} // namespace zelmar::editor
