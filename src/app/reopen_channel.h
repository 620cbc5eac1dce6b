#pragma once

// ReopenChannel: how a second start of the program reaches the one already running on the same
// settings folder, as opening an application that runs reopens it on the Mac.
//
// - `listen` opens the channel of a settings folder: a datagram socket in the kernel's abstract
//   namespace, named after the folder and the user, so it needs no file and goes with the process.
//   Each "reopen" datagram sent by the same user calls `onReopen` on the Qt event loop's thread,
//   from a turn of its own (never inside the socket's notice); anything else, and whatever another
//   user sends, is dropped. None when the socket cannot be made or the name is taken.
// - `send` asks the program listening on that folder's channel to reopen; false when none listens.
// Main thread only.

#include <QObject>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;

namespace zelmar::app {

class ReopenChannel {
public:
    static std::unique_ptr<ReopenChannel> listen(const std::filesystem::path& settingsFolder,
                                                 std::function<void()> onReopen);
    static bool send(const std::filesystem::path& settingsFolder);
    // The channel's name in the abstract namespace (after its leading zero byte): the user and a
    // digest of the folder's path, which fits an address however long the path is.
    static std::string name(const std::filesystem::path& settingsFolder);

    ~ReopenChannel();
    ReopenChannel(const ReopenChannel&) = delete;
    ReopenChannel& operator=(const ReopenChannel&) = delete;

private:
    ReopenChannel(int socket, std::function<void()> onReopen);
    void read();

    int socket_;
    std::function<void()> onReopen_;
    std::unique_ptr<QSocketNotifier> notifier_;
    // Keeps the posted reopen calls from outliving the channel.
    std::unique_ptr<QObject> context_ = std::make_unique<QObject>();
};

} // namespace zelmar::app
