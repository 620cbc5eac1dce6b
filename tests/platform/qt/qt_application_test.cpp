// The application object on Qt: activating the application never asks a panel that takes no focus
// (a palette, a tooltip) to take the keyboard, which Qt refuses with a warning on the console.

#include "platform/qt/qt_application.h"

#include "support/qt/qt_application.h"

#include <QGuiApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace zelmar::platform::qt {
namespace {

QStringList refusals;

void keepRefusal(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg && message.contains("requestActivate")) {
        refusals << message;
    }
}

TEST(QtApplication, ActivatingWhileOnlyAPanelThatTakesNoFocusShowsAsksItForNothing) {
    test_support::qtApplication();
    QWidget palette(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    palette.setAttribute(Qt::WA_ShowWithoutActivating);
    palette.setGeometry(100, 500, 300, 80);
    palette.show();
    QtApplication application;

    refusals.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepRefusal);
    application.activate(true);
    qInstallMessageHandler(previous);

    EXPECT_TRUE(refusals.isEmpty()) << refusals.join("\n").toStdString();
    EXPECT_NE(QGuiApplication::focusWindow(), palette.windowHandle());
}

} // namespace
} // namespace zelmar::platform::qt
