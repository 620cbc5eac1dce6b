#include "ui/views/disabled_reasons.h"

#include "support/qt/qt_application.h"

#include <QCoreApplication>
#include <QHelpEvent>
#include <QPushButton>
#include <QToolTip>
#include <QWidget>

#include <gtest/gtest.h>

namespace zelmar::ui {
namespace {

const QString kSectionReason = QStringLiteral("Managed by your organization");
const QString kControlReason = QStringLiteral("Needs Accessibility access");

class DisabledReasonsTest : public ::testing::Test {
protected:
    QApplication& application = test_support::qtApplication();
    QWidget window;
    QWidget* section = new QWidget(&window);
    QWidget* row = new QWidget(section);
    QPushButton* button = new QPushButton(QStringLiteral("Apply"), row);
};

TEST_F(DisabledReasonsTest, AControlWithoutAnyReasonIsEnabledAndShowsItsHelp) {
    setDisabledReason(*button, std::nullopt);
    setControlHelp(*button, QStringLiteral("Applies the change"));
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(isControlEnabled(*button));
    EXPECT_EQ(carriedToolTip(*button), QStringLiteral("Applies the change"));
    EXPECT_EQ(button->accessibleDescription(), QStringLiteral("Applies the change"));
}

TEST_F(DisabledReasonsTest, TheOutermostReasonWinsAndOnlyItsCarrierShowsIt) {
    setControlHelp(*button, QStringLiteral("Applies the change"));
    setDisabledReason(*row, kControlReason);
    setDisabledReason(*section, kSectionReason);

    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(disabledControlReason(*button), kSectionReason);
    EXPECT_EQ(disabledControlReason(*row), kSectionReason);
    EXPECT_EQ(carriedToolTip(*section), kSectionReason);
    EXPECT_EQ(section->accessibleDescription(), kSectionReason);
    for (const QWidget* inner : {static_cast<QWidget*>(row), static_cast<QWidget*>(button)}) {
        EXPECT_TRUE(carriedToolTip(*inner).isEmpty()) << inner->metaObject()->className();
        EXPECT_TRUE(inner->accessibleDescription().isEmpty()) << inner->metaObject()->className();
        // Hovering an inner control shows the section's reason, never the inner one or the help.
        EXPECT_EQ(effectiveToolTip(*inner), kSectionReason);
    }

    // The section's reason lifted: the inner reason is now the outermost one.
    setDisabledReason(*section, std::nullopt);
    EXPECT_EQ(disabledControlReason(*button), kControlReason);
    EXPECT_EQ(carriedToolTip(*row), kControlReason);
    EXPECT_EQ(row->accessibleDescription(), kControlReason);
    EXPECT_TRUE(carriedToolTip(*button).isEmpty());

    setDisabledReason(*row, std::nullopt);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(disabledControlReason(*button));
    EXPECT_EQ(carriedToolTip(*button), QStringLiteral("Applies the change"));
    EXPECT_EQ(button->accessibleDescription(), QStringLiteral("Applies the change"));
}

TEST_F(DisabledReasonsTest, AnInnerEnableNeverUndoesAnEnclosingDisable) {
    setDisabledReason(*section, kSectionReason);
    setDisabledReason(*button, kControlReason);
    setDisabledReason(*button, std::nullopt);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(disabledControlReason(*button), kSectionReason);
}

TEST_F(DisabledReasonsTest, QtsOwnDisableIsNoReason) {
    button->setToolTip(QStringLiteral("Qt's own"));
    button->setEnabled(false);
    EXPECT_TRUE(isControlEnabled(*button));
    EXPECT_EQ(effectiveToolTip(*button), QStringLiteral("Qt's own"));
}

TEST_F(DisabledReasonsTest, TheTooltipFilterAnswersAnInnerControlWithTheSectionsReason) {
    ControlTooltips tooltips;
    QCoreApplication::instance()->installEventFilter(&tooltips);
    window.resize(200, 100);
    window.show();
    setDisabledReason(*button, kControlReason);
    setDisabledReason(*section, kSectionReason);
    QHelpEvent request(QEvent::ToolTip, QPoint(1, 1), button->mapToGlobal(QPoint(1, 1)));
    QCoreApplication::sendEvent(button, &request);
    EXPECT_EQ(QToolTip::text(), kSectionReason);
    QToolTip::hideText();
    QCoreApplication::instance()->removeEventFilter(&tooltips);
}

} // namespace
} // namespace zelmar::ui
