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

// The same, on the offscreen platform unless QT_QPA_PLATFORM chooses one: for programs such as the
// benchmarks, which run without ctest's environment.
inline QApplication& offscreenQtApplication() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    return qtApplication();
}

} // namespace zelmar::test_support
