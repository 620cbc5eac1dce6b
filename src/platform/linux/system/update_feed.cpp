#include "platform/linux/system/update_feed.h"

#include "foundation/base64.h"
#include "foundation/libraries/crypto.h"
#include "foundation/plist/property_list.h"
#include "foundation/url.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <memory>

namespace zelmar::platform::linux_host {

namespace {

Error feedError(int code, const std::string& description) {
    return Error::posix(code, description);
}

const std::string* text(const PlistDictionary& entry, std::string_view key) {
    const PlistValue* value = entry.find(key);
    return value ? value->asString() : nullptr;
}

bool holdsDigit(const std::string& version) {
    return version.find_first_of("0123456789") != std::string::npos;
}

// The archive inside the feed's folder, or empty when the entry points elsewhere.
std::filesystem::path archiveInside(const std::filesystem::path& folder, const std::string& relative) {
    const std::filesystem::path path(relative);
    if (relative.empty() || path.is_absolute()) {
        return {};
    }
    for (const auto& part : path) {
        if (part == "..") {
            return {};
        }
    }
    return folder / path;
}

} // namespace

Expected<UpdateFeed, Error> readUpdateFeed(const std::string& feedURL, const std::vector<std::uint8_t>& publicKey) {
    const Expected<Url, UrlParseError> url = Url::parse(feedURL);
    if (!url || !url->isFileURL()) {
        return unexpected(feedError(EPROTONOSUPPORT, "The update feed " + feedURL +
                                                         " was not read: only file: feeds are read, no network is "
                                                         "used."));
    }
    const std::filesystem::path feedPath = url->path();
    const Expected<PlistValue, Error> feed = readPlistFile(feedPath);
    if (!feed) {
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
    const std::filesystem::path folder = feedPath.parent_path();
    for (std::size_t index = 0; index < entries->size(); ++index) {
        const std::string name = "item " + std::to_string(index);
        const PlistDictionary* entry = (*entries)[index].asDictionary();
        const std::string* version = entry ? text(*entry, "version") : nullptr;
        if (!version || !holdsDigit(*version)) {
            result.skipped.push_back(name + ": no version that can be compared");
            continue;
        }
        const std::string* archiveName = text(*entry, "archive");
        const std::filesystem::path archive =
            archiveName ? archiveInside(folder, *archiveName) : std::filesystem::path();
        const PlistValue* length = entry->find("length");
        // -1 stands for a length that is missing or not a whole number: no archive matches it.
        const std::int64_t expected = length ? length->asInt64().value_or(-1) : -1;
        std::error_code error;
        if (archive.empty() || !std::filesystem::is_regular_file(std::filesystem::symlink_status(archive, error))) {
            result.skipped.push_back(name + ": its archive is not a file in the feed's folder");
            continue;
        }
        const std::uintmax_t size = std::filesystem::file_size(archive, error);
        if (error || expected < 0 || static_cast<std::uintmax_t>(expected) != size) {
            result.skipped.push_back(name + ": its archive's length does not match");
            continue;
        }
        const std::string* signatureText = text(*entry, "signature");
        const Expected<Bytes, Base64Error> signature =
            signatureText ? base64Decode(*signatureText) : Expected<Bytes, Base64Error>(unexpected(Base64Error{}));
        std::ifstream file(archive, std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (!signature || bytes.size() != size || !verifyEd25519(publicKey, bytes, *signature)) {
            result.skipped.push_back(name + ": its signature does not verify");
            continue;
        }
        AppcastItem item;
        if (const std::string* channel = text(*entry, "channel")) {
            item.channel = *channel;
        }
        item.versionString = *version;
        const std::string* shortVersion = text(*entry, "shortVersion");
        item.displayVersionString = shortVersion ? *shortVersion : *version;
        result.offered.push_back({std::move(item), archive});
    }
    return result;
}

} // namespace zelmar::platform::linux_host
