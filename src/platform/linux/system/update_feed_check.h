#pragma once

// UpdateFeedCheck: one check of a local update feed (update_feed.h), with the reading kept off the
// main thread. The feed is read and archives are verified on `work`, one job at a time; on `main`
// the check asks `choose` which of the items still listed would be offered, and only that item's
// archive is read. When the archive is left out, `choose` is asked again without the item; an
// archive that several items name with one signature is read once. The check ends with `finish`:
// the verified update, or what the check found instead (the feed could not be read; every item was
// left out; or nothing newer was chosen, the feed being up to date). Each item left out is told to
// `report` as "Update left out: item N: …" when found, and so is why a feed could not be read.
// Callbacks run on `main` only, and none after the check is dropped; work already running on
// `work` then ends unheard. Both executors must outlive the jobs aimed at them.

#include "platform/linux/system/update_feed.h"
#include "platform/system/updater.h"

#include "foundation/async/executors/executor.h"
#include "foundation/bytes.h"
#include "foundation/expected.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelmar::platform::linux_host {

struct UpdateFeedSource {
    std::string feedURL;
    // 32 raw bytes of the build's Ed25519 key.
    Bytes publicKey;
    std::shared_ptr<const ArchiveEntryReader> archives;
    // The running program's bundle identifier: an archive's bundle must be the program's.
    std::string bundleIdentifier;
};

// What a check that offers nothing found.
struct UpdateNotice {
    enum class Kind { upToDate, feedUnusable };
    Kind kind = Kind::upToDate;
    // Why the feed could not be used; empty when up to date.
    std::string reason;
    bool operator==(const UpdateNotice&) const = default;
};

struct FoundUpdate {
    AppcastItem item;
    std::filesystem::path archive;
};

class UpdateFeedCheck final : public std::enable_shared_from_this<UpdateFeedCheck> {
public:
    // The index in `listed` of the item that would be offered, or none.
    using Choose = std::function<std::optional<std::size_t>(const std::vector<AppcastItem>& listed)>;
    using Report = std::function<void(const std::string&)>;
    using Finish = std::function<void(Expected<FoundUpdate, UpdateNotice>)>;

    static std::shared_ptr<UpdateFeedCheck> start(UpdateFeedSource source, Executor& work, Executor& main,
                                                  Choose choose, Report report, Finish finish);

private:
    struct Reading;
    UpdateFeedCheck(std::shared_ptr<Reading> reading, Executor& work, Executor& main, Choose choose, Report report,
                    Finish finish);

    void feedRead(Expected<UpdateFeed, Error> feed);
    // Asks for the item to offer and has its archive checked, or ends the check.
    void chooseNext();
    void archiveChecked(std::size_t position, Expected<std::filesystem::path, std::string> archive);
    // `skipped` names the item: "item N: …".
    void leaveOut(const std::string& skipped);
    void end(Expected<FoundUpdate, UpdateNotice> outcome);

    // Used by the jobs on `work` only, one at a time.
    std::shared_ptr<Reading> reading_;
    Executor& work_;
    Executor& main_;
    Choose choose_;
    Report report_;
    Finish finish_;
    std::vector<UpdateFeedItem> listed_;
    std::string leftOut_;
};

} // namespace zelmar::platform::linux_host
