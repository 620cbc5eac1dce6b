/*
 * Acts on Apple events as the Finder would, on files on disk, and builds the answers. `receive`
 * picks the handler by event class and ID; the move, copy and trash handlers take one scripted
 * reply into `pendingReply_`, and `reply` or `queuedAnswer` then turns it into the answer and
 * clears it. The answer must therefore be taken before the next transfer is received. Moves into
 * the Trash and emptying it also update a preference record, at once or on the World's clock.
 */
#include "platform/sim/files/world_finder.h"

#include "platform/linux/file_bookmarks.h"
#include "platform/linux/linux_file_system.h"
#include "platform/sim/files/sim_volumes.h"
#include "platform/sim/files/world_volumes.h"
#include "platform/sim/system/preferences/world_prefs.h"
#include "platform/sim/world.h"

#include <filesystem>

namespace zelmar::platform::sim {

// Returns success even when an item could not be handled: problems go to the call log or the
// reply. An open or eject event without a direct object matches no branch and is logged as
// ignored.
Expected<void, Error> WorldFinder::receive(const AppleEvent& event) {
    const AppleEventDescriptor* directObject = event.parameter(AECodes::directObject);
    if (event.eventClass == fourCharCode("aevt") && event.eventID == fourCharCode("odoc") && directObject != nullptr) {
        return openDocuments(*directObject);
    }
    if (event.eventClass == fourCharCode("fndr") && event.eventID == fourCharCode("ejct") && directObject != nullptr) {
        return eject(*directObject);
    }
    if (event.eventClass == fourCharCode("core") &&
        (event.eventID == fourCharCode("move") || event.eventID == fourCharCode("clon"))) {
        transfer(event, event.eventID == fourCharCode("move"));
        return {};
    }
    if (event.eventClass == fourCharCode("core") && event.eventID == fourCharCode("delo")) {
        trash(event);
        return {};
    }
    if (event.eventClass == fourCharCode("fndr") && event.eventID == fourCharCode("empt")) {
        emptyTrash();
        return {};
    }
    world_.calls().record("Finder", "ignored", {fourCharCodeText(event.eventClass) + fourCharCodeText(event.eventID)});
    return {};
}

std::optional<WorldFinder::QueuedAnswer> WorldFinder::queuedAnswer(const AppleEvent& event) {
    constexpr std::int32_t errAEEventNotHandled = -1708;
    const bool transfer = event.eventClass == fourCharCode("core") &&
                          (event.eventID == fourCharCode("move") || event.eventID == fourCharCode("clon") ||
                           event.eventID == fourCharCode("delo"));
    // `reply` runs even when no answer will be delivered, because it also clears the scripted
    // status, which would otherwise show up in a later event's answer.
    AppleEvent answer = reply(event);
    if (!transfer) {
        answer.setParameter(AECodes::errorNumber, AppleEventDescriptor::int32(errAEEventNotHandled));
    }
    if (!answerDelay_) {
        return std::nullopt;
    }
    return QueuedAnswer{std::move(answer), *answerDelay_};
}

// Reads only `pendingReply_`, not the event, and clears it: a second call gives the plain answer
// with no error parameters.
AppleEvent WorldFinder::reply(const AppleEvent&) {
    AppleEvent answer{fourCharCode("aevt"), fourCharCode("ansr"), {}, -1, 0, {}};
    if (pendingReply_ && pendingReply_->status != 0) {
        answer.setParameter(AECodes::errorNumber, AppleEventDescriptor::int32(pendingReply_->status));
        answer.setParameter(AECodes::errorString, AppleEventDescriptor::string(pendingReply_->message));
    }
    pendingReply_.reset();
    return answer;
}

namespace {

std::vector<std::string> directObjectPaths(const AppleEvent& event) {
    const AppleEventDescriptor* items = event.parameter(AECodes::directObject);
    std::vector<std::string> paths;
    if (items != nullptr && items->elements() != nullptr) {
        for (const AppleEventDescriptor& element : *items->elements()) {
            if (const std::optional<Url> url = element.asFileURL()) {
                paths.push_back(url->path());
            }
        }
    }
    return paths;
}

// A free name in `folder` for `name`, numbered the Finder's way ("a 2.txt") when taken.
std::filesystem::path freeDestination(const std::filesystem::path& folder, const std::filesystem::path& name) {
    std::error_code error;
    std::filesystem::path destination = folder / name;
    // `symlink_status` does not follow links, so a dangling link counts as a taken name. Only the
    // last extension is kept apart: with "a.tar.gz" taken the next try is "a.tar 2.gz", then
    // "a.tar 3.gz".
    for (int number = 2; std::filesystem::exists(std::filesystem::symlink_status(destination, error)); ++number) {
        destination = folder / (name.stem().string() + " " + std::to_string(number) + name.extension().string());
    }
    return destination;
}

} // namespace

// Called once per move, copy or trash event. The reset drops an answer nobody collected; with no
// script left, the event is carried out for real.
void WorldFinder::takeScriptedReply() {
    pendingReply_.reset();
    if (!transferReplies_.empty()) {
        pendingReply_ = transferReplies_.front();
        transferReplies_.pop_front();
    }
}

Expected<std::filesystem::path, Error> WorldFinder::moveToTrash(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(world_.trashFolder(), error);
    const std::filesystem::path destination =
        freeDestination(world_.trashFolder(), std::filesystem::path(path).filename());
    std::filesystem::rename(path, destination, error);
    if (error) {
        return unexpected(Error::posix(error.value(), error.message(), path));
    }
    noteTrashChanged();
    return destination;
}

void WorldFinder::noteTrashChanged() {
    if (!recordsTrashState_) {
        return;
    }
    if (trashRecordLag_ <= Duration::zero()) {
        writeTrashRecord();
        return;
    }
    // Finished timers are dropped so the list does not grow with each change. The folder is read
    // when a timer fires, not when it is set: with a 2 s lag, a move at 0 s and an emptying at 1 s
    // write false at both 2 s and 3 s.
    std::erase_if(trashRecordTimers_, [](const Timer& timer) { return !timer.isPending(); });
    trashRecordTimers_.push_back(world_.clock().schedule(world_.clock().now() + trashRecordLag_, world_.mainExecutor(),
                                                         world_.guarded([this] { writeTrashRecord(); })));
}

void WorldFinder::writeTrashRecord() {
    std::error_code error;
    // A folder that cannot be opened yields the end iterator, so a Trash that does not exist yet
    // is recorded as false.
    const bool holdsItems =
        std::filesystem::directory_iterator(world_.trashFolder(), error) != std::filesystem::directory_iterator();
    world_.prefs().setExternal("com.apple.finder", "LastTrashState", PlistValue(!error && holdsItems));
}

void WorldFinder::trash(const AppleEvent& event) {
    const std::vector<std::string> paths = directObjectPaths(event);
    takeScriptedReply();
    std::string outcome;
    // A scripted status of 0 does the work; any other touches nothing. The first item that fails
    // ends the loop, unlike `SimTrash::recycle`, which goes on with the rest.
    if (!pendingReply_ || pendingReply_->status == 0) {
        for (const std::string& path : paths) {
            if (auto moved = moveToTrash(path); !moved) {
                outcome = moved.error().description;
                break;
            }
        }
    } else {
        outcome = std::to_string(pendingReply_->status);
    }
    world_.calls().record("Finder", "trash", paths, outcome);
}

void WorldFinder::emptyTrash() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(world_.trashFolder(), error)) {
        // `remove_all` reports into this code instead of throwing, so one entry that cannot be
        // removed does not keep the rest.
        std::error_code removal;
        std::filesystem::remove_all(entry.path(), removal);
    }
    world_.calls().record("Finder", "empty", {});
    noteTrashChanged();
}

