#pragma once

// AppsTab: the editor's Apps tab for one palette: which running applications the palette shows
// (and from which displays), badges with their exclusions sheet, Handoff, background apps, the
// "Keep in Palette" menu item and the section; the order row and gap collapsing; the three click
// pickers; the Option-modifier action; and the include/exclude filter list.
//
// The tab keeps no setting of its own: every control shows the palette model's configuration
// (read with observation) and writes through the palette model; the display scope goes through
// the central model, which asks for Accessibility first for the window-based scopes.
// - While "Include running apps" is off, every control that depends on it is disabled with "Turn
//   on “Include running apps” to use this setting" and keeps its stored value (the background and
//   "Keep in Palette" toggles show off); the badges row and "Show Handoff" stay usable.
// - While a scope request waits for Accessibility the scope picker shows the stored scope and is
//   disabled with "Waiting for Accessibility permission".
// - The start-position titles follow the palette's edge ("Left to Right"/"Right to Left" on a top
//   or bottom edge, "Top to Bottom"/"Bottom to Top" on a side).
// - The filter list shows the list of the current mode; switching the mode gives a new list editor,
//   so its selection goes.
// - "Exclude…" sets the notification badge exclusions sheet's request; the sheet shows while it is
//   set and clears it when it closes.
// Main thread only; the palette model outlives the tab.

#include "editor/sheets/notification_badge_exclusions_sheet.h"
#include "editor/sheets/requested_sheet.h"
#include "editor/view/palettes_editor_services.h"

#include "foundation/observation/observation_handle.h"
#include "foundation/uuid.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace zelmar {
class PaletteModel;
struct PaletteConfiguration;
struct PaletteSettings;
} // namespace zelmar

namespace zelmar::editor {

class MenuPicker;
class RadioGroup;
class SegmentedControl;
class SwitchToggle;

// The gate's reason, on every control that needs running applications included.
QString includeRunningAppsReason();

class AppsTab final : public QWidget {
public:
    AppsTab(std::shared_ptr<PaletteModel> palette, PalettesEditorServices services, QWidget* parent = nullptr);
    ~AppsTab() override;

    const std::optional<NotificationBadgeExclusionsSheetRequest>& notificationBadgeExclusionsSheetRequest() const {
        return sheet_.request();
    }
    void setNotificationBadgeExclusionsSheetRequest(std::optional<NotificationBadgeExclusionsSheetRequest> request);
    NotificationBadgeExclusionsSheet* notificationBadgeExclusionsSheet() const { return sheet_.sheet(); }

    MenuPicker* displayScopePicker() const { return scope_; }
    SwitchToggle* includeToggle() const { return include_; }
    QPushButton* excludeBadgesButton() const { return excludeBadges_; }
    SwitchToggle* badgesToggle() const { return badges_; }
    QCheckBox* handoffToggle() const { return handoff_; }
    QCheckBox* backgroundAppsToggle() const { return background_; }
    QCheckBox* keepInPaletteToggle() const { return keepInPalette_; }
    MenuPicker* sectionPicker() const { return section_; }
    MenuPicker* startPositionPicker() const { return startPosition_; }
    MenuPicker* sortOrderPicker() const { return sortOrder_; }
    SegmentedControl* reverseSortPicker() const { return reverse_; }
    QCheckBox* collapseGapsToggle() const { return collapseGaps_; }
    MenuPicker* clickPicker(int index) const { return clicks_.at(static_cast<std::size_t>(index)); }
    MenuPicker* optionModifierPicker() const { return optionModifier_; }
    RadioGroup* filterModePicker() const { return filterMode_; }
    QLabel* filterCaption() const { return filterCaption_; }
    ApplicationBundleIdentifierListEditor* filterList() const { return filterList_; }

private:
    void refresh();
    void edit(const std::function<void(PaletteConfiguration&)>& change);
    // The same, for a toggle row's setting.
    std::function<void(const std::function<void(PaletteSettings&)>&)> settingsEdit();
    void showFilterList(bool excluding);
    std::function<void()> helpFor(std::string_view anchor) const;

    std::shared_ptr<PaletteModel> palette_;
    PalettesEditorServices services_;
    MenuPicker* scope_ = nullptr;
    SwitchToggle* include_ = nullptr;
    QPushButton* excludeBadges_ = nullptr;
    SwitchToggle* badges_ = nullptr;
    QCheckBox* handoff_ = nullptr;
    QCheckBox* background_ = nullptr;
    QCheckBox* keepInPalette_ = nullptr;
    QWidget* sectionRow_ = nullptr;
    MenuPicker* section_ = nullptr;
    QLabel* sortLabel_ = nullptr;
    MenuPicker* startPosition_ = nullptr;
    MenuPicker* sortOrder_ = nullptr;
    SegmentedControl* reverse_ = nullptr;
    QCheckBox* collapseGaps_ = nullptr;
    std::array<MenuPicker*, 3> clicks_{};
    MenuPicker* optionModifier_ = nullptr;
    QLabel* optionCaption_ = nullptr;
    RadioGroup* filterMode_ = nullptr;
    QLabel* filterCaption_ = nullptr;
    QWidget* filterBox_ = nullptr;
    ApplicationBundleIdentifierListEditor* filterList_ = nullptr;
    std::optional<bool> filterListExcludes_;
    RequestedSheet<NotificationBadgeExclusionsSheetRequest, NotificationBadgeExclusionsSheet> sheet_;
    ObservationHandle observation_;
};

} // namespace zelmar::editor
