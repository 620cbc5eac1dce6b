#include "platform/linux/linux_file_events.h"

#include "platform/linux/outside_reads.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <dirent.h>
#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <sys/epoll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelmar::platform::linux_host {

namespace {

constexpr std::uint32_t kWatchedEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY |
                                         IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
// A folder below a stream's paths is never reached through a link, also when one replaced it since
// the walk.
constexpr std::uint32_t kWatchedBelow = kWatchedEvents | IN_ONLYDIR | IN_DONT_FOLLOW;

struct StreamRoute {
    Executor* executor;
    std::weak_ptr<FileEvents::Callback> callback;
    // The stream's first path, where an overflow is reported.
    std::string firstPath;
    FileEventStreamDepth depth = FileEventStreamDepth::paths;
    std::vector<std::string> paths;
    // The stream's kernel watches, its paths' and, when recursive, the folders' below.
    std::set<int> watches;
};

// The inotify descriptor, closed once neither its reactor nor a watch call that outlived it holds it: a
// call given up on must never add its watch to another descriptor that took the number meanwhile.
struct InotifyDescriptor {
    explicit InotifyDescriptor(int descriptor) : fd(descriptor) {}
    ~InotifyDescriptor() { ::close(fd); }
    InotifyDescriptor(const InotifyDescriptor&) = delete;
    InotifyDescriptor& operator=(const InotifyDescriptor&) = delete;
    const int fd;
};

std::string joined(const std::string& folder, const char* name) {
    return (folder == "/" ? "" : folder) + "/" + name;
}

struct DirectoryCloser {
    void operator()(DIR* directory) const { ::closedir(directory); }
};

// The folders in `folder`, links not followed; none when it cannot be read.
std::vector<std::string> foldersIn(const std::string& folder) {
    std::vector<std::string> folders;
    const std::unique_ptr<DIR, DirectoryCloser> directory(::opendir(folder.c_str()));
    if (!directory) {
        return folders;
    }
    while (const dirent* entry = ::readdir(directory.get())) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        std::string path = joined(folder, entry->d_name);
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat status {};
            isFolder = ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
        }
        if (isFolder) {
            folders.push_back(std::move(path));
        }
    }
    return folders;
}

} // namespace

std::vector<WatchedFolder> foldersBelow(const std::vector<WatchedFolder>& folders, std::size_t limit,
                                        std::chrono::milliseconds readDeadline) {
    std::vector<WatchedFolder> found;
    // Lists one folder into `found`; false once the limit is reached. A folder that does not answer
    // within the deadline is passed over as one that cannot be read.
    const auto list = [&](const WatchedFolder& folder) {
        if (folder.level >= kRecursiveStreamLevels) {
            return true;
        }
        const std::vector<std::string> inside = readWithin(
            folder.path, readDeadline, [path = folder.path] { return foldersIn(path); }, std::vector<std::string>());
        for (const std::string& path : inside) {
            if (found.size() >= limit) {
                return false;
            }
            found.push_back(WatchedFolder{path, folder.level + 1});
        }
        return true;
    };
    for (const WatchedFolder& folder : folders) {
        if (!list(folder)) {
            return found;
        }
    }
    // Breadth first, so that the limit keeps the folders nearest the stream's paths.
    for (std::size_t index = 0; index < found.size(); ++index) {
        const WatchedFolder folder = found[index];
        if (!list(folder)) {
            break;
        }
    }
    return found;
}

