#include "items/resolution/resolution_admission.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace zelmar {

namespace {

std::optional<Url> parsedURL(const std::optional<std::string>& text) {
    if (!text) {
        return std::nullopt;
    }
    auto url = Url::parse(*text);
    return url ? std::optional<Url>(*url) : std::nullopt;
}

std::string lowercased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

} // namespace

std::set<ResolutionNetworkGroup> ResolutionNetworkGroup::groups(const std::vector<platform::RecordedVolumeInfo>& infos,
                                                                const std::optional<Url>& remountURL,
                                                                bool assumesLocal) {
    std::vector<Url> urls;
    for (const auto& info : infos) {
        if (info.remountURL) {
            urls.push_back(*info.remountURL);
        }
    }
    if (remountURL) {
        urls.push_back(*remountURL);
    }
    std::set<ResolutionNetworkGroup> found;
    for (const Url& url : urls) {
        std::string host = url.host().value_or(std::string());
        while (!host.empty() && host.back() == '.') {
            host.pop_back();
        }
        if (!host.empty()) {
            found.insert(named(lowercased(std::move(host))));
        }
    }
    if (!found.empty()) {
        return found;
    }
    const bool counts =
        assumesLocal || std::any_of(infos.begin(), infos.end(), [](const auto& info) { return info.isLocal == true; });
    if (std::any_of(infos.begin(), infos.end(), [](const auto& info) { return info.isLocal == false; })) {
        return {unknown()};
    }
    if (counts && urls.empty()) {
        return {};
    }
    return {unknown()};
}

ResolutionAdmission ResolutionAdmission::of(const PaletteItem& item, const RecordedVolumeInfo& recordedVolumeInfo) {
    std::map<Bytes, platform::RecordedVolumeInfo> answers;
    const auto ask = [&](const std::optional<Bytes>& bookmark) -> std::optional<platform::RecordedVolumeInfo> {
        if (!bookmark) {
            return std::nullopt;
        }
        auto found = answers.find(*bookmark);
        if (found == answers.end()) {
            found = answers
                        .emplace(*bookmark,
                                 recordedVolumeInfo ? recordedVolumeInfo(*bookmark) : platform::RecordedVolumeInfo{})
                        .first;
        }
        return found->second;
    };
    const std::optional<Bytes> mountBookmark = item.volume ? item.volume->mountBookmark : std::nullopt;
    const auto main = ask(item.bookmark);
    const auto alias = ask(item.aliasTargetBookmark);
    const auto mount = ask(mountBookmark);

    const std::optional<Url> volumeRemount = item.volume ? parsedURL(item.volume->remountURLString) : std::nullopt;
    const std::optional<Url> aliasRemount = parsedURL(item.aliasTargetRemountURLString);
    const bool startupDisk = item.volume && item.volume->isStartupDisk == true;
    const bool allLocal = std::all_of(answers.begin(), answers.end(), [](const auto& entry) {
        return entry.second.isLocal == true && !entry.second.remountURL;
    });
    if (!volumeRemount && !aliasRemount && ((!answers.empty() && allLocal) || (answers.empty() && startupDisk))) {
        return {};
    }
    std::vector<platform::RecordedVolumeInfo> first;
    for (const auto& info : {main, mount}) {
        if (info) {
            first.push_back(*info);
        }
    }
    std::set<ResolutionNetworkGroup> groups = ResolutionNetworkGroup::groups(first, volumeRemount, startupDisk);
    if (alias || aliasRemount) {
        std::vector<platform::RecordedVolumeInfo> second;
        if (alias) {
            second.push_back(*alias);
        }
        groups.merge(ResolutionNetworkGroup::groups(second, aliasRemount, false));
    }
    if (groups.empty()) {
        groups.insert(ResolutionNetworkGroup::unknown());
    }
    return {std::move(groups)};
}

} // namespace zelmar
