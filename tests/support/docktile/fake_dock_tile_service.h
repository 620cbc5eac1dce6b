#pragma once

// An in-process stand-in for the Dock-tile service behind a fake DockTileServiceConnection. The
// test answers launches and exit waits itself and writes the worker's output through the
// descriptors the launch handed over; the connection's handlers are run by the test.

#include "docktile/client/dock_tile_service_connection.h"
#include "foundation/unique_fd.h"

#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace zelmar::test_support {

struct FakeDockTileService final : ZelmarDockTileServiceProtocol {
    void launch(const std::string& applicationPath, const std::string& accessToken, int output, int diagnostics,
                std::function<void(bool)> reply) override {
        calls.push_back("launch " + applicationPath);
        token = accessToken;
        workerOutput = UniqueFd(::fcntl(output, F_DUPFD_CLOEXEC, 0));
        ::fcntl(workerOutput.get(), F_SETFL, ::fcntl(workerOutput.get(), F_GETFL) | O_NONBLOCK);
        workerDiagnostics = UniqueFd(::fcntl(diagnostics, F_DUPFD_CLOEXEC, 0));
        launchReply = std::move(reply);
    }
    void waitForExit(std::function<void(std::int32_t, bool)> reply) override {
        calls.push_back("waitForExit");
        exitReply = std::move(reply);
    }
    void stop() override { calls.push_back("stop"); }

    // The worker writes to its standard output (as much as the pipe takes now, the rest at each
    // `flushOutput`) or error.
    void writeOutput(const Bytes& bytes) {
        unwritten.insert(unwritten.end(), bytes.begin(), bytes.end());
        flushOutput();
    }
    // True while bytes wait for room in the pipe.
    bool flushOutput() {
        while (!unwritten.empty()) {
            const ssize_t written = ::write(workerOutput.get(), unwritten.data(), unwritten.size());
            if (written <= 0) {
                break;
            }
            unwritten.erase(unwritten.begin(), unwritten.begin() + written);
        }
        return !unwritten.empty();
    }
    void writeDiagnostics(const std::string& text) const {
        [[maybe_unused]] const ssize_t written = ::write(workerDiagnostics.get(), text.data(), text.size());
    }
    // The worker's end: its copies of the pipes close, after what it still had to write.
    void endWorker() {
        unwritten.clear();
        workerOutput.close();
        workerDiagnostics.close();
    }

    Bytes unwritten;
    std::vector<std::string> calls;
    std::string token;
    UniqueFd workerOutput;
    UniqueFd workerDiagnostics;
    std::function<void(bool)> launchReply;
    std::function<void(std::int32_t, bool)> exitReply;
};

struct FakeDockTileConnectionState {
    std::function<void()> invalidationHandler;
    std::function<void()> interruptionHandler;
    std::function<void(const Error&)> errorHandler;
    bool isActivated = false;
    int invalidations = 0;
    bool conforms = true;
    std::shared_ptr<FakeDockTileService> service = std::make_shared<FakeDockTileService>();
};

class FakeDockTileConnection final : public DockTileServiceConnection {
public:
    explicit FakeDockTileConnection(std::shared_ptr<FakeDockTileConnectionState> state) : state_(std::move(state)) {}

    void setInvalidationHandler(std::function<void()> handler) override {
        state_->invalidationHandler = std::move(handler);
    }
    void setInterruptionHandler(std::function<void()> handler) override {
        state_->interruptionHandler = std::move(handler);
    }
    void activate() override { state_->isActivated = true; }
    std::shared_ptr<ZelmarDockTileServiceProtocol> remoteProxy(std::function<void(const Error&)> handler) override {
        state_->errorHandler = std::move(handler);
        return state_->conforms ? state_->service : nullptr;
    }
    void invalidate() override { ++state_->invalidations; }

private:
    std::shared_ptr<FakeDockTileConnectionState> state_;
};

} // namespace zelmar::test_support
