#pragma once

// ZelmarVekMinimizedWindowFallbackIcons: what a minimized window without a picture of its own
// shows: its application's icon, loaded once per bundle (palettes ask at every icon pass) until
// `clear`, or, for a window of no known bundle, the system's window symbol, both as the engine's
// ports answer them. Main thread only; the ports outlive it.

#include "minimize/engine/minimization_ports.h"

#include "foundation/image/image.h"
#include "foundation/url.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace zelmar {

class ZelmarVekMinimizedWindowFallbackIcons {
public:
    explicit ZelmarVekMinimizedWindowFallbackIcons(const MinimizationPorts& ports) : ports_(ports) {}

    std::optional<Image> image(const std::optional<Url>& bundle) const;
    void clear() { icons_.clear(); }

private:
    const MinimizationPorts& ports_;
    mutable std::map<std::string, Image> icons_;
};

} // namespace zelmar
