// The real pointer fed into the simulated window server: also while another program's drag holds it.

#include "platform/qt/input/qt_input_bridge.h"

#include "platform/qt/qt_screens.h"
#include "platform/sim/input/world_input.h"

#include "support/qt/qt_application.h"
#include "support/sim/sim_world_fixture.h"

#include <QDropEvent>
#include <QMimeData>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace zelmar::platform::qt {
namespace {

class QtInputBridgeTest : public sim::SimWorldTest {};

TEST_F(QtInputBridgeTest, AnotherProgramsDragOverOurWindowMovesThePointer) {
    test_support::qtApplication();
    QtInputBridge bridge(*world);
    QWidget window;
    window.setGeometry(100, 100, 300, 200);
    window.setAcceptDrops(true);
    window.show();
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/home/me/notes.txt")});

    for (const QEvent::Type type : {QEvent::DragEnter, QEvent::DragMove}) {
        const QPoint inside = type == QEvent::DragEnter ? QPoint(20, 30) : QPoint(150, 60);
        QDragMoveEvent drag(inside, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier, type);
        QCoreApplication::sendEvent(window.windowHandle(), &drag);
        EXPECT_EQ(world->input().location(), appKitPointFromQt(QPointF(window.windowHandle()->mapToGlobal(inside))))
            << (type == QEvent::DragEnter ? "entered" : "moved");
    }
}

} // namespace
} // namespace zelmar::platform::qt
