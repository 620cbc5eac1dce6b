/*
 * Turns platform drags over an application list into bundle identifiers and hands them to the
 * callback set through setAddBundleIdentifiers. Show and hide events of the list register the
 * destination with the drag sessions and withdraw it. While it is registered, entering and moving
 * run through hover, and a drop through prepareForDragOperation and performDragOperation. All of
 * these ask acceptableBundleIdentifiers afresh, so what the cursor promises and what the drop
 * delivers follow the same checks. They share the targeting flag and the identifiers read from a
 * drag's files, both of which leave() clears.
 */
#include "editor/lists/application_bundle_identifier_drop_destination.h"

#include "editor/lists/application_bundle_urls.h"

#include "platform/files/bundles.h"
#include "platform/qt/qt_screens.h"
#include "platform/qt/ui/qt_drop_receiver.h"
#include "platform/ui/drag_engine.h"

#include "foundation/async/executors/main_thread.h"
#include "foundation/logging/loggers.h"
#include "foundation/text/text.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace zelmar::editor {

namespace {

using platform::DragOperation;
using platform::PasteboardType;

// One item of the type is enough, so a drag that mixes tiles and files counts as carrying both.
bool carriesType(const platform::DraggingInfo& info, std::string_view type) {
    return std::ranges::any_of(info.items, [type](const platform::PasteboardItem& item) { return item.hasType(type); });
}

} // namespace

ApplicationBundleIdentifierDropDestination::ApplicationBundleIdentifierDropDestination(
    QWidget& list, ApplicationDropServices services, std::shared_ptr<platform::Bundles> bundles,
    SecurityScopedResourceAccess access)
    : list_(&list), services_(std::move(services)), bundles_(std::move(bundles)), access_(std::move(access)) {
    ZELMAR_ASSERT_MAIN();
    list.installEventFilter(this);
    // Other applications' drags reach the list as Qt's drop events; the drag engine brings them
    // here like the drags it runs itself.
    // A scrolling list gets its drag events on its viewport.
    auto* scrolling = qobject_cast<QAbstractScrollArea*>(&list);
    // The cast gives null when there are no sessions or they are not the engine itself; no
    // receiver is made then, and Qt's drop events are not forwarded.
    if (auto* engine = dynamic_cast<platform::DragEngine*>(services_.sessions.get())) {
        receiver_ = std::make_unique<platform::qt::QtDropReceiver>(*engine, scrolling ? *scrolling->viewport() : list);
    }
    // A list already on screen sends no Show event for it, so it is registered here; otherwise
    // eventFilter does so when the list appears.
    if (list.isVisible()) {
        stand();
    }
}

ApplicationBundleIdentifierDropDestination::~ApplicationBundleIdentifierDropDestination() {
    // Done before the members go, because it can still call the targeting service and because the
    // registration holds a frame callback and a reference to this object.
    leave();
    if (list_) {
        list_->removeEventFilter(this);
    }
}

void ApplicationBundleIdentifierDropDestination::setAcceptsPaletteAppDrops(bool accepts) {
    if (accepts == acceptsPaletteAppDrops_) {
        return;
    }
    // The types are fixed when the destination registers, so a change while standing means
    // registering anew. registeredTypes_ has to be reset as well: isStanding() reads it, and
    // stand() would return at once. The palette target is kept, since its callback reads the flag
    // each time it is asked.
    endTargeting();
    acceptsPaletteAppDrops_ = accepts;
    if (isStanding()) {
        registration_.reset();
        registeredTypes_.reset();
        stand();
    }
}

Rect ApplicationBundleIdentifierDropDestination::frame() const {
    if (!list_) {
        return {};
    }
    // Worked out from the list's current place on each call, so a moved or resized list needs no
    // new registration.
    return platform::qt::appKitRectFromQt(QRect(list_->mapToGlobal(QPoint(0, 0)), list_->size()));
}

bool ApplicationBundleIdentifierDropDestination::isShownInVisibleWindow() const {
    // Visible only while every widget holding it is shown and its window is on screen.
    return list_ && list_->isVisible();
}

// The conditions of acceptableBundleIdentifiers for a tile, less those that depend on the drag
// itself: the copy mask, the source process and the identifiers carried.
bool ApplicationBundleIdentifierDropDestination::takesPaletteApplicationsNow() const {
    return acceptsPaletteAppDrops_ && isEnabled_ && list_ && list_->isEnabled() && isShownInVisibleWindow();
}

std::vector<std::string>
ApplicationBundleIdentifierDropDestination::acceptableBundleIdentifiers(const platform::DraggingInfo& info) {
    if (!isEnabled_ || !list_ || !list_->isEnabled() || !isShownInVisibleWindow() ||
        (info.sourceOperationMask & DragOperation::copy) == 0) {
        return {};
    }
    // The tile type decides first: a drag carrying both types is judged as a tile drag, and its
    // files are not read.
    const bool isPaletteApplicationDrag = carriesType(info, PasteboardType::applicationBundleIdentifier);
    if (isPaletteApplicationDrag && !acceptsPaletteAppDrops_) {
        return {};
    }
    if (!isPaletteApplicationDrag) {
        return fileBundleIdentifiers(info);
    }
    // Only our own palettes' drags carry a tile's identifier; another process's is not believed.
    if (!info.hasInProcessSource) {
        return {};
    }
    std::vector<std::string> identifiers;
    for (const platform::PasteboardItem& item : info.items) {
        // Trimming only tests for blankness; the string is passed on untrimmed. A blank item is
        // skipped without refusing the rest, so items "com.a" and " " give one identifier.
        std::optional<std::string> identifier = item.string(PasteboardType::applicationBundleIdentifier);
        if (!identifier || trimmingWhitespaceAndNewlines(*identifier).empty()) {
            Loggers::items.error("An application-list drag contains no bundle identifier");
            continue;
        }
        identifiers.push_back(std::move(*identifier));
    }
    return identifiers;
}

