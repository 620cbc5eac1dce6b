#pragma once

// The X server's own pointer, moved and pressed through its test extension (XTest) as the user's
// mouse would, and its keyboard typing as the user would: the events reach windows in the server's
// stacking, input shapes and keyboard focus, and Qt reads them from the server like any other. For whole-screen tests
// under a virtual X server. Points are in X's screen coordinates (top left origin, y down). Main thread only.

#include <initializer_list>
#include <memory>

namespace zelmar::test_support {

class XTestPointer {
public:
    // Whether this build has the test extension's library (libXtst).
    static bool isAvailable();
    // None without an X display, its test extension or the library.
    static std::unique_ptr<XTestPointer> open();
    ~XTestPointer();
    XTestPointer(const XTestPointer&) = delete;
    XTestPointer& operator=(const XTestPointer&) = delete;

    void moveTo(int x, int y);
    // Button 1 is the left one.
    void press(unsigned button = 1);
    void release(unsigned button = 1);
    // Presses and releases the key of each character (letters, digits and spaces), with Shift for
    // capitals.
    void type(const char* text);
    // Presses the keys named by their X keysyms ("Control_L", "Super_L", "q") in order, then
    // releases them in reverse: a chord such as Ctrl+Q.
    void pressChord(std::initializer_list<const char*> keysyms);

private:
    struct Connection;
    explicit XTestPointer(std::unique_ptr<Connection> connection);
    std::unique_ptr<Connection> connection_;
};

} // namespace zelmar::test_support
