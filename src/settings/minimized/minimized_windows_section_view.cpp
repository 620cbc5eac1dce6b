/*
 * Shows one palette's minimized-windows settings and turns clicks into edits or coordinator
 * requests. Edits go through `palette_.edit` and permission requests through the coordinator;
 * `refresh` then copies the stored values back into the controls, so the handlers don't update
 * other widgets themselves. Switching on runs `turn`, then `explain`, which opens the permission
 * sheet if a request comes back. The sheet only calls the two actions it was given. Consent is
 * recorded while it is open, and `continuedRequest_` carries the request across its closing to the
 * Screen Recording step.
 */
#include "settings/minimized/minimized_windows_section_view.h"

#include "editor/widgets/help/help_button.h"
#include "editor/widgets/menu_picker.h"
#include "editor/widgets/switch_toggle.h"

#include "model/items/palette_item_list.h"

#include "ui/views/disabled_reasons.h"

#include "foundation/text/localized_strings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace zelmar::settings {

namespace {

QString text(std::string_view key, std::initializer_list<std::string_view> arguments = {}) {
    return QString::fromStdString(localizedString(key, arguments));
}

// Plain text format keeps markup characters in an error message or translation visible as typed
// instead of being rendered.
QLabel* subheadline(QWidget* parent, bool red = false) {
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    if (red) {
        label->setStyleSheet(QStringLiteral("color: red"));
    } else {
        label->setForegroundRole(QPalette::PlaceholderText);
    }
    return label;
}

// The order here is the order in the picker. Each enum value travels through the picker as an int
// and is cast back in `onChoice`; the strings are localization keys, not finished titles.
constexpr std::array kAnimations{
    std::pair{MinimizedWindowAnimation::genie, std::string_view("Genie Effect")},
    std::pair{MinimizedWindowAnimation::scale, std::string_view("Scale Effect")},
    std::pair{MinimizedWindowAnimation::noEffect, std::string_view("None")},
};

// Packs widgets into one row and takes them over as children, so a caller may pass widgets without
// a parent. With `stretchAfterFirst`, {label, picker, toggle} puts the label at the left and the
// other two at the right; without it, {first, cancel} sits at the left with the free space behind.
QWidget* line(std::initializer_list<QWidget*> widgets, bool stretchAfterFirst) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    bool first = true;
    for (QWidget* widget : widgets) {
        widget->setParent(row);
        layout->addWidget(widget);
        if (first && stretchAfterFirst) {
            layout->addStretch(1);
        }
        first = false;
    }
    if (!stretchAfterFirst) {
        layout->addStretch(1);
    }
    return row;
}

} // namespace

