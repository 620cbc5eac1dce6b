#include "platform/linux/system/update_feed_check.h"

#include <map>
#include <tuple>

namespace zelmar::platform::linux_host {

struct UpdateFeedCheck::Reading {
    UpdateFeedSource source;
    std::filesystem::path folder;
    // The archives read so far, by what reading one depends on: its name, length and signature.
    std::map<std::tuple<std::string, std::uint64_t, Bytes>, Expected<BundleVersions, std::string>> archives;

    Expected<std::filesystem::path, std::string> check(const UpdateFeedItem& item) {
        auto key = std::make_tuple(item.archive, item.length, item.signature);
        auto found = archives.find(key);
        if (found == archives.end()) {
            found =
                archives.emplace(std::move(key), readSignedArchive(folder, item, source.publicKey, *source.archives))
                    .first;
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
        return folder / item.archive;
    }
};

std::shared_ptr<UpdateFeedCheck> UpdateFeedCheck::start(UpdateFeedSource source, Executor& work, Executor& main,
                                                        Choose choose, Report report, Finish finish) {
    auto reading = std::make_shared<Reading>(Reading{std::move(source), {}, {}});
    std::shared_ptr<UpdateFeedCheck> check(
        new UpdateFeedCheck(reading, work, main, std::move(choose), std::move(report), std::move(finish)));
    work.post([reading, main = &main, weak = std::weak_ptr<UpdateFeedCheck>(check)] {
        Expected<UpdateFeed, Error> feed = readUpdateFeed(reading->source.feedURL);
        if (feed) {
            reading->folder = feed->folder;
        }
        main->post([weak, feed = std::move(feed)]() mutable {
            if (const std::shared_ptr<UpdateFeedCheck> self = weak.lock()) {
                self->feedRead(std::move(feed));
            }
        });
    });
    return check;
}

UpdateFeedCheck::UpdateFeedCheck(std::shared_ptr<Reading> reading, Executor& work, Executor& main, Choose choose,
                                 Report report, Finish finish)
    : reading_(std::move(reading)), work_(work), main_(main), choose_(std::move(choose)), report_(std::move(report)),
      finish_(std::move(finish)) {}

void UpdateFeedCheck::feedRead(Expected<UpdateFeed, Error> feed) {
    if (!feed) {
        const std::string reason = feed.error().localizedDescription();
        report_(reason);
        end(unexpected(UpdateNotice{UpdateNotice::Kind::feedUnusable, reason}));
        return;
    }
    for (const std::string& skipped : feed->skipped) {
        leaveOut(skipped);
    }
    listed_ = std::move(feed->listed);
    chooseNext();
}

void UpdateFeedCheck::chooseNext() {
    std::vector<AppcastItem> items;
    items.reserve(listed_.size());
    for (const UpdateFeedItem& listed : listed_) {
        items.push_back(listed.item);
    }
    const std::optional<std::size_t> chosen = choose_(items);
    if (!chosen || *chosen >= listed_.size()) {
        // Nothing left to choose from because items were left out: the feed as a whole is unusable.
        const bool unusable = listed_.empty() && !leftOut_.empty();
        end(unexpected(unusable ? UpdateNotice{UpdateNotice::Kind::feedUnusable, leftOut_} : UpdateNotice{}));
        return;
    }
    work_.post(
        [reading = reading_, item = listed_[*chosen], position = *chosen, main = &main_, weak = weak_from_this()] {
            Expected<std::filesystem::path, std::string> archive = reading->check(item);
            main->post([weak, position, archive = std::move(archive)]() mutable {
                if (const std::shared_ptr<UpdateFeedCheck> self = weak.lock()) {
                    self->archiveChecked(position, std::move(archive));
                }
            });
        });
}

void UpdateFeedCheck::archiveChecked(std::size_t position, Expected<std::filesystem::path, std::string> archive) {
    if (archive) {
        end(FoundUpdate{listed_[position].item, std::move(*archive)});
        return;
    }
    leaveOut("item " + std::to_string(listed_[position].index) + ": " + archive.error());
    listed_.erase(listed_.begin() + static_cast<std::ptrdiff_t>(position));
    chooseNext();
}

void UpdateFeedCheck::leaveOut(const std::string& skipped) {
    report_("Update left out: " + skipped);
    leftOut_ += (leftOut_.empty() ? "" : "\n") + skipped;
}

void UpdateFeedCheck::end(Expected<FoundUpdate, UpdateNotice> outcome) {
    // The owner may drop this check as it hears the end.
    const Finish finish = std::move(finish_);
    finish_ = nullptr;
    if (finish) {
        finish(std::move(outcome));
    }
}

} // namespace zelmar::platform::linux_host
