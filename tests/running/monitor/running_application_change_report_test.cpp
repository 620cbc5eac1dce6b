/*
 * Checks the log lines and signpost events written when the list of running applications changes,
 * and the separate summary of how registry and workspace records were matched. The first fixture
 * compares a previously published list with a new one and sorts the captured log into lines and
 * events. The second passes reconciled applications to a book that remembers the last summary per
 * serial number, so only unusual or changed summaries are written. Both read the result from a log
 * capture that is cleared before each pass.
 */
#include "running/monitor/running_application_change_report.h"

#include "foundation/logging/log_sink.h"
#include "foundation/logging/loggers.h"
#include "support/running/launch_services_record_fixtures.h"
#include "support/running/monitor_pass_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zelmar {
namespace {

using testing::registryRecord;

// A positive process identifier also marks the process as live. Without a serial argument the
// descriptor has none, which matters for the removal reasons that depend on registry data.
RunningApplicationDescriptor descriptor(const std::string& bundleIdentifier, std::int32_t pid,
                                        std::optional<std::uint32_t> serialLowPart = std::nullopt) {
    RunningApplicationDescriptor made;
    made.id.bundleIdentifier = bundleIdentifier;
    made.id.processIdentifier = pid;
    if (serialLowPart) {
        made.id.applicationSerialNumber = RunningApplicationSerialNumber{0, *serialLowPart};
    }
    made.localizedName = bundleIdentifier + " name";
    made.hasLiveProcess = pid > 0;
    return made;
}

std::vector<std::string> withPrefix(const std::vector<std::string>& lines, std::string_view prefix) {
    std::vector<std::string> found;
    std::ranges::copy_if(lines, std::back_inserter(found),
                         [prefix](const std::string& line) { return line.starts_with(prefix); });
    return found;
}

class ChangeReportTest : public ::testing::Test {
protected:
    // The "app" lines at default level and the names of the signpost events, in order.
    void report(const std::vector<RunningApplicationDescriptor>& newApplications) {
        // Clearing first limits the results to this one pass, so a test can report several times
        // and check each on its own.
        capture.clear();
        const SnapshotChangeContext context{
            {RunningApplicationMonitoringBackend::privateLaunchServices, live}, published, lastRecords, terminated};
        reportSnapshotChanges(newApplications, context, Signposter(Loggers::app));
        lines.clear();
        events.clear();
        for (const LogEntry& entry : capture.entries()) {
            if (entry.level == LogLevel::notice) {
                lines.push_back(entry.message);
            } else if (entry.message.starts_with("signpost event")) {
                // Cuts the message at " id " so the comparison does not depend on what follows. A
                // message without that text is kept whole, since substr then takes everything.
                events.push_back(entry.message.substr(0, entry.message.find(" id ")));
            }
        }
    }

