/*
 * Turns a local feed into a list of candidate items and, separately, proves that one item's
 * archive is what the feed and the signature say. readUpdateFeed judges entries by their fields
 * alone and sorts them into listed and skipped. For a listed item, readSignedArchive opens the
 * file, loads it whole, verifies the signature over those bytes and only then looks inside for the
 * bundle's versions. Its result is meant for matchesListedVersions and isTheProgramsBundle, which
 * touch no file. Refusals of an item travel as plain text reasons, those of the whole feed as
 * errors.
 */
#include "platform/linux/system/update_feed.h"

#include "foundation/base64.h"
#include "foundation/libraries/crypto.h"
#include "foundation/plist/property_list.h"
#include "foundation/unique_fd.h"
#include "foundation/url.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace zelmar::platform::linux_host {

namespace {

// The fixed size of an Ed25519 signature, so any other decoded length is refused before an archive
// is opened.
constexpr std::size_t kSignatureBytes = 64;

Error feedError(int code, const std::string& description) {
    return Error::posix(code, description);
}

// Null both when the key is missing and when its value is not a string, so callers treat the two
// alike. The pointer leads into the dictionary's own value and must not outlive it.
const std::string* text(const PlistDictionary& entry, std::string_view key) {
    const PlistValue* value = entry.find(key);
    return value ? value->asString() : nullptr;
}

bool holdsDigit(const std::string& version) {
    return version.find_first_of("0123456789") != std::string::npos;
}

// The components of an archive's path below the feed's folder, or none when the path is absolute,
// longer than a path may be, holds NUL or climbs out with "..". Empty and "." components name
// the folder they are in.
std::optional<std::vector<std::string>> componentsBelowFolder(const std::string& relative) {
    // PATH_MAX counts the closing NUL, so a path of exactly that many characters is already too
    // long.
    if (relative.empty() || relative.front() == '/' || relative.size() >= PATH_MAX ||
        relative.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    std::vector<std::string> components;
    std::size_t start = 0;
    // "a//./b.zip" gives "a" and "b.zip", while "a/../b.zip" is refused although it would end
    // inside the folder. After the last component `end` is the size, so `start` passes it and the
    // loop ends.
    while (start <= relative.size()) {
        const std::size_t end = std::min(relative.find('/', start), relative.size());
        std::string component = relative.substr(start, end - start);
        if (component == "..") {
            return std::nullopt;
        }
        if (!component.empty() && component != ".") {
            components.push_back(std::move(component));
        }
        start = end + 1;
    }
    // Paths such as "." or "./" name the folder itself, which cannot be an archive.
    if (components.empty()) {
        return std::nullopt;
    }
    return components;
}

constexpr const char* kNotAFileInTheFolder = "its archive is not a file in the feed's folder";

// The archive opened from the feed's folder one component at a time, none of them followed if it
// is a link, so that nothing renamed or linked between a check and the read can lead elsewhere.
// Never blocks on a FIFO or a device: what it opens is checked to be a regular file afterwards.
Expected<UniqueFd, std::string> openBelowFolder(const std::filesystem::path& folder, const std::string& relative) {
    const std::optional<std::vector<std::string>> components = componentsBelowFolder(relative);
    if (!components) {
        return unexpected(std::string(kNotAFileInTheFolder));
    }
    UniqueFd current(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A component that fails to open leaves `current` invalid, which ends the loop; the test after
    // it gives the one reason for every such failure.
    for (std::size_t index = 0; current.isValid() && index < components->size(); ++index) {
        const bool last = index + 1 == components->size();
        // Each component but the last must be a folder. The last is opened with O_NONBLOCK, so
        // that a FIFO without a writer does not hang the open, and with O_NOCTTY, so that a
        // terminal does not become the controlling one.
        const int flags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | (last ? O_NONBLOCK | O_NOCTTY : O_DIRECTORY);
        // The next component is opened relative to the descriptor held so far, before the
        // assignment replaces that descriptor.
        current = UniqueFd(::openat(current.get(), (*components)[index].c_str(), flags));
    }
    struct stat status {};
    // Asks the open descriptor and not the path, so the answer is about the very file that will be
    // read. A folder as the last component opens without error and is turned away here.
    if (!current.isValid() || ::fstat(current.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return unexpected(std::string(kNotAFileInTheFolder));
    }
    return current;
}

// Exactly `length` bytes of `descriptor` from its start, or none when it holds fewer or more. Read
// into memory rather than mapped: a file truncated while mapped would end the program on the next
// read of a page past its new end.
std::optional<Bytes> readExactly(int descriptor, std::uint64_t length) {
    // The whole length is allocated up front, so the caller must have bounded it first, as
    // readSignedArchive does with kMaximumArchiveBytes.
    Bytes bytes(static_cast<std::size_t>(length));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t read = ::pread(descriptor, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (read < 0 && errno == EINTR) {
            continue;
        }
        // Zero means that the file ended before `length` bytes; a short read is no failure and
        // only moves `done` forward.
        if (read <= 0) {
            return std::nullopt;
        }
        done += static_cast<std::size_t>(read);
    }
    // One more byte is asked for past the end. For a length of 10 and a file of 12 bytes the loop
    // stops at 10 and this read returns 1, so the file is refused; only a return of 0 proves that
    // it ends there.
    std::uint8_t more = 0;
    ssize_t after = -1;
    do {
        after = ::pread(descriptor, &more, 1, static_cast<off_t>(done));
    } while (after < 0 && errno == EINTR);
    if (after != 0) {
        return std::nullopt;
    }
    return bytes;
}

// "<name>.app/Contents/Info.plist": the Info.plist of a bundle at the top of an archive.
bool isTopBundleInfo(std::string_view name) {
    constexpr std::string_view kInfo = ".app/Contents/Info.plist";
    // Accepts "App.app/Contents/Info.plist" but not "sub/App.app/Contents/Info.plist", whose part
    // before the suffix holds a slash. The strict size comparison refuses a bundle without a name.
    return name.size() > kInfo.size() && name.ends_with(kInfo) &&
           name.substr(0, name.size() - kInfo.size()).find('/') == std::string_view::npos;
}

// Expects bytes whose signature has already been verified. Only the version is required here: a
// missing short version or identifier is passed on as none, for the later checks to judge.
Expected<BundleVersions, std::string> bundleVersions(std::span<const std::uint8_t> archive,
                                                     const ArchiveEntryReader& archives) {
    const Expected<std::map<std::string, Bytes>, Error> infos = archives.entries(archive, isTopBundleInfo);
    if (!infos) {
        return unexpected("its archive could not be read: " + infos.error().localizedDescription());
    }
    // With two bundles it would be open which one the versions speak for, so exactly one is
    // required.
    if (infos->size() != 1) {
        return unexpected(std::string(infos->empty() ? "its archive holds no application bundle"
                                                     : "its archive holds more than one application bundle"));
    }
    const Expected<PlistValue, Error> info = readPlist(infos->begin()->second);
    // An unreadable plist, one that is not a dictionary and one without a textual version all end
    // in the same reason below.
    const PlistDictionary* dictionary = info ? info->asDictionary() : nullptr;
    const std::string* version = dictionary ? text(*dictionary, "CFBundleVersion") : nullptr;
    if (!version) {
        return unexpected(std::string("its archive's bundle has no version"));
    }
    const std::string* shortVersion = text(*dictionary, "CFBundleShortVersionString");
    const std::string* identifier = text(*dictionary, "CFBundleIdentifier");
    return BundleVersions{*version, shortVersion ? std::optional(*shortVersion) : std::nullopt,
                          identifier ? std::optional(*identifier) : std::nullopt};
}

} // namespace

Expected<UpdateFeed, Error> readUpdateFeed(const std::string& feedURL) {
    const Expected<Url, UrlParseError> url = Url::parse(feedURL);
    // Checked before anything is opened, so an address that does not parse or has another scheme
    // causes no read at all.
    if (!url || !url->isFileURL()) {
        return unexpected(feedError(EPROTONOSUPPORT, "The update feed " + feedURL +
                                                         " was not read: only file: feeds are read, no network is "
                                                         "used."));
    }
    const std::filesystem::path feedPath = url->path();
    const Expected<PlistValue, Error> feed = readPlistFile(feedPath);
    if (!feed) {
        // The code is ENOENT for any failed read, a malformed list included; the description
        // carries the actual cause.
        return unexpected(feedError(ENOENT, "The update feed " + feedPath.string() +
                                                " could not be read: " + feed.error().localizedDescription()));
    }
    const PlistArray* entries = feed->asArray();
    if (!entries) {
        return unexpected(feedError(EINVAL, "The update feed " + feedPath.string() + " is not a list of updates."));
    }
    if (entries->size() > kMaximumFeedItems) {
        return unexpected(feedError(E2BIG, "The update feed " + feedPath.string() + " holds " +
                                               std::to_string(entries->size()) + " items; at most " +
                                               std::to_string(kMaximumFeedItems) + " are read."));
    }
    UpdateFeed result;
    result.folder = feedPath.parent_path();
    for (std::size_t index = 0; index < entries->size(); ++index) {
        // Counted from 0 over all entries, skipped ones too. If entry 1 is skipped, entry 2
        // becomes the second listed item but is still called "item 2" in the reasons.
        const std::string name = "item " + std::to_string(index);
        const PlistDictionary* entry = (*entries)[index].asDictionary();
        const std::string* version = entry ? text(*entry, "version") : nullptr;
        // The checks of an entry stop at the first that fails, so it gets one reason. This one
        // also covers entries that are not dictionaries, which makes `entry` usable without a test
        // further down.
        if (!version || !holdsDigit(*version)) {
            result.skipped.push_back(name + ": no version that can be compared");
            continue;
        }
        const std::string* archive = text(*entry, "archive");
        if (!archive || !componentsBelowFolder(*archive)) {
            result.skipped.push_back(name + ": " + kNotAFileInTheFolder);
            continue;
        }
        const PlistValue* lengthValue = entry->find("length");
        const std::optional<std::int64_t> length = lengthValue ? lengthValue->asInt64() : std::nullopt;
        // Negative lengths must go before the cast to unsigned below, which would turn -1 into a
        // huge number.
        if (!length || *length < 0) {
            result.skipped.push_back(name + ": its archive's length does not match");
            continue;
        }
        if (static_cast<std::uint64_t>(*length) > kMaximumArchiveBytes) {
            result.skipped.push_back(name + ": its archive is larger than the " +
                                     std::to_string(kMaximumArchiveBytes >> 20) + " MiB an update may be");
            continue;
        }
        const std::string* signatureText = text(*entry, "signature");
        // A missing signature is turned into a decoding error, so the test below covers missing,
        // malformed and wrongly sized ones together.
        Expected<Bytes, Base64Error> signature =
            signatureText ? base64Decode(*signatureText) : Expected<Bytes, Base64Error>(unexpected(Base64Error{}));
        if (!signature || signature->size() != kSignatureBytes) {
            result.skipped.push_back(name + ": its signature does not verify");
            continue;
        }
        UpdateFeedItem listed;
        listed.index = index;
        if (const std::string* channel = text(*entry, "channel")) {
            listed.item.channel = *channel;
        }
        listed.item.versionString = *version;
        const std::string* shortVersion = text(*entry, "shortVersion");
        // Without a short version the machine version is shown instead. The item's own
        // shortVersion stays none in that case, so matchesListedVersions does not hold the bundle
        // to a short version that the feed never gave.
        listed.item.displayVersionString = shortVersion ? *shortVersion : *version;
        listed.archive = *archive;
        listed.length = static_cast<std::uint64_t>(*length);
        listed.signature = std::move(*signature);
        listed.shortVersion = shortVersion ? std::optional(*shortVersion) : std::nullopt;
        result.listed.push_back(std::move(listed));
    }
    return result;
}

Expected<BundleVersions, std::string> readSignedArchive(const std::filesystem::path& folder, const UpdateFeedItem& item,
                                                        std::span<const std::uint8_t> publicKey,
                                                        const ArchiveEntryReader& archives) {
    Expected<UniqueFd, std::string> file = openBelowFolder(folder, item.archive);
    if (!file) {
        return unexpected(file.error());
    }
    struct stat status {};
    // The size is compared before any byte is read, so a wrong length costs no allocation, and the
    // limit is applied again for items that did not come through readUpdateFeed.
    if (::fstat(file->get(), &status) != 0 || item.length > kMaximumArchiveBytes ||
        static_cast<std::uint64_t>(status.st_size) != item.length) {
        return unexpected(std::string("its archive's length does not match"));
    }
    // It may have changed since it was looked at.
    const std::optional<Bytes> bytes = readExactly(file->get(), item.length);
    // Reached when the file shrank or grew after fstat, or when a read failed.
    if (!bytes) {
        return unexpected(std::string("its archive's length does not match"));
    }
    // Nothing of the archive is read as a ZIP before its signature verifies.
    if (!verifyEd25519(publicKey, *bytes, item.signature)) {
        return unexpected(std::string("its signature does not verify"));
    }
    // Reads the same memory that the signature was verified over, so a change to the file on disk
    // after the read has no effect on the versions found.
    return bundleVersions(*bytes, archives);
}

Expected<void, std::string> matchesListedVersions(const UpdateFeedItem& item, const BundleVersions& bundle) {
    // Compared as text and not by version order: "1.0" listed for a bundle that says "1.0.0" is
    // refused.
    if (bundle.version != item.item.versionString) {
        return unexpected(std::string("its listed version is not the version of the bundle in its archive"));
    }
    // A bundle without a short version fails here when the feed lists one, since none never equals
    // a value.
    if (item.shortVersion && bundle.shortVersion != item.shortVersion) {
        return unexpected(
            std::string("its listed short version is not the short version of the bundle in its archive"));
    }
    return {};
}

Expected<void, std::string> isTheProgramsBundle(const BundleVersions& bundle, std::string_view programIdentifier) {
    if (!bundle.identifier) {
        return unexpected(std::string("its archive's bundle has no identifier"));
    }
    // The whole identifier must be equal, case included; a shared prefix is not enough.
    if (*bundle.identifier != programIdentifier) {
        return unexpected(std::string("its archive holds another application, not this one"));
    }
    return {};
}

} // namespace zelmar::platform::linux_host
