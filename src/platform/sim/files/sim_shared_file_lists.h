#pragma once

// SimSharedFileLists: the shared file lists of the simulated Mac, also the source on Linux, which
// keeps no Finder tags of its own: a tag table that tests and scenarios set, with change signals
// posted to the main executor, and the failures a caller handles.
//
// Control: `setTags` replaces the table and tells every observing list; `failSnapshots` makes
// snapshots answer nothing; `removeLibrary` and `removeFunction` make the first load fail (a
// missing function closes the library again); `refuseLists` makes `create` answer nothing.

#include "platform/system/shared_file_lists.h"

#include "foundation/async/executors/executor.h"

#include <memory>
#include <mutex>
#include <set>

namespace zelmar::platform::sim {

inline constexpr const char* kSharedFileListFunctionNames[] = {
    "LSSharedFileListCreate",           "LSSharedFileListCopySnapshot", "LSSharedFileListItemCopyDisplayName",
    "LSSharedFileListItemCopyProperty", "LSSharedFileListAddObserver",  "LSSharedFileListRemoveObserver"};

class SimSharedFileLists final : public SharedFileLists {
public:
    explicit SimSharedFileLists(Executor& main);
    ~SimSharedFileLists() override;

    SharedFileListLoad loadFunctions() override;
    std::unique_ptr<SharedFileList> create(const std::string& listType) override;

    void setTags(std::vector<SharedFileListItem> tags);
    void failSnapshots(bool fail);
    void removeLibrary(std::string loaderError);
    void removeFunction(std::string name);
    void refuseLists(bool refuse);
    bool libraryIsOpen() const;
    std::size_t observerCount() const;

    struct State;

private:
    Executor& main_;
    std::shared_ptr<State> state_;
};

} // namespace zelmar::platform::sim
