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
}

} // namespace zelmar::test_support
