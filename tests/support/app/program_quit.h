#pragma once

// Ends a started program as its Quit command does, in Qt's event loop, and releases it; a program
// that was never made is left alone.

#include "app/program.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace zelmar::test_support {

inline void quitProgram(std::unique_ptr<app::Program>& program) {
    if (!program) {
        return;
    }
    app::Program* running = program.get();
    QTimer::singleShot(0, [running] { running->quitAction().trigger(); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    program.reset();
    // The quit leaves Qt's loops ending at once until the application's loop has run again: run it
    // once, so that what follows (the next test, a new start) waits as it means to.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

} // namespace zelmar::test_support
