#include "items/resolution/turn_cached_link_reads.h"

namespace zelmar {

TurnCachedLinkReads::TurnCachedLinkReads(std::shared_ptr<const SymbolicLinkReads> reads, Executor& main)
    : reads_(linkReadsOrUnresolved(std::move(reads))), main_(main) {}

TurnCachedLinkReads::Answers* TurnCachedLinkReads::currentAnswers() const {
    if (!main_.isCurrent()) {
        return nullptr;
    }
    Answers& answers = *answers_;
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

std::string TurnCachedLinkReads::resolved(const std::string& path) const {
    Answers* answers = currentAnswers();
    if (!answers) {
        return reads_->resolved(path);
    }
    if (const auto found = answers->resolved.find(path); found != answers->resolved.end()) {
        return found->second;
    }
    std::string read = reads_->resolved(path);
    answers->resolved.emplace(path, read);
    return read;
}

SymbolicLinkReads::Entry TurnCachedLinkReads::entry(const std::string& path) const {
    Answers* answers = currentAnswers();
    if (!answers) {
        return reads_->entry(path);
    }
    if (const auto found = answers->entries.find(path); found != answers->entries.end()) {
        return found->second;
    }
    const Entry read = reads_->entry(path);
    answers->entries.emplace(path, read);
    return read;
}

} // namespace zelmar
