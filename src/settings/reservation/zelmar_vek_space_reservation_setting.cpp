/*
 * Answers what one palette's reservation switch shows and carries out its flips. State is read
 * afresh on each call, from the store, the editor's configuration or the attached displays, so
 * nothing here caches the flag. switchOn ends in one of two ways: it hands back a request that
 * changes no palette until the caller passes it to confirm, or it goes through applyDirectly,
 * which may start runWarning. The warned key in the defaults links these paths: switchOn and
 * runWarning set it, and hasMetWarning reads it.
 */
#include "settings/reservation/zelmar_vek_space_reservation_setting.h"

#include "dock/policy/space_reservation_policy.h"
#include "store/zelmar_store.h"

#include "foundation/async/spawn.h"
#include "foundation/text/list_format.h"
#include "foundation/text/localized_strings.h"

namespace zelmar::settings {

namespace {

// Both parameters are taken by value so that the coroutine owns them across the co_await;
// references could dangle once the editor and its setting are gone.
Task<void> runWarning(SpaceReservationServices services, Uuid paletteID) {
    const platform::ModalResponse response =
        co_await services.runModalAlert(ZelmarVekSpaceReservationSetting::warning());
    // Button 0 is "I Understand", the first entry in the button list of warning(). Reordering that
    // list would swap the meaning of the answers.
    if (response == platform::Alert::responseForButton(0)) {
        services.defaults->set(kSpaceReservationWarnedKey, PlistValue(true));
    } else {
        // The flag was already stored on before the question, so declining has to undo it. Going
        // by id also covers a palette deleted while the alert was up: disable then logs and
        // changes nothing.
        ZelmarVekSpaceReservationSettings::disable(paletteID, *services.store);
    }
}

} // namespace

ZelmarVekSpaceReservationSetting::ZelmarVekSpaceReservationSetting(SpaceReservationServices services,
                                                                   std::function<PaletteConfiguration()> configuration,
                                                                   Uuid displayRecordID)
    : services_(std::move(services)), configuration_(std::move(configuration)), displayRecordID_(displayRecordID) {}

// Only the id comes from the editor's configuration; the flag itself is the store's, so a change
// made elsewhere shows here too.
bool ZelmarVekSpaceReservationSetting::isOn() const {
    const std::optional<PaletteConfiguration> stored = services_.store->palette(configuration_().id);
    return stored && stored->reserveSpaceInMacOS;
}

bool ZelmarVekSpaceReservationSetting::isAutoHidden() const {
    return configuration_().visibility == PaletteVisibility::autoHide;
}

bool ZelmarVekSpaceReservationSetting::isTopEdge() const {
    return configuration_().edge == PaletteEdge::top;
}

// The top edge is tested first: for a palette that is both on top and auto-hidden, turning off
// Auto-Hide would still leave it unable to reserve.
std::optional<std::string> ZelmarVekSpaceReservationSetting::disabledReason() const {
    if (isTopEdge()) {
        return localizedString("macOS cannot reserve space at the top of the display");
    }
    if (isAutoHidden()) {
        return localizedString("Turn off Auto-Hide to reserve space for this palette");
    }
    return std::nullopt;
}

// A conflict needs at least two ranked palettes. With A ranked before B the text names A, the one
// that gets the region; with A alone there is no text.
std::optional<std::string> ZelmarVekSpaceReservationSetting::conflictMessage() const {
    const std::vector<PaletteConfiguration> ranked = ZelmarVekSpaceReservationPolicy::rankedReservingConfigurations(
        services_.store->palettes(), services_.attachedDisplayRecordIDs());
    if (ranked.size() < 2) {
        return std::nullopt;
    }
    return localizedString("Multiple non-auto-hide palettes on attached displays ask macOS to reserve space. Only one "
                           "region can be reserved. %@ will use the “%@” palette. Turn off this setting for the "
                           "other palettes to resolve the conflict.",
                           {"Zelmar Vek", ranked.front().name});
}

bool ZelmarVekSpaceReservationSetting::hasMetWarning() const {
    // Absent, or anything but a Bool, counts as never met.
    const std::optional<PlistValue> stored = services_.defaults->object(kSpaceReservationWarnedKey);
    return stored && stored->asBool() == std::optional<bool>(true);
}

std::optional<ZelmarVekSpaceReservationSetting::Request> ZelmarVekSpaceReservationSetting::switchOn() {
    const Uuid paletteID = configuration_().id;
    const std::set<Uuid> attached = services_.attachedDisplayRecordIDs();
    // The user met the warning when that other palette was switched on.
    for (const PaletteConfiguration& palette : services_.store->palettes()) {
        // Any other stored palette with the flag counts here, whether or not its display is
        // attached, unlike the competitors gathered below. So the key can be set although no
        // confirmation follows. This has to run before applyDirectly, which reads the key to
        // decide on the warning.
        if (palette.id != paletteID && palette.reserveSpaceInMacOS) {
            services_.defaults->set(kSpaceReservationWarnedKey, PlistValue(true));
            break;
        }
    }
    const std::optional<PaletteConfiguration> stored = services_.store->palette(paletteID);
    if (!stored || !ZelmarVekSpaceReservationSettings::canReserveOnDisplay(*stored, displayRecordID_)) {
        return std::nullopt;
    }
    // The request records which competitors the user is asked about. apply switches off palettes
    // from this list only, so the list must match what confirmationMessage shows.
    Request request{
        Uuid::random(), paletteID, displayRecordID_, stored->name,
        ZelmarVekSpaceReservationSettings::otherReservingPalettes(*stored, services_.store->palettes(), attached)};
    if (!request.otherPalettes.empty()) {
        return request;
    }
    applyDirectly(request);
    return std::nullopt;
}

void ZelmarVekSpaceReservationSetting::applyDirectly(const Request& request) {
    // Taken before apply, since only a change from off to on may bring up the warning. isOn is
    // asked again afterwards because apply can refuse without reporting it.
    const bool wasOn = isOn();
    ZelmarVekSpaceReservationSettings::apply(request, *services_.store, services_.attachedDisplayRecordIDs());
    if (wasOn || !isOn() || hasMetWarning() || !services_.runModalAlert || !services_.mainExecutor) {
        return;
    }
    // The services are copied into the task, which therefore needs nothing from this object after
    // the spawn.
    spawn(*services_.mainExecutor, runWarning(services_, request.paletteID));
}

void ZelmarVekSpaceReservationSetting::switchOff() {
    ZelmarVekSpaceReservationSettings::disable(configuration_().id, *services_.store);
}

// The attached displays are read anew, as they may have changed while the question was open. No
// warning is started on this path.
void ZelmarVekSpaceReservationSetting::confirm(const Request& request) {
    ZelmarVekSpaceReservationSettings::apply(request, *services_.store, services_.attachedDisplayRecordIDs());
}

platform::Alert ZelmarVekSpaceReservationSetting::warning() {
    return {platform::AlertStyle::warning,
            localizedString("Reserving space will disable the Dock"),
            localizedString("Enabling this setting will make the macOS Dock inaccessible while %@ is running.",
                            {"Zelmar Vek"}),
            {localizedString("I Understand"), localizedString("Cancel")},
            std::nullopt};
}

std::string ZelmarVekSpaceReservationSetting::confirmationTitle(const Request& request) {
    return localizedString("Reserve space for the “%@” palette?", {request.paletteName});
}

// Each name is quoted before joining, which is why the first placeholder stands without quotation
// marks in the text while the second has them.
std::string ZelmarVekSpaceReservationSetting::confirmationMessage(const Request& request) {
    std::vector<std::string> quoted;
    for (const PaletteConfiguration& other : request.otherPalettes) {
        quoted.push_back("“" + other.name + "”");
    }
    return localizedString("Due to limitations in macOS, space can only be reserved for a single palette. Do you want "
                           "to disable space reservation for the %@ palette and enable it for the “%@” palette?",
                           {conjunctionList(quoted), request.paletteName});
}

} // namespace zelmar::settings
