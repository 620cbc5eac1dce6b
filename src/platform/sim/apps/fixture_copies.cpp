/*
 * Walks two trees side by side and stops at the first difference. Each pair of entries is compared
 * by kind and permissions, then files by size and bytes, and folders by their sorted names before
 * the walk goes into each name. Nothing is written and no state is kept between calls.
 */
#include "platform/sim/apps/fixture_copies.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <string>
#include <vector>

#include <sys/xattr.h>

namespace zelmar::platform::sim {

namespace {

bool hasAttributes(const std::filesystem::path& path) {
    // A size of 0 asks only for the length of the attribute list. A failed call gives -1, which
    // also counts as having attributes.
    return ::llistxattr(path.c_str(), nullptr, 0) != 0;
}

bool sameBytes(const std::filesystem::path& fixture, const std::filesystem::path& copy) {
    std::ifstream one(fixture, std::ios::binary);
    std::ifstream other(copy, std::ios::binary);
    if (!one || !other) {
        return false;
    }
    // A block at a time: a start compares every file of the fixture bundles before its first window.
    constexpr std::streamsize kBlock = 16 * 1024;
    std::array<char, kBlock> left;
    std::array<char, kBlock> right;
    while (true) {
        one.read(left.data(), kBlock);
        other.read(right.data(), kBlock);
        const std::streamsize count = one.gcount();
        // Comparing counts first keeps std::equal within bytes both reads filled.
        if (count != other.gcount() || !std::equal(left.begin(), left.begin() + count, right.begin())) {
            return false;
        }
        // A 40000-byte file is read as 16384, 16384 and 7232 bytes; the short block ends the loop.
        // A file of exactly 16384 bytes needs a second read, of 0 bytes. A read error stops short
        // without eof, so the answer is false.
        if (count < kBlock) {
            return one.eof() && other.eof();
        }
    }
}

// The names in `folder`, sorted; false when it cannot be read.
bool namesIn(const std::filesystem::path& folder, std::vector<std::string>& names) {
    std::error_code status;
    std::filesystem::directory_iterator entries(folder, status);
    for (; !status && entries != std::filesystem::directory_iterator(); entries.increment(status)) {
        names.push_back(entries->path().filename().string());
    }
    // Directory order is unspecified, so unsorted lists could differ for equal folders.
    std::sort(names.begin(), names.end());
    return !status;
}

bool sameEntry(const std::filesystem::path& fixture, const std::filesystem::path& copy) {
    std::error_code status;
    const std::filesystem::file_status kind = std::filesystem::symlink_status(fixture, status);
    if (status) {
        return false;
    }
    const std::filesystem::file_status copyKind = std::filesystem::symlink_status(copy, status);
    if (status || kind.type() != copyKind.type() || kind.permissions() != copyKind.permissions() ||
        hasAttributes(copy)) {
        return false;
    }
    if (kind.type() == std::filesystem::file_type::regular) {
        const auto size = std::filesystem::file_size(fixture, status);
        return !status && std::filesystem::file_size(copy, status) == size && !status && sameBytes(fixture, copy);
    }
    if (kind.type() != std::filesystem::file_type::directory) {
        return false;
    }
    std::vector<std::string> names;
    std::vector<std::string> copyNames;
    if (!namesIn(fixture, names) || !namesIn(copy, copyNames) || names != copyNames) {
        return false;
    }
    return std::all_of(names.begin(), names.end(),
                       [&](const std::string& name) { return sameEntry(fixture / name, copy / name); });
}

} // namespace

bool isUnchangedCopyOf(const std::filesystem::path& fixture, const std::filesystem::path& copy) {
    return sameEntry(fixture, copy);
}

} // namespace zelmar::platform::sim
