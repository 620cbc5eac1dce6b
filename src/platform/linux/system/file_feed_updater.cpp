/*
 * Runs update checks one at a time and takes each to an offer, a notice or silence. A check is
 * handed to UpdateFeedCheck, which calls back rank to order the listed items and checked with the
 * outcome. A found update opens a session that blocks further checks until the presenter reports
 * the user's decision. Observers of the can-check state hear when the updater starts and when a
 * session opens or closes. The scheduled cycle re-arms itself and runs only while the updater is
 * started and automatic checks are on.
 */
#include "platform/linux/system/file_feed_updater.h"

#include <algorithm>

namespace zelmar::platform::linux_host {

// automatic_ is read from the member settings_, since the parameter has been moved from by then;
// this holds only while settings_ is declared before automatic_.
FileFeedUpdater::FileFeedUpdater(UpdaterDelegate& delegate, UpdateFeedSource source, Executor& work,
                                 std::string runningVersion, CheckCycle cycle, Present present, Inform inform,
                                 Report report, std::shared_ptr<SettingStore> settings)
    : delegate_(delegate), source_(std::move(source)), work_(work), runningVersion_(std::move(runningVersion)),
      present_(std::move(present)), inform_(std::move(inform)), report_(std::move(report)), cycle_(cycle),
      settings_(std::move(settings)), automatic_(settings_ && settings_->automaticChecks().value_or(false)) {}

void FileFeedUpdater::answer(bool userInitiated, Notice notice) {
    if (userInitiated && inform_) {
        inform_(notice);
    }
}

void FileFeedUpdater::publish(std::vector<std::shared_ptr<Observer>>& observers, bool value) {
    // A use count of 1 means that only this list still holds the observer: its token was dropped,
    // so it must not be called again.
    std::erase_if(observers, [](const std::shared_ptr<Observer>& observer) { return observer.use_count() == 1; });
    // Goes over a copy, because an observer that registers another during its call would
    // invalidate the iterators of the list itself.
    for (const std::shared_ptr<Observer>& observer : std::vector(observers)) {
        (*observer)(value);
    }
}

UpdaterController::Token FileFeedUpdater::observeCanCheckForUpdates(Observer observer) {
    auto shared = std::make_shared<Observer>(std::move(observer));
    canCheckObservers_.push_back(shared);
    (*shared)(started_ && !sessionOpen_);
    return shared;
}

UpdaterController::Token FileFeedUpdater::observeAutomaticallyChecksForUpdates(Observer observer) {
    auto shared = std::make_shared<Observer>(std::move(observer));
    automaticObservers_.push_back(shared);
    (*shared)(automatic_);
    return shared;
}

void FileFeedUpdater::setAutomaticallyChecksForUpdates(bool checks) {
    if (checks == automatic_) {
        return;
    }
    automatic_ = checks;
    if (settings_) {
        settings_->setAutomaticChecks(checks);
    }
    publish(automaticObservers_, automatic_);
    // Turning the checks on starts their cycle with a check, as a start with them on does.
    scheduleCheck(Duration::zero());
}

void FileFeedUpdater::startUpdater() {
    if (started_) {
        return;
    }
    started_ = true;
    publish(canCheckObservers_, true);
    scheduleCheck(Duration::zero());
}

void FileFeedUpdater::resetUpdateCycle() {
    ++resets_;
    scheduleCheck(cycle_.interval);
}

void FileFeedUpdater::scheduleCheck(Duration delay) {
    // Cancelled even when nothing is scheduled afterwards, which is how turning automatic checks
    // off stops the cycle.
    nextCheck_.cancel();
    if (!started_ || !automatic_) {
        return;
    }
    nextCheck_ = cycle_.clock.schedule(cycle_.clock.now() + delay, cycle_.executor,
                                       [weak = std::weak_ptr<FileFeedUpdater*>(self_)] {
                                           // Re-arms before checking, so the cycle goes on even
                                           // when check returns at once because a session is open.
                                           // With an interval of 60 s and a start at 0, the jobs
                                           // fall at about 0, 60 and 120 s.
                                           if (const std::shared_ptr<FileFeedUpdater*> self = weak.lock()) {
                                               (*self)->scheduleCheck((*self)->cycle_.interval);
                                               (*self)->check(false);
                                           }
                                       });
}

void FileFeedUpdater::check(bool userInitiated) {
    if (!started_ || sessionOpen_) {
        return;
    }
    // The old flag counts only while its check still runs, and a request can raise it but not
    // lower it: a scheduled check that comes due during the user's own leaves it true.
    checkIsUserInitiated_ = (check_ && checkIsUserInitiated_) || userInitiated;
    if (check_) {
        return;
    }
    check_ = UpdateFeedCheck::start(
        source_, work_, cycle_.executor, [this](const std::vector<AppcastItem>& listed) { return rank(listed); },
        report_, [this](Expected<FoundUpdate, Notice> outcome) { checked(std::move(outcome)); });
}

std::vector<std::size_t> FileFeedUpdater::rank(const std::vector<AppcastItem>& listed) {
    std::vector<std::size_t> ranked;
    for (std::size_t index = 0; index < listed.size(); ++index) {
        const AppcastItem alone = delegate_.bestValidUpdate({listed[index]});
        if (!alone.isEmpty && alone == listed[index] &&
            compareVersions(runningVersion_, alone.versionString) == VersionOrder::ascending) {
            ranked.push_back(index);
        }
    }
    // Stable: of items the delegate holds equal, the one listed first comes first, as it picks it.
    std::stable_sort(ranked.begin(), ranked.end(), [&](std::size_t first, std::size_t second) {
        // The pair is passed with `second` in front. A delegate that holds both equal picks
        // `second`, so neither sorts before the other and the listed order stays. Identical items
        // are ruled out apart, as each would otherwise precede the other.
        return delegate_.bestValidUpdate({listed[second], listed[first]}) == listed[first] &&
               !(listed[first] == listed[second]);
    });
    return ranked;
}

void FileFeedUpdater::checked(Expected<FoundUpdate, Notice> outcome) {
    // Taken before check_ is cleared, because from then on a new check may start and set the flag
    // for itself.
    const bool userInitiated = checkIsUserInitiated_;
    check_.reset();
    if (!outcome) {
        answer(userInitiated, outcome.error());
        return;
    }
    const AppcastItem best = outcome->item;
    sessionOpen_ = true;
    publish(canCheckObservers_, false);
    delegate_.willHandleShowingUpdate(best, {userInitiated});
    present_({best, outcome->archive, userInitiated}, [this, best] {
        // A decision reported again after the session has closed does nothing.
        if (!sessionOpen_) {
            return;
        }
        delegate_.didReceiveUserAttention(best);
        delegate_.userDidMakeChoice(best);
        delegate_.willFinishUpdateSession();
        sessionOpen_ = false;
        publish(canCheckObservers_, true);
    });
}

} // namespace zelmar::platform::linux_host
