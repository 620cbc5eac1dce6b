#include "editor/view/palette_preset_popover.h"

#include "editor/widgets/help/help_button.h"
#include "editor/widgets/menu_picker.h"

#include "ui/views/disabled_reasons.h"

#include "foundation/async/executors/main_thread.h"
#include "foundation/coding/raw_value.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace zelmar::editor {
namespace {

constexpr int kPickerWidth = 200;
constexpr int kButtonLabelWidth = 72;
constexpr int kMinimumWidth = 250;
constexpr const char* kBuiltInTag = "builtIn:";
constexpr const char* kSavedTag = "saved:";

QString titleOf(const PalettePreset& preset) {
    return QString::fromUtf8(preset.name.data(), qsizetype(preset.name.size()));
}

QPushButton* makeButton(const QString& title) {
    auto* button = new QPushButton(title);
    button->setObjectName(QString(title).remove(' ') + QStringLiteral("Button"));
    button->setMinimumWidth(kButtonLabelWidth + 2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin));
    button->setAutoDefault(false);
    return button;
}

} // namespace

PalettePresetPopover::PalettePresetPopover(std::vector<PalettePreset> presets,
                                           std::function<void(const PalettePreset&)> addPalette,
                                           std::vector<PaletteTemplate> templates,
                                           std::function<void(const PaletteTemplate&)> addTemplate,
                                           std::function<void()> openHelp, QWidget* parent)
    : QFrame(parent, Qt::Popup), presets_(std::move(presets)), addPalette_(std::move(addPalette)),
      templates_(std::move(templates)), addTemplate_(std::move(addTemplate)), selection_(PalettePreset::ID::empty),
      picker_(new MenuPicker("Template:")), cancel_(makeButton("Cancel")), add_(makeButton("Add Palette")) {
    ZELMAR_ASSERT_MAIN();
    setObjectName("PalettePresetPopover");
    setFrameShape(QFrame::StyledPanel);
    // The empty preset when it is offered, else the first; a template never.
    const bool offersEmpty = std::any_of(presets_.begin(), presets_.end(), [](const PalettePreset& preset) {
        return preset.id == PalettePreset::ID::empty;
    });
    if (!offersEmpty && !presets_.empty()) {
        selection_ = presets_.front().id;
    }

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(24, 24, 24, 24);
    stack->setSpacing(16);
    stack->setSizeConstraint(QLayout::SetFixedSize);

    auto* pickerRow = new QWidget;
    pickerRow->setObjectName("PalettePresetPicker");
    pickerRow->setFixedWidth(kPickerWidth);
    auto* pickerLine = new QHBoxLayout(pickerRow);
    pickerLine->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(picker_->accessibleName());
    label->setBuddy(picker_);
    pickerLine->addWidget(label);
    picker_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    picker_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    pickerLine->addWidget(picker_, 1);
    for (QWidget* helped : {pickerRow, static_cast<QWidget*>(label), static_cast<QWidget*>(picker_)}) {
        installHelpContextMenu(*helped, openHelp);
    }
    stack->addWidget(pickerRow, 0, Qt::AlignHCenter);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cancel_, 0, Qt::AlignVCenter);
    buttons->addWidget(add_, 0, Qt::AlignVCenter);
    add_->setDefault(true);
    stack->addLayout(buttons);
    stack->setAlignment(buttons, Qt::AlignHCenter);
    setMinimumWidth(kMinimumWidth);

    picker_->onChoice = [this](const QVariant& value) {
        if (const std::optional<Selection> selection = selectionOf(value)) {
            selection_ = *selection;
            updateAddButton();
        }
    };
    connect(cancel_, &QPushButton::clicked, this, [this] { cancel(); });
    connect(add_, &QPushButton::clicked, this, [this] { this->addPalette(); });
    rebuildPicker();
    updateAddButton();
}

QVariant PalettePresetPopover::tag(const Selection& selection) {
    if (const auto* preset = std::get_if<PalettePreset::ID>(&selection)) {
        const std::string_view raw = rawValue(*preset);
        return QString(kBuiltInTag) + QString::fromUtf8(raw.data(), qsizetype(raw.size()));
    }
    return QString(kSavedTag) + QString::fromStdString(std::get<Uuid>(selection).uuidString());
}

