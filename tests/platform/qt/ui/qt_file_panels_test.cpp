/*
 * Opens file panels against a temporary folder tree and works their QFileDialog directly, in place
 * of a user. A panel answers through a completion that appends to a shared result list, and it
 * does so at a later turn of the event loop, so the tests settle before they read the list.
 * Several tests reopen a panel under the same identifier to check which folder it starts in: the
 * remembered one, or the given home when that is missing or does not respond.
 */
#include "platform/qt/ui/qt_file_panels.h"

#include "platform/linux/linux_file_system.h"

#include "support/platform/hanging_fuse_folder.h"
#include "support/qt/qt_application.h"
#include "support/qt/qt_user.h"
#include "support/temporary_folder.h"

#include <QAbstractItemView>
#include <QFileDialog>

#include <gtest/gtest.h>

#include <fstream>

namespace zelmar::platform::qt {
namespace {

class QtFilePanelsTest : public ::testing::Test {
protected:
    QtFilePanelsTest() {
        std::filesystem::create_directories(folder / "Icons");
        std::filesystem::create_directories(folder / "Home");
        std::filesystem::create_directories(folder / "Alpha.app");
        std::filesystem::create_directories(folder / "Beta.app");
        std::ofstream(folder / "Icons" / "star.png") << "png";
    }

    // The panels hand out the general interface; the downcast reaches the Qt dialog behind it, and
    // holds because every panel here comes from `panels`.
    QtFilePanel& opened(const std::shared_ptr<FilePanel>& panel) { return static_cast<QtFilePanel&>(*panel); }

    QApplication& application = test_support::qtApplication();
    // Declared before `panels`, whose initialiser already builds the home path from it, and
    // therefore also destroyed after it.
    test_support::TemporaryFolder folder;
    // The factory builds a new QSettings on the same ini file at every call, so remembered folders
    // outlive a single panel and stay out of the user's own settings.
    QtFilePanels panels{folder / "Home", std::make_shared<linux_host::LinuxFileSystem>(), [this] {
                            return std::make_unique<QSettings>(QString::fromStdString((folder / "panels.ini").string()),
                                                               QSettings::IniFormat);
                        }};
    std::vector<FilePanelResult> results;
    FilePanelCompletion record = [this](FilePanelResult result) { results.push_back(std::move(result)); };
};

TEST_F(QtFilePanelsTest, AChosenFileAnswersOKWithItsURLAtALaterTurn) {
    OpenPanelOptions options;
    options.title = "Choose an Icon";
    options.prompt = "Choose";
    options.allowedContentTypes = {std::string(ContentType::png), std::string(ContentType::icns)};
    options.directoryURL = Url::fileURL((folder / "Icons").string(), DirectoryHint::isDirectory);
    auto panel = panels.beginOpenPanel(options, record);
    ASSERT_TRUE(panel.has_value());
    QFileDialog* dialog = opened(*panel).dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Choose an Icon");
    // The content types become one filter, with the extensions in the order the types were given.
    EXPECT_EQ(dialog->nameFilters(), QStringList{"Allowed files (*.png *.icns)"});
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);

    dialog->selectFile("star.png");
    // QFileDialog declares its own accept as protected. Called through QDialog it is public, and
    // being virtual it still runs the file dialog's version.
    static_cast<QDialog*>(dialog)->accept();
    // The panel is closed at once but its answer is still pending; a completion run from inside
    // accept would show up here.
    EXPECT_TRUE(results.empty());
    EXPECT_FALSE((*panel)->isOpen());
    test_support::settle();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].response, kModalResponseOK);
    EXPECT_EQ(results[0].urls,
              (std::vector{Url::fileURL((folder / "Icons" / "star.png").string(), DirectoryHint::notDirectory)}));
}

TEST_F(QtFilePanelsTest, CancellingAnswersOnceWithNothing) {
    auto panel = panels.beginOpenPanel(OpenPanelOptions{}, record);
    ASSERT_TRUE(panel.has_value());
    (*panel)->cancel();
    (*panel)->cancel();
    test_support::settle();
    // The second cancel must not add an answer: one result, with no URLs.
    EXPECT_EQ(results, (std::vector{FilePanelResult{kModalResponseCancel, {}}}));
}

TEST_F(QtFilePanelsTest, ApplicationsAreSeveralFoldersAndThePanelRemembersWhereItWas) {
    OpenPanelOptions options;
    options.canChooseFiles = false;
    options.canChooseDirectories = true;
    options.allowsMultipleSelection = true;
    options.allowedContentTypes = {std::string(ContentType::applicationBundle)};
    options.directoryURL = Url::fileURL(folder.path().string(), DirectoryHint::isDirectory);
    options.identifier = "Zelmar.ItemCustomization.Icon";
    auto panel = panels.beginOpenPanel(options, record);
    QFileDialog* dialog = opened(*panel).dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    for (const QAbstractItemView* view : dialog->findChildren<QAbstractItemView*>()) {
        // The dialog holds further item views, such as its sidebar, whose selection modes say
        // nothing about choosing several files.
        if (view->objectName() == "listView") {
            EXPECT_EQ(view->selectionMode(), QAbstractItemView::ExtendedSelection);
        }
    }
    // Stands for the user browsing elsewhere. The panel is then cancelled, and the reopened one
    // below still starts in Icons, so the folder is remembered without a choice being made.
    dialog->setDirectory(QString::fromStdString((folder / "Icons").string()));
    (*panel)->cancel();
    test_support::settle();

    // With no folder named, the identifier's remembered folder is what can lead the next panel to
    // Icons.
    options.directoryURL.reset();
    auto again = panels.beginOpenPanel(options, record);
    QFileDialog* reopened = opened(*again).dialog();
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->directory().absolutePath().toStdString(), (folder / "Icons").string());
    (*again)->cancel();
    test_support::settle();
}

