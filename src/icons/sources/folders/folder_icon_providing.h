#pragma once

// FolderIconProviding: a source of folder artwork, as the item icon cache asks it. Main thread
// only; nothing waits.
//
// - `iconForRequest` answers a `FolderIconLookup`: finished artwork; a volume's icon, which may
//   still be missing; the standard folder icon (the provider has no artwork of its own); or
//   nothing to say (the caller uses the system's icon for the URL). The provider may keep the
//   access lease for as long as it watches or draws the folder.
// - `isIconSettledForRequest`: no further update of the request's icon is pending; with a lease it
//   also tells whether the request's artwork is prepared. Asking may start the same work as
//   `iconForRequest`.
// - `preparePixelDimension`: the largest pixel size a caller will draw the request at.
// - `hasCustomFinderFolderIcon`: whether the folder shows its own Finder icon (a plain folder with
//   the custom-icon flag, no symbol, no emoji), as far as the provider knows: none when it does not.
// - `invalidateSystemColorFolders` forgets artwork that depends on the system's folder colours and
//   answers those folders' paths; `invalidateFolder` forgets one folder's; `retainIcons` keeps only
//   the given requests; `removeAllIcons` keeps nothing.
// - The change handlers are called on the main thread: a folder's icon is to be fetched again, the
//   generic folder icon changed, a watched folder changed on disk.
//
// FolderIconObservation: a cancellable observation; cancelling twice is harmless, and destroying
// it cancels it.

#include "icons/sources/folders/folder_icon_request.h"

#include "foundation/image/image.h"
#include "platform/files/security_scoped_resource_access.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <variant>

namespace zelmar {

struct ProvidedFolderIcon {
    Image image;
    bool requiresDirectRendering = false;
};

class FolderIconLookup {
public:
    struct Artwork {
        ProvidedFolderIcon icon;
    };
    struct Volume {
        std::optional<ProvidedFolderIcon> icon;
    };
    struct Standard {
        bool metadataUnavailable = false;
    };

    FolderIconLookup(Artwork artwork) : value_(std::move(artwork)) {}
    FolderIconLookup(Volume volume) : value_(std::move(volume)) {}
    FolderIconLookup(Standard standard) : value_(standard) {}

    // The image the answer carries: finished artwork, or a volume's icon once it has one.
    const ProvidedFolderIcon* icon() const;
    bool isVolume() const { return std::holds_alternative<Volume>(value_); }
    bool isStandard() const { return std::holds_alternative<Standard>(value_); }
    // Only a standard answer's: the folder's metadata is not known (yet).
    bool metadataUnavailable() const {
        const Standard* standard = std::get_if<Standard>(&value_);
        return standard != nullptr && standard->metadataUnavailable;
    }

private:
    std::variant<Artwork, Volume, Standard> value_;
};

using FolderIconLease = std::shared_ptr<SecurityScopedResourceAccessLease>;

class FolderIconProviding {
public:
    virtual ~FolderIconProviding() = default;

    std::function<void(const std::string& path)> iconDidChange;
    std::function<void()> genericIconDidChange;
    std::function<void(const std::string& path)> directoryDidChange;

    virtual std::optional<FolderIconLookup> iconForRequest(const FolderIconRequest& request,
                                                           const FolderIconLease& access) = 0;
    virtual bool isIconSettledForRequest(const FolderIconRequest& request, const FolderIconLease& access) = 0;
    virtual void preparePixelDimension(std::int64_t pixelDimension, const FolderIconRequest& request) = 0;
    virtual std::optional<bool> hasCustomFinderFolderIcon(const Url& folderURL) const = 0;
    virtual void observeFolder(const Url& folderURL, const FolderIconLease& access) = 0;
    virtual std::set<std::string> invalidateSystemColorFolders() = 0;
    virtual void invalidateFolder(const std::string& path) = 0;
    virtual void retainIcons(const std::unordered_set<FolderIconRequest>& requests) = 0;
    virtual void removeAllIcons() = 0;
};

class FolderIconObservation {
public:
    virtual ~FolderIconObservation() = default;
    virtual void cancel() = 0;
};

} // namespace zelmar
