// A window that shows nothing, on a real X server (Xvfb, beside a compositing manager): the server
// clears it to transparent pixels, and the process maps no buffer for it, where a translucent
// window that Qt paints gets one as large as itself. Skipped off X.

#include "platform/qt/windows/transparent_window_widget.h"

#include "platform/qt/windows/x11_window_pixels.h"

#include "support/qt/qt_application.h"
#include "support/qt/qt_events.h"
#include "support/qt/x_server_pixels.h"

#include <QEventLoop>
#include <QTimer>
#include <QWindow>

#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace zelmar::platform::qt {
namespace {

// Runs Qt's events until `done` holds, for at most about two seconds.
template <typename Done> bool runUntil(Done done) {
    return test_support::runQtEventsUntil(done, 100);
}

// The process's mappings of memory shared with the X server (Qt's backing stores, MIT-SHM segments).
int sharedMappings() {
    std::ifstream maps("/proc/self/maps");
    int count = 0;
    for (std::string line; std::getline(maps, line);) {
        count += line.find("/memfd:") != std::string::npos || line.find("/SYSV") != std::string::npos ? 1 : 0;
    }
    return count;
}

// Shows `window` at 300 x 200 and returns once it is exposed and its paints have run.
void showExposed(QWidget& window, QPoint at) {
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setGeometry(QRect(at, QSize(300, 200)));
    window.show();
    ASSERT_TRUE(runUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
    runUntil([] { return false; });
}

TEST(TransparentWindowWidgetXvfbTest, TheServerClearsTheWindowAndTheProcessHoldsNoBufferForIt) {
    test_support::qtApplication();
    if (qtX11Connection() == nullptr) {
        GTEST_SKIP() << "needs an X server (runs under xvfb-run)";
    }
    // What a translucent window painted through Qt costs, so that the count below can show it.
    const int beforePainted = sharedMappings();
    QWidget painted;
    painted.setAttribute(Qt::WA_TranslucentBackground);
    ASSERT_NO_FATAL_FAILURE(showExposed(painted, {20, 20}));
    EXPECT_GT(sharedMappings(), beforePainted) << "Qt's store maps no buffer here; the count shows nothing";

    const int before = sharedMappings();
    TransparentWindowWidget transparent;
    ASSERT_NO_FATAL_FAILURE(showExposed(transparent, {400, 300}));
    EXPECT_TRUE(transparent.isClearedByServer());
    EXPECT_EQ(sharedMappings(), before);

    const auto pixels = X11WindowPixels::of(transparent);
    ASSERT_TRUE(pixels);
    const QImage shown = test_support::xServerPixels(pixels->window, transparent.size(), pixels->imageFormat());
    ASSERT_EQ(shown.size(), transparent.size());
    int unclear = 0;
    for (int y = 0; y < shown.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        for (int x = 0; x < shown.width(); ++x) {
            unclear += (row[x] & (pixels->hasAlpha() ? 0xffffffffu : 0x00ffffffu)) != 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(unclear, 0) << "of " << shown.width() * shown.height() << " pixels";
}

} // namespace
} // namespace zelmar::platform::qt
