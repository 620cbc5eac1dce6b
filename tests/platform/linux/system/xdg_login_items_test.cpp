/*
 * Runs `XdgLoginItems` against a temporary configuration folder and checks the autostart entry it
 * writes, recognises and removes. `changeRefusal` tells beforehand why a change would fail,
 * `registerMainApp` and `unregisterMainApp` try it, and `status` reads back the result. Most tests
 * put something in the entry's way first, then check that the refusal, the failed change and the
 * status agree and that the obstacle is left alone. The folder is chosen through
 * `XDG_CONFIG_HOME`, which belongs to the whole process, so the fixture restores it after each
 * test.
 */
#include "platform/linux/system/xdg_login_items.h"

#include "support/platform/hanging_fuse_folder.h"
#include "support/temporary_folder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelmar::platform::linux_host {
namespace {

// `items` is constructed before `SetUp` sets the variable and still finds the temporary folder, so
// the path has to be worked out at each call. Tests rely on this when they change the variable
// halfway and go on using the same object.
class XdgLoginItemsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Copied into a string because a later `setenv` may invalidate the pointer `getenv`
        // returned.
        if (const char* previous = std::getenv("XDG_CONFIG_HOME")) {
            previous_ = previous;
        }
        ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    }
    void TearDown() override {
        // An unset variable is restored by unsetting it, which is not the same as setting it to an
        // empty string.
        if (previous_) {
            ::setenv("XDG_CONFIG_HOME", previous_->c_str(), 1);
        } else {
            ::unsetenv("XDG_CONFIG_HOME");
        }
    }

    // A missing file reads as an empty string, so comparing with expected text also fails when the
    // file is gone.
    static std::string read(const std::filesystem::path& path) {
        std::ifstream file(path);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }
    // Makes missing parent folders and replaces earlier contents. The stream closes at the end of
    // the statement, so the text is on disk when this returns.
    static void write(const std::filesystem::path& path, const std::string& text) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }

    test_support::TemporaryFolder config;
    // Spelled out instead of taken from `entryPath`, so that the two can be compared. It uses
    // `config` and must stay declared after it.
    std::filesystem::path entry = config.path() / "autostart" / "co.orvento.ZelmarVek.dev.desktop";
    // The space in the path matters: unquoted, the `Exec` line would split it into a program and
    // an argument.
    XdgLoginItems items{"co.orvento.ZelmarVek.dev", "/opt/Zelmar Vek.app/Contents/MacOS/ZelmarVek"};

private:
    std::optional<std::string> previous_;
};

TEST_F(XdgLoginItemsTest, RegisteringWritesAnEntryThatStartsTheExecutableAndUnregisteringRemovesIt) {
    EXPECT_EQ(items.entryPath(), entry);
    EXPECT_EQ(items.status(), LoginItemStatus::notRegistered);
    EXPECT_EQ(items.changeRefusal(), std::nullopt) << "nothing stands in the way of a missing entry";
    ASSERT_TRUE(items.registerMainApp().has_value()) << "a missing autostart folder is made";
    EXPECT_EQ(items.status(), LoginItemStatus::enabled);
    EXPECT_EQ(items.changeRefusal(), std::nullopt) << "our own entry may be changed";
    const std::string text = read(entry);
    EXPECT_NE(text.find("[Desktop Entry]\n"), std::string::npos);
    EXPECT_NE(text.find("\nExec=\"/opt/Zelmar Vek.app/Contents/MacOS/ZelmarVek\"\n"), std::string::npos) << text;
    ASSERT_TRUE(items.registerMainApp().has_value()) << "registering again rewrites our own entry";
    // The folder may hold the entry and nothing else, after two writes.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(entry.parent_path()), {}), 1) << "no temporary left";

    ASSERT_TRUE(items.unregisterMainApp().has_value());
    EXPECT_FALSE(std::filesystem::exists(entry));
    EXPECT_EQ(items.status(), LoginItemStatus::notRegistered);
    EXPECT_TRUE(items.unregisterMainApp().has_value()) << "nothing to remove is no failure";
}

