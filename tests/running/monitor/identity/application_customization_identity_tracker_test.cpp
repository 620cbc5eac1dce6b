/*
 * Checks how running applications get a customization identifier and an override, first through
 * the free functions and evidence types, then through the tracker itself. In the fixture, maps
 * keyed by path stand for the probes, counters and a vector for the monitor, and a manual clock
 * for time. Background work is split over two executors: full evidence is read on the inspection
 * executor and its outcome is applied on the main one. Nothing queued moves until a test runs an
 * executor or advances the clock, which lets a test interrupt work at a chosen stage.
 */
#include "running/monitor/identity/application_customization_identity_tracker.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/clocks/sleep.h"
#include "foundation/async/executors/manual_executor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>

namespace zelmar {
namespace {

// Bundles the two functions that overBundleEvidence takes, the initial one first. A test that asks
// for initial evidence alone can leave the second at its default.
struct TestBundleProbe {
    RunningApplicationIdentityProbe::BundleEvidence initialEvidence = {};
    RunningApplicationIdentityProbe::BundleEvidence evidence = {};
};

using namespace std::chrono_literals;
using Evidence = InspectedApplicationCustomizationEvidence;
using Identifier = ApplicationCustomizationIdentifier;
using Override = ApplicationCustomizationOverride;
using BundleInspection = ApplicationCustomizationInspection<std::string>;
using FileInspection = ApplicationCustomizationInspection<ApplicationCustomizationFileIdentity>;
using SigningInspection = ApplicationCustomizationInspection<ApplicationCustomizationSigningIdentity>;

const Url kMail = Url::fileURL("/Applications/Mail.app", DirectoryHint::isDirectory);
const Url kTool = Url::fileURL("/Applications/Tool.app", DirectoryHint::isDirectory);
// A fixed launch date. The tracker compares dates for equality with its cached entry, so tests
// express a relaunch as an offset from this one.
const WallDate kLaunched = WallDate(std::chrono::seconds(1'800'000'000));

// Two calls with the same arguments give equal identities, so tests can build one again to look up
// an entry instead of keeping the first.
RunningApplicationIdentity identity(platform::Pid pid, std::optional<std::string> bundleIdentifier = std::nullopt) {
    RunningApplicationIdentity made;
    made.bundleIdentifier = std::move(bundleIdentifier);
    made.processIdentifier = pid;
    return made;
}

// Evidence that names the path and rules out a bundle identifier and a file identity. The signing
// argument then decides the outcome: absent makes the evidence conclusive, while indeterminate
// leaves a stronger identity possible and makes the tracker start an inspection.
Evidence pathEvidence(const Url& url, SigningInspection signing = SigningInspection::absent()) {
    Evidence evidence;
    evidence.identifier = Identifier::filePath(url.path());
    evidence.bundleIdentifierInspection = BundleInspection::absent();
    evidence.fileIdentityInspection = FileInspection::absent();
    evidence.signingIdentityInspection = signing;
    return evidence;
}

// A custom-identifier cache whose reads finish at instants of a manual clock.
class FakeCustomAppIdentifiers final : public CustomAppIdentifierCacheAccess {
public:
    // The read state of one bundle path, shared by the fake cache, the tracker and the test. It
    // moves from unread to reading, then to completed, either directly or by way of timedOut when
    // givesUpAt is set.
    class Entry final : public CustomAppIdentifierEntry {
    public:
        Snapshot snapshot() const override {
            // The result is exposed in the completed state alone, so a reading or timed out entry
            // shows its state without a value even if a test has already filled in the result.
            return {state, state == State::completed ? std::optional(result) : std::nullopt};
        }
        // Passes a shared pointer to a static coroutine rather than using this after a suspension,
        // so the coroutine frame keeps the entry alive while it waits for the clock.
        Task<std::optional<CustomAppIdentifierReadResult>> finalResultIfStarted() override {
            return waitForResult(shared(), clock);
        }

        // Works for entries made by the cache's entry method, which sets self. The downcast is
        // valid because self is set from a pointer to this same type.
        std::shared_ptr<Entry> shared() { return std::static_pointer_cast<Entry>(self.lock()); }

        // Waits for the real end of a read, even one the cache has given up on. An unread entry
        // yields nothing at once, as no read is under way that could finish; a completed one
        // yields its result without waiting.
        static Task<std::optional<CustomAppIdentifierReadResult>> waitForResult(std::shared_ptr<Entry> entry,
                                                                                ManualClock* clock) {
            if (entry->state == State::unread) {
                co_return std::nullopt;
            }
            if (entry->state != State::completed) {
                // A timed out entry takes this path too. With givesUpAt at 1s and finishesAt at
                // 4s, a caller arriving at 1s resumes at 4s and turns timedOut into completed.
                co_await sleepUntil(*clock, entry->finishesAt);
                entry->state = State::completed;
            }
            co_return entry->result;
        }

        State state = State::unread;
        CustomAppIdentifierReadResult result;
        Instant finishesAt{};
        // The cache stops waiting for a read at this instant and calls it timed out.
        std::optional<Instant> givesUpAt;
        // Weak because the entry would otherwise own itself and not be freed when the cache and
        // the waiting coroutines let go of it.
        std::weak_ptr<CustomAppIdentifierEntry> self;
        ManualClock* clock = nullptr;
        // Counts reads that began, not requests: a caller that finds the entry already reading
        // waits for the same instant and leaves this unchanged.
        int reads = 0;
    };

    explicit FakeCustomAppIdentifiers(ManualClock& clock) : clock_(clock) {}

    // Standardizing the path first lets different spellings of one location share an entry, and so
    // share its read.
    std::shared_ptr<CustomAppIdentifierEntry> entryForRunningApplication(const Url& bundleURL) override {
        return entry(bundleURL.standardized().path());
    }

    // Reduces both URLs to a bundle location before looking up the entry. When they lead to no
    // bundle, a null entry is passed on and the read yields nothing without creating an entry.
    Task<std::optional<CustomAppIdentifierReadResult>>
    readRunningApplicationIdentifier(std::optional<Url> bundleURL, std::optional<Url> executableURL) override {
        const std::optional<Url> bundle = standardizedApplicationBundleURL(bundleURL, executableURL);
        return read(bundle ? entry(bundle->path()) : nullptr, &clock_);
    }

    // Creates the entry on first use and returns the same one afterwards, so a test can fetch it
    // before the tracker does and set its result or times. The default finish is one second after
    // creation, not after the read starts.
    std::shared_ptr<Entry> entry(const std::string& path) {
        std::shared_ptr<Entry>& found = entries_[path];
        if (!found) {
            found = std::make_shared<Entry>();
            found->self = found;
            found->clock = &clock_;
            found->finishesAt = clock_.now() + 1s;
        }
        return found;
    }

private:
    // Static, with the clock passed in, so that the suspended frame holds the entry and the clock
    // rather than the cache object.
    static Task<std::optional<CustomAppIdentifierReadResult>> read(std::shared_ptr<Entry> entry, ManualClock* clock) {
        if (!entry) {
            co_return std::nullopt;
        }
        // The first caller moves the entry on and is counted. This has to come before the waits
        // below, which both test for the reading state.
        if (entry->state == Entry::State::unread) {
            entry->state = Entry::State::reading;
            ++entry->reads;
        }
        // Giving up takes precedence over finishing. The caller gets nothing at givesUpAt, while
        // finishesAt stays in place for finalResultIfStarted to wait on.
        if (entry->state == Entry::State::reading && entry->givesUpAt) {
            co_await sleepUntil(*clock, *entry->givesUpAt);
            entry->state = Entry::State::timedOut;
            co_return std::nullopt;
        }
        if (entry->state == Entry::State::reading) {
            co_await sleepUntil(*clock, entry->finishesAt);
            entry->state = Entry::State::completed;
        }
        co_return entry->result;
    }

    ManualClock& clock_;
    std::map<std::string, std::shared_ptr<Entry>> entries_;
};

// Gives each test a tracker wired to the fixture's own state. The probes and hooks capture the
// fixture by pointer, so a test changes what the tracker sees by editing a map or a flag, even
// after construction.
class ApplicationCustomizationIdentityTrackerTest : public ::testing::Test {
protected:
    ApplicationCustomizationIdentityTrackerTest() {
        tracker = std::make_unique<ApplicationCustomizationIdentityTracker>(main, inspection, customAppIdentifiers,
                                                                            probe(), hooks());
    }

    // Builds probes that look up the standardized path in two separate maps, so the initial and
    // the full evidence for one location can disagree. A path with no entry yields no evidence.
    RunningApplicationIdentityProbe probe() {
        RunningApplicationIdentityProbe made;
        made.sourceURL = [](const Url& url) { return url.standardized(); };
        made.initialEvidence = [this](const Url& url) -> std::optional<Evidence> {
            // Counted before the lookup, so a probe that finds nothing counts as well. A tracker
            // answer that leaves this number unchanged came without probing.
            ++initialProbes;
            const auto found = initialEvidence.find(url.path());
            return found == initialEvidence.end() ? std::nullopt : std::optional(found->second);
        };
        made.evidence = [this](const Url& url) -> std::optional<Evidence> {
            ++fullProbes;
            const auto found = fullEvidence.find(url.path());
            return found == fullEvidence.end() ? std::nullopt : std::optional(found->second);
        };
        // Takes whatever the new evidence names and ignores the previous identifier, which keeps
        // the rules for weighing identities out of the tracker tests.
        made.refined = [](const Identifier&, const Evidence& evidence) { return evidence.identifier; };
        return made;
    }

    // Connects the tracker to the fixture in place of a monitor. Refresh requests are merely
    // counted, so a test that wants another pass has to ask for the identifier again itself.
    ApplicationCustomizationIdentityHooks hooks() {
        ApplicationCustomizationIdentityHooks made;
        made.isMonitoring = [this] { return monitoring; };
        made.scheduleRefresh = [this] { ++refreshes; };
        made.applications = [this]() -> const std::vector<RunningApplicationDescriptor>& { return applications; };
        // Replaces the whole list and counts the replacement, so several applications updated
        // together count once.
        made.assignApplications = [this](std::vector<RunningApplicationDescriptor> list) {
            applications = std::move(list);
            ++assignments;
        };
        return made;
    }

    // Asks with no executable URL, so the location comes from the bundle argument alone. An
    // explicit nullopt for the date differs from leaving it out, which means kLaunched.
    std::optional<Identifier> identifierOf(const RunningApplicationIdentity& id, const std::optional<Url>& bundle,
                                           std::optional<WallDate> launched = kLaunched) {
        return tracker->applicationCustomizationIdentifierForApplication(id, bundle, std::nullopt, launched);
    }

    // Adds an application that starts with a pending override, so an untouched one can be told
    // from one that was resolved or fell back. Process identifiers follow the list size: the first
    // is 100, the second 101.
    void publish(std::optional<Url> bundleURL, std::optional<Url> executableURL) {
        RunningApplicationDescriptor descriptor;
        descriptor.id = identity(static_cast<platform::Pid>(100 + applications.size()));
        descriptor.localizedName = "App";
        descriptor.bundleURL = std::move(bundleURL);
        descriptor.executableURL = std::move(executableURL);
        descriptor.applicationCustomizationOverride = Override::pending();
        applications.push_back(descriptor);
    }

    // The order matters: the first executor reads the full evidence and thereby queues the outcome
    // on main. Run the other way round, that outcome would still be waiting when the test looks.
    void runInspections() {
        inspection.runUntilIdle();
        main.runUntilIdle();
    }

    ManualExecutor main;
    ManualExecutor inspection{"inspection"};
    ManualClock clock;
    std::shared_ptr<FakeCustomAppIdentifiers> customAppIdentifiers = std::make_shared<FakeCustomAppIdentifiers>(clock);
    std::map<std::string, Evidence> initialEvidence;
    std::map<std::string, Evidence> fullEvidence;
    int initialProbes = 0;
    int fullProbes = 0;
    bool monitoring = true;
    int refreshes = 0;
    int assignments = 0;
    std::vector<RunningApplicationDescriptor> applications;
    // Declared last so that it is destroyed first, while the executors, maps and counters that its
    // probes and hooks refer to still exist.
    std::unique_ptr<ApplicationCustomizationIdentityTracker> tracker;
};

// A given bundle wins even when the executable lies elsewhere. Otherwise the enclosing application
// folder is used, with its extension matched regardless of case, and an executable outside such a
// folder is returned itself.
TEST(ResolveApplicationBundleURL, PrefersTheBundleThenTheEnclosingApplicationFolder) {
    struct Case {
        const char* name;
        std::optional<Url> bundle;
        std::optional<Url> executable;
        std::optional<Url> expected;
    };
    const Url odd = Url::fileURL("/opt/tools/../bin/tool", DirectoryHint::notDirectory);
    const Case cases[] = {
        {"bundle given", kMail, Url::fileURL("/elsewhere/tool", DirectoryHint::notDirectory), kMail},
        {"executable in a capitalized bundle", std::nullopt,
         Url::fileURL("/Apps/Big.APP/Contents/MacOS/big", DirectoryHint::notDirectory),
         Url::fileURL("/Apps/Big.APP/", DirectoryHint::isDirectory)},
        {"executable in no bundle", std::nullopt, odd, odd},
        {"neither", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Url> resolved = resolveApplicationBundleURL(c.bundle, c.executable);
        // Stops the test on a mismatch, because the comparison below reads the expected value
        // whenever a URL was resolved.
        ASSERT_EQ(resolved.has_value(), c.expected.has_value());
        if (resolved) {
            EXPECT_EQ(resolved->path(), c.expected->path());
        }
    }
}

// The table follows an order of strength: bundle identifier, signed code, document, path. Evidence
// is conclusive when the stronger kinds have been ruled out, not merely left unknown, so a single
// indeterminate inspection above the named kind is enough to keep it open.
TEST(InspectedApplicationCustomizationEvidence, ConclusiveOnlyWhenNothingStrongerCanBeFound) {
    struct Case {
        const char* name;
        Evidence evidence;
        bool conclusive;
    };
    Evidence bundle;
    bundle.identifier = Identifier::bundleIdentifier("com.example.mail");
    bundle.bundleIdentifierInspection = BundleInspection::identified("com.example.mail");
    Evidence bundleUnknown = bundle;
    bundleUnknown.bundleIdentifierInspection = BundleInspection::indeterminate();
    // The signing and file inspections stay at their defaults here. They do not matter, since the
    // identifier is already signed code and a bundle identifier is ruled out.
    Evidence signedCode;
    signedCode.identifier = Identifier::signedCode("TEAM", "com.example.signed");
    signedCode.bundleIdentifierInspection = BundleInspection::absent();
    Evidence document;
    document.identifier = Identifier::document("VOLUME", 7);
    document.bundleIdentifierInspection = BundleInspection::absent();
    document.signingIdentityInspection = SigningInspection::absent();
    // The signature was found, yet the identifier still names the document. A stronger identity is
    // therefore available and the evidence is not final.
    Evidence documentSigned = document;
    documentSigned.signingIdentityInspection = SigningInspection::identified({"TEAM", "com.example.signed"});
    Evidence fileIdentityUnknown = pathEvidence(kTool);
    fileIdentityUnknown.fileIdentityInspection = FileInspection::indeterminate();
    const Case cases[] = {
        {"bundle identifier identified", bundle, true},
        {"bundle identifier unknown", bundleUnknown, false},
        {"signed code without bundle identifier", signedCode, true},
        {"document without bundle identifier or signature", document, true},
        {"document of signed code", documentSigned, false},
        {"path with nothing else", pathEvidence(kTool), true},
        {"path with unknown signature", pathEvidence(kTool, SigningInspection::indeterminate()), false},
        {"path with unknown file identity", fileIdentityUnknown, false},
        {"no identifier", Evidence{}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.evidence.isConclusive(), c.conclusive);
    }
}

// Covers the conversion from bundle evidence, whose inspection holds a whole identifier, to
// tracker evidence, whose inspection holds the plain string.
TEST(RunningApplicationIdentityProbe, BundleProbeNamesItsBundleIdentifierAsInspected) {
    TestBundleProbe bundles{[](const Url& url) -> std::optional<ApplicationCustomizationIdentityEvidence> {
        using Probed = ApplicationCustomizationIdentityEvidence;
        if (url.path() == "/Applications/Mail.app") {
            const Identifier mail = Identifier::bundleIdentifier("com.example.mail");
            return Probed{mail, Probed::BundleIdentifierInspection::identified(mail)};
        }
        if (url.path() == "/Applications/Bare.app") {
            return Probed{std::nullopt, Probed::BundleIdentifierInspection::absent()};
        }
        return std::nullopt;
    }};
    const RunningApplicationIdentityProbe probe = RunningApplicationIdentityProbe::overBundleEvidence(
        bundles.initialEvidence, bundles.evidence,
        [](const std::string& path) { return path == "/Links/Mail.app" ? "/Applications/Mail.app" : path; });

    // The resolver matches the exact path /Links/Mail.app, so the dot segment has to be removed
    // before it is called. The link then leads to /Applications/Mail.app, the path the bundle
    // probe knows.
    const Url source = probe.sourceURL(Url::fileURL("/Links/./Mail.app", DirectoryHint::isDirectory));
    EXPECT_EQ(source.path(), "/Applications/Mail.app");
    const std::optional<Evidence> named = probe.initialEvidence(source);
    ASSERT_TRUE(named);
    EXPECT_EQ(named->bundleIdentifierInspection, BundleInspection::identified("com.example.mail"));
    EXPECT_TRUE(named->isConclusive());

    const std::optional<Evidence> bare =
        probe.initialEvidence(Url::fileURL("/Applications/Bare.app", DirectoryHint::isDirectory));
    // Evidence without an identifier is not the same as no evidence. This bundle was inspected and
    // has no bundle identifier, whereas the unknown path below yields nullopt.
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->identifier, std::nullopt);
    EXPECT_TRUE(bare->bundleIdentifierInspection.isAbsent());
    EXPECT_EQ(probe.initialEvidence(Url::fileURL("/nowhere", DirectoryHint::notDirectory)), std::nullopt);
}

// The two functions give different answers for one URL, the path from the initial one and signed
// code from the full one, so the result shows which of them was called.
TEST(RunningApplicationIdentityProbe, BundleProbeRunsTheFullInspectionAndKeepsAStrongerIdentityItCouldNotRuleOut) {
    using Probed = ApplicationCustomizationIdentityEvidence;
    const Identifier signedCode = Identifier::signedCode("TEAM123", "com.example.tool");
    const Identifier path = Identifier::filePath("/Applications/Tool.app");
    TestBundleProbe bundles;
    bundles.initialEvidence = [&](const Url&) -> std::optional<Probed> {
        return Probed{path, Probed::BundleIdentifierInspection::absent()};
    };
    bundles.evidence = [&](const Url&) -> std::optional<Probed> {
        return Probed{signedCode,
                      Probed::BundleIdentifierInspection::absent(),
                      {},
                      Probed::SigningIdentityInspection::identified({"TEAM123", "com.example.tool"})};
    };
    const RunningApplicationIdentityProbe probe = RunningApplicationIdentityProbe::overBundleEvidence(
        bundles.initialEvidence, bundles.evidence, [](const std::string& p) { return p; });
    const Url url = Url::fileURL("/Applications/Tool.app", DirectoryHint::isDirectory);

    const std::optional<Evidence> full = probe.evidence(url);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->identifier, signedCode);
    EXPECT_TRUE(full->signingIdentityInspection.isIdentified());
    // Signed code is stronger than a path and replaces it, the opposite of the case below, where
    // the new evidence is weaker than what is already known.
    EXPECT_EQ(probe.refined(path, *full), signedCode);

    // An unreadable Info.plist cannot demote a known bundle identifier to the path.
    Evidence open = *probe.initialEvidence(url);
    open.bundleIdentifierInspection = BundleInspection::indeterminate();
    EXPECT_EQ(probe.refined(Identifier::bundleIdentifier("com.example.tool"), open),
              Identifier::bundleIdentifier("com.example.tool"));
}

// A bundle identifier carried by the identity is normalized and used directly: spaces and the
// newline go, and MAIL becomes mail. The location is not needed, so the probe count stays at 0.
TEST_F(ApplicationCustomizationIdentityTrackerTest, BundleIdentifierIsTrimmedAndLowercasedWithoutProbing) {
    EXPECT_EQ(identifierOf(identity(1, "  Com.Example.MAIL\n"), kMail),
              Identifier::bundleIdentifier("com.example.mail"));
    EXPECT_EQ(initialProbes, 0);

    initialEvidence[kTool.path()] = pathEvidence(kTool);
    // Nothing is left after trimming, so the blank value counts as missing and the location is
    // probed as if no bundle identifier had been given.
    EXPECT_EQ(identifierOf(identity(2, " \n\t"), kTool), Identifier::filePath(kTool.path()));
    EXPECT_EQ(initialProbes, 1);
}

TEST_F(ApplicationCustomizationIdentityTrackerTest, NoLocationOrNoIdentifierGivesNothingAndCachesNothing) {
    EXPECT_EQ(identifierOf(identity(1), std::nullopt), std::nullopt);
    // Empty evidence is inconclusive by the table above, but with no identifier to store, neither
    // a cache entry nor an inspection follows from it.
    initialEvidence[kTool.path()] = Evidence{};
    EXPECT_EQ(identifierOf(identity(1), kTool), std::nullopt);
    EXPECT_TRUE(tracker->applicationCustomizationIdentifiersByIdentity().empty());
    EXPECT_EQ(tracker->inspectionTaskCount(), 0u);
}

// A cached entry answers only while both its location and its launch date match the question. The
// probe count shows each miss: it stays at 1 for the repeated question, then goes to 2, 3 and 4 as
// the date or the location changes.
TEST_F(ApplicationCustomizationIdentityTrackerTest, IdentifierIsComputedOncePerLocationAndLaunchDate) {
    initialEvidence[kTool.path()] = pathEvidence(kTool);
    initialEvidence[kMail.path()] = pathEvidence(kMail);
    ASSERT_EQ(identifierOf(identity(1), kTool), Identifier::filePath(kTool.path()));
    EXPECT_EQ(identifierOf(identity(1), kTool), Identifier::filePath(kTool.path()));
    EXPECT_EQ(initialProbes, 1);

    // Replaced and relaunched: a new launch date asks again.
    initialEvidence[kTool.path()] = pathEvidence(Url::fileURL("/Applications/Tool 2.app", DirectoryHint::isDirectory));
    EXPECT_EQ(identifierOf(identity(1), kTool, kLaunched + 60s), Identifier::filePath("/Applications/Tool 2.app"));
    EXPECT_EQ(initialProbes, 2);
    // Moved: another location asks again.
    EXPECT_EQ(identifierOf(identity(1), kMail, kLaunched + 60s), Identifier::filePath(kMail.path()));
    EXPECT_EQ(initialProbes, 3);
    // A date that goes missing is another launch too.
    identifierOf(identity(1), kMail, std::nullopt);
    EXPECT_EQ(initialProbes, 4);
}

// Follows one identifier through both stages. The caller gets the weaker path at once, and the
// full inspection later replaces it in the cache and asks for a refresh so that the list can pick
// it up.
TEST_F(ApplicationCustomizationIdentityTrackerTest, InconclusiveEvidenceIsRefinedInTheBackgroundAndRefreshed) {
    initialEvidence[kTool.path()] = pathEvidence(kTool, SigningInspection::indeterminate());
    Evidence full;
    full.identifier = Identifier::signedCode("TEAM", "com.example.tool");
    fullEvidence[kTool.path()] = full;

    EXPECT_EQ(identifierOf(identity(1), kTool), Identifier::filePath(kTool.path()));
    EXPECT_TRUE(tracker->hasInspectionTask(identity(1)));
    // The task is registered but its executor has not run, so asking for an identifier does not
    // itself pay for the full probe.
    EXPECT_EQ(fullProbes, 0);

    runInspections();
    EXPECT_EQ(fullProbes, 1);
    EXPECT_FALSE(tracker->hasInspectionTask(identity(1)));
    EXPECT_EQ(refreshes, 1);
    const ApplicationCustomizationIdentifierCacheEntry& entry =
        tracker->applicationCustomizationIdentifiersByIdentity().at(identity(1));
    EXPECT_EQ(entry.identifier, Identifier::signedCode("TEAM", "com.example.tool"));
    // The entry keeps the location it was computed for, which is what later questions and arriving
    // evidence are compared with.
    EXPECT_EQ(entry.inputURL, kTool);
    // The next pass gets the refined identifier from the cache.
    EXPECT_EQ(identifierOf(identity(1), kTool), Identifier::signedCode("TEAM", "com.example.tool"));
    EXPECT_EQ(initialProbes, 1);
}

// The full evidence settles the open signature but names the same path. The task still has to be
// cleared, while a refresh would only repeat what the list already shows.
TEST_F(ApplicationCustomizationIdentityTrackerTest, RefinementToTheSameIdentifierChangesNothing) {
    initialEvidence[kTool.path()] = pathEvidence(kTool, SigningInspection::indeterminate());
    fullEvidence[kTool.path()] = pathEvidence(kTool);
    identifierOf(identity(1), kTool);
    runInspections();
    EXPECT_EQ(refreshes, 0);
    EXPECT_FALSE(tracker->hasInspectionTask(identity(1)));
    EXPECT_EQ(tracker->applicationCustomizationIdentifiersByIdentity().at(identity(1)).identifier,
              Identifier::filePath(kTool.path()));
}

TEST_F(ApplicationCustomizationIdentityTrackerTest, ConclusiveEvidenceStartsNoInspection) {
    initialEvidence[kTool.path()] = pathEvidence(kTool);
    identifierOf(identity(1), kTool);
    EXPECT_EQ(tracker->inspectionTaskCount(), 0u);
    runInspections();
    EXPECT_EQ(fullProbes, 0);
}

// Covers an inspection whose outcome arrives too late, with the interruption placed either before
// the task runs or between its two executors. The expected outcome is the same throughout: no
// refresh and no refined identifier.
TEST_F(ApplicationCustomizationIdentityTrackerTest, InspectionOutlivedByItsEntryChangesNothing) {
    struct Case {
        const char* name;
        std::function<void(ApplicationCustomizationIdentityTracker&, bool&)> interrupt;
        // Whether the full evidence is still read (the task had begun before the interruption).
        bool runsInspectionFirst;
    };
    const Case cases[] = {
        {"identity left", [](auto& t, bool&) { t.forgetIdentity(identity(1)); }, false},
        {"identity not kept by a pass",
         [](auto& t, bool&) {
             t.cancelInspectionTasksExcept({identity(2)});
             t.keepIdentifiersOf({identity(2)});
         },
         false},
        {"monitor stopped", [](auto& t, bool&) { t.stop(); }, true},
        {"not monitoring", [](auto&, bool& monitoring) { monitoring = false; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        initialEvidence[kTool.path()] = pathEvidence(kTool, SigningInspection::indeterminate());
        Evidence full;
        full.identifier = Identifier::signedCode("TEAM", "com.example.tool");
        fullEvidence[kTool.path()] = full;
        refreshes = 0;
        monitoring = true;
        // Each case gets its own tracker, since a stopped or emptied one would affect the next.
        // The probes and hooks are still the fixture's, which is why the refresh count and the
        // monitoring flag are reset above.
        ApplicationCustomizationIdentityTracker fresh(main, inspection, customAppIdentifiers, probe(), hooks());
        fresh.applicationCustomizationIdentifierForApplication(identity(1), kTool, std::nullopt, kLaunched);
        // Brings the task to the point where the full evidence has been read and its outcome waits
        // on main. The interruption then has to stop the outcome from being applied, not just the
        // inspection from starting.
        if (c.runsInspectionFirst) {
            inspection.runUntilIdle();
        }
        c.interrupt(fresh, monitoring);
        runInspections();
        EXPECT_EQ(refreshes, 0);
        const auto& entries = fresh.applicationCustomizationIdentifiersByIdentity();
        // Forgetting an identity removes its entry, while turning monitoring off does not, so both
        // a missing entry and one that still names the path are accepted.
        EXPECT_TRUE(!entries.contains(identity(1)) ||
                    entries.at(identity(1)).identifier == Identifier::filePath(kTool.path()));
    }
}

TEST_F(ApplicationCustomizationIdentityTrackerTest, CachedIdentifiersGoWithTheirIdentities) {
    initialEvidence[kTool.path()] = pathEvidence(kTool, SigningInspection::indeterminate());
    // The three identities share a location but not an entry: each is probed and inspected on its
    // own, which makes three probes and three tasks.
    for (platform::Pid pid : {1, 2, 3}) {
        identifierOf(identity(pid), kTool);
    }
    ASSERT_EQ(tracker->inspectionTaskCount(), 3u);

    // Tasks and cached identifiers are dropped by separate calls that both take the identities to
    // keep. Identity 3 is in neither set, so it loses its task and its entry.
    tracker->cancelInspectionTasksExcept({identity(1), identity(2)});
    tracker->keepIdentifiersOf({identity(1), identity(2)});
    EXPECT_FALSE(tracker->applicationCustomizationIdentifiersByIdentity().contains(identity(3)));
    EXPECT_FALSE(tracker->hasInspectionTask(identity(3)));

    // Forgetting a single identity covers both at once, so the entries and the tasks each go from
    // two to one.
    tracker->forgetIdentity(identity(2));
    EXPECT_EQ(tracker->applicationCustomizationIdentifiersByIdentity().size(), 1u);
    EXPECT_EQ(tracker->inspectionTaskCount(), 1u);

    tracker->forgetAllIdentities();
    EXPECT_TRUE(tracker->applicationCustomizationIdentifiersByIdentity().empty());
    EXPECT_EQ(tracker->inspectionTaskCount(), 0u);
    // Asked again, the identity is computed afresh.
    identifierOf(identity(1), kTool);
    // Three probes came from the loop and the fourth from this question, which shows that the
    // entry of identity 1 was really gone.
    EXPECT_EQ(initialProbes, 4);
}

// Hands evidence to the tracker directly, without running the queued inspection, to control the
// location and launch date it claims to be for.
TEST_F(ApplicationCustomizationIdentityTrackerTest, EvidenceForASupersededEntryIsIgnored) {
    initialEvidence[kTool.path()] = pathEvidence(kTool, SigningInspection::indeterminate());
    identifierOf(identity(1), kTool);
    Evidence full;
    full.identifier = Identifier::signedCode("TEAM", "com.example.tool");

    // The first call has the right location but a later launch, the second the right launch but
    // another location. One mismatch is enough to ignore the evidence, and the task of the current
    // entry stays registered.
    tracker->applyInspectedCustomizationEvidence(full, identity(1), kTool, kLaunched + 1s);
    tracker->applyInspectedCustomizationEvidence(full, identity(1), kMail, kLaunched);
    EXPECT_EQ(refreshes, 0);
    EXPECT_TRUE(tracker->hasInspectionTask(identity(1)));

    tracker->applyInspectedCustomizationEvidence(full, identity(1), kTool, kLaunched);
    EXPECT_EQ(refreshes, 1);
}

// The inspection is still queued when its tracker is destroyed. Running the executors afterwards
// must neither reach the tracker nor call its hooks.
TEST_F(ApplicationCustomizationIdentityTrackerTest, DestroyedTrackerLeavesItsInspectionHarmless) {
    initialEvidence[kTool.path()] = pathEvidence(kTool, SigningInspection::indeterminate());
    identifierOf(identity(1), kTool);
    tracker.reset();
    runInspections();
    EXPECT_EQ(refreshes, 0);
}

TEST_F(ApplicationCustomizationIdentityTrackerTest, OverrideIsPendingWhileReadingThenResolvedInPlace) {
    publish(kMail, std::nullopt);
    // This application has no bundle URL, but its executable lies inside Mail.app. It resolves to
    // the same bundle as the first one, so a single read has to update both.
    publish(std::nullopt, Url::fileURL("/Applications/Mail.app/Contents/MacOS/Mail", DirectoryHint::notDirectory));
    publish(kTool, std::nullopt);
    // Fetching the entry here creates it at the current instant, so its read finishes one second
    // later, when the clock is advanced below.
    customAppIdentifiers->entry(kMail.path())->result.identifier = "custom.mail";

    EXPECT_EQ(tracker->applicationCustomizationOverrideForApplication(kMail, std::nullopt), Override::pending());
    EXPECT_EQ(tracker->applicationCustomizationOverrideForApplication(kMail, std::nullopt), Override::pending());
    // The second question found the first one's task for this bundle and joined it. Without that,
    // each pass during a slow read would add another task.
    EXPECT_EQ(tracker->customAppIdentifierTaskCount(), 1u);

    clock.advance(1s, main);
    EXPECT_EQ(applications[0].applicationCustomizationOverride, Override::resolved("custom.mail"));
    EXPECT_EQ(applications[1].applicationCustomizationOverride, Override::resolved("custom.mail"));
    EXPECT_EQ(applications[2].applicationCustomizationOverride, Override::pending());
    // Two applications changed in one replacement of the list. The override is written into the
    // existing list, so no refresh is requested either, as the last check of this group shows.
    EXPECT_EQ(assignments, 1);
    EXPECT_EQ(customAppIdentifiers->entry(kMail.path())->reads, 1);
    EXPECT_EQ(tracker->customAppIdentifierTaskCount(), 0u);
    EXPECT_EQ(refreshes, 0);

    // Settled: answered at once, no new task.
    EXPECT_EQ(tracker->applicationCustomizationOverrideForApplication(kMail, std::nullopt),
              Override::resolved("custom.mail"));
    EXPECT_EQ(tracker->customAppIdentifierTaskCount(), 0u);
}

// Separates giving up at 1s from finishing at 4s. In between the application shows the fallback,
// and the tracker keeps waiting for the late result.
TEST_F(ApplicationCustomizationIdentityTrackerTest, TimedOutReadFallsBackUntilItsResultArrives) {
    publish(kMail, std::nullopt);
    const auto entry = customAppIdentifiers->entry(kMail.path());
    entry->givesUpAt = clock.now() + 1s;
    entry->finishesAt = clock.now() + 4s;

    EXPECT_EQ(tracker->applicationCustomizationOverrideForApplication(kMail, std::nullopt), Override::pending());
    clock.advance(1s, main);
    EXPECT_EQ(applications[0].applicationCustomizationOverride, Override::fallback());
    // Asking again after the timeout keeps the fallback. Going back to pending would hide an
    // application that has already been given a usable answer.
    EXPECT_EQ(tracker->applicationCustomizationOverrideForApplication(kMail, std::nullopt), Override::fallback());

    // One second plus three reaches 4s, where the read ends. Its result was left at its default
    // without an identifier, so the override is resolved but names none, which differs from the
    // fallback.
    clock.advance(3s, main);
    EXPECT_EQ(applications[0].applicationCustomizationOverride, Override::resolved());
    EXPECT_EQ(tracker->customAppIdentifierTaskCount(), 0u);
}

// A custom identifier is read from a bundle. With none around the executable there is nothing to
// wait for, so the answer is the fallback at once rather than pending.
TEST_F(ApplicationCustomizationIdentityTrackerTest, ExecutableOutsideABundleFallsBack) {
    EXPECT_EQ(tracker->applicationCustomizationOverrideForApplication(
                  std::nullopt, Url::fileURL("/usr/bin/tool", DirectoryHint::notDirectory)),
              Override::fallback());
    EXPECT_EQ(tracker->customAppIdentifierTaskCount(), 0u);
}

TEST_F(ApplicationCustomizationIdentityTrackerTest, WithoutACacheNoReadCanStart) {
    // A null cache is a supported argument. Even a proper bundle then gets the fallback, because a
    // pending override would have no read to end it.
    ApplicationCustomizationIdentityTracker uncached(main, inspection, nullptr, probe(), hooks());
    EXPECT_EQ(uncached.applicationCustomizationOverrideForApplication(kMail, std::nullopt), Override::fallback());
    EXPECT_EQ(uncached.customAppIdentifierTaskCount(), 0u);
}

TEST_F(ApplicationCustomizationIdentityTrackerTest, StopCancelsReadsAndTheirUpdates) {
    publish(kMail, std::nullopt);
    tracker->applicationCustomizationOverrideForApplication(kMail, std::nullopt);
    // Lets the queued read begin and suspend on the clock, so the stop below meets a read under
    // way and not one that has yet to start.
    main.runUntilIdle();
    tracker->stop();
    EXPECT_EQ(tracker->customAppIdentifierTaskCount(), 0u);
    // Reaches the instant at which the read would have finished. The override stays pending and
    // the list is not assigned, so the cancelled task did not deliver a result.
    clock.advance(1s, main);
    EXPECT_EQ(applications[0].applicationCustomizationOverride, Override::pending());
    EXPECT_EQ(assignments, 0);
}

TEST_F(ApplicationCustomizationIdentityTrackerTest, OverrideIsAppliedOnlyWhenTheListChanges) {
    publish(kMail, std::nullopt);
    // The dot segment makes this URL differ from the published one as text. The override still
    // reaches the application, because locations are compared in standardized form.
    tracker->applyApplicationCustomizationOverride(
        Override::resolved("x"), Url::fileURL("/Applications/./Mail.app", DirectoryHint::isDirectory));
    EXPECT_EQ(applications[0].applicationCustomizationOverride, Override::resolved("x"));
    // The application already has this override, so the list is left alone and the count stays at
    // 1. Assigning an equal list would announce a change that did not happen.
    tracker->applyApplicationCustomizationOverride(Override::resolved("x"), kMail);
    EXPECT_EQ(assignments, 1);
}

} // namespace
} // namespace zelmar
