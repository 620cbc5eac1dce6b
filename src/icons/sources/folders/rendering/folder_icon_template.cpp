/*
 * Creates a temporary folder that carries another folder's label, symbol and emoji, and removes it
 * when the owning object is destroyed. The object exists before anything is written and learns
 * through a flag whether its folder was made, so a preparation that fails halfway is cleaned up by
 * the same destructor as a successful one.
 */
#include "icons/sources/folders/rendering/folder_icon_template.h"

#include "foundation/json.h"
#include "foundation/logging/loggers.h"
#include "foundation/uuid.h"

#include <cerrno>
#include <string>

namespace zelmar {

namespace {

// `created` tells whether the folder was made here: only such a folder is ever removed, since a
// name that was taken is someone else's.
Expected<void, Error> writeTemplate(const std::string& path, bool full, const FolderIconMetadata& metadata,
                                    platform::FileSystem& files, platform::ExtendedAttributes& attributes,
                                    bool& created) {
    // Mode 0700 gives access to the owner alone.
    if (Expected<void, Error> made = files.makeDirectory(path, 0700); !made) {
        return made;
    }
    // Set before the remaining steps, since a failure in any of them must still lead to removal.
    created = true;
    // A single empty file is enough to make the folder count as not empty.
    if (full) {
        if (Expected<void, Error> written = files.writeAtomically(path + "/Contents", Bytes{}); !written) {
            return written;
        }
    }
    PlistDictionary symbol;
    if (metadata.symbolName) {
        symbol.set("sym", PlistValue(*metadata.symbolName));
    }
    if (metadata.emoji) {
        symbol.set("emoji", PlistValue(*metadata.emoji));
    }
    const bool carriesSymbol = !symbol.empty();
    // Without symbol and emoji the attribute is left out entirely instead of being written as an
    // empty object.
    if (carriesSymbol) {
        Expected<std::string, Error> json = writeJson(PlistValue(std::move(symbol)), JsonStyle::compact);
        if (!json) {
            return unexpected(json.error());
        }
        if (Expected<void, Error> set = attributes.set(path, kFolderSymbolAttribute, Bytes(json->begin(), json->end()),
                                                       platform::LinkHandling::noFollow);
            !set) {
            return set;
        }
    }
    // Written even without label or symbol; the bytes are then all zero.
    return attributes.set(path, kFinderInfoAttribute, folderIconTemplateFinderInfo(metadata.labelNumber, carriesSymbol),
                          platform::LinkHandling::noFollow);
}

} // namespace

Bytes folderIconTemplateFinderInfo(std::int64_t labelNumber, bool carriesSymbol) {
    Bytes info(32, 0);
    info[8] = carriesSymbol ? 0x04 : 0x00;
    // The label is stored doubled, which leaves the lowest bit clear: label 6 becomes 12. Numbers
    // outside 0 to 7 count as 0, so 9 gives 0.
    info[9] = static_cast<std::uint8_t>((labelNumber >= 0 && labelNumber <= 7 ? labelNumber : 0) * 2);
    return info;
}

std::shared_ptr<FolderIconTemplate> FolderIconTemplate::prepare(bool full, const FolderIconMetadata& metadata,
                                                                const Services& services) {
    const std::filesystem::path path =
        services.temporaryDirectory / (std::string(kFolderIconTemplatePrefix) + Uuid::random().uuidString());
    std::shared_ptr<FolderIconTemplate> made(new FolderIconTemplate(
        Url::fileURL(path.string(), DirectoryHint::isDirectory), services.files, services.queue));
    Expected<void, Error> written =
        writeTemplate(path.string(), full, metadata, *services.files, *services.attributes, made->made_);
    if (!written) {
        Loggers::items.error("Could not prepare folder icon template at %{public}s: %{public}s", path.string(),
                             written.error().debugDescription());
        // Dropping the last reference here runs the destructor, which removes a partly written
        // folder.
        return nullptr;
    }
    return made;
}

FolderIconTemplate::~FolderIconTemplate() {
    if (!made_) {
        return;
    }
    // Captures copies instead of the object, which is gone by the time a queued removal runs.
    auto remove = [files = files_, path = url_.path()] {
        Expected<void, Error> removed = files->removeItem(path);
        // A folder that has already disappeared counts as removed.
        if (!removed && !removed.error().is(ErrorDomain::posix, ENOENT)) {
            Loggers::items.error("Could not remove folder icon template at %{public}s: %{public}s", path,
                                 removed.error().debugDescription());
        }
    };
    // The queue is held weakly and may be gone, for instance at shutdown; the removal then runs on
    // the destroying thread.
    if (const std::shared_ptr<Executor> queue = queue_.lock()) {
        queue->post(std::move(remove));
    } else {
        remove();
    }
}

} // namespace zelmar
