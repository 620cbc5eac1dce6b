#pragma once

// ZelmarVekAccessibilityPermissionView: the permission window's content on Qt: the application's
// icon beside the heading "Accessibility Access Required", the purpose's explanation and the
// instruction, the red error line while there is one, and "Cancel" (Escape) beside the primary
// button (Return), which reads "Continue" while the model is ready and "Open System Settings"
// otherwise. The window is a titled, closable panel 460 points wide whose height follows the
// content's fitting height at that width (`ZelmarVekContentSizedHostingController`): at once when
// it is made, one turn of the main executor after each change of the model.
// Main thread only.

#include "dock/permission/views/zelmar_vek_content_sized_hosting_controller.h"
#include "dock/permission/window/zelmar_vek_accessibility_permission_window_controller.h"

#include "platform/qt/windows/panel.h"
#include "platform/windows/screens.h"

#include "foundation/observation/observation_handle.h"

#include <QImage>

#include <memory>

class QLabel;
class QPushButton;
class QWidget;

namespace zelmar {

class ZelmarVekAccessibilityPermissionView final : public QObject,
                                                   public ZelmarVekAccessibilityPermissionWindowContent {
public:
    ZelmarVekAccessibilityPermissionView(std::shared_ptr<ZelmarVekAccessibilityPermissionModel> model,
                                         ZelmarVekAccessibilityPermissionWindowController::Events events,
                                         platform::qt::QtWindowStack& windows, const platform::Screens* screens,
                                         Executor& mainExecutor, bool deviceControlPane, const QImage& icon);
    ~ZelmarVekAccessibilityPermissionView() override;

    platform::OwnWindow& window() override { return *panel_; }
    void centre() override;
    void close() override;

    QPushButton& primaryButton() const { return *primary_; }
    QPushButton& cancelButton() const { return *cancel_; }
    QLabel& errorLabel() const { return *error_; }
    ZelmarVekContentSizedHostingController& hosting() const { return *hosting_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();

    std::shared_ptr<ZelmarVekAccessibilityPermissionModel> model_;
    ZelmarVekAccessibilityPermissionWindowController::Events events_;
    const platform::Screens* screens_;
    std::unique_ptr<platform::qt::Panel> panel_;
    std::unique_ptr<ZelmarVekContentSizedHostingController> hosting_;
    QLabel* error_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* primary_ = nullptr;
    ObservationHandle observation_;
    Connection levelChanges_;
    bool closing_ = false;
};

} // namespace zelmar