TEST_F(XdgLoginItemsTest, ShellAndDesktopEntrySpecialsInThePathAreQuoted) {
    // Two layers of escaping add up. Quoting puts a backslash before a quote, dollar sign,
    // backtick or backslash, and the entry's string format then doubles each backslash. A quote
    // thus gets two backslashes before it, and a single backslash becomes four. The percent sign
    // is doubled because it would otherwise begin a field code.
    XdgLoginItems odd{"co.orvento.ZelmarVek.dev", "/opt/a\"b$c`d\\e%f/ZelmarVek"};
    EXPECT_NE(odd.entryText().find("Exec=\"/opt/a\\\\\"b\\\\$c\\\\`d\\\\\\\\e%%f/ZelmarVek\"\n"), std::string::npos)
        << odd.entryText();
    // A line break would end the `Exec` line early and let the rest of the path stand as a line of
    // its own, so registering fails and writes nothing.
    XdgLoginItems broken{"co.orvento.ZelmarVek.dev", "/opt/a\nb/ZelmarVek"};
    EXPECT_FALSE(broken.registerMainApp().has_value());
    EXPECT_FALSE(std::filesystem::exists(entry));
}

TEST_F(XdgLoginItemsTest, WhatIsNotOursIsNeverOverwrittenOrRemoved) {
    const std::string foreign = "[Desktop Entry]\nType=Application\nExec=/usr/bin/other\n";
    const struct {
        const char* name;
        // Run inside the loop and not while the table is built, because all cases occupy the same
        // path.
        std::function<void()> make;
        std::string reason;
    } cases[] = {
        {"another program's entry", [&] { write(entry, foreign); }, "belongs to another program"},
        {"a link to an entry",
         [&] {
             write(config.path() / "elsewhere.desktop", foreign);
             std::filesystem::create_directories(entry.parent_path());
             std::filesystem::create_symlink(config.path() / "elsewhere.desktop", entry);
         },
         "is a link"},
        {"a folder", [&] { std::filesystem::create_directories(entry); }, "is not a file"},
        {"a named pipe",
         [&] {
             std::filesystem::create_directories(entry.parent_path());
             // A failure here leaves just the lambda, not the test. The checks in the loop then
             // run without the pipe and fail in turn.
             ASSERT_EQ(::mkfifo(entry.c_str(), 0600), 0);
         },
         "is not a file"},
    };
    for (const auto& c : cases) {
        // Clears what the case before left at the entry's path. Removing a link does not follow
        // it, so `elsewhere.desktop` outlives the loop and can be checked at the end.
        std::filesystem::remove_all(config.path() / "autostart");
        c.make();
        // Said before any change is tried, in words that tell the user what to do.
        EXPECT_EQ(items.changeRefusal(), "The login item cannot be changed: " + entry.string() + " " + c.reason +
                                             ". Remove it to let Zelmar Vek open at login.")
            << c.name;
        // Looks at the link itself, not at its target, so a link replaced by a regular file would
        // show as a change.
        const std::filesystem::file_status before = std::filesystem::symlink_status(entry);
        for (const bool registering : {true, false}) {
            const Expected<void, Error> result = registering ? items.registerMainApp() : items.unregisterMainApp();
            ASSERT_FALSE(result.has_value()) << c.name;
            EXPECT_NE(result.error().localizedDescription().find(c.reason), std::string::npos)
                << c.name << ": " << result.error().localizedDescription();
            EXPECT_EQ(std::filesystem::symlink_status(entry).type(), before.type()) << c.name;
        }
        EXPECT_EQ(items.status(), LoginItemStatus::notRegistered) << c.name;
    }
    // Checked apart from the loop, where comparing types would not notice a write that went
    // through the link.
    EXPECT_EQ(read(config.path() / "elsewhere.desktop"), foreign) << "the link's target is untouched";
}

