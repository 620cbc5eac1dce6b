/*
 * Checks the log lines that IconSizingDiagnostics writes about icon sizing, captured under the
 * "icon-sizing" category. The switch and the event counts per session are static state shared by
 * the tests, so each test that records turns the switch on itself and the fixture turns it off
 * afterwards. Records come both from direct calls and from the model when it commits a session.
 */
#include "palette/model/icon_sizing_diagnostics.h"

#include "support/palette/palette_model_fixture.h"

#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zelmar::test_support {
namespace {

class IconSizingDiagnosticsTest : public PaletteModelTest {
protected:
    // Also drops the event counts, so no test inherits those of another.
    void TearDown() override { IconSizingDiagnostics::setEnabled(false); }

    // The recorded messages, without the uptime before them.
    static std::vector<std::string> recorded(const LogCapture& capture) {
        std::vector<std::string> messages;
        for (const std::string& line : capture.messages("icon-sizing")) {
            if (line.starts_with("arrival=")) {
                // Cuts through the first space, which removes the varying "arrival=" field and
                // leaves text that can be compared exactly.
                messages.push_back(line.substr(line.find(' ') + 1));
            }
        }
        return messages;
    }
};

TEST_F(IconSizingDiagnosticsTest, NothingIsRecordedWhileTheSwitchIsOff) {
    auto model = makeModel(makePalette());
    const LogCapture capture;
    IconSizingDiagnostics::recordArrival("session-began", *model);
    IconSizingDiagnostics::recordSessionEvent(*model, 80);
    EXPECT_TRUE(capture.messages("icon-sizing").empty());
}

TEST_F(IconSizingDiagnosticsTest, AnArrivalNamesThePaletteDisplaySessionOwnerAndSize) {
    IconSizingDiagnostics::setEnabled(true);
    auto model = makeModel(makePalette());
    const std::string palette = model->id().uuidString();
    const std::string display = displayRecordID_.uuidString();
    const LogCapture capture;
    IconSizingDiagnostics::recordArrival("session-began", *model);
    // Beginning a session adds no arrival record; the second message comes from the commit.
    ASSERT_TRUE(model->beginIconSizing());
    model->commitIconSizing();
    const std::vector<std::string> messages = recorded(capture);
    ASSERT_EQ(messages.size(), 2U);
    EXPECT_EQ(messages[0], "session-began palette=" + palette + " display=" + display +
                               " session=none event=0 window=0 owner=false size=64");
    // The session's identifier is not known beforehand, so only the text around it is compared.
    EXPECT_TRUE(messages[1].starts_with("session-committed palette=" + palette + " display=" + display + " session="))
        << messages[1];
    EXPECT_NE(messages[1].find(" owner=true size=64"), std::string::npos) << "recorded before the session ends";
    const std::vector<std::string> all = capture.messages("icon-sizing");
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const std::string& line) {
        return line.find("Icon sizing") != std::string::npos;
    })) << "each record is a signpost event too";
}

TEST_F(IconSizingDiagnosticsTest, OnlyTheFirstSixteenSizeEventsOfASessionAreWrittenAndOffStartsAgain) {
    IconSizingDiagnostics::setEnabled(true);
    auto model = makeModel(makePalette());
    const LogCapture capture;
    // The requested 70 is logged next to the accepted 64, the size the model still has.
    IconSizingDiagnostics::recordSessionEvent(*model, 70);
    IconSizingDiagnostics::recordSessionEvent(*model, 72);
    EXPECT_EQ(recorded(capture).size(), 2U) << "without a session every event is written";
    EXPECT_TRUE(recorded(capture)[0].ends_with(" session=none event=0 requested=70 accepted=64"));

    ASSERT_TRUE(model->beginIconSizing());
    // Of these 20 events 16 are written, which with the 2 from before the session makes 18.
    for (int event = 0; event < 20; ++event) {
        IconSizingDiagnostics::recordSessionEvent(*model, 64.5);
    }
    EXPECT_EQ(recorded(capture).size(), 2U + 16U);
    // The session itself goes on, so only the forgotten count lets the next event through as the
    // 19th line.
    IconSizingDiagnostics::setEnabled(false);
    IconSizingDiagnostics::setEnabled(true);
    IconSizingDiagnostics::recordSessionEvent(*model, 64.5);
    EXPECT_EQ(recorded(capture).size(), 2U + 17U) << "switching off forgets the counts";
}

} // namespace
} // namespace zelmar::test_support
