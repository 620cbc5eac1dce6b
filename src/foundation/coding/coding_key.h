#pragma once

// CodingKey and CodingPath: where a value sits inside a decoded or encoded document.
//
// A key is a dictionary key or an array index. Its text form (`stringValue()`) is the key itself
// or "Index N" for an index, as the platform's decoders name index keys; log lines that join a
// path's keys with "." use these text forms. `describeCodingPath` renders a path for people:
// `items[2].name`, or "the top level" for the empty path.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zelmar {

class CodingKey {
public:
    explicit CodingKey(std::string key) : key_(std::move(key)) {}
    static CodingKey index(std::size_t position) { return CodingKey(position); }

    std::string stringValue() const;
    std::optional<std::size_t> intValue() const;
    bool isIndex() const { return std::holds_alternative<std::size_t>(key_); }

    bool operator==(const CodingKey&) const = default;

private:
    explicit CodingKey(std::size_t position) : key_(position) {}
    std::variant<std::string, std::size_t> key_;
};

using CodingPath = std::vector<CodingKey>;

// `items[2].name`; "the top level" for an empty path.
std::string describeCodingPath(const CodingPath& path);
// The keys' text forms joined with "." ("items.Index 2.name"); empty for an empty path.
std::string joinedCodingPath(const CodingPath& path);

// A path given as a parent plus one more key, materialized only when it is needed (an error or a
// caller that asks for it), so that reading a field or a nested record costs no allocation. The
// parent is a path, or the location of the enclosing value; it and the key must outlive this.
class CodingLocation {
public:
    explicit CodingLocation(const CodingPath& parent) : parentPath_(&parent) {}
    CodingLocation(const CodingPath& parent, std::string_view key) : parentPath_(&parent), last_(key) {}
    CodingLocation(const CodingPath& parent, std::size_t index) : parentPath_(&parent), last_(index) {}
    CodingLocation(const CodingLocation& parent, std::string_view key) : parentLocation_(&parent), last_(key) {}
    CodingLocation(const CodingLocation& parent, std::size_t index) : parentLocation_(&parent), last_(index) {}

    CodingPath path() const;

private:
    std::size_t depth() const;
    void appendTo(CodingPath& path) const;

    const CodingPath* parentPath_ = nullptr;
    const CodingLocation* parentLocation_ = nullptr;
    std::variant<std::monostate, std::string_view, std::size_t> last_;
};

} // namespace zelmar
