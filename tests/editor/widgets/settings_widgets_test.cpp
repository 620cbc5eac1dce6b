/*
 * Tests the shared settings widgets one by one: pickers, help controls, the opening of external
 * pages, initial focus, switches and grouped forms. Two rules recur: a value set by code is shown
 * without being reported, and only a choice made through the widget reaches its callback. Several
 * tests compare grabbed images, since what they check is visible only in the drawing. Tests that
 * depend on focus or layout call settle() after each change, before they read the result.
 */
#include "editor/widgets/appearance/appearance_slider.h"
#include "editor/widgets/choice_buttons.h"
#include "editor/widgets/grouped_form.h"
#include "editor/widgets/help/external_url.h"
#include "editor/widgets/help/help_button.h"
#include "editor/widgets/initial_focus_catcher.h"
#include "editor/widgets/menu_picker.h"
#include "editor/widgets/switch_toggle.h"

#include "foundation/async/executors/manual_executor.h"
#include "foundation/async/spawn.h"
#include "foundation/logging/log_sink.h"

#include "support/qt/qt_application.h"
#include "support/qt/qt_user.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cstring>

namespace zelmar::editor {
namespace {

class SettingsWidgetsTest : public ::testing::Test {
protected:
    // Obtained before a test body runs, because no widget can be built without it.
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

