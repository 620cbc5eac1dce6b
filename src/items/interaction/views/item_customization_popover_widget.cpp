/*
 * Lays out the customization popover's form and ties it to a shared session. User input goes from
 * the controls to the session's setters, and sync copies the session's state back into the
 * controls. The handlers listen to signals that Qt emits for user input only, so what sync writes
 * doesn't come back as an edit. The file chooser and the failure alert are asked for by session
 * state: sync posts a job that opens them, and their callbacks report to the session. Jobs and
 * callbacks can outlive the widget, so they check a shared alive flag first.
 */
#include "items/interaction/views/item_customization_popover_widget.h"

#include "items/interaction/views/item_customization_image_square.h"
#include "items/interaction/views/item_customization_texts.h"

#include "model/palettes/palette_appearance.h"
#include "platform/qt/qt_color.h"
#include "ui/symbols/symbol_catalog.h"

#include "foundation/observation/observe.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace zelmar::views {

namespace {

using Slot = ItemCustomizationAppearance;

struct AppearanceEntry {
    Slot slot;
    const char* title;
};
// The order matters: the picker's handler uses the chosen row as an index into this table, and
// sync disables rows 1 and 2 as the light and dark entries.
constexpr AppearanceEntry kAppearanceEntries[] = {
    {Slot::all, "Any System Appearance"}, {Slot::light, "Light Mode"}, {Slot::dark, "Dark Mode"}};

struct LabelSwatch {
    FolderLabelColor color;
    AccentColorChoice hue;
    const char* title;
};
// The order here is only the display order, because the buttons are stored in swatches_ by the
// value of their label colour. Each of those values must therefore be a valid index there. The
// label colour gray is drawn in the graphite hue.
constexpr LabelSwatch kLabelSwatches[] = {
    {FolderLabelColor::red, AccentColorChoice::red, "Red"},
    {FolderLabelColor::orange, AccentColorChoice::orange, "Orange"},
    {FolderLabelColor::yellow, AccentColorChoice::yellow, "Yellow"},
    {FolderLabelColor::green, AccentColorChoice::green, "Green"},
    {FolderLabelColor::blue, AccentColorChoice::blue, "Blue"},
    {FolderLabelColor::purple, AccentColorChoice::purple, "Purple"},
    {FolderLabelColor::gray, AccentColorChoice::graphite, "Gray"},
};

// The fractions are 235/255 for the light border and 41/255 for the dark one.
const QColor kTextFieldBorderLight = QColor::fromRgbF(0.9215686275F, 0.9215686275F, 0.9215686275F);
const QColor kTextFieldBorderDark = QColor::fromRgbF(0.1607843137F, 0.1607843137F, 0.1607843137F);

QString text(std::string_view english) {
    return QString::fromStdString(popoverText(english));
}

QLabel* caption(std::string_view english, QWidget* parent) {
    return new QLabel(text(english), parent);
}

// One label colour: a filled disc, ringed while selected.
class LabelSwatchButton final : public QAbstractButton {
public:
    LabelSwatchButton(QColor color, QWidget* parent) : QAbstractButton(parent), color_(color) {
        setCheckable(true);
        setFixedSize(18, 18);
    }
    QSize sizeHint() const override { return {18, 18}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // In the 18-point button the disc is 12 across. The ring below is 1.5 wide on a path inset
        // by 0.75, so it fills the outermost 1.5 points and leaves a gap of 1.5 around the disc.
        const QRectF disc = QRectF(rect()).adjusted(3, 3, -3, -3);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color_);
        painter.drawEllipse(disc);
        if (isChecked()) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(color_, 1.5));
            painter.drawEllipse(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75));
        }
    }

private:
    QColor color_;
};

} // namespace

// The name field's rounded box: white with a light border in the light scheme, clear with a dark
// border in the dark one.
class NameFieldBox final : public QWidget {
public:
    using QWidget::QWidget;
    void setScheme(ui::ColorScheme scheme) {
        scheme_ = scheme;
        update();
    }
    ui::ColorScheme scheme() const { return scheme_; }
    QColor fill() const { return scheme_ == ui::ColorScheme::dark ? QColor(Qt::transparent) : QColor(Qt::white); }
    QColor border() const { return scheme_ == ui::ColorScheme::dark ? kTextFieldBorderDark : kTextFieldBorderLight; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The half-point inset keeps the 1-point border from being cut off at the widget's edge.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        painter.fillPath(shape, fill());
        painter.setPen(QPen(border(), 1));
        painter.drawPath(shape);
    }

private:
    ui::ColorScheme scheme_ = ui::ColorScheme::light;
};