std::vector<std::string>
ApplicationBundleIdentifierDropDestination::fileBundleIdentifiers(const platform::DraggingInfo& info) {
    if (!bundles_) {
        return {};
    }
    // Sequence number 0 identifies no drag, so its files are read on each call. For number 7 the
    // first call stores the pair and later ones return the stored identifiers, even an empty list;
    // number 8 misses and replaces it.
    if (info.sequenceNumber != 0 && fileIdentifiers_ && fileIdentifiers_->first == info.sequenceNumber) {
        return fileIdentifiers_->second;
    }
    std::vector<std::string> identifiers = applicationBundleIdentifiers(info.readFileURLs(true), *bundles_, access_);
    if (info.sequenceNumber != 0) {
        fileIdentifiers_ = std::pair(info.sequenceNumber, identifiers);
    }
    return identifiers;
}

// Runs on entering and on each move, so a list that is disabled or hidden in the middle of a drag
// gives up its targeting at the next move.
platform::DragOperationMask ApplicationBundleIdentifierDropDestination::hover(const platform::DraggingInfo& info) {
    if (acceptableBundleIdentifiers(info).empty()) {
        endTargeting();
        return DragOperation::none;
    }
    isTargeted_ = true;
    if (services_.setTargetingApplicationList) {
        services_.setTargetingApplicationList(true);
    }
    if (services_.restoreDragCursor) {
        services_.restoreDragCursor();
    }
    return DragOperation::copy;
}

platform::DragOperationMask
ApplicationBundleIdentifierDropDestination::draggingEntered(const platform::DraggingInfo& info) {
    return hover(info);
}

std::optional<platform::DragOperationMask>
ApplicationBundleIdentifierDropDestination::draggingUpdated(const platform::DraggingInfo& info) {
    return hover(info);
}

void ApplicationBundleIdentifierDropDestination::draggingExited(const platform::DraggingInfo&) {
    endTargeting();
}

bool ApplicationBundleIdentifierDropDestination::prepareForDragOperation(const platform::DraggingInfo& info) {
    return !acceptableBundleIdentifiers(info).empty();
}

bool ApplicationBundleIdentifierDropDestination::performDragOperation(const platform::DraggingInfo& info) {
    // Taken before the stored identifiers are cleared, so a drop of files can use what was read
    // while hovering. They are cleared even when the drop is refused.
    const std::vector<std::string> identifiers = acceptableBundleIdentifiers(info);
    fileIdentifiers_.reset();
    if (identifiers.empty() || !add_) {
        return false;
    }
    // The list may go while it takes the drop (its host rebuilds it on the write).
    const std::function<bool(const std::vector<std::string>&)> add = add_;
    return add(identifiers);
}

void ApplicationBundleIdentifierDropDestination::concludeDragOperation(const platform::DraggingInfo&) {
    endTargeting();
}

void ApplicationBundleIdentifierDropDestination::endTargeting() {
    // Several paths end here for the same drag, such as a drop followed by its conclusion; the
    // flag makes the service hear false once for a targeting that hover began.
    if (!isTargeted_) {
        return;
    }
    isTargeted_ = false;
    if (services_.setTargetingApplicationList) {
        services_.setTargetingApplicationList(false);
    }
}

void ApplicationBundleIdentifierDropDestination::stand() {
    if (!services_.sessions || !list_ || isStanding()) {
        return;
    }
    std::vector<std::string> types;
    if (acceptsPaletteAppDrops_) {
        types.emplace_back(PasteboardType::applicationBundleIdentifier);
    }
    types.emplace_back(PasteboardType::fileURL);
    platform::DragDestinationOptions options;
    options.window = services_.windowNumber ? services_.windowNumber(*list_) : 0;
    options.frame = [this] { return frame(); };
    options.types = types;
    registration_ = services_.sessions->registerDestination(std::move(options), *this);
    // The options were given their own copy of the types, so these can be moved. From here on
    // isStanding() is true and a further Show event changes nothing.
    registeredTypes_ = std::move(types);
    if (services_.standAsPaletteTarget && !paletteTarget_) {
        paletteTarget_ = services_.standAsPaletteTarget([this] { return takesPaletteApplicationsNow(); });
    }
}

void ApplicationBundleIdentifierDropDestination::leave() {
    // The palettes stop seeing the list before the rest is taken down. Resetting registeredTypes_
    // further on is what lets the next Show event register again.
    paletteTarget_.reset();
    endTargeting();
    registration_.reset();
    registeredTypes_.reset();
    fileIdentifiers_.reset();
}

// The filter only watches: the base class returns false, so the list still handles its own show
// and hide events.
bool ApplicationBundleIdentifierDropDestination::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_) {
        if (event->type() == QEvent::Show) {
            stand();
        } else if (event->type() == QEvent::Hide) {
            leave();
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace zelmar::editor
