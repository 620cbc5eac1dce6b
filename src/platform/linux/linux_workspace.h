#pragma once

// LinuxWorkspace: the Workspace facility of a Linux desktop, through the freedesktop opener
// (`xdg-open`).
//
// - The opener is started with an argument vector, never through a shell: the URL (a file URL as
//   its path) is its one argument, whatever characters it holds. An argument that would read as an
//   option (a leading "-") is refused.
// - `open(url)` answers whether the opener started. It is not waited for, because it may last as
//   long as the application it started; `waiter` reaps it. The asynchronous `open` waits for it on
//   `waiter` and fails with an error made from its exit status (2: no such file; any other failure:
//   an unknown read error), the awaiting task continuing on its own executor.
// - `revealInFileViewer` asks the desktop's file manager to show the items selected, through the
//   session bus's org.freedesktop.FileManager1 ShowItems (called with `busCaller`, dbus-send's
//   arguments). Where the bus or the file manager is missing, or the call fails, it opens the
//   folder that holds each item instead, each folder once, in order. Commas in the URLs are
//   percent-encoded, since the bus caller separates the items with them.
// - Applications, acceptance and the other workspace calls answer as a refusal; file icons are a
//   plain generic image. The icons of content types come from `contentTypeIcons` (the desktop's
//   icon theme, given by the GUI glue: platform/qt/qt_content_type_icons.h), else the file icon.
// `waiter` runs blocking waits and outlives the workspace; a wait under way may outlive the workspace.

#include "platform/apps/workspace.h"

#include "foundation/async/executors/executor.h"

#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace zelmar::platform::linux_host {

// Starts `program` (looked up on PATH) with `arguments`, without a shell; its process id.
Expected<pid_t, Error> startProgram(const std::string& program, const std::vector<std::string>& arguments);
// Waits until `pid` ends; its exit status, or -1 when a signal ended it.
Expected<int, Error> waitForProgram(pid_t pid);

class LinuxWorkspace final : public Workspace {
public:
    using ContentTypeIcons = std::function<Image(std::string_view contentType)>;

    explicit LinuxWorkspace(Executor& waiter, std::string opener = "xdg-open", std::string busCaller = "dbus-send",
                            ContentTypeIcons contentTypeIcons = {})
        : waiter_(waiter), opener_(std::move(opener)), busCaller_(std::move(busCaller)),
          contentTypeIcons_(std::move(contentTypeIcons)) {}

    bool open(const Url& url) override;
    Image iconForFile(const std::string& path) const override;
    Image iconForContentType(std::string_view contentType) const override;
    Task<Expected<void, Error>> open(Url url, WorkspaceOpenOptions options) override;
    void revealInFileViewer(std::vector<Url> urls) override;

private:
    Expected<pid_t, Error> startOpener(const Url& url) const;
    void reapLater(pid_t pid);

    Executor& waiter_;
    std::string opener_;
    std::string busCaller_;
    ContentTypeIcons contentTypeIcons_;
};

} // namespace zelmar::platform::linux_host
