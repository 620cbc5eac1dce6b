#pragma once

// SimPasteboard: the general pasteboard of the simulated Mac, holding one text. Writes are logged
// as "Pasteboard" "setString" with the text; a fault rule on "Pasteboard.setString" (argument: the
// text) refuses the write and leaves the pasteboard empty.

#include "platform/system/pasteboard.h"

namespace zelmar::platform::sim {

class World;

class SimPasteboard final : public Pasteboard {
public:
    explicit SimPasteboard(World& world) : world_(world) {}

    void clearContents() override { text_.reset(); }
    bool setString(const std::string& text) override;
    std::optional<std::string> string() const override { return text_; }

private:
    World& world_;
    std::optional<std::string> text_;
};

} // namespace zelmar::platform::sim
