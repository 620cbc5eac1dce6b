/*
 * Holds the state of one item's customization popover and exchanges it with a store behind the
 * callbacks in actions_. Setters publish a value and pass it on, while refresh rereads the
 * callbacks and derives the icon fields for the selected appearance. Importing and clearing share
 * one path: startOperation marks the session as working and spawns a task, and finishOperation
 * publishes the outcome and removes the mark. An open file chooser, a running operation and a
 * standing failure message hold back dismissal; when one ends, onTransientPresentationEnded lets
 * the owner look again.
 */
#include "items/interaction/item_customization_popover_session.h"

#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"
#include "foundation/observation/observation_tracking.h"
#include "platform/ui/file_panels.h"

#include <algorithm>
#include <cctype>

namespace zelmar {

namespace {

using Slot = ItemCustomizationAppearance;

constexpr Slot kSlots[] = {Slot::all, Slot::light, Slot::dark};

std::string logName(Slot appearance) {
    return std::string(rawValue(appearance));
}

std::string lowercased(std::string text) {
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // the bytes of non-ASCII text become where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string urlList(const std::vector<Url>& urls) {
    std::string text = "[";
    for (std::size_t index = 0; index < urls.size(); ++index) {
        text += (index ? ", " : "") + urls[index].description();
    }
    return text + "]";
}

// Two absent images are the same and one absent image differs from a present one. Both optionals
// hold a value by the time b is dereferenced.
bool sameImage(const std::optional<Image>& a, const std::optional<Image>& b) {
    return a.has_value() == b.has_value() && (!a || a->isSameImage(*b));
}

} // namespace

// This Appearance is the type with darkAqua, while in the member functions below the same name has
// all, light and dark. Anything but darkAqua becomes light, and the result is never all.
Slot matchAppearance(Appearance appearance) {
    return appearance == Appearance::darkAqua ? Slot::dark : Slot::light;
}

std::shared_ptr<ItemCustomizationPopoverSession>
ItemCustomizationPopoverSession::create(Executor& mainExecutor, std::string itemName, bool supportsCustomLabel,
                                        ItemCustomizationPopoverActions actions) {
    // The session has to be owned by a shared_ptr, because refresh and startOperation use
    // weak_from_this. Without such an owner the weak pointer is empty, and runOperation would
    // return without reaching finishOperation.
    return std::shared_ptr<ItemCustomizationPopoverSession>(new ItemCustomizationPopoverSession(
        mainExecutor, std::move(itemName), supportsCustomLabel, std::move(actions)));
}

ItemCustomizationPopoverSession::ItemCustomizationPopoverSession(Executor& mainExecutor, std::string itemName,
                                                                 bool supportsCustomLabel,
                                                                 ItemCustomizationPopoverActions actions)
    : mainExecutor_(mainExecutor), itemName_(std::move(itemName)), supportsCustomLabel_(supportsCustomLabel),
      actions_(std::move(actions)) {
    // Reads the member, since the parameter has been moved from. Going past the setters keeps the
    // loaded label and name from being written straight back to the store.
    if (actions_.loadCustomLabel) {
        customLabel_.setSilently(actions_.loadCustomLabel());
    }
    if (actions_.loadCustomName) {
        customName_.setSilently(actions_.loadCustomName().value_or(""));
    }
    refresh();
}

ItemCustomizationPopoverSession::~ItemCustomizationPopoverSession() {
    // A started operation holds the session strongly, so this is for a task that has not locked
    // its weak pointer yet.
    if (operationTask_) {
        operationTask_->cancel();
    }
}

void ItemCustomizationPopoverSession::setCustomLabel(std::optional<FolderLabelColor> label) {
    // Copied before the new value is stored, so the comparison below sees the old label. The new
    // one is published in any case, but it is passed on just when it differs, the item supports
    // labels, no reload is under way and the popover is not dismissed.
    const std::optional<FolderLabelColor> previous = customLabel_.get();
    customLabel_.set(label);
    if (label != previous && supportsCustomLabel_ && !isApplyingPersistentState_ && !isDismissed_.get() &&
        actions_.setCustomLabel) {
        actions_.setCustomLabel(label);
    }
}

void ItemCustomizationPopoverSession::setSelectedAppearance(Appearance appearance) {
    selectedAppearance_.set(appearance);
    // The reference, scale, preview and failure fields all describe the selected appearance, so
    // they have to be derived again. A running operation keeps the appearance it was started with.
    refresh();
}

void ItemCustomizationPopoverSession::setCustomName(std::string name) {
    // Stores a copy, because the name is moved into the callback below.
    customName_.set(name);
    if (isApplyingPersistentState_ || !actions_.setCustomName) {
        return;
    }
    // An empty text is passed on as no custom name, the counterpart of the loaders' value_or(""):
    // an absent name shows as an empty field and an emptied field becomes an absent name.
    actions_.setCustomName(name.empty() ? std::nullopt : std::optional<std::string>(std::move(name)));
}

void ItemCustomizationPopoverSession::clearCustomName() {
    if (!customName_.get().empty()) {
        setCustomName({});
    }
}

void ItemCustomizationPopoverSession::setArrow(PopoverArrowEdge edge, double offset) {
    arrowEdge_.set(edge);
    arrowOffset_.set(offset);
}

std::optional<CustomIconAssetReference> ItemCustomizationPopoverSession::reference(Appearance appearance) const {
    return actions_.referenceForAppearance ? actions_.referenceForAppearance(appearance) : std::nullopt;
}

// The sources are asked in order and the first one present decides: a preview callback is final
// even when it answers empty. After that, empty means no icon is configured, while failed means a
// reference is stored but no image came back for it.
ItemCustomizationIconPreview ItemCustomizationPopoverSession::iconPreview(Appearance appearance) const {
    if (actions_.iconPreviewForAppearance) {
        return actions_.iconPreviewForAppearance(appearance);
    }
    if (actions_.imageForAppearance) {
        if (std::optional<Image> image = actions_.imageForAppearance(appearance)) {
            return ItemCustomizationIconPreview::ready(std::move(*image));
        }
    }
    const std::optional<CustomIconAssetReference> stored = reference(appearance);
    if (!stored) {
        return ItemCustomizationIconPreview::empty();
    }
    Loggers::items.error("Could not load the %{public}s custom icon %{public}s for %{public}s", logName(appearance),
                         stored->id.uuidString(), itemName_);
    return ItemCustomizationIconPreview::failed("The configured custom icon could not be loaded.");
}

void ItemCustomizationPopoverSession::refresh() {
    using Kind = ItemCustomizationIconPreview::Kind;
    const Appearance selected = selectedAppearance_.get();
    selectedIconReference_.set(reference(selected));
    existingIconSquircleScale_.set(actions_.existingIconSquircleScaleForAppearance &&
                                   actions_.existingIconSquircleScaleForAppearance(selected));
    // Just the reads made for the selected appearance's preview are tracked; the callbacks asked
    // further down are not.
    auto [preview, watch] =
        withObservationTracking([&] { return iconPreview(selected); },
                                [this] {
                                    // Told before the new value is stored: the refresh runs in a later turn.
                                    mainExecutor_.post([weak = weak_from_this()] {
                                        // The session may be gone by the time this turn runs; the
                                        // weak pointer then yields nothing and the refresh is
                                        // dropped.
                                        if (const std::shared_ptr<ItemCustomizationPopoverSession> self = weak.lock()) {
                                            self->refresh();
                                        }
                                    });
                                });
    // The handle is kept while a rendering is pending, since its result arrives without a call
    // into this session. In any other state an earlier handle is replaced by an empty one.
    renderingWatch_ = preview.kind == Kind::rendering ? std::move(watch) : ObservationHandle();
    const ItemCustomizationIconPreview all = selected == Appearance::all ? preview : iconPreview(Appearance::all);
    hasAllAppearancesImage_.set(all.kind != Kind::empty);
    // A failed or still rendering icon counts as an image too, so clearSelectedImage can remove a
    // configured icon that does not load.
    hasSelectedImage_.set(preview.kind != Kind::empty);
    bool anyImage = hasAllAppearancesImage_.get() || hasSelectedImage_.get();
    for (const Slot slot : kSlots) {
        if (anyImage) {
            break;
        }
        // Asks just for appearances not looked at yet: with light selected, all and light are
        // known and dark remains; with all selected, light and dark remain. The loop ends at the
        // first image found.
        if (slot != Appearance::all && slot != selected) {
            anyImage = reference(slot).has_value() || iconPreview(slot).kind != Kind::empty;
        }
    }
    hasAnyCustomImage_.set(anyImage);

    std::optional<Image> image;
    if (preview.kind == Kind::ready) {
        image = preview.image;
    }
    // refresh runs often with nothing changed; the comparison keeps an unchanged picture from
    // being published again.
    if (!sameImage(customImage_.get(), image)) {
        customImage_.setAlwaysNotify(std::move(image));
    }
    isRendering_.set(preview.kind == Kind::rendering);
    renderingFailureMessage_.set(preview.kind == Kind::failed ? std::optional<std::string>(preview.message)
                                                              : std::nullopt);
}

// A stored custom icon carries its own scale flag, which wins over the flag of the item's existing
// icon.
bool ItemCustomizationPopoverSession::squircleScale() const {
    if (const std::optional<CustomIconAssetReference>& stored = selectedIconReference_.get()) {
        return stored->squircleScale;
    }
    return existingIconSquircleScale_.get();
}

// An asset in the icon format cannot be scaled, and neither can any icon while an operation runs
// or after dismissal.
bool ItemCustomizationPopoverSession::canChangeSquircleScale() const {
    const std::optional<CustomIconAssetReference>& stored = selectedIconReference_.get();
    if ((stored && stored->format == CustomIconAssetFormat::icon) || isWorking_.get()) {
        return false;
    }
    return !isDismissed_.get();
}

void ItemCustomizationPopoverSession::setSquircleScale(bool scale) {
    if (!canChangeSquircleScale() || scale == squircleScale()) {
        return;
    }
    if (actions_.setSquircleScale) {
        actions_.setSquircleScale(scale, selectedAppearance_.get());
    }
    // Reads the scale back through the callbacks, so the published value is what the store holds
    // and not what was asked for.
    refresh();
}

std::vector<std::string> ItemCustomizationPopoverSession::allowedContentTypes() const {
    std::vector<std::string> types{std::string(platform::ContentType::png), std::string(platform::ContentType::icns)};
    // Asked on each call and not cached, so the answer may change while the popover is open.
    // isSupportedIconFile must accept the same three kinds.
    if (actions_.supportsIconComposer && actions_.supportsIconComposer()) {
        types.emplace_back(platform::ContentType::iconComposerIcon);
    }
    return types;
}

bool ItemCustomizationPopoverSession::isSupportedIconFile(const Url& url) const {
    if (!url.isFileURL()) {
        return false;
    }
    // Lowercasing makes the check ignore case: Logo.PNG passes as png.
    const std::string extension = lowercased(url.pathExtension());
    if (extension == "png" || extension == "icns") {
        return true;
    }
    return extension == "icon" && actions_.supportsIconComposer && actions_.supportsIconComposer();
}

void ItemCustomizationPopoverSession::presentFileImporter() {
    if (!isWorking_.get()) {
        isFileImporterPresented_.set(true);
    }
}

void ItemCustomizationPopoverSession::handleFileImporterResult(Expected<std::vector<Url>, Error> result) {
    // Cleared first, because shouldDeferDismissal reads this flag and the owner may ask it from
    // the notification at the end.
    isFileImporterPresented_.set(false);
    if (!isDismissed_.get()) {
        if (!result) {
            Loggers::items.error("The custom icon importer failed for %{public}s: %{public}@", itemName_,
                                 result.error());
            failureMessage_.set("Zelmar could not read the selected image. " + result.error().localizedDescription());
        } else if (result->empty()) {
            Loggers::items.error("The image chooser returned no selected file.");
            failureMessage_.set("The image chooser returned no selected file.");
        } else {
            // Takes the first file and ignores further ones. The import sets isWorking_, so
            // dismissal stays deferred after the chooser has closed.
            beginImport(result->front());
        }
    }
    transientPresentationEnded();
}

void ItemCustomizationPopoverSession::handleFileImporterCancellation() {
    isFileImporterPresented_.set(false);
    transientPresentationEnded();
}

// Returns whether the drop was taken. It is refused without a log while the chooser, an operation
// or a failure message is up; otherwise it must be exactly one supported file, so two PNG files
// are refused.
bool ItemCustomizationPopoverSession::handleDroppedURLs(const std::vector<Url>& urls) {
    if (isDismissed_.get() || shouldDeferDismissal()) {
        return false;
    }
    if (urls.size() == 1 && isSupportedIconFile(urls.front())) {
        beginImport(urls.front());
        return true;
    }
    Loggers::items.error(
        "Rejected custom-icon drop for %{public}s: expected one currently supported icon file, received %{public}s",
        itemName_, urlList(urls));
    return false;
}

void ItemCustomizationPopoverSession::beginImport(const Url& url) {
    if (isDismissed_.get() || isWorking_.get()) {
        return;
    }
    // Files from the chooser arrive here unchecked, whereas handleDroppedURLs has tested its file
    // already.
    if (!isSupportedIconFile(url)) {
        Loggers::items.error(
            "Rejected custom-icon selection for %{public}s: %{public}s is not a currently supported icon file",
            itemName_, url.path());
        failureMessage_.set("The selected icon format is not currently supported. Please choose a PNG image or ICNS "
                            "file, or try again when a compatible copy of Icon Composer is available in Zelmar Vek.");
        return;
    }
    startOperation(Operation::import, url, selectedAppearance_.get());
}

void ItemCustomizationPopoverSession::clearSelectedImage() {
    if (!hasSelectedImage_.get() || isWorking_.get() || isDismissed_.get()) {
        return;
    }
    startOperation(Operation::clear, std::nullopt, selectedAppearance_.get());
}

void ItemCustomizationPopoverSession::startOperation(Operation operation, std::optional<Url> file,
                                                     Appearance appearance) {
    // Set before the task is spawned. beginImport and clearSelectedImage return early while it is
    // set, so operationTask_ stands for one operation at a time.
    isWorking_.set(true);
    operationTask_ = spawn(mainExecutor_, runOperation(weak_from_this(), operation, std::move(file), appearance));
}

// Takes its arguments by value, so they live in the coroutine and stay valid across the suspension
// points.
Task<void> ItemCustomizationPopoverSession::runOperation(std::weak_ptr<ItemCustomizationPopoverSession> weak,
                                                         Operation operation, std::optional<Url> file,
                                                         Appearance appearance) {
    // Once running, the task keeps the session until it ends.
    const std::shared_ptr<ItemCustomizationPopoverSession> self = weak.lock();
    if (!self) {
        co_return;
    }
    // Starts out as cancelled, so a task cancelled before its first step is reported as a
    // cancellation and not as a failure. A missing callback counts as success.
    Expected<void, Error> outcome = unexpected(Error::cancelled());
    if (!currentTaskIsCancelled()) {
        const ItemCustomizationPopoverActions& actions = self->actions_;
        if (operation == Operation::import && actions.importImage) {
            outcome = co_await actions.importImage(*file, appearance);
        } else if (operation == Operation::clear && actions.clearImage) {
            outcome = co_await actions.clearImage(appearance);
        } else {
            outcome = Expected<void, Error>();
        }
    }
    self->finishOperation(operation, file, appearance, outcome);
}

void ItemCustomizationPopoverSession::finishOperation(Operation operation, const std::optional<Url>& file,
                                                      Appearance appearance, const Expected<void, Error>& outcome) {
    // Success rereads the store, a cancellation is just logged, and a real failure leaves a
    // message for the user.
    if (outcome) {
        refresh();
    } else if (isCancellation(outcome.error())) {
        if (operation == Operation::import) {
            Loggers::items.notice("Cancelled custom icon import for %{public}s", itemName_);
        } else {
            Loggers::items.notice("Cancelled custom icon removal for %{public}s", itemName_);
        }
    } else if (operation == Operation::import) {
        Loggers::items.error("Could not import %{public}s as the %{public}s custom icon for %{public}s: %{public}@",
                             file->path(), logName(appearance), itemName_, outcome.error());
        failureMessage_.set("Zelmar could not use the selected image. " + outcome.error().localizedDescription());
    } else {
        Loggers::items.error("Could not clear the %{public}s custom icon for %{public}s: %{public}@",
                             logName(appearance), itemName_, outcome.error());
        failureMessage_.set("Zelmar could not remove the custom image. Please try again.");
    }
    // The order matters: the failure message is set while isWorking_ still defers dismissal, and
    // the mark is cleared before the owner is told. After a success shouldDeferDismissal therefore
    // answers false; after a failure the message holds dismissal back until dismissFailureMessage.
    isWorking_.set(false);
    operationTask_.reset();
    transientPresentationEnded();
}

void ItemCustomizationPopoverSession::dismissFailureMessage() {
    failureMessage_.set(std::nullopt);
    transientPresentationEnded();
}

bool ItemCustomizationPopoverSession::shouldDeferDismissal() const {
    return isFileImporterPresented_.get() || isWorking_.get() || failureMessage_.get().has_value();
}

void ItemCustomizationPopoverSession::dismiss() {
    if (isDismissed_.get()) {
        return;
    }
    // Set before the callback, so a nested call to dismiss returns at once and the callback runs
    // once. Cancelling is a request: a started operation still ends through finishOperation.
    isDismissed_.set(true);
    if (operationTask_) {
        operationTask_->cancel();
    }
    if (actions_.dismiss) {
        actions_.dismiss();
    }
}

void ItemCustomizationPopoverSession::reloadPersistentState() {
    // While this is set the two setters publish without writing back, so values just read from the
    // store do not return to it as edits. It is cleared after the last setter has run.
    isApplyingPersistentState_ = true;
    setCustomLabel(actions_.loadCustomLabel ? actions_.loadCustomLabel() : std::nullopt);
    std::string stored = actions_.loadCustomName ? actions_.loadCustomName().value_or("") : std::string();
    if (stored != customName_.get()) {
        setCustomName(std::move(stored));
    }
    refresh();
    isApplyingPersistentState_ = false;
}

void ItemCustomizationPopoverSession::transientPresentationEnded() {
    if (onTransientPresentationEnded) {
        // Calls a copy, so the handler may replace or clear onTransientPresentationEnded without
        // destroying the function that is running.
        const std::function<void()> ended = onTransientPresentationEnded;
        ended();
    }
}

} // namespace zelmar
