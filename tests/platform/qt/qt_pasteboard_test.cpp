/*
 * Writes through the pasteboard and reads the result from Qt's clipboard, then does the reverse
 * with data placed there as another program would. The system clipboard is the state shared by
 * both sides. Items written here come back whole, while a plain Qt reader sees them flattened into
 * one URL list, one text and extra data formats.
 */
#include "platform/qt/qt_pasteboard.h"

#include "support/qt/qt_application.h"

#include <QClipboard>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

namespace zelmar::platform::qt {
namespace {

PasteboardItem fileItem(const std::string& path) {
    PasteboardItem item;
    item.setString(PasteboardType::fileURL, Url::fileURL(path, DirectoryHint::notDirectory).absoluteString());
    return item;
}

class QtPasteboardTest : public ::testing::Test {
protected:
    // Declared before the pasteboard, since members are initialized in this order and the
    // clipboard needs a running application.
    QApplication& application = test_support::qtApplication();
    QtPasteboard pasteboard;
};

TEST_F(QtPasteboardTest, OurItemsReadBackUnchangedAndFlattenForTheDesktop) {
    PasteboardItem dragged = fileItem("/Applications/Mail.app");
    dragged.setString(PasteboardType::paletteItem, R"({"itemID":"A","sourcePaletteID":"B"})");
    dragged.setString(PasteboardType::applicationBundleIdentifier, "com.apple.mail");
    PasteboardItem second = fileItem("/Users/me/Read Me.txt");
    second.setString(PasteboardType::string, "Read Me");
    const std::vector<PasteboardItem> items{dragged, second};

    ASSERT_TRUE(pasteboard.writeItems(items));
    EXPECT_EQ(pasteboard.items(), items);
    // The first item has no string, so the text comes from the second.
    EXPECT_EQ(pasteboard.string(), "Read Me");
    EXPECT_EQ(pasteboard.readFileURLs(true).size(), 2u);

    const QMimeData* shared = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->urls(),
              (QList<QUrl>{QUrl("file:///Applications/Mail.app"), QUrl::fromLocalFile("/Users/me/Read Me.txt")}));
    EXPECT_EQ(shared->text(), "Read Me");
    EXPECT_EQ(shared->data("co.orvento.zelmar.application-bundle-identifier"), "com.apple.mail");
}

TEST_F(QtPasteboardTest, WhatAnotherApplicationCopiedReadsAsOneItemPerURL) {
    auto* foreign = new QMimeData;
    foreign->setUrls({QUrl::fromLocalFile("/tmp/a b.png"), QUrl("https://example.com/x")});
    foreign->setText("two things");
    // The clipboard takes ownership of the data, so the test must not delete it.
    QGuiApplication::clipboard()->setMimeData(foreign);

    const std::vector<PasteboardItem> items = pasteboard.items();
    ASSERT_EQ(items.size(), 2u);
    // The single text goes with the first URL; the second item carries its URL alone instead of
    // repeating the text.
    EXPECT_EQ(items[0].types(),
              (std::vector<std::string>{std::string(PasteboardType::fileURL), std::string(PasteboardType::string)}));
    EXPECT_EQ(items[1].types(), (std::vector<std::string>{std::string(PasteboardType::url)}));
    // With true the web address is left out, giving one URL; with false both are returned.
    EXPECT_EQ(pasteboard.readFileURLs(true), (std::vector{Url::fileURL("/tmp/a b.png", DirectoryHint::notDirectory)}));
    EXPECT_EQ(pasteboard.readFileURLs(false).size(), 2u);
    EXPECT_EQ(pasteboard.string(), "two things");

    pasteboard.clearContents();
    EXPECT_TRUE(pasteboard.items().empty());
    EXPECT_TRUE(pasteboard.setString("copied path"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "copied path");
}

} // namespace
} // namespace zelmar::platform::qt
