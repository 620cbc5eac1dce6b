#pragma once

// HangingFuseFolder: a folder on a FUSE file system that answers nothing once mounted, as a network
// or FUSE folder that hangs: every read of it or of anything in it waits in the kernel. It is
// mounted through fusermount3; where FUSE cannot be mounted (no /dev/fuse, no fusermount3)
// `mounted()` is false, with the reason in `failure()`, and the test skips.
//
// With `Answers::status` it answers what a status read asks (the lookup of a name and its
// attributes): every name in it is a small regular file, so a caller that looks before it reads
// finds a file, and the read itself (opening, reading, listing) waits. With `Answers::statusLater`
// it holds the status requests until `answerStatus()`, then answers them and every later one as
// `Answers::status` does: a lookup that answers after its caller gave up on it.
//
// It gives up by itself after `hangsFor`, far past what a test that stops waiting for it waits:
// the connection is aborted and every waiting read fails (ECONNABORTED, then ENOTCONN), so that a
// program that waits for it fails its test instead of hanging it. Its end aborts it as well, and
// unmounts it.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zelmar::test_support {

class HangingFuseFolder {
public:
    enum class Answers { nothing, status, statusLater };
    // The size of every file a folder that answers status reads has.
    static constexpr std::uint64_t kFileSize = 100;

    explicit HangingFuseFolder(std::chrono::milliseconds hangsFor = std::chrono::seconds(10),
                               Answers answers = Answers::nothing)
        : hangsFor_(hangsFor), answers_(answers) {
        // Mounted one folder below a folder of its own: a listing of the temporary folder (another
        // test's file dialog, say) looks at the holder only, never at the folder that hangs.
        std::string pattern = (std::filesystem::temp_directory_path() / "hanging-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            failure_ = std::string("no mount point: ") + std::strerror(errno);
            return;
        }
        holder_ = pattern;
        if (::mkdir((holder_ / "folder").c_str(), 0700) != 0) {
            failure_ = std::string("no mount point: ") + std::strerror(errno);
            return;
        }
        path_ = holder_ / "folder";
        device_ = mount();
        if (device_ < 0) {
            return;
        }
        stop_ = ::eventfd(0, EFD_CLOEXEC);
        answerHeld_ = ::eventfd(0, EFD_CLOEXEC);
        hanging_ = true;
        serving_ = std::thread([this] { serve(); });
    }

    ~HangingFuseFolder() {
        if (serving_.joinable()) {
            const std::uint64_t one = 1;
            (void)!::write(stop_, &one, sizeof one);
            serving_.join();
        }
        if (stop_ >= 0) {
            ::close(stop_);
        }
        if (answerHeld_ >= 0) {
            ::close(answerHeld_);
        }
        if (device_ >= 0) {
            run({"fusermount3", "-u", "-z", "-q", path_.string()});
        }
        if (!path_.empty()) {
            ::rmdir(path_.c_str());
        }
        if (!holder_.empty()) {
            ::rmdir(holder_.c_str());
        }
    }

    HangingFuseFolder(const HangingFuseFolder&) = delete;
    HangingFuseFolder& operator=(const HangingFuseFolder&) = delete;

    bool mounted() const { return device_ >= 0; }
    const std::string& failure() const { return failure_; }
    const std::filesystem::path& path() const { return path_; }

    // Whether it still answers nothing: it has not given up yet. A read that ended while it hangs
    // ended by its caller's deadline, not by the folder's giving up.
    bool hangs() const { return hanging_.load(); }

    // With `Answers::statusLater`: answers the status requests held and those to come.
    void answerStatus() const {
        const std::uint64_t one = 1;
        (void)!::write(answerHeld_, &one, sizeof one);
    }

    // Whether the file system was asked something it leaves unanswered, waited for up to a minute.
    bool asked() const {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::minutes(1), [this] { return requests_ > 0; });
    }

