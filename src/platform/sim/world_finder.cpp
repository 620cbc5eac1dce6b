/*
 * Handles Apple Events sent to the simulated Finder: receive() picks a handler by event class and
 * ID, and the handlers work on the World's volumes and write to its call log. The sender gets
 * success even when a bookmark fails to resolve or no volume matches; those failures show in the
 * log.
 */
#include "platform/sim/world_finder.h"

#include "platform/linux/file_bookmarks.h"
#include "platform/sim/sim_volumes.h"
#include "platform/sim/world.h"
#include "platform/sim/world_volumes.h"

namespace zelmar::platform::sim {

Expected<void, Error> WorldFinder::receive(const AppleEvent& event) {
    const AppleEventDescriptor* directObject = event.parameter(AECodes::directObject);
    // Without a direct object neither test passes, so even an open request is logged as ignored,
    // as "aevtodoc".
    if (event.eventClass == fourCharCode("aevt") && event.eventID == fourCharCode("odoc") && directObject != nullptr) {
        return openDocuments(*directObject);
    }
    if (event.eventClass == fourCharCode("fndr") && event.eventID == fourCharCode("ejct") && directObject != nullptr) {
        return eject(*directObject);
    }
    world_.calls().record("Finder", "ignored", {fourCharCodeText(event.eventClass) + fourCharCodeText(event.eventID)});
    return {};
}

Expected<void, Error> WorldFinder::openDocuments(const AppleEventDescriptor& list) {
    // A direct object that is not a list opens nothing and leaves no log entry.
    if (list.elements() == nullptr) {
        return {};
    }
    const SimVolumes volumes(world_);
    linux_host::FileBookmarks bookmarks(volumes, [this](const linux_host::BookmarkVolume& volume) {
        return world_.volumes().mountKnown(volume.uuid, volume.remountURL).has_value();
    });
    for (const AppleEventDescriptor& element : *list.elements()) {
        if (element.type() != AECodes::bookmarkData || element.bytes() == nullptr) {
            continue;
        }
        auto resolved = bookmarks.resolve(*element.bytes(), 0);
        // A failed bookmark is logged with an empty path and its error, and the loop goes on to
        // the next.
        world_.calls().record("Finder", "open", {resolved ? resolved->url.path() : std::string()},
                              resolved ? "" : resolved.error().description);
        if (resolved) {
            opened_.push_back(resolved->url.path());
        }
    }
    return {};
}

Expected<void, Error> WorldFinder::eject(const AppleEventDescriptor& target) {
    const std::optional<Url> url = target.asFileURL();
    // The lookup uses the standardized path, while the log keeps the path as sent.
    const std::optional<SimVolume> volume = url ? world_.volumes().volumeAt(url->standardized().path()) : std::nullopt;
    world_.calls().record("Finder", "eject", {url ? url->path() : std::string()}, volume ? "" : "no such volume");
    if (volume) {
        static_cast<void>(world_.volumes().unmount(volume->name));
    }
    return {};
}

} // namespace zelmar::platform::sim
