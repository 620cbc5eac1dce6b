#include "editor/view/icon_spacing_row.h"

#include "editor/widgets/choice_buttons.h"

#include "support/qt/qt_application.h"

#include <QToolButton>

#include <gtest/gtest.h>

namespace zelmar::editor {
namespace {

// On the systems before the one whose segmented pickers size themselves, the sign picker is 40
// points wide and its 6 points of trailing padding come on top: the two segments share the whole 40.
TEST(IconSpacingRow, TheNarrowSignPickersPaddingLiesOutsideItsWidth) {
    QApplication& application = test_support::qtApplication();
    (void)application;
    for (const bool narrow : {true, false}) {
        SCOPED_TRACE(narrow ? "narrow" : "natural");
        IconSpacingRow row([] {}, narrow);
        row.resize(480, 40);
        row.QWidget::show();
        SegmentedControl& picker = *row.signPicker();
        EXPECT_EQ(picker.width() - picker.contentsRect().width(), 6) << "the trailing padding";
        const QList<QToolButton*> segments = picker.findChildren<QToolButton*>();
        ASSERT_EQ(segments.size(), 2);
        int shared = 0;
        for (const QToolButton* segment : segments) {
            shared += segment->width();
        }
        EXPECT_EQ(shared, picker.contentsRect().width());
        if (narrow) {
            EXPECT_EQ(picker.contentsRect().width(), 40);
            EXPECT_EQ(segments[0]->width(), 20);
            EXPECT_EQ(segments[1]->width(), 20);
        }
    }
}

} // namespace
} // namespace zelmar::editor
