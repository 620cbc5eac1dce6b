/*
 * Puts a short-lived memory in front of the wrapped link reads. Both reads ask `currentAnswers`
 * for the shared maps and go straight to the wrapped reads when it gives none.
 */
#include "items/resolution/turn_cached_link_reads.h"

namespace zelmar {

TurnCachedLinkReads::TurnCachedLinkReads(std::shared_ptr<const SymbolicLinkReads> reads, Executor& main)
    : reads_(linkReadsOrUnresolved(std::move(reads))), main_(main) {}

TurnCachedLinkReads::Answers* TurnCachedLinkReads::currentAnswers() const {
    if (!main_.isCurrent()) {
        return nullptr;
    }
    Answers& answers = *answers_;
    // One clearing job serves all reads until it runs. Replacing the answers also resets this
    // flag, so the next read schedules a new job.
    if (!answers.isForgetScheduled) {
        answers.isForgetScheduled = true;
        main_.post([weak = std::weak_ptr<Answers>(answers_)] {
            if (const std::shared_ptr<Answers> answers = weak.lock()) {
                *answers = Answers{};
            }
        });
    }
    return &answers;
}

namespace {

// The answer remembered for the path, read once when there is none.
template <typename Answer, typename Read>
Answer remembered(std::unordered_map<std::string, Answer>& answers, const std::string& path, Read read) {
    // An empty or failed answer is remembered like any other, because presence in the map is what
    // counts, not the value.
    if (const auto found = answers.find(path); found != answers.end()) {
        return found->second;
    }
    return answers.emplace(path, read()).first->second;
}

} // namespace

std::string TurnCachedLinkReads::resolved(const std::string& path) const {
    const auto read = [&] { return reads_->resolved(path); };
    Answers* answers = currentAnswers();
    return answers ? remembered(answers->resolved, path, read) : read();
}

SymbolicLinkReads::Entry TurnCachedLinkReads::entry(const std::string& path) const {
    const auto read = [&] { return reads_->entry(path); };
    Answers* answers = currentAnswers();
    return answers ? remembered(answers->entries, path, read) : read();
}

} // namespace zelmar
