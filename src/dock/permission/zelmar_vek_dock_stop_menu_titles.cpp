/*
 * Gathers the text of one menu command from the language folders of the Dock bundle into a set, so
 * a text shared by several languages counts once. `titles` runs the stateless `read` behind a once
 * flag and serves the stored set afterwards. `read` gives up only when the bundle itself cannot be
 * loaded; trouble with one language costs just that language.
 */
#include "dock/permission/zelmar_vek_dock_stop_menu_titles.h"

#include "platform/files/bundles.h"

#include "foundation/logging/loggers.h"
#include "foundation/plist/strings_table.h"

#include <algorithm>
#include <vector>

namespace zelmar {

ZelmarVekDockStopMenuTitles::ZelmarVekDockStopMenuTitles(std::shared_ptr<const platform::FileSystem> fileSystem,
                                                         std::string dockBundlePath)
    : fileSystem_(std::move(fileSystem)), dockBundlePath_(std::move(dockBundlePath)) {}

const std::set<std::string>& ZelmarVekDockStopMenuTitles::titles() {
    // Threads that arrive during the first read wait for it to finish. The set is not written
    // again afterwards, so the returned reference can be read without a lock while this object
    // lives. If `read` throws, the flag stays unset and the next call tries again.
    std::call_once(once_, [this] { titles_ = read(*fileSystem_, dockBundlePath_); });
    return titles_;
}

std::set<std::string> ZelmarVekDockStopMenuTitles::read(const platform::FileSystem& fileSystem,
                                                        const std::string& dockBundlePath) {
    std::set<std::string> titles;
    if (dockBundlePath.empty() || !readInfoPlistData(fileSystem, Url::fileURL(dockBundlePath))) {
        Loggers::items.error("Could not load the Dock bundle for background-stop localization");
        return titles;
    }
    const std::string resources = dockBundlePath + "/Contents/Resources";
    std::vector<std::string> localizations;
    // A folder that cannot be listed counts as empty, so the result is then empty without a log
    // entry.
    for (const std::string& name : fileSystem.listDirectory(resources).value_or(std::vector<std::string>{})) {
        // The suffix has six characters, so the size test drops a folder named just ".lproj",
        // while "en.lproj" with eight passes.
        if (name.size() > 6 && name.ends_with(".lproj")) {
            localizations.push_back(name);
        }
    }
    std::sort(localizations.begin(), localizations.end());
    for (const std::string& localization : localizations) {
        const std::string path = resources + "/" + localization + "/DockMenus.strings";
        // Looking first keeps an absent file apart from an unreadable one: the former is skipped
        // silently, the latter logged below.
        if (!fileSystem.stat(path, platform::StatLinks::follow)) {
            continue;
        }
        const Expected<Bytes, Error> data = fileSystem.readFile(path, platform::kInfoPlistSizeLimit);
        if (!data) {
            Loggers::items.error("Could not read Dock localization %{public}s: %{public}@", path,
                                 data.error().debugDescription());
            continue;
        }
        const std::optional<StringsTable> table = readStringsTable(*data);
        if (!table) {
            Loggers::items.error("Could not read Dock localization %{public}s: %{public}@", path,
                                 Error::cocoa(CocoaError::propertyListReadCorrupt).debugDescription());
            continue;
        }
        if (const auto found = table->find(key); found != table->end() && !found->second.empty()) {
            titles.insert(found->second);
        }
    }
    return titles;
}

} // namespace zelmar