    // Headings and dividers are listed along with the choices, a divider as "—".
    EXPECT_EQ(picker.listedTitles(),
              (QStringList{QStringLiteral("Built In"), QStringLiteral("Empty"), QStringLiteral("Dock"),
                           QStringLiteral("—"), QStringLiteral("From Other Displays…")}));
    // Entries are matched by the value they carry, not by their title or position.
    picker.setCurrentValue(QStringLiteral("dock"));
    EXPECT_EQ(picker.currentValue(), QStringLiteral("dock"));
    EXPECT_TRUE(chosen.empty()) << "a shown value is not a choice";
    EXPECT_TRUE(picker.choose(QStringLiteral("other")));
    EXPECT_FALSE(picker.choose(QStringLiteral("Built In"))) << "a heading cannot be picked";
    EXPECT_EQ(chosen, std::vector<QVariant>{QStringLiteral("other")});
    // A value that no entry carries clears the selection instead of leaving "dock" or "other" on
    // show.
    picker.setCurrentValue(QStringLiteral("gone"));
    EXPECT_EQ(picker.currentIndex(), -1);
}

// A title too long for the closed picker shows cut short with "…", as a picker with that shorter
// title draws it, rather than clipped mid-letter; a title that fits shows whole.
TEST_F(SettingsWidgetsTest, AMenuPickerCutsShortATitleTooLongForIt) {
    const QString longTitle = QStringLiteral("Dock (Replace macOS)");
    MenuPicker picker(QStringLiteral("Template:"));
    picker.addChoice(QStringLiteral("Dock"), 1);
    picker.addChoice(longTitle, 2);
    // Measured from the picker's own font, so the title is too long whatever font the machine
    // uses; the extra 40 leaves space for the frame and arrow.
    picker.setFixedWidth(picker.fontMetrics().horizontalAdvance(QStringLiteral("Dock (Repl")) + 40);
    picker.setCurrentValue(1);
    EXPECT_EQ(picker.shownText(), QStringLiteral("Dock"));

    picker.setCurrentValue(2);
    const QString shown = picker.shownText();
    ASSERT_TRUE(shown.endsWith(QStringLiteral("…"))) << shown.toStdString();
    // chopped(1) drops the "…"; what remains must be the unchanged start of the title.
    EXPECT_TRUE(longTitle.startsWith(shown.chopped(1))) << shown.toStdString();
    // The reference picture: a picker of the same width whose whole title is the shortened text.
    MenuPicker drawnShort(QStringLiteral("Template:"));
    drawnShort.addChoice(shown, 2);
    drawnShort.setFixedWidth(picker.width());
    drawnShort.setCurrentValue(2);
    // Were the short title cut a second time, the two images would show different text and the
    // comparison would mean nothing.
    ASSERT_EQ(drawnShort.shownText(), shown);
    EXPECT_EQ(picker.grab().toImage(), drawnShort.grab().toImage()) << "the closed picker does not draw what it shows";

    // Widening brings back the whole title, so the cut is made for display and must not replace
    // the entry's text.
    picker.setFixedWidth(picker.fontMetrics().horizontalAdvance(longTitle) + 80);
    EXPECT_EQ(picker.shownText(), longTitle);
}

TEST_F(SettingsWidgetsTest, RadioAndSegmentedPickersShowOneValueAndReportChoices) {
    RadioGroup radio(QStringLiteral("Filter"));
    radio.addOption(QStringLiteral("Include"), 0);
    radio.addOption(QStringLiteral("Exclude"), 1);
    SegmentedControl segments(QStringLiteral("Sign"));
    segments.addSegment(QStringLiteral("Plus"), 1, QStringLiteral("plus"));
    segments.addSegment(QStringLiteral("Minus"), -1, QStringLiteral("minus"));
    // Both pickers go through the same steps by way of their common base, ChoiceButtons.
    for (ChoiceButtons* picker : {static_cast<ChoiceButtons*>(&radio), static_cast<ChoiceButtons*>(&segments)}) {
        std::vector<QVariant> chosen;
        picker->onChoice = [&](const QVariant& value) { chosen.push_back(value); };
        // The radio group's first value is 0, which must count as a real choice and not as "none".
        const QVariant first = picker == &radio ? QVariant(0) : QVariant(1);
        const QVariant second = picker == &radio ? QVariant(1) : QVariant(-1);
        picker->setCurrentValue(first);
        EXPECT_EQ(picker->currentValue(), first);
        EXPECT_TRUE(chosen.empty());
        // An invalid QVariant stands for no value and must clear the buttons, not leave the last
        // one checked.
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
    // With this policy Qt builds the context menu from the widget's own actions, so the single
    // action added above is all the menu needs.
    EXPECT_EQ(label.contextMenuPolicy(), Qt::ActionsContextMenu);
    label.actions().front()->trigger();
    HelpButton button([&] { ++opened; });
    button.click();
    EXPECT_EQ(opened, 2);
}

// Qt's font matching runs only for a face (family, size, weight) it has not loaded yet; each face
// it loads stays with its shaping tables for the rest of the run.
class FontLoads {
public:
    // Turns on Qt's debug output for font matching and diverts all Qt messages to record(). Both
    // settings hold for the whole process, so only one FontLoads should be alive at a time, and
    // the count starts again at zero with each.
    FontLoads() {
        QLoggingCategory::setFilterRules(QStringLiteral("qt.text.font.match.debug=true"));
        previous_ = qInstallMessageHandler(&FontLoads::record);
        count() = 0;
    }
    // Puts back the earlier handler and clears the filter rules, so that later tests get their
    // messages as usual.
    ~FontLoads() {
        qInstallMessageHandler(previous_);
        QLoggingCategory::setFilterRules(QString());
    }
    // A copy would restore the handler a second time when it is destroyed.
    FontLoads(const FontLoads&) = delete;
    FontLoads& operator=(const FontLoads&) = delete;

    // Static because Qt's message handler is a plain function pointer and has no object to keep a
    // count in.
    static int& count() {
        static int loads = 0;
        return loads;
    }

private:
    static void record(QtMsgType, const QMessageLogContext& context, const QString&) {
        // The category can be null, so it is tested before strcmp. Messages of other categories
        // are dropped while this handler is installed.
        if (context.category && std::strcmp(context.category, "qt.text.font.match") == 0) {
            ++count();
        }
    }
    QtMessageHandler previous_ = nullptr;
};

TEST_F(SettingsWidgetsTest, TheHelpButtonDrawsItsMarkWithTheFaceOfTheWindowsText) {
    QWidget window;
    QLabel label(QStringLiteral("Icon size"), &window);
    HelpButton button({}, &window);
    (void)label.grab();
    // Starts counting only after the label has been drawn, which loads the face of the window's
    // text. Any load counted from here on would come from the button using a different face.
    FontLoads loads;
    const QImage drawn = button.grab().toImage();
    EXPECT_EQ(FontLoads::count(), 0);
    // The mark is there: the circle's middle is inked.
    const QRgb ground = drawn.pixel(drawn.width() / 2 - 7, drawn.height() / 2);
    // Counts the pixels in a 7 by 9 block around the middle that differ from one taken 7 to the
    // left of it. More than 12 of the 63 must differ, which a blank circle would not give.
    int inked = 0;
    for (int y = drawn.height() / 2 - 4; y <= drawn.height() / 2 + 4; ++y) {
        for (int x = drawn.width() / 2 - 3; x <= drawn.width() / 2 + 3; ++x) {
            inked += drawn.pixel(x, y) != ground ? 1 : 0;
        }
    }
    EXPECT_GT(inked, 12);
}

TEST_F(SettingsWidgetsTest, AFailedOpenIsLoggedOnceAndAnsweredFalse) {
    LogCapture log;
    ManualExecutor executor;
    const Url page = Url::parse("https://help.example/palettes#icon-size").value();
    // Has three states: still empty would mean that the coroutine never finished, which the check
    // for false also catches.
    std::optional<bool> opened;
    URLOpener failing = [](Url) -> Task<Expected<void, Error>> {
        co_return unexpected(Error::cocoa(CocoaError::fileReadUnknown, "The page could not be opened."));
    };
    // Everything is passed as a parameter and nothing captured. A coroutine keeps copies of its
    // parameters in its frame, while captures would live in the lambda object, which is gone once
    // this statement ends. The pointer to opened is good because the executor is run to idle
    // within this test.
    spawn(executor, [](Url url, URLOpener opener, std::optional<bool>* result) -> Task<void> {
        *result = co_await openExternalURL(std::move(url), std::move(opener));
    }(page, failing, &opened));
    executor.runUntilIdle();
    EXPECT_EQ(opened, false);
    const std::vector<std::string> lines = log.messages("app");
    ASSERT_EQ(lines.size(), 1U);
    // rfind with position 0 tests for a prefix: the line must begin with this text, including the
    // page's fragment, and may end with any description of the error.
    EXPECT_EQ(lines.front().rfind("Failed to open external URL https://help.example/palettes#icon-size - ", 0), 0U)
        << lines.front();
}

TEST_F(SettingsWidgetsTest, AWindowWithACatcherOpensWithNoControlFocused) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    // Added first so that it would be the natural candidate for the initial focus if the catchers
    // did nothing.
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

    // Tab goes from the catcher to the controls and back round, never stopping on a catcher.
    auto* other = new QLineEdit(&window);
    // Created after both catchers, so it follows them in the tab order: field, first, last, other.
    layout->addWidget(other);
    test_support::settle();
    std::vector<QWidget*> focused;
    // Four presses make two full rounds. From the last catcher Tab reaches other, then field, and
    // from field it must jump over both catchers to other again.
    for (int press = 0; press < 4; ++press) {
        test_support::pressKey(*window.focusWidget(), Qt::Key_Tab);
        test_support::settle();
        focused.push_back(window.focusWidget());
    }
    EXPECT_EQ(focused, (std::vector<QWidget*>{other, field, other, field}));
}

// A keyboard user sees which switch Space turns: the focused switch is drawn with a ring.
TEST_F(SettingsWidgetsTest, ASwitchReachedByTabShowsItsFocusAndSpaceTurnsIt) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    auto* toggle = new SwitchToggle(QStringLiteral("Show names"), &window);
    layout->addWidget(field);
    layout->addWidget(toggle);
    window.show();
    window.activateWindow();
    field->setFocus();
    test_support::settle();
    ASSERT_TRUE(field->hasFocus());
    // The picture of the switch off and without focus, used twice below: the focused switch must
    // differ from it, and the switch must match it again at the end.
    const QImage unfocused = toggle->grab().toImage();

