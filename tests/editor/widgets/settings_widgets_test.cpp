#include "editor/widgets/choice_buttons.h"
#include "editor/widgets/grouped_form.h"
#include "editor/widgets/help/external_url.h"
#include "editor/widgets/help/help_button.h"
#include "editor/widgets/initial_focus_catcher.h"
#include "editor/widgets/menu_picker.h"

#include "foundation/async/executors/manual_executor.h"
#include "foundation/async/spawn.h"
#include "foundation/logging/log_sink.h"

#include "support/qt/qt_application.h"
#include "support/qt/qt_user.h"

#include <QAction>
#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace zelmar::editor {
namespace {

class SettingsWidgetsTest : public ::testing::Test {
protected:
    QApplication& application = test_support::qtApplication();
};

TEST_F(SettingsWidgetsTest, AMenuPickerReportsOnlyTheUsersChoicesOfRealEntries) {
    MenuPicker picker(QStringLiteral("Palette:"));
    std::vector<QVariant> chosen;
    picker.onChoice = [&](const QVariant& value) { chosen.push_back(value); };
    picker.addSection(QStringLiteral("Built In"));
    picker.addChoice(QStringLiteral("Empty"), QStringLiteral("empty"));
    picker.addChoice(QStringLiteral("Dock"), QStringLiteral("dock"));
    picker.addDivider();
    picker.addChoice(QStringLiteral("From Other Displays…"), QStringLiteral("other"));

    EXPECT_EQ(picker.listedTitles(),
              (QStringList{QStringLiteral("Built In"), QStringLiteral("Empty"), QStringLiteral("Dock"),
                           QStringLiteral("—"), QStringLiteral("From Other Displays…")}));
    picker.setCurrentValue(QStringLiteral("dock"));
    EXPECT_EQ(picker.currentValue(), QStringLiteral("dock"));
    EXPECT_TRUE(chosen.empty()) << "a shown value is not a choice";
    EXPECT_TRUE(picker.choose(QStringLiteral("other")));
    EXPECT_FALSE(picker.choose(QStringLiteral("Built In"))) << "a heading cannot be picked";
    EXPECT_EQ(chosen, std::vector<QVariant>{QStringLiteral("other")});
    picker.setCurrentValue(QStringLiteral("gone"));
    EXPECT_EQ(picker.currentIndex(), -1);
}

TEST_F(SettingsWidgetsTest, RadioAndSegmentedPickersShowOneValueAndReportChoices) {
    RadioGroup radio(QStringLiteral("Filter"));
    radio.addOption(QStringLiteral("Include"), 0);
    radio.addOption(QStringLiteral("Exclude"), 1);
    SegmentedControl segments(QStringLiteral("Sign"));
    segments.addSegment(QStringLiteral("Plus"), 1, QStringLiteral("plus"));
    segments.addSegment(QStringLiteral("Minus"), -1, QStringLiteral("minus"));
    for (ChoiceButtons* picker : {static_cast<ChoiceButtons*>(&radio), static_cast<ChoiceButtons*>(&segments)}) {
        std::vector<QVariant> chosen;
        picker->onChoice = [&](const QVariant& value) { chosen.push_back(value); };
        const QVariant first = picker == &radio ? QVariant(0) : QVariant(1);
        const QVariant second = picker == &radio ? QVariant(1) : QVariant(-1);
        picker->setCurrentValue(first);
        EXPECT_EQ(picker->currentValue(), first);
        EXPECT_TRUE(chosen.empty());
        picker->setCurrentValue(QVariant());
        EXPECT_FALSE(picker->currentValue().isValid()) << "no value shows no choice";
        EXPECT_TRUE(picker->choose(second));
        EXPECT_EQ(chosen, std::vector<QVariant>{second});
        EXPECT_EQ(picker->currentValue(), second);
    }
}

TEST_F(SettingsWidgetsTest, TheHelpMenuItemAndButtonRunTheirActions) {
    int opened = 0;
    QWidget label;
    installHelpContextMenu(label, [&] { ++opened; });
    ASSERT_EQ(label.actions().size(), 1);
    EXPECT_EQ(label.actions().front()->text(), QStringLiteral("Help"));
    EXPECT_EQ(label.contextMenuPolicy(), Qt::ActionsContextMenu);
    label.actions().front()->trigger();
    HelpButton button([&] { ++opened; });
    button.click();
    EXPECT_EQ(opened, 2);
}

TEST_F(SettingsWidgetsTest, AFailedOpenIsLoggedOnceAndAnsweredFalse) {
    LogCapture log;
    ManualExecutor executor;
    const Url page = Url::parse("https://help.example/palettes#icon-size").value();
    std::optional<bool> opened;
    URLOpener failing = [](Url) -> Task<Expected<void, Error>> {
        co_return unexpected(Error::cocoa(CocoaError::fileReadUnknown, "The page could not be opened."));
    };
    spawn(executor, [](Url url, URLOpener opener, std::optional<bool>* result) -> Task<void> {
        *result = co_await openExternalURL(std::move(url), std::move(opener));
    }(page, failing, &opened));
    executor.runUntilIdle();
    EXPECT_EQ(opened, false);
    const std::vector<std::string> lines = log.messages("app");
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_EQ(lines.front().rfind("Failed to open external URL https://help.example/palettes#icon-size - ", 0), 0U)
        << lines.front();
}

TEST_F(SettingsWidgetsTest, AWindowWithACatcherOpensWithNoControlFocused) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    layout->addWidget(field);
    auto* first = new InitialFocusCatcher(&window);
    auto* last = new InitialFocusCatcher(&window);
    layout->addWidget(first);
    layout->addWidget(last);
    window.show();
    window.activateWindow();
    test_support::settle();
    EXPECT_FALSE(field->hasFocus());
    EXPECT_EQ(window.focusWidget(), last) << "the catcher placed last takes the initial focus";
}

TEST_F(SettingsWidgetsTest, AGroupedFormIsAsWideAsTheEditorAndAsTallAsItsRows) {
    GroupedForm form;
    FormSection& section = *form.addSection(QStringLiteral("Icons"));
    section.addLabeledRow(QStringLiteral("Name"), new QLineEdit);
    form.show();
    test_support::settle();
    const int oneRow = form.sizeHint().height();
    section.addLabeledRow(QStringLiteral("Other"), new QLineEdit);
    test_support::settle();
    EXPECT_EQ(form.width(), kGroupedFormWidth);
    EXPECT_GT(form.sizeHint().height(), oneRow);
}

} // namespace
} // namespace zelmar::editor
