#pragma once

// TurnCachedLinkReads: link reads that answer each path once per turn of the main executor. A
// start lays out and decorates a thousand palettes that show the same few applications, each
// palette with a resolution of its own, and each read the same folders again: every read a round
// trip to the file system's reading thread, which bounds it with its deadline. A thousand palettes
// then held one turn of the main thread for a second and a half.
//
// - Inside a job of the main executor, an answer read once is given again until the jobs queued
//   at that first read have run; then it is forgotten, so that the next pass sees the disk afresh,
//   as a resolution made for one pass does.
// - Elsewhere (other threads, or the main thread outside the executor's jobs) every read goes to
//   the reads it wraps.
// Safe from any thread, as the reads it wraps are; the executor outlives it.

#include "model/items/symbolic_link_reads.h"

#include "foundation/async/executors/executor.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace zelmar {

class TurnCachedLinkReads final : public SymbolicLinkReads {
public:
    TurnCachedLinkReads(std::shared_ptr<const SymbolicLinkReads> reads, Executor& main);

    std::string resolved(const std::string& path) const override;
    Entry entry(const std::string& path) const override;

private:
    struct Answers {
        std::unordered_map<std::string, std::string> resolved;
        std::unordered_map<std::string, Entry> entries;
        bool isForgetScheduled = false;
    };

    // The answers of this turn, or none off the executor.
    Answers* currentAnswers() const;

    std::shared_ptr<const SymbolicLinkReads> reads_;
    Executor& main_;
    // Held weakly by the job that forgets them, which may run after these reads are gone.
    std::shared_ptr<Answers> answers_ = std::make_shared<Answers>();
};

} // namespace zelmar
