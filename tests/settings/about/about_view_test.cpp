/*
 * Checks the texts, icon size and links of the about view. The fixture supplies the view's
 * content, including a callback that records each opened address instead of opening it, and the
 * tests drive the links by sending Qt events straight to them.
 */
#include "settings/about/about_view.h"

#include "support/qt/qt_application.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace zelmar::settings {
namespace {

class AboutViewTest : public ::testing::Test {
protected:
    // Obtained while the fixture is constructed, because Qt needs the application object before a
    // test body can create a widget.
    QApplication& application = test_support::qtApplication();
    std::vector<std::string> opened;

    // The callback captures the fixture, so a view made from this content must not outlive it. The
    // views are locals of the test body, which ends first.
    AboutView::Content content(std::string shortVersion, std::string build, int year) {
        QImage icon(512, 512, QImage::Format_ARGB32_Premultiplied);
        icon.fill(Qt::blue);
        return {icon, std::move(shortVersion), std::move(build), year,
                [this](const std::string& url) { opened.push_back(url); }};
    }
};

TEST_F(AboutViewTest, ItShowsTheBundlesVersionTheYearItIsBuiltInAndTheIconAt180Points) {
    const AboutView view(content("2.3", "417", 2031));
    EXPECT_EQ(view.version()->text(), "Version 2.3 (417)");
    EXPECT_NE(view.notice()->text().indexOf("2031"), -1);
    EXPECT_EQ(view.icon()->size(), QSize(180, 180));
    // The source image is 512 pixels wide, so this shows that the pixmap itself is scaled down and
    // not just the label around it.
    EXPECT_EQ(view.icon()->pixmap().size(), QSize(180, 180));
    EXPECT_TRUE(view.version()->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_EQ(view.width(), 300);

    const AboutView later(content("1.0", "1", currentYear()));
    EXPECT_NE(later.notice()->text().indexOf(QString::number(currentYear())), -1);
}

TEST_F(AboutViewTest, OnlyTheHoveredLinkUnderlinesAndAClickOpensIt) {
    AboutView view(content("1.0", "1", 2030));
    view.show();
    // Sending events directly keeps the test independent of where the real pointer is.
    AboutLink& website = *view.websiteLink();
    AboutLink& credit = *view.creditLink();
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(&website, &enter);
    EXPECT_TRUE(website.font().underline());
    EXPECT_FALSE(credit.font().underline());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&website, &leave);
    EXPECT_FALSE(website.font().underline());

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // On release the left button is the one that changed and is no longer held, hence NoButton for
    // the held buttons.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&credit, &press);
    QCoreApplication::sendEvent(&credit, &release);
    EXPECT_EQ(opened, std::vector<std::string>{credit.destination()});
}

} // namespace
} // namespace zelmar::settings
