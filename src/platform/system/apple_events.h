#pragma once

// AppleEvents: events sent to other applications by bundle identifier (the Finder, Shortcuts
// Events), with the descriptors they carry.
//
// - `send` hands the event over and answers once it is accepted; with a no-reply mode that is all,
//   and a failure is the sending error (an OSStatus such as -600 when the target is not running).
// - `sendWithReply` hands the event over and calls `completion` once with the target's reply, or
//   with the failure to send or to get an answer within the timeout (errAETimeout, -1712). The
//   completion may run on any thread, never inside the call; with kNoTimeOut it waits as long as
//   the target works. The reply carries the target's own error, if any, in 'errn' and 'errs'.
// - `setEventHandler` installs the handler of incoming events of one class and ID (a later one
//   replaces it); handlers run on the main thread. With kAEQueueReply, `send` returns once the
//   event is accepted and the target's answer arrives later as an 'aevt'/'ansr' event whose return
//   ID is that of the event it answers (its 'rtid' attribute; automatic IDs fit in 16 bits).
// - `AppleEvent::make` gives the event the next automatic return ID of the process (1…32767,
//   then again from 1), so a caller knows it before sending.
// Sending is safe from any thread; `setEventHandler` is main-thread only.

#include "foundation/bytes.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/url.h"
#include "platform/status_codes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace zelmar::platform {

using FourCharCode = std::uint32_t;

consteval FourCharCode fourCharCode(const char (&text)[5]) {
    return (static_cast<FourCharCode>(static_cast<unsigned char>(text[0])) << 24) |
           (static_cast<FourCharCode>(static_cast<unsigned char>(text[1])) << 16) |
           (static_cast<FourCharCode>(static_cast<unsigned char>(text[2])) << 8) |
           static_cast<FourCharCode>(static_cast<unsigned char>(text[3]));
}
std::string fourCharCodeText(FourCharCode code);

namespace AECodes {
inline constexpr FourCharCode directObject = fourCharCode("----");
inline constexpr FourCharCode errorNumber = fourCharCode("errn");
inline constexpr FourCharCode errorString = fourCharCode("errs");
inline constexpr FourCharCode want = fourCharCode("want");
inline constexpr FourCharCode from = fourCharCode("from");
inline constexpr FourCharCode form = fourCharCode("form");
inline constexpr FourCharCode seld = fourCharCode("seld");
inline constexpr FourCharCode objectSpecifier = fourCharCode("obj ");
inline constexpr FourCharCode bookmarkData = fourCharCode("bmrk");
inline constexpr FourCharCode fileURL = fourCharCode("furl");
} // namespace AECodes

// Send modes and timeouts, with the platform's values.
inline constexpr std::int32_t kAENoReply = 0x1;
inline constexpr std::int32_t kAEQueueReply = 0x2;
inline constexpr std::int32_t kAEWaitReply = 0x3;
inline constexpr std::int32_t kAECanInteract = 0x20;
inline constexpr std::int32_t kAECanSwitchLayer = 0x40;
inline constexpr std::int32_t kAEDefaultSendMode = kAEWaitReply | kAECanInteract;
inline constexpr std::int64_t kAEDefaultTimeout = -1;
inline constexpr std::int64_t kNoTimeOut = -2;
inline constexpr std::int16_t kAutoGenerateReturnID = -1;
inline constexpr std::int32_t kAnyTransactionID = 0;

inline constexpr std::int64_t errAEEventFailed = -10000;
inline constexpr std::int64_t errAETimeout = -1712;
inline constexpr std::int64_t errAENoSuchObject = -1728;
inline constexpr std::int64_t errAEEventNotPermitted = -1743;
inline constexpr std::int64_t errAEEventWouldRequireUserConsent = -1744;

// A typed value inside an event: null, text, a 32-bit number, a type or enumeration code, raw data
// of a type, a file URL, a list, or a record keyed by codes (an object specifier is a record of the
// type 'obj ').
class AppleEventDescriptor {
public:
    using Record = std::vector<std::pair<FourCharCode, AppleEventDescriptor>>;

    static AppleEventDescriptor null();
    static AppleEventDescriptor string(std::string text);
    static AppleEventDescriptor int32(std::int32_t value);
    static AppleEventDescriptor typeCode(FourCharCode code);
    static AppleEventDescriptor enumerated(FourCharCode code);
    // Raw data of the given type; nothing when the data is too large for a descriptor.
    static std::optional<AppleEventDescriptor> data(FourCharCode type, Bytes bytes);
    // Nothing for URLs that are not file URLs.
    static std::optional<AppleEventDescriptor> fileURL(const Url& url);
    static AppleEventDescriptor list(std::vector<AppleEventDescriptor> elements);
    static AppleEventDescriptor record(Record fields);

    FourCharCode type() const { return type_; }
    std::optional<std::string> asString() const;
    std::optional<std::int32_t> asInt32() const;
    std::optional<FourCharCode> asCode() const;
    const Bytes* bytes() const { return std::get_if<Bytes>(&value_); }
    std::optional<Url> asFileURL() const;
    const std::vector<AppleEventDescriptor>* elements() const;
    const AppleEventDescriptor* field(FourCharCode key) const;

    // A record with 'want', 'from', 'form' and 'seld' as an object specifier; nothing when one of
    // them is missing.
    std::optional<AppleEventDescriptor> coercedToObjectSpecifier() const;

    bool operator==(const AppleEventDescriptor&) const;

private:
    struct Null {
        bool operator==(const Null&) const = default;
    };
    using Value =
        std::variant<Null, std::string, std::int32_t, FourCharCode, Bytes, std::vector<AppleEventDescriptor>, Record>;
    AppleEventDescriptor(FourCharCode type, Value value) : type_(type), value_(std::move(value)) {}

    FourCharCode type_;
    Value value_;
};

struct AppleEvent {
    FourCharCode eventClass = 0;
    FourCharCode eventID = 0;
    std::string targetBundleIdentifier;
    std::int16_t returnID = kAutoGenerateReturnID;
    std::int32_t transactionID = kAnyTransactionID;
    AppleEventDescriptor::Record parameters;

    static AppleEvent make(FourCharCode eventClass, FourCharCode eventID, std::string targetBundleIdentifier);

    const AppleEventDescriptor* parameter(FourCharCode key) const;
    void setParameter(FourCharCode key, AppleEventDescriptor value);
};

class AppleEvents {
public:
    using ReplyHandler = std::function<void(Expected<AppleEvent, Error>)>;
    using EventHandler = std::function<void(const AppleEvent& event)>;

    virtual ~AppleEvents() = default;

    virtual Expected<void, Error> send(const AppleEvent& event, std::int32_t sendMode, std::int64_t timeoutTicks) = 0;
    virtual void sendWithReply(const AppleEvent& event, std::int32_t sendMode, std::int64_t timeoutTicks,
                               ReplyHandler completion) = 0;
    virtual void setEventHandler(FourCharCode eventClass, FourCharCode eventID, EventHandler handler) = 0;
};

} // namespace zelmar::platform
