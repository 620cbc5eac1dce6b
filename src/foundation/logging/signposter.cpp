/*
 * Formats signposts as text lines and hands them to the logger at debug level. Events, begins and
 * ends all pass through one formatter, and an interval's shared flag decides which end call counts
 * as the first.
 */
#include "foundation/logging/signposter.h"

#include <fmt/format.h>

namespace zelmar {

namespace {

// Starts at 1, so the ids handed out are 1, 2, 3 and a default SignpostID, whose value is 0,
// matches none of them short of wraparound.
std::atomic<std::uint64_t> nextSignpostID{1};

} // namespace

SignpostID Signposter::makeSignpostID() const {
    return SignpostID{nextSignpostID.fetch_add(1)};
}

void Signposter::emitEvent(std::string_view name, SignpostID id) const {
    if (isEnabled()) {
        writeEvent(name, id, {});
    }
}

SignpostIntervalState Signposter::beginInterval(std::string_view name, SignpostID id) const {
    SignpostIntervalState state(id);
    if (isEnabled()) {
        writeBegin(name, id, {});
    }
    return state;
}

void Signposter::endInterval(std::string_view name, const SignpostIntervalState& state) const {
    // Marking comes before the enabled check, so an interval ended while debug lines are dropped
    // still counts as ended.
    if (!markEnded(state)) {
        writeEnd(name, state.id(), alreadyEndedMessage);
    } else if (isEnabled()) {
        writeEnd(name, state.id(), {});
    }
}

// The exchange returns the old flag: false for the first caller, true afterwards. Being atomic, it
// lets just one of several racing threads win.
bool Signposter::markEnded(const SignpostIntervalState& state) {
    return !state.ended_->exchange(true);
}

void Signposter::writeEvent(std::string_view name, SignpostID id, std::string_view message) const {
    write("event", name, id, message);
}

void Signposter::writeBegin(std::string_view name, SignpostID id, std::string_view message) const {
    write("begin", name, id, message);
}

void Signposter::writeEnd(std::string_view name, SignpostID id, std::string_view message) const {
    write("end", name, id, message);
}

void Signposter::write(std::string_view kind, std::string_view name, SignpostID id, std::string_view message) const {
    std::string line = fmt::format("signpost {} \"{}\" id {}", kind, name, id.value);
    if (!message.empty()) {
        line += ": ";
        line += message;
    }
    logger_.writeMessage(LogLevel::debug, line);
}

} // namespace zelmar