// One inotify descriptor, read on the poller's thread, for every stream made by one LinuxFileEvents. A path that
// several streams watch has one kernel watch, counted by its streams; each event goes to the streams
// that watch its folder. Reading and posting happen under one lock, so once a flush returns, every
// event queued before it is on its stream's executor, and once a stream has left the table nothing
// more is posted for it.
class LinuxFileEvents::Reactor {
public:
    static Expected<std::shared_ptr<Reactor>, Error> create(std::shared_ptr<DescriptorPoller> poller,
                                                            std::chrono::milliseconds readDeadline) {
        const int inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (inotify < 0) {
            return unexpected(Error::posix(errno));
        }
        auto reactor = std::shared_ptr<Reactor>(new Reactor(inotify, readDeadline));
        reactor->self_ = reactor;
        // The reactor ends the watch before it goes, so the handler's raw pointer never dangles.
        Expected<DescriptorPoller::Watch, Error> watch =
            poller->watch(inotify, EPOLLIN, [raw = reactor.get()](std::uint32_t) {
                const std::lock_guard lock(raw->mutex_);
                raw->drainAndPost();
            });
        if (!watch) {
            return unexpected(std::move(watch).error());
        }
        reactor->watch_ = std::move(*watch);
        reactor->poller_ = std::move(poller);
        return reactor;
    }

    ~Reactor() { watch_.reset(); }

    Reactor(const Reactor&) = delete;
    Reactor& operator=(const Reactor&) = delete;

    // Watches the paths of stream `id` (and, when recursive, the folders below them); fails with
    // the last error when no path could be watched.
    Expected<void, Error> add(std::uint64_t id, StreamRoute made) {
        std::vector<WatchedFolder> watched;
        {
            const std::lock_guard lock(mutex_);
            StreamRoute& route = routes_.emplace(id, std::move(made)).first->second;
            int failure = ENOENT;
            for (const std::string& path : route.paths) {
                const int watch = addWatch(path, kWatchedEvents);
                if (watch < 0) {
                    failure = -watch;
                    continue;
                }
                attach(id, route, watch, path, 0);
                watched.push_back(WatchedFolder{path, 0});
            }
            if (route.watches.empty()) {
                routes_.erase(id);
                return unexpected(Error::posix(failure));
            }
            if (route.depth != FileEventStreamDepth::recursive) {
                return {};
            }
        }
        // The walk of a big tree runs outside the lock, so that other streams' owners (the main
        // thread among them) and the reader never wait for it. Folders made meanwhile are reported
        // by their parents, which watch them as their creation is read.
        const std::vector<WatchedFolder> below = foldersBelow(watched, kRecursiveStreamFolderLimit, readDeadline_);
        const std::lock_guard lock(mutex_);
        const auto route = routes_.find(id);
        if (route != routes_.end()) {
            watchFolders(id, route->second, below);
        }
        return {};
    }

    void remove(std::uint64_t id) {
        const std::lock_guard lock(mutex_);
        const auto found = routes_.find(id);
        if (found == routes_.end()) {
            return;
        }
        for (const int watch : std::set<int>(found->second.watches)) {
            detach(id, found->second, watch);
        }
        routes_.erase(found);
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
        // Each stream watching the folder, with the folder's level below that stream's paths.
        std::map<std::uint64_t, int> streams;
    };

    Reactor(int inotify, std::chrono::milliseconds readDeadline)
        : inotify_(inotify), descriptor_(std::make_shared<const InotifyDescriptor>(inotify)),
          readDeadline_(readDeadline) {}

    // The kernel watch of `path`, or minus the errno; made as an outside read, since its lookup of
    // the path waits for the file system (ETIMEDOUT once the deadline passed). A watch made after
    // its caller gave it up is let go (lateWatch).
    int addWatch(const std::string& path, std::uint32_t events) const {
        return readWithin(
            path, readDeadline_,
            [descriptor = descriptor_, path, events] {
                const int watch = ::inotify_add_watch(descriptor->fd, path.c_str(), events);
                return watch >= 0 ? watch : -errno;
            },
            -ETIMEDOUT,
            [reactor = self_](int watch) {
                if (const std::shared_ptr<Reactor> alive = reactor.lock(); alive && watch >= 0) {
                    alive->lateWatch(watch);
                }
            });
    }

