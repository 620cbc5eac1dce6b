#include "platform/system/pasteboard.h"

#include <algorithm>

namespace zelmar::platform {

bool PasteboardItem::setString(std::string_view type, std::string_view text) {
    return write(Write::string, type, Bytes(text.begin(), text.end()));
}

bool PasteboardItem::setData(std::string_view type, Bytes data) {
    return write(Write::data, type, std::move(data));
}

bool PasteboardItem::write(Write write, std::string_view type, Bytes data) {
    if (gate_ && !gate_(write, type)) {
        return false;
    }
    const auto existing =
        std::find_if(entries_.begin(), entries_.end(), [type](const auto& entry) { return entry.first == type; });
    if (existing != entries_.end()) {
        existing->second = std::move(data);
    } else {
        entries_.emplace_back(std::string(type), std::move(data));
    }
    return true;
}

std::vector<std::string> PasteboardItem::types() const {
    std::vector<std::string> types;
    types.reserve(entries_.size());
    for (const auto& entry : entries_) {
        types.push_back(entry.first);
    }
    return types;
}

bool PasteboardItem::hasType(std::string_view type) const {
    return std::any_of(entries_.begin(), entries_.end(), [type](const auto& entry) { return entry.first == type; });
}

std::optional<Bytes> PasteboardItem::data(std::string_view type) const {
    for (const auto& entry : entries_) {
        if (entry.first == type) {
            return entry.second;
        }
    }
    return std::nullopt;
}

std::optional<std::string> PasteboardItem::string(std::string_view type) const {
    std::optional<Bytes> bytes = data(type);
    if (!bytes) {
        return std::nullopt;
    }
    return std::string(bytes->begin(), bytes->end());
}

std::vector<std::string> pasteboardTypes(std::span<const PasteboardItem> items) {
    std::vector<std::string> types;
    for (const PasteboardItem& item : items) {
        for (std::string& type : item.types()) {
            if (std::find(types.begin(), types.end(), type) == types.end()) {
                types.push_back(std::move(type));
            }
        }
    }
    return types;
}

std::vector<Url> readFileURLs(std::span<const PasteboardItem> items, bool fileURLsOnly) {
    std::vector<Url> urls;
    for (const PasteboardItem& item : items) {
        std::optional<std::string> text = item.string(PasteboardType::fileURL);
        if (!text && !fileURLsOnly) {
            text = item.string(PasteboardType::url);
        }
        if (!text) {
            continue;
        }
        Expected<Url, UrlParseError> url = Url::parse(*text);
        if (url && (url->isFileURL() || !fileURLsOnly)) {
            urls.push_back(std::move(*url));
        }
    }
    return urls;
}

std::optional<std::string> Pasteboard::string() const {
    for (const PasteboardItem& item : items()) {
        if (std::optional<std::string> text = item.string(PasteboardType::string)) {
            return text;
        }
    }
    return std::nullopt;
}

} // namespace zelmar::platform
