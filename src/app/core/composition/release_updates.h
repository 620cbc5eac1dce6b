#pragma once

// The update framework of a release build: its local feed and public key come from the bundle's
// Info.plist ("ZelmarUpdateFeedURL", a file: URL, and "ZelmarUpdatePublicEDKey", Base64 of a raw
// Ed25519 public key). A bundle that names either badly gets no framework: nothing is offered.
// An offered update is shown in an alert that says where its signed archive is, its version and
// path without control characters or text-direction controls and the version cut to
// kShownUpdateVersionLimit characters; the program never installs by itself. While automatic
// checks are on, the framework checks once a day on `clock`; whether they are on is kept in the
// program's own user defaults ("ZelmarVekAutomaticUpdateChecks").

#include "platform/system/system_info.h"
#include "platform/system/updater.h"
#include "platform/ui/alerts.h"

#include "store/defaults/defaults_backend.h"

#include "foundation/async/clocks/clock.h"

#include <memory>
#include <string_view>

namespace zelmar::app {

inline constexpr std::string_view kUpdateFeedURLKey = "ZelmarUpdateFeedURL";
inline constexpr std::string_view kUpdatePublicKeyKey = "ZelmarUpdatePublicEDKey";

inline constexpr std::string_view kAutomaticUpdateChecksKey = "ZelmarVekAutomaticUpdateChecks";

inline constexpr Duration kScheduledUpdateCheckInterval = std::chrono::hours(24);

// The most user-perceived characters of an update's version that its alert shows.
inline constexpr std::size_t kShownUpdateVersionLimit = 40;

// `clock` and `executor` (the main one) outlive the framework; checks read the feed and its archives
// on `work`, which outlives it too.
platform::UpdaterControllerFactory releaseUpdaterFactory(const platform::BundleInfo& bundle,
                                                         std::shared_ptr<platform::Alerts> alerts, Clock& clock,
                                                         Executor& executor, Executor& work,
                                                         std::shared_ptr<DefaultsBackend> defaults = nullptr);

} // namespace zelmar::app
