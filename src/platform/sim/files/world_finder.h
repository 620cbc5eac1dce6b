#pragma once

// WorldFinder: the simulated Finder's answers to the Apple events the system sends it.
//
// - 'aevt'/'odoc' with a list of bookmark data ('bmrk'): each bookmark is resolved, mounting its
//   volume when it is not mounted (a known volume of the World, or a scripted network share), and
//   the location is opened (recorded in `opened`).
// - 'fndr'/'ejct' with a file URL: the volume at that location is unmounted.
// - 'core'/'move' and 'core'/'clon' with a list of file URLs and a folder under 'insh': the items
//   are moved (renamed) or copied into the folder, never over an existing item; a taken name
//   answers dupFNErr (-48) in the reply and the items after it stay where they are. Tests script
//   the reply of the next transfers (`scriptTransferReplies`): a status other than 0 is answered
//   in 'errn' and 'errs' without touching anything. Each transfer is logged as "Finder" "move" or
//   "copy" with the source paths and the folder.
// - 'core'/'delo' with a list of file URLs: the items are moved into the user's Trash folder, a
//   taken name numbered as the Finder does ("a 2.txt"); logged as "Finder" "trash" with the paths.
//   Scripted transfer replies apply to it as to transfers. 'fndr'/'empt' removes everything in the
//   Trash folder, logged as "Finder" "empty".
// - An event sent with a queued reply is answered later (`queuedAnswer`): a transfer with its
//   reply as above (a trash request too), any other event with errAEEventNotHandled (-1708). Tests make the answers
//   come after a delay on the World's clock or never (`setAnswerDelivery`).
// Sending can be made to fail through the faults ("AppleEvents.send", argument the target's bundle
// identifier). Main thread only.

#include "foundation/async/clocks/clock.h"
#include "platform/system/apple_events.h"

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zelmar::platform::sim {

class World;

inline constexpr std::string_view kFinderBundleIdentifier = "com.apple.finder";

class WorldFinder {
public:
    explicit WorldFinder(World& world) : world_(world) {}

    Expected<void, Error> receive(const AppleEvent& event);
    // The reply to `event` once received: the plain answer, or the Finder's own error.
    AppleEvent reply(const AppleEvent& event);

    struct TransferReply {
        std::int32_t status = 0;
        std::string message;
    };
    void scriptTransferReplies(std::deque<TransferReply> replies) { transferReplies_ = std::move(replies); }

    struct QueuedAnswer {
        AppleEvent answer;
        Duration delay;
    };
    // The answer to an event received with a queued reply, and when it comes; nothing when never.
    std::optional<QueuedAnswer> queuedAnswer(const AppleEvent& event);
    // Queued answers come after `delay` (zero: at once); nothing: they never come.
    void setAnswerDelivery(std::optional<Duration> delay) { answerDelay_ = delay; }

    // Moves the item at `path` into the user's Trash folder, a taken name numbered as the Finder
    // does ("a 2.txt"); answers where it went. The Finder's delete and the workspace's recycling
    // both move items this way.
    Expected<std::filesystem::path, Error> moveToTrash(const std::string& path);

    // The Finder's record of the Trash: "LastTrashState" in "com.apple.finder", true while the
    // Trash folder holds anything. The Finder writes it (a write of another process) after each
    // move into the Trash and each emptying, `recordLag` later (zero: at once); with
    // `setRecordsTrashState(false)` it writes nothing, so a test may leave the record absent or
    // give it a wrong type.
    void noteTrashChanged();
    void setTrashRecordLag(Duration lag) { trashRecordLag_ = lag; }
    void setRecordsTrashState(bool records) { recordsTrashState_ = records; }

    // Paths the Finder opened, in order.
    const std::vector<std::string>& opened() const { return opened_; }

private:
    Expected<void, Error> openDocuments(const AppleEventDescriptor& list);
    Expected<void, Error> eject(const AppleEventDescriptor& target);
    void transfer(const AppleEvent& event, bool move);
    void trash(const AppleEvent& event);
    void emptyTrash();
    void takeScriptedReply();

    std::deque<TransferReply> transferReplies_;
    std::optional<TransferReply> pendingReply_;
    std::optional<Duration> answerDelay_ = Duration::zero();

    void writeTrashRecord();

    World& world_;
    std::vector<std::string> opened_;
    Duration trashRecordLag_ = Duration::zero();
    bool recordsTrashState_ = true;
    std::vector<Timer> trashRecordTimers_;
};

} // namespace zelmar::platform::sim
