#pragma once

// Counts how often each file of a folder is replaced by an atomic write, so that a test can tell how
// many writes reached a file. It counts the renames away from the writes' temporary files
// (".<name>.XXXXXX"): their names differ, so the kernel never merges two of them into one event
// as it does with repeated events for the same name.

#include <array>
#include <cstddef>
#include <filesystem>
#include <map>
#include <string>

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace zelmar::test_support {

class FileReplacements {
public:
    explicit FileReplacements(const std::filesystem::path& folder) : descriptor_(::inotify_init1(IN_NONBLOCK)) {
        EXPECT_GE(::inotify_add_watch(descriptor_, folder.c_str(), IN_MOVED_FROM), 0) << folder;
    }
    ~FileReplacements() { ::close(descriptor_); }
    FileReplacements(const FileReplacements&) = delete;
    FileReplacements& operator=(const FileReplacements&) = delete;

    // Replacements since the last call, by file name. The kernel has queued every rename that
    // returned, so nothing needs waiting for.
    std::map<std::string, int> take() {
        std::map<std::string, int> counts;
        alignas(inotify_event) std::array<char, 16 * 1024> buffer{};
        ssize_t length = 0;
        while ((length = ::read(descriptor_, buffer.data(), buffer.size())) > 0) {
            for (ssize_t offset = 0; offset < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + offset);
                const std::string name = event->len > 0 ? std::string(event->name) : std::string();
                constexpr std::size_t kUniqueSuffix = 7; // ".XXXXXX"
                if (name.size() > 1 + kUniqueSuffix && name.front() == '.') {
                    ++counts[name.substr(1, name.size() - 1 - kUniqueSuffix)];
                }
                offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return counts;
    }

private:
    int descriptor_;
};

} // namespace zelmar::test_support
