/*
 * Renders coding paths as text and builds them from chains of CodingLocation. A location holds
 * pointers to its parent and a view of its key, and path() walks that chain to produce keys that
 * own their text. The result therefore stays valid after the locations are gone, which is what
 * lets an exception carry it.
 */
#include "foundation/coding/coding_key.h"

#include <fmt/format.h>

#include "foundation/text/utf.h"

namespace zelmar {
namespace {

constexpr std::size_t kMaxKeyBytes = 80;

} // namespace

std::string CodingKey::stringValue() const {
    if (const auto* position = std::get_if<std::size_t>(&key_)) {
        return fmt::format("Index {}", *position);
    }
    return std::get<std::string>(key_);
}

std::optional<std::size_t> CodingKey::intValue() const {
    if (const auto* position = std::get_if<std::size_t>(&key_)) {
        return *position;
    }
    return std::nullopt;
}

std::string describeCodingPath(const CodingPath& path) {
    if (path.empty()) {
        return "the top level";
    }
    std::string text;
    for (const auto& key : path) {
        // An index attaches directly to what precedes it and a key is set off by a dot, so the
        // keys items, 2 and name become "items", "items[2]" and then "items[2].name".
        if (const auto index = key.intValue()) {
            text += fmt::format("[{}]", *index);
        } else {
            if (!text.empty()) {
                text += '.';
            }
            // Keys come from the data; keep the description on one line.
            text += printableExcerpt(key.stringValue(), kMaxKeyBytes);
        }
    }
    return text;
}

std::string joinedCodingPath(const CodingPath& path) {
    std::string text;
    for (const auto& key : path) {
        if (!text.empty()) {
            text += '.';
        }
        // Keys are added in full here, without the excerpting that describeCodingPath applies.
        text += key.stringValue();
    }
    return text;
}

CodingPath CodingLocation::path() const {
    CodingPath path;
    // Counting first lets the path be filled with a single allocation of its key array.
    path.reserve(depth());
    appendTo(path);
    return path;
}

std::size_t CodingLocation::depth() const {
    // Each constructor sets exactly one of the two parent pointers, so a null parentLocation_
    // means parentPath_ is valid.
    const std::size_t parentDepth = parentLocation_ ? parentLocation_->depth() : parentPath_->size();
    // A location made from a path alone has no key of its own and stands for that same path.
    return parentDepth + (std::holds_alternative<std::monostate>(last_) ? 0 : 1);
}

void CodingLocation::appendTo(CodingPath& path) const {
    if (parentLocation_) {
        // The parent appends first, so the keys come out from the outermost to the innermost.
        parentLocation_->appendTo(path);
    } else {
        path.insert(path.end(), parentPath_->begin(), parentPath_->end());
    }
    if (const auto* key = std::get_if<std::string_view>(&last_)) {
        path.emplace_back(std::string(*key));
    } else if (const auto* index = std::get_if<std::size_t>(&last_)) {
        path.push_back(CodingKey::index(*index));
    }
}

} // namespace zelmar
