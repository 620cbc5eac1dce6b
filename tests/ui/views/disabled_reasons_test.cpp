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

class DisabledReasonsTest : public ::testing::Test {
protected:
    QApplication& application = test_support::qtApplication();
    QWidget window;
    QWidget* group = new QWidget(&window);
    QWidget* row = new QWidget(group);
    QPushButton* button = new QPushButton(QStringLiteral("Apply"), row);
};

TEST_F(DisabledReasonsTest, AControlDisabledByAnAncestorCarriesItsReason) {
    EXPECT_TRUE(isControlEnabled(*button));
    setDisabledReason(*group, QStringLiteral("Managed by your organization"));
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(disabledControlReason(*button), QStringLiteral("Managed by your organization"));
    EXPECT_EQ(effectiveToolTip(*button), QStringLiteral("Managed by your organization"));
    EXPECT_EQ(button->accessibleDescription(), QStringLiteral("Managed by your organization"));

    // The innermost reason explains best.
    setDisabledReason(*row, QStringLiteral("Needs Accessibility access"));
    EXPECT_EQ(disabledControlReason(*button), QStringLiteral("Needs Accessibility access"));
    setDisabledReason(*row, std::nullopt);
    EXPECT_EQ(disabledControlReason(*button), QStringLiteral("Managed by your organization"));

    setDisabledReason(*group, std::nullopt);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(disabledControlReason(*button));
    EXPECT_TRUE(button->accessibleDescription().isEmpty());
}

TEST_F(DisabledReasonsTest, HelpTextShowsOnlyWhileNoReasonIsInForce) {
    button->setToolTip(QStringLiteral("Qt's own"));
    EXPECT_EQ(effectiveToolTip(*button), QStringLiteral("Qt's own"));
    setControlHelp(*button, QStringLiteral("Applies the change"));
    EXPECT_EQ(effectiveToolTip(*button), QStringLiteral("Applies the change"));
    setDisabledReason(*group, QStringLiteral("Locked"));
    EXPECT_EQ(effectiveToolTip(*button), QStringLiteral("Locked"));
    // Disabled without a reason: Qt's own tooltip.
    setDisabledReason(*group, std::nullopt);
    button->setEnabled(false);
    EXPECT_EQ(effectiveToolTip(*button), QStringLiteral("Qt's own"));
}

TEST_F(DisabledReasonsTest, TheTooltipFilterAnswersTooltipRequestsWithTheReason) {
    ControlTooltips tooltips;
    QCoreApplication::instance()->installEventFilter(&tooltips);
    window.resize(200, 100);
    window.show();
    setDisabledReason(*group, QStringLiteral("Locked"));
    QHelpEvent request(QEvent::ToolTip, QPoint(1, 1), button->mapToGlobal(QPoint(1, 1)));
    QCoreApplication::sendEvent(button, &request);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Locked"));
    QToolTip::hideText();
    QCoreApplication::instance()->removeEventFilter(&tooltips);
}

} // namespace
} // namespace zelmar::ui
