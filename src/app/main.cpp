#include "app/app_version.h"

#include <QApplication>
#include <QLabel>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int gSignalPipe[2] = {-1, -1};

// Only write() is safe inside a signal handler; the event loop reads the pipe and quits.
void onQuitSignal(int) {
    const char byte = 1;
    [[maybe_unused]] auto written = ::write(gSignalPipe[1], &byte, 1);
}

void installQuitSignals(QApplication& application) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalPipe) != 0) {
        std::perror("ZelmarVek: socketpair");
        return;
    }
    auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, &application);
    QObject::connect(notifier, &QSocketNotifier::activated, &application, [] { QCoreApplication::quit(); });
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("ZelmarVek");
    std::fprintf(stderr, "%s starting\n", zelmar::app::versionLine().c_str());
    installQuitSignals(application);

    QLabel window("ZelmarVek");
    window.setWindowTitle("ZelmarVek");
    window.setAlignment(Qt::AlignCenter);
    window.resize(480, 200);
    window.show();
    return QApplication::exec();
}