    LogCapture capture;
    LiveApplications live;
    // The earlier list that a report is compared with. It is set by the test and is not updated by
    // report().
    std::vector<RunningApplicationDescriptor> published;
    // Registry records from the last pass, used to explain why an application is no longer listed.
    std::vector<LaunchServicesRunningApplicationRecord> lastRecords;
    std::unordered_set<RunningApplicationSerialNumber> terminated;
    std::vector<std::string> lines;
    std::vector<std::string> events;
};

TEST_F(ChangeReportTest, TheDescriptorLineNamesEveryField) {
    RunningApplicationDescriptor mail = descriptor("com.example.mail", 42, 7);
    // Replaces the serial number from the helper, whose high part is fixed at 0, so that the line
    // shows both parts as 1:7.
    mail.id.applicationSerialNumber = RunningApplicationSerialNumber{1, 7};
    mail.isLaunching = true;
    mail.isHidden = true;
    // The line shows the date relative to 978307200 seconds, which leaves 12.500000.
    mail.launchDate = testing::wallDate(978307200.0 + 12.5);
    // Entered under the descriptor's id, so this has to come after the serial number is replaced.
    // The entry is what makes the line say "AppKit record true".
    live.emplace(mail.id, testing::workspaceApplication(42, "com.example.mail"));

    report({mail});

    EXPECT_EQ(lines, std::vector<std::string>{"Application observed: com.example.mail name, bundle com.example.mail, "
                                              "PID 42, live PID 42, ASN 1:7, backend privateLaunchServices, AppKit "
                                              "record true, launching true, launch date 12.500000, hidden true, "
                                              "stopped false, background false"});
    EXPECT_EQ(events, std::vector<std::string>{"signpost event \"Application observed\""});
}

TEST_F(ChangeReportTest, TheDescriptorLineStandsInForWhatIsMissing) {
    RunningApplicationDescriptor unknown = descriptor("x", -1);
    unknown.id.bundleIdentifier.reset();
    unknown.localizedName = "Process -1";
    // Calls the line writer directly, without a comparison. The missing bundle identifier becomes
    // "unknown", the missing serial number 0:0 and the missing launch date -1.000000.
    logDescriptor("Label", unknown, {RunningApplicationMonitoringBackend::workspace, live});

    EXPECT_EQ(capture.messages(), std::vector<std::string>{"Label: Process -1, bundle unknown, PID -1, live PID "
                                                           "-1, ASN 0:0, backend workspace, AppKit record false, "
                                                           "launching false, launch date -1.000000, hidden false, "
                                                           "stopped false, background false"});
}

TEST_F(ChangeReportTest, AnUnchangedListOrAChangeOutsideTheStateReportsNothing) {
    published = {descriptor("com.example.mail", 42, 1), descriptor("com.example.notes", 43)};
    report(published);
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(events.empty());

    std::vector<RunningApplicationDescriptor> renamed = published;
    // The name, launch ordinal, attention and application type can all change without a report,
    // because they are not part of the compared state.
    renamed[0].localizedName = "Post";
    renamed[0].launchOrdinal = 9;
    renamed[0].attention.isRequested = true;
    renamed[1].applicationType = RunningApplicationType::userInterfaceElement();
    report(renamed);
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(events.empty());
}

TEST_F(ChangeReportTest, LaunchingEndsWithALineAndAnEventAndStartsWithALineOnly) {
    RunningApplicationDescriptor launching = descriptor("com.example.mail", 42);
    launching.isLaunching = true;
    RunningApplicationDescriptor launched = descriptor("com.example.mail", 42);

    published = {launching};
    // The end of launching is the only one of the two directions with an event; the reverse below
    // gives just the line.
    report({launched});
    EXPECT_EQ(withPrefix(lines, "Application state changed: ").size(), 1u);
    EXPECT_EQ(events, std::vector<std::string>{"signpost event \"Application launch completed\""});

    published = {launched};
    report({launching});
    EXPECT_EQ(withPrefix(lines, "Application state changed: ").size(), 1u);
    EXPECT_TRUE(events.empty());
}

TEST_F(ChangeReportTest, EachStateFieldCountsAsAChange) {
    const RunningApplicationDescriptor base = descriptor("com.example.mail", 42);
    const std::vector<void (*)(RunningApplicationDescriptor&)> changes{
        [](RunningApplicationDescriptor& changed) { changed.hasLiveProcess = false; },
        [](RunningApplicationDescriptor& changed) { changed.isHidden = true; },
        [](RunningApplicationDescriptor& changed) { changed.isStopped = true; },
        [](RunningApplicationDescriptor& changed) { changed.isRunningInBackground = true; },
    };
    for (std::size_t index = 0; index < changes.size(); ++index) {
        SCOPED_TRACE(index);
        RunningApplicationDescriptor changed = base;
        changes[index](changed);
        // Both lists are set anew in every round, so each field is tested alone and exactly one
        // line is expected.
        published = {base};
        report({changed});
        EXPECT_EQ(withPrefix(lines, "Application state changed: ").size(), 1u);
    }
}

TEST_F(ChangeReportTest, EachRemovalNamesItsReason) {
    auto ineligible = registryRecord(3, RunningApplicationType::userInterfaceElement(), 77, "com.example.three");
    ineligible.isHidden = true;
    // The record with serial number 3 is in the list twice, and the next statement gives the
    // second one process identifier 78. The expected text says 77, so the first record is the one
    // that is reported.
    lastRecords = {registryRecord(9, RunningApplicationType::foreground(), 1), ineligible, ineligible};
    lastRecords[2].processIdentifier = 78;
    // Serial number 2 is also missing from the records, so a confirmed termination must be checked
    // before the absence from the registry.
    terminated = {RunningApplicationSerialNumber{0, 2}};
    published = {descriptor("com.example.one", 11, 1), descriptor("com.example.two", 12, 2),
                 descriptor("com.example.three", 13, 3), descriptor("com.example.four", 14, 4),
                 descriptor("com.example.five", 15)};
    const std::string prefix = "Application removed from eligible snapshot (";
    // One removed application per reason, with the last two sharing theirs: one has a serial
    // number that no record carries, the other has no serial number at all.
    const std::vector<std::pair<std::string, std::string>> expected{
        {"com.example.one", "identity changed"},
        {"com.example.two", "AppKit confirmed termination"},
        {"com.example.three", "private record no longer eligible, type=" + ineligible.applicationType.description() +
                                  " recordedPID=77 hidden=true stopped=false background=false"},
        {"com.example.four", "absent from private registry and no eligible public record"},
        {"com.example.five", "absent from private registry and no eligible public record"},
    };

    // Same bundle identifier and serial number as the first published application, but process 99
    // in place of 11. The old entry therefore counts as removed because its identity changed.
    report({descriptor("com.example.one", 99, 1)});

    const std::vector<std::string> removals = withPrefix(lines, prefix);
    // Stops here if the count is off. Together with the exact match for each name below, this
    // leaves no room for an extra or doubled removal line.
    ASSERT_EQ(removals.size(), expected.size());
    for (const auto& [name, reason] : expected) {
        SCOPED_TRACE(name);
        const std::string start = prefix + reason + "): " + name + " name,";
        EXPECT_EQ(withPrefix(removals, start).size(), 1u);
    }
    EXPECT_EQ(std::ranges::count(events, std::string("signpost event \"Application removed\"")), 5);
    // The descriptor with process 99 is new to the list, so it is also announced.
    EXPECT_EQ(withPrefix(lines, "Application observed: ").size(), 1u);
}

// Keeps one diagnostics book for the whole test, so successive log() calls act as successive
// passes over the same memory.
class RegistrySummaryTest : public ::testing::Test {
protected:
    std::vector<std::string> log(const std::vector<ReconciledApplication>& applications) {
        // Only the captured messages are cleared; the book must keep its summaries or no pass
        // could be compared with the one before.
        capture.clear();
        logRegistryReconciliationChanges(applications, book);
        return capture.messages();
    }

