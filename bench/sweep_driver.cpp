// The sweep benchmark's hands on the virtual screen (see bench/sweep_bench.py):
//   sweep_driver settings BUNDLE FOLDER ITEMS [minimized] [folders COUNT]
//       writes the settings of a user with three palettes of ITEMS application items each, at the
//       bottom, left and right edges of the first screen, first launch completed, for a program
//       started with its folders in FOLDER; with "minimized", the bottom palette also lists the
//       minimized windows and flies them in and out with the genie (bench/turns_bench.py); with
//       "folders COUNT", each palette then holds COUNT folder items too, after its applications:
//       the same COUNT folders in each, made in FOLDER/Folders with a few files in each;
//   sweep_driver folders FOLDER COUNT
//       makes those COUNT folders in FOLDER/Folders and prints their paths, one a line (a peer's
//       launchers);
//   sweep_driver sweep SECONDS MOVES_PER_SECOND [END REST_PICTURE]
//       moves the X server's pointer back and forth along the bottom of the first screen, where the
//       bottom palette stands, at MOVES_PER_SECOND evenly spaced moves, for SECONDS; then the
//       pointer leaves for the middle of the screen, away from every palette. With END, the pointer
//       first rests a second on the bottom palette in the middle of the screen (it magnifies), moves
//       to a place found in what the screen shows then (START: over the icon there, into the gap
//       beside it, or into the clear part just above it) and rests there half a second, then leaves
//       by WAY (a jump to the middle of the screen, or upward in steps of 20 pixels 16 ms apart until
//       it is above the palette's window); END is START-WAY, one of icon-jump, icon-walk, gap-jump,
//       gap-walk, clear-jump and clear-walk. The screen as it was before the sweep is saved to
//       REST_PICTURE (PNG) for `settled`;
//   sweep_driver settled REST_PICTURE SECONDS
//       waits at most SECONDS for what the screen shows above the bottom palette's plate to be as it
//       was in REST_PICTURE (nothing magnified there, no name shown), and prints "settled after N ms"
//       or "still magnified after N s" (and ends with 1);
//   sweep_driver click X Y [X2 Y2]
//       moves the pointer to X, Y of the screen and clicks there, then moves it on to X2, Y2;
//   sweep_driver move X Y
//       moves the pointer to X, Y of the screen;
//   sweep_driver minimize X Y WIDTH HEIGHT
//       clicks the minimize button of the simulated window with that frame (bottom-left origin, as
//       the simulated Mac's scenario gives it) on the first screen;
//   sweep_driver close NAME
//       asks the screen's top-level window called NAME to close, as a window manager's close button
//       does (WM_DELETE_WINDOW);
//   sweep_driver first-window CLASS
//       prints "watching" once it follows the screen's top-level windows, then "mapped" and ends
//       when the first window of that class (larger than 20 x 20) is mapped (bench/first_window_bench.py).

#include "support/app/program_settings_file.h"
#include "support/qt/x_test_pointer.h"

#include "platform/sim/windows/window_chrome.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QScreen>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Last: Xlib's macros clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using namespace zelmar;

// Folders as a user keeps them in a palette: a few documents in each, one of them a folder itself.
std::vector<std::filesystem::path> makeFolders(const std::filesystem::path& folder, int count) {
    std::vector<std::filesystem::path> folders;
    for (int index = 1; index <= count; ++index) {
        const std::filesystem::path made = folder / "Folders" / ("Folder " + std::to_string(index));
        std::filesystem::create_directories(made / "Drafts");
        for (const char* name : {"Notes.txt", "Report.pdf", "Photo.png"}) {
            std::ofstream(made / name) << name << '\n';
        }
        folders.push_back(made);
    }
    return folders;
}

