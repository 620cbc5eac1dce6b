#pragma once

// MinimizedWindowsSectionView: the palette editor's minimized-windows section for one palette: the
// show toggle with the animation picker, the animate toggle and the section picker while shown, the
// pending request's status with "Continue…"/"Permission Details…" and "Cancel", the suspended text,
// the minimization status with "Retry", and the coordinator's error.
//
// - Turning the toggle on never writes the setting: it asks the enable coordinator, and a request
//   that needs confirmation opens MinimizedWindowsPermissionExplanation. "Continue" records consent
//   (a failed save keeps the sheet open with the error) and, once the sheet has closed, continues
//   the request; "Cancel" drops it. Turning the toggle off drops any request and stores off.
// - The animation picker shows the palette's own animation, else the Dock's; choosing stores it.
// - The section picker lists sections 1…n where the palette has n ≥ 2 and shows the effective one.
// Redrawn from what it reads. Main thread only; the coordinator outlives the view.

#include "settings/minimized/zelmar_vek_minimized_windows_enable_coordinator.h"

#include "model/palettes/cells/minimized_window_animation.h"
#include "model/palettes/palette_configuration.h"

#include "ui/views/observed_widget.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <optional>
#include <string_view>

class QLabel;
class QPushButton;

namespace zelmar::editor {
class MenuPicker;
class SwitchToggle;
} // namespace zelmar::editor

namespace zelmar::settings {

class MinimizedWindowsPermissionExplanation final : public QDialog {
public:
    static constexpr int kWidth = 440;

    MinimizedWindowsPermissionExplanation(std::function<void()> continueAction, std::function<void()> cancelAction,
                                          QWidget* parent);
    void setErrorMessage(const std::optional<std::string>& message);

    QLabel* errorLine() const { return error_; }
    QPushButton* continueButton() const { return continue_; }
    QPushButton* cancelButton() const { return cancel_; }

protected:
    void reject() override;

private:
    std::function<void()> cancelAction_;
    QLabel* error_;
    QPushButton* continue_;
    QPushButton* cancel_;
};

struct MinimizedWindowsSectionPalette {
    std::function<const PaletteConfiguration&()> configuration;
    std::function<void(const std::function<void(PaletteConfiguration&)>&)> edit;
};

class MinimizedWindowsSectionView final : public ui::ObservedWidget {
public:
    MinimizedWindowsSectionView(MinimizedWindowsSectionPalette palette,
                                std::shared_ptr<ZelmarVekMinimizedWindowsEnableCoordinator> coordinator,
                                std::function<MinimizedWindowAnimation()> defaultAnimation,
                                std::function<void(std::string_view anchor)> openHelp, QWidget* parent = nullptr);

    editor::SwitchToggle* showToggle() const { return show_; }
    editor::MenuPicker* animationPicker() const { return animation_; }
    editor::SwitchToggle* animateToggle() const { return animate_; }
    editor::MenuPicker* sectionPicker() const { return section_; }
    QLabel* statusText() const { return status_; }
    QPushButton* firstStatusButton() const { return first_; }
    QPushButton* cancelButton() const { return cancel_; }
    QLabel* minimizationStatus() const { return minimization_; }
    QPushButton* retryButton() const { return retry_; }
    QLabel* errorLine() const { return error_; }
    MinimizedWindowsPermissionExplanation* explanation() const { return explanation_; }

protected:
    void refresh(const ui::Transaction& transaction) override;
    void paint(QPainter&) override {}

private:
    Uuid paletteID() const { return palette_.configuration().id; }
    void turn(bool on);
    void explain(std::optional<MinimizedWindowsEnableRequest> request);

    MinimizedWindowsSectionPalette palette_;
    std::shared_ptr<ZelmarVekMinimizedWindowsEnableCoordinator> coordinator_;
    std::function<MinimizedWindowAnimation()> defaultAnimation_;
    editor::SwitchToggle* show_;
    editor::MenuPicker* animation_;
    QWidget* shownRows_;
    editor::SwitchToggle* animate_;
    QWidget* sectionRow_;
    editor::MenuPicker* section_;
    QWidget* statusRow_;
    QLabel* status_;
    QPushButton* first_;
    QPushButton* cancel_;
    QLabel* minimization_;
    QPushButton* retry_;
    QLabel* error_;
    QPointer<MinimizedWindowsPermissionExplanation> explanation_;
    std::optional<MinimizedWindowsEnableRequest> continuedRequest_;
};

} // namespace zelmar::settings
