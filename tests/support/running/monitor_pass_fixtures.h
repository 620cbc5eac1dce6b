/*
 * Applications are built as shared mutable objects, turned into metadata by copying their fields,
 * and served by a workspace whose two public vectors the test fills. Metadata keeps the process
 * identifier it was given while the object it points to can still change, so a test can set an
 * earlier record against an application that has since ended or changed. Editing an application or
 * a vector raises no change signal.
 */
#pragma once

// Workspace objects, their metadata and a workspace for the tests of the monitor's passes. Objects
// are kept mutable so a test can let one terminate or change its process identifier between passes.

#include "platform/apps/running_applications.h"
#include "running/monitor/monitor_records.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zelmar::testing {

using MutableApplication = std::shared_ptr<platform::RunningApplication>;

inline WallDate wallDate(double secondsSince1970) {
    // The cast drops whatever is finer than one tick of WallDate; 1000.0 becomes a date 1000
    // seconds after its epoch.
    return WallDate(std::chrono::duration_cast<WallDate::duration>(std::chrono::duration<double>(secondsSince1970)));
}

// The identifier also decides the name and paths: "com.a" gives the name "com.a name" and the
// bundle /Applications/com.a.app, while none gives "nameless" and assigns neither path.
inline MutableApplication workspaceApplication(platform::Pid pid, std::optional<std::string> bundleIdentifier,
                                               std::optional<double> launchedAt = 1000.0) {
    auto application = std::make_shared<platform::RunningApplication>();
    application->processIdentifier = pid;
    application->bundleIdentifier = bundleIdentifier;
    application->localizedName = bundleIdentifier ? *bundleIdentifier + " name" : "nameless";
    if (bundleIdentifier) {
        application->bundlePath = "/Applications/" + *bundleIdentifier + ".app";
        application->executablePath = "/Applications/" + *bundleIdentifier + ".app/Contents/MacOS/main";
    }
    if (launchedAt) {
        application->launchDate = wallDate(*launchedAt);
    }
    return application;
}

// `pid` is passed apart from the application so that the metadata can hold an identifier the
// object does not have now.
inline ApplicationMetadata metadataOf(const platform::RunningApplicationRef& application, platform::Pid pid) {
    ApplicationMetadata metadata;
    metadata.application = application;
    metadata.processIdentifier = pid;
    metadata.bundleIdentifier = application->bundleIdentifier;
    metadata.localizedName = application->localizedName;
    if (application->bundlePath) {
        metadata.bundleURL = Url::fileURL(application->bundlePath->string(), DirectoryHint::isDirectory);
    }
    if (application->executablePath) {
        metadata.executableURL = Url::fileURL(application->executablePath->string(), DirectoryHint::notDirectory);
    }
    metadata.launchDate = application->launchDate;
    return metadata;
}

inline ApplicationMetadata metadataOf(const platform::RunningApplicationRef& application) {
    return metadataOf(application, application->processIdentifier);
}

// Lists `applications` in order; finds by process identifier among them and `unlisted`.
class ScriptedWorkspace final : public platform::RunningApplications {
public:
    std::vector<platform::RunningApplicationRef> runningApplications() const override {
        return {applications.begin(), applications.end()};
    }
    platform::RunningApplicationRef runningApplication(platform::Pid pid) const override {
        // Terminated applications are skipped here though runningApplications still lists them:
        // when a listed one with pid 7 has ended, a live unlisted one with pid 7 is found. Among
        // live ones the listed come first.
        for (const auto& list : {applications, unlisted}) {
            for (const MutableApplication& application : list) {
                if (application->processIdentifier == pid && !application->isTerminated) {
                    return application;
                }
            }
        }
        return nullptr;
    }
    platform::RunningApplicationRef frontmostApplication() const override { return nullptr; }
    Signal<>& runningApplicationsChanged() override { return changed_; }

    std::vector<MutableApplication> applications;
    std::vector<MutableApplication> unlisted;

private:
    Signal<> changed_;
};

} // namespace zelmar::testing
