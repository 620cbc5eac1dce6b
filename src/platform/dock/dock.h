#pragma once

// Dock: the system Dock's tiles as Accessibility shows them: the status label of each application
// tile (a notification badge such as "3" or "•") and the Handoff item with the label of the device
// it comes from. Reads answer nothing while Accessibility access is not trusted; so does a press.
// The program badges its own tile through `setOwnTileBadgeLabel`, which needs no such access.
// `changed` is emitted after a label, the Handoff item or the tiles changed. Main thread only.

#include "foundation/observation/signal.h"

#include <map>
#include <optional>
#include <string>

namespace zelmar::platform {

class Dock {
public:
    struct HandoffItem {
        // The element's title, untrimmed as the Dock gives it.
        std::string title;
        // Such as "com.apple.iphone-15"; empty when the Dock gives none.
        std::string deviceLabel;

        bool operator==(const HandoffItem&) const = default;
    };

    virtual ~Dock() = default;
    // Bundle identifier to label, for the application tiles that carry one.
    virtual std::map<std::string, std::string> statusLabels() const = 0;
    virtual std::optional<HandoffItem> handoffItem() const = 0;
    // True when the Dock performed its action on the Handoff item.
    virtual bool pressHandoffItem() = 0;
    // The label on this program's own tile, such as "1"; none takes it away.
    virtual void setOwnTileBadgeLabel(std::optional<std::string> label) = 0;
    virtual Signal<>& changed() = 0;
};

} // namespace zelmar::platform
