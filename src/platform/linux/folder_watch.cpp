/*
 * Wraps one non-blocking inotify descriptor: create opens it and adds the folder, drain empties
 * it, and start hands it to a poller. From then on the poller's callback runs changed, which drops
 * the drained names and posts one job, so the callback learns that something changed but not what.
 * jobQueued_ is shared between the poller's thread and the executor's.
 */
#include "platform/linux/folder_watch.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <sys/epoll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace zelmar::platform::linux_host {

namespace {

constexpr std::uint32_t kEvents =
    IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_ATTRIB | IN_DELETE_SELF;

} // namespace

Expected<std::unique_ptr<FolderWatch>, Error> FolderWatch::create(const std::filesystem::path& folder) {
    const int inotifyDescriptor = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotifyDescriptor < 0) {
        return unexpected(Error::posix(errno, {}, folder.string()));
    }
    if (::inotify_add_watch(inotifyDescriptor, folder.c_str(), kEvents) < 0) {
        // Kept before close, which may overwrite errno.
        const int failure = errno;
        ::close(inotifyDescriptor);
        return unexpected(Error::posix(failure, {}, folder.string()));
    }
    return std::unique_ptr<FolderWatch>(new FolderWatch(inotifyDescriptor));
}

FolderWatch::FolderWatch(int inotifyDescriptor) : inotifyDescriptor_(inotifyDescriptor) {}

FolderWatch::~FolderWatch() {
    // The wait ends first, so the poller no longer uses the descriptor when it is closed. Dropping
    // onChange_ makes a queued job's weak pointer fail to lock.
    watch_.reset();
    onChange_.reset();
    ::close(inotifyDescriptor_);
}

std::vector<std::string> FolderWatch::drain() {
    std::vector<std::string> names;
    alignas(inotify_event) std::array<char, 16 * 1024> buffer{};
    for (;;) {
        const ssize_t length = ::read(inotifyDescriptor_, buffer.data(), buffer.size());
        if (length <= 0) {
            return names;
        }
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + offset);
            // An event about the folder itself carries no name. It is kept as an empty string, so
            // changed still sees a non-empty list.
            const std::string name = event->len > 0 ? std::string(event->name) : std::string();
            if (std::find(names.begin(), names.end(), name) == names.end()) {
                names.push_back(name);
            }
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

bool FolderWatch::start(Executor& executor, std::function<void()> onChange, std::shared_ptr<DescriptorPoller> poller) {
    if (watch_) {
        return true;
    }
    // Set before the descriptor is watched, since changed may run on the poller's thread before
    // start returns.
    onChange_ = std::make_shared<std::function<void()>>(std::move(onChange));
    poller_ = poller ? std::move(poller) : std::make_shared<DescriptorPoller>();
    Expected<DescriptorPoller::Watch, Error> watch =
        poller_->watch(inotifyDescriptor_, EPOLLIN, [this, &executor](std::uint32_t) { changed(executor); });
    if (!watch) {
        return false;
    }
    watch_ = std::move(*watch);
    return true;
}

void FolderWatch::changed(Executor& executor) {
    if (drain().empty() || jobQueued_.exchange(true)) {
        return;
    }
    executor.post([this, target = std::weak_ptr<std::function<void()>>(onChange_)] {
        const std::shared_ptr<std::function<void()>> onChange = target.lock();
        if (!onChange) {
            return;
        }
        // Cleared before the call, so that a change arriving while the callback runs posts another
        // job.
        jobQueued_ = false;
        (*onChange)();
    });
}

} // namespace zelmar::platform::linux_host