TEST_F(XdgLoginItemsTest, WhatOthersLeaveBesideTheEntryNeverRedirectsOrBlocksTheWrite) {
    // Any name a writer could guess beside the entry: the temporary file must be a fresh one.
    const std::filesystem::path guessed = entry.parent_path() / ".co.orvento.ZelmarVek.dev.desktop.tmp";
    const std::filesystem::path victim = config.path() / "victim.txt";

    write(victim, "precious");
    std::filesystem::create_directories(guessed.parent_path());
    // A writer that opened this name would follow the link and overwrite the victim.
    std::filesystem::create_symlink(victim, guessed);
    ASSERT_TRUE(items.registerMainApp().has_value());
    EXPECT_EQ(read(victim), "precious") << "a link at a guessable name is not written through";
    // The link's own status is asked for, so an entry that was itself a link to a regular file
    // would not pass.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(entry)));
    EXPECT_EQ(items.status(), LoginItemStatus::enabled);
    ASSERT_TRUE(items.unregisterMainApp().has_value()) << "the switch can turn the entry off again";
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(entry)));

    // Removes the link, not the victim, and frees the name for the FIFO.
    std::filesystem::remove(guessed);
    ASSERT_EQ(::mkfifo(guessed.c_str(), 0600), 0);
    // A reader keeps an open of the FIFO from blocking, so a write that used it would end instead of
    // hanging the test, and leave the FIFO as the entry.
    const int reader = ::open(guessed.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_TRUE(items.registerMainApp().has_value());
    ::close(reader);
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(entry)));
    EXPECT_EQ(items.status(), LoginItemStatus::enabled);
    EXPECT_TRUE(std::filesystem::is_fifo(std::filesystem::symlink_status(guessed))) << "left as it was";
}

