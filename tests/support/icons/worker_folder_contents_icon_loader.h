#pragma once

// A folder-contents icon loader for tests whose loads finish only when the test runs its worker
// executor, with square bitmaps of a fixed size; it records what it was asked.

#include "icons/folder_contents/folder_contents_icon_loading.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/executors/manual_executor.h"

#include <vector>

namespace zelmar::test_support {

inline Image bitmapImage(int side) {
    return Image({double(side), double(side)}, {*ImageRepresentation::filled(side, side, PremultipliedPixel{})});
}

// A loader whose loads finish when the test runs its worker.
class WorkerLoader final : public FolderContentsIconLoading {
public:
    explicit WorkerLoader(ManualExecutor& worker) : worker_(worker) {}

    Task<std::optional<NativeIconResult>> loadIcon(NativeIconRequest, std::int64_t, bool) override {
        ++calls;
        co_return co_await finish();
    }
    Task<std::optional<NativeIconResult>> loadFolderContentsIcon(NativeIconRequest, bool isFolder,
                                                                 FolderContentsAppearanceHints hints,
                                                                 std::int64_t) override {
        ++calls;
        folders.push_back(isFolder);
        seenHints.push_back(hints);
        co_return co_await finish();
    }
    void setNeverShowFullFolder(bool never) override { neverShowFullFolder = never; }

    int calls = 0;
    bool fails = false;
    bool neverShowFullFolder = false;
    std::vector<bool> folders;
    std::vector<FolderContentsAppearanceHints> seenHints;

private:
    Task<std::optional<NativeIconResult>> finish() {
        co_await resumeOn(worker_);
        if (fails || currentTaskIsCancelled()) {
            co_return std::nullopt;
        }
        co_return NativeIconResult{bitmapImage(512), {}, {}, {}, {}, {}, "#nativeIcon:test"};
    }

    ManualExecutor& worker_;
};

} // namespace zelmar::test_support
