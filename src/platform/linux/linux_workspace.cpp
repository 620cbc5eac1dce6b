/*
 * Opens URLs and reveals files by spawning command-line helpers and reading their exit status.
 * `startOpener` turns a URL into a single argument and `startProgram` spawns the child;
 * `waitForProgram` then has to reap it, since an ended child stays a zombie until someone waits
 * for it. Those blocking waits run on `waiter_`, and the work sent there carries its own copies of
 * pids and strings instead of reaching into the workspace.
 */
#include "platform/linux/linux_workspace.h"

#include <cerrno>
#include <set>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace zelmar::platform::linux_host {

namespace {

constexpr int kOpenerNoSuchFile = 2;

std::string openerArgument(const Url& url) {
    return url.isFileURL() ? url.path() : url.absoluteString();
}

// Three outcomes are kept apart: a wait that failed passes its own error on, status 0 is success,
// and any other status becomes a read error. A child ended by a signal arrives here as -1, so it
// is reported as an unknown read error with "status -1" in the text.
Expected<void, Error> openerOutcome(const std::string& opener, const Url& url, Expected<int, Error> status) {
    if (!status) {
        return unexpected(std::move(status).error());
    }
    if (*status == 0) {
        return {};
    }
    const std::string description = opener + " could not open the item (status " + std::to_string(*status) + ").";
    return unexpected(
        Error::cocoa(*status == kOpenerNoSuchFile ? CocoaError::fileReadNoSuchFile : CocoaError::fileReadUnknown,
                     description, url.isFileURL() ? url.path() : std::string()));
}

} // namespace

Expected<pid_t, Error> startProgram(const std::string& program, const std::vector<std::string>& arguments) {
    // The vector borrows the characters of `program` and `arguments`, which both outlive the spawn
    // call. The casts only satisfy the `char*` signature.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    // The spawn call finds the end of the list by this null pointer, not by a count.
    argv.push_back(nullptr);
    pid_t pid = 0;
    // `posix_spawnp` returns the error number itself, so `status` is what goes into the error, not
    // `errno`.
    if (const int status = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ); status != 0) {
        return unexpected(Error::posix(status, "Could not start " + program));
    }
    return pid;
}

Expected<int, Error> waitForProgram(pid_t pid) {
    int status = 0;
    // A signal handled by this thread can interrupt the wait while the child still runs. Trying
    // again on EINTR keeps that from being taken for a failure and the child from being left
    // unreaped.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return unexpected(Error::posix(errno));
        }
    }
    // Exit statuses lie between 0 and 255, so -1 cannot be confused with one.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Expected<pid_t, Error> LinuxWorkspace::startOpener(const Url& url) const {
    const std::string argument = openerArgument(url);
    // The empty test must come first, as `front()` on an empty string is undefined.
    if (argument.empty() || argument.front() == '-') {
        return unexpected(Error::posix(EINVAL, "Refusing to open an item that reads as an option", argument));
    }
    return startProgram(opener_, {argument});
}

void LinuxWorkspace::reapLater(pid_t pid) {
    // The outcome is dropped because `open` has already answered its caller; the wait is there
    // only to reap the child.
    waiter_.post([pid] { static_cast<void>(waitForProgram(pid)); });
}

bool LinuxWorkspace::open(const Url& url) {
    Expected<pid_t, Error> started = startOpener(url);
    if (started) {
        reapLater(*started);
    }
    return started.has_value();
}

// `url` is taken by value so that it lives in the coroutine frame and can still be read after the
// suspension.
Task<Expected<void, Error>> LinuxWorkspace::open(Url url, WorkspaceOpenOptions) {
    Expected<pid_t, Error> started = startOpener(url);
    if (!started) {
        co_return unexpected(std::move(started).error());
    }
    // Nothing of the workspace is touched after the hop: it may be gone before the opener ends.
    std::string opener = opener_;
    co_await resumeOn(waiter_);
    co_return openerOutcome(opener, url, waitForProgram(*started));
}

namespace {

std::vector<std::string> holdingFolders(const std::vector<Url>& urls) {
    std::vector<std::string> folders;
    std::set<std::string> seen;
    for (const Url& url : urls) {
        const std::string folder = url.standardized().deletingLastPathComponent().path();
        // `insert` reports true only for a folder not seen before, while the vector keeps the
        // order of first appearance: items in folders A, B, A give A, B.
        if (seen.insert(folder).second) {
            folders.push_back(folder);
        }
    }
    return folders;
}

std::vector<std::string> showItemsArguments(const std::vector<Url>& urls) {
    std::string items;
    for (const Url& url : urls) {
        std::string text = url.absoluteString();
        // The search resumes at the replaced position, which now holds "%", so it moves on to the
        // next comma and ends: "a,b,c" becomes "a%2Cb%2Cc".
        for (std::size_t comma = text.find(','); comma != std::string::npos; comma = text.find(',', comma)) {
            text.replace(comma, 1, "%2C");
        }
        items += (items.empty() ? "" : ",") + text;
    }
    // With `--print-reply` dbus-send waits for the answer, so its exit status tells whether the
    // call itself failed. The fallback to folders depends on that.
    return {"--session",
            "--type=method_call",
            "--print-reply",
            "--dest=org.freedesktop.FileManager1",
            "/org/freedesktop/FileManager1",
            "org.freedesktop.FileManager1.ShowItems",
            "array:string:" + items,
            "string:"};
}

// On the waiter: each folder's opener is reaped before the next starts.
void openFolders(const std::string& opener, const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
        if (folder.empty() || folder.front() == '-') {
            continue;
        }
        if (Expected<pid_t, Error> started = startProgram(opener, {folder})) {
            static_cast<void>(waitForProgram(*started));
        }
    }
}

} // namespace

void LinuxWorkspace::revealInFileViewer(std::vector<Url> urls) {
    if (urls.empty()) {
        return;
    }
    std::vector<std::string> folders = holdingFolders(urls);
    // The bus caller is spawned on the calling thread; only the wait for it and the fallback go to
    // the waiter.
    Expected<pid_t, Error> call = startProgram(busCaller_, showItemsArguments(urls));
    // Nothing of the workspace is touched on the waiter: it may be gone by then.
    waiter_.post([call = std::move(call), opener = opener_, folders = std::move(folders)] {
        // A caller that never started, a failed wait and a nonzero status all lead to the
        // fallback; `value_or(-1)` folds the second into the third.
        if (call && waitForProgram(*call).value_or(-1) == 0) {
            return;
        }
        openFolders(opener, folders);
    });
}

Image LinuxWorkspace::iconForFile(const std::string&) const {
    const PremultipliedPixel white{255, 255, 255, 255};
    return Image({32, 32}, {ImageRepresentation::filled(32, 32, white)->withSize({32, 32})});
}

Image LinuxWorkspace::iconForContentType(std::string_view contentType) const {
    // Calling an empty `std::function` would throw, hence the test before using it.
    return contentTypeIcons_ ? contentTypeIcons_(contentType) : Workspace::iconForContentType(contentType);
}

} // namespace zelmar::platform::linux_host
