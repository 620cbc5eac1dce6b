#pragma once

// UpdateFeedCheck: one check of a local update feed (update_feed.h), with the reading kept off the
// main thread. The feed is read and archives are verified on `work`, one job at a time; on `main`
// the check asks `rank` once for the order in which the items listed would be offered, and on
// `work` it then reads the archives in that order until one verifies, so that only the archive of
// the update offered, and of those before it that were left out, is read. An archive that several
// items name with one signature is read once. The check ends with `finish`: the verified update, or
// what the check found instead (the feed could not be read; every item was left out; or nothing
// newer was ranked, the feed being up to date). What was left out is gathered on `work`; once the
// check has ended, each item left out is told to `report` as "Update left out: item N: …", and so
// is why a feed could not be read, while the notice names at most `kShownLeftOutReasons` of them
// and counts the rest. Reading the feed and each archive has a deadline (the source's): a folder
// that does not answer by then (a file system that hangs) ends the check with that reason, and the
// read is left to end on its own, unwaited for (outside_reads.h): until it returns, a check fails
// at the same place at once, with no read of its own, and the first check after it reads afresh;
// what the read answers late is no check's. Callbacks run on `main` only, and
// none after the check is dropped; work already running on `work` then ends unheard. Both
// executors must outlive the jobs aimed at them.

#include "platform/linux/system/update_feed.h"
#include "platform/system/updater.h"

#include "foundation/async/executors/executor.h"
#include "foundation/bytes.h"
#include "foundation/expected.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelmar::platform::linux_host {

// How long a check waits for the feed, and for one archive (up to kMaximumArchiveBytes of a local
// disk), before it gives their folder up as one that does not answer.
inline constexpr std::chrono::milliseconds kFeedReadDeadline{15'000};
inline constexpr std::chrono::milliseconds kArchiveReadDeadline{60'000};

// The most reasons for items left out that a check's notice names; it counts the others.
inline constexpr std::size_t kShownLeftOutReasons = 5;

struct UpdateFeedSource {
    std::string feedURL;
    // 32 raw bytes of the build's Ed25519 key.
    Bytes publicKey;
    std::shared_ptr<const ArchiveEntryReader> archives;
    std::chrono::milliseconds feedDeadline = kFeedReadDeadline;
    std::chrono::milliseconds archiveDeadline = kArchiveReadDeadline;
    // The running program's bundle identifier: an archive's bundle must be the program's.
    std::string bundleIdentifier;
};

// What a notice says of the items left out: the first `kShownLeftOutReasons` reasons, one a line,
// and a line that counts the others.
std::string leftOutSummary(const std::vector<std::string>& reasons);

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
    // The indices in `listed` of the items that would be offered, the best first; the others are
    // not offered.
    using Rank = std::function<std::vector<std::size_t>(const std::vector<AppcastItem>& listed)>;
    using Report = std::function<void(const std::string&)>;
    using Finish = std::function<void(Expected<FoundUpdate, UpdateNotice>)>;

    static std::shared_ptr<UpdateFeedCheck> start(UpdateFeedSource source, Executor& work, Executor& main, Rank rank,
                                                  Report report, Finish finish);

private:
    struct Reading;
    // What the reading of the ranked archives found: the update, and the reasons of every item left
    // out ("item N: …"), those of the feed's reading first.
    struct Verdict {
        std::optional<FoundUpdate> found;
        std::vector<std::string> leftOut;
        std::string summary;
    };
    UpdateFeedCheck(std::shared_ptr<Reading> reading, Executor& work, Executor& main, Rank rank, Report report,
                    Finish finish);

    void feedRead(Expected<std::vector<AppcastItem>, Error> listed);
    void archivesRead(Verdict verdict);
    void end(Expected<FoundUpdate, UpdateNotice> outcome);

    // Used by the jobs on `work` only, one at a time.
    std::shared_ptr<Reading> reading_;
    Executor& work_;
    Executor& main_;
    Rank rank_;
    Report report_;
    Finish finish_;
};

} // namespace zelmar::platform::linux_host