    // A watch whose caller had given up on it: nothing asked for it, so the kernel lets go of it,
    // unless the table holds it, the kernel having answered a watch of a folder watched already.
    // Once the reactor is gone, its descriptor takes the watch with it.
    void lateWatch(int watch) {
        const std::lock_guard lock(mutex_);
        if (!watches_.contains(watch)) {
            ::inotify_rm_watch(inotify_, watch);
        }
    }

    // True when the folder is new to the stream.
    bool attach(std::uint64_t id, StreamRoute& route, int watch, const std::string& path, int level) {
        Watch& entry = watches_[watch];
        entry.path = path;
        const auto [stream, added] = entry.streams.emplace(id, level);
        stream->second = std::min(stream->second, level);
        route.watches.insert(watch);
        return added;
    }

    void detach(std::uint64_t id, StreamRoute& route, int watch) {
        route.watches.erase(watch);
        const auto entry = watches_.find(watch);
        if (entry == watches_.end()) {
            return;
        }
        entry->second.streams.erase(id);
        if (entry->second.streams.empty()) {
            ::inotify_rm_watch(inotify_, watch);
            watches_.erase(entry);
        }
    }

    // Watches the folders below `folders`, already watched, while the stream's limit allows.
    void watchBelow(std::uint64_t id, StreamRoute& route, const std::vector<WatchedFolder>& folders) {
        watchFolders(id, route, foldersBelow(folders, kRecursiveStreamFolderLimit, readDeadline_));
    }

    // Watches `folders` for the stream while its limit allows.
    void watchFolders(std::uint64_t id, StreamRoute& route, const std::vector<WatchedFolder>& folders) {
        for (const WatchedFolder& folder : folders) {
            if (route.watches.size() >= kRecursiveStreamFolderLimit) {
                return;
            }
            const int watch = addWatch(folder.path, kWatchedBelow);
            if (watch >= 0) {
                attach(id, route, watch, folder.path, folder.level);
            }
        }
    }

    // A folder made or moved in at `level`, with what it holds by now.
    void watchNewFolder(std::uint64_t id, StreamRoute& route, const std::string& path, int level) {
        if (level > kRecursiveStreamLevels || route.watches.size() >= kRecursiveStreamFolderLimit) {
            return;
        }
        const int watch = addWatch(path, kWatchedBelow);
        if (watch >= 0 && attach(id, route, watch, path, level)) {
            watchBelow(id, route, {WatchedFolder{path, level}});
        }
    }

