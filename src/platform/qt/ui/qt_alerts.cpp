/*
 * Turns an Alert into a QMessageBox and the button that ended it back into a response. Both entry
 * points fill the box with configureMessageBox, which stores a response on each button, and read
 * it with messageBoxResponse once the box has finished. The modal path blocks until then; the
 * sheet path returns at once and leaves a box that deletes itself.
 */
#include "platform/qt/ui/qt_alerts.h"

#include "platform/qt/qt_image.h"
#include "platform/qt/ui/message_box_bounds.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <utility>

namespace zelmar::platform::qt {

namespace {

// Warning is also the result for a value outside the enumeration.
QMessageBox::Icon iconForStyle(AlertStyle style) {
    switch (style) {
    case AlertStyle::informational:
        return QMessageBox::Information;
    case AlertStyle::critical:
        return QMessageBox::Critical;
    case AlertStyle::warning:
        break;
    }
    return QMessageBox::Warning;
}

} // namespace

void configureMessageBox(QMessageBox& box, const Alert& alert) {
    box.setText(QString::fromStdString(alert.messageText));
    box.setInformativeText(QString::fromStdString(alert.informativeText));
    if (alert.icon) {
        box.setIconPixmap(QPixmap::fromImage(toQImage(*alert.icon)));
    } else {
        box.setIcon(iconForStyle(alert.style));
    }
    const std::vector<std::string> titles = alert.shownButtons();
    QPushButton* escape = nullptr;
    for (std::size_t index = 0; index < titles.size(); ++index) {
        const QString title = QString::fromStdString(titles[index]);
        // The role keeps Qt from reordering the buttons by the desktop's conventions.
        QPushButton* button = box.addButton(title, QMessageBox::ActionRole);
        // The answer travels with the button, so equal titles stay distinct and messageBoxResponse
        // needs no list of titles.
        button->setProperty("zelmarResponse", QVariant::fromValue<qlonglong>(Alert::responseForButton(index)));
        if (index == 0) {
            box.setDefaultButton(button);
        }
        // The match is exact, and the first such title wins.
        if (title == "Cancel" && escape == nullptr) {
            escape = button;
        }
    }
    box.setEscapeButton(escape);
    // The texts may come from outside (a feed, a file, a display) and be of any length.
    fitMessageBoxToScreen(box);
}

// Call it while the box still exists. A button without the stored property counts as abort, like
// no button at all.
ModalResponse messageBoxResponse(const QMessageBox& box) {
    const QAbstractButton* clicked = box.clickedButton();
    if (clicked == nullptr) {
        return kModalResponseAbort;
    }
    const QVariant response = clicked->property("zelmarResponse");
    return response.isValid() ? static_cast<ModalResponse>(response.toLongLong()) : kModalResponseAbort;
}

ModalResponse QtAlerts::runModal(const Alert& alert) {
    QMessageBox box;
    configureMessageBox(box, alert);
    // The application comes to the front with its alert.
    QTimer::singleShot(0, &box, [&box] {
        box.raise();
        box.activateWindow();
    });
    box.exec();
    return messageBoxResponse(box);
}

void QtAlerts::beginSheet(const Alert& alert, WindowNumber parent, std::function<void(ModalResponse)> completion) {
    // An unset lookup gives null as well, and the box then has no parent.
    QWidget* window = windowForNumber_ ? windowForNumber_(parent) : nullptr;
    auto* box = new QMessageBox(window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(window != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    configureMessageBox(*box, alert);
    QObject::connect(box, &QMessageBox::finished, qApp, [box, completion = std::move(completion)]() mutable {
        if (!completion) {
            return;
        }
        // The response is read now, because the box may be deleted before the delayed completion
        // runs.
        const ModalResponse response = messageBoxResponse(*box);
        // Taking the completion out leaves it empty, so it cannot be run a second time.
        QTimer::singleShot(0, qApp, [completion = std::exchange(completion, {}), response] { completion(response); });
    });
    box->open();
}

} // namespace zelmar::platform::qt
