#pragma once

// SharedFileLists: the system's shared file lists, whose functions are looked up by name at run
// time. The Finder keeps the user's tag definitions in one of them; each item names a tag and may
// carry its label number as a property.
//
// - `loadFunctions` opens the framework and resolves its functions, all or none. The outcome of the
//   first call holds for the rest of the run: later calls answer it again with `firstLoad` false,
//   and never retry.
// - `create` answers nothing when the functions are missing or the system refuses the list.
// - A list's observer is called on the main thread after the list changed, also during modal
//   tracking, until it is removed or the list is destroyed.

#include "foundation/plist/plist_value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelmar::platform {

inline constexpr const char* kSharedFileListFrameworkPath =
    "/System/Library/Frameworks/CoreServices.framework/CoreServices";
inline constexpr const char* kProjectsItemsListType = "com.apple.LSSharedFileList.ProjectsItems";
inline constexpr const char* kTagLabelProperty = "kLSSharedTagFileListItemLabel";

struct SharedFileListItem {
    std::optional<std::string> displayName;
    // The item's "kLSSharedTagFileListItemLabel" property.
    std::optional<PlistValue> label;
    bool operator==(const SharedFileListItem&) const = default;
};

class SharedFileList {
public:
    virtual ~SharedFileList() = default;
    // Nothing when the system gives no snapshot.
    virtual std::optional<std::vector<SharedFileListItem>> copySnapshot() = 0;
    virtual void addObserver(std::function<void()> onChange) = 0;
    virtual void removeObserver() = 0;
};

struct SharedFileListLoad {
    enum class Failure { none, library, function };
    bool firstLoad = false;
    Failure failure = Failure::none;
    // The loader's error text for a library that did not open (empty when it gave none), or the name
    // of the first function that did not resolve.
    std::string detail;
    bool succeeded() const { return failure == Failure::none; }
};

class SharedFileLists {
public:
    virtual ~SharedFileLists() = default;
    virtual SharedFileListLoad loadFunctions() = 0;
    virtual std::unique_ptr<SharedFileList> create(const std::string& listType) = 0;
};

} // namespace zelmar::platform
