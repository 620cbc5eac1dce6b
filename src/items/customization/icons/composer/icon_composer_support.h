#pragma once

// IconComposerSupport: whether Icon Composer documents can be turned into custom icons here. It
// finds the exporter (`ictool`) of the icon-design application, proves that it offers the options
// rendering needs and that it really exports, and publishes either the verified executable or the
// one sentence that says why none is usable. While started it watches the installation on disk
// (each candidate's folders up to the trusted folder), so installing, moving or removing the
// application starts a new check without polling.
//
// Only an exporter inside the trusted folder (a setting; by default the platform's application
// folder) is ever run, and only when it and every folder between it and the trusted folder belong
// to root or to the user and cannot be written by anyone else: any other bundle could claim the
// application's identifier. Refused candidates are logged and passed over.
//
// - Main thread only. The installation scans and the probe run on `background`; the stale results
//   of work superseded by a start, stop, disable or changed installation are dropped by `revision`.
// - `executable` and `unavailableReason` notify observers only when they change; `didChange` runs
//   after every change `publish` makes. Stopping keeps the last published values.
// - Tasks hold the object weakly: work that outlives it does nothing.

#include "items/customization/icons/composer/icon_composer_process_runner.h"
#include "platform/files/file_events.h"
#include "platform/files/file_system.h"

#include "foundation/async/executors/executor.h"
#include "foundation/async/spawn.h"
#include "foundation/async/task.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/observation/observed.h"
#include "foundation/url.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelmar {

class IconComposerSupport : public std::enable_shared_from_this<IconComposerSupport> {
public:
    static constexpr std::string_view kChecking = "Checking whether Icon Composer is installed…";
    static constexpr std::string_view kNotInstalled =
        "Icon Composer is not installed, or its ictool executable could not be found.";
    static constexpr std::string_view kIncompatible =
        "The installed Icon Composer no longer supports the ictool options Zelmar requires.";
    static constexpr std::string_view kExportChecksFailed =
        "Icon Composer's ictool could not complete the required export checks. ";
    static constexpr std::string_view kNoLongerInstalled =
        "Icon Composer or its ictool executable is no longer installed.";
    static constexpr std::string_view kExportsFailed =
        "The installed Icon Composer can no longer complete the required ictool exports. ";

    struct FileIdentity {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::uint32_t mode = 0;
        std::uint32_t owner = 0;
        std::int64_t size = 0;
        platform::FileTime modified;
        platform::FileTime changed;

        bool operator==(const FileIdentity&) const = default;
    };

    struct Installation {
        std::vector<Url> candidates;
        // Every existing candidate and folder up to the trusted folder, by path.
        std::map<std::string, FileIdentity> files;

        bool operator==(const Installation&) const = default;
    };

    struct Probe {
        std::optional<Url> executable;
        std::string reason;
    };

    using Run = std::function<Task<Expected<IconComposerProcessResult, Error>>(Url, std::vector<std::string>)>;
    using Verify = std::function<Task<Expected<void, Error>>(Url)>;
    using FindCandidates = std::function<std::vector<Url>()>;

    struct Environment {
        MainExecutor* main = nullptr;
        Executor* background = nullptr;
        std::shared_ptr<platform::FileSystem> fileSystem;
        // None: the installation is not watched.
        std::shared_ptr<platform::FileEvents> fileEvents;
        // The candidate executables in search order (main thread).
        FindCandidates findCandidates;
        Run run;
        Verify verify;
        // Where a trusted exporter must live, and the user besides root who may own it.
        std::string trustedFolder;
        std::uint32_t userID = 0;
    };

    static std::shared_ptr<IconComposerSupport> create(Environment environment);
    ~IconComposerSupport();

    Observed<std::string> unavailableReason{std::string(kChecking)};
    Observed<std::optional<Url>> executable;
    std::function<void()> didChange;

    bool isAvailable() const { return executable.get().has_value(); }
    void start();
    void stop();
    // The executable once no check is pending, confirmed still to be an executable file.
    Task<std::optional<Url>> resolvedExecutable();
    void disable(const std::string& reason);
    // After an export through `executable` failed: tests it again and withdraws it on failure.
    Task<void> reverify(Url executable);

    // The applications the workspace knows under the identifier, then the fixed paths, each once.
    static std::vector<Url> candidateExecutables(const std::vector<Url>& applications, const std::vector<Url>& fixed);
    static const std::vector<std::string>& requiredOptions();
    static bool supportsRequiredOptions(const std::string& helpOutput);
    // Why the exporter may not be run, or nothing when it may.
    static std::optional<std::string> untrustedReason(const platform::FileSystem& fileSystem, const std::string& path,
                                                      const std::string& trustedFolder, std::uint32_t userID);

private:
    explicit IconComposerSupport(Environment environment) : environment_(std::move(environment)) {}

    // Whether the check of `revision` still belongs to a live support: asked after every wait.
    static bool isCurrentCheck(const std::weak_ptr<IconComposerSupport>& weak, std::int64_t revision);
    static Task<void> runCheck(std::weak_ptr<IconComposerSupport> weak, std::int64_t revision);
    static Task<void> runInspection(std::weak_ptr<IconComposerSupport> weak);
    static Task<Installation> findInstallation(Environment environment);
    static Task<Probe> probe(Environment environment, std::vector<Url> candidates);
    static Task<std::optional<Url>> resolve(std::weak_ptr<IconComposerSupport> weak);
    static Task<void> verifyAgain(std::weak_ptr<IconComposerSupport> weak, Url executable);

    void publish(std::optional<Url> executable, std::string reason);
    void setInstallation(Installation installation);
    void restartCheck(Installation installation);
    void observe(const Installation& installation);
    void requestInspection(bool repairObservations);
    void cancelCheck();

    Environment environment_;
    std::optional<TaskHandle<void>> check_;
    std::optional<TaskHandle<void>> inspection_;
    bool inspectionRequested_ = false;
    bool observationsNeedRepair_ = false;
    bool isStarted_ = false;
    std::optional<Installation> installation_;
    std::unique_ptr<platform::FileEventStream> observation_;
    std::int64_t revision_ = 0;
};

} // namespace zelmar