int writeSettings(const std::filesystem::path& bundle, const std::filesystem::path& folder, int items,
                  bool listsMinimizedWindows, int folderItems) {
    const std::optional<DisplayRecord> record = test_support::recordOfFirstScreen();
    if (!record) {
        std::fprintf(stderr, "sweep_driver: no screen to place the palettes on\n");
        return 1;
    }
    const char* const names[] = {"Notes", "Music", "Photos", "Mail", "Terminal", "Browser"};
    const std::vector<std::filesystem::path> folders = makeFolders(folder, folderItems);
    std::vector<PaletteConfiguration> palettes;
    for (const PaletteEdge edge : {PaletteEdge::bottom, PaletteEdge::left, PaletteEdge::right}) {
        PaletteConfiguration palette =
            PaletteConfiguration::makeNew("Palette " + std::to_string(palettes.size() + 1), record->id);
        palette.edge = edge;
        palette.appearance.magnificationEnabled = true;
        if (listsMinimizedWindows && edge == PaletteEdge::bottom) {
            palette.showsMinimizedWindows = true;
            palette.animatesMinimizedWindows = true;
            palette.minimizedWindowAnimation = MinimizedWindowAnimation::genie;
        }
        for (int index = 0; index < items; ++index) {
            PaletteItem item = PaletteItem::makeBareItem(Uuid::random(), PaletteItemKind::app);
            item.path = test_support::simulatedApplicationPath(folder, names[index % std::size(names)]);
            palette.items.push_back(item);
        }
        for (const std::filesystem::path& made : folders) {
            PaletteItem item = PaletteItem::makeBareItem(Uuid::random(), PaletteItemKind::folder);
            item.path = made.string();
            palette.items.push_back(item);
        }
        palettes.push_back(std::move(palette));
    }
    const Expected<void, Error> written =
        test_support::writeProgramSettingsFile(folder, bundle, {*record}, palettes, false);
    if (!written) {
        std::fprintf(stderr, "sweep_driver: %s\n", written.error().debugDescription().c_str());
        return 1;
    }
    return 0;
}

std::unique_ptr<test_support::XTestPointer> openPointer() {
    std::unique_ptr<test_support::XTestPointer> pointer = test_support::XTestPointer::open();
    if (!pointer) {
        std::fprintf(stderr, "sweep_driver: no X server with the test extension\n");
    }
    return pointer;
}

QImage screenPicture() {
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// How far apart two colours are, summed over the channels.
int colorDistance(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// The row where the bottom palette's plate starts in `rest` (the screen at rest), at column `x`:
// the first from `below` upward under rows of nothing but the background, which the middle of the
// screen shows.
std::optional<int> plateTop(const QImage& rest, int x, int below) {
    const QRgb background = rest.pixel(x, rest.height() / 2);
    for (int y = below; y > rest.height() / 2; --y) {
        if (colorDistance(rest.pixel(x, y), background) < 10) {
            return y + 1;
        }
    }
    return std::nullopt;
}

// The first top-level window titled `name` (the program titles a palette's window with the
// palette's name); the root window's children, as no window manager frames them.
std::optional<::Window> topLevelTitled(Display* display, const std::string& name) {
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    std::optional<::Window> found;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned int index = 0; index < count && !found; ++index) {
            char* title = nullptr;
            if (XFetchName(display, children[index], &title) && title) {
                if (name == title) {
                    found = children[index];
                }
                XFree(title);
            }
        }
        XFree(children);
    }
    return found;
}

// Where the server shows the top-level window titled `name`, while it shows it.
std::optional<QRect> shownFrameOf(const std::string& name) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        return std::nullopt;
    }
    std::optional<QRect> frame;
    XWindowAttributes attributes{};
    if (const std::optional<::Window> window = topLevelTitled(display, name);
        window && XGetWindowAttributes(display, *window, &attributes) && attributes.map_state == IsViewable) {
        frame = QRect(attributes.x, attributes.y, attributes.width, attributes.height);
    }
    XCloseDisplay(display);
    return frame;
}