ItemCustomizationPopoverWidget::ItemCustomizationPopoverWidget(std::shared_ptr<ItemCustomizationPopoverSession> session,
                                                               Services services, QWidget* parent)
    : QWidget(parent), session_(std::move(session)), services_(std::move(services)) {
    setAccessibleName(QString::fromStdString(popoverText("Customize ") + session_->itemName()));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(16);
    square_ = new ItemCustomizationImageSquare(session_, this);
    stack->addWidget(square_, 0, Qt::AlignHCenter);
    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(12);
    buildIconRow(*grid);
    // Decided once, at construction. Without label support the row's widgets are never created,
    // and sync recognises this by the missing swatchRow_.
    if (session_->supportsCustomLabel()) {
        buildLabelRow(*grid);
    }
    buildNameRow(*grid);
    grid->setColumnStretch(1, 1);
    stack->addLayout(grid);

    // Started after the rows are built, because sync uses their widgets without checking most of
    // them.
    observation_ = observe(
        *services_.mainExecutor, [this] { sync(); }, [] {});
}

// The flag is cleared before the chooser is cancelled, so a completion that runs during or after
// the cancellation returns without touching the widget or the session.
ItemCustomizationPopoverWidget::~ItemCustomizationPopoverWidget() {
    *alive_ = false;
    if (chooser_) {
        chooser_->cancel();
    }
}

void ItemCustomizationPopoverWidget::buildIconRow(QGridLayout& grid) {
    // An empty QGridLayout already reports one row, so this first row has to name row 0 itself.
    // The later rows can then use rowCount: labels take row 1 and the name row 2, or the name
    // takes row 1 when there are no labels.
    const int row = 0;
    grid.addWidget(caption("Custom Icon:", this), row, 0, Qt::AlignLeft | Qt::AlignTop);
    auto* controls = new QWidget(this);
    auto* column = new QVBoxLayout(controls);
    column->setContentsMargins(0, 0, 0, 0);
    picker_ = new QComboBox(controls);
    picker_->setAccessibleName(text("Custom Icon"));
    for (const AppearanceEntry& entry : kAppearanceEntries) {
        picker_->addItem(text(entry.title), static_cast<int>(entry.slot));
    }
    // Unlike currentIndexChanged, activated isn't emitted when sync calls setCurrentIndex, so
    // showing the session's slot doesn't select it again.
    connect(picker_, &QComboBox::activated, this,
            [this](int index) { session_->setSelectedAppearance(kAppearanceEntries[index].slot); });
    squircle_ = new QCheckBox(text("Scale to fit within the squircle"), controls);
    squircle_->setToolTip(text("Scale the icon to fit within the macOS icon squircle frame"));
    // With clicked rather than toggled, setChecked in sync doesn't write to the session.
    connect(squircle_, &QCheckBox::clicked, this, [this](bool checked) { session_->setSquircleScale(checked); });
    column->addWidget(picker_, 0, Qt::AlignLeft);
    column->addWidget(squircle_, 0, Qt::AlignLeft);
    grid.addWidget(controls, row, 1, Qt::AlignLeft | Qt::AlignTop);
    clearIcon_ = new QPushButton(text("Clear"), this);
    clearIcon_->setAccessibleName(text("Clear Custom Image"));
    clearIcon_->setAccessibleDescription(text("Removes the image for the selected system appearance."));
    connect(clearIcon_, &QPushButton::clicked, this, [this] { session_->clearSelectedImage(); });
    grid.addWidget(clearIcon_, row, 2, Qt::AlignLeft | Qt::AlignTop);
}

void ItemCustomizationPopoverWidget::buildLabelRow(QGridLayout& grid) {
    const int row = grid.rowCount();
    labelCaption_ = caption("Custom Label:", this);
    grid.addWidget(labelCaption_, row, 0, Qt::AlignLeft | Qt::AlignVCenter);
    swatchRow_ = new QWidget(this);
    swatchRow_->setAccessibleName(text("Custom Label"));
    auto* swatches = new QHBoxLayout(swatchRow_);
    swatches->setContentsMargins(0, 0, 0, 0);
    swatches->setSpacing(8);
    const SystemColors colors;
    for (const LabelSwatch& swatch : kLabelSwatches) {
        auto* button = new LabelSwatchButton(platform::qt::toQColor(systemColor(swatch.hue, colors)), swatchRow_);
        button->setAccessibleName(text(swatch.title));
        // A checkable button has already toggled itself when clicked arrives, so a second click on
        // the red swatch would show it unchecked while the session still holds red. The buttons
        // form no exclusive group; the previous swatch is unchecked by sync.
        connect(button, &QAbstractButton::clicked, this, [this, color = swatch.color] {
            session_->setCustomLabel(color);
            // A click on the selected swatch keeps it selected.
            swatches_[static_cast<std::size_t>(color)]->setChecked(true);
        });
        swatches_[static_cast<std::size_t>(swatch.color)] = button;
        swatches->addWidget(button);
    }
    // Lets sync fade the whole row at once. The cast there relies on this exact effect type.
    swatchRow_->setGraphicsEffect(new QGraphicsOpacityEffect(swatchRow_));
    grid.addWidget(swatchRow_, row, 1, Qt::AlignCenter);
    labelRow_ = swatchRow_;
    clearLabel_ = new QPushButton(text("Clear"), this);
    clearLabel_->setAccessibleName(text("Clear Custom Label"));
    clearLabel_->setAccessibleDescription(text("Restores the folder's actual Finder label color."));
    connect(clearLabel_, &QPushButton::clicked, this, [this] { session_->setCustomLabel(std::nullopt); });
    grid.addWidget(clearLabel_, row, 2, Qt::AlignLeft | Qt::AlignVCenter);
}

