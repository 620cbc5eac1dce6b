/*
 * Runs real message boxes through `QtAlerts` and plays the user's part, checking the answer, the
 * texts and where the box stands. `runModal` holds the test until its box ends, so the click or
 * key is handed to `whenOpen` beforehand and acts from inside that wait. `beginSheet` returns with
 * the box still open, so those tests press the button themselves and then let `settle` deliver the
 * answer. The answers count from 1000 by button index, with a separate value for a box ended
 * without a button.
 */
#include "platform/qt/ui/qt_alerts.h"

#include "platform/qt/ui/message_box_bounds.h"

#include "support/qt/qt_application.h"
#include "support/qt/qt_user.h"

#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace zelmar::platform::qt {
namespace {

using test_support::pressKey;
using test_support::whenOpen;

// Null when no modal widget is active, and also when the active one is not a message box.
QMessageBox* openBox() {
    return qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
}

// Keeps the order of `box.buttons()`, the same list the tests index with `at(n)`, so comparing the
// titles also shows which button a click hits.
QStringList buttonTitles(const QMessageBox& box) {
    QStringList titles;
    for (const QAbstractButton* button : box.buttons()) {
        titles.push_back(button->text());
    }
    return titles;
}

class QtAlertsTest : public ::testing::Test {
protected:
    // Declared ahead of `alerts` because members are initialised in that order: the application
    // exists before `QtAlerts` is constructed.
    QApplication& application = test_support::qtApplication();
    QtAlerts alerts;
};

TEST_F(QtAlertsTest, EachButtonAnswersAThousandPlusItsIndex) {
    const Alert alert{AlertStyle::critical,
                      "Remove the palette?",
                      "It cannot be undone.",
                      {"Remove", "Cancel", "Keep"},
                      std::nullopt};
    QStringList shown;
    whenOpen([&] {
        QMessageBox* box = openBox();
        ASSERT_NE(box, nullptr);
        shown = buttonTitles(*box);
        EXPECT_EQ(box->text(), "Remove the palette?");
        EXPECT_EQ(box->informativeText(), "It cannot be undone.");
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        // The click comes last, as it ends the box. Index 2 is "Keep", so `runModal` answers 1000
        // + 2 = 1002.
        box->buttons().at(2)->click();
    });
    EXPECT_EQ(alerts.runModal(alert), 1002);
    EXPECT_EQ(shown, (QStringList{"Remove", "Cancel", "Keep"}));
}

TEST_F(QtAlertsTest, ReturnPressesTheFirstButtonAndEscapeTheCancelButton) {
    whenOpen([] { pressKey(*openBox(), Qt::Key_Return); });
    // The alert names no buttons, yet the box still has one for Return to press, and it answers as
    // the first.
    EXPECT_EQ(alerts.runModal(Alert{AlertStyle::warning, "Saved", "", {}, std::nullopt}), kAlertFirstButtonReturn);

    whenOpen([] { pressKey(*openBox(), Qt::Key_Escape); });
    // "Cancel" stands at index 1, hence 1001: Escape gives the answer a click on that button
    // would.
    EXPECT_EQ(alerts.runModal(Alert{AlertStyle::warning, "Quit?", "", {"Quit", "Cancel"}, std::nullopt}), 1001);
}

TEST_F(QtAlertsTest, ABoxEndedWithoutAButtonAnswersAbort) {
    whenOpen([] {
        QMessageBox* box = openBox();
        // Without a Cancel button, Escape does nothing.
        pressKey(*box, Qt::Key_Escape);
        // Still visible, so the abort answer below comes from `done(0)` and not from the key.
        EXPECT_TRUE(box->isVisible());
        box->done(0);
    });
    EXPECT_EQ(alerts.runModal(Alert{AlertStyle::informational, "Updated", "", {"OK", "Later"}, std::nullopt}),
              kModalResponseAbort);
}

TEST_F(QtAlertsTest, ASheetAnswersAfterItClosesAtALaterTurn) {
    std::vector<ModalResponse> responses;
    alerts.beginSheet(Alert{AlertStyle::warning, "Replace?", "", {"Replace", "Cancel"}, std::nullopt}, 42,
                      [&](ModalResponse response) { responses.push_back(response); });
    QMessageBox* box = openBox();
    ASSERT_NE(box, nullptr);
    // No window of ours has that number: the alert stands on its own.
    EXPECT_EQ(box->parentWidget(), nullptr);
    box->buttons().at(0)->click();
    // The click alone must not call the handler; it runs only once `settle` has let Qt's events
    // through.
    EXPECT_TRUE(responses.empty());
    test_support::settle();
    EXPECT_EQ(responses, (std::vector<ModalResponse>{1000}));
}

TEST_F(QtAlertsTest, ASheetOnAKnownWindowIsModalToIt) {
    QWidget parent;
    parent.show();
    // Number 7 leads to `parent` and any other to null. The lambda holds `parent` by reference, so
    // `parent` is declared first and outlives `sheets`.
    QtAlerts sheets([&](WindowNumber number) { return number == 7 ? &parent : nullptr; });
    std::vector<ModalResponse> responses;
    sheets.beginSheet(Alert{AlertStyle::warning, "Replace?", "", {}, std::nullopt}, 7,
                      [&](ModalResponse response) { responses.push_back(response); });
    // Searching among the children of `parent` also proves that the box was attached to it.
    auto* box = parent.findChild<QMessageBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    box->buttons().at(0)->click();
    test_support::settle();
    EXPECT_EQ(responses, (std::vector<ModalResponse>{1000}));
}

// Texts of any length (a thousand reasons from a feed, a path with no space in it) are cut to what
// the screen holds, so that the whole box and its button stay on the screen; the whole texts are
// the box's details, up to their bound.
TEST_F(QtAlertsTest, ABoxWithTextsOfAnyLengthFitsTheScreen) {
    QString reasons;
    for (int item = 999; item >= 0; --item) {
        reasons += QString("item %1: its listed version is not the version of the bundle in its archive\n").arg(item);
    }
    // 1 + 4000 + 11 = 4012 characters without a space, so wrapping at words cannot narrow it.
    const QString path = "/" + QString(4000, 'a') + "/feed.plist";
    const struct {
        const char* name;
        QString message;
        QString informative;
    } cases[] = {{"a thousand lines", "Update Error!", reasons},
                 {"a path without a space", "The feed " + path + " could not be read.", path},
                 {"short texts", "Saved", "It is kept."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QRect frame;
        QRect button;
        QRect screen;
        QString details;
        QString informative;
        whenOpen([&] {
            QMessageBox* box = openBox();
            ASSERT_NE(box, nullptr);
            screen = box->screen()->availableGeometry();
            frame = box->frameGeometry();
            QAbstractButton* ok = box->buttons().at(0);
            // `mapToGlobal` puts the button in the same global coordinates as the screen's
            // rectangle, which `contains` needs below.
            button = QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size());
            details = box->detailedText();
            informative = box->informativeText();
            ok->click();
        });
        alerts.runModal(Alert{AlertStyle::warning, c.message.toStdString(), c.informative.toStdString(), {}, {}});
        EXPECT_LE(frame.height(), screen.height());
        EXPECT_LE(frame.width(), screen.width());
        EXPECT_TRUE(screen.contains(button)) << button.y() << " of " << screen.height();
        // Splits the cases by length: "It is kept." has 11 characters and must come through
        // unchanged with no details, while the other two run to thousands.
        if (c.informative.size() < 100) {
            EXPECT_EQ(informative, c.informative);
            EXPECT_TRUE(details.isEmpty());
        } else {
            const QString whole = c.message + "\n\n" + c.informative;
            // The ellipsis takes the place of the last allowed character, so a cut text is exactly
            // `kMessageBoxDetailCharacters` long. For the path case the whole is 4040 + 2 + 4012 =
            // 8054 characters before any cut.
            EXPECT_EQ(details, whole.size() <= kMessageBoxDetailCharacters
                                   ? whole
                                   : whole.left(kMessageBoxDetailCharacters - 1) + QChar(0x2026));
        }
    }
}

} // namespace
} // namespace zelmar::platform::qt
