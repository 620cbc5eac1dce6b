#pragma once

// UpdateChannelPicker: the "Update channel" pop-up (Release, Beta) over the updater's channel. It
// never holds a selection of its own: it shows the updater's channel on every `refresh`. Leaving
// the beta channel takes effect at once; entering it first asks, in BetaChannelConfirmationSheet,
// and the channel changes only on "Switch to Beta". A newly made picker shows no sheet.
// Main thread only; the updater outlives the picker.

#include "settings/updates/zelmar_vek_updater.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace zelmar::editor {
class MenuPicker;
}

namespace zelmar::settings {

// The support address the beta explanation links to.
inline constexpr std::string_view kSupportEmailAddress = "support@orvento.co";

class BetaChannelConfirmationSheet final : public QDialog {
public:
    static constexpr int kContentWidth = 420;

    BetaChannelConfirmationSheet(std::function<void()> confirmSelection, QWidget* parent);

    QLabel* explanation() const { return explanation_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* switchButton() const { return switch_; }

private:
    std::function<void()> confirmSelection_;
    QLabel* explanation_;
    QPushButton* cancel_;
    QPushButton* switch_;
};

class UpdateChannelPicker final : public QWidget {
public:
    UpdateChannelPicker(ZelmarVekUpdater& updater, QWidget* parent = nullptr);

    void refresh();
    // Runs the selection rule for a channel chosen in the pop-up.
    void choose(ZelmarVekUpdateChannel channel);

    editor::MenuPicker* picker() const { return picker_; }
    BetaChannelConfirmationSheet* confirmation() const { return confirmation_; }
    bool showsBetaConfirmation() const { return showsBetaConfirmation_; }

private:
    void setShowsBetaConfirmation(bool shows);

    ZelmarVekUpdater& updater_;
    editor::MenuPicker* picker_;
    bool showsBetaConfirmation_ = false;
    QPointer<BetaChannelConfirmationSheet> confirmation_;
};

} // namespace zelmar::settings