MinimizedWindowsPermissionExplanation::MinimizedWindowsPermissionExplanation(std::function<void()> continueAction,
                                                                             std::function<void()> cancelAction,
                                                                             QWidget* parent)
    : QDialog(parent), cancelAction_(std::move(cancelAction)) {
    setWindowModality(Qt::WindowModal);
    setProperty("preventsApplicationTerminationWhenModal", false);
    setFixedWidth(kWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    auto* title = new QLabel(text("Screen Recording Permission"), this);
    QFont font = title->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.3);
    title->setFont(font);
    layout->addWidget(title);
    auto* body = new QLabel(text("%@ needs Screen Recording permission to capture thumbnails of minimized windows and "
                                 "animate them into and out of palettes. It captures still window images and does not "
                                 "record audio or video.",
                                 {"Zelmar Vek"}),
                            this);
    body->setWordWrap(true);
    layout->addWidget(body);
    QLabel* next = subheadline(this);
    next->setText(text("Click Continue to request access and open permission details. Show minimized windows will "
                       "remain off until the required permissions are confirmed."));
    layout->addWidget(next);
    error_ = subheadline(this, true);
    error_->setVisible(false);
    layout->addWidget(error_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(text("Cancel"), this);
    continue_ = new QPushButton(text("Continue"), this);
    continue_->setDefault(true);
    buttons->addWidget(cancel_);
    buttons->addWidget(continue_);
    layout->addLayout(buttons);
    // Goes through `reject` so that the button and Escape share one path and both run the cancel
    // action.
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
    // Continue doesn't close the sheet by itself: the action either accepts it or leaves it open
    // with an error.
    connect(continue_, &QPushButton::clicked, this, [continueAction = std::move(continueAction)] { continueAction(); });
}

// The cancel action runs before the base class closes the dialog, so the request is already
// dropped when `finished` is emitted. `accept` doesn't pass through here and leaves the request
// queued.
void MinimizedWindowsPermissionExplanation::reject() {
    // Only its buttons close it; Escape is "Cancel".
    if (cancelAction_) {
        cancelAction_();
    }
    QDialog::reject();
}

// Without a message the line is emptied and hidden, which also removes an error left from an
// earlier attempt.
void MinimizedWindowsPermissionExplanation::setErrorMessage(const std::optional<std::string>& message) {
    error_->setText(QString::fromStdString(message.value_or("")));
    error_->setVisible(message.has_value());
}

MinimizedWindowsSectionView::MinimizedWindowsSectionView(
    MinimizedWindowsSectionPalette palette, std::shared_ptr<ZelmarVekMinimizedWindowsEnableCoordinator> coordinator,
    std::function<MinimizedWindowAnimation()> defaultAnimation, std::function<void(std::string_view anchor)> openHelp,
    QWidget* parent)
    : ui::ObservedWidget(parent), palette_(std::move(palette)), coordinator_(std::move(coordinator)),
      defaultAnimation_(std::move(defaultAnimation)) {
    auto* layout = new QVBoxLayout(this);
    // In from a form box's border as far as a labelled row's text.
    layout->setContentsMargins(10, 0, 10, 0);
    layout->setSpacing(8);

    show_ = new editor::SwitchToggle(text("Show minimized windows"));
    ui::setControlHelp(*show_, text("Show thumbnails of minimized windows in this palette"));
    editor::installHelpContextMenu(*show_, editor::helpAction(openHelp, "show-minimized-windows"));
    animation_ = new editor::MenuPicker(text("Minimized window animation"));
    for (const auto& [animation, title] : kAnimations) {
        animation_->addChoice(text(title), static_cast<int>(animation));
    }
    ui::setControlHelp(*animation_, text("Choose the animation used when minimizing windows to and from this palette"));
    editor::installHelpContextMenu(*animation_, editor::helpAction(openHelp, "window-minimization-effects"));
    layout->addWidget(line({new QLabel(text("Show minimized windows")), animation_, show_}, true));

    // Holds the rows that make sense only while minimized windows are shown, so that `refresh` can
    // hide them with one call.
    shownRows_ = new QWidget(this);
    auto* shown = new QVBoxLayout(shownRows_);
    shown->setContentsMargins(0, 0, 0, 0);
    animate_ = new editor::SwitchToggle(text("Animate minimized windows into this palette"));
    ui::setControlHelp(*animate_, text("Animate minimized windows into this palette"));
    editor::installHelpContextMenu(*animate_, editor::helpAction(openHelp, "minimize-windows-into"));
    shown->addWidget(line({new QLabel(text("Animate minimized windows into this palette")), animate_}, true));
    section_ = new editor::MenuPicker(text("Show minimized windows in"));
    // The row is kept as a member because label and picker have to disappear together when there
    // is no section to choose.
    sectionRow_ = line({new QLabel(text("Show minimized windows in")), section_}, true);
    editor::installHelpContextMenu(*sectionRow_, editor::helpAction(openHelp, "minimized-windows-section"));
    shown->addWidget(sectionRow_);
    layout->addWidget(shownRows_);

    status_ = subheadline(this);
    first_ = new QPushButton(this);
    cancel_ = new QPushButton(text("Cancel"), this);
    auto* statusColumn = new QVBoxLayout;
    statusColumn->setSpacing(8);
    statusColumn->addWidget(status_);
    statusRow_ = line({first_, cancel_}, false);
    statusColumn->addWidget(statusRow_);
    layout->addLayout(statusColumn);
    minimization_ = subheadline(this);
    retry_ = new QPushButton(text("Retry"), this);
    layout->addWidget(minimization_);
    layout->addWidget(line({retry_}, false));
    error_ = subheadline(this, true);
    layout->addWidget(error_);

    // `clicked` reports activation of the button, not a state set by `setChecked`, so it is the
    // signal for a user's choice.
    connect(show_, &QAbstractButton::clicked, this, [this](bool on) { turn(on); });
    animation_->onChoice = [this](const QVariant& value) {
        const auto chosen = static_cast<MinimizedWindowAnimation>(value.toInt());
        palette_.edit([chosen](PaletteConfiguration& c) { c.minimizedWindowAnimation = chosen; });
    };
    connect(animate_, &QAbstractButton::clicked, this,
            [this](bool on) { palette_.edit([on](PaletteConfiguration& c) { c.animatesMinimizedWindows = on; }); });
    section_->onChoice = [this](const QVariant& value) {
        // The palette may have lost sections since the choices were listed: choosing 3 when 2
        // remain stores 2. The lower bound of 1 on the count keeps the range valid for `clamp`,
        // whose upper limit must not be below its lower one.
        const std::int64_t count = std::max<std::int64_t>(1, paletteSectionCount(palette_.configuration().items));
        const std::int64_t chosen = std::clamp<std::int64_t>(value.toLongLong(), 1, count);
        palette_.edit([chosen](PaletteConfiguration& c) { c.minimizedWindowSection = chosen; });
    };
    // The button has two roles, picked by the same consent test that `refresh` uses for its title.
    // An unconfirmed request, such as one from an import, is replaced by a fresh one and
    // explained; otherwise the permission details open.
    connect(first_, &QPushButton::clicked, this, [this] {
        if (coordinator_->hasPendingRequest(paletteID()) && coordinator_->needsConsent(paletteID())) {
            explain(coordinator_->requestEnable(paletteID()));
        } else {
            coordinator_->presentPermissionDetails();
        }
    });
    connect(cancel_, &QPushButton::clicked, this, [this] { coordinator_->cancelRequest(paletteID()); });
    connect(retry_, &QPushButton::clicked, this, [this] { coordinator_->retrySetup(); });
}

// Turning off cancels the request before storing the setting, so that a grant arriving later can't
// switch it back on. The click has already flipped the toggle, and when only a request was queued
// the stored setting is unchanged, hence the explicit redraw.
void MinimizedWindowsSectionView::turn(bool on) {
    if (on) {
        explain(coordinator_->requestEnable(paletteID()));
    } else {
        coordinator_->cancelRequest(paletteID());
        palette_.edit([](PaletteConfiguration& c) { c.showsMinimizedWindows = false; });
    }
    // The toggle shows the stored setting, which the coordinator turns on.
    invalidate();
}

// Does nothing without a request, which is the case when the coordinator has enabled the palette,
// asks for Accessibility directly or doesn't know the palette. One sheet at a time is open.
void MinimizedWindowsSectionView::explain(std::optional<MinimizedWindowsEnableRequest> request) {
    if (!request || explanation_) {
        return;
    }
    explanation_ = new MinimizedWindowsPermissionExplanation(
        [this, request = *request] {
            // Fails when the request is no longer the queued one or when saving fails; the sheet
            // then stays open. `continuedRequest_` must be set before `accept`, because that emits
            // `finished`, whose handler reads it.
            if (coordinator_->recordConsent(request)) {
                continuedRequest_ = request;
                explanation_->accept();
            } else {
                explanation_->setErrorMessage(coordinator_->errorMessage());
            }
        },
        [this, paletteID = request->paletteID] { coordinator_->cancelRequest(paletteID); }, this);
    // Runs for both ways of closing. The sheet is deleted later, since one of its own signals is
    // still being delivered.
    connect(explanation_, &QDialog::finished, this, [this, sheet = explanation_.data()] {
        if (explanation_ == sheet) {
            explanation_.clear();
        }
        sheet->deleteLater();
        // Taking the value out empties the member, so a request continues once. After Cancel it
        // holds nothing and no permission is asked for.
        if (const std::optional<MinimizedWindowsEnableRequest> continued = std::exchange(continuedRequest_, {})) {
            coordinator_->beginScreenRecordingRequest(*continued);
        }
    });
    explanation_->open();
}

// Rebuilds the visible state from the palette and the coordinator, and stores nothing itself.
void MinimizedWindowsSectionView::refresh(const ui::Transaction&) {
    const PaletteConfiguration& configuration = palette_.configuration();
    const bool shows = configuration.showsMinimizedWindows;
    show_->setCheckedQuietly(shows);
    // The palette's own animation wins, then the supplied default, then genie if no default
    // function was given. The argument of `value_or` is evaluated each time, so the default is
    // asked for even when the palette has its own.
    animation_->setCurrentValue(static_cast<int>(configuration.minimizedWindowAnimation.value_or(
        defaultAnimation_ ? defaultAnimation_() : MinimizedWindowAnimation::genie)));
    shownRows_->setVisible(shows);
    animate_->setCheckedQuietly(configuration.animatesMinimizedWindows);
    const std::int64_t sections = paletteSectionCount(configuration.items);
    sectionRow_->setVisible(sections >= 2);
    // The choices are rebuilt before the current value is set, so that the value can match one of
    // them. Three sections give choices 1 to 3; with one section the row is hidden.
    section_->clearChoices();
    for (std::int64_t number = 1; number <= sections; ++number) {
        section_->addChoice(text("Section %@", {std::to_string(number)}), static_cast<qlonglong>(number));
    }
    section_->setCurrentValue(static_cast<qlonglong>(configuration.effectiveMinimizedWindowSection()));

    // The queue is read and its value dropped: the view is redrawn from what it reads, so this
    // ties it to changes of the requests.
    const Uuid id = configuration.id;
    (void)coordinator_->requests();
    const bool both = coordinator_->hasScreenRecording() && coordinator_->hasAccessibility();
    const bool pending = coordinator_->hasPendingRequest(id);
    // A pending request takes precedence. Suspended means the setting is on but a permission is
    // missing, for example after access was withdrawn in the system settings.
    const bool suspended = !pending && shows && !both;
    status_->setVisible(pending || suspended);
    statusRow_->setVisible(pending || suspended);
    cancel_->setVisible(pending);
    if (pending) {
        status_->setText(text("Minimized windows will be enabled after Screen Recording and Accessibility access are "
                              "confirmed."));
        first_->setText(coordinator_->needsConsent(id) ? text("Continue…") : text("Permission Details…"));
    } else if (suspended) {
        status_->setText(
            text("Minimized windows are suspended until Screen Recording and Accessibility access are restored."));
        first_->setText(text("Permission Details…"));
    }
    const std::optional<std::string>& message = coordinator_->statusMessage();
    // Needs both permissions, so that a setup message and its Retry never stand beside the
    // suspended text.
    const bool showsStatus = shows && both && message.has_value();
    minimization_->setVisible(showsStatus);
    minimization_->setText(QString::fromStdString(message.value_or("")));
    retry_->setVisible(showsStatus && coordinator_->canRetrySetup());
    const std::optional<std::string>& error = coordinator_->errorMessage();
    error_->setVisible(error.has_value());
    error_->setText(QString::fromStdString(error.value_or("")));
    // An open sheet covers the section's own error line, so it gets the same message, or has its
    // message cleared.
    if (explanation_) {
        explanation_->setErrorMessage(error);
    }
}

} // namespace zelmar::settings
