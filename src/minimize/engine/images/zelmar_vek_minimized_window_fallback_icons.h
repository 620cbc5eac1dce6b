#pragma once

// ZelmarVekMinimizedWindowFallbackIcons: what a minimized window without a picture of its own
// shows: its application's icon, loaded once per bundle (palettes ask at every icon pass) until
// `clear`, or, for a window of no known bundle, the system's window symbol. Main thread only.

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
    // Either may be absent: then there is nothing to show.
    ZelmarVekMinimizedWindowFallbackIcons(std::function<Image(const std::string& path)> applicationIcon,
                                          std::function<std::optional<Image>()> windowSymbol)
        : applicationIcon_(std::move(applicationIcon)), windowSymbol_(std::move(windowSymbol)) {}

    std::optional<Image> image(const std::optional<Url>& bundle) const;
    void clear() { icons_.clear(); }

private:
    std::function<Image(const std::string& path)> applicationIcon_;
    std::function<std::optional<Image>()> windowSymbol_;
    mutable std::map<std::string, Image> icons_;
};

} // namespace zelmar
