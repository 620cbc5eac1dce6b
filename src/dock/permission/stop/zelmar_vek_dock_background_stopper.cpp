#include "dock/permission/stop/zelmar_vek_dock_background_stopper.h"

#include "dock/mirror/zelmar_vek_dock_accessibility_element.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/cancellation_handler.h"
#include "foundation/async/clocks/sleep.h"
#include "foundation/async/spawn.h"
#include "foundation/logging/loggers.h"
#include "foundation/text/logged_text.h"

#include <algorithm>
#include <cctype>
#include <chrono>

namespace zelmar {

using platform::AXElement;
using platform::AXValue;
namespace Failure = DockBackgroundStopFailure;

namespace {

constexpr std::string_view kDockBundleIdentifier = "com.apple.dock";
constexpr std::string_view kMenuRole = "AXMenu";
constexpr std::string_view kMenuItemRole = "AXMenuItem";
constexpr double kMessagingTimeout = 1.0;
constexpr auto kOperationDeadline = std::chrono::seconds(10);
constexpr auto kDismissalDeadline = std::chrono::seconds(2);

using Environment = ZelmarVekDockBackgroundStopper::Environment;

// What the Accessibility helpers of one stop share: the system and the deadline they honour.
struct Calls {
    const Environment* environment;
    ContinuousInstant deadline;

    platform::Accessibility& accessibility() const { return *environment->system.accessibility; }

    Expected<void, Error> setMessagingTimeout(const AXElement& element) const {
        if (currentTaskIsCancelled()) {
            return unexpected(Error::cancelled());
        }
        if (environment->system.clock->continuousNow() >= deadline) {
            return unexpected(Failure::error(Failure::timedOut));
        }
        if (const platform::AXError error = accessibility().setMessagingTimeout(element, kMessagingTimeout);
            error != platform::kAXErrorSuccess) {
            return unexpected(Failure::accessibilityError("Set Accessibility timeout", error));
        }
        return {};
    }

    Expected<std::optional<AXValue>, Error> readAttribute(std::string_view attribute, const AXElement& element) const {
        if (Expected<void, Error> set = setMessagingTimeout(element); !set) {
            return unexpected(std::move(set).error());
        }
        platform::AXAttributeResult result = accessibility().copyAttribute(element, attribute);
        if (result.error == platform::kAXErrorAttributeUnsupported || result.error == platform::kAXErrorNoValue) {
            return std::optional<AXValue>();
        }
        if (result.error != platform::kAXErrorSuccess) {
            return unexpected(Failure::accessibilityError("Read " + std::string(attribute), result.error));
        }
        return std::move(result.value);
    }

    Expected<std::vector<AXElement>, Error> children(const AXElement& element) const {
        Expected<std::optional<AXValue>, Error> value = readAttribute(platform::kAXChildrenAttribute, element);
        if (!value) {
            return unexpected(std::move(value).error());
        }
        if (*value) {
            if (const auto* list = std::get_if<std::vector<AXElement>>(&**value)) {
                return *list;
            }
        }
        return std::vector<AXElement>{};
    }

    Expected<std::optional<std::string>, Error> text(std::string_view attribute, const AXElement& element) const {
        Expected<std::optional<AXValue>, Error> value = readAttribute(attribute, element);
        if (!value) {
            return unexpected(std::move(value).error());
        }
        if (*value) {
            if (const auto* string = std::get_if<std::string>(&**value)) {
                return std::optional<std::string>(*string);
            }
        }
        return std::optional<std::string>();
    }

    // The Dock application element and everything below it, root first, breadth first.
    Expected<std::vector<AXElement>, Error> collectDockElements(const AXElement& root) const {
        std::vector<AXElement> elements{root};
        for (std::size_t index = 0; index < elements.size(); ++index) {
            Expected<std::vector<AXElement>, Error> found = children(elements[index]);
            if (!found) {
                return unexpected(std::move(found).error());
            }
            elements.insert(elements.end(), found->begin(), found->end());
            if (elements.size() > ZelmarVekDockBackgroundStopper::dockElementLimit) {
                return unexpected(Failure::error(Failure::ambiguousDockItem));
            }
        }
        return elements;
    }

