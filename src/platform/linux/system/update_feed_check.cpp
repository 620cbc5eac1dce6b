/*
 * Carries one check of the feed through two background jobs, with a step on the main executor
 * after each. The first job reads the feed, the main executor then ranks the items, the second job
 * verifies archives in that order, and the main executor reports and finishes. Both jobs share a
 * Reading, which they keep alive themselves, while they refer to the check only weakly: dropping
 * the check silences it without stopping a read under way. Reading the feed or an archive is
 * bounded by a deadline through readWithin.
 */
#include "platform/linux/system/update_feed_check.h"

#include "platform/linux/outside_reads.h"

#include "foundation/url.h"

#include <cerrno>
#include <map>
#include <tuple>

namespace zelmar::platform::linux_host {

namespace {

// Whole seconds, rounded down: a deadline of 1500 ms is given as "1".
std::string seconds(std::chrono::milliseconds deadline) {
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(deadline).count());
}

// The path whose reads the feed's reading waits on: the feed's file, or for an address that names
// none (which the reading refuses at once) the address itself.
std::string feedPath(const std::string& feedURL) {
    const Expected<Url, UrlParseError> url = Url::parse(feedURL);
    return url && url->isFileURL() ? url->path() : feedURL;
}

} // namespace

// Empty when there are no reasons, which archivesRead takes to mean that the feed was not at
// fault.
std::string leftOutSummary(const std::vector<std::string>& reasons) {
    std::string summary;
    for (std::size_t index = 0; index < reasons.size() && index < kShownLeftOutReasons; ++index) {
        summary += (index == 0 ? "" : "\n") + reasons[index];
    }
    if (reasons.size() > kShownLeftOutReasons) {
        // Counts what the loop above did not show: two reasons beyond the limit give "2 more items
        // were left out".
        const std::size_t more = reasons.size() - kShownLeftOutReasons;
        summary += "\n" + std::to_string(more) + (more == 1 ? " more item was" : " more items were") +
                   " left out; the log names each.";
    }
    return summary;
}

// Touched by the jobs on `work` alone once start has built it. It needs no lock, because the
// second job is posted only after the first has delivered its result. readFeed must run before
// readArchives, which relies on the folder and the items it stores.
struct UpdateFeedCheck::Reading {
    UpdateFeedSource source;
    std::filesystem::path folder;
    std::vector<UpdateFeedItem> listed;
    std::vector<std::string> skipped;
    // The archives read so far, by what reading one depends on: its name, length and signature.
    std::map<std::tuple<std::string, std::uint64_t, Bytes>, Expected<BundleVersions, std::string>> archives;

    Expected<std::vector<AppcastItem>, Error> readFeed() {
        // A read given up on stays its path's until it returns: a check meanwhile fails at once
        // instead of leaving another thread waiting, and the first check after it reads afresh.
        Expected<UpdateFeed, Error> feed = readWithin(
            feedPath(source.feedURL), source.feedDeadline, [url = source.feedURL] { return readUpdateFeed(url); },
            Expected<UpdateFeed, Error>(
                unexpected(Error::posix(ETIMEDOUT, "The update feed " + source.feedURL + " did not answer within " +
                                                       seconds(source.feedDeadline) + " seconds."))));
        if (!feed) {
            return unexpected(std::move(feed).error());
        }
        folder = feed->folder;
        listed = std::move(feed->listed);
        skipped = std::move(feed->skipped);
        // Keeps the order of `listed`, so an index that the ranking returns is a position in
        // `listed` and not the item's number in the feed.
        std::vector<AppcastItem> items;
        items.reserve(listed.size());
        for (const UpdateFeedItem& item : listed) {
            items.push_back(item.item);
        }
        return items;
    }

    // The first of `ranked` whose archive verifies, and why each before it was left out.
    Verdict readArchives(const std::vector<std::size_t>& ranked) {
        Verdict verdict;
        // Moves the feed's own reasons out, so this can run only once per Reading. They already
        // begin with their item's number, unlike those of the archives, which get it below.
        verdict.leftOut = std::move(skipped);
        std::size_t failed = 0;
        for (const std::size_t position : ranked) {
            // Positions come from the caller's ranking, so one outside the list is passed over and
            // does not count as failed.
            if (position >= listed.size()) {
                continue;
            }
            const UpdateFeedItem& item = listed[position];
            Expected<std::filesystem::path, std::string> archive = check(item);
            if (archive) {
                verdict.found = FoundUpdate{item.item, std::move(*archive)};
                // Lower ranked archives are not opened once one verifies, and so appear in no
                // reason.
                break;
            }
            ++failed;
            verdict.leftOut.push_back("item " + std::to_string(item.index) + ": " + archive.error());
        }
        // Nothing was left to offer because everything listed was left out: the feed as a whole is
        // unusable, which the summary then says.
        if (!verdict.found && failed == listed.size()) {
            verdict.summary = leftOutSummary(verdict.leftOut);
        }
        return verdict;
    }

