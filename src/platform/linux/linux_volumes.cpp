/*
 * Turns the kernel's mount table into volume lists, details of one volume, a table with flags, and
 * mount notices. Each query reads and parses the table anew, so queries share no cached entries
 * and two calls in a row may see different mounts. A thread of its own sleeps until the table
 * changes, compares the mount points with the last set it knew and posts the differences to the
 * main executor, where the signal is emitted. The destructor wakes that thread through an event
 * descriptor and joins it.
 */
#include "platform/linux/linux_volumes.h"

#include "platform/linux/outside_reads.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <fstream>
#include <pthread.h>
#include <sstream>

namespace zelmar::platform::linux_host {

namespace {

// Types listed here drop out of mountPoints(), and so out of the volume list, the lookup by path
// and the notices. tmpfs is not among them: such a mount counts as a volume and is only marked as
// not browsable.
constexpr std::array kPseudoFileSystems = {
    "proc",    "sysfs",       "cgroup",   "cgroup2", "devpts",     "mqueue",   "debugfs",
    "tracefs", "securityfs",  "pstore",   "bpf",     "configfs",   "fusectl",  "hugetlbfs",
    "autofs",  "binfmt_misc", "efivarfs", "nsfs",    "rpc_pipefs", "devtmpfs", "ramfs"};
constexpr std::array kSystemPrefixes = {"/proc", "/sys", "/dev", "/run", "/snap", "/boot"};

bool isPseudo(std::string_view type) {
    for (std::string_view pseudo : kPseudoFileSystems) {
        if (pseudo == type) {
            return true;
        }
    }
    return false;
}

// The character after the folder must be a slash: "/dev/shm" is under "/dev", "/device" is not.
bool isUnder(std::string_view path, std::string_view folder) {
    return path == folder || (path.starts_with(folder) && path.size() > folder.size() && path[folder.size()] == '/');
}

bool isDontBrowse(const MountInfoEntry& entry) {
    if (isPseudo(entry.fsType) || entry.fsType == "tmpfs" ||
        entry.mountOptions.find("x-gvfs-hide") != std::string::npos ||
        entry.superOptions.find("x-gvfs-hide") != std::string::npos) {
        return true;
    }
    // Here the place alone decides: a disk partition mounted at "/boot/efi" is not browsable,
    // whatever its type.
    for (std::string_view prefix : kSystemPrefixes) {
        if (isUnder(entry.mountPoint, prefix)) {
            return true;
        }
    }
    return false;
}

std::string unescape(std::string_view field) {
    std::string out;
    for (std::size_t index = 0; index < field.size(); ++index) {
        if (field[index] == '\\' && index + 3 < field.size() && field[index + 1] >= '0' && field[index + 1] <= '3') {
            // For "\040" this gives 0 * 64 + 4 * 8 + 0 = 32, a space. A first digit of at most 3
            // keeps the value within one byte, as "\377" is 255.
            const int value = (field[index + 1] - '0') * 64 + (field[index + 2] - '0') * 8 + (field[index + 3] - '0');
            out.push_back(static_cast<char>(value));
            index += 3;
        } else {
            out.push_back(field[index]);
        }
    }
    return out;
}

// Splits at runs of white space, so it must run before unescape(): "/mnt/My\040Disk" is one field
// only while its space is still escaped.
std::vector<std::string> splitFields(std::string_view line) {
    std::vector<std::string> fields;
    std::istringstream stream{std::string(line)};
    std::string field;
    while (stream >> field) {
        fields.push_back(field);
    }
    return fields;
}

// The name of the link in `folder` that leads to `device`, decoded ("\x20" → " ").
std::optional<std::string> linkNameFor(const std::filesystem::path& folder, const std::string& device) {
    std::error_code status;
    const std::filesystem::path target = std::filesystem::canonical(device, status);
    // A source that does not resolve to an existing path, such as a network share's name, has no
    // link to find.
    if (status) {
        return std::nullopt;
    }
    for (const auto& link : std::filesystem::directory_iterator(folder, status)) {
        std::error_code linkStatus;
        // Both sides are resolved to their final target, so a relative link and a device path that
        // is itself a link still meet at the same node.
        if (std::filesystem::canonical(link.path(), linkStatus) == target && !linkStatus) {
            std::string name = link.path().filename().string();
            std::string decoded;
            for (std::size_t index = 0; index < name.size(); ++index) {
                // "My\x20Disk" becomes "My Disk": hex 20 is 32, a space. The index moves on by 3
                // here and by 1 in the loop, past all four characters.
                if (name.compare(index, 2, "\\x") == 0 && index + 3 < name.size()) {
                    decoded.push_back(static_cast<char>(std::stoi(name.substr(index + 2, 2), nullptr, 16)));
                    index += 3;
                } else {
                    decoded.push_back(name[index]);
                }
            }
            return decoded;
        }
    }
    return std::nullopt;
}

// Being a set, it holds a point once however many mounts are stacked on it.
std::set<std::string> mountPoints(const std::vector<MountInfoEntry>& entries) {
    std::set<std::string> points;
    for (const MountInfoEntry& entry : entries) {
        if (!isPseudo(entry.fsType)) {
            points.insert(entry.mountPoint);
        }
    }
    return points;
}

} // namespace

std::vector<MountInfoEntry> parseMountInfo(std::string_view text) {
    std::vector<MountInfoEntry> entries;
    std::istringstream stream{std::string(text)};
    std::string line;
    while (std::getline(stream, line)) {
        const std::vector<std::string> fields = splitFields(line);
        // Six fields are fixed, then come zero or more optional ones up to a lone "-", so the rest
        // is counted from there. In "36 35 98:0 / /mnt rw shared:1 - ext4 /dev/sda1 rw" the
        // separator is at 7, the type at 8, the source at 9 and the super options at 10.
        std::size_t separator = 6;
        while (separator < fields.size() && fields[separator] != "-") {
            ++separator;
        }
        // Type and source must both follow the separator. A line without "-" leaves `separator` at
        // the field count and is skipped here too; missing super options are accepted as empty.
        if (fields.size() < 6 || separator + 2 >= fields.size()) {
            continue;
        }
        const std::string superOptions = separator + 3 < fields.size() ? fields[separator + 3] : std::string();
        entries.push_back(MountInfoEntry{unescape(fields[4]), fields[separator + 1], unescape(fields[separator + 2]),
                                         fields[5], superOptions});
    }
    return entries;
}

LinuxVolumes::LinuxVolumes(MainExecutor& mainExecutor, LinuxVolumesOptions options)
    : mainExecutor_(mainExecutor), options_(std::move(options)) {
    stopEvent_ = eventfd(0, EFD_CLOEXEC);
    // Without the event descriptor the thread could not be woken to end, so none is started;
    // queries still work, but no notices come.
    if (stopEvent_ >= 0) {
        watcher_ = std::thread([this] { watch(); });
    }
}

LinuxVolumes::~LinuxVolumes() {
    alive_.reset();
    if (watcher_.joinable()) {
        const std::uint64_t one = 1;
        // Makes the descriptor readable, which ends a poll that has no timeout; without it the
        // join would wait on. The descriptor is closed only after the join, as the thread polls it
        // until then.
        static_cast<void>(::write(stopEvent_, &one, sizeof one));
        watcher_.join();
    }
    if (stopEvent_ >= 0) {
        ::close(stopEvent_);
    }
}

Expected<std::vector<MountInfoEntry>, int> LinuxVolumes::readMountInfo() const {
    std::ifstream file(options_.mountInfoPath);
    if (!file) {
        // ENOENT stands in when errno is 0, so a failure never carries 0 as its code.
        return unexpected(errno != 0 ? errno : ENOENT);
    }
    std::ostringstream text;
    text << file.rdbuf();
    return parseMountInfo(text.str());
}

// An unreadable table gives an empty list here, while mountCount() and readMounts() pass the error
// code on.
std::vector<Url> LinuxVolumes::mountedVolumeURLs() const {
    std::vector<Url> urls;
    if (auto entries = readMountInfo()) {
        for (const std::string& point : mountPoints(*entries)) {
            urls.push_back(Url::fileURL(point, DirectoryHint::isDirectory));
        }
    }
    return urls;
}

Expected<VolumeInfo, Error> LinuxVolumes::inspect(const Url& url) const {
    const std::string path = url.standardized().path();
    // The mount point itself may be a file system that hangs.
    const int statError = readWithin(
        path, options_.readDeadline,
        [path] {
            // The lambda holds its own copy of the path and gives 0 or the errno value, read right
            // after the failed call.
            struct stat info {};
            return ::stat(path.c_str(), &info) == 0 ? 0 : errno;
        },
        ETIMEDOUT);
    if (statError == ETIMEDOUT) {
        return unexpected(unansweredRead(options_.readDeadline));
    }
    if (statError != 0) {
        return unexpected(Error::posix(statError, {}, path));
    }
    auto entries = readMountInfo();
    if (!entries) {
        return unexpected(Error::posix(entries.error(), {}, options_.mountInfoPath.string()));
    }
    // Points into `entries`, so it is valid only as long as that local is left unchanged.
    const MountInfoEntry* mount = nullptr;
    for (const MountInfoEntry& entry : *entries) {
        if (entry.mountPoint == path && !isPseudo(entry.fsType)) {
            mount = &entry; // a later mount on the same point hides the earlier one
        }
    }
    VolumeInfo volume;
    // An existing path that is no mount point, or only a pseudo file system's, is a success with
    // default values, not an error.
    if (mount == nullptr) {
        return volume;
    }
    volume.isVolume = true;
    // The type is translated first because the network test and the remount URL below both take
    // the translated name.
    volume.fsTypeName = cutMountName(macFileSystemTypeName(mount->fsType), kMountTypeNameLimit);
    volume.isLocal = !isNetworkFileSystem(volume.fsTypeName);
    volume.isRootFileSystem = mount->mountPoint == "/";
    volume.isBrowsable = !isDontBrowse(*mount);
    volume.remountURL = remountURLForMount(volume.fsTypeName, mount->source);
    // Only an absolute path can name a device node; sources such as "tmpfs" or "host:/export" skip
    // the lookup and get no UUID.
    if (mount->source.starts_with("/")) {
        volume.uuid = linkNameFor(options_.diskByUUID, mount->source);
        volume.localizedName = linkNameFor(options_.diskByLabel, mount->source);
    }
    // Without a label the mount folder gives the name: "/media/usb" becomes "usb". An unlabelled
    // root stays without a name.
    if (!volume.localizedName && mount->mountPoint != "/") {
        volume.localizedName = Url::fileURL(mount->mountPoint, DirectoryHint::isDirectory).lastPathComponent();
    }
    return volume;
}

std::optional<Url> LinuxVolumes::mountPoint(const std::string& path) const {
    auto entries = readMountInfo();
    if (!entries) {
        return std::nullopt;
    }
    const std::set<std::string> points = mountPoints(*entries);
    const auto found = longestMountPoint({points.begin(), points.end()}, Url::fileURL(path).standardized().path());
    return found ? std::optional<Url>(Url::fileURL(*found, DirectoryHint::isDirectory)) : std::nullopt;
}

// Counts parsed lines, pseudo file systems and stacked mounts included, as readMounts() does;
// mountedVolumeURLs() can be shorter.
Expected<std::size_t, int> LinuxVolumes::mountCount() const {
    auto entries = readMountInfo();
    if (!entries) {
        return unexpected(entries.error());
    }
    return entries->size();
}

Expected<std::vector<MountTableEntry>, int> LinuxVolumes::readMounts(std::size_t capacity) const {
    auto entries = readMountInfo();
    if (!entries) {
        return unexpected(entries.error());
    }
    std::vector<MountTableEntry> table;
    for (const MountInfoEntry& entry : *entries) {
        // Tested before adding, so a capacity of 0 gives an empty table. A longer mount table is
        // cut off in the kernel's order, without an error.
        if (table.size() == capacity) {
            break;
        }
        const std::string type = macFileSystemTypeName(entry.fsType);
        std::uint32_t flags = isNetworkFileSystem(type) ? 0 : kMountFlagLocal;
        if (isDontBrowse(entry)) {
            flags |= kMountFlagDontBrowse;
        }
        table.push_back(MountTableEntry{cutMountName(entry.mountPoint, kMountPathLimit),
                                        cutMountName(entry.source, kMountPathLimit),
                                        cutMountName(type, kMountTypeNameLimit), flags});
    }
    return table;
}

// From {"/", "/a"} to {"/", "/b"} gives a mount of "/b", then an unmount of "/a". Only the points
// are compared: a second mount on a known point gives no notice.
std::vector<VolumeNotice> LinuxVolumes::noticesForChange(const std::set<std::string>& before,
                                                         const std::set<std::string>& after) {
    std::vector<VolumeNotice> notices;
    for (const std::string& point : after) {
        if (!before.contains(point)) {
            notices.push_back(
                VolumeNotice{VolumeNoticeKind::didMount, Url::fileURL(point, DirectoryHint::isDirectory), {}, {}});
        }
    }
    for (const std::string& point : before) {
        if (!after.contains(point)) {
            notices.push_back(
                VolumeNotice{VolumeNoticeKind::didUnmount, Url::fileURL(point, DirectoryHint::isDirectory), {}, {}});
        }
    }
    return notices;
}

void LinuxVolumes::watch() {
    pthread_setname_np(pthread_self(), "zelmar volumes");
    // This descriptor serves for waiting; the entries come from a fresh read in readMountInfo().
    // If it cannot be opened the thread ends and no notices are sent.
    const int table = ::open(options_.mountInfoPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (table < 0) {
        return;
    }
    // Taken after the descriptor is open, so a mount that arrives in between still wakes the first
    // poll.
    auto initial = readMountInfo();
    std::set<std::string> known = initial ? mountPoints(*initial) : std::set<std::string>();
    while (true) {
        std::array<pollfd, 2> waits = {pollfd{table, POLLPRI, 0}, pollfd{stopEvent_, POLLIN, 0}};
        if (::poll(waits.data(), waits.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        // Looked at before the table, so a change that arrives together with the stop is not
        // processed any more.
        if ((waits[1].revents & POLLIN) != 0) {
            break;
        }
        if ((waits[0].revents & (POLLPRI | POLLERR)) == 0) {
            continue;
        }
        // The kernel flags the change until the table is read again from its start.
        char buffer[4096];
        ::lseek(table, 0, SEEK_SET);
        while (::read(table, buffer, sizeof buffer) > 0) {
        }
        auto entries = readMountInfo();
        // `known` stays as it was, so the next successful read is compared with the last good set
        // and still reports what changed meanwhile.
        if (!entries) {
            continue;
        }
        std::set<std::string> current = mountPoints(*entries);
        for (VolumeNotice& notice : noticesForChange(known, current)) {
            // The flag is held weakly: a notice that runs after the facility is gone finds it
            // expired and does not touch `this`.
            mainExecutor_.post([this, alive = std::weak_ptr<bool>(alive_), notice = std::move(notice)] {
                if (alive.lock()) {
                    notices_.emit(notice);
                }
            });
        }
        known = std::move(current);
    }
    ::close(table);
}

} // namespace zelmar::platform::linux_host
