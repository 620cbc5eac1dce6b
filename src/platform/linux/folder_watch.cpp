#include "platform/linux/folder_watch.h"

#include "platform/linux/descriptor_wait.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <pthread.h>
#include <sys/eventfd.h>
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
        const int failure = errno;
        ::close(inotifyDescriptor);
        return unexpected(Error::posix(failure, {}, folder.string()));
    }
    const int stopDescriptor = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stopDescriptor < 0) {
        const int failure = errno;
        ::close(inotifyDescriptor);
        return unexpected(Error::posix(failure, {}, folder.string()));
    }
    return std::unique_ptr<FolderWatch>(new FolderWatch(inotifyDescriptor, stopDescriptor));
}

FolderWatch::FolderWatch(int inotifyDescriptor, int stopDescriptor)
    : inotifyDescriptor_(inotifyDescriptor), stopDescriptor_(stopDescriptor) {}

FolderWatch::~FolderWatch() {
    if (thread_.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] auto written = ::write(stopDescriptor_, &one, sizeof one);
        thread_.join();
    }
    onChange_.reset();
    ::close(stopDescriptor_);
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
            const std::string name = event->len > 0 ? std::string(event->name) : std::string();
            if (std::find(names.begin(), names.end(), name) == names.end()) {
                names.push_back(name);
            }
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

void FolderWatch::start(Executor& executor, std::function<void()> onChange) {
    if (thread_.joinable()) {
        return;
    }
    onChange_ = std::make_shared<std::function<void()>>(std::move(onChange));
    thread_ = std::thread([this, &executor] { run(executor); });
}

void FolderWatch::run(Executor& executor) {
    pthread_setname_np(pthread_self(), "zelmar watch");
    const std::weak_ptr<std::function<void()>> target = onChange_;
    while (waitUntilReadable(inotifyDescriptor_, stopDescriptor_)) {
        if (drain().empty() || jobQueued_.exchange(true)) {
            continue;
        }
        executor.post([this, target] {
            const std::shared_ptr<std::function<void()>> onChange = target.lock();
            if (!onChange) {
                return;
            }
            jobQueued_ = false;
            (*onChange)();
        });
    }
}

} // namespace zelmar::platform::linux_host
