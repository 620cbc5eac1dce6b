#pragma once

// ItemStore: the one object that turns file-system locations into palette items and changes the
// pinned items of palettes: it makes items (kind, bookmark, application identity), adds, removes,
// moves, replaces and re-authorizes them in the palettes the settings store holds, and hands
// resolution requests to its resolution coordinator.
//
// - Main thread only; every edit is synchronous and complete within its call.
// - Every edit follows one order: read the palette, validate, cancel the palette's resolution,
//   change the items, finish (repeated identifiers dropped, sections clamped, positions renumbered
//   or the content placement applied), update the store and write it at once.
// - Edits never raise: they report by their result (nothing, false or an empty list) and a line
//   on the "items" logger, and leave the stored palette unchanged when they refuse.
// - The settings store, the executors and the identity service behind `resolveCustomization`
//   outlive the item store.

#include "items/file_operations/file_operations.h"
#include "items/resolution/item_resolution_coordinator.h"
#include "layout/content/palette_content_placement.h"
#include "platform/files/file_metadata.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelmar {

struct FileKindProbe {
    std::function<PaletteItemKind(const Url&)> kind;

    // Volume, else application, else file (not a folder, or a package), else folder; a location
    // whose values cannot be read is a file.
    static FileKindProbe resourceValueKind(std::shared_ptr<const platform::FileMetadata> metadata);
};

class ItemStore {
public:
    using Results = ItemResolutionCoordinator::Results;
    using ResultsCallback = ItemResolutionCoordinator::ResultsCallback;

    struct Dependencies {
        ItemResolutionCoordinator::Dependencies resolution;
        SecurityScopedResourceAccess access;
        FileOperations fileOperations;
        FileKindProbe kindProbe;
        ApplicationCustomizationIdentifierProbe applicationIdentifierProbe;
    };

    explicit ItemStore(Dependencies dependencies);

    PaletteItem makeItemWithoutBookmark(const Url& url) const;
    std::optional<PaletteItem> makeItem(const Url& url) const;
    std::vector<PaletteItem> previewItems(const std::vector<Url>& urls) const;

    std::vector<PaletteItem> addItems(const std::vector<Url>& urls, const Uuid& paletteID, std::int64_t index,
                                      std::optional<PaletteContentPlacement> placement = std::nullopt);
    std::optional<PaletteItem> addItem(const PaletteItem& item, const std::string& description, const Uuid& paletteID);
    std::optional<PaletteContentPlacement> insertionPlacement(const PaletteConfiguration& palette, std::int64_t index,
                                                              bool isDivider) const;
    void removeItem(const Uuid& itemID, const Uuid& paletteID,
                    std::optional<PaletteContentPlacement> placement = std::nullopt);
    // Moves the stored item to `index` of the palette's items, ordered by `placement`; false, and
    // nothing stored, when the palette or the item is gone.
    bool moveItem(const Uuid& paletteID, const Uuid& itemID, std::int64_t index,
                  const PaletteContentPlacement& placement);
    bool transferItem(const Uuid& itemID, const Uuid& sourceID, const Uuid& destinationID, std::int64_t index,
                      std::optional<PaletteContentPlacement> sourcePlacement = std::nullopt,
                      std::optional<PaletteContentPlacement> destinationPlacement = std::nullopt);
    std::optional<PaletteItem> replaceItem(const Uuid& itemID, const Uuid& paletteID, const Url& url);
    bool reauthorizeItem(const Uuid& itemID, const Uuid& paletteID, const Url& url);
    PaletteItem saveFolderAliasTargetAccess(PaletteItem item, const Uuid& paletteID);

    Task<std::optional<Results>> resolveItems(Uuid paletteID, std::optional<std::set<Uuid>> refreshing, Results reusing,
                                              bool forceRefresh, ItemResolutionDiagnostics::Trigger trigger,
                                              ResultsCallback onProgress = {}, ResultsCallback onCompletion = {});
    void cancelResolution(const Uuid& paletteID) { resolution_->cancelResolution(paletteID); }
    // The program quits: no resolution runs on (ItemResolutionCoordinator::stop).
    void stopResolution() { resolution_->stop(); }
    std::set<Uuid> itemIDsAffectedByVolumeChanges(const std::vector<VolumeChange>& changes, const Uuid& paletteID,
                                                  const Results& resolvedItems) const {
        return resolution_->itemIDsAffectedByVolumeChanges(changes, paletteID, resolvedItems);
    }
    void setOnApplicationCustomizationOverrideChanged(ItemResolutionCoordinator::OverrideChanged callback) {
        resolution_->setOnApplicationCustomizationOverrideChanged(std::move(callback));
    }
    ItemResolutionCoordinator& resolution() { return *resolution_; }

private:
    // Finishing: repeated identifiers, sections, positions or placement; then the store write.
    void finish(PaletteConfiguration& palette, const std::vector<PaletteItem>& inserted,
                const std::optional<PaletteContentPlacement>& placement) const;
    void write(PaletteConfiguration palette);
    std::optional<PaletteContentPlacement> providedPlacement(const PaletteConfiguration& palette) const;
    std::optional<ApplicationCustomizationIdentityEvidence> initialEvidence(const PaletteItemKind& kind,
                                                                            const Url& url) const;

    ZelmarStore& store_;
    SecurityScopedResourceAccess access_;
    BookmarkServices bookmarks_;
    FileOperations fileOperations_;
    FileKindProbe kindProbe_;
    ApplicationCustomizationIdentifierProbe applicationIdentifierProbe_;
    ItemResolutionCoordinator::ResolveCustomization resolveCustomization_;
    ItemResolutionDiagnostics diagnostics_;
    std::shared_ptr<ItemResolutionCoordinator> resolution_;
};

} // namespace zelmar