    // Items that name the same archive, length and signature share one read, and a failure is
    // remembered like a success. The checks after it stay outside the stored result because the
    // versions listed can differ between such items.
    Expected<std::filesystem::path, std::string> check(const UpdateFeedItem& item) {
        auto key = std::make_tuple(item.archive, item.length, item.signature);
        auto found = archives.find(key);
        if (found == archives.end()) {
            found = archives.emplace(std::move(key), readArchive(item)).first;
        }
        if (!found->second) {
            return unexpected(found->second.error());
        }
        if (const Expected<void, std::string> ours = isTheProgramsBundle(*found->second, source.bundleIdentifier);
            !ours) {
            return unexpected(ours.error());
        }
        if (const Expected<void, std::string> matches = matchesListedVersions(item, *found->second); !matches) {
            return unexpected(matches.error());
        }
        // The path is only put together here; the archive was opened by its components in
        // readSignedArchive.
        return folder / item.archive;
    }

    Expected<BundleVersions, std::string> readArchive(const UpdateFeedItem& item) const {
        // The normalized path makes "a/./b.zip" and "a/b.zip" count as the same path for
        // readWithin. The job captures its own folder, item and key and not this Reading, since a
        // read given up on may still be running later.
        return readWithin((folder / item.archive).lexically_normal().string(), source.archiveDeadline,
                          [folder = folder, item, key = source.publicKey, archives = source.archives] {
                              return readSignedArchive(folder, item, key, *archives);
                          },
                          Expected<BundleVersions, std::string>(unexpected(
                              "its archive did not answer within " + seconds(source.archiveDeadline) + " seconds")));
    }
};

// The caller must keep the returned pointer: the jobs hold the check weakly, so without it neither
// `report` nor `finish` is called. Both executors must outlive the jobs, which hold `main` by
// address.
std::shared_ptr<UpdateFeedCheck> UpdateFeedCheck::start(UpdateFeedSource source, Executor& work, Executor& main,
                                                        Rank rank, Report report, Finish finish) {
    auto reading = std::make_shared<Reading>(Reading{std::move(source), {}, {}, {}, {}});
    std::shared_ptr<UpdateFeedCheck> check(
        new UpdateFeedCheck(reading, work, main, std::move(rank), std::move(report), std::move(finish)));
    work.post([reading, main = &main, weak = std::weak_ptr<UpdateFeedCheck>(check)] {
        Expected<std::vector<AppcastItem>, Error> listed = reading->readFeed();
        main->post([weak, listed = std::move(listed)]() mutable {
            if (const std::shared_ptr<UpdateFeedCheck> self = weak.lock()) {
                self->feedRead(std::move(listed));
            }
        });
    });
    return check;
}

UpdateFeedCheck::UpdateFeedCheck(std::shared_ptr<Reading> reading, Executor& work, Executor& main, Rank rank,
                                 Report report, Finish finish)
    : reading_(std::move(reading)), work_(work), main_(main), rank_(std::move(rank)), report_(std::move(report)),
      finish_(std::move(finish)) {}

void UpdateFeedCheck::feedRead(Expected<std::vector<AppcastItem>, Error> listed) {
    if (!listed) {
        const std::string reason = listed.error().localizedDescription();
        report_(reason);
        end(unexpected(UpdateNotice{UpdateNotice::Kind::feedUnusable, reason}));
        return;
    }
    // The ranking runs while the captures are built, that is on the main executor. Inside the
    // job's body it would call the owner's rank from `work`.
    work_.post([reading = reading_, ranked = rank_(*listed), main = &main_, weak = weak_from_this()] {
        Verdict verdict = reading->readArchives(ranked);
        main->post([weak, verdict = std::move(verdict)]() mutable {
            if (const std::shared_ptr<UpdateFeedCheck> self = weak.lock()) {
                self->archivesRead(std::move(verdict));
            }
        });
    });
}

void UpdateFeedCheck::archivesRead(Verdict verdict) {
    // Reasons are reported even when an update was found, so the log tells why a better ranked
    // item was passed over.
    for (const std::string& reason : verdict.leftOut) {
        report_("Update left out: " + reason);
    }
    if (verdict.found) {
        end(std::move(*verdict.found));
    } else if (!verdict.summary.empty()) {
        end(unexpected(UpdateNotice{UpdateNotice::Kind::feedUnusable, std::move(verdict.summary)}));
    } else {
        // Nothing to offer and no fault that covers the whole feed: the notice keeps its default
        // values.
        end(unexpected(UpdateNotice{}));
    }
}

void UpdateFeedCheck::end(Expected<FoundUpdate, UpdateNotice> outcome) {
    // The owner may drop this check as it hears the end.
    const Finish finish = std::move(finish_);
    // A moved-from std::function is left in an unspecified state, so it is cleared explicitly; a
    // second call to end then finds nothing to call.
    finish_ = nullptr;
    if (finish) {
        finish(std::move(outcome));
    }
}

} // namespace zelmar::platform::linux_host