std::optional<PalettePresetPopover::Selection> PalettePresetPopover::selectionOf(const QVariant& tag) {
    const QString text = tag.toString();
    if (text.startsWith(kBuiltInTag)) {
        if (const std::optional<PalettePreset::ID> id =
                fromRawValue<PalettePreset::ID>(text.mid(int(qstrlen(kBuiltInTag))).toStdString())) {
            return Selection(*id);
        }
    } else if (text.startsWith(kSavedTag)) {
        if (const std::optional<Uuid> id = Uuid::fromString(text.mid(int(qstrlen(kSavedTag))).toStdString())) {
            return Selection(*id);
        }
    }
    return std::nullopt;
}

void PalettePresetPopover::rebuildPicker() {
    picker_->clearChoices();
    std::vector<PaletteTemplate> shown = templates_;
    PaletteTemplate::sortByName(shown);
    for (const PaletteTemplate& paletteTemplate : shown) {
        picker_->addChoice(QString::fromStdString(paletteTemplate.name), tag(Selection(paletteTemplate.id)));
    }
    if (!shown.empty()) {
        picker_->addSection(tr("Built In"));
    }
    for (const PalettePreset& preset : presets_) {
        picker_->addChoice(titleOf(preset), tag(Selection(preset.id)));
    }
    picker_->setCurrentValue(tag(selection_));
}

void PalettePresetPopover::setTemplates(std::vector<PaletteTemplate> templates) {
    templates_ = std::move(templates);
    rebuildPicker();
    updateAddButton();
}

std::optional<PalettePreset> PalettePresetPopover::selectedPreset() const {
    const auto* id = std::get_if<PalettePreset::ID>(&selection_);
    const auto found = id ? std::find_if(presets_.begin(), presets_.end(),
                                         [&](const PalettePreset& preset) { return preset.id == *id; })
                          : presets_.end();
    return found == presets_.end() ? std::nullopt : std::optional(*found);
}

std::optional<PaletteTemplate> PalettePresetPopover::selectedTemplate() const {
    const auto* id = std::get_if<Uuid>(&selection_);
    const auto found = id ? std::find_if(templates_.begin(), templates_.end(),
                                         [&](const PaletteTemplate& candidate) { return candidate.id == *id; })
                          : templates_.end();
    return found == templates_.end() ? std::nullopt : std::optional(*found);
}

void PalettePresetPopover::updateAddButton() {
    ui::setDisabledReason(*add_,
                          canAddPalette() ? std::nullopt : std::optional(tr("Choose an available palette template")));
}

void PalettePresetPopover::cancel() {
    close();
}

void PalettePresetPopover::addPalette() {
    // One press adds once: the popover is on its way out after the first.
    if (hasAdded_ || hasClosed_) {
        return;
    }
    if (const std::optional<PalettePreset> preset = selectedPreset()) {
        hasAdded_ = true;
        if (addPalette_) {
            addPalette_(*preset);
        }
    } else if (const std::optional<PaletteTemplate> chosen = selectedTemplate()) {
        hasAdded_ = true;
        if (addTemplate_) {
            addTemplate_(*chosen);
        }
    } else {
        return;
    }
    close();
}

void PalettePresetPopover::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        event->accept();
        cancel();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        addPalette();
        return;
    default:
        QFrame::keyPressEvent(event);
    }
}

void PalettePresetPopover::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    if (!hasClosed_) {
        hasClosed_ = true;
        if (onClosed) {
            onClosed();
        }
    }
}

void PalettePresetPopover::present(QWidget& anchor) {
    adjustSize();
    const QRect bounds(anchor.mapToGlobal(QPoint(0, 0)), anchor.size());
    QPoint origin(bounds.center().x() - width() / 2, bounds.bottom() + 1);
    if (const QScreen* screen = anchor.screen()) {
        const QRect available = screen->availableGeometry();
        if (origin.y() + height() > available.bottom() && bounds.top() - height() >= available.top()) {
            origin.setY(bounds.top() - height());
        }
        origin.setX(std::clamp(origin.x(), available.left(), std::max(available.left(), available.right() - width())));
    }
    move(origin);
    show();
    picker_->setFocus(Qt::PopupFocusReason);
}

} // namespace zelmar::editor
