#include "platform/linux/linux_file_events.h"

#include "platform/linux/descriptor_wait.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <set>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace zelmar::platform::linux_host {

struct LinuxFileEvents::Streams {
    std::mutex mutex;
    std::set<FileEventStream*> alive;
};

namespace {

constexpr std::uint32_t kWatchedEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY |
                                         IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;

// The stream's kernel side. The thread and `flush` both read under one lock, so that once a flush
// returns, every event queued before it is on the executor.
class InotifyStream final : public FileEventStream {
public:
    InotifyStream(int inotify, int stop, std::map<int, std::string> watches, Executor& executor,
                  FileEvents::Callback callback, std::shared_ptr<LinuxFileEvents::Streams> streams)
        : inotify_(inotify), stop_(stop), watches_(std::move(watches)), executor_(executor),
          callback_(std::make_shared<FileEvents::Callback>(std::move(callback))), streams_(std::move(streams)) {
        thread_ = std::thread([this] { run(); });
        const std::lock_guard lock(streams_->mutex);
        streams_->alive.insert(this);
    }

    ~InotifyStream() override {
        {
            const std::lock_guard lock(streams_->mutex);
            streams_->alive.erase(this);
        }
        const std::uint64_t one = 1;
        [[maybe_unused]] auto written = ::write(stop_, &one, sizeof one);
        thread_.join();
        callback_.reset();
        ::close(stop_);
        ::close(inotify_);
    }

    void flush() override {
        const std::lock_guard lock(mutex_);
        drainAndPost();
    }

private:
    void run() {
        while (waitUntilReadable(inotify_, stop_)) {
            const std::lock_guard lock(mutex_);
            drainAndPost();
        }
    }

    void drainAndPost() {
        std::vector<FileEvent> events;
        alignas(inotify_event) std::array<char, 16 * 1024> buffer{};
        for (;;) {
            const ssize_t length = ::read(inotify_, buffer.data(), buffer.size());
            if (length <= 0) {
                break;
            }
            for (ssize_t offset = 0; offset < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + offset);
                offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if (std::optional<FileEvent> made = fileEvent(*event)) {
                    events.push_back(std::move(*made));
                }
            }
        }
        if (events.empty()) {
            return;
        }
        const std::weak_ptr<FileEvents::Callback> target = callback_;
        executor_.post([target, events = std::move(events)]() mutable {
            if (const std::shared_ptr<FileEvents::Callback> callback = target.lock()) {
                const std::size_t count = events.size();
                (*callback)(count, std::move(events));
            }
        });
    }

    std::optional<FileEvent> fileEvent(const inotify_event& event) const {
        if ((event.mask & IN_Q_OVERFLOW) != 0) {
            const auto first = watches_.begin();
            return FileEvent{first == watches_.end() ? std::string("/") : first->second,
                             fileEventFlags(event.mask, LinkKind::notLink)};
        }
        const auto watch = watches_.find(event.wd);
        if (watch == watches_.end()) {
            return std::nullopt;
        }
        std::string path = watch->second;
        if (event.len > 0 && event.name[0] != '\0') {
            path = (path == "/" ? "" : path) + "/" + event.name;
        }
        struct stat status {};
        const LinkKind link =
            ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode) ? LinkKind::symbolicLink : LinkKind::notLink;
        const std::uint32_t flags = fileEventFlags(event.mask, link);
        if (flags == 0) {
            return std::nullopt;
        }
        return FileEvent{std::move(path), flags};
    }

    int inotify_;
    int stop_;
    std::map<int, std::string> watches_;
    Executor& executor_;
    std::shared_ptr<FileEvents::Callback> callback_;
    std::shared_ptr<LinuxFileEvents::Streams> streams_;
    std::mutex mutex_;
    std::thread thread_;
};

} // namespace

std::uint32_t fileEventFlags(std::uint32_t mask, LinkKind link) {
    namespace F = FileEventFlag;
    if ((mask & IN_Q_OVERFLOW) != 0) {
        return F::mustScanSubDirs | F::kernelDropped;
    }
    std::uint32_t flags = 0;
    if ((mask & IN_CREATE) != 0) {
        flags |= F::created;
    }
    if ((mask & IN_DELETE) != 0) {
        flags |= F::removed;
    }
    if ((mask & (IN_MOVED_FROM | IN_MOVED_TO)) != 0) {
        flags |= F::renamed;
    }
    if ((mask & (IN_MODIFY | IN_CLOSE_WRITE)) != 0) {
        flags |= F::modified;
    }
    if ((mask & IN_ATTRIB) != 0) {
        flags |= F::inodeMetaMod | F::xattrMod;
    }
    if ((mask & (IN_DELETE_SELF | IN_MOVE_SELF)) != 0) {
        flags |= F::rootChanged;
    }
    if ((mask & IN_UNMOUNT) != 0) {
        flags |= F::rootChanged | F::unmount;
    }
    if (flags == 0) {
        return 0;
    }
    flags |= (mask & IN_ISDIR) != 0 ? F::isDir : F::isFile;
    if (link == LinkKind::symbolicLink) {
        flags |= F::isSymlink;
    }
    return flags;
}

LinuxFileEvents::LinuxFileEvents() : streams_(std::make_shared<Streams>()) {}

LinuxFileEvents::~LinuxFileEvents() = default;

void LinuxFileEvents::flushAll() {
    const std::lock_guard lock(streams_->mutex);
    for (FileEventStream* stream : streams_->alive) {
        stream->flush();
    }
}

Expected<std::unique_ptr<FileEventStream>, Error> LinuxFileEvents::createStream(const std::vector<std::string>& paths,
                                                                                Executor& executor, Callback callback) {
    const int inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify < 0) {
        return unexpected(Error::posix(errno));
    }
    std::map<int, std::string> watches;
    int failure = ENOENT;
    for (const std::string& path : paths) {
        const int watch = ::inotify_add_watch(inotify, path.c_str(), kWatchedEvents);
        if (watch < 0) {
            failure = errno;
            continue;
        }
        watches.emplace(watch, path);
    }
    const int stop = watches.empty() ? -1 : ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stop < 0) {
        failure = watches.empty() ? failure : errno;
        ::close(inotify);
        return unexpected(Error::posix(failure));
    }
    return std::unique_ptr<FileEventStream>(
        new InotifyStream(inotify, stop, std::move(watches), executor, std::move(callback), streams_));
}

} // namespace zelmar::platform::linux_host
