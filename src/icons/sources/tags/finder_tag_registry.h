#pragma once

// ZelmarVekFinderTagRegistry: the user's Finder tag definitions, tag name to label number (0 for no
// colour), read from the shared file list "com.apple.LSSharedFileList.ProjectsItems" and followed
// while it changes. Main thread only.
//
// - `colorsByName` is absent until the first read succeeds; a failed read keeps what was there and
//   tells nobody. A read that finds the same table changes nothing; any other success replaces
//   the table and calls `didChange` (the first success always counts as a change, even when empty).
// - The list's functions are looked up once per run; when they, or the list, are missing, no
//   registry can be made (`create` answers nothing) and users carry on without tag colours.
// - `stopObserving` ends the following for good: the last table stays. Holders clear `didChange`
//   and stop the registry before they let it go; destroying it stops it too.

#include "foundation/expected.h"
#include "platform/system/shared_file_lists.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelmar {

using FinderTagColors = std::map<std::string, std::int64_t>;

class ZelmarVekFinderTagRegistryReading {
public:
    virtual ~ZelmarVekFinderTagRegistryReading() = default;
    virtual const std::optional<FinderTagColors>& colorsByName() const = 0;
    std::function<void()> didChange;
    virtual void stopObserving() = 0;
};

struct FinderTagRegistryError {
    std::string message;
    // The error as its debug text shows it.
    std::string debugDescription() const { return "invalidSnapshot(\"" + message + "\")"; }
};

// A tag item's label property as a label number (0 without one), or the read's failure.
Expected<std::int64_t, FinderTagRegistryError> labelNumberFromProperty(const std::optional<PlistValue>& value,
                                                                       const std::string& tagName);
// The table of a snapshot, or the first reason it cannot be read.
Expected<FinderTagColors, FinderTagRegistryError>
finderTagColors(const std::optional<std::vector<platform::SharedFileListItem>>& snapshot);

class ZelmarVekFinderTagRegistry final : public ZelmarVekFinderTagRegistryReading,
                                         public std::enable_shared_from_this<ZelmarVekFinderTagRegistry> {
public:
    static std::shared_ptr<ZelmarVekFinderTagRegistry> create(platform::SharedFileLists& lists);
    ~ZelmarVekFinderTagRegistry() override;
    ZelmarVekFinderTagRegistry(const ZelmarVekFinderTagRegistry&) = delete;
    ZelmarVekFinderTagRegistry& operator=(const ZelmarVekFinderTagRegistry&) = delete;

    const std::optional<FinderTagColors>& colorsByName() const override { return colorsByName_; }
    void reload();
    void stopObserving() override;
    bool isObserving() const { return isObserving_; }

private:
    explicit ZelmarVekFinderTagRegistry(std::unique_ptr<platform::SharedFileList> list) : list_(std::move(list)) {}

    std::unique_ptr<platform::SharedFileList> list_;
    std::optional<FinderTagColors> colorsByName_;
    bool isObserving_ = false;
};

// The standard factory of the registry's users: a registry over `lists`, or nothing.
std::function<std::shared_ptr<ZelmarVekFinderTagRegistryReading>()>
finderTagRegistryFactory(std::shared_ptr<platform::SharedFileLists> lists);

} // namespace zelmar
