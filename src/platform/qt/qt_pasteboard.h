#pragma once

// QtPasteboard: the general pasteboard as the desktop's clipboard (QClipboard), plain text only.
// Main thread only; construct it after the application object.

#include "platform/system/pasteboard.h"

namespace zelmar::platform::qt {

class QtPasteboard final : public Pasteboard {
public:
    void clearContents() override;
    bool setString(const std::string& text) override;
    std::optional<std::string> string() const override;
};

} // namespace zelmar::platform::qt
