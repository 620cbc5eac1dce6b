#pragma once

// ZelmarVekDockMaskInputRouter: makes the Dock concealed under its masks transparent to the
// pointer. Pointer events aimed at a Dock process inside the input frames are taken by active
// event taps; a copy goes to the first window beneath the Dock's own windows at that point
// (re-addressed to it, with window-local coordinates, marked as ours), and the original is
// consumed. A press is followed to its release, so a drag begun over the concealed Dock stays with
// the window that took the press.
//
// - Idle → routing (`route`): one session tap for buttons and scrolling, one motion tap per Dock
//   process (or, when those cannot be kept, one session-level motion tap). Dock restarts move the
//   process taps along.
// - Failed: routing broke down for good (`routingFailure`); every handler has been told once, a
//   handler registered later is told at once, and `route` fails until `stop`.
// - Per-event trouble (an unknown owner, no bounds, a failed copy) only lets that event through.
// - Taps, subscriptions and failure handlers hold the router weakly; each tap installation carries
//   its own identifier, so late callbacks of a replaced tap are recognised as stale.
// - The icon-sizing trace hears, through `Diagnostics`, every routed event but our own with what
//   was decided, the first eight mouse movements of each tap installation while it is on, and
//   every disabled tap.
// On a Linux desktop this works inside the simulated window server only: its taps and the
// re-addressed posting exist nowhere else.
// The composition root makes one for the process. Main thread only.

#include "dock/mask/routing/dock_process_identity.h"

#include "platform/input/event_taps.h"
#include "platform/windows/window_server.h"

#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/geometry.h"
#include "foundation/uuid.h"

#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zelmar {

class ZelmarVekDockMaskInputRouter : public std::enable_shared_from_this<ZelmarVekDockMaskInputRouter> {
public:
    struct Destination {
        platform::WindowNumber windowNumber = 0;
        platform::Pid processIdentifier = 0;

        bool operator==(const Destination&) const = default;
    };

    struct TapTarget {
        enum class Kind { process, session, fallbackMotion };
        Kind kind = Kind::session;
        platform::Pid processIdentifier = 0;

        static TapTarget process(platform::Pid pid) { return {Kind::process, pid}; }
        static TapTarget session() { return {Kind::session, 0}; }
        static TapTarget fallbackMotion() { return {Kind::fallbackMotion, 0}; }
        auto operator<=>(const TapTarget&) const = default;
    };

    enum class Failure { unavailable };
    static std::string description(Failure failure);
    static Error error(Failure failure);
    static bool isRoutingFailure(const Error& error);

    // The window server's part. Points are in AppKit space, bounds in window-server space.
    struct Access {
        // The topmost window at the point below the given one (0: from the top); 0 for none.
        std::function<platform::WindowNumber(Point, platform::WindowNumber)> windowNumber;
        std::function<std::optional<platform::Pid>(platform::WindowNumber)> owner;
        std::function<std::optional<Rect>(platform::WindowNumber)> frame;
        // Sets an event's window-local location (window-server orientation); empty where the
        // platform has no such call.
        std::function<void(platform::TapEvent&, Point)> setWindowLocation;
        std::function<void(const platform::TapEvent&, platform::Pid)> post;
    };

    // The icon-sizing trace, which lives with the palette models; the composition root fills it.
    // Any part may be empty.
    struct Diagnostics {
        std::function<bool()> isEnabled;
        // The event as tapped, the window and process it was sent on to, and "pass-through",
        // "redirected" or "routing-failed".
        std::function<void(const platform::TapEvent&, const std::optional<Destination>&, std::string_view decision)>
            recordPointer;
        // The notice's type and the tap's description ("session", "process <pid>").
        std::function<void(std::uint32_t type, const std::string& tap)> recordTapDisabled;
        std::function<void(const std::string& tap, const platform::TapEvent&, bool redirected)> recordMovement;
    };
    // Mouse movements per tap installation that the trace hears.
    static constexpr int kMovementSamplesPerTap = 8;

    struct TapAccess {
        // Answers whether the event was consumed.
        using Handler = std::function<bool(std::uint32_t type, platform::TapEvent&)>;
        // A tap on one process (or the session); answers its cancel closure, empty when none could
        // be made.
        std::function<std::function<void()>(std::optional<platform::Pid>, platform::EventMask, Handler,
                                            std::function<void()> onFailure)>
            install;
    };

