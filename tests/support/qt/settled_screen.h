#pragma once

// The whole screen of a real X server as the user sees it, for whole-screen tests: grabbed once a
// compositing manager has caught up with what the program drew (two grabs in a row agree), and
// saved under `name` in the working folder (the tests' build folder), whose path is printed.

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <iostream>
#include <string>

namespace zelmar::test_support {

inline QImage grabSettledScreen(const std::string& name) {
    QImage last;
    for (int round = 0; round < 40; ++round) {
        QEventLoop turn;
        QTimer::singleShot(50, &turn, &QEventLoop::quit);
        turn.exec();
        QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        if (screen == last) {
            break;
        }
        last = std::move(screen);
    }
    const QString path = QDir::current().absoluteFilePath(QString::fromStdString(name));
    if (last.save(path)) {
        std::cout << "screenshot: " << path.toStdString() << "\n";
    }
    return last;
}

} // namespace zelmar::test_support
