/*
 * Keeps the table of mounted volumes, with a folder on disk behind each. Mounting moves a volume's
 * folder from its storage place under ".sim" to "Volumes" and unmounting moves it back, so the
 * contents survive; `known_` remembers what was unmounted for `mountKnown`. Changes are then
 * announced through `post` on the main executor. `mutex_` guards the two lists and the scripted
 * failures, and is released before calling a method that locks it itself.
 */
#include "platform/sim/files/world_volumes.h"

#include "platform/sim/world.h"

#include <algorithm>
#include <cerrno>

#include <fmt/format.h>

namespace zelmar::platform::sim {

namespace {

// A name becomes one path component below "Volumes", so a name that would lead to another folder,
// such as ".." or "a/b", is refused.
bool isPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// A missing source is not an error: it gives an empty folder at `to`, which is how a volume
// mounted for the first time gets its folder.
Expected<void, Error> moveFolder(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code status;
    std::filesystem::create_directories(to.parent_path(), status);
    if (!status && std::filesystem::exists(from)) {
        std::filesystem::rename(from, to, status);
    } else if (!status) {
        std::filesystem::create_directories(to, status);
    }
    if (status) {
        return unexpected(Error::posix(status.value(), {}, to.string()));
    }
    return {};
}

// Local disks always have a UUID; one made from the name keeps scenario volumes stable across runs.
std::string nameBasedUUID(std::string_view name) {
    // A 64-bit FNV-1a hash of the bytes, of which the low 48 bits fill the last twelve hex digits.
    // The same name gives the same UUID, and so the same storage folder. The cast keeps bytes
    // above 127 from being sign-extended.
    std::uint64_t hash = 14695981039346656037ull;
    for (char character : name) {
        hash = (hash ^ static_cast<unsigned char>(character)) * 1099511628211ull;
    }
    return fmt::format("5A1E0000-0000-4000-8000-{:012X}", hash & 0xffffffffffffull);
}

} // namespace

WorldVolumes::WorldVolumes(World& world) : world_(world) {}

SimVolume WorldVolumes::startupDisk() const {
    return SimVolume{std::string(kStartupDiskName),
                     std::string(kStartupDiskUUID),
                     "apfs",
                     true,
                     true,
                     std::nullopt,
                     "/dev/disk3s1s1"};
}

std::filesystem::path WorldVolumes::mountPath(const SimVolume& volume) const {
    // Both name and UUID must match, so a volume that merely shares the startup disk's name is
    // placed under "Volumes".
    return volume.name == kStartupDiskName && volume.uuid == kStartupDiskUUID ? world_.root()
                                                                              : world_.root() / "Volumes" / volume.name;
}

std::filesystem::path WorldVolumes::storagePath(const SimVolume& volume) const {
    // Without a UUID the name is the key, so such a volume, renamed while mounted, is stored under
    // its new name.
    return world_.root() / ".sim" / "volumes" / volume.uuid.value_or(volume.name);
}

Expected<Url, Error> WorldVolumes::mount(SimVolume volume) {
    if (!isPlainName(volume.name)) {
        return unexpected(Error::posix(EINVAL, "Not a plain volume name: " + volume.name));
    }
    // Done before the clash check and the storage path, which both use the UUID. A volume that is
    // not local may stay without one.
    if (!volume.uuid && volume.local) {
        volume.uuid = nameBasedUUID(volume.name);
    }
    if (volume.mountedFrom.empty()) {
        volume.mountedFrom = volume.fsType == "smbfs" ? "//server/" + volume.name : "/dev/disk-" + volume.name;
    }
    {
        std::lock_guard lock(mutex_);
        const auto clash = std::find_if(mounted_.begin(), mounted_.end(), [&](const SimVolume& other) {
            return other.name == volume.name || (volume.uuid && other.uuid == volume.uuid);
        });
        if (clash != mounted_.end()) {
            return unexpected(Error::posix(EEXIST, "A volume of that name or UUID is mounted", volume.name));
        }
    }
    const std::filesystem::path path = world_.root() / "Volumes" / volume.name;
    if (Expected<void, Error> moved = moveFolder(storagePath(volume), path); !moved) {
        return unexpected(std::move(moved).error());
    }
    {
        std::lock_guard lock(mutex_);
        // A mounted volume leaves the known list, and so does any other of the same name.
        std::erase_if(known_, [&](const SimVolume& other) { return other.name == volume.name || other == volume; });
        mounted_.push_back(volume);
    }
    const Url url = Url::fileURL(path.string(), DirectoryHint::isDirectory);
    post(VolumeNotice{VolumeNoticeKind::didMount, url, std::nullopt, std::nullopt});
    return url;
}

Expected<Url, Error> WorldVolumes::mountKnown(const std::optional<std::string>& uuid,
                                              const std::optional<Url>& remountURL) {
    std::optional<SimVolume> found;
    {
        std::lock_guard lock(mutex_);
        for (const SimVolume& volume : known_) {
            // The tests for presence matter: two absent values compare equal, so without them a
            // request with no UUID would match the first volume that has none.
            if ((uuid && volume.uuid == uuid) || (remountURL && volume.remountURL == remountURL->absoluteString())) {
                found = volume;
                break;
            }
        }
    }
    if (!found) {
        return unexpected(Error::posix(ENOENT, "No such volume is known"));
    }
    // `mount` takes the mutex itself, so the match was copied out and the lock released before
    // this call.
    return mount(*found);
}

Expected<void, Error> WorldVolumes::unmount(const std::string& name) {
    std::optional<SimVolume> volume;
    {
        std::lock_guard lock(mutex_);
        // The startup disk is not held in `mounted_`, so it can be neither unmounted nor renamed.
        auto found = std::find_if(mounted_.begin(), mounted_.end(), [&](const SimVolume& v) { return v.name == name; });
        if (found == mounted_.end()) {
            return unexpected(Error::posix(ENOENT, "No such volume is mounted", name));
        }
        volume = *found;
        mounted_.erase(found);
        known_.push_back(*volume);
    }
    const std::filesystem::path path = world_.root() / "Volumes" / name;
    if (Expected<void, Error> moved = moveFolder(path, storagePath(*volume)); !moved) {
        return moved;
    }
    post(VolumeNotice{VolumeNoticeKind::didUnmount, Url::fileURL(path.string(), DirectoryHint::isDirectory),
                      std::nullopt, std::nullopt});
    return {};
}

Expected<Url, Error> WorldVolumes::rename(const std::string& name, const std::string& newName) {
    if (!isPlainName(newName)) {
        return unexpected(Error::posix(EINVAL, "Not a plain volume name: " + newName));
    }
    const std::filesystem::path from = world_.root() / "Volumes" / name;
    const std::filesystem::path to = world_.root() / "Volumes" / newName;
    {
        std::lock_guard lock(mutex_);
        auto found = std::find_if(mounted_.begin(), mounted_.end(), [&](const SimVolume& v) { return v.name == name; });
        if (found == mounted_.end()) {
            return unexpected(Error::posix(ENOENT, "No such volume is mounted", name));
        }
        std::error_code status;
        // The folder is renamed before the entry, so a failure leaves the table as it was. The
        // UUID stays the same.
        std::filesystem::rename(from, to, status);
        if (status) {
            return unexpected(Error::posix(status.value(), {}, to.string()));
        }
        found->name = newName;
    }
    const Url url = Url::fileURL(to.string(), DirectoryHint::isDirectory);
    post(VolumeNotice{VolumeNoticeKind::didRenameVolume, url, std::nullopt,
                      Url::fileURL(from.string(), DirectoryHint::isDirectory)});
    return url;
}

void WorldVolumes::postNotice(VolumeNotice notice) {
    post(std::move(notice));
}

void WorldVolumes::post(VolumeNotice notice) {
    // While the World is not announcing, a change is neither logged nor emitted. Otherwise the log
    // entry is written at once and the signal follows from the main executor, when the table has
    // already changed.
    if (!world_.isAnnouncing()) {
        return;
    }
    world_.calls().record("Volumes", "notice",
                          {std::string(volumeNoticeName(notice.kind)),
                           notice.volumeURL ? notice.volumeURL->path() : notice.devicePath.value_or("")});
    world_.mainExecutor().post(world_.guarded([this, notice = std::move(notice)] { notices_.emit(notice); }));
}

// Holds for one count only: `mountCount` clears the value as it returns it.
void WorldVolumes::failMountCount(int errnum) {
    std::lock_guard lock(mutex_);
    countErrno_ = errnum;
}

void WorldVolumes::failMountRead(int errnum) {
    std::lock_guard lock(mutex_);
    readErrno_ = errnum;
}

void WorldVolumes::fillNextMountReadWithOtherMounts() {
    std::lock_guard lock(mutex_);
    fillNextRead_ = true;
}

// Gives a copy with the startup disk first, so callers can go through it without the lock.
std::vector<SimVolume> WorldVolumes::mounted() const {
    std::lock_guard lock(mutex_);
    std::vector<SimVolume> volumes = {startupDisk()};
    volumes.insert(volumes.end(), mounted_.begin(), mounted_.end());
    return volumes;
}

std::optional<SimVolume> WorldVolumes::volumeAt(const std::string& path) const {
    for (const SimVolume& volume : mounted()) {
        if (mountPath(volume).string() == path) {
            return volume;
        }
    }
    return std::nullopt;
}

std::vector<Url> WorldVolumes::mountedVolumeURLs() const {
    std::vector<Url> urls;
    for (const SimVolume& volume : mounted()) {
        urls.push_back(Url::fileURL(mountPath(volume).string(), DirectoryHint::isDirectory));
    }
    return urls;
}

Expected<std::size_t, int> WorldVolumes::mountCount() {
    std::lock_guard lock(mutex_);
    if (countErrno_) {
        return unexpected(*std::exchange(countErrno_, std::nullopt));
    }
    // The 2 are the startup disk and the devfs entry, which `readMounts` puts at the head of its
    // table; with three volumes mounted the count is 5.
    return mounted_.size() + 2;
}

Expected<std::vector<MountTableEntry>, int> WorldVolumes::readMounts(std::size_t capacity) {
    std::vector<MountTableEntry> table = {
        MountTableEntry{world_.root().string(), "/dev/disk3s1s1", "apfs", kMountFlagLocal},
        MountTableEntry{(world_.root() / "dev").string(), "devfs", "devfs", kMountFlagLocal | kMountFlagDontBrowse},
    };
    std::lock_guard lock(mutex_);
    // A scripted errno comes before the fill request, which then stays set for the following read.
    if (readErrno_) {
        return unexpected(*std::exchange(readErrno_, std::nullopt));
    }
    if (std::exchange(fillNextRead_, false)) {
        // A buffer full of other mounts: the reader cannot tell whether more would follow.
        while (table.size() < capacity) {
            // With capacity 5 this adds three entries after the two fixed ones; the mounted
            // volumes are left out of this read.
            table.push_back(MountTableEntry{"/private/var/vm", "/dev/disk3s6", "apfs", kMountFlagLocal});
        }
    } else {
        // Reads `mounted_` directly, since `mounted()` would take the held mutex again.
        for (const SimVolume& volume : mounted_) {
            std::uint32_t flags = volume.local ? kMountFlagLocal : 0;
            if (!volume.browsable) {
                flags |= kMountFlagDontBrowse;
            }
            table.push_back(MountTableEntry{cutMountName(mountPath(volume).string(), kMountPathLimit),
                                            cutMountName(volume.mountedFrom, kMountPathLimit),
                                            cutMountName(volume.fsType, kMountTypeNameLimit), flags});
        }
    }
    // Entries beyond the capacity are cut without an error: with capacity 1 only the startup disk
    // is returned.
    if (table.size() > capacity) {
        table.resize(capacity);
    }
    return table;
}

} // namespace zelmar::platform::sim
