/*
 * Drives PaletteTemplateExporter from a request to a written file, with an executor run by hand, a
 * manual clock, and fakes for the panels, alerts and file services. A request prepares a document
 * that takes one second of manual time, then a save panel opens, and the test's answer to it leads
 * to the write, the hidden extension and the export callback. The fakes record into lists and
 * counters that the tests read after draining the executor. Because the tests decide when the
 * executor runs and the clock moves, they can replace, stop or release an export at a chosen
 * point.
 */
#include "editor/templates/palette_template_exporter.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/clocks/sleep.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/logging/log_sink.h"

#include "support/editor/palette_template_values.h"

#include <gtest/gtest.h>

namespace zelmar::editor {
namespace {

// The sleep in documentLater and the advance in pass() share this value, so one pass() is enough
// to finish a preparation.
constexpr Duration kDelay = std::chrono::seconds(1);

using test_support::namedTemplate;

// Save panels the test answers.
class ScriptedPanels final : public platform::FilePanels {
public:
    class Panel final : public platform::FilePanel {
    public:
        // Only marks the panel closed and leaves the completion uncalled, so a completion runs
        // only through answer().
        void cancel() override { open = false; }
        bool isOpen() const override { return open; }
        bool open = true;
    };

    Expected<std::shared_ptr<platform::FilePanel>, Error> beginOpenPanel(platform::OpenPanelOptions,
                                                                         platform::FilePanelCompletion) override {
        return unexpected(Error::cancelled());
    }
    Expected<std::shared_ptr<platform::FilePanel>, Error> beginSavePanel(platform::SavePanelOptions options,
                                                                         platform::FilePanelCompletion done) override {
        shown.push_back(options);
        completion = std::move(done);
        // The fake keeps its own reference beside the one it returns, so answer() can close the
        // same panel the exporter holds.
        panel = std::make_shared<Panel>();
        return std::shared_ptr<platform::FilePanel>(panel);
    }
    // Needs a save panel to have been shown, since panel is null until beginSavePanel runs.
    // Passing nullopt delivers a default result, which plays the part of a cancelled save.
    void answer(std::optional<Url> url) {
        panel->open = false;
        // Emptied before the call, so a completion that begins another save panel can store a new
        // completion without this function wiping it afterwards.
        auto done = std::exchange(completion, nullptr);
        done(url ? platform::FilePanelResult{platform::kModalResponseOK, {*url}} : platform::FilePanelResult{});
    }

