/*
 * Turns palette cells and minimized windows into requests for application icons.
 * nativeApplicationRequest tests a cell's content one alternative at a time and builds the request
 * from the match; standaloneApplicationRequest narrows the cells first and hands the rest to it,
 * so both give the same request for a cell they both accept. minimizedWindowApplicationRequest
 * works from a window descriptor alone. The functions share no state and can be called in any
 * order.
 */
#include "icons/cache/identity/application_requests.h"

#include <bit>
#include <chrono>

namespace zelmar {

namespace {

using Cell = PalettePresentationItem;

// Seconds from the Unix epoch to 1 January 2001.
constexpr double kReferenceDateOffset = 978307200;

} // namespace

std::optional<NativeIconRequest> nativeApplicationRequest(const PalettePresentationItem& cell) {
    const Cell::Content& content = cell.content.value();
    if (const auto* file = std::get_if<Cell::File>(&content)) {
        const ResolvedItem& resolved = file->resolved;
        // An item of another kind gives no request, so callers must expect an empty result even
        // for a file cell.
        if (resolved.item->kind != PaletteItemKind::app) {
            return std::nullopt;
        }
        return NativeIconRequest::application(
            resolved.applicationBundleIdentifier.optional(),
            ApplicationIconRequest{resolved.url, std::nullopt, std::nullopt, std::nullopt});
    }
    if (const auto* running = std::get_if<Cell::RunningApplication>(&content)) {
        const RunningApplicationDescriptor& application = *running->application;
        // Points into the cell and is valid only as long as the cell is. Each field falls back by
        // itself: an application with a bundle identifier but no bundle location keeps its
        // identifier and takes only the location from the backing item.
        const ResolvedItem* backing = running->backingItem ? &*running->backingItem : nullptr;
        std::optional<std::string> bundleIdentifier = application.id.bundleIdentifier;
        if (!bundleIdentifier && backing) {
            bundleIdentifier = backing->applicationBundleIdentifier.optional();
        }
        std::optional<Url> bundleURL = application.bundleURL;
        if (!bundleURL && backing) {
            bundleURL = backing->url;
        }
        return NativeIconRequest::application(
            std::move(bundleIdentifier),
            ApplicationIconRequest{std::move(bundleURL), application.executableURL,
                                   application.hasLiveProcess ? std::optional(application.id.processIdentifier)
                                                              : std::nullopt,
                                   application.launchOrdinal});
    }
    if (const auto* saved = std::get_if<Cell::SavedApplication>(&content)) {
        return NativeIconRequest::application(
            saved->descriptor.bundleIdentifier,
            ApplicationIconRequest{saved->descriptor.bundleURL, std::nullopt, std::nullopt, std::nullopt});
    }
    if (const auto* handoff = std::get_if<Cell::Handoff>(&content)) {
        return NativeIconRequest::application(
            handoff->descriptor.applicationBundleIdentifier,
            ApplicationIconRequest{handoff->descriptor.applicationBundleURL, std::nullopt, std::nullopt, std::nullopt});
    }
    return std::nullopt;
}

std::optional<NativeIconRequest> standaloneApplicationRequest(const PalettePresentationItem& cell) {
    const Cell::Content& content = cell.content.value();
    // A backing item rules the cell out here, although nativeApplicationRequest would give it a
    // request.
    if (const auto* running = std::get_if<Cell::RunningApplication>(&content); running && running->backingItem) {
        return std::nullopt;
    }
    if (std::holds_alternative<Cell::RunningApplication>(content) ||
        std::holds_alternative<Cell::SavedApplication>(content) || std::holds_alternative<Cell::Handoff>(content)) {
        return nativeApplicationRequest(cell);
    }
    return std::nullopt;
}

ApplicationIconRequest minimizedWindowApplicationRequest(const ZelmarVekMinimizedWindowDescriptor& window) {
    std::optional<std::uint64_t> launchOrdinal;
    if (window.id.processLaunchDate) {
        const double seconds = std::chrono::duration<double>(window.id.processLaunchDate->time_since_epoch()).count() -
                               kReferenceDateOffset;
        // The bits are kept instead of a rounded number, so launches within the same second can
        // still differ. A launch one second after the reference date gives 1.0, stored as
        // 0x3FF0000000000000.
        launchOrdinal = std::bit_cast<std::uint64_t>(seconds);
    }
    return ApplicationIconRequest{window.applicationBundleURL, std::nullopt, window.id.processIdentifier,
                                  launchOrdinal};
}

} // namespace zelmar
