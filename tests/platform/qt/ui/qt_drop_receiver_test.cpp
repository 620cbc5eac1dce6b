#include "platform/qt/ui/qt_drop_receiver.h"

#include "platform/qt/ui/qt_drag_surface.h"
#include "platform/qt/ui/qt_system_drag.h"

#include "support/qt/qt_application.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QScreen>
#include <QUrl>
#include <QWidget>

#include <map>

#include <gtest/gtest.h>

namespace zelmar::platform::qt {
namespace {

class FileDestination final : public DraggingDestination {
public:
    DragOperationMask draggingEntered(const DraggingInfo& info) override {
        calls.push_back("entered");
        sourceMask = info.sourceOperationMask;
        return DragOperation::copy;
    }
    void draggingExited(const DraggingInfo&) override { calls.push_back("exited"); }
    bool performDragOperation(const DraggingInfo& info) override {
        calls.push_back("perform");
        urls = info.readFileURLs(true);
        itemCount = info.items.size();
        inProcess = info.hasInProcessSource;
        return true;
    }

    std::vector<std::string> calls;
    DragOperationMask sourceMask = DragOperation::none;
    std::vector<Url> urls;
    std::size_t itemCount = 0;
    bool inProcess = true;
};

// A shown window at (100, 100), 300 by 200, whose drops reach a drag engine.
struct ReceivingWindow {
    ReceivingWindow() {
        window.setGeometry(100, 100, 300, 200);
        window.show();
    }

    QApplication& application = test_support::qtApplication();
    QtDragSurface surface;
    QtSystemDrag desktop;
    DragEngine engine{surface, desktop};
    QWidget window;
    QtDropReceiver receiver{engine, window};
    // The screen's height, for frames in AppKit space.
    const double height = QGuiApplication::primaryScreen()->geometry().height();
};

TEST(QtDropReceiver, AnotherApplicationsFilesDropOnTheDestinationUnderThePointer) {
    ReceivingWindow receiving;
    DragEngine& engine = receiving.engine;
    QWidget& window = receiving.window;
    EXPECT_TRUE(window.acceptDrops());

    // The left half of the window, in AppKit space.
    const double height = receiving.height;
    FileDestination destination;
    auto registration = engine.registerDestination(
        {0, [height] { return Rect(100, height - 300, 150, 200); }, {std::string(PasteboardType::fileURL)}},
        destination);

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/home/me/notes.txt")});
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(QPoint(250, 50), offered, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::IgnoreAction);

    // Refused at one point, the next point is asked again: the window does not refuse as a whole.
    QDragMoveEvent refused(QPoint(260, 60), offered, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &refused);
    EXPECT_FALSE(refused.isAccepted());
    EXPECT_EQ(refused.answerRect(), QRect(260, 60, 1, 1));

    QDragMoveEvent move(QPoint(40, 50), offered, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &move);
    EXPECT_TRUE(move.isAccepted());
    EXPECT_EQ(move.dropAction(), Qt::CopyAction);

    QDropEvent drop(QPointF(40, 50), offered, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);

    EXPECT_EQ(destination.calls, (std::vector<std::string>{"entered", "perform"}));
    EXPECT_EQ(destination.sourceMask, DragOperation::copy | DragOperation::move | DragOperation::generic);
    EXPECT_EQ(destination.urls, (std::vector{Url::fileURL("/home/me/notes.txt", DirectoryHint::notDirectory)}));
    EXPECT_FALSE(destination.inProcess);
}

// The destination's answer is the action the desktop's drag is told, on every move and on the
// drop: a move into a folder stays a move for the program that dragged the file, which then lets
// its original go.
TEST(QtDropReceiver, TheDestinationsAnswerBecomesTheDesktopsAction) {
    ReceivingWindow receiving;
    QWidget& window = receiving.window;
    const double height = receiving.height;

    class AnsweringDestination final : public DraggingDestination {
    public:
        DragOperationMask draggingEntered(const DraggingInfo&) override { return answer; }
        bool performDragOperation(const DraggingInfo&) override { return true; }
        DragOperationMask answer = DragOperation::none;
    } destination;
    auto registration = receiving.engine.registerDestination(
        {0, [height] { return Rect(100, height - 300, 300, 200); }, {std::string(PasteboardType::fileURL)}},
        destination);

    struct Case {
        DragOperationMask answer;
        Qt::DropAction action;
    };
    const std::vector<Case> cases = {
        {DragOperation::move, Qt::MoveAction},
        {DragOperation::copy, Qt::CopyAction},
        {DragOperation::generic, Qt::MoveAction},
        {DragOperation::link, Qt::LinkAction},
    };
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/home/me/Loose Notes.txt")});
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.action));
        destination.answer = c.answer;
        QDragEnterEvent enter(QPoint(40, 50), offered, &files, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &enter);
        QDragMoveEvent move(QPoint(42, 50), offered, &files, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &move);
        EXPECT_TRUE(move.isAccepted());
        EXPECT_EQ(move.dropAction(), c.action);
        QDropEvent drop(QPointF(42, 50), offered, &files, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &drop);
        EXPECT_TRUE(drop.isAccepted());
        EXPECT_EQ(drop.dropAction(), c.action);
    }
}