// With no folder named and none remembered (or the remembered one gone), a panel opens in the
// home it was given, never in the working folder.
TEST_F(QtFilePanelsTest, APanelWithNoFolderOfItsOwnOpensInTheHome) {
    const std::filesystem::path home = folder / "Home";
    // Returns the folder a panel opened in, then cancels and settles it so that its closing is
    // complete before the next panel begins.
    const auto shownFolder = [&](Expected<std::shared_ptr<FilePanel>, Error> panel) {
        EXPECT_TRUE(panel.has_value());
        const std::string shown = opened(*panel).dialog()->directory().absolutePath().toStdString();
        (*panel)->cancel();
        test_support::settle();
        return shown;
    };
    EXPECT_EQ(shownFolder(panels.beginOpenPanel(OpenPanelOptions{}, record)), home.string());
    EXPECT_EQ(shownFolder(panels.beginSavePanel(SavePanelOptions{}, record)), home.string());

    OpenPanelOptions remembering;
    remembering.identifier = "Zelmar.Templates.Import";
    remembering.directoryURL = Url::fileURL((folder / "Icons").string(), DirectoryHint::isDirectory);
    // Run for its side effect: closing the panel stores Icons under the identifier, and the shown
    // folder is not needed.
    shownFolder(panels.beginOpenPanel(remembering, record));
    remembering.directoryURL.reset();
    EXPECT_EQ(shownFolder(panels.beginOpenPanel(remembering, record)), (folder / "Icons").string());
    // The stored path now names nothing on disk, so the next panel must fall back to the home.
    std::filesystem::remove_all(folder / "Icons");
    EXPECT_EQ(shownFolder(panels.beginOpenPanel(remembering, record)), home.string());
}

// A remembered folder on a file system that hangs is given up on the main thread long before the read
// deadline, and the panel opens in the home.
TEST_F(QtFilePanelsTest, ARememberedFolderOnAFileSystemThatHangsOpensThePanelInTheHome) {
    test_support::HangingFuseFolder hanging;
    // A machine that cannot mount the folder skips the test with the reason, as there is then
    // nothing to hang on.
    if (!hanging.mounted()) {
        GTEST_SKIP() << hanging.failure();
    }
    // Writes the remembered folder straight into the settings, under a key that contains the
    // identifier used below. The temporary QSettings is destroyed at the end of the statement,
    // before the panel is opened.
    QSettings((folder / "panels.ini").string().c_str(), QSettings::IniFormat)
        .setValue("FilePanels/Zelmar.Templates.Import/directory",
                  QString::fromStdString((hanging.path() / "Share").string()));
    OpenPanelOptions remembering;
    remembering.identifier = "Zelmar.Templates.Import";
    auto panel = panels.beginOpenPanel(remembering, record);
    ASSERT_TRUE(panel.has_value());
    EXPECT_EQ(opened(*panel).dialog()->directory().absolutePath().toStdString(), (folder / "Home").string());
    // The folder must still be hanging at this point; had the panel waited it out, this would be
    // false even though the home is shown.
    EXPECT_TRUE(hanging.hangs()) << "the panel waited for the folder until it gave up";
    (*panel)->cancel();
    test_support::settle();
}

TEST_F(QtFilePanelsTest, TheSavePanelProposesTheNameAndItsExtension) {
    SavePanelOptions options;
    options.nameFieldStringValue = "Palettes.zelmarvekpalettes";
    options.allowedContentTypes = {std::string(ContentType::palettes)};
    options.directoryURL = Url::fileURL(folder.path().string(), DirectoryHint::isDirectory);
    auto panel = panels.beginSavePanel(options, record);
    QFileDialog* dialog = opened(*panel).dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->defaultSuffix(), "zelmarvekpalettes");
    // Accepts the proposed name untouched. The folder holds no file of that name, so there is no
    // overwriting to confirm.
    static_cast<QDialog*>(dialog)->accept();
    test_support::settle();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].response, kModalResponseOK);
    // The name already ends in the default suffix, so the suffix is not added a second time.
    EXPECT_EQ(results[0].urls, (std::vector{Url::fileURL((folder / "Palettes.zelmarvekpalettes").string(),
                                                         DirectoryHint::notDirectory)}));
}

TEST(NameFiltersForContentTypes, OnlyTypesWithAnExtensionFilter) {
    EXPECT_TRUE(
        nameFiltersForContentTypes({std::string(ContentType::item), std::string(ContentType::folder)}).isEmpty());
    // The folder type has no extension and drops out, leaving the icon type's pattern rather than
    // no filter at all.
    EXPECT_EQ(
        nameFiltersForContentTypes({std::string(ContentType::folder), std::string(ContentType::iconComposerIcon)}),
        QStringList{"Allowed files (*.icon)"});
}

} // namespace
} // namespace zelmar::platform::qt
