// What the palettes editor's windows are answered without a client.

#include "editor/windows/palettes_editor_windows_client.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace zelmar::editor {
namespace {

// Pairs a question with a check that is true when the client's answer has no effect. The text only
// labels a failure.
struct AbsentAnswer {
    const char* question;
    std::function<bool(PalettesEditorWindowsClient&)> isNeutral;
};

TEST(AbsentPalettesEditorWindowsClient, AWindowStaysEmptyAndKeepsClearOfNoPalette) {
    const Uuid display = Uuid::random();
    // The view request names a display and a tab, so a null view is the client's own answer and
    // not the result of an empty request. The lambdas hold the display by reference, so it has to
    // outlive this list.
    const std::vector<AbsentAnswer> answers = {
        {"a window's content",
         [&](PalettesEditorWindowsClient& c) {
             PalettesEditorViewRequest request;
             request.displayRecordID = display;
             request.tabSelection = std::make_shared<PalettesEditorTabSelection>(PalettesEditorTab::general);
             return c.makeEditorView(request) == nullptr;
         }},
        {"the palettes to keep clear of",
         [&](PalettesEditorWindowsClient& c) { return c.paletteExclusionFrames(display).empty(); }},
    };
    AbsentPalettesEditorWindowsClient absent;
    for (const AbsentAnswer& answer : answers) {
        EXPECT_TRUE(answer.isNeutral(absent)) << answer.question;
    }
}

} // namespace
} // namespace zelmar::editor
