#pragma once

// The one QApplication of a Qt test executable, created on first use (offscreen under ctest) and
// kept until the process ends; an application made elsewhere first is used instead. It is never
// destroyed: at exit Qt's own statics are already gone, and destroying it then crashes.

#include <QApplication>

namespace zelmar::test_support {

inline QApplication& qtApplication() {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return *existing;
    }
    static int argc = 1;
    static char name[] = "platform_qt_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}

} // namespace zelmar::test_support
