/*
 * Drives the X server's pointer and keyboard with fake XTEST input and asks the server where
 * pointer and windows are. Everything goes through one display connection that the object owns:
 * open() makes it, the other methods use it, and its end closes it. Input methods flush their
 * requests without waiting for the effect, while the queries wait for the server's answer. Built
 * without ZELMAR_HAS_XTEST, the same methods exist but open() gives null, input does nothing and
 * queries answer empty.
 */
#include "support/qt/x_test_pointer.h"

#ifdef ZELMAR_HAS_XTEST

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cctype>
#include <vector>

namespace zelmar::test_support {

// Owns the display, so every way out of open() after a successful connect closes it, including the
// one for a server without XTEST.
struct XTestPointer::Connection {
    Display* display = nullptr;
    ~Connection() {
        if (display) {
            XCloseDisplay(display);
        }
    }
};

// Tells only that the build has XTEST support; open() can still return null at run time.
bool XTestPointer::isAvailable() {
    return true;
}

// Null when no display can be opened or the server lacks the XTEST extension. The null name makes
// Xlib take the display from the DISPLAY environment variable.
std::unique_ptr<XTestPointer> XTestPointer::open() {
    auto connection = std::make_unique<Connection>();
    connection->display = XOpenDisplay(nullptr);
    if (!connection->display) {
        return nullptr;
    }
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(connection->display, &eventBase, &errorBase, &major, &minor)) {
        return nullptr;
    }
    return std::unique_ptr<XTestPointer>(new XTestPointer(std::move(connection)));
}

XTestPointer::XTestPointer(std::unique_ptr<Connection> connection) : connection_(std::move(connection)) {}

// Defaulted here rather than where the class is declared, because deleting the Connection needs
// its complete type.
XTestPointer::~XTestPointer() = default;

// Each event is sent at once, so that it reaches the server before the caller waits for its effect.
void XTestPointer::moveTo(int x, int y) {
    // Screen -1 means the one the pointer is on now; x and y are absolute positions on its root
    // window.
    XTestFakeMotionEvent(connection_->display, -1, x, y, CurrentTime);
    XFlush(connection_->display);
}

void XTestPointer::press(unsigned button) {
    XTestFakeButtonEvent(connection_->display, button, True, CurrentTime);
    XFlush(connection_->display);
}

void XTestPointer::release(unsigned button) {
    XTestFakeButtonEvent(connection_->display, button, False, CurrentTime);
    XFlush(connection_->display);
}

// Sends a press and a release per character and flushes once at the end. A character that no key
// of the current layout gives is skipped, and the rest is still typed.
void XTestPointer::type(const char* text) {
    for (const char* character = text; *character; ++character) {
        const char name[2] = {*character, 0};
        // A keysym is looked up by name. For a letter or digit the name is the character itself,
        // but the space's name is a word, hence the constant.
        const KeySym symbol = *character == ' ' ? XK_space : XStringToKeysym(name);
        const KeyCode code = XKeysymToKeycode(connection_->display, symbol);
        if (code == 0) {
            continue;
        }
        // A key code names a key, not a letter, so "A" needs Shift around it: Shift down, key
        // down, key up, Shift up.
        const bool shifted = std::isupper(static_cast<unsigned char>(*character)) != 0;
        const KeyCode shift = XKeysymToKeycode(connection_->display, XK_Shift_L);
        if (shifted) {
            XTestFakeKeyEvent(connection_->display, shift, True, CurrentTime);
        }
        XTestFakeKeyEvent(connection_->display, code, True, CurrentTime);
        XTestFakeKeyEvent(connection_->display, code, False, CurrentTime);
        if (shifted) {
            XTestFakeKeyEvent(connection_->display, shift, False, CurrentTime);
        }
    }
    XFlush(connection_->display);
}

// Holds all the keys together: for Control_L, Shift_L, t it presses in that order, then releases
// t, Shift_L, Control_L. Names without a key on this layout are left out of the chord.
void XTestPointer::pressChord(std::initializer_list<const char*> keysyms) {
    std::vector<KeyCode> codes;
    for (const char* name : keysyms) {
        if (const KeyCode code = XKeysymToKeycode(connection_->display, XStringToKeysym(name)); code != 0) {
            codes.push_back(code);
        }
    }
    for (const KeyCode code : codes) {
        XTestFakeKeyEvent(connection_->display, code, True, CurrentTime);
    }
    for (auto code = codes.rbegin(); code != codes.rend(); ++code) {
        XTestFakeKeyEvent(connection_->display, *code, False, CurrentTime);
    }
    XFlush(connection_->display);
}

// The key stays down on the server until releaseKey() is called with the same name.
void XTestPointer::pressKey(const char* keysym) {
    if (const KeyCode code = XKeysymToKeycode(connection_->display, XStringToKeysym(keysym)); code != 0) {
        XTestFakeKeyEvent(connection_->display, code, True, CurrentTime);
        XFlush(connection_->display);
    }
}

void XTestPointer::releaseKey(const char* keysym) {
    if (const KeyCode code = XKeysymToKeycode(connection_->display, XStringToKeysym(keysym)); code != 0) {
        XTestFakeKeyEvent(connection_->display, code, False, CurrentTime);
        XFlush(connection_->display);
    }
}

