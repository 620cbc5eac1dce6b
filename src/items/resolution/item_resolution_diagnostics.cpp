/*
 * Turns an item-resolution event into one log line and a log level, and supplies the live clock
 * and emitter. The emitter asks the event for its level first and builds the text only when the
 * logger takes that level. The text nests smaller descriptions, the operation's context and the
 * request, and spells enum values through their raw-value tables.
 */
#include "items/resolution/item_resolution_diagnostics.h"

#include "foundation/logging/loggers.h"

#include <fmt/format.h>

#include <ctime>

namespace zelmar {

namespace {

using D = ItemResolutionDiagnostics;

// The tripled braces print one literal brace on each side of the request, which keeps its commas
// apart from the outer fields, as in "item=X, caller={palette=P, ...}". The context may bring its
// own "origin={...}", so a line can name two requests.
std::string itemAndCaller(const D::Context& context, const Uuid& itemID, const D::Caller& caller) {
    return fmt::format("{}, item={}, caller={{{}}}", context.logDescription(), itemID.uuidString(),
                       caller.logDescription());
}

// Keeps the order of the list: two failures give "resolveBookmark=D/4 | createBookmark=D/5", and
// an empty list gives an empty text, printed as "failures=[]".
std::string failureTexts(const std::vector<D::Failure>& failures) {
    std::string text;
    for (const D::Failure& failure : failures) {
        if (!text.empty()) {
            text += " | ";
        }
        text += fmt::format("{}={}/{}", rawValue(failure.stage), failure.error.domain, failure.error.code);
    }
    return text;
}

// A missing file behind the item's own bookmark is an expected road, not a fault.
bool isBenign(const D::Failure& failure) {
    // Stage, domain and code must all match: the same file-not-found code from refreshBookmark
    // still counts as a fault.
    return (failure.stage == D::Stage::resolveBookmark || failure.stage == D::Stage::resolveVolumeBookmark) &&
           failure.error.domain == ErrorDomain::cocoa &&
           (failure.error.code == CocoaError::fileNoSuchFile || failure.error.code == CocoaError::fileReadNoSuchFile);
}

} // namespace

std::string ItemResolutionCaller::logDescription() const {
    return fmt::format("palette={}, request={}, generation={}, trigger={}", paletteID.uuidString(),
                       requestID.uuidString(), generation, rawValue(trigger));
}

std::string ItemResolutionContext::logDescription() const {
    std::string text =
        fmt::format("operation={}, attempt={}, purpose={}", operationID.uuidString(), attempt, rawValue(purpose));
    // Without a caller the field is left out, not printed empty.
    if (caller) {
        text += fmt::format(", origin={{{}}}", caller->logDescription());
    }
    return text;
}

std::string ItemResolutionEvent::logMessage() const {
    // std::visit compiles only when each alternative of the variant has an overload here, so a new
    // event type needs its text too.
    struct Visitor {
        std::string operator()(const D::Associated& event) const {
            return fmt::format("Item resolution associated, {}, admission={}",
                               itemAndCaller(event.context, event.itemID, event.caller), rawValue(event.admission));
        }
        std::string operator()(const D::Started& event) const {
            return fmt::format("Item resolution started, {}, item={}, path={}", event.context.logDescription(),
                               event.itemID.uuidString(), event.path);
        }
        std::string operator()(const D::Completed& event) const {
            // Elapsed seconds are printed as milliseconds: 0.0125 becomes 12.500.
            return fmt::format("Item resolution completed, {}, item={}, path={}, status={}, disposition={}, "
                               "resolverElapsedMS={:.3f}, failures=[{}]",
                               event.context.logDescription(), event.itemID.uuidString(), event.path,
                               statusName(event.status), rawValue(event.disposition), event.elapsed * 1000.0,
                               failureTexts(event.failures));
        }
        std::string operator()(const D::Discarded& event) const {
            return "Item resolution publication discarded, " + itemAndCaller(event.context, event.itemID, event.caller);
        }
        std::string operator()(const D::Cancelled& event) const {
            return "Item resolution caller cancelled, " + itemAndCaller(event.context, event.itemID, event.caller);
        }
    };
    return std::visit(Visitor{}, value);
}

LogLevel ItemResolutionEvent::logLevel() const {
    const D::Completed* completed = std::get_if<D::Completed>(&value);
    // A completion without failures stays at debug even when its status is missing or
    // authorizationRequired.
    if (!completed || completed->failures.empty()) {
        return LogLevel::debug;
    }
    // One failure that is not benign decides the level whatever the status, so an item that
    // resolved after a failed createBookmark is still logged as an error.
    for (const D::Failure& failure : completed->failures) {
        if (!isBenign(failure)) {
            return LogLevel::error;
        }
    }
    // Here all failures are benign, so the status decides how loud the line is.
    switch (completed->status) {
    case ResolvedItem::Status::resolved:
        return LogLevel::notice;
    case ResolvedItem::Status::authorizationRequired:
        return LogLevel::error;
    case ResolvedItem::Status::unmounted:
    case ResolvedItem::Status::missing:
        return LogLevel::debug;
    }
    return LogLevel::debug;
}

double D::uptimeNow() {
    timespec time{};
    // Seconds and nanoseconds join into one number: 12 s and 500000000 ns give 12.5. The starting
    // point is arbitrary, so only the difference of two readings has a meaning.
    clock_gettime(CLOCK_MONOTONIC, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

void D::logEvent(const Event& event) {
    const LogLevel level = event.logLevel();
    if (!Loggers::items.isEnabled(level)) {
        return;
    }
    Loggers::items.log(level, "%{public}s", event.logMessage());
}

D D::live() {
    return D{&D::uptimeNow, &D::logEvent};
}

} // namespace zelmar
