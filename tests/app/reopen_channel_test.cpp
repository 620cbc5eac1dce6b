/*
 * Exercises a channel whose Unix socket name is derived from a settings folder: a listener holds
 * the name and a sender reaches it by naming the same folder. A send just leaves a datagram at the
 * socket; the callback that raises `reopens` runs when Qt's event loop turns, so counts are read
 * after runEvents. sendRaw builds the same address by hand to deliver payloads of the test's
 * choosing.
 */
#include "app/reopen_channel.h"

#include "support/qt/qt_application.h"
#include "support/temporary_folder.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace zelmar::app {
namespace {

class ReopenChannelTest : public ::testing::Test {
protected:
    // Turns Qt's event loop a while: what was sent is read and its call, from a turn of its own, runs.
    static void runEvents() {
        // Twenty passes of at most 10 ms bound this to about 200 ms; a pass with nothing pending
        // returns without waiting.
        for (int turn = 0; turn < 20; ++turn) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }

    // Sends `payload` to the channel of `settings` as one datagram.
    static bool sendRaw(const std::filesystem::path& settings, const std::string& payload) {
        const std::string name = ReopenChannel::name(settings);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The zero that `address{}` left in the first byte selects Linux's abstract namespace, so
        // the name starts one byte later. The length must be exact, as every byte it covers
        // belongs to the name: 10 characters give the offset of sun_path plus 11.
        std::memcpy(address.sun_path + 1, name.data(), name.size());
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        const int socket = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const ssize_t sent =
            ::sendto(socket, payload.data(), payload.size(), 0, reinterpret_cast<const sockaddr*>(&address), length);
        ::close(socket);
        return sent == static_cast<ssize_t>(payload.size());
    }

    QApplication& application = test_support::qtApplication();
    test_support::TemporaryFolder folder;
    int reopens = 0;
};

TEST_F(ReopenChannelTest, AReopenSentToTheFolderReachesItsListenerOnce) {
    const std::unique_ptr<ReopenChannel> channel = ReopenChannel::listen(folder / "settings", [this] { ++reopens; });
    ASSERT_NE(channel, nullptr);
    EXPECT_TRUE(ReopenChannel::send(folder / "settings"));
    runEvents();
    EXPECT_EQ(reopens, 1);
    // Another folder's channel is another one, where none listens.
    EXPECT_FALSE(ReopenChannel::send(folder / "other"));
    runEvents();
    EXPECT_EQ(reopens, 1);
}

TEST_F(ReopenChannelTest, ASecondListenerOnTheSameFolderGetsNoChannelAndTheFirstGoesWithItsOwner) {
    std::unique_ptr<ReopenChannel> first = ReopenChannel::listen(folder / "settings", [this] { ++reopens; });
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ReopenChannel::listen(folder / "settings", [] {}), nullptr);
    first.reset();
    EXPECT_FALSE(ReopenChannel::send(folder / "settings"));
    EXPECT_NE(ReopenChannel::listen(folder / "settings", [] {}), nullptr);
}

TEST_F(ReopenChannelTest, NothingButTheReopenWordReopens) {
    const std::unique_ptr<ReopenChannel> channel = ReopenChannel::listen(folder / "settings", [this] { ++reopens; });
    ASSERT_NE(channel, nullptr);
    for (const std::string& payload :
         std::vector<std::string>{"reopenX", "reope", "REOPEN", "", std::string(100, 'r')}) {
        // A true result means the socket took the datagram, so the zero count below comes from its
        // content, not from a failed delivery.
        EXPECT_TRUE(sendRaw(folder / "settings", payload)) << "'" << payload << "'";
    }
    runEvents();
    EXPECT_EQ(reopens, 0);
    // Several reopens read in one go make one call.
    EXPECT_TRUE(sendRaw(folder / "settings", "reopen"));
    EXPECT_TRUE(sendRaw(folder / "settings", "reopen"));
    runEvents();
    // Two calls pass as well, since both datagrams need not be read together.
    EXPECT_GE(reopens, 1);
}

} // namespace
} // namespace zelmar::app