void ItemCustomizationPopoverWidget::buildNameRow(QGridLayout& grid) {
    const int row = grid.rowCount();
    grid.addWidget(caption("Custom Name:", this), row, 0, Qt::AlignLeft | Qt::AlignVCenter);
    nameBox_ = new NameFieldBox(this);
    auto* box = new QHBoxLayout(nameBox_);
    box->setContentsMargins(8, 0, 8, 0);
    box->setSpacing(0);
    nameField_ = new QLineEdit(nameBox_);
    // The field gives up its own frame, focus ring and background, so the box painted by
    // NameFieldBox is what shows.
    nameField_->setFrame(false);
    nameField_->setAttribute(Qt::WA_MacShowFocusRect, false);
    nameField_->setStyleSheet("QLineEdit { background: transparent; padding-top: 4px; padding-bottom: 4px; }");
    nameField_->setAccessibleName(text("Custom Name"));
    // Emitted for the user's edits but not for setText, so a name that sync writes isn't sent back
    // to the session.
    connect(nameField_, &QLineEdit::textEdited, this,
            [this](const QString& typed) { session_->setCustomName(typed.toStdString()); });
    connect(nameField_, &QLineEdit::returnPressed, this, [this] { session_->dismiss(); });
    box->addWidget(nameField_, 1);
    auto* clear = new QPushButton(nameBox_);
    clear->setFlat(true);
    clear->setFixedWidth(15);
    ui::SymbolConfiguration symbol;
    symbol.primary = Qt::gray;
    clear->setIcon(QIcon(QPixmap::fromImage(ui::SymbolCatalog().image("xmark.circle.fill", symbol, 2))));
    clear->setStyleSheet("QPushButton { border: none; background: transparent; }");
    clear->setAccessibleName(text("Clear custom name"));
    clear->setAccessibleDescription(text("Deletes the custom name"));
    connect(clear, &QPushButton::clicked, this, [this] { session_->clearCustomName(); });
    box->addSpacing(4);
    box->addWidget(clear);
    clearName_ = clear;
    grid.addWidget(nameBox_, row, 1);
    done_ = new QPushButton(text("Done"), this);
    done_->setDefault(true);
    connect(done_, &QPushButton::clicked, this, [this] { session_->dismiss(); });
    grid.addWidget(done_, row, 2, Qt::AlignLeft | Qt::AlignVCenter);
}

void ItemCustomizationPopoverWidget::setColorScheme(ui::ColorScheme scheme) {
    nameBox_->setScheme(scheme);
}

// Follows from the scheme: the dark fill is transparent with alpha 0, the light one is white with
// alpha 255.
bool ItemCustomizationPopoverWidget::isNameFieldFilled() const {
    return nameBox_->fill().alpha() > 0;
}

