#include "platform/linux/linux_file_events.h"

#include "platform/linux/descriptor_wait.h"

#include <array>
#include <cerrno>
#include <map>
#include <mutex>
#include <pthread.h>
#include <set>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace zelmar::platform::linux_host {

namespace {

constexpr std::uint32_t kWatchedEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY |
                                         IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;

struct StreamRoute {
    Executor* executor;
    std::weak_ptr<FileEvents::Callback> callback;
    // The stream's first path, where an overflow is reported.
    std::string firstPath;
};

} // namespace

// One inotify descriptor and one thread for every stream made by one LinuxFileEvents. A path that
// several streams watch has one kernel watch, counted by its streams; each event goes to the streams
// that watch its folder. Reading and posting happen under one lock, so once a flush returns, every
// event queued before it is on its stream's executor, and once a stream has left the table nothing
// more is posted for it.
class LinuxFileEvents::Reactor {
public:
    static Expected<std::shared_ptr<Reactor>, Error> create() {
        const int inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (inotify < 0) {
            return unexpected(Error::posix(errno));
        }
        const int stop = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (stop < 0) {
            const int failure = errno;
            ::close(inotify);
            return unexpected(Error::posix(failure));
        }
        return std::shared_ptr<Reactor>(new Reactor(inotify, stop));
    }

    ~Reactor() {
        const std::uint64_t one = 1;
        [[maybe_unused]] auto written = ::write(stop_, &one, sizeof one);
        thread_.join();
        ::close(stop_);
        ::close(inotify_);
    }

    Reactor(const Reactor&) = delete;
    Reactor& operator=(const Reactor&) = delete;

    // The kernel watches of `paths` for stream `id`; fails with the last error when none could be added.
    Expected<std::set<int>, Error> add(std::uint64_t id, const std::vector<std::string>& paths, StreamRoute route) {
        const std::lock_guard lock(mutex_);
        std::set<int> added;
        int failure = ENOENT;
        for (const std::string& path : paths) {
            const int watch = ::inotify_add_watch(inotify_, path.c_str(), kWatchedEvents);
            if (watch < 0) {
                failure = errno;
                continue;
            }
            if (!added.insert(watch).second) {
                continue;
            }
            Watch& entry = watches_[watch];
            entry.path = path;
            entry.streams.insert(id);
        }
        if (added.empty()) {
            return unexpected(Error::posix(failure));
        }
        routes_.emplace(id, std::move(route));
        return added;
    }

    void remove(std::uint64_t id, const std::set<int>& watches) {
        const std::lock_guard lock(mutex_);
        routes_.erase(id);
        for (const int watch : watches) {
            const auto entry = watches_.find(watch);
            if (entry == watches_.end()) {
                continue;
            }
            entry->second.streams.erase(id);
            if (entry->second.streams.empty()) {
                ::inotify_rm_watch(inotify_, watch);
                watches_.erase(entry);
            }
        }
    }

    void flush() {
        const std::lock_guard lock(mutex_);
        drainAndPost();
    }

    std::uint64_t nextStreamId() {
        const std::lock_guard lock(mutex_);
        return ++lastStreamId_;
    }

private:
    struct Watch {
        std::string path;
        std::set<std::uint64_t> streams;
    };

    Reactor(int inotify, int stop) : inotify_(inotify), stop_(stop) {
        thread_ = std::thread([this] { run(); });
    }

    void run() {
        pthread_setname_np(pthread_self(), "zelmar files");
        while (waitUntilReadable(inotify_, stop_)) {
            const std::lock_guard lock(mutex_);
            drainAndPost();
        }
    }