    std::vector<platform::SavePanelOptions> shown;
    platform::FilePanelCompletion completion;
    std::shared_ptr<Panel> panel;
};

// Alerts the test reads; each is answered at once.
class RecordingAlerts final : public platform::Alerts {
public:
    platform::ModalResponse runModal(const platform::Alert& alert) override {
        shown.push_back(alert);
        return platform::kAlertFirstButtonReturn;
    }
    void beginSheet(const platform::Alert& alert, platform::WindowNumber,
                    std::function<void(platform::ModalResponse)> completion) override {
        shown.push_back(alert);
        completion(platform::kAlertFirstButtonReturn);
    }
    // Both ways of showing an alert add to this list, so a count taken from it holds whichever of
    // the two the exporter uses.
    std::vector<platform::Alert> shown;
};

// The templates come by value because a coroutine keeps its parameters in its frame, while a
// reference could dangle during the sleep. The clock is only pointed at and has to outlive the
// task.
Task<Expected<PaletteTemplateDocument, Error>> documentLater(Clock* clock, std::vector<PaletteTemplate> templates) {
    co_await sleepFor(*clock, kDelay);
    co_return PaletteTemplateDocument{PaletteTemplateArchive{1, std::move(templates), {}}};
}

class PaletteTemplateExporterTest : public ::testing::Test {
protected:
    // Wires the services to the fixture's fields. The lambdas read the failure flags when they are
    // called, so a test can change writeFails or hideFails between two exports of the same
    // exporter.
    PaletteTemplateExporterTest() {
        PaletteTemplateExporter::Services services;
        services.main = &main;
        services.makeTemplate = [](const PaletteConfiguration& palette) {
            return namedTemplate(palette.name.empty() ? "Palette" : palette.name);
        };
        services.makeDocument = [this](std::vector<PaletteTemplate> templates) {
            // Counted on the call, before the task sleeps, so a preparation that is cancelled
            // later is still included.
            ++preparations;
            return documentLater(&clock, std::move(templates));
        };
        services.panels = panels;
        services.write = [this](const PaletteTemplateDocument& document, const Url& url) -> Expected<void, Error> {
            if (writeFails) {
                return unexpected(Error::posix(ENOSPC, "The disk is full."));
            }
            // Pairs the path with the number of templates, which lets a test tell which request's
            // document reached the disk.
            written.emplace_back(url.path(), document.archive.templates.size());
            return {};
        };
        services.hideExtension = [this](const Url&) -> Expected<void, Error> {
            if (hideFails) {
                return unexpected(Error::posix(ENOTSUP, "Attributes are not supported."));
            }
            ++hidden;
            return {};
        };
        services.alerts = alerts;
        exporter = PaletteTemplateExporter::create(services, [this] { ++exports; });
    }
    // The first run brings a preparation to its sleep, the advance makes that sleep due, and the
    // second run resumes it up to the save panel. Advancing first would leave a sleep that begins
    // afterwards still waiting for its full second.
    void pass() {
        main.runUntilIdle();
        clock.advance(kDelay);
        main.runUntilIdle();
    }
    // Gives each request a fresh id, so two requests for the same names still count as different
    // ones.
    PaletteTemplateExportRequest templates(std::vector<std::string> names) {
        std::vector<PaletteTemplate> made;
        for (std::string& name : names) {
            made.push_back(namedTemplate(std::move(name)));
        }
        return {Uuid::random(), made};
    }

