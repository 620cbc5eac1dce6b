/*
 * Stores a capture's pictures in a window's record, then keeps the records within the byte and
 * count limits. apply stamps the record from the shared image clock through noteUse, and trim
 * reads those stamps through oldestFirst to choose what goes first. apply never trims, so the
 * records can exceed the limits until trim is called. Both raise the record's imageVersion, apply
 * for changed pictures and trim for evicted thumbnails.
 */
#include "minimize/engine/images/zelmar_vek_minimization_image_memory.h"

#include "foundation/logging/loggers.h"

#include <algorithm>

namespace zelmar {

namespace {

// Copies the matching windows' identifiers out, so the caller can change the records while it
// walks the result. Equal stamps keep the iteration order of the records, because the sort is
// stable and compares the stamps alone.
std::vector<ZelmarVekMinimizedWindowID> oldestFirst(const ZelmarVekMinimizedWindowRecords& records,
                                                    bool (*included)(const ZelmarVekMinimizedWindowRecord&)) {
    std::vector<std::pair<std::uint64_t, ZelmarVekMinimizedWindowID>> aged;
    for (const auto& [window, record] : records) {
        if (included(record)) {
            aged.emplace_back(record.lastImageUse, window);
        }
    }
    std::stable_sort(aged.begin(), aged.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ZelmarVekMinimizedWindowID> windows;
    for (const auto& [use, window] : aged) {
        windows.push_back(window);
    }
    return windows;
}

} // namespace

std::size_t ZelmarVekMinimizationImageMemory::animationBytes(const ZelmarVekMinimizedWindowRecord& record) {
    const std::optional<Image>& image = record.images.animationImage();
    return image ? image->byteCost() : 0;
}

ZelmarVekMinimizationImageMemory::Outcome ZelmarVekMinimizationImageMemory::apply(
    ZelmarVekMinimizedWindowRecords& records, const ZelmarVekMinimizedWindowID& window,
    const ZelmarVekMinimizationImages::Prepared& prepared, bool keepsAnimationImage, double uptimeSeconds) {
    const auto found = records.find(window);
    if (found == records.end()) {
        return Outcome::noRecord;
    }
    ZelmarVekMinimizedWindowRecord& record = found->second;
    // The stamp is taken before the outcome is known, so a failed or unchanged capture also makes
    // the window the most recently used.
    noteUse(record);
    bool changed = false;
    if (keepsAnimationImage && prepared.animationImage) {
        const std::optional<Image>& stored = record.images.animationImage();
        // The comparison has to come before the setter, which replaces the stored image it reads.
        changed = !stored || stored->identity() != prepared.animationImage->identity();
        record.images.setAnimationImage(prepared.animationImage);
    }
    // An empty answer means failure, while false means the thumbnail stayed the same. A failure
    // leaves lastThumbnailCapture alone, yet a new flight image stored above still raises
    // imageVersion.
    const std::optional<bool> replaced = record.images.replaceThumbnail(prepared.thumbnail, prepared.matchingThumbnail);
    Outcome outcome = Outcome::failed;
    if (replaced) {
        changed = changed || *replaced;
        record.lastThumbnailCapture = uptimeSeconds;
        outcome = changed ? Outcome::changed : Outcome::unchanged;
    } else {
        Loggers::windows.error("Creating thumbnail pixels from %{public}f × %{public}f capture failed for window "
                               "%{public}u",
                               prepared.sourceSize.width, prepared.sourceSize.height, window.windowID);
    }
    // Only a picture palettes may draw that really changed makes them redraw.
    if (changed) {
        ++record.descriptor.imageVersion;
    }
    return outcome;
}

std::vector<ZelmarVekMinimizedWindowID> ZelmarVekMinimizationImageMemory::trim(ZelmarVekMinimizedWindowRecords& records,
                                                                               bool dropsAnimationImages) {
    std::size_t total = 0;
    for (const auto& [window, record] : records) {
        total += animationBytes(record);
    }
    const std::size_t limit = dropsAnimationImages ? 0 : kAnimationImageBudget;
    for (const ZelmarVekMinimizedWindowID& window :
         oldestFirst(records, [](const ZelmarVekMinimizedWindowRecord& record) {
             return record.images.animationImage().has_value();
         })) {
        // With three images of 100 MiB the total of 300 exceeds 256, so the oldest goes and the
        // loop stops at 200.
        if (total <= limit) {
            break;
        }
        ZelmarVekMinimizedWindowRecord& record = records.at(window);
        // The size is subtracted while the image is still in the record; after the reset it would
        // count as 0 and the loop would drop too much.
        total -= animationBytes(record);
        record.images.setAnimationImage(std::nullopt);
    }
    std::vector<ZelmarVekMinimizedWindowID> withThumbnails =
        oldestFirst(records, [](const ZelmarVekMinimizedWindowRecord& record) {
            return record.images.thumbnailPixels().has_value();
        });
    std::vector<ZelmarVekMinimizedWindowID> evicted;
    // Adding the limit to the index avoids an unsigned underflow when there are fewer thumbnails
    // than the limit. With 1,026 thumbnails, indexes 0 and 1 are evicted, and index 2 stops the
    // loop because 2 + 1,024 is not below 1,026.
    for (std::size_t index = 0; index + kThumbnailLimit < withThumbnails.size(); ++index) {
        const ZelmarVekMinimizedWindowID& window = withThumbnails[index];
        ZelmarVekMinimizedWindowRecord& record = records.at(window);
        record.images.removeThumbnail();
        record.thumbnailCapture->markEvictedForBudget();
        ++record.descriptor.imageVersion;
        evicted.push_back(window);
    }
    return evicted;
}

} // namespace zelmar
