#pragma once

// FileFeedUpdater: the update framework of a release build, over a local feed (update_feed.h).
// It checks when asked and, while automatic checks are on, on its cycle: once when started or when
// the checks are turned on, then every `interval` of the cycle's clock (scheduled checks). A check
// (update_feed_check.h) reads the feed and verifies archives on `work`, never on the main thread;
// its delegate picks the best of the items listed, which is offered only when its version is newer
// than the running one and its archive verifies (signed, holding the bundle of that version), so an
// older signed archive is never offered again, whatever version the feed lists for it; when it does
// not verify, the best of the others is. The delegate's choice is taken as an order, asked for once
// a check on the main thread: of two items it prefers the one it picks from the pair, and it would
// offer an item only if it picks it alone. One check
// runs at a time: asking for one while one runs makes the running check the user's. An offered
// update is shown through `present`, which answers when the user has decided; installing is not
// offered: the user is pointed at the archive. A check the user asked for that shows nothing answers
// through `inform`: up to date, or why the feed could not be used (it could not be read, or every
// item was left out). Until started it cannot check. The automatic-check setting is kept from one run
// to the next in its setting store, as the user chose it. Main thread only; the delegate must outlive
// it.

#include "platform/linux/system/update_feed_check.h"
#include "platform/system/updater.h"

#include "foundation/async/clocks/clock.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelmar::platform::linux_host {

class FileFeedUpdater final : public UpdaterController {
public:
    struct Presentation {
        AppcastItem item;
        std::filesystem::path archive;
        bool userInitiated = false;
    };
    // Shows the update; calls `decided` once the user has chosen (Later or Skip).
    using Present = std::function<void(const Presentation&, std::function<void()> decided)>;
    // What a check the user asked for found when it shows no update.
    using Notice = UpdateNotice;
    using Inform = std::function<void(const Notice&)>;
    using Report = std::function<void(const std::string&)>;
    // When scheduled checks run: jobs on `executor` at deadlines of `clock`, both outliving the updater.
    struct CheckCycle {
        Clock& clock;
        Executor& executor;
        Duration interval;
    };

    // Where the automatic-check setting is kept between runs.
    class SettingStore {
    public:
        virtual ~SettingStore() = default;
        // None until the setting was first changed.
        virtual std::optional<bool> automaticChecks() const = 0;
        virtual void setAutomaticChecks(bool on) = 0;
    };

    // `runningVersion` is the machine version of the running build, compared by `compareVersions`.
    // `work` runs the reading of every check and outlives the updater. Without a setting store the
    // automatic checks start off in every run.
    FileFeedUpdater(UpdaterDelegate& delegate, UpdateFeedSource source, Executor& work, std::string runningVersion,
                    CheckCycle cycle, Present present, Inform inform, Report report,
                    std::shared_ptr<SettingStore> settings = nullptr);

    void startUpdater() override;
    Token observeCanCheckForUpdates(Observer observer) override;
    Token observeAutomaticallyChecksForUpdates(Observer observer) override;
    bool automaticallyChecksForUpdates() const override { return automatic_; }
    void setAutomaticallyChecksForUpdates(bool checks) override;
    void checkForUpdates() override { check(true); }
    void resetUpdateCycle() override;

    int resets() const { return resets_; }

private:
    void check(bool userInitiated);
    // The indices of the items that would be offered, the delegate's best first: those it would
    // pick alone whose version is newer than the running build.
    std::vector<std::size_t> rank(const std::vector<AppcastItem>& listed);
    void checked(Expected<FoundUpdate, Notice> outcome);
    // The next scheduled check after `delay`, replacing the one pending; none unless started with
    // automatic checks on.
    void scheduleCheck(Duration delay);
    void publish(std::vector<std::shared_ptr<Observer>>& observers, bool value);
    void answer(bool userInitiated, Notice notice);

    UpdaterDelegate& delegate_;
    UpdateFeedSource source_;
    Executor& work_;
    std::string runningVersion_;
    Present present_;
    Inform inform_;
    Report report_;
    CheckCycle cycle_;
    std::shared_ptr<SettingStore> settings_;
    Timer nextCheck_;
    // The check running, and whether the user asked for it.
    std::shared_ptr<UpdateFeedCheck> check_;
    bool checkIsUserInitiated_ = false;
    // Held by the scheduled job only weakly: a job already posted when the updater goes finds it gone.
    std::shared_ptr<FileFeedUpdater*> self_ = std::make_shared<FileFeedUpdater*>(this);
    bool started_ = false;
    bool automatic_ = false;
    bool sessionOpen_ = false;
    int resets_ = 0;
    std::vector<std::shared_ptr<Observer>> canCheckObservers_;
    std::vector<std::shared_ptr<Observer>> automaticObservers_;
};

} // namespace zelmar::platform::linux_host
