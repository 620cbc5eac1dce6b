#pragma once

// ZelmarVekIconServicesFolderIconLoader: folder artwork as the system itself draws it, asked of
// the private icon frameworks (platform::IconServices) by class and selector name. Main thread only.
//
// - `loadFolderBitmap` draws a folder at pixel dimension × pixel dimension, scale 1: with a Finder
//   label number, tinted with that label; without one, as the folder's own attributes say. It
//   answers a handle the caller keeps until the completion ran, which happens once, on the main
//   executor, with the bitmap or none. When it answers none, nothing is started and the completion
//   is never called. Requests cannot be cancelled.
// - The helpers build the same requests with more inputs (custom label, contents state, symbol and
//   emoji) for the palette folder renderer. Every missing framework, class, initializer or method
//   is logged on the "items" logger and answers none, so that callers fall back to public artwork.
// - The frameworks are opened at first use, once per host; classes and methods are looked up anew
//   for each request.
//
// Tint numbers of Finder labels 0…7: -1, 13, 3, 9, 7, 2, 0, 1.

#include "icons/sources/folders/folder_icon_type.h"
#include "icons/sources/folders/metadata/folder_icon_metadata.h"

#include "foundation/async/executors/executor.h"
#include "platform/system/icon_services.h"

#include <functional>
#include <memory>
#include <optional>

namespace zelmar {

// A started artwork request; holding it keeps the request's objects alive.
class ZelmarVekFolderIconLoadingRequest {
public:
    virtual ~ZelmarVekFolderIconLoadingRequest() = default;
};

class ZelmarVekFolderBitmapLoading {
public:
    using BitmapCompletion = std::function<void(std::optional<Image> bitmap)>;

    virtual ~ZelmarVekFolderBitmapLoading() = default;
    virtual std::shared_ptr<ZelmarVekFolderIconLoadingRequest>
    loadFolderBitmap(const Url& folderURL, std::optional<std::int64_t> finderLabelNumber, std::int64_t pixelDimension,
                     BitmapCompletion completion) = 0;
};

// The tint number of a Finder label number; none outside 0…7.
std::optional<std::int64_t> iconServicesTintNumber(std::int64_t finderLabelNumber);

class ZelmarVekIconServicesFolderIconLoader final : public ZelmarVekFolderBitmapLoading {
public:
    using PrivateIconObjectRef = platform::PrivateIconObjectRef;
    using PrivateIconArgument = platform::PrivateIconArgument;

    // Travels with a request: `completion` receives, on the main executor, `image` when a bitmap came
    // (else none) and the bitmap.
    struct CompletionBox {
        std::optional<Image> image;
        std::function<void(std::optional<Image> image, std::optional<Image> bitmap)> completion;
    };

    class Request final : public ZelmarVekFolderIconLoadingRequest {
    public:
        Request(std::vector<PrivateIconObjectRef> retainedObjects, std::shared_ptr<CompletionBox> box)
            : retainedObjects(std::move(retainedObjects)), box(std::move(box)) {}
        // The configuration, the type icon, the image descriptor.
        std::vector<PrivateIconObjectRef> retainedObjects;
        std::shared_ptr<CompletionBox> box;
    };

    // The executor outlives every request.
    ZelmarVekIconServicesFolderIconLoader(std::shared_ptr<platform::IconServices> iconServices,
                                          FolderIconTypeResolver folderIconTypeResolver, Executor& main)
        : iconServices_(std::move(iconServices)), folderIconTypeResolver_(std::move(folderIconTypeResolver)),
          main_(main) {}

    const FolderIconTypeResolver& folderIconTypeResolver() const { return folderIconTypeResolver_; }

    std::shared_ptr<ZelmarVekFolderIconLoadingRequest> loadFolderBitmap(const Url& folderURL,
                                                                        std::optional<std::int64_t> finderLabelNumber,
                                                                        std::int64_t pixelDimension,
                                                                        BitmapCompletion completion) override;

    void loadPrivateIconFrameworks();
    PrivateIconObjectRef makePrivateIconObject(const std::string& className, const std::string& initializer,
                                               std::vector<PrivateIconArgument> arguments, bool quiet = false);
    PrivateIconObjectRef makeFolderIconConfiguration(const std::optional<Url>& folderURL,
                                                     std::optional<FolderLabelColor> customLabel,
                                                     std::optional<std::int64_t> finderLabelNumber,
                                                     std::optional<bool> visibleContents,
                                                     const std::optional<FolderIconMetadata>& appearance);
    PrivateIconObjectRef makeImageDescriptor(double width, double height, double scale);
    std::shared_ptr<Request> requestFolderImage(const Url& folderURL, const std::string& typeIdentifier,
                                                PrivateIconObjectRef configuration, std::int64_t pixelDimension,
                                                std::shared_ptr<CompletionBox> box);

private:
    PrivateIconObjectRef allocate(const std::string& className);
    bool applyString(const PrivateIconObjectRef& configuration, const std::string& selector, const std::string& value);

    std::shared_ptr<platform::IconServices> iconServices_;
    FolderIconTypeResolver folderIconTypeResolver_;
    Executor& main_;
};

} // namespace zelmar