    // A folder removed or moved away: its watches and those below it would report stale paths.
    void forgetFolder(std::uint64_t id, StreamRoute& route, const std::string& path) {
        for (const int watch : std::set<int>(route.watches)) {
            const Watch& entry = watches_.at(watch);
            if (entry.streams.at(id) > 0 && (entry.path == path || entry.path.starts_with(path + "/"))) {
                detach(id, route, watch);
            }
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

    void route(const inotify_event& event, std::map<std::uint64_t, std::vector<FileEvent>>& batches) {
        if ((event.mask & IN_Q_OVERFLOW) != 0) {
            // The kernel dropped events of every watch alike, folders made meanwhile among them.
            for (auto& [id, route] : routes_) {
                batches[id].push_back(FileEvent{route.firstPath, fileEventFlags(event.mask, LinkKind::notLink)});
                if (route.depth == FileEventStreamDepth::recursive) {
                    std::vector<WatchedFolder> paths;
                    for (const std::string& path : route.paths) {
                        paths.push_back(WatchedFolder{path, 0});
                    }
                    watchBelow(id, route, paths);
                }
            }
            return;
        }
        const auto watch = watches_.find(event.wd);
        if (watch == watches_.end()) {
            return;
        }
        if ((event.mask & IN_IGNORED) != 0) {
            // The kernel let go of the watch (its folder went); nothing more comes for it.
            for (const auto& stream : watch->second.streams) {
                routes_.at(stream.first).watches.erase(event.wd);
            }
            watches_.erase(watch);
            return;
        }
        const bool named = event.len > 0 && event.name[0] != '\0';
        std::string path = watch->second.path;
        if (named) {
            path = joined(path, event.name);
        }
        // An item that does not answer within the deadline is taken as no link.
        const LinkKind link = readWithin(
            path, readDeadline_,
            [path] {
                struct stat status {};
                return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode) ? LinkKind::symbolicLink
                                                                                      : LinkKind::notLink;
            },
            LinkKind::notLink);
        const std::uint32_t flags = fileEventFlags(event.mask, link);
        if (flags == 0) {
            return;
        }
        // Copied: watching a new folder changes the table.
        const std::map<std::uint64_t, int> streams = watch->second.streams;
        for (const auto& [id, level] : streams) {
            if (!named && level > 0) {
                // The folder holding it reports what happened to a folder below a stream's paths.
                continue;
            }
            batches[id].push_back(FileEvent{path, flags});
            StreamRoute& route = routes_.at(id);
            if (!named || route.depth != FileEventStreamDepth::recursive || (event.mask & IN_ISDIR) == 0) {
                continue;
            }
            if ((event.mask & (IN_DELETE | IN_MOVED_FROM)) != 0) {
                forgetFolder(id, route, path);
            }
            if ((event.mask & (IN_CREATE | IN_MOVED_TO)) != 0) {
                watchNewFolder(id, route, path, level + 1);
            }
        }
    }

    int inotify_;
    std::shared_ptr<const InotifyDescriptor> descriptor_;
    std::weak_ptr<Reactor> self_;
    std::chrono::milliseconds readDeadline_;
    std::mutex mutex_;
    std::map<int, Watch> watches_;
    std::map<std::uint64_t, StreamRoute> routes_;
    std::uint64_t lastStreamId_ = 0;
    // Held, so that streams kept after their LinuxFileEvents still hear of changes.
    std::shared_ptr<DescriptorPoller> poller_;
    DescriptorPoller::Watch watch_;
};

namespace {

class InotifyStream final : public FileEventStream {
public:
    InotifyStream(std::shared_ptr<LinuxFileEvents::Reactor> reactor, std::uint64_t id,
                  std::shared_ptr<FileEvents::Callback> callback)
        : reactor_(std::move(reactor)), id_(id), callback_(std::move(callback)) {}

    ~InotifyStream() override {
        reactor_->remove(id_);
        callback_.reset();
    }

    void flush() override { reactor_->flush(); }

private:
    std::shared_ptr<LinuxFileEvents::Reactor> reactor_;
    std::uint64_t id_;
    std::shared_ptr<FileEvents::Callback> callback_;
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

LinuxFileEvents::LinuxFileEvents(std::shared_ptr<DescriptorPoller> poller, std::chrono::milliseconds readDeadline)
    : poller_(poller ? std::move(poller) : std::make_shared<DescriptorPoller>()), readDeadline_(readDeadline) {}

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
                                                                                FileEventStreamDepth depth,
                                                                                Executor& executor, Callback callback) {
    std::shared_ptr<Reactor> reactor;
    {
        const std::lock_guard lock(mutex_);
        if (!reactor_) {
            Expected<std::shared_ptr<Reactor>, Error> made = Reactor::create(poller_, readDeadline_);
            if (!made) {
                return unexpected(made.error());
            }
            reactor_ = std::move(*made);
        }
        reactor = reactor_;
    }
    const std::uint64_t id = reactor->nextStreamId();
    auto target = std::make_shared<Callback>(std::move(callback));
    Expected<void, Error> added = reactor->add(
        id, StreamRoute{&executor, target, paths.empty() ? std::string("/") : paths.front(), depth, paths, {}});
    if (!added) {
        return unexpected(added.error());
    }
    return std::unique_ptr<FileEventStream>(new InotifyStream(std::move(reactor), id, std::move(target)));
}

} // namespace zelmar::platform::linux_host