    void drainAndPost() {
        std::map<std::uint64_t, std::vector<FileEvent>> batches;
        alignas(inotify_event) std::array<char, 16 * 1024> buffer{};
        for (;;) {
            const ssize_t length = ::read(inotify_, buffer.data(), buffer.size());
            if (length <= 0) {
                break;
            }
            for (ssize_t offset = 0; offset < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + offset);
                offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                route(*event, batches);
            }
        }
        for (auto& [id, events] : batches) {
            const auto found = routes_.find(id);
            if (found == routes_.end()) {
                continue;
            }
            found->second.executor->post([target = found->second.callback, events = std::move(events)]() mutable {
                if (const std::shared_ptr<FileEvents::Callback> callback = target.lock()) {
                    const std::size_t count = events.size();
                    (*callback)(count, std::move(events));
                }
            });
        }
    }

    void route(const inotify_event& event, std::map<std::uint64_t, std::vector<FileEvent>>& batches) const {
        if ((event.mask & IN_Q_OVERFLOW) != 0) {
            // The kernel dropped events of every watch alike.
            for (const auto& [id, route] : routes_) {
                batches[id].push_back(FileEvent{route.firstPath, fileEventFlags(event.mask, LinkKind::notLink)});
            }
            return;
        }
        const auto watch = watches_.find(event.wd);
        if (watch == watches_.end()) {
            return;
        }
        std::string path = watch->second.path;
        if (event.len > 0 && event.name[0] != '\0') {
            path = (path == "/" ? "" : path) + "/" + event.name;
        }
        struct stat status {};
        const LinkKind link =
            ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode) ? LinkKind::symbolicLink : LinkKind::notLink;
        const std::uint32_t flags = fileEventFlags(event.mask, link);
        if (flags == 0) {
            return;
        }
        for (const std::uint64_t id : watch->second.streams) {
            batches[id].push_back(FileEvent{path, flags});
        }
    }

    int inotify_;
    int stop_;
    std::mutex mutex_;
    std::map<int, Watch> watches_;
    std::map<std::uint64_t, StreamRoute> routes_;
    std::uint64_t lastStreamId_ = 0;
    std::thread thread_;
};

namespace {

class InotifyStream final : public FileEventStream {
public:
    InotifyStream(std::shared_ptr<LinuxFileEvents::Reactor> reactor, std::uint64_t id,
                  std::shared_ptr<FileEvents::Callback> callback, std::set<int> watches)
        : reactor_(std::move(reactor)), id_(id), callback_(std::move(callback)), watches_(std::move(watches)) {}

    ~InotifyStream() override {
        reactor_->remove(id_, watches_);
        callback_.reset();
    }

    void flush() override { reactor_->flush(); }

private:
    std::shared_ptr<LinuxFileEvents::Reactor> reactor_;
    std::uint64_t id_;
    std::shared_ptr<FileEvents::Callback> callback_;
    std::set<int> watches_;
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

LinuxFileEvents::LinuxFileEvents() = default;

LinuxFileEvents::~LinuxFileEvents() = default;

void LinuxFileEvents::flushAll() {
    std::shared_ptr<Reactor> reactor;
    {
        const std::lock_guard lock(mutex_);
        reactor = reactor_;
    }
    if (reactor) {
        reactor->flush();
    }
}

Expected<std::unique_ptr<FileEventStream>, Error> LinuxFileEvents::createStream(const std::vector<std::string>& paths,
                                                                                Executor& executor, Callback callback) {
    std::shared_ptr<Reactor> reactor;
    {
        const std::lock_guard lock(mutex_);
        if (!reactor_) {
            Expected<std::shared_ptr<Reactor>, Error> made = Reactor::create();
            if (!made) {
                return unexpected(made.error());
            }
            reactor_ = std::move(*made);
        }
        reactor = reactor_;
    }
    const std::uint64_t id = reactor->nextStreamId();
    auto target = std::make_shared<Callback>(std::move(callback));
    Expected<std::set<int>, Error> watches =
        reactor->add(id, paths, StreamRoute{&executor, target, paths.empty() ? std::string("/") : paths.front()});
    if (!watches) {
        return unexpected(watches.error());
    }
    return std::unique_ptr<FileEventStream>(
        new InotifyStream(std::move(reactor), id, std::move(target), std::move(*watches)));
}

} // namespace zelmar::platform::linux_host
