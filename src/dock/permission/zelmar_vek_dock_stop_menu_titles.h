#pragma once

// ZelmarVekDockStopMenuTitles: the Dock's own titles of its command to stop an application running
// in the background, in every language the Dock bundle offers: the text under
// "STOP_RUNNING_IN_BACKGROUND" in each localization's DockMenus.strings.
//
// - Localizations are the bundle's ".lproj" folders in name order. A localization without the file,
//   without the key, with an empty text or with another shape adds nothing, silently; a file that
//   cannot be read or parsed is logged with its path and skipped. A missing bundle is logged and
//   gives no titles.
// - `titles` reads once, on first use, and keeps the answer (also an empty one) for the run.
// Safe from any thread.

#include "platform/files/file_system.h"

#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace zelmar {

class ZelmarVekDockStopMenuTitles {
public:
    static constexpr const char* key = "STOP_RUNNING_IN_BACKGROUND";

    // `dockBundlePath`: where "/System/Library/CoreServices/Dock.app" lives on this host.
    ZelmarVekDockStopMenuTitles(std::shared_ptr<const platform::FileSystem> fileSystem, std::string dockBundlePath);

    const std::set<std::string>& titles();

    static std::set<std::string> read(const platform::FileSystem& fileSystem, const std::string& dockBundlePath);

private:
    std::shared_ptr<const platform::FileSystem> fileSystem_;
    std::string dockBundlePath_;
    std::once_flag once_;
    std::set<std::string> titles_;
};

} // namespace zelmar
