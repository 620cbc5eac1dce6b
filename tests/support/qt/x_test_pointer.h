#pragma once

// The X server's own pointer, moved and pressed through its test extension (XTest) as the user's
// mouse would, and its keyboard typing as the user would: the events reach windows in the server's
// stacking, input shapes and keyboard focus, and Qt reads them from the server like any other. For whole-screen tests
// under a virtual X server. Points are in X's screen coordinates (top left origin, y down). Main thread only.
// It also tells what the server has: where the pointer is, which window a press there reaches, and
// where a window is, so that a test presses only once the server and the program agree.

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
    // Presses or releases the key named by its X keysym alone: a modifier held over a click.
    void pressKey(const char* keysym);
    void releaseKey(const char* keysym);

    // Where the pointer is now, and the top-level window a press there reaches (0 when only the
    // root window is there): the server's stacking and input shapes decide, as for a real press.
    struct Position {
        int x = 0;
        int y = 0;
        unsigned long topLevel = 0;
    };
    Position position() const;
    // Where the server shows `window` now and the top-level window that holds it (itself without a
    // window manager), as Position names it; none for a window the server does not know.
    struct Frame {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        unsigned long topLevel = 0;
    };
    std::optional<Frame> frameOf(unsigned long window) const;
    // The windows the server shows (mapped) whose name is `name`: top-level ones and, under a
    // window manager, those its frames hold.
    std::vector<unsigned long> shownWindowsNamed(const std::string& name) const;
    // Whether a window manager runs on the server (it names its check window on the root).
    bool windowManagerRuns() const;

private:
    struct Connection;
    explicit XTestPointer(std::unique_ptr<Connection> connection);
    std::unique_ptr<Connection> connection_;
};

} // namespace zelmar::test_support