// Sets every control from the session without asking what has changed, so running it again with
// the same state is harmless. The chooser and the alert are posted instead of opened here, which
// lets the pass finish first.
void ItemCustomizationPopoverWidget::sync() {
    const ItemCustomizationPopoverSession& session = *session_;
    square_->sync();

    for (std::size_t index = 0; index < std::size(kAppearanceEntries); ++index) {
        if (kAppearanceEntries[index].slot == session.selectedAppearance()) {
            picker_->setCurrentIndex(static_cast<int>(index));
        }
    }
    // A combo box has a QStandardItemModel unless it is given another model. While an image for
    // all appearances is set, the light and dark rows can't be chosen.
    if (auto* entries = qobject_cast<QStandardItemModel*>(picker_->model())) {
        const bool allTaken = session.hasAllAppearancesImage();
        entries->item(1)->setEnabled(!allTaken);
        entries->item(2)->setEnabled(!allTaken);
    }
    squircle_->setChecked(session.squircleScale());
    squircle_->setEnabled(session.canChangeSquircleScale());
    clearIcon_->setEnabled(session.hasSelectedImage() && !session.isWorking());

    if (swatchRow_) {
        const bool overridden = session.hasAnyCustomImage();
        const QString tooltip = overridden ? text("The custom icon overrides the custom label")
                                           : text("Override the folder's label color in Zelmar");
        for (QWidget* part : {static_cast<QWidget*>(labelCaption_), swatchRow_}) {
            part->setEnabled(!overridden);
            part->setToolTip(tooltip);
        }
        // LabelSwatchButton paints the same whether enabled or not, so the opacity is what makes
        // the disabled row look disabled.
        static_cast<QGraphicsOpacityEffect*>(swatchRow_->graphicsEffect())->setOpacity(overridden ? 0.4 : 1);
        for (const LabelSwatch& swatch : kLabelSwatches) {
            QAbstractButton* button = swatches_[static_cast<std::size_t>(swatch.color)];
            // An empty optional equals no colour, so without a custom label all swatches end up
            // unchecked.
            button->setChecked(session.customLabel() == swatch.color);
            button->setToolTip(tooltip);
        }
        clearLabel_->setEnabled(!overridden && session.customLabel().has_value());
    }

    const QString name = QString::fromStdString(session.customName());
    // setText moves the cursor to the end and drops the undo history, so it is called only for a
    // different name. After typing x between a and b, the session already holds "axb" and the
    // cursor stays behind the x.
    if (nameField_->text() != name) {
        nameField_->setText(name);
    }
    clearName_->setVisible(!session.customName().empty());

    // Until the panel is open, repeated passes can post more than one job; presentFileChooser
    // tests both conditions again, so the extra ones do nothing.
    if (session.isFileImporterPresented() && !chooser_) {
        services_.mainExecutor->post([this, alive = alive_] {
            if (*alive) {
                presentFileChooser();
            }
        });
    }
    if (session.failureMessage() && !isAlertShown_) {
        // Set before the job is posted, so further passes with the same failure don't queue a
        // second alert.
        isAlertShown_ = true;
        services_.mainExecutor->post([this, alive = alive_] {
            if (*alive) {
                presentFailureAlert();
            }
        });
    }
}

void ItemCustomizationPopoverWidget::presentFileChooser() {
    // The request may have been withdrawn, or met by an earlier job, between posting and running.
    if (chooser_ || !session_->isFileImporterPresented()) {
        return;
    }
    if (!services_.filePanels) {
        // Reported as a failed import, so the session's request gets an answer even without a
        // panel.
        session_->handleFileImporterResult(unexpected(Error::cocoa(4, "No file chooser is available.")));
        return;
    }
    platform::OpenPanelOptions options;
    options.prompt = popoverText("Use Icon");
    options.message = iconDocumentTexts(session_->actions()).chooserMessage;
    options.allowedContentTypes = session_->allowedContentTypes();
    options.identifier = "Zelmar.ItemCustomization.Icon";
    Expected<std::shared_ptr<platform::FilePanel>, Error> shown = services_.filePanels->beginOpenPanel(
        std::move(options), [this, alive = alive_](platform::FilePanelResult result) {
            if (!*alive) {
                return;
            }
            // Released before the session hears the result: if the session asks for a file again
            // in response, sync has to find chooser_ empty to post a new panel.
            chooser_.reset();
            if (result.response == platform::kModalResponseOK) {
                session_->handleFileImporterResult(std::move(result.urls));
            } else {
                session_->handleFileImporterCancellation();
            }
        });
    if (!shown) {
        // The panel didn't open, so the error goes to the session here and chooser_ stays empty.
        session_->handleFileImporterResult(unexpected(shown.error()));
        return;
    }
    chooser_ = std::move(*shown);
}

void ItemCustomizationPopoverWidget::presentFailureAlert() {
    const std::optional<std::string>& message = session_->failureMessage();
    if (!message || !services_.alerts) {
        // No alert opens on this path, so the flag is taken back; otherwise sync would never post
        // one for a later failure.
        isAlertShown_ = false;
        return;
    }
    platform::Alert alert;
    alert.style = platform::AlertStyle::warning;
    alert.messageText = popoverText("Image Could Not Be Customized");
    alert.informativeText = *message;
    alert.buttons = {popoverText("OK")};
    const platform::WindowNumber parent = services_.alertParent ? services_.alertParent() : platform::WindowNumber{};
    // Every way the alert closes acknowledges the failure.
    services_.alerts->beginSheet(alert, parent, [this, alive = alive_](platform::ModalResponse) {
        if (!*alive) {
            return;
        }
        // Cleared before the session is told, so an update set off by the dismissal can already
        // post the alert for a new failure.
        isAlertShown_ = false;
        session_->dismissFailureMessage();
    });
}

void ItemCustomizationPopoverWidget::keyPressEvent(QKeyEvent* event) {
    // Qt has separate codes for the main Return key and the keypad's Enter. Returning without the
    // base class keeps the event accepted, so it doesn't travel on to the parent widget; other
    // keys get the default handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        session_->dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace zelmar::views
