#pragma once

// PrivateApplicationServices: the system's private application registry, reached the way the
// system offers it: libraries opened by path, and functions and keys looked up by their exported
// symbol names. Nothing here is declared by a public header, so every piece may be absent.
//
// - `open` gives a library handle or the loader's error text (absent when the loader gives none);
//   `close` gives a handle back. A handle stays valid until it is closed.
// - `symbol` looks one exported name up in an open library. A function comes back as the typed
//   entry point of its C signature; a key comes back as a `DataSymbol`, the variable that holds the
//   key's string, which may hold null. A missing name gives nothing; a caller that finds a symbol
//   of another kind than it expects treats it as missing.
// - Registry objects (application serial numbers, the data of a notification) are loosely typed
//   `PlistValue`s, so "missing or mistyped" stays representable; booleans and numbers are distinct.
// - The Process Manager (ApplicationServices) and the window server (CoreGraphics) are reached the
//   same way, by library path and function name.
// - Entry points may be called from any thread. A scheduled notification block runs on the
//   executor handed to `scheduleNotification` (the main one), until it is unscheduled.

#include "foundation/async/executors/executor.h"
#include "foundation/expected.h"
#include "foundation/plist/plist_value.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zelmar::platform {

namespace private_ls {

using Object = PlistValue;
using ObjectArray = std::vector<Object>;
using NotificationToken = std::uint64_t;
using AuditToken = std::array<std::uint8_t, 32>;

// The public key of the bundle identifier in registry dictionaries.
inline constexpr std::string_view kCFBundleIdentifierKey = "CFBundleIdentifier";

// The variable behind an exported key: its string, or null.
struct DataSymbol {
    std::optional<std::string> value;
};

// (session) -> retained array of serial-number objects, or null.
using CopyRunningApplicationArray = std::function<std::optional<ObjectArray>(std::int32_t session)>;
// (session, keys, values) -> retained array of serial-number objects, or null.
using CopyMatchingApplicationsWithItems = std::function<std::optional<ObjectArray>(
    std::int32_t session, const std::vector<std::string>& keys, const ObjectArray& values)>;
// (session, serial-number object, requested keys) -> retained dictionary, or null.
using CopyApplicationInformation = std::function<std::optional<Object>(std::int32_t session, const Object& serialNumber,
                                                                       const std::vector<std::string>& keys)>;
// (serial-number object, out high, out low) -> success.
using ExtractASNParts = std::function<bool(const Object& serialNumber, std::uint32_t& high, std::uint32_t& low)>;
// (audit token by value) -> process identifier.
using AuditTokenToPid = std::function<std::int32_t(AuditToken token)>;
// (code, time, data, serial-number object); runs on the queue it was scheduled on.
using NotificationBlock = std::function<void(std::uint32_t code, double time, const std::optional<Object>& data,
                                             const std::optional<Object>& serialNumber)>;
// (session, object, queue, block) -> token, or null.
using ScheduleNotification = std::function<std::optional<NotificationToken>(
    std::int32_t session, const std::optional<Object>& object, Executor& queue, NotificationBlock block)>;
// (token, count, codes, then four further arguments that callers pass as zero).
using ModifyNotification = std::function<void(NotificationToken token, std::int32_t count, const std::uint32_t* codes,
                                              std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t)>;
using UnscheduleNotification = std::function<void(NotificationToken token)>;

} // namespace private_ls

// The Process Manager and window-server calls, found in their own frameworks by the same lookup.
namespace private_pm {

// The system's process serial number; every use starts from both halves at 0.
struct ProcessSerialNumber {
    std::uint32_t highPart = 0;
    std::uint32_t lowPart = 0;
    bool operator==(const ProcessSerialNumber&) const = default;
};

// (pid, out serial number) -> status, 0 on success.
using GetProcessForPID = std::function<std::int32_t(std::int32_t pid, ProcessSerialNumber& serialNumber)>;
// (serial number, option flags: 1 front window only, 0 all windows) -> status, 0 on success.
using SetFrontProcessWithOptions =
    std::function<std::int32_t(const ProcessSerialNumber& serialNumber, std::uint32_t options)>;
// () -> this process's window-server connection.
using MainConnectionID = std::function<std::int32_t()>;
// (connection, serial number) -> whether the window server reports the application not responding.
using EventIsAppUnresponsive = std::function<bool(std::int32_t connection, const ProcessSerialNumber& serialNumber)>;

} // namespace private_pm

class PrivateApplicationServices {
public:
    using LibraryHandle = std::uint64_t;
    using Symbol =
        std::variant<private_ls::DataSymbol, private_ls::CopyRunningApplicationArray,
                     private_ls::CopyMatchingApplicationsWithItems, private_ls::CopyApplicationInformation,
                     private_ls::ExtractASNParts, private_ls::AuditTokenToPid, private_ls::ScheduleNotification,
                     private_ls::ModifyNotification, private_ls::UnscheduleNotification, private_pm::GetProcessForPID,
                     private_pm::SetFrontProcessWithOptions, private_pm::MainConnectionID,
                     private_pm::EventIsAppUnresponsive>;

    // The loader flags the registry's callers pass.
    static constexpr int kLazy = 0x1;
    static constexpr int kLocal = 0x4;

    struct LoadFailure {
        // The loader's error text; absent when the loader gives none.
        std::optional<std::string> text;
    };

    virtual ~PrivateApplicationServices() = default;

    virtual Expected<LibraryHandle, LoadFailure> open(std::string_view path, int mode) = 0;
    virtual void close(LibraryHandle handle) = 0;
    virtual std::optional<Symbol> symbol(LibraryHandle handle, std::string_view name) = 0;

    // The typed entry point `name` in `handle`, or nothing when it is missing or of another kind.
    template <typename Entry> std::optional<Entry> lookUp(LibraryHandle handle, std::string_view name) {
        std::optional<Symbol> found = symbol(handle, name);
        if (!found) {
            return std::nullopt;
        }
        if (Entry* entry = std::get_if<Entry>(&*found)) {
            return std::move(*entry);
        }
        return std::nullopt;
    }
};

} // namespace zelmar::platform