    // The executor and the clock are declared before the exporter, so they are destroyed after it,
    // and the pointers handed out to them stay valid that long.
    ManualExecutor main;
    ManualClock clock;
    LogCapture logs;
    std::shared_ptr<ScriptedPanels> panels = std::make_shared<ScriptedPanels>();
    std::shared_ptr<RecordingAlerts> alerts = std::make_shared<RecordingAlerts>();
    std::shared_ptr<PaletteTemplateExporter> exporter;
    std::vector<std::pair<std::string, std::size_t>> written;
    bool writeFails = false;
    bool hideFails = false;
    int preparations = 0;
    int hidden = 0;
    int exports = 0;
};

// Follows the state without an exporter: begin claims a request id, present accepts a document
// only when its id matches the current request's, and finish clears the state for the id it is
// given.
TEST(PaletteTemplateExportState, ServesOneRequestAndClearsOnlyTheOneItServes) {
    PaletteTemplateExportState state;
    std::optional<PaletteTemplateExportRequest> request = PaletteTemplateExportRequest{Uuid::random(), {}};
    const Uuid first = request->id;
    EXPECT_TRUE(state.begin(first));
    // The two ids differ, as they would if another request had replaced this one during the
    // preparation, so the document is refused and the state can still take the right one below.
    EXPECT_FALSE(state.present(PaletteTemplateDocument{}, first, Uuid::random())) << "a newer request took over";
    EXPECT_TRUE(
        state.present(PaletteTemplateDocument{PaletteTemplateArchive{1, {namedTemplate("One")}, {}}}, first, first));
    EXPECT_EQ(state.suggestedFileName(), "One");
    EXPECT_FALSE(state.begin(Uuid::random())) << "a document is held";
    // With the document already held there is nothing left to prepare, so the request yields no
    // task.
    EXPECT_EQ(state.taskIdentity(request), std::nullopt);

    request = PaletteTemplateExportRequest{Uuid::random(), {}};
    // The state returns to its default although finish reports false: what it served is over, but
    // the request now waiting has another id and must survive.
    EXPECT_FALSE(state.finish(first, request)) << "the newer request stays";
    EXPECT_TRUE(request);
    EXPECT_EQ(state, PaletteTemplateExportState{});
    EXPECT_EQ(state.suggestedFileName(), "Palette Templates");
    EXPECT_FALSE(state.finish(std::nullopt, request));
}

TEST_F(PaletteTemplateExporterTest, AReplacedPreparationIsCancelledAndOnlyTheNewDocumentIsSaved) {
    PaletteConfiguration palette;
    palette.name = "";
    exporter->setRequest(PaletteTemplateExportRequest{Uuid::random(), palette});
    // Starts the first preparation and leaves it asleep, with the clock still at its starting
    // time. Both sleeps then fall due in the same pass(), so without cancellation the first one
    // would show a panel too.
    main.runUntilIdle();
    exporter->setRequest(templates({"Work", "Home"}));
    pass();
    EXPECT_EQ(preparations, 2);
    ASSERT_EQ(panels->shown.size(), 1u) << "the cancelled preparation shows nothing";
    // Two templates give the general name; a document with a single template suggests that
    // template's name.
    EXPECT_EQ(panels->shown.front().nameFieldStringValue, "Palette Templates");
    EXPECT_TRUE(panels->shown.front().isExtensionHidden);

    panels->answer(Url::fileURL("/Users/a/Palette Templates.zelmarvekpalettes"));
    main.runUntilIdle();
    EXPECT_EQ(written,
              (std::vector<std::pair<std::string, std::size_t>>{{"/Users/a/Palette Templates.zelmarvekpalettes", 2}}));
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(exports, 1);
    EXPECT_FALSE(exporter->request());
    EXPECT_TRUE(logs.messages().empty());
}

TEST_F(PaletteTemplateExporterTest, APaletteRequestSuggestsItsNameAndACancelledSaveIsSilent) {
    PaletteConfiguration palette;
    palette.name = "Studio";
    exporter->setRequest(PaletteTemplateExportRequest{Uuid::random(), palette});
    pass();
    ASSERT_EQ(panels->shown.size(), 1u);
    EXPECT_EQ(panels->shown.front().nameFieldStringValue, "Studio");
    // Ends the request with no write, no failure and no log line, unlike a failed write, which is
    // reported and logged.
    panels->answer(std::nullopt);
    EXPECT_FALSE(exporter->request());
    EXPECT_EQ(exports, 0);
    EXPECT_TRUE(written.empty());
    EXPECT_FALSE(exporter->failure());
    EXPECT_TRUE(logs.messages().empty());
}

TEST_F(PaletteTemplateExporterTest, WriteFailuresShowEachTimeAndAnUnhiddenExtensionIsOnlyLogged) {
    writeFails = true;
    for (int attempt = 0; attempt < 2; ++attempt) {
        exporter->setRequest(templates({"Work"}));
        pass();
        panels->answer(Url::fileURL("/Users/a/Work.zelmarvekpalettes"));
        main.runUntilIdle();
        ASSERT_TRUE(exporter->failure());
        EXPECT_EQ(exporter->failure()->message, "The disk is full.");
        // Cleared so that the next attempt has to set a failure of its own; otherwise the second
        // check could pass on the first attempt's message.
        exporter->clearFailure();
    }
    EXPECT_EQ(logs.messages("storage").size(), 2u);
    EXPECT_EQ(exports, 0);
    EXPECT_TRUE(alerts->shown.empty()) << "the sheet shows them";

    // Drops the two lines logged by the failed writes, so the count of one below belongs to the
    // extension alone.
    logs.clear();
    writeFails = false;
    hideFails = true;
    exporter->setRequest(templates({"Work"}));
    pass();
    panels->answer(Url::fileURL("/Users/a/Work.zelmarvekpalettes"));
    main.runUntilIdle();
    EXPECT_EQ(exports, 1) << "the export still succeeds";
    ASSERT_EQ(logs.messages("storage").size(), 1u);
    EXPECT_NE(logs.messages("storage").front().find("Could not hide the filename extension"), std::string::npos);
}

TEST_F(PaletteTemplateExporterTest, StoppingCancelsAPreparationButAnOpenSavePanelStillWritesTheWholeFile) {
    exporter->setRequest(templates({"Work"}));
    // Lets the preparation start, so stop() has running work to cancel and not just a request
    // waiting its turn.
    main.runUntilIdle();
    exporter->stop();
    EXPECT_FALSE(exporter->request()) << "at once";
    // Makes the cancelled sleep due, which would open a panel if the preparation were still alive.
    pass();
    EXPECT_TRUE(panels->shown.empty());
    EXPECT_FALSE(exporter->request());

    exporter->setRequest(templates({"Home"}));
    pass();
    ASSERT_EQ(panels->shown.size(), 1u);
    exporter->stop();
    // After the fixture lets go of its reference, the weak pointer shows whether something else
    // still owns the exporter. That ownership has to last until the panel is answered, or the
    // chosen file would not be written.
    const std::weak_ptr<PaletteTemplateExporter> weak = exporter;
    exporter.reset();
    EXPECT_FALSE(weak.expired()) << "the open save panel keeps the export";
    panels->answer(Url::fileURL("/Users/a/Home.zelmarvekpalettes"));
    main.runUntilIdle();
    EXPECT_EQ(written.size(), 1u);
    EXPECT_EQ(hidden, 1);
}

// With the sheet gone nobody can read failure(), so the message goes to an alert instead. While
// the exporter is in use, the same error stays off the alerts, as the test of repeated write
// failures checks.
TEST_F(PaletteTemplateExporterTest, AWriteThatFailsAfterTheSheetClosedShowsAnAlertOnce) {
    writeFails = true;
    exporter->setRequest(templates({"Home"}));
    pass();
    ASSERT_EQ(panels->shown.size(), 1u);
    exporter->stop();
    exporter.reset();
    panels->answer(Url::fileURL("/Users/a/Home.zelmarvekpalettes"));
    main.runUntilIdle();
    ASSERT_EQ(alerts->shown.size(), 1u);
    EXPECT_EQ(alerts->shown.front().messageText, "Unable to Transfer Palette Templates");
    EXPECT_EQ(alerts->shown.front().informativeText, "The disk is full.");
    EXPECT_EQ(logs.messages("storage").size(), 1u) << "and it is logged as well";
    EXPECT_TRUE(written.empty());
}

TEST_F(PaletteTemplateExporterTest, TheFileIsWrittenOffTheMainThreadAndTheExportEndsOnlyWhenItIs) {
    // A second executor stands for the file thread. Draining main leaves its work untouched, which
    // makes the moment between the answer and the write visible.
    ManualExecutor files;
    PaletteTemplateExporter::Services services;
    services.main = &main;
    services.makeTemplate = [](const PaletteConfiguration&) { return namedTemplate("Palette"); };
    services.makeDocument = [this](std::vector<PaletteTemplate> made) {
        return documentLater(&clock, std::move(made));
    };
    services.panels = panels;
    services.write = [this, &files](const PaletteTemplateDocument& document, const Url& url) -> Expected<void, Error> {
        EXPECT_TRUE(files.isCurrent()) << "written on the file executor";
        written.emplace_back(url.path(), document.archive.templates.size());
        return {};
    };
    services.hideExtension = [this, &files](const Url&) -> Expected<void, Error> {
        EXPECT_TRUE(files.isCurrent());
        ++hidden;
        return {};
    };
    services.files = &files;
    const std::shared_ptr<PaletteTemplateExporter> writing =
        PaletteTemplateExporter::create(services, [this] { ++exports; });
    writing->setRequest(templates({"Work"}));
    pass();
    ASSERT_EQ(panels->shown.size(), 1u);
    panels->answer(Url::fileURL("/Users/a/Work.zelmarvekpalettes"));
    main.runUntilIdle();
    EXPECT_TRUE(written.empty()) << "nothing is written on the main thread";
    EXPECT_TRUE(writing->request()) << "the export goes on while the file is written";
    // Runs the write and the hiding of the extension. Their result still has to travel back to
    // main, so the request ends and the export is counted after the next drain.
    files.runUntilIdle();
    main.runUntilIdle();
    EXPECT_EQ(written.size(), 1u);
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(exports, 1);
    EXPECT_FALSE(writing->request());
}

} // namespace
} // namespace zelmar::editor
