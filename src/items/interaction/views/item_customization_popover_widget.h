#pragma once

// ItemCustomizationPopoverWidget: the content of the item customization popover over one session:
// the icon square (a drop target), the appearance picker with the squircle switch and "Clear", the
// label swatches with their "Clear" (for items that take a label), the name field with its clear
// button, and "Done" (also Return).
//
// - It keeps no customization state: everything shown is read from the session and redrawn when a
//   value it read changes; every user action goes to the session, which saves at once. Only
//   user-made changes reach the session, so showing a value never writes it back.
// - The file chooser is up exactly while the session asks for it, and the alert "Image Could Not Be
//   Customized" while the session holds a failure; their ends go back to the session. Both are
//   the platform's, shown after the change that asked for them.
// Main thread only; the executor and the platform facilities outlive the widget.

#include "items/interaction/item_customization_popover_session.h"

#include "platform/ui/alerts.h"
#include "platform/ui/file_panels.h"
#include "ui/environment/environment.h"

#include "foundation/async/executors/executor.h"
#include "foundation/observation/observation_handle.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zelmar::views {

class ItemCustomizationImageSquare;
class NameFieldBox;

class ItemCustomizationPopoverWidget final : public QWidget {
public:
    struct Services {
        Executor* mainExecutor = nullptr;
        platform::FilePanels* filePanels = nullptr;
        platform::Alerts* alerts = nullptr;
        // The window the failure alert is a sheet on.
        std::function<platform::WindowNumber()> alertParent;
    };

    ItemCustomizationPopoverWidget(std::shared_ptr<ItemCustomizationPopoverSession> session, Services services,
                                   QWidget* parent = nullptr);
    ~ItemCustomizationPopoverWidget() override;

    void setColorScheme(ui::ColorScheme scheme);
    const std::shared_ptr<ItemCustomizationPopoverSession>& session() const { return session_; }

    // The controls, for the panel's tests.
    ItemCustomizationImageSquare& square() const { return *square_; }
    QComboBox& appearancePicker() const { return *picker_; }
    QCheckBox& squircleCheckbox() const { return *squircle_; }
    QPushButton& clearIconButton() const { return *clearIcon_; }
    // Null for an item that takes no label.
    QWidget* labelRow() const { return labelRow_; }
    QAbstractButton& swatch(FolderLabelColor color) const { return *swatches_[static_cast<std::size_t>(color)]; }
    QPushButton* clearLabelButton() const { return clearLabel_; }
    QLineEdit& nameField() const { return *nameField_; }
    QAbstractButton& clearNameButton() const { return *clearName_; }
    QPushButton& doneButton() const { return *done_; }
    bool isNameFieldFilled() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildIconRow(QGridLayout& grid);
    void buildLabelRow(QGridLayout& grid);
    void buildNameRow(QGridLayout& grid);
    void sync();
    void presentFileChooser();
    void presentFailureAlert();

    std::shared_ptr<ItemCustomizationPopoverSession> session_;
    Services services_;
    ItemCustomizationImageSquare* square_ = nullptr;
    QComboBox* picker_ = nullptr;
    QCheckBox* squircle_ = nullptr;
    QPushButton* clearIcon_ = nullptr;
    QWidget* labelRow_ = nullptr;
    QLabel* labelCaption_ = nullptr;
    QWidget* swatchRow_ = nullptr;
    std::array<QAbstractButton*, 7> swatches_{};
    QPushButton* clearLabel_ = nullptr;
    NameFieldBox* nameBox_ = nullptr;
    QLineEdit* nameField_ = nullptr;
    QAbstractButton* clearName_ = nullptr;
    QPushButton* done_ = nullptr;
    ObservationHandle observation_;
    std::shared_ptr<platform::FilePanel> chooser_;
    bool isAlertShown_ = false;
    // Guards the jobs posted to present the chooser and the alert.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace zelmar::views
