#pragma once

// FolderWatch: tells when entries of one folder are created, written, renamed or removed (inotify).
//
// - The kernel queues events while the changing call runs, so after a write returns, `drain` sees
//   it at once: tests use `drain` without any thread or waiting.
// - `start` waits for events on a descriptor poller's thread (the one given, else one of its own),
//   drains them there and posts `onChange` to the executor; events that arrive before that job
//   runs share it. Destroying the watch (on the executor's thread) ends the wait, and a job
//   already queued then does nothing.

#include "foundation/async/executors/descriptor_poller.h"
#include "foundation/async/executors/executor.h"
#include "foundation/error.h"
#include "foundation/expected.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zelmar::platform::linux_host {

class FolderWatch {
public:
    static Expected<std::unique_ptr<FolderWatch>, Error> create(const std::filesystem::path& folder);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // The names of the entries changed since the last drain, each once, in the order first seen.
    // Never waits.
    std::vector<std::string> drain();

    // False when the poller takes no more descriptors.
    bool start(Executor& executor, std::function<void()> onChange, std::shared_ptr<DescriptorPoller> poller = nullptr);

private:
    explicit FolderWatch(int inotifyDescriptor);
    void changed(Executor& executor);

    int inotifyDescriptor_;
    std::shared_ptr<DescriptorPoller> poller_;
    DescriptorPoller::Watch watch_;
    std::atomic<bool> jobQueued_{false};
    // Owned here, held weakly by queued jobs.
    std::shared_ptr<std::function<void()>> onChange_;
};

} // namespace zelmar::platform::linux_host