    LogCapture capture;
    RegistryDiagnosticsBook book;
};

// Where an application was seen: in the Launch Services registry, in the workspace, or in both.
enum class SeenIn { registry, workspace, both };

// The registry record has process identifier 100 whatever is passed, while the argument goes to
// the identity and the workspace metadata. Passing 101 therefore makes the two sources disagree.
ReconciledApplication reconciled(std::uint32_t serialLowPart, SeenIn seenIn, std::int32_t pid = 100) {
    ReconciledApplication application;
    application.identity = {"com.example.app", pid, RunningApplicationSerialNumber{0, serialLowPart}, std::nullopt};
    if (seenIn != SeenIn::workspace) {
        application.record = registryRecord(serialLowPart, RunningApplicationType::foreground(), 100);
    }
    if (seenIn != SeenIn::registry) {
        application.metadata = testing::metadataOf(testing::workspaceApplication(pid, "com.example.app"));
    }
    return application;
}

TEST_F(RegistrySummaryTest, APlainFirstSightingIsQuietAndAnUnpairedOneIsLoggedOnce) {
    // Both sources agree on process 100, so the first sighting is remembered without a message.
    EXPECT_TRUE(log({reconciled(1, SeenIn::both)}).empty());

    const std::vector<std::string> expected{
        "Application registry reconciliation changed for App 2, bundle com.example.app, ASN 0:2: registryPID=100 "
        "publicPID=0 privateRecord=true publicRecord=false background=false, previous unobserved"};
    // Application 1 is unchanged and stays quiet. Application 2 has only a registry record, hence
    // publicPID=0 and "previous unobserved".
    EXPECT_EQ(log({reconciled(1, SeenIn::both), reconciled(2, SeenIn::registry)}), expected);
    EXPECT_TRUE(log({reconciled(1, SeenIn::both), reconciled(2, SeenIn::registry)}).empty());
}

TEST_F(RegistrySummaryTest, AChangedSummaryIsLoggedWithThePreviousOne) {
    // Logs nothing but stores the summary that appears after "previous" in the expected message.
    log({reconciled(1, SeenIn::both)});
    const std::vector<std::string> expected{
        "Application registry reconciliation changed for App 1, bundle com.example.app, ASN 0:1: registryPID=100 "
        "publicPID=0 privateRecord=true publicRecord=false background=false, previous registryPID=100 publicPID=100 "
        "privateRecord=true publicRecord=true background=false"};
    EXPECT_EQ(log({reconciled(1, SeenIn::registry)}), expected);
}

TEST_F(RegistrySummaryTest, UnusualFirstSightingsAreLogged) {
    ReconciledApplication background = reconciled(1, SeenIn::both);
    // Everything else matches, so the background flag alone makes this first sighting worth a
    // line.
    background.record->isRunningInBackground = true;
    EXPECT_EQ(log({background}).size(), 1u);
    // Registry process 100 against workspace process 101.
    EXPECT_EQ(log({reconciled(2, SeenIn::both, 101)}).size(), 1u);
    EXPECT_EQ(log({reconciled(3, SeenIn::workspace)}).size(), 1u);
}

TEST_F(RegistrySummaryTest, ASerialNumberMissingFromAPassIsForgotten) {
    log({reconciled(1, SeenIn::registry)});
    // A pass without the serial number drops its summary. The same sighting is then new again and
    // is logged a second time, where an unbroken sequence would have stayed quiet.
    log({});
    EXPECT_TRUE(book.reconciliationDiagnostics.empty());
    EXPECT_EQ(log({reconciled(1, SeenIn::registry)}).size(), 1u);
}

} // namespace
} // namespace zelmar
