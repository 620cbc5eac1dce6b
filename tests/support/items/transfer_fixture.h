/*
 * The constructor wires a FileOperations record to the fixture's files, recovery store and
 * scripted answers. A test queues conflict answers, calls moveDirectly or passes its own task to
 * run, and then checks the returned result, the conflicts asked and the issues reported. All tasks
 * run on the one manual executor, inside the call to run.
 */
#pragma once

// Real folders, a manual main executor that also serves as the background queue, and a facade
// whose conflict window and issue windows are scripted and recorded.

#include "foundation/async/executors/manual_executor.h"
#include "foundation/async/spawn.h"
#include "items/file_operations/file_operations.h"
#include "items/file_operations/moves/direct_move.h"
#include "items/file_operations/recovery/file_replacement.h"
#include "support/file_fixture.h"

#include <deque>
#include <optional>
#include <vector>

namespace zelmar::test_support {

// Answers are used up from the front, one for each conflict, so a test must queue at least as many
// as the transfer will ask for.
struct ConflictScript {
    std::deque<FileMoveConflictResolution> answers;
    std::vector<FileMoveConflict> asked;
};

inline Task<FileMoveConflictResolution> answerConflict(ConflictScript* script, FileMoveConflict conflict) {
    script->asked.push_back(conflict);
    FileMoveConflictResolution answer = script->answers.front();
    script->answers.pop_front();
    co_return answer;
}

// Writes through a pointer into the caller's frame, so the caller has to stay there until the task
// has finished.
template <typename T> Task<void> storeResult(Task<T> task, std::optional<T>* result) {
    *result = co_await std::move(task);
}

class TransferFixture : public FileFixture {
protected:
    // The callbacks capture the fixture itself, and they reach `files_`, `store_` and the scripts
    // when called, not when assigned.
    TransferFixture() {
        operations_.moveItem = [this](const Url& from, const Url& to) {
            return files_.renameExclusive(from.path(), to.path());
        };
        operations_.replaceItem = [this](const Url& from, const Url& to) {
            return replaceWithRecovery(
                files_, from, to, store_, [this](const Url& a, const Url& b) { return renameItem(files_, a, b); },
                [this](const Url& a, const Url& b) { return renameItemExclusively(files_, a, b); });
        };
        operations_.resolveMoveConflict = [this](FileMoveConflict conflict) {
            return answerConflict(&conflicts_, std::move(conflict));
        };
        operations_.reportTransferIssues = [this](std::vector<FileTransferIssue> issues) {
            reported_.push_back(std::move(issues));
        };
    }

    // The task must finish within this one runUntilIdle: whatever it waits for has to come from
    // `main_`, since nothing turns the executor again before the result is read. T cannot be void,
    // because the result is held in a std::optional.
    template <typename T> T run(Task<T> task) {
        std::optional<T> result;
        spawn(main_, storeResult(std::move(task), &result));
        main_.runUntilIdle();
        EXPECT_TRUE(result.has_value());
        return std::move(*result);
    }

    DirectMoveResult moveDirectly(std::vector<std::string> names, const std::string& folder) {
        std::vector<Url> items;
        for (const auto& name : names) {
            items.push_back(url(name));
        }
        // Taken before the call because `items` is moved in the same argument list, where the
        // order of evaluation is not fixed; reading the size there could give 0.
        const auto count = static_cast<std::int64_t>(items.size());
        return run(moveItemsDirectly(std::move(items), url(folder, DirectoryHint::isDirectory), count, operations_,
                                     DirectMoveEnvironment{&files_, &main_}));
    }

    ManualExecutor main_;
    // Can use `files_` and `path` in its initializer because the base class is constructed before
    // the members.
    FileMoveRecoveryStore store_{Url::fileURL(path("registry"), DirectoryHint::isDirectory), files_};
    ConflictScript conflicts_;
    std::vector<std::vector<FileTransferIssue>> reported_;
    FileOperations operations_;
};

} // namespace zelmar::test_support
