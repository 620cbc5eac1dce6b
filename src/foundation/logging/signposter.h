#pragma once

// Signposter: named intervals and events on a logger, for profiling hot paths.
//
//     Signposter signposter(Loggers::app);
//     SignpostInterval interval(signposter, "Application palette delivery");   // ends when it leaves scope
//     signposter.emitEvent("Icon sizing", "arrival=%{public}f %{public}s", arrival, context);
//
// - Signposts are debug-level lines on the logger's subsystem and category, in the same sink as
//   every other line: `signpost event "<name>" id <n>[: <message>]`, `signpost begin "<name>" id <n>`
//   and `signpost end "<name>" id <n>`.
// - `isEnabled()` is false while the sink drops debug lines; callers that build costly messages
//   check it first, and every emit is a cheap no-op then.
// - Every id from `makeSignpostID()` is unique in the process (exclusive ids).
// - An interval state is shared by its copies; ending it a second time writes the end line with
//   the message "[Error] Interval already ended" instead of a second plain end.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "foundation/logging/logger.h"

namespace zelmar {

struct SignpostID {
    std::uint64_t value = 0;
    bool operator==(const SignpostID&) const = default;
};

class SignpostIntervalState {
public:
    SignpostID id() const { return id_; }
    bool hasEnded() const { return ended_->load(); }

private:
    friend class Signposter;
    explicit SignpostIntervalState(SignpostID id) : id_(id), ended_(std::make_shared<std::atomic<bool>>(false)) {}

    SignpostID id_;
    std::shared_ptr<std::atomic<bool>> ended_;
};

class Signposter {
public:
    constexpr explicit Signposter(Logger logger) : logger_(logger) {}

    const Logger& logger() const { return logger_; }
    bool isEnabled() const { return logger_.isEnabled(LogLevel::debug); }
    SignpostID makeSignpostID() const;

    void emitEvent(std::string_view name) const { emitEvent(name, makeSignpostID()); }
    void emitEvent(std::string_view name, SignpostID id) const;
    template <typename... Args>
    void emitEvent(std::string_view name, LogFormatString<std::type_identity_t<Args>...> format,
                   const Args&... args) const {
        if (isEnabled()) {
            writeEvent(name, makeSignpostID(), detail::formatLogMessage(format.text(), args...));
        }
    }

    SignpostIntervalState beginInterval(std::string_view name) const { return beginInterval(name, makeSignpostID()); }
    SignpostIntervalState beginInterval(std::string_view name, SignpostID id) const;
    template <typename... Args>
    SignpostIntervalState beginInterval(std::string_view name, LogFormatString<std::type_identity_t<Args>...> format,
                                        const Args&... args) const {
        SignpostIntervalState state(makeSignpostID());
        if (isEnabled()) {
            writeBegin(name, state.id(), detail::formatLogMessage(format.text(), args...));
        }
        return state;
    }

    void endInterval(std::string_view name, const SignpostIntervalState& state) const;
    template <typename... Args>
    void endInterval(std::string_view name, const SignpostIntervalState& state,
                     LogFormatString<std::type_identity_t<Args>...> format, const Args&... args) const {
        if (!markEnded(state)) {
            writeEnd(name, state.id(), alreadyEndedMessage);
        } else if (isEnabled()) {
            writeEnd(name, state.id(), detail::formatLogMessage(format.text(), args...));
        }
    }

private:
    static constexpr std::string_view alreadyEndedMessage = "[Error] Interval already ended";

    static bool markEnded(const SignpostIntervalState& state);
    void writeEvent(std::string_view name, SignpostID id, std::string_view message) const;
    void writeBegin(std::string_view name, SignpostID id, std::string_view message) const;
    void writeEnd(std::string_view name, SignpostID id, std::string_view message) const;
    void write(std::string_view kind, std::string_view name, SignpostID id, std::string_view message) const;

    Logger logger_;
};

// Begins an interval on construction and ends it on destruction, unless `end()` came first.
class SignpostInterval {
public:
    SignpostInterval(const Signposter& signposter, std::string_view name)
        : signposter_(signposter), name_(name), state_(signposter.beginInterval(name_)) {}
    ~SignpostInterval() { end(); }
    SignpostInterval(const SignpostInterval&) = delete;
    SignpostInterval& operator=(const SignpostInterval&) = delete;

    SignpostID id() const { return state_.id(); }
    void end() {
        if (!state_.hasEnded()) {
            signposter_.endInterval(name_, state_);
        }
    }

private:
    Signposter signposter_;
    std::string name_;
    SignpostIntervalState state_;
};

} // namespace zelmar
