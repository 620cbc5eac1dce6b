#include "support/qt/x_test_pointer.h"

#ifdef ZELMAR_HAS_XTEST

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cctype>
#include <vector>

namespace zelmar::test_support {

struct XTestPointer::Connection {
    Display* display = nullptr;
    ~Connection() {
        if (display) {
            XCloseDisplay(display);
        }
    }
};

bool XTestPointer::isAvailable() {
    return true;
}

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

XTestPointer::~XTestPointer() = default;

// Each event is sent at once, so that it reaches the server before the caller waits for its effect.
void XTestPointer::moveTo(int x, int y) {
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

void XTestPointer::type(const char* text) {
    for (const char* character = text; *character; ++character) {
        const char name[2] = {*character, 0};
        const KeySym symbol = *character == ' ' ? XK_space : XStringToKeysym(name);
        const KeyCode code = XKeysymToKeycode(connection_->display, symbol);
        if (code == 0) {
            continue;
        }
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

} // namespace zelmar::test_support

#else

namespace zelmar::test_support {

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

} // namespace zelmar::test_support

#endif