    test_support::pressKey(*field, Qt::Key_Tab);
    test_support::settle();
    ASSERT_TRUE(toggle->hasFocus());
    EXPECT_NE(toggle->grab().toImage(), unfocused) << "the focused switch looks like the others";

    // Qt buttons act on the release of Space, so the press alone would not turn the switch.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(toggle, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(toggle, &release);
    EXPECT_TRUE(toggle->isChecked());

    field->setFocus();
    test_support::settle();
    // Space left the switch on. It is turned off again so that focus is the only thing that could
    // still make the images differ.
    toggle->setChecked(false);
    EXPECT_EQ(toggle->grab().toImage(), unfocused) << "the ring goes with the focus";
}

TEST_F(SettingsWidgetsTest, AGroupedFormIsAsWideAsTheEditorAndAsTallAsItsRows) {
    GroupedForm form;
    FormSection& section = *form.addSection(QStringLiteral("Icons"));
    section.addLabeledRow(QStringLiteral("Name"), new QLineEdit);
    form.show();
    test_support::settle();
    const int oneRow = form.sizeHint().height();
    // Added while the form is already on screen, so the size hint has to follow later changes too.
    section.addLabeledRow(QStringLiteral("Other"), new QLineEdit);
    test_support::settle();
    EXPECT_EQ(form.width(), kGroupedFormWidth);
    EXPECT_GT(form.sizeHint().height(), oneRow);
}

// A bare row of a section (a check box, a caption) stands as far in from its box's border as a
// labelled row's text; a row with a layout of its own keeps its margins, never doubled.
TEST_F(SettingsWidgetsTest, EveryRowOfASectionStandsInFromItsBorderAsALabelledRowDoes) {
    GroupedForm form;
    FormSection& section = *form.addSection(QStringLiteral("Icons"));
    LabeledRow* labelled = section.addLabeledRow(QStringLiteral("Name"), new QLineEdit);
    auto* toggle = new QCheckBox(QStringLiteral("Show tooltips"));
    section.addRow(toggle);
    auto* caption = new QLabel(QStringLiteral("Corners are always rounded."));
    section.addRow(caption);
    auto* padded = new QWidget;
    auto* paddedLayout = new QHBoxLayout(padded);
    // Set to the inset expected of a section row. If the section added its own inset on top,
    // inPadded would stand further right than the labelled text.
    paddedLayout->setContentsMargins(10, 0, 10, 0);
    auto* inPadded = new QLabel(QStringLiteral("Padded"));
    paddedLayout->addWidget(inPadded);
    section.addRow(padded);
    form.show();
    test_support::settle();

    QWidget* box = labelled->parentWidget();
    // Positions are taken relative to the box, since the rows sit at different depths. mapTo needs
    // box to be an ancestor of the widget.
    const auto leftInBox = [box](const QWidget* widget) { return widget->mapTo(box, QPoint()).x(); };
    const int labelledText = leftInBox(labelled->label());
    EXPECT_GE(labelledText, 10);
    for (const QWidget* row : std::initializer_list<const QWidget*>{toggle, caption, inPadded}) {
        EXPECT_EQ(leftInBox(row), labelledText) << row->metaObject()->className();
        // The rows were created without a parent; this confirms that the section took them in and
        // that none became a window of its own.
        EXPECT_EQ(row->window(), &form);
    }
    EXPECT_EQ(toggle->parentWidget(), box) << "a row stays a child of its section's box";
}

// A wheel turned over a pop-up or a slider in a scrolled form is the form's: the control's value
// stays.
TEST_F(SettingsWidgetsTest, TheWheelOverAPickerOrASliderScrollsTheFormInstead) {
    QScrollArea area;
    area.resize(300, 120);
    auto* form = new QWidget;
    auto* rows = new QVBoxLayout(form);
    auto* picker = new MenuPicker(QStringLiteral("Dock conflict:"));
    for (const char* title : {"Ignore", "Auto-Hide", "Move"}) {
        picker->addChoice(QString::fromUtf8(title), QString::fromUtf8(title));
    }
    // The first of three entries, so a downward wheel turn would have a next entry to move to if
    // the picker acted on it.
    picker->setCurrentValue(QStringLiteral("Ignore"));
    std::vector<QVariant> chosen;
    picker->onChoice = [&](const QVariant& value) { chosen.push_back(value); };
    auto* slider = new AppearanceSlider;
    slider->setBounds({16, 128});
    // Well inside 16 to 128, so a step in either direction would show.
    slider->setShownValue(48);
    int moved = 0;
    slider->onValueChanged = [&](double) { ++moved; };
    rows->addWidget(picker);
    rows->addWidget(slider);
    // Makes the form far taller than the 120 high area; without it there would be nothing to
    // scroll.
    rows->addSpacing(800);
    area.setWidget(form);
    area.show();
    test_support::settle();

    // A control that leaves the wheel to its parents lets the X server's wheel reach the form's
    // viewport, which scrolls it.
    const auto turnWheel = [](QWidget& over) {
        const QPointF at = QPointF(over.rect().center());
        // An angle delta of -120 is one notch of an ordinary wheel, turned down.
        QWheelEvent wheel(at, over.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&over, &wheel);
        // Tells whether the widget kept the event; one left unaccepted is free to go to its
        // parents.
        return wheel.isAccepted();
    };
    for (QWidget* control : std::initializer_list<QWidget*>{picker, slider}) {
        SCOPED_TRACE(control == picker ? "the picker" : "the slider");
        EXPECT_FALSE(turnWheel(*control)) << "the control keeps the wheel from the form";
    }
    // Sent straight to the viewport to show that this same turn does scroll the form, so the
    // controls' unchanged values are not due to a wheel event without effect.
    EXPECT_TRUE(turnWheel(*area.viewport()));
    EXPECT_GT(area.verticalScrollBar()->value(), 0) << "the form does not scroll";
    EXPECT_EQ(picker->currentValue(), QStringLiteral("Ignore"));
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(chosen.empty()) << "the wheel chose " << chosen.front().toString().toStdString();
    EXPECT_EQ(slider->shownValue(), 48);
    EXPECT_EQ(moved, 0) << "the wheel moved the slider";
}

} // namespace
} // namespace zelmar::editor
