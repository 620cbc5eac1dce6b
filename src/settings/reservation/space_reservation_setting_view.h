#pragma once

// SpaceReservationSettingView: the palette editor's row "Ask macOS to reserve space for this palette"
// over ZelmarVekSpaceReservationSetting: the switch with its help and disabled reason, and under it,
// as they apply, the reservation failure (only while the switch is on), the auto-hide and top-edge
// explanations and the conflict text. A switch-on that needs confirmation opens
// SpaceReservationConfirmationSheet; "Reserve Space" moves the reservation, "Cancel" leaves the
// flag off. Redrawn from what it reads (the stored palettes, the palette's configuration).
// Main thread only.

#include "settings/reservation/zelmar_vek_space_reservation_setting.h"

#include "ui/views/observed_widget.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <optional>
#include <string>

class QLabel;
class QPushButton;

namespace zelmar::editor {
class SwitchToggle;
}

namespace zelmar::settings {

class SpaceReservationConfirmationSheet final : public QDialog {
public:
    static constexpr int kWidth = 460;

    SpaceReservationConfirmationSheet(const ZelmarVekSpaceReservationSetting::Request& request,
                                      std::function<void()> confirm, QWidget* parent);

    QLabel* message() const { return message_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* reserveButton() const { return reserve_; }

private:
    QLabel* message_;
    QPushButton* cancel_;
    QPushButton* reserve_;
};

class SpaceReservationSettingView final : public ui::ObservedWidget {
public:
    SpaceReservationSettingView(ZelmarVekSpaceReservationSetting setting,
                                std::function<std::optional<std::string>()> errorMessage,
                                std::function<void(std::string_view anchor)> openHelp, QWidget* parent = nullptr);

    editor::SwitchToggle* reserveSwitch() const { return switch_; }
    QLabel* errorLine() const { return error_; }
    QLabel* autoHideLine() const { return autoHide_; }
    QLabel* topEdgeLine() const { return topEdge_; }
    QLabel* conflictLine() const { return conflict_; }
    SpaceReservationConfirmationSheet* confirmation() const { return confirmation_; }

protected:
    void refresh(const ui::Transaction& transaction) override;
    void paint(QPainter&) override {}

private:
    void flip(bool on);

    ZelmarVekSpaceReservationSetting setting_;
    std::function<std::optional<std::string>()> errorMessage_;
    editor::SwitchToggle* switch_;
    QLabel* error_;
    QLabel* autoHide_;
    QLabel* topEdge_;
    QLabel* conflict_;
    QPointer<SpaceReservationConfirmationSheet> confirmation_;
};

} // namespace zelmar::settings