private:
    // The protocol's first request, answered always, and the status requests, answered on request.
    static constexpr std::uint32_t kLookup = 1;
    static constexpr std::uint32_t kGetAttributes = 3;
    static constexpr std::uint32_t kInit = 26;
    // The extended status request of newer kernels, which fall back to the plain one when it is
    // not supported.
    static constexpr std::uint32_t kExtendedStatus = 52;
    static constexpr std::uint64_t kRootNode = 1;

    struct InHeader {
        std::uint32_t length;
        std::uint32_t opcode;
        std::uint64_t unique;
        std::uint64_t node;
        std::uint32_t uid, gid, pid;
        std::uint16_t extensionLength;
        std::uint16_t padding;
    };
    struct OutHeader {
        std::uint32_t length;
        std::int32_t error;
        std::uint64_t unique;
    };
    struct InitOut {
        std::uint32_t major, minor, maxReadahead, flags;
        std::uint16_t maxBackground, congestionThreshold;
        std::uint32_t maxWrite, timeGranularity;
        std::uint16_t maxPages, mapAlignment;
        std::uint32_t flags2;
        std::uint32_t unused[7];
    };
    struct Attributes {
        std::uint64_t inode, size, blocks, accessTime, modificationTime, changeTime;
        std::uint32_t accessNanoseconds, modificationNanoseconds, changeNanoseconds;
        std::uint32_t mode, links, uid, gid, device, blockSize, flags;
    };
    struct EntryOut {
        std::uint64_t node, generation, entryValid, attributesValid;
        std::uint32_t entryValidNanoseconds, attributesValidNanoseconds;
        Attributes attributes;
    };
    struct AttributesOut {
        std::uint64_t valid;
        std::uint32_t validNanoseconds, unused;
        Attributes attributes;
    };

    // The node's attributes: the root is a folder, every other node a small file of the user's.
    static Attributes attributesOf(std::uint64_t node) {
        Attributes attributes{};
        attributes.inode = node;
        attributes.mode = node == kRootNode ? (S_IFDIR | 0755) : (S_IFREG | 0644);
        attributes.size = node == kRootNode ? 0 : kFileSize;
        attributes.links = 1;
        attributes.uid = ::getuid();
        attributes.gid = ::getgid();
        attributes.blockSize = 4096;
        return attributes;
    }

    // Writes the answer to `request`: its header, then `body`.
    template <class Body> void answer(const InHeader& request, const Body& body) {
        struct {
            OutHeader header;
            Body body;
        } reply{{sizeof reply, 0, request.unique}, body};
        (void)!::write(device_, &reply, sizeof reply);
    }

    // Answers a status request when this folder answers them; false for any other request.
    bool answerStatus(const InHeader& request) {
        if (answers_ == Answers::nothing || !isStatusRequest(request)) {
            return false;
        }
        if (answers_ == Answers::statusLater && !answeringHeld_) {
            held_.push_back(request);
            return true;
        }
        if (request.opcode == kLookup) {
            EntryOut entry{};
            entry.node = ++lastNode_;
            entry.entryValid = entry.attributesValid = 60;
            entry.attributes = attributesOf(entry.node);
            answer(request, entry);
            return true;
        }
        if (request.opcode == kExtendedStatus) {
            const OutHeader reply{sizeof reply, -ENOSYS, request.unique};
            (void)!::write(device_, &reply, sizeof reply);
            return true;
        }
        if (request.opcode == kGetAttributes) {
            AttributesOut attributes{};
            attributes.valid = 60;
            attributes.attributes = attributesOf(request.node);
            answer(request, attributes);
            return true;
        }
        return false;
    }

    static bool isStatusRequest(const InHeader& request) {
        return request.opcode == kLookup || request.opcode == kExtendedStatus || request.opcode == kGetAttributes;
    }

    // From now on status requests are answered, the held ones first.
    void answerHeld() {
        answeringHeld_ = true;
        for (const InHeader& request : std::exchange(held_, {})) {
            answerStatus(request);
        }
    }

    static int run(std::vector<std::string> arguments, const std::vector<std::string>& extraEnvironment = {}) {
        std::vector<char*> argv;
        for (std::string& each : arguments) {
            argv.push_back(each.data());
        }
        argv.push_back(nullptr);
        std::vector<std::string> environment(extraEnvironment);
        for (char** each = environ; *each != nullptr; ++each) {
            environment.emplace_back(*each);
        }
        std::vector<char*> envp;
        for (std::string& each : environment) {
            envp.push_back(each.data());
        }
        envp.push_back(nullptr);
        // Spawned, not forked: the test's other threads may hold locks a forked child would need.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t child = -1;
        const int spawned = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            return -1;
        }
        int status = 0;
        if (::waitpid(child, &status, 0) != child) {
            return -1;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The opened /dev/fuse of the mount, as fusermount3 hands it back; -1 if there is none.
    int mount() {
        int sockets[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, sockets) != 0) {
            failure_ = std::string("no socket pair: ") + std::strerror(errno);
            return -1;
        }
        ::fcntl(sockets[0], F_SETFD, FD_CLOEXEC);
        const int status =
            run({"fusermount3", "-o", "rw,nosuid,nodev,fsname=hanging,subtype=hanging", "--", path_.string()},
                {"_FUSE_COMMFD=" + std::to_string(sockets[1])});
        ::close(sockets[1]);
        int device = -1;
        if (status == 0) {
            char byte = 0;
            iovec vector{&byte, 1};
            alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
            msghdr message{};
            message.msg_iov = &vector;
            message.msg_iovlen = 1;
            message.msg_control = control;
            message.msg_controllen = sizeof control;
            if (::recvmsg(sockets[0], &message, 0) >= 0) {
                if (const cmsghdr* header = CMSG_FIRSTHDR(&message);
                    header != nullptr && header->cmsg_type == SCM_RIGHTS) {
                    std::memcpy(&device, CMSG_DATA(header), sizeof device);
                }
            }
        }
        ::close(sockets[0]);
        if (device < 0) {
            failure_ = "FUSE cannot be mounted here (fusermount3 answered " + std::to_string(status) + ")";
        }
        return device;
    }

    // Answers the start of the protocol and then reads every request, answering none, until the
    // folder gives up or ends; closing the device aborts the connection and fails what waits.
    void serve() {
        std::vector<std::uint8_t> buffer((1 << 20) + 4096);
        const auto giveUp = std::chrono::steady_clock::now() + hangsFor_;
        while (true) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                break;
            }
            pollfd ready[3] = {{device_, POLLIN, 0}, {stop_, POLLIN, 0}, {answerHeld_, POLLIN, 0}};
            const int polled = ::poll(ready, 3, static_cast<int>(left.count()));
            if (polled < 0 && errno == EINTR) {
                continue;
            }
            if (polled <= 0 || ready[1].revents != 0 || (ready[0].revents & (POLLERR | POLLHUP)) != 0) {
                break;
            }
            if (ready[2].revents != 0) {
                std::uint64_t count = 0;
                (void)!::read(answerHeld_, &count, sizeof count);
                answerHeld();
            }
            if ((ready[0].revents & POLLIN) == 0) {
                continue;
            }
            const ssize_t length = ::read(device_, buffer.data(), buffer.size());
            if (length < static_cast<ssize_t>(sizeof(InHeader))) {
                if (length < 0 && (errno == EINTR || errno == EAGAIN)) {
                    continue;
                }
                break;
            }
            InHeader request{};
            std::memcpy(&request, buffer.data(), sizeof request);
            if (request.opcode == kInit) {
                std::uint32_t major = 0;
                std::memcpy(&major, buffer.data() + sizeof request, sizeof major);
                InitOut init{};
                init.major = major;
                init.minor = 31;
                init.maxReadahead = 1 << 16;
                init.maxWrite = 1 << 17;
                answer(request, init);
                continue;
            }
            if (answerStatus(request)) {
                continue;
            }
            const std::lock_guard lock(mutex_);
            ++requests_;
            changed_.notify_all();
        }
        hanging_ = false;
        ::close(device_);
    }

    std::chrono::milliseconds hangsFor_;
    Answers answers_;
    std::uint64_t lastNode_ = kRootNode;
    std::filesystem::path holder_;
    std::filesystem::path path_;
    std::string failure_;
    int device_ = -1;
    int stop_ = -1;
    int answerHeld_ = -1;
    // The serving thread's own.
    bool answeringHeld_ = false;
    std::vector<InHeader> held_;
    std::thread serving_;
    std::atomic<bool> hanging_ = false;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    int requests_ = 0;
};

} // namespace zelmar::test_support