// The middle of the run of the plate's own colour (as the plate shows it at rest above its icons,
// on row `plate` + 4) along `row` of `picture` nearest to column `x`: the gap between two icons.
std::optional<int> gapNear(const QImage& rest, const QImage& picture, int plate, int row, int x) {
    const auto plateLike = [&](int column) {
        return colorDistance(picture.pixel(column, row), rest.pixel(column, plate + 4)) < 24;
    };
    std::optional<int> nearest;
    for (int column = std::max(0, x - 300); column < std::min(rest.width(), x + 300);) {
        if (!plateLike(column)) {
            ++column;
            continue;
        }
        const int first = column;
        while (column < rest.width() && plateLike(column)) {
            ++column;
        }
        const int middle = (first + column - 1) / 2;
        if (column - first >= 2 && (!nearest || std::abs(middle - x) < std::abs(*nearest - x))) {
            nearest = middle;
        }
    }
    return nearest;
}

// Moves the pointer, resting at `at` on the bottom palette, magnified, to where `start` says (see
// the usage at the top), found in what the screen shows beside `rest`: into a gap, the pointer
// follows it while the icons move apart around it. Where it rests then; none when the screen does
// not show such a place.
std::optional<QPoint> moveToLeavingPlace(test_support::XTestPointer& pointer, const std::string& start,
                                         const QImage& rest, QPoint at) {
    const std::optional<int> plate = plateTop(rest, at.x(), at.y());
    if (!plate) {
        return std::nullopt;
    }
    // Halfway down from the plate's top to the pointer: within the icons at rest and magnified.
    const int iconRow = (*plate + at.y()) / 2;
    std::optional<QPoint> place;
    if (start == "icon") {
        place = QPoint(at.x(), iconRow);
    } else if (start == "clear") {
        // Just above the magnified icon under the pointer (or the plate, where it stands lower).
        const QImage magnified = screenPicture();
        const QRgb background = rest.pixel(at.x(), rest.height() / 2);
        for (int y = at.y(); y > rest.height() / 2 && !place; --y) {
            if (colorDistance(magnified.pixel(at.x(), y), background) < 10) {
                place = QPoint(at.x(), y - 3);
            }
        }
    } else {
        QPoint gap = at;
        for (int move = 0; move < 8 && !place; ++move) {
            const std::optional<int> column = gapNear(rest, screenPicture(), *plate, iconRow, gap.x());
            if (!column) {
                return std::nullopt;
            }
            if (move > 0 && std::abs(*column - gap.x()) <= 2) {
                place = gap;
            }
            gap = QPoint(*column, iconRow);
            pointer.moveTo(gap.x(), gap.y());
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    }
    if (place) {
        pointer.moveTo(place->x(), place->y());
    }
    return place;
}

// Ends a sweep as `end` says (see the usage at the top); false when it names no end or the screen
// does not show where to leave from.
bool leaveBy(test_support::XTestPointer& pointer, const std::string& end, const QImage& rest) {
    const std::size_t dash = end.find('-');
    const std::string start = end.substr(0, dash);
    const std::string way = dash == std::string::npos ? std::string() : end.substr(dash + 1);
    if ((start != "icon" && start != "gap" && start != "clear") || (way != "jump" && way != "walk")) {
        std::fprintf(stderr, "sweep_driver: no such end: %s\n", end.c_str());
        return false;
    }
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QPoint at(screen.center().x(), screen.bottom() - 30);
    pointer.moveTo(at.x(), at.y());
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const std::optional<QPoint> from = moveToLeavingPlace(pointer, start, rest, at);
    if (!from) {
        std::fprintf(stderr, "sweep_driver: the screen shows no %s place to leave from\n", start.c_str());
        return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    if (way == "jump") {
        pointer.moveTo(screen.center().x(), screen.center().y());
        return true;
    }
    const int above = shownFrameOf("Palette 1").value_or(QRect(0, screen.center().y(), 0, 0)).top() - 40;
    for (int y = from->y() - 20; y > above - 20; y -= 20) {
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
        pointer.moveTo(from->x(), y);
    }
    return true;
}

int sweep(double seconds, double movesPerSecond, const std::optional<std::pair<std::string, std::string>>& end) {
    const std::unique_ptr<test_support::XTestPointer> pointer = openPointer();
    if (!pointer) {
        return 1;
    }
    QImage rest;
    if (end) {
        rest = screenPicture();
        if (!rest.save(QString::fromStdString(end->second), "PNG")) {
            std::fprintf(stderr, "sweep_driver: could not save %s\n", end->second.c_str());
            return 1;
        }
    }
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const int y = screen.bottom() - 30;
    const int left = screen.left() + 10;
    const int right = screen.right() - 10;
    // One pass along the screen every two seconds.
    const double step = (right - left) / (2 * movesPerSecond);
    const auto interval = std::chrono::duration<double>(1 / movesPerSecond);
    const auto start = std::chrono::steady_clock::now();
    const auto moves = static_cast<long>(seconds * movesPerSecond);
    double x = left;
    double direction = 1;
    for (long move = 0; move < moves; ++move) {
        std::this_thread::sleep_until(start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                  interval * static_cast<double>(move)));
        pointer->moveTo(static_cast<int>(x), y);
        x += direction * step;
        if (x > right || x < left) {
            direction = -direction;
            x += 2 * direction * step;
        }
    }
    if (end) {
        return leaveBy(*pointer, end->first, rest) ? 0 : 1;
    }
    // As a user's pointer leaves once done: what the palette holds only while magnified can go.
    pointer->moveTo(screen.center().x(), screen.center().y());
    return 0;
}

int settled(const std::string& restPicture, double seconds) {
    const QImage rest = QImage(QString::fromStdString(restPicture)).convertToFormat(QImage::Format_RGB32);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const std::optional<int> plate =
        rest.isNull() ? std::nullopt : plateTop(rest, rest.width() / 2, screen.bottom() - 30);
    if (!plate) {
        std::fprintf(stderr, "sweep_driver: %s shows no palette at the bottom\n", restPicture.c_str());
        return 1;
    }
    // What a magnified palette draws above its plate, and the names it shows, stand between the
    // middle of the screen and the plate.
    const auto differs = [&](const QImage& now) {
        int unlike = 0;
        for (int y = rest.height() / 2; y < *plate; ++y) {
            for (int x = 0; x < rest.width(); ++x) {
                unlike += colorDistance(now.pixel(x, y), rest.pixel(x, y)) > 30 ? 1 : 0;
            }
        }
        return unlike > 16;
    };
    const auto started = std::chrono::steady_clock::now();
    const auto deadline = started + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                        std::chrono::duration<double>(seconds));
    while (differs(screenPicture())) {
        if (std::chrono::steady_clock::now() > deadline) {
            std::printf("still magnified after %g s\n", seconds);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    std::printf("settled after %lld ms\n", static_cast<long long>(waited.count()));
    return 0;
}

int click(int x, int y, std::optional<std::pair<int, int>> then) {
    const std::unique_ptr<test_support::XTestPointer> pointer = openPointer();
    if (!pointer) {
        return 1;
    }
    pointer->moveTo(x, y);
    pointer->press();
    pointer->release();
    if (then) {
        pointer->moveTo(then->first, then->second);
    }
    return 0;
}

int move(int x, int y) {
    const std::unique_ptr<test_support::XTestPointer> pointer = openPointer();
    if (!pointer) {
        return 1;
    }
    pointer->moveTo(x, y);
    return 0;
}

int clickMinimizeButton(const Rect& frame) {
    const double height = QGuiApplication::primaryScreen()->geometry().height();
    // The window server counts from the top.
    const Rect flipped(frame.minX(), height - frame.maxY(), frame.width(), frame.height());
    const Rect button = platform::sim::windowButtonFrame(flipped, platform::sim::WindowButton::minimize);
    return click(static_cast<int>(button.midX()), static_cast<int>(button.midY()), std::nullopt);
}

int firstWindow(const std::string& windowClass) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "sweep_driver: no X server\n");
        return 1;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    std::printf("watching\n");
    std::fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != MapNotify) {
            continue;
        }
        XWindowAttributes attributes{};
        XClassHint hint{};
        if (!XGetWindowAttributes(display, event.xmap.window, &attributes) || attributes.width <= 20 ||
            attributes.height <= 20 || !XGetClassHint(display, event.xmap.window, &hint)) {
            continue;
        }
        const bool matches =
            (hint.res_name && windowClass == hint.res_name) || (hint.res_class && windowClass == hint.res_class);
        XFree(hint.res_name);
        XFree(hint.res_class);
        if (matches) {
            std::printf("mapped\n");
            std::fflush(stdout);
            XCloseDisplay(display);
            return 0;
        }
    }
}

