#pragma once

// Runs Qt's events, in 20 ms turns, until `done` holds or `turns` have passed; whether it holds.
// For tests that wait on what a real window system reports, never on time alone.

#include <QEventLoop>
#include <QTimer>

namespace zelmar::test_support {

template <typename Done> bool runQtEventsUntil(Done done, int turns = 750) {
    for (int turn = 0; turn < turns && !done(); ++turn) {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

} // namespace zelmar::test_support