    // The item's one menu child, if any.
    Expected<std::optional<AXElement>, Error> findOpenMenu(const AXElement& item) const {
        Expected<std::vector<AXElement>, Error> found = children(item);
        if (!found) {
            return unexpected(std::move(found).error());
        }
        std::optional<AXElement> menu;
        for (const AXElement& child : *found) {
            Expected<std::optional<std::string>, Error> role = text(platform::kAXRoleAttribute, child);
            if (!role) {
                return unexpected(std::move(role).error());
            }
            if (*role != kMenuRole) {
                continue;
            }
            if (menu) {
                return unexpected(Failure::error(Failure::stopUnavailable));
            }
            menu = child;
        }
        return menu;
    }
};

std::string lowercased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string describeIdentity(const RunningApplicationIdentity& identity) {
    std::string text = "bundle " + loggedForeignText(identity.bundleIdentifier.value_or("none")) + ", pid " +
                       std::to_string(identity.processIdentifier) + ", ASN ";
    text += identity.applicationSerialNumber ? identity.applicationSerialNumber->description() : std::string("none");
    return text;
}

std::optional<std::string> resolvedFilePath(const Environment& environment, const std::optional<Url>& url) {
    if (!url || !url->isFileURL()) {
        return std::nullopt;
    }
    return environment.resolvingSymlinks(url->path());
}

// Whether the registry still lists the application as the same process running in the background.
Expected<void, Error> verifyApplication(const Environment& environment, const RunningApplicationDescriptor& application,
                                        LaunchServicesRunningApplicationSourcing* source) {
    if (currentTaskIsCancelled()) {
        return unexpected(Error::cancelled());
    }
    const Error stale = Failure::error(Failure::staleApplication);
    const std::optional<std::string> bundle = resolvedFilePath(environment, application.bundleURL);
    if (source == nullptr || !application.isRunningInBackground || !application.id.applicationSerialNumber || !bundle) {
        return unexpected(stale);
    }
    const std::optional<LaunchServicesRunningApplicationSourcing::Records> records = source->currentRecords();
    if (!records) {
        return unexpected(stale);
    }
    const LaunchServicesRunningApplicationRecord* match = nullptr;
    for (const LaunchServicesRunningApplicationRecord& record : *records) {
        if (record.applicationType != RunningApplicationType::foreground() ||
            resolvedFilePath(environment, record.bundleURL) != bundle) {
            continue;
        }
        if (match != nullptr) {
            return unexpected(stale);
        }
        match = &record;
    }
    if (match == nullptr || match->applicationSerialNumber != *application.id.applicationSerialNumber ||
        match->processIdentifier != application.id.processIdentifier) {
        return unexpected(stale);
    }
    const std::optional<std::string>& ours = application.id.bundleIdentifier;
    const std::optional<std::string>& theirs = match->bundleIdentifier;
    if (ours.has_value() != theirs.has_value() || (ours && lowercased(*ours) != lowercased(*theirs))) {
        return unexpected(stale);
    }
    if (!match->isRunningInBackground) {
        return unexpected(stale);
    }
    return {};
}

Expected<std::size_t, Error> findApplicationDockItem(const Environment& environment,
                                                     const std::vector<ZelmarVekDockElementMetadata>& metadata,
                                                     const std::optional<Url>& bundleURL) {
    const Error ambiguous = Failure::error(Failure::ambiguousDockItem);
    const std::optional<std::string> bundle = resolvedFilePath(environment, bundleURL);
    if (!bundle) {
        return unexpected(ambiguous);
    }
    std::optional<std::size_t> found;
    for (std::size_t index = 0; index < metadata.size(); ++index) {
        const ZelmarVekDockElementMetadata& element = metadata[index];
        if (element.role != kAXDockItemRole || element.subrole != kAXApplicationDockItemSubrole ||
            resolvedFilePath(environment, element.url) != bundle) {
            continue;
        }
        if (found) {
            return unexpected(ambiguous);
        }
        found = index;
    }
    if (!found) {
        return unexpected(ambiguous);
    }
    return *found;
}

// The cells a stop shares with its dismissal.
struct MenuState {
    std::optional<AXElement> menu;
    bool requested = false;
};

Task<void> closeStreamAtDeadline(std::shared_ptr<DockMenuEvents> events, Clock* clock, ContinuousInstant deadline) {
    try {
        co_await sleepUntil(*clock, deadline);
    } catch (const CancellationError&) {
        co_return;
    }
    events->close();
}

Task<Expected<void, Error>> pressStopMenuItem(std::shared_ptr<const Environment> environment,
                                              RunningApplicationDescriptor application,
                                              std::shared_ptr<LaunchServicesRunningApplicationSourcing> source,
                                              AXElement item, ContinuousInstant deadline, std::set<std::string> titles,
                                              std::shared_ptr<DockMenuWatch> watch, std::shared_ptr<MenuState> state) {
    const Calls calls{environment.get(), deadline};
    if (Expected<void, Error> set = calls.setMessagingTimeout(item); !set) {
        co_return set;
    }
    state->requested = true;
    if (const platform::AXError shown = calls.accessibility().performAction(item, platform::kAXShowMenuAction);
        shown != platform::kAXErrorSuccess) {
        Loggers::items.error("Dock AXShowMenu returned %{public}d for %{public}s", shown,
                             loggedForeignText(application.localizedName));
        // The Dock often answers late while it opens the menu; the wait decides.
        if (shown != platform::kAXErrorCannotComplete) {
            co_return unexpected(Failure::accessibilityError("Show Dock menu", shown));
        }
    }
    TaskHandle<void> deadlineTask =
        spawn(*environment->system.main, closeStreamAtDeadline(watch->events(), environment->system.clock, deadline));
    const DockMenuWatch::Probe probe = [calls, item, state]() -> Expected<std::optional<AXElement>, Error> {
        Expected<std::optional<AXElement>, Error> menu = calls.findOpenMenu(item);
        if (menu) {
            state->menu = *menu;
        }
        return menu;
    };
    const std::shared_ptr<DockMenuEvents> events = watch->events();
    const auto closeOnCancel = [events] { events->close(); };
    Expected<AXElement, Error> menu =
        co_await withCancellationHandler(DockMenuWatch::waitForMenu(watch, probe), closeOnCancel);
    deadlineTask.cancel();
    if (!menu) {
        co_return unexpected(std::move(menu).error());
    }
    Expected<std::vector<AXElement>, Error> children = calls.children(*menu);
    if (!children) {
        co_return unexpected(std::move(children).error());
    }
    std::vector<ZelmarVekDockBackgroundStopper::MenuItem> items;
    for (const AXElement& child : *children) {
        ZelmarVekDockBackgroundStopper::MenuItem entry;
        Expected<std::optional<std::string>, Error> role = calls.text(platform::kAXRoleAttribute, child);
        if (!role) {
            co_return unexpected(std::move(role).error());
        }
        Expected<std::optional<std::string>, Error> title = calls.text(platform::kAXTitleAttribute, child);
        if (!title) {
            co_return unexpected(std::move(title).error());
        }
        Expected<std::optional<AXValue>, Error> enabled = calls.readAttribute(platform::kAXEnabledAttribute, child);
        if (!enabled) {
            co_return unexpected(std::move(enabled).error());
        }
        entry.role = std::move(*role);
        entry.title = std::move(*title);
        const bool* flag = *enabled ? std::get_if<bool>(&**enabled) : nullptr;
        entry.isEnabled = flag != nullptr && *flag;
        items.push_back(std::move(entry));
    }
    Expected<std::size_t, Error> index = ZelmarVekDockBackgroundStopper::findStopMenuItem(items, titles);
    if (!index) {
        co_return unexpected(std::move(index).error());
    }
    if (Expected<void, Error> same = verifyApplication(*environment, application, source.get()); !same) {
        co_return same;
    }
    Expected<std::optional<AXValue>, Error> url = calls.readAttribute(platform::kAXURLAttribute, item);
    if (!url) {
        co_return unexpected(std::move(url).error());
    }
    const std::optional<Url> itemURL =
        *url ? ZelmarVekDockElementMetadata::urlValue({platform::kAXErrorSuccess, *url}) : std::optional<Url>();
    const std::optional<std::string> itemPath = resolvedFilePath(*environment, itemURL);
    if (!itemPath || itemPath != resolvedFilePath(*environment, application.bundleURL)) {
        co_return unexpected(Failure::error(Failure::staleApplication));
    }
    const AXElement stopItem = (*children)[*index];
    if (Expected<void, Error> set = calls.setMessagingTimeout(stopItem); !set) {
        co_return set;
    }
    if (const platform::AXError pressed = calls.accessibility().performAction(stopItem, platform::kAXPressAction);
        pressed != platform::kAXErrorSuccess) {
        co_return unexpected(Failure::accessibilityError("Press Dock Stop", pressed));
    }
    co_return Expected<void, Error>{};
}

Expected<void, Error> dismissMenu(const Environment& environment, std::optional<AXElement> menu, AXElement item) {
    if (!menu) {
        const Calls search{&environment, environment.system.clock->continuousNow() + kDismissalDeadline};
        Expected<std::optional<AXElement>, Error> found = search.findOpenMenu(item);
        if (!found) {
            return unexpected(std::move(found).error());
        }
        if (!*found) {
            return {};
        }
        menu = *found;
    }
    platform::Accessibility& accessibility = *environment.system.accessibility;
    if (const platform::AXError error = accessibility.setMessagingTimeout(*menu, kMessagingTimeout);
        error != platform::kAXErrorSuccess) {
        return unexpected(Failure::accessibilityError("Set menu cleanup timeout", error));
    }
    const platform::AXError cancelled = accessibility.performAction(*menu, platform::kAXCancelAction);
    if (cancelled != platform::kAXErrorSuccess && cancelled != platform::kAXErrorInvalidUIElement) {
        return unexpected(Failure::accessibilityError("Cancel Dock menu", cancelled));
    }
    return {};
}

// Runs as a task of its own, so that a cancelled stop still closes its menu.
Task<void> dismissAfterFailure(std::shared_ptr<const Environment> environment, std::shared_ptr<MenuState> state,
                               AXElement item) {
    if (!state->requested) {
        co_return;
    }
    if (Expected<void, Error> dismissed = dismissMenu(*environment, state->menu, item); !dismissed) {
        Loggers::items.error("Could not dismiss the background-stop Dock menu: %{public}@", dismissed.error());
    }
}

Task<Expected<void, Error>> stopOnce(std::shared_ptr<const Environment> environment,
                                     RunningApplicationDescriptor application) {
    if (currentTaskIsCancelled()) {
        co_return unexpected(Error::cancelled());
    }
    const DockMenuWatchEnvironment& system = environment->system;
    if (!system.accessibility->isProcessTrusted()) {
        co_return unexpected(Failure::error(Failure::permissionRequired));
    }
    std::set<std::string> titles = environment->stopTitles();
    if (titles.empty()) {
        co_return unexpected(Failure::error(Failure::localizationUnavailable));
    }
    std::shared_ptr<LaunchServicesRunningApplicationSourcing> source = environment->makeApplicationSource();
    if (Expected<void, Error> same = verifyApplication(*environment, application, source.get()); !same) {
        co_return same;
    }
    const std::vector<platform::RunningApplicationRef> docks =
        system.runningApplications->runningApplications(kDockBundleIdentifier);
    if (docks.empty()) {
        co_return unexpected(Failure::error(Failure::dockUnavailable));
    }
    const platform::Pid dock = docks.front()->processIdentifier;
    const ContinuousInstant deadline = system.clock->continuousNow() + kOperationDeadline;
    const Calls calls{environment.get(), deadline};
    Expected<std::vector<AXElement>, Error> elements =
        calls.collectDockElements(system.accessibility->applicationElement(dock));
    if (!elements) {
        co_return unexpected(std::move(elements).error());
    }
    std::vector<ZelmarVekDockElementMetadata> metadata;
    for (const AXElement& element : *elements) {
        if (Expected<void, Error> set = calls.setMessagingTimeout(element); !set) {
            co_return set;
        }
        metadata.push_back(ZelmarVekDockElementMetadata::read(*system.accessibility, element,
                                                              ZelmarVekDockBackgroundStopper::logMetadataReadFailure));
    }
    if (std::ranges::any_of(metadata, [](const auto& element) { return element.role == kMenuRole; })) {
        co_return unexpected(Failure::error(Failure::menuAlreadyOpen));
    }
    Expected<std::size_t, Error> index = findApplicationDockItem(*environment, metadata, application.bundleURL);
    if (!index) {
        co_return unexpected(std::move(index).error());
    }
    const AXElement item = (*elements)[*index];
    const DockMenuWatch::TimeoutSetter setTimeout = [calls](const AXElement& element) {
        return calls.setMessagingTimeout(element);
    };
    Expected<std::shared_ptr<DockMenuWatch>, Error> watch = DockMenuWatch::begin(system, dock, deadline, setTimeout);
    if (!watch) {
        co_return unexpected(std::move(watch).error());
    }
    auto state = std::make_shared<MenuState>();
    Expected<void, Error> pressed =
        co_await pressStopMenuItem(environment, application, source, item, deadline, std::move(titles), *watch, state);
    if (!pressed) {
        co_await spawn(*system.main, dismissAfterFailure(environment, state, item));
    }
    (*watch)->end();
    co_return pressed;
}

} // namespace

Task<Expected<void, Error>> ZelmarVekDockBackgroundStopper::stop(std::shared_ptr<const Environment> environment,
                                                                 RunningApplicationDescriptor application) {
    Expected<void, Error> stopped = co_await stopOnce(environment, application);
    if (!stopped && isCancellation(stopped.error())) {
        co_return unexpected(Error::cancelled());
    }
    if (!stopped) {
        Loggers::items.error("Dock background stop failed for %{public}s, identity %{public}s: %{public}@",
                             loggedForeignText(application.localizedName), describeIdentity(application.id),
                             stopped.error());
    }
    co_return stopped;
}

Expected<std::size_t, Error> ZelmarVekDockBackgroundStopper::findStopMenuItem(const std::vector<MenuItem>& items,
                                                                              const std::set<std::string>& titles) {
    std::optional<std::size_t> candidate;
    for (std::size_t index = 0; index < items.size(); ++index) {
        const MenuItem& item = items[index];
        if (item.role != kMenuItemRole || !item.title || !titles.contains(*item.title)) {
            continue;
        }
        if (candidate) {
            return unexpected(Failure::error(Failure::stopUnavailable));
        }
        candidate = index;
    }
    if (!candidate || !items[*candidate].isEnabled) {
        return unexpected(Failure::error(Failure::stopUnavailable));
    }
    return *candidate;
}

void ZelmarVekDockBackgroundStopper::logMetadataReadFailure(const std::string& message) {
    Loggers::items.error("Dock stop metadata read failed: %{public}s", message);
}

} // namespace zelmar
