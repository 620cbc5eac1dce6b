/*
 * Turns a volume notification into a VolumeChange and decides which items it touches.
 * fromNotification takes what the notice says and, unless the volume was unmounted, lets
 * readMountTable correct it from the mount table. affectsItem first looks for an item path on the
 * volume; failing that, it asks whether a newly mounted volume could be the one the item waits
 * for, by remount address or else by locality. Facts that could not be learned stay unset, and an
 * unset locality or SMB source rules nothing out.
 */
#include "items/volumes/volume_change.h"

#include "foundation/logging/loggers.h"
#include "foundation/text/utf.h"
#include "model/items/optional_url.h"

#include <algorithm>
#include <cctype>

namespace zelmar {

namespace {

// The text of mount-table bytes, with every invalid UTF-8 sequence replaced by U+FFFD.
std::string decodedLossily(std::string_view bytes) {
    std::string text;
    std::size_t index = 0;
    while (index < bytes.size()) {
        std::size_t length = 1;
        // The lead byte sets the expected length, and a failed sequence advances by one byte only,
        // so decoding picks up again at the next valid character. Bytes 41 C3 28 give "A", U+FFFD
        // and "(". Stray continuation bytes keep length 1 and fail validation.
        const auto lead = static_cast<unsigned char>(bytes[index]);
        if (lead >= 0xf0) {
            length = 4;
        } else if (lead >= 0xe0) {
            length = 3;
        } else if (lead >= 0xc0) {
            length = 2;
        }
        const std::string_view sequence = bytes.substr(index, length);
        if (sequence.size() == length && isValidUtf8(sequence)) {
            text += sequence;
            index += length;
        } else {
            appendUtf8(text, U'\uFFFD');
            ++index;
        }
    }
    return text;
}

std::string standardizedPath(std::string_view path) {
    return Url::fileURL(path).standardized().path();
}

// Looks at every component, so /Volumes/.hidden/Disk counts as hidden too. The result is a first
// guess at browsability that the mount table may override.
bool hasHiddenComponent(const Url& url) {
    const std::vector<std::string> components = url.pathComponents();
    return std::any_of(components.begin(), components.end(),
                       [](const std::string& component) { return component.starts_with('.'); });
}

// The lower-cased share name of an "smb" URL with a host and a first path component.
std::optional<std::string> smbShareName(const Url& url) {
    std::string scheme(url.scheme());
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    const std::vector<std::string> components = url.pathComponents();
    if (scheme != "smb" || !url.host() || components.size() < 2 || components[1] == "/") {
        return std::nullopt;
    }
    std::string share = components[1];
    std::transform(share.begin(), share.end(), share.begin(), [](unsigned char c) { return std::tolower(c); });
    return share;
}

// Every path by which the item may lie on a volume: its own, and those of its resolution.
std::vector<std::string> pathsOf(const PaletteItem& item, const std::optional<ResolvedItem>& resolution) {
    // Paths may repeat, which is harmless because the caller only asks whether any of them
    // matches.
    std::vector<std::string> paths = {item.path};
    if (!resolution) {
        return paths;
    }
    paths.push_back(resolution->url.path());
    if (!resolution->iconSource) {
        paths.push_back(resolution->url.path());
    } else if (const std::string* iconPath = std::get_if<std::string>(&*resolution->iconSource)) {
        paths.push_back(*iconPath);
    }
    if (auto folder = resolution->folderContentsURL()) {
        paths.push_back(folder->path());
    }
    if (resolution->folderAliasTargetBookmarkURL) {
        paths.push_back(resolution->folderAliasTargetBookmarkURL->path());
    }
    return paths;
}

// The addresses from which the item's volumes mount again, in the order they are tried.
std::vector<Url> remountCandidates(const PaletteItem& item, const std::optional<ResolvedItem>& resolution,
                                   const std::vector<platform::RecordedVolumeInfo>& recorded) {
    // Missing addresses and text that does not parse drop out. An empty result therefore means
    // that no address is known, and affectsItem then judges by locality.
    std::vector<Url> candidates;
    for (const std::optional<Url>& candidate :
         {urlFromStoredText(item.volume ? item.volume->remountURLString : std::nullopt),
          urlFromStoredText(item.aliasTargetRemountURLString),
          resolution ? resolution->volumeRemountURL.optional() : std::nullopt}) {
        if (candidate) {
            candidates.push_back(*candidate);
        }
    }
    for (const platform::RecordedVolumeInfo& info : recorded) {
        if (info.remountURL) {
            candidates.push_back(*info.remountURL);
        }
    }
    return candidates;
}

void readMountTable(VolumeChange& change, const platform::Volumes& volumes) {
    const std::string path = change.url.path();
    // When the count or the read fails, the change keeps what the notification said.
    auto count = volumes.mountCount();
    if (!count) {
        Loggers::items.error("Could not count cached mounts for %{public}s: errno %{public}d", path, count.error());
        return;
    }
    // The spare entries leave room for mounts that appear between counting and reading, and let a
    // complete read be recognised by being shorter than the capacity.
    const std::size_t capacity = *count + kMountTableSpareEntries;
    auto entries = volumes.readMounts(capacity);
    if (!entries) {
        Loggers::items.error("Could not read cached mounts for %{public}s: errno %{public}d", path, entries.error());
        return;
    }
    const std::string target = change.url.standardized().path();
    for (const platform::MountTableEntry& entry : *entries) {
        const std::string mountOn = decodedLossily(platform::cutMountName(entry.mountOn, platform::kMountPathLimit));
        // Both sides are standardized, so different spellings of one path still match.
        if (standardizedPath(mountOn) != target) {
            continue;
        }
        change.isMounted = true;
        change.isLocal = (entry.flags & platform::kMountFlagLocal) != 0;
        change.isBrowsable = (entry.flags & platform::kMountFlagDontBrowse) == 0;
        const std::string type =
            decodedLossily(platform::cutMountName(entry.fsTypeName, platform::kMountTypeNameLimit));
        const std::string from = decodedLossily(platform::cutMountName(entry.mountedFrom, platform::kMountPathLimit));
        if (type == "smbfs" && from.starts_with("//")) {
            change.smbSourceURL = urlFromStoredText("smb:" + from);
        }
        return;
    }
    // A shorter read covered the whole table, so a volume not listed is not mounted. A full buffer
    // may have been cut off, and absence then proves nothing.
    if (entries->size() < capacity) {
        change.isMounted = false;
    }
}

} // namespace

std::optional<VolumeChange> VolumeChange::fromNotification(const platform::VolumeNotice& notice,
                                                           const platform::Volumes& volumes) {
    std::optional<Url> url = notice.volumeURL;
    if (!url && notice.devicePath) {
        url = Url::fileURL(*notice.devicePath, DirectoryHint::isDirectory);
    }
    if (!url) {
        Loggers::items.error("Volume notification %{public}s did not include a mount path",
                             platform::volumeNoticeName(notice.kind));
        return std::nullopt;
    }
    // Locality and SMB source start unset and stay so for an unmount, since the table is not read
    // then.
    VolumeChange change{*url,         notice.oldVolumeURL,       notice.kind != platform::VolumeNoticeKind::didUnmount,
                        std::nullopt, !hasHiddenComponent(*url), std::nullopt};
    if (notice.kind != platform::VolumeNoticeKind::didUnmount) {
        readMountTable(change, volumes);
    }
    return change;
}

bool VolumeChange::affectsPath(std::string_view path) const {
    const std::string target = standardizedPath(path);
    // The old URL is tested as well, so a renamed volume still reaches items saved under its
    // former path.
    for (const std::optional<Url>& candidate : {std::optional<Url>(url), oldURL}) {
        if (!candidate) {
            continue;
        }
        const std::string mountPath = candidate->standardized().path();
        // The closing slash keeps /Volumes/Data from claiming "/Volumes/Data 2/x" while
        // /Volumes/Data/x still matches. The root path already ends in one and gets no second.
        const std::string prefix = mountPath.ends_with('/') ? mountPath : mountPath + "/";
        if (target == mountPath || target.starts_with(prefix)) {
            return true;
        }
    }
    return false;
}

bool VolumeChange::affectsItem(const PaletteItem& item, const std::optional<ResolvedItem>& resolution,
                               const RecordedVolumeInfo& recordedVolumeInfo) const {
    const std::vector<std::string> paths = pathsOf(item, resolution);
    if (std::any_of(paths.begin(), paths.end(), [this](const std::string& path) { return affectsPath(path); })) {
        return true;
    }
    // Beyond direct path matches, only a mounted and browsable volume can bring an item back.
    if (!isMounted || !isBrowsable) {
        return false;
    }
    std::vector<platform::RecordedVolumeInfo> recorded;
    for (const SharedOptional<Bytes>* bookmark : {&item.bookmark, &item.aliasTargetBookmark}) {
        if (*bookmark && recordedVolumeInfo) {
            recorded.push_back(recordedVolumeInfo(**bookmark));
        }
    }
    const std::vector<Url> candidates = remountCandidates(item, resolution, recorded);
    // Once any remount address is known, addresses alone decide and the locality tests below are
    // not reached.
    if (!candidates.empty()) {
        return affectsThroughRemountAddresses(candidates);
    }
    for (const platform::RecordedVolumeInfo& info : recorded) {
        // True only for a recorded "not local"; an unset value does not count. The item then waits
        // for a network volume, so a change of unknown locality affects it and a local one does
        // not.
        if (info.isLocal == false) {
            return isLocal != true;
        }
    }
    // Nothing marks the item as being on a network volume, so a volume known to be remote is ruled
    // out.
    if (isLocal == false) {
        return false;
    }
    // An unresolved item may lie on the new volume. One that resolved is already reachable, unless
    // it is a folder alias whose target is not.
    if (item.kind == PaletteItemKind::volume || !resolution || resolution->status != ResolvedItem::Status::resolved) {
        return true;
    }
    return resolution->folderAliasTarget &&
           std::holds_alternative<ResolvedItem::UnreachableAliasTarget>(*resolution->folderAliasTarget);
}

bool VolumeChange::affectsThroughRemountAddresses(const std::vector<Url>& candidates) const {
    for (const Url& candidate : candidates) {
        // A local volume cannot be a network share, so every candidate is skipped and the answer
        // is false.
        if (isLocal == true) {
            continue;
        }
        const std::optional<std::string> source = smbSourceURL ? smbShareName(*smbSourceURL) : std::nullopt;
        const std::optional<std::string> share = smbShareName(candidate);
        // Only two known, different share names rule a candidate out: "media" against "photos"
        // moves on to the next, while an address that is not SMB has no share name and counts as a
        // match.
        if (!source || !share || *source == *share) {
            return true;
        }
    }
    return false;
}

std::size_t VolumeChange::hash() const {
    std::size_t seed = 0;
    const auto combine = [&seed](std::size_t value) {
        seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
    };
    combine(url.hash());
    combine(oldURL.has_value());
    if (oldURL) {
        combine(oldURL->hash());
    }
    combine(isMounted);
    // Presence is mixed in before the value, so unset (0) and false (1, then 0) feed the hash
    // differently.
    combine(isLocal.has_value());
    if (isLocal) {
        combine(*isLocal);
    }
    combine(isBrowsable);
    combine(smbSourceURL.has_value());
    if (smbSourceURL) {
        combine(smbSourceURL->hash());
    }
    return seed;
}

} // namespace zelmar