int closeWindow(const std::string& name) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "sweep_driver: no X server\n");
        return 1;
    }
    const std::optional<::Window> found = topLevelTitled(display, name);
    if (!found) {
        std::fprintf(stderr, "sweep_driver: no window called %s\n", name.c_str());
        XCloseDisplay(display);
        return 1;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = *found;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, *found, False, NoEventMask, &event);
    XCloseDisplay(display);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    // The watcher must not map a window of its own nor wait for Qt's start.
    if (arguments.size() == 2 && arguments[0] == "first-window") {
        return firstWindow(arguments[1]);
    }
    if (arguments.size() == 2 && arguments[0] == "close") {
        return closeWindow(arguments[1]);
    }
    if (arguments.size() == 3 && arguments[0] == "folders") {
        for (const std::filesystem::path& made : makeFolders(arguments[1], std::stoi(arguments[2]))) {
            std::printf("%s\n", made.c_str());
        }
        return 0;
    }
    QGuiApplication application(argc, argv);
    if (arguments.size() >= 4 && arguments[0] == "settings") {
        bool minimized = false;
        int folders = 0;
        std::size_t next = 4;
        if (next < arguments.size() && arguments[next] == "minimized") {
            minimized = true;
            ++next;
        }
        if (next + 1 < arguments.size() && arguments[next] == "folders") {
            folders = std::stoi(arguments[next + 1]);
            next += 2;
        }
        if (next == arguments.size()) {
            return writeSettings(arguments[1], arguments[2], std::stoi(arguments[3]), minimized, folders);
        }
    }
    if (arguments.size() == 3 && arguments[0] == "move") {
        return move(std::stoi(arguments[1]), std::stoi(arguments[2]));
    }
    if (arguments.size() == 5 && arguments[0] == "minimize") {
        return clickMinimizeButton(
            Rect(std::stod(arguments[1]), std::stod(arguments[2]), std::stod(arguments[3]), std::stod(arguments[4])));
    }
    if ((arguments.size() == 3 || arguments.size() == 5) && arguments[0] == "click") {
        std::optional<std::pair<int, int>> then;
        if (arguments.size() == 5) {
            then = std::pair(std::stoi(arguments[3]), std::stoi(arguments[4]));
        }
        return click(std::stoi(arguments[1]), std::stoi(arguments[2]), then);
    }
    if ((arguments.size() == 3 || arguments.size() == 5) && arguments[0] == "sweep") {
        std::optional<std::pair<std::string, std::string>> end;
        if (arguments.size() == 5) {
            end = std::pair(arguments[3], arguments[4]);
        }
        return sweep(std::stod(arguments[1]), std::stod(arguments[2]), end);
    }
    if (arguments.size() == 3 && arguments[0] == "settled") {
        return settled(arguments[1], std::stod(arguments[2]));
    }
    std::fprintf(stderr, "usage: sweep_driver settings BUNDLE FOLDER ITEMS [minimized] [folders COUNT] | folders "
                         "FOLDER COUNT | sweep SECONDS MOVES_PER_SECOND [END REST_PICTURE] | settled REST_PICTURE "
                         "SECONDS | click X Y [X2 Y2] | move X Y | minimize X Y WIDTH HEIGHT | close NAME | "
                         "first-window CLASS\n");
    return 2;
}
