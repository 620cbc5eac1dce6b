#pragma once

// FileFeedUpdater: the update framework of a release build, over a local feed (update_feed.h).
// It checks when asked and, while automatic checks are on, on its cycle: once when started or when
// the checks are turned on, then every `interval` of the cycle's clock (scheduled checks); the items it offers are the
// verified ones, of which its delegate picks the best. The best is shown only when its version is newer than the
// running one, so an older signed archive is never offered again. An offered update is shown through `present`, which
// answers when the user has decided; installing is not offered: the user is pointed at the archive. A check the user
// asked for that shows nothing answers through `inform`: up to date, or why the feed could not be used (it could not be
// read, or it offered nothing and left items out). Until started it cannot check. The automatic-check setting is kept
// from one run to the next in its setting store, as the user chose it. Main thread only; the delegate must
// outlive it.

#include "platform/linux/system/update_feed.h"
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
    struct Notice {
        enum class Kind { upToDate, feedUnusable };
        Kind kind = Kind::upToDate;
        // Why the feed could not be used; empty when up to date.
        std::string reason;
        bool operator==(const Notice&) const = default;
    };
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
    // Without a setting store the automatic checks start off in every run.
    FileFeedUpdater(UpdaterDelegate& delegate, std::string feedURL, std::vector<std::uint8_t> publicKey,
                    std::string runningVersion, CheckCycle cycle, Present present, Inform inform, Report report,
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
    // The next scheduled check after `delay`, replacing the one pending; none unless started with
    // automatic checks on.
    void scheduleCheck(Duration delay);
    void publish(std::vector<std::shared_ptr<Observer>>& observers, bool value);
    void answer(bool userInitiated, Notice notice);

    UpdaterDelegate& delegate_;
    std::string feedURL_;
    std::vector<std::uint8_t> publicKey_;
    std::string runningVersion_;
    Present present_;
    Inform inform_;
    Report report_;
    CheckCycle cycle_;
    std::shared_ptr<SettingStore> settings_;
    Timer nextCheck_;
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