    static constexpr platform::EventMask kSessionMask = platform::eventMask(
        {platform::EventType::leftMouseDown, platform::EventType::leftMouseUp, platform::EventType::leftMouseDragged,
         platform::EventType::rightMouseDown, platform::EventType::rightMouseUp, platform::EventType::rightMouseDragged,
         platform::EventType::otherMouseDown, platform::EventType::otherMouseUp, platform::EventType::otherMouseDragged,
         platform::EventType::scrollWheel});
    static constexpr platform::EventMask kMotionMask = platform::eventMask(platform::EventType::mouseMoved);
    // Written into the user-data field of every event the router posts.
    static constexpr std::int64_t kOwnEventMarker = 0x5A56444D49524F55;

    static std::shared_ptr<ZelmarVekDockMaskInputRouter>
    create(Access access, TapAccess tapAccess, std::shared_ptr<ZelmarVekDockProcessIdentity> processIdentity,
           Diagnostics diagnostics = {});
    // The window server's window list and window-at-point, and posting through the event taps. The
    // platform's events carry their window-local location themselves, so the location call is
    // always there.
    static Access liveAccess(std::shared_ptr<platform::WindowServer> server, std::shared_ptr<platform::EventTaps> taps);
    // Active taps at the head, on the main loop; a disabled tap is re-enabled and told to the trace.
    static TapAccess liveTapAccess(std::shared_ptr<platform::EventTaps> taps, Diagnostics diagnostics = {});

    ~ZelmarVekDockMaskInputRouter();
    ZelmarVekDockMaskInputRouter(const ZelmarVekDockMaskInputRouter&) = delete;
    ZelmarVekDockMaskInputRouter& operator=(const ZelmarVekDockMaskInputRouter&) = delete;

    // Starts routing over `frames`, or only replaces the frames while routing runs.
    Expected<void, Error> route(std::vector<Rect> frames);
    void stop();
    // Answers the cancel closure; the handler is told at once when routing has already failed.
    std::function<void()> observeRoutingFailure(std::function<void(Failure)> handler);
    // The window beneath the Dock's own windows at `point`, topmost window `window` there.
    std::optional<Destination> destination(platform::WindowNumber window, Point point) const;

    const std::vector<Rect>& inputFrames() const { return inputFrames_; }
    const std::optional<Failure>& routingFailure() const { return routingFailure_; }
    bool hasRegistration(const TapTarget& target) const { return registrations_.contains(target); }
    std::vector<TapTarget> registeredTargets() const;

private:
    struct Registration {
        Uuid identifier;
        std::function<void()> cancel;
        int movementSamples = 0;
    };
    // Where one event went and why, for the trace.
    struct Routing {
        std::optional<Destination> destination;
        std::string_view decision = "pass-through";
    };

    ZelmarVekDockMaskInputRouter(Access access, TapAccess tapAccess,
                                 std::shared_ptr<ZelmarVekDockProcessIdentity> processIdentity,
                                 Diagnostics diagnostics);

    Expected<void, Error> installTap(const TapTarget& target);
    void removeRegistration(const TapTarget& target);
    Expected<void, Error> syncProcessTaps(const std::set<platform::Pid>& processes);
    Expected<void, Error> fallBackToSessionMotion(const Error& error);
    void processesChanged(const std::set<platform::Pid>& processes);
    void tapFailed(const TapTarget& target, const Uuid& identifier);
    void reportRoutingFailure();
    bool handleTapped(const TapTarget& target, const Uuid& identifier, platform::TapEvent& event);
    bool routeEvent(platform::TapEvent& event, std::optional<platform::Pid> tapProcess);
    bool dispatch(platform::TapEvent& event, std::optional<platform::Pid> tapProcess, Routing& routing);
    bool deliver(const platform::TapEvent& event, const Destination& destination, bool record, bool release,
                 Routing& routing);
    void sampleMovement(const TapTarget& target, const Uuid& identifier, const platform::TapEvent& event,
                        bool consumed);
    bool isDockProcess(std::optional<platform::Pid> pid) const;

    Access access_;
    std::vector<Rect> inputFrames_;
    TapAccess tapAccess_;
    std::shared_ptr<ZelmarVekDockProcessIdentity> processIdentity_;
    std::map<TapTarget, Registration> registrations_;
    std::function<void()> stopObservingProcesses_;
    std::map<std::int64_t, Destination> pressedRecipients_;
    std::optional<Failure> routingFailure_;
    std::map<Uuid, std::function<void(Failure)>> failureHandlers_;
    Diagnostics diagnostics_;
};

} // namespace zelmar