// Root coordinates, with the root's direct child under the pointer; that child is 0 when the
// pointer is over the bare root.
XTestPointer::Position XTestPointer::position() const {
    Display* display = connection_->display;
    Window root = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int x = 0;
    int y = 0;
    unsigned int mask = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y, &mask);
    return {rootX, rootY, child};
}

namespace {

// Set while a query may name a window that is gone: Xlib's own handler would end the process.
int ignoreError(Display*, XErrorEvent*) {
    // The failed call itself then returns 0, which is what the queries below test.
    return 0;
}

} // namespace

// Position and size are those of `window` itself, in root coordinates, but the last field is its
// top-level ancestor, which under a reparenting window manager is the manager's frame. Empty when
// the window is gone or disappears during the walk.
std::optional<XTestPointer::Frame> XTestPointer::frameOf(unsigned long window) const {
    Display* display = connection_->display;
    // The error handler is one for the whole process. Syncing before the swap lets errors of
    // earlier requests reach the previous handler instead of being swallowed here.
    XSync(display, False);
    int (*const previous)(Display*, XErrorEvent*) = XSetErrorHandler(ignoreError);
    std::optional<Frame> frame;
    XWindowAttributes attributes{};
    Window child = 0;
    int x = 0;
    int y = 0;
    if (XGetWindowAttributes(display, window, &attributes) != 0 &&
        XTranslateCoordinates(display, window, attributes.root, 0, 0, &x, &y, &child) != 0) {
        // The top-level window is the ancestor whose parent is the root.
        Window current = window;
        while (true) {
            Window root = 0;
            Window parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            if (XQueryTree(display, current, &root, &parent, &children, &count) == 0) {
                break;
            }
            if (children) {
                XFree(children);
            }
            // A client inside a frame takes two rounds: the first finds the frame as parent, the
            // second finds the root above the frame. A parent of 0 means `current` is a root
            // itself.
            if (parent == root || parent == 0) {
                frame = Frame{x, y, attributes.width, attributes.height, current};
                break;
            }
            current = parent;
        }
    }
    // Collects any error still on its way while ignoreError is installed, before the previous
    // handler returns.
    XSync(display, False);
    XSetErrorHandler(previous);
    return frame;
}

// Looks at the root's children and one level below them, where a reparenting window manager's
// frame may hold the client. The name must match exactly, and both a frame and its client are
// listed if both carry it.
std::vector<unsigned long> XTestPointer::shownWindowsNamed(const std::string& name) const {
    Display* display = connection_->display;
    XSync(display, False);
    int (*const previous)(Display*, XErrorEvent*) = XSetErrorHandler(ignoreError);
    // Copies the list so that Xlib's own can be freed at once; a window that is gone, or has no
    // children, gives an empty one.
    const auto children = [display](Window window) {
        Window root = 0;
        Window parent = 0;
        Window* list = nullptr;
        unsigned int count = 0;
        std::vector<Window> found;
        if (XQueryTree(display, window, &root, &parent, &list, &count) != 0 && list) {
            found.assign(list, list + count);
            XFree(list);
        }
        return found;
    };
    std::vector<unsigned long> found;
    for (const Window topLevel : children(DefaultRootWindow(display))) {
        std::vector<Window> candidates = children(topLevel);
        candidates.insert(candidates.begin(), topLevel);
        for (const Window window : candidates) {
            XWindowAttributes attributes{};
            char* windowName = nullptr;
            // IsViewable requires the ancestors to be mapped as well, so a mapped window inside an
            // unmapped frame does not count.
            if (XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable &&
                XFetchName(display, window, &windowName) != 0 && windowName) {
                if (name == windowName) {
                    found.push_back(window);
                }
                XFree(windowName);
            }
        }
    }
    XSync(display, False);
    XSetErrorHandler(previous);
    return found;
}

// Judges by the property on the root window with which a window manager following the EWMH
// convention announces itself.
bool XTestPointer::windowManagerRuns() const {
    Display* display = connection_->display;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    // Success alone does not prove that the property exists: for a missing one the call succeeds
    // too, with no type and no items. Hence the checks for exactly one window id.
    const bool named = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &count, &remaining, &data) == Success &&
                       type == XA_WINDOW && count == 1;
    if (data) {
        XFree(data);
    }
    return named;
}

} // namespace zelmar::test_support

#else

namespace zelmar::test_support {

// Empty, but still defined, since the owning pointer's destructor needs a complete type in this
// build too.
struct XTestPointer::Connection {};

bool XTestPointer::isAvailable() {
    return false;
}

std::unique_ptr<XTestPointer> XTestPointer::open() {
    return nullptr;
}

XTestPointer::XTestPointer(std::unique_ptr<Connection> connection) : connection_(std::move(connection)) {}
XTestPointer::~XTestPointer() = default;
void XTestPointer::moveTo(int, int) {}
void XTestPointer::press(unsigned) {}
void XTestPointer::release(unsigned) {}
void XTestPointer::type(const char*) {}
void XTestPointer::pressChord(std::initializer_list<const char*>) {}
void XTestPointer::pressKey(const char*) {}
void XTestPointer::releaseKey(const char*) {}
XTestPointer::Position XTestPointer::position() const {
    return {};
}
std::optional<XTestPointer::Frame> XTestPointer::frameOf(unsigned long) const {
    return std::nullopt;
}
std::vector<unsigned long> XTestPointer::shownWindowsNamed(const std::string&) const {
    return {};
}
bool XTestPointer::windowManagerRuns() const {
    return false;
}

} // namespace zelmar::test_support

#endif
