/*
 * Builds and compares the values that tell whether two cells can share icon work.
 * PresentationIdentity::of reads a cell into an identity whose equality and hash cover the same
 * fields, as a hashed container needs. The artwork comparisons look only at what affects the
 * drawing, and the two size functions normalize sizes before they enter a rendering signature.
 */
#include "icons/cache/identity/presentation_identity.h"

#include "icons/sources/drawing/icon_drawing.h"

#include <cmath>

namespace zelmar {

namespace {

// The result points into the shared reference, so it must not outlive it.
template <class Reference> const std::optional<Bytes>* iconDataOf(const SharedOptional<Reference>& reference) {
    return reference ? &reference->iconData : nullptr;
}

// A missing reference and a reference without icon data count as equal. The pointer test spares
// comparing the bytes when both sides share one reference.
bool sameIconData(const std::optional<Bytes>* a, const std::optional<Bytes>* b) {
    const bool hasA = a != nullptr && a->has_value();
    const bool hasB = b != nullptr && b->has_value();
    return hasA == hasB && (!hasA || a == b || **a == **b);
}

} // namespace

PresentationIdentity PresentationIdentity::of(const PalettePresentationItem& cell) {
    PresentationIdentity identity{cell.id, std::nullopt, std::nullopt, std::nullopt};
    if (const auto* running = std::get_if<PalettePresentationItem::RunningApplication>(&cell.content.value())) {
        identity.runningApplicationID = running->application->id;
        identity.launchOrdinal = running->application->launchOrdinal;
    } else if (const auto* handoff = std::get_if<PalettePresentationItem::Handoff>(&cell.content.value())) {
        // The name stands in only when the offered application has no bundle identifier.
        identity.handoffApplication =
            handoff->descriptor.applicationBundleIdentifier.value_or(handoff->descriptor.applicationName);
    }
    return identity;
}

std::size_t PresentationIdentity::hash() const {
    std::size_t seed = itemID.hash();
    const auto combine = [&seed](std::size_t value) {
        seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    };
    // An absent field adds 0 and a present one its hash plus 1, so a present value that hashes to
    // 0 still differs from none.
    combine(runningApplicationID ? std::hash<RunningApplicationIdentity>{}(*runningApplicationID) + 1 : 0);
    combine(launchOrdinal ? std::hash<std::uint64_t>{}(*launchOrdinal) + 1 : 0);
    combine(handoffApplication ? std::hash<std::string>{}(*handoffApplication) + 1 : 0);
    return seed;
}

// Two different volumes compare equal when their icon data does, since nothing else of the volume
// is looked at.
bool FileArtworkIdentity::operator==(const FileArtworkIdentity& other) const {
    return source == other.source && isApplication == other.isApplication && isFolder == other.isFolder &&
           isVolume == other.isVolume && sameIconData(iconDataOf(volume), iconDataOf(other.volume));
}

bool ShortcutArtworkIdentity::operator==(const ShortcutArtworkIdentity& other) const {
    const std::string* id = shortcut ? &shortcut->id : nullptr;
    const std::string* otherID = other.shortcut ? &other.shortcut->id : nullptr;
    return (id == nullptr) == (otherID == nullptr) && (id == nullptr || *id == *otherID) &&
           sameIconData(iconDataOf(shortcut), iconDataOf(other.shortcut));
}

double signatureDimension(double size) {
    return iconSide(size);
}

std::optional<double> signaturePreparationSize(double size, std::optional<double> ceiling) {
    if (!ceiling || !std::isfinite(*ceiling)) {
        return std::nullopt;
    }
    // Size 32 with ceiling 128 gives 128, and with ceiling 16 gives 32.
    return std::max(iconSide(size), iconSide(*ceiling));
}

} // namespace zelmar