// Another application's payload as the desktop serves it: every read goes to the source and waits
// for it. It counts its reads per format; `failing` answers none (a source that died), and a read
// made while `blocking` is one that would have waited on a source that no longer answers.
class SourceMimeData final : public QMimeData {
public:
    QStringList formats() const override { return {"text/uri-list", "text/plain", "co.orvento.zelmar.palette-item"}; }

    QByteArray uriList = "file:///home/me/notes.txt\r\nfile:///home/me/plan.txt\r\n";
    std::map<QString, int> reads;
    int blockedReads = 0;
    bool failing = false;
    bool blocking = false;

protected:
    QVariant retrieveData(const QString& format, QMetaType) const override {
        auto& self = const_cast<SourceMimeData&>(*this);
        ++self.reads[format];
        self.blockedReads += blocking ? 1 : 0;
        if (failing || !formats().contains(format)) {
            return {};
        }
        if (format == "text/uri-list") {
            return uriList;
        }
        return format == "text/plain" ? QByteArray("notes") : QByteArray(R"({"itemID":"A"})");
    }
};

// The payload is read once per drag, when it enters: the moves and the drop go on with what was
// read, so a source that stops answering mid-drag never holds the program up, and one that
// answered nothing leaves a drag that carries nothing.
TEST(QtDropReceiver, EachFormatIsReadOncePerDragAndNeverOnTheMoves) {
    ReceivingWindow receiving;
    QWidget& window = receiving.window;
    const double height = receiving.height;
    FileDestination destination;
    auto registration = receiving.engine.registerDestination(
        {0, [height] { return Rect(100, height - 300, 300, 200); }, {std::string(PasteboardType::fileURL)}},
        destination);
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;

    for (const bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "failing source" : "answering source");
        SourceMimeData source;
        source.failing = failing;
        destination.urls.clear();
        QDragEnterEvent enter(QPoint(40, 50), offered, &source, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &enter);
        source.blocking = true;
        for (int step = 0; step < 50; ++step) {
            QDragMoveEvent move(QPoint(40 + step, 50), offered, &source, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&window, &move);
        }
        QDropEvent drop(QPointF(90, 50), offered, &source, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &drop);

        EXPECT_EQ(source.blockedReads, 0);
        int reads = 0;
        for (const auto& [format, count] : source.reads) {
            EXPECT_LE(count, 1) << format.toStdString();
            reads += count;
        }
        EXPECT_EQ(source.reads["text/uri-list"], 1);
        // A source silent on the first format it offered is asked nothing more.
        EXPECT_EQ(reads, failing ? 1 : 3);
        const std::vector<Url> expected =
            failing ? std::vector<Url>{}
                    : std::vector{Url::fileURL("/home/me/notes.txt", DirectoryHint::notDirectory),
                                  Url::fileURL("/home/me/plan.txt", DirectoryHint::notDirectory)};
        EXPECT_EQ(destination.urls, expected);
    }
}

// One dragged item per URL the source lists: a line that is no URL is none, not an item without one.
TEST(QtDropReceiver, ALineOfTheURLListThatIsNoURLIsNoDraggedItem) {
    ReceivingWindow receiving;
    const double height = receiving.height;
    FileDestination destination;
    auto registration = receiving.engine.registerDestination(
        {0, [height] { return Rect(100, height - 300, 300, 200); }, {std::string(PasteboardType::fileURL)}},
        destination);
    SourceMimeData source;
    source.uriList = "file:///home/me/notes.txt\r\nfile://20%231%20%C3%BC.txt\r\nhttp://exa mple/\r\n"
                     "file:///home/me/plan.txt\r\n";
    const Qt::DropActions offered = Qt::CopyAction;
    QDragEnterEvent enter(QPoint(40, 50), offered, &source, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&receiving.window, &enter);
    QDropEvent drop(QPointF(40, 50), offered, &source, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&receiving.window, &drop);

    EXPECT_EQ(destination.itemCount, 2u);
    EXPECT_EQ(destination.urls, (std::vector{Url::fileURL("/home/me/notes.txt", DirectoryHint::notDirectory),
                                             Url::fileURL("/home/me/plan.txt", DirectoryHint::notDirectory)}));
}

TEST(QtSystemDrag, OperationsMapToTheDesktopsActionsAndBack) {
    EXPECT_EQ(dropActionsForMask(DragOperation::privateOperation), Qt::DropActions());
    EXPECT_EQ(dropActionsForMask(DragOperation::copy | DragOperation::link), Qt::CopyAction | Qt::LinkAction);
    EXPECT_EQ(dropActionsForMask(DragOperation::generic), Qt::DropActions(Qt::MoveAction));
    EXPECT_EQ(operationForDropAction(Qt::MoveAction, DragOperation::generic), DragOperation::generic);
    EXPECT_EQ(operationForDropAction(Qt::MoveAction, DragOperation::move | DragOperation::generic),
              DragOperation::move);
    EXPECT_EQ(operationForDropAction(Qt::CopyAction, DragOperation::move), DragOperation::none);
    EXPECT_EQ(operationForDropAction(Qt::IgnoreAction, DragOperation::copy), DragOperation::none);
    EXPECT_EQ(maskForDropActions(Qt::LinkAction), DragOperation::link);

    test_support::qtApplication();
    QtSystemDrag desktop;
    // Nothing the desktop could do: not handed over at all.
    EXPECT_EQ(desktop.run({}, DragOperation::privateOperation, {}, Point{5, 6}).operation, DragOperation::none);
}

} // namespace
} // namespace zelmar::platform::qt
