#pragma once

// A menu delegate that writes each call it hears into a log ("willOpen Palette"), and answers a
// fixed confinement rectangle.

#include "platform/ui/menu.h"

#include <string>
#include <vector>

namespace zelmar::test_support {

class RecordingMenuDelegate : public platform::MenuDelegate {
public:
    explicit RecordingMenuDelegate(std::vector<std::string>& log, Rect confinement = Rect::zero())
        : log_(log), confinement_(confinement) {}

    void menuNeedsUpdate(platform::Menu& menu) override { log_.push_back("needsUpdate " + menu.title()); }
    void menuWillOpen(platform::Menu& menu) override { log_.push_back("willOpen " + menu.title()); }
    void menuDidClose(platform::Menu& menu) override { log_.push_back("didClose " + menu.title()); }
    Rect confinementRect(platform::Menu& menu, std::optional<platform::DisplayID>) override {
        log_.push_back("confinement " + menu.title());
        return confinement_;
    }

private:
    std::vector<std::string>& log_;
    Rect confinement_;
};

} // namespace zelmar::test_support
