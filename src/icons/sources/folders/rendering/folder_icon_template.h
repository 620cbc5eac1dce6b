#pragma once

// FolderIconTemplate: a throw-away folder that looks the way a folder icon is wanted (empty or full,
// with a Finder label, symbol and emoji), for QuickLook to draw in place of the real folder.
//
// - `prepare` makes "Zelmar-Folder-Icon-" + a new UUID in the temporary folder: created with mode
//   0700 and without intermediate folders, so that a name planted beforehand (a link included)
//   fails the preparation instead of being followed; a full template holds one empty file
//   "Contents". Its "com.apple.icon.folder#S" attribute (only with a symbol or emoji) is the JSON
//   object of the symbol record, and its "com.apple.FinderInfo" the 32 bytes of
//   `folderIconTemplateFinderInfo`; attributes are set on the folder itself, never through a link.
//   Blocks on the disk: call it off the main thread. A failure is logged ("Could not prepare folder
//   icon template at %{public}s: %{public}s") and answers none, removing what was made.
// - Destroying the last reference posts the folder's removal to the template queue (or, once the
//   queue is gone, as at the end of a run, removes it at once); removal never follows links, ignores
//   a folder already gone and logs any other failure ("Could not remove folder icon template at
//   %{public}s: %{public}s"). Nothing else removes templates.

#include "icons/sources/folders/metadata/folder_icon_metadata.h"

#include "foundation/async/executors/executor.h"
#include "foundation/bytes.h"
#include "foundation/url.h"
#include "platform/files/extended_attributes.h"
#include "platform/files/file_system.h"

#include <filesystem>
#include <memory>

namespace zelmar {

inline constexpr const char* kFolderIconTemplatePrefix = "Zelmar-Folder-Icon-";

// The Finder information of a template: all zero but byte 8 (0x04, the custom-icon flag, when it
// carries a symbol) and byte 9 (the label number 0…7 times 2).
Bytes folderIconTemplateFinderInfo(std::int64_t labelNumber, bool carriesSymbol);

class FolderIconTemplate {
public:
    struct Services {
        std::shared_ptr<platform::FileSystem> files;
        std::shared_ptr<platform::ExtendedAttributes> attributes;
        std::filesystem::path temporaryDirectory;
        // Where templates are prepared and removed, off the main thread.
        std::weak_ptr<Executor> queue;
    };

    static std::shared_ptr<FolderIconTemplate> prepare(bool full, const FolderIconMetadata& metadata,
                                                       const Services& services);
    ~FolderIconTemplate();
    FolderIconTemplate(const FolderIconTemplate&) = delete;
    FolderIconTemplate& operator=(const FolderIconTemplate&) = delete;

    const Url& url() const { return url_; }

private:
    FolderIconTemplate(Url url, std::shared_ptr<platform::FileSystem> files, std::weak_ptr<Executor> queue)
        : url_(std::move(url)), files_(std::move(files)), queue_(std::move(queue)) {}

    Url url_;
    std::shared_ptr<platform::FileSystem> files_;
    std::weak_ptr<Executor> queue_;
    bool made_ = false;
};

} // namespace zelmar