// The loop stops at the first problem and earlier items stay moved: with a, b and c sent and b
// taken in the folder, a is moved, b and c are not, and the reply carries -48. Without a folder
// under 'insh' nothing is touched and the last path in the log is empty.
void WorldFinder::transfer(const AppleEvent& event, bool move) {
    constexpr std::int32_t dupFNErr = -48;
    const AppleEventDescriptor* target = event.parameter(fourCharCode("insh"));
    const std::optional<Url> folder = target ? target->asFileURL() : std::nullopt;
    std::vector<std::string> paths = directObjectPaths(event);
    takeScriptedReply();
    std::string outcome;
    if ((!pendingReply_ || pendingReply_->status == 0) && folder) {
        for (const std::string& path : paths) {
            const std::filesystem::path destination =
                std::filesystem::path(folder->path()) / std::filesystem::path(path).filename();
            std::error_code error;
            if (std::filesystem::exists(std::filesystem::symlink_status(destination, error))) {
                pendingReply_ = TransferReply{dupFNErr, "An item with the same name already exists."};
                break;
            }
            if (move) {
                std::filesystem::rename(path, destination, error);
            } else {
                std::filesystem::copy(
                    path, destination,
                    std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks, error);
            }
            if (error) {
                outcome = error.message();
                break;
            }
        }
    }
    if (pendingReply_ && pendingReply_->status != 0) {
        outcome = std::to_string(pendingReply_->status);
    }
    paths.push_back(folder ? folder->path() : std::string());
    world_.calls().record("Finder", move ? "move" : "copy", paths, outcome);
}

Expected<void, Error> WorldFinder::openDocuments(const AppleEventDescriptor& list) {
    if (list.elements() == nullptr) {
        return {};
    }
    const SimVolumes volumes(world_, std::make_shared<linux_host::LinuxFileSystem>());
    // The callback tries to mount a bookmark's volume from among the World's known ones, by UUID
    // or remount URL, and answers whether that worked.
    linux_host::FileBookmarks bookmarks(volumes, [this](const linux_host::BookmarkVolume& volume) {
        return world_.volumes().mountKnown(volume.uuid, volume.remountURL).has_value();
    });
    for (const AppleEventDescriptor& element : *list.elements()) {
        if (element.type() != AECodes::bookmarkData || element.bytes() == nullptr) {
            continue;
        }
        auto resolved = bookmarks.resolve(*element.bytes(), 0);
        // A bookmark that fails is logged with an empty path and its error, and the loop goes on;
        // only resolved ones reach `opened_`.
        world_.calls().record("Finder", "open", {resolved ? resolved->url.path() : std::string()},
                              resolved ? "" : resolved.error().description);
        if (resolved) {
            opened_.push_back(resolved->url.path());
        }
    }
    return {};
}

// Only a URL equal to a mount path finds a volume; a file inside one logs "no such volume". The
// log entry is written before the unmount, so it precedes the notice that the unmount logs. The
// result of the unmount is dropped and the event still succeeds.
Expected<void, Error> WorldFinder::eject(const AppleEventDescriptor& target) {
    const std::optional<Url> url = target.asFileURL();
    const std::optional<SimVolume> volume = url ? world_.volumes().volumeAt(url->standardized().path()) : std::nullopt;
    world_.calls().record("Finder", "eject", {url ? url->path() : std::string()}, volume ? "" : "no such volume");
    if (volume) {
        static_cast<void>(world_.volumes().unmount(volume->name));
    }
    return {};
}

} // namespace zelmar::platform::sim