// The reason is said before any change is tried, as the switch shows it, and a change tried all
// the same fails with the system's reason.
TEST_F(XdgLoginItemsTest, AnAutostartFolderThatCannotBeWrittenFailsWithTheReason) {
    // A file in the folder's place stops even the superuser, so this half of the test comes before
    // the skip below.
    write(config.path() / "autostart", "a file where the folder should be");
    EXPECT_EQ(items.changeRefusal(), "The login item cannot be changed: " + (config.path() / "autostart").string() +
                                         " is not a folder. Remove it to let Zelmar Vek open at login.");
    const Expected<void, Error> blocked = items.registerMainApp();
    ASSERT_FALSE(blocked.has_value());
    EXPECT_NE(blocked.error().localizedDescription().find("could not make the folder"), std::string::npos)
        << blocked.error().localizedDescription();
    EXPECT_EQ(read(config.path() / "autostart"), "a file where the folder should be");

    if (::geteuid() == 0) {
        GTEST_SKIP() << "permissions do not hold back the superuser";
    }
    std::filesystem::remove(config.path() / "autostart");
    std::filesystem::create_directories(config.path() / "autostart");
    // Without write permission no file can be made in the folder, but its entries can still be
    // looked up.
    std::filesystem::permissions(config.path() / "autostart",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_EQ(items.changeRefusal(), "The login item cannot be changed: " + (config.path() / "autostart").string() +
                                         " cannot be written. Make it writable to let Zelmar Vek open at login.");
    const Expected<void, Error> readOnly = items.registerMainApp();
    // Permissions are given back before the assertions, since a failing one would leave the test
    // at once.
    std::filesystem::permissions(config.path() / "autostart", std::filesystem::perms::owner_all);
    ASSERT_FALSE(readOnly.has_value());
    EXPECT_NE(readOnly.error().localizedDescription().find("could not write"), std::string::npos);
    EXPECT_EQ(items.status(), LoginItemStatus::notRegistered);
}

// Where the autostart folder must be made, the nearest folder there is says why it cannot be.
TEST_F(XdgLoginItemsTest, AConfigurationFolderThatIsAFileIsNamedBeforeAnyChange) {
    const std::filesystem::path file = config.path() / "not a folder";
    write(file, "a file");
    ::setenv("XDG_CONFIG_HOME", file.c_str(), 1);
    // The refusal names the file that stands in the way, not the `autostart` folder that would lie
    // below it.
    EXPECT_EQ(items.changeRefusal(), "The login item cannot be changed: " + file.string() +
                                         " is not a folder. Remove it to let Zelmar Vek open at login.");
    EXPECT_FALSE(items.registerMainApp().has_value());
    ::setenv("XDG_CONFIG_HOME", (config.path() / "missing" / "deeper").c_str(), 1);
    // Neither `missing` nor `deeper` exists. The nearest folder there is, the temporary one, can
    // be written, so nothing is refused.
    EXPECT_EQ(items.changeRefusal(), std::nullopt) << "a folder that can be made is no reason";
}

// The entry for the longest executable path, every character of it escaped, is read back as
// ours; a file beyond the most an entry takes is another program's, however it ends.
TEST_F(XdgLoginItemsTest, TheLongestEntryReadsBackAndALargerFileIsNotOurs) {
    // `PATH_MAX` counts the terminating null, so the longest path has one character less: a slash
    // and `PATH_MAX - 2` quotes. Each quote takes three characters in the entry, so with the usual
    // 4096 the quotes alone take 4094 * 3 = 12282.
    XdgLoginItems longest{"co.orvento.ZelmarVek.dev", "/" + std::string(PATH_MAX - 2, '"')};
    // Fatal, because the padding below is an unsigned subtraction that relies on the entry fitting
    // the bound.
    ASSERT_LE(longest.entryText().size(), XdgLoginItems::kMaxEntryBytes);
    ASSERT_TRUE(longest.registerMainApp().has_value());
    EXPECT_EQ(longest.status(), LoginItemStatus::enabled);

    // Pads the front so that the file is exactly one byte over the bound and still ends with our
    // own entry in full. Size alone must make it another program's.
    write(entry,
          std::string(XdgLoginItems::kMaxEntryBytes + 1 - longest.entryText().size(), '#') + longest.entryText());
    EXPECT_EQ(longest.status(), LoginItemStatus::notRegistered);
    EXPECT_EQ(longest.changeRefusal(), "The login item cannot be changed: " + entry.string() +
                                           " belongs to another program. Remove it to let Zelmar Vek open at login.");
}

TEST_F(XdgLoginItemsTest, ARelativeConfigHomeFallsBackToTheHomeAndAnUnsafeIdentifierNamesNoEntry) {
    ::setenv("XDG_CONFIG_HOME", "relative/config", 1);
    const char* home = std::getenv("HOME");
    // The fallback can be checked only where the environment names a home folder.
    if (home && *home) {
        EXPECT_EQ(items.entryPath(),
                  std::filesystem::path(home) / ".config" / "autostart" / "co.orvento.ZelmarVek.dev.desktop");
    }
    ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    // Used as a file name, this identifier would lead out of the autostart folder. The
    // configuration folder is valid again by now, so the empty path is due to the identifier.
    XdgLoginItems unsafe{"../escape", "/opt/ZelmarVek"};
    EXPECT_TRUE(unsafe.entryPath().empty());
    EXPECT_FALSE(unsafe.registerMainApp().has_value());
    EXPECT_EQ(unsafe.status(), LoginItemStatus::notRegistered);
}

// An autostart folder on a file system that hangs holds no call past the deadline: a change fails,
// saying so, the status is not registered and the refusal names the folder that does not answer.
TEST_F(XdgLoginItemsTest, AnAutostartFolderThatDoesNotAnswerHoldsNoCall) {
    // Needs a FUSE mount, which not every machine allows. The test is skipped with the reason
    // where mounting fails.
    test_support::HangingFuseFolder hanging;
    if (!hanging.mounted()) {
        GTEST_SKIP() << hanging.failure();
    }
    ::setenv("XDG_CONFIG_HOME", hanging.path().c_str(), 1);
    const std::string folder = (hanging.path() / "autostart").string();
    const std::pair<const char*, std::function<Expected<void, Error>()>> changes[] = {
        {"register", [&] { return items.registerMainApp(); }},
        {"unregister", [&] { return items.unregisterMainApp(); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        const Expected<void, Error> changed = change();
        ASSERT_FALSE(changed);
        EXPECT_EQ(changed.error().localizedDescription(),
                  "The login item could not be changed: " + folder + " does not answer.");
    }
    // The status has no way to report an error, so a folder that gives no answer reads as no
    // entry.
    EXPECT_EQ(items.status(), LoginItemStatus::notRegistered);
    EXPECT_EQ(items.changeRefusal(), "The login item cannot be changed: " + folder + " does not answer.");
    // Shows that the calls above really met a hanging folder, and that their messages did not come
    // from a folder that failed at once.
    EXPECT_TRUE(hanging.hangs()) << "a call waited for the folder until it gave up";
}

} // namespace
} // namespace zelmar::platform::linux_host
