/*
 * Offers the update channels in a pop-up and puts a question before the move to beta. A choice
 * runs from the pop-up's onChoice to choose, which either writes the channel to the updater or
 * raises the sheet; the sheet merely calls back, and the picker does the writing. After each path
 * refresh copies the updater's channel into the pop-up again. The shown flag and the sheet pointer
 * change together in setShowsBetaConfirmation and in the handler for the sheet's finished signal.
 */
#include "settings/updates/update_channel_picker_view.h"

#include "editor/widgets/menu_picker.h"

#include "foundation/text/localized_strings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>

namespace zelmar::settings {

namespace {

QString text(std::string_view key, std::initializer_list<std::string_view> arguments = {}) {
    return QString::fromStdString(localizedString(key, arguments));
}

// Gives the order of the pop-up's rows and is also the table that onChoice searches to turn a
// row's value back into a channel.
constexpr std::array kChannels{
    std::pair{ZelmarVekUpdateChannel::release, std::string_view("Release")},
    std::pair{ZelmarVekUpdateChannel::beta, std::string_view("Beta")},
};

// Rows carry the channel's raw name as a string, so values compare by text. The size is passed
// because a string_view need not end in a null character.
QVariant channelValue(ZelmarVekUpdateChannel channel) {
    return QString::fromUtf8(rawValue(channel).data(), static_cast<qsizetype>(rawValue(channel).size()));
}

} // namespace

BetaChannelConfirmationSheet::BetaChannelConfirmationSheet(std::function<void()> confirmSelection, QWidget* parent)
    : QDialog(parent), confirmSelection_(std::move(confirmSelection)) {
    setWindowModality(Qt::WindowModal);
    // The question is no reason to hold off quitting.
    setProperty("preventsApplicationTerminationWhenModal", false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(18);
    // The dialog keeps to its layout's size hint and cannot be resized; with the labels at a fixed
    // width, the wrapped text decides the height.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* title = new QLabel(text("Are you sure you want to switch to the beta?"), this);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    title->setWordWrap(true);
    title->setFixedWidth(kContentWidth);
    layout->addWidget(title);

    const std::string address(kSupportEmailAddress);
    explanation_ = new QLabel(
        text("Beta versions of %@ bring new features early, but **they may be less stable and may change or lose "
             "settings**. You can return to the release channel at any time. Please report problems to "
             "[%@](mailto:%@).",
             {"Zelmar Vek", address, address}),
        this);
    // The text carries its bold passage and mail link as Markdown, which would otherwise depend on
    // Qt's format detection.
    explanation_->setTextFormat(Qt::MarkdownText);
    explanation_->setWordWrap(true);
    explanation_->setOpenExternalLinks(true);
    explanation_->setFixedWidth(kContentWidth);
    layout->addWidget(explanation_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(text("Cancel"), this);
    cancel_->setMinimumWidth(55);
    switch_ = new QPushButton(text("Switch to Beta"), this);
    switch_->setMinimumWidth(88);
    switch_->setDefault(true);
    buttons->addWidget(cancel_);
    buttons->addWidget(switch_);
    layout->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // The click does not close the dialog by itself. Closing is left to the callback, which
    // reaches accept() through setShowsBetaConfirmation(false).
    connect(switch_, &QPushButton::clicked, this, [this] {
        if (confirmSelection_) {
            confirmSelection_();
        }
    });
}

UpdateChannelPicker::UpdateChannelPicker(ZelmarVekUpdater& updater, QWidget* parent)
    : QWidget(parent), updater_(updater), picker_(new editor::MenuPicker(text("Update channel"), this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(picker_);
    for (const auto& [channel, title] : kChannels) {
        picker_->addChoice(text(title), channelValue(channel));
    }
    picker_->onChoice = [this](const QVariant& value) {
        for (const auto& [channel, title] : kChannels) {
            if (value == channelValue(channel)) {
                choose(channel);
            }
        }
    };
    // Runs after the rows are added, so that the current channel has a row to select.
    refresh();
}

void UpdateChannelPicker::refresh() {
    picker_->setCurrentValue(channelValue(updater_.updateChannel()));
}

void UpdateChannelPicker::choose(ZelmarVekUpdateChannel channel) {
    // Only a move from another channel to beta asks. Choosing beta while on beta takes the other
    // branch, where the updater ignores an unchanged channel.
    if (channel == ZelmarVekUpdateChannel::beta && updater_.updateChannel() != ZelmarVekUpdateChannel::beta) {
        setShowsBetaConfirmation(true);
    } else {
        updater_.setUpdateChannel(channel);
    }
    // The pop-up keeps showing the channel in force, "Release" behind the question among them.
    refresh();
}

void UpdateChannelPicker::setShowsBetaConfirmation(bool shows) {
    showsBetaConfirmation_ = shows;
    // While a sheet is up, a second request to show only sets the flag again, so two sheets are
    // never open together.
    if (shows && !confirmation_) {
        confirmation_ = new BetaChannelConfirmationSheet(
            [this] {
                // The switch counts only while the question stands; once the flag is cleared, a
                // late call changes no channel.
                if (showsBetaConfirmation_) {
                    updater_.setUpdateChannel(ZelmarVekUpdateChannel::beta);
                }
                setShowsBetaConfirmation(false);
                refresh();
            },
            this);
        // Closed by any means, the sheet is let go at once, so that the next choice asks anew.
        connect(confirmation_, &QDialog::finished, this, [this, sheet = confirmation_.data()] {
            showsBetaConfirmation_ = false;
            if (confirmation_ == sheet) {
                confirmation_.clear();
            }
            // Deletion waits for the event loop because this can run inside the sheet's own button
            // click, with its callback still on the stack.
            sheet->deleteLater();
        });
        // open() returns at once, so choose goes on to refresh and the pop-up falls back to the
        // current channel behind the question.
        confirmation_->open();
    } else if (!shows && confirmation_) {
        // accept() emits finished, and the handler connected above does the clearing and the
        // deletion.
        confirmation_->accept();
    }
}

} // namespace zelmar::settings
