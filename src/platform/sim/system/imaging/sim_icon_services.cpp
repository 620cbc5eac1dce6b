/*
 * Imitates an Objective-C runtime with a class table, filled at construction and edited by the
 * control calls, and with objects that store what is sent to them. A configuration collects
 * settings, a type icon is initialized with that configuration, a descriptor carries the size, and
 * requestImage merges the three into one drawing for the painter. One mutex guards the table, the
 * painter, the flags and the log of drawings, but not the settings inside the objects. It is not
 * recursive, so methods that go through instanceMethod must not hold it at that point.
 */
#include "platform/sim/system/imaging/sim_icon_services.h"

namespace zelmar::platform::sim {

namespace {

// An object of the simulated runtime: its class and what it was told.
struct SimIconObject final : PrivateIconObject {
    // The class name is the object's only tie to the class table. It is looked up again at each
    // message, so removing a class or method also affects objects made earlier.
    explicit SimIconObject(std::string className) : className(std::move(className)) {}

    std::string className;
    // A configuration's settings, a type icon's type, a descriptor's size.
    FolderArtworkDrawing settings;
    // Set only by initWithType:iconConfiguration:, and null otherwise, which requestImage takes as
    // nothing to draw. It is shared, not copied, so settings sent to the configuration after the
    // type icon was made still show in later requests.
    std::shared_ptr<SimIconObject> configuration;
};

// Gives null both for a null reference and for an object of another implementation, so callers
// need one test for the two. The result shares ownership with the reference passed in.
std::shared_ptr<SimIconObject> simObject(const PrivateIconObjectRef& object) {
    return std::dynamic_pointer_cast<SimIconObject>(object);
}

// Null means either that the argument is missing or that it holds another type; nothing is
// converted, so an integer does not pass for a double. The pointer leads into the vector and is
// valid only as long as that is unchanged.
template <typename T> const T* argument(const std::vector<PrivateIconArgument>& arguments, std::size_t index) {
    return index < arguments.size() ? std::get_if<T>(&arguments[index]) : nullptr;
}

// Applies an initializer's arguments; false when they are not what the initializer takes.
bool applyInitializer(SimIconObject& object, const std::string& selector,
                      const std::vector<PrivateIconArgument>& arguments) {
    if (selector == "init") {
        return arguments.empty();
    }
    if (selector == "initWithURL:") {
        const Url* url = argument<Url>(arguments, 0);
        object.settings.folderURL = url ? std::optional(*url) : std::nullopt;
        return url != nullptr;
    }
    if (selector == "initWithType:iconConfiguration:") {
        const std::string* type = argument<std::string>(arguments, 0);
        const PrivateIconObjectRef* configuration = argument<PrivateIconObjectRef>(arguments, 1);
        std::shared_ptr<SimIconObject> made = configuration ? simObject(*configuration) : nullptr;
        // The class must match by name, so a descriptor or another type icon is refused as a
        // configuration. The check comes before the first write, which leaves a refused object as
        // it was.
        if (!type || !made || made->className != "ISFolderIconConfiguration") {
            return false;
        }
        object.settings.typeIdentifier = *type;
        object.configuration = std::move(made);
        return true;
    }
    // The size arrives flattened, so two selector parts take three doubles: 32 by 32 points at
    // scale 2 is {32.0, 32.0, 2.0}. Whole numbers passed as integers are refused.
    if (selector == "initWithSize:scale:") {
        const double* width = argument<double>(arguments, 0);
        const double* height = argument<double>(arguments, 1);
        const double* scale = argument<double>(arguments, 2);
        if (!width || !height || !scale) {
            return false;
        }
        object.settings.width = *width;
        object.settings.height = *height;
        object.settings.scale = *scale;
        return true;
    }
    // Being in the class table is not enough: an initializer also needs a branch above, or it
    // fails here.
    return false;
}

} // namespace

// The executor reference may bind to the object's own queue, so ownQueue_ has to be declared
// before completions_ in the class; members are initialized in declaration order.
SimIconServices::SimIconServices(ArtworkPainter painter, Executor* completions)
    : painter_(std::move(painter)),
      ownQueue_(completions ? nullptr : std::make_unique<SerialQueue>("com.apple.iconservices")),
      completions_(completions ? *completions : *ownQueue_) {
    for (const SimIconServicesMethod& method : kSimIconServicesMethods) {
        // The first row that names a class creates its entry, with both flags true; further rows
        // only add methods to it.
        classes_[method.className].methods[method.selector] = method.typeEncoding;
    }
}

SimIconServices::~SimIconServices() = default;

// Only the first call does any work. An empty list means that every path opened, while no list at
// all means that an earlier call already opened the frameworks. Paths without a registered failure
// count as opened.
std::optional<std::vector<PrivateFrameworkFailure>>
SimIconServices::openFrameworks(std::span<const std::string_view> paths) {
    const std::lock_guard lock(mutex_);
    if (opened_) {
        return std::nullopt;
    }
    opened_ = true;
    std::vector<PrivateFrameworkFailure> failures;
    for (const std::string_view path : paths) {
        if (const auto failure = frameworkFailures_.find(std::string(path)); failure != frameworkFailures_.end()) {
            failures.push_back({failure->first, failure->second});
        }
    }
    return failures;
}

// Has three answers: nothing for an absent class, false for a demoted one, true for an ordinary
// one.
std::optional<bool> SimIconServices::lookUpClass(const std::string& className) {
    const std::lock_guard lock(mutex_);
    const auto found = classes_.find(className);
    return found == classes_.end() ? std::nullopt : std::optional(found->second.isObject);
}

// Gives the type encoding for the caller to compare. A missing class and a missing method look the
// same here; lookUpClass tells them apart.
std::optional<std::string> SimIconServices::instanceMethod(const std::string& className, const std::string& selector) {
    const std::lock_guard lock(mutex_);
    const auto found = classes_.find(className);
    if (found == classes_.end()) {
        return std::nullopt;
    }
    const auto method = found->second.methods.find(selector);
    return method == found->second.methods.end() ? std::nullopt : std::optional(method->second);
}

// The method map holds instance methods only, so alloc is kept as a flag and is the one class
// method that can be found.
bool SimIconServices::hasClassMethod(const std::string& className, const std::string& selector) {
    const std::lock_guard lock(mutex_);
    const auto found = classes_.find(className);
    return found != classes_.end() && selector == "alloc" && found->second.hasAlloc;
}

// A demoted class still allocates, since only the alloc flag is consulted.
PrivateIconObjectRef SimIconServices::allocate(const std::string& className) {
    const std::lock_guard lock(mutex_);
    const auto found = classes_.find(className);
    if (found == classes_.end() || !found->second.hasAlloc) {
        return nullptr;
    }
    return std::make_shared<SimIconObject>(className);
}

// Returns the allocated object itself, now filled in, not a new one. The type encoding is not
// compared, so a method with a changed encoding still runs.
PrivateIconObjectRef SimIconServices::initialize(const PrivateIconObjectRef& allocated, const std::string& selector,
                                                 std::vector<PrivateIconArgument> arguments) {
    const std::shared_ptr<SimIconObject> object = simObject(allocated);
    if (!object || !instanceMethod(object->className, selector)) {
        return nullptr;
    }
    {
        // Taken only now because instanceMethod, called above, locks the same mutex and would
        // deadlock under it.
        const std::lock_guard lock(mutex_);
        if (nilInitializers_.contains({object->className, selector})) {
            return nullptr;
        }
    }
    // Runs without the lock, as it touches only the object and the arguments. An object must
    // therefore not be initialized or sent messages on two threads at once.
    return applyInitializer(*object, selector, arguments) ? object : nullptr;
}

bool SimIconServices::respondsTo(const PrivateIconObjectRef& object, const std::string& selector) {
    const std::shared_ptr<SimIconObject> made = simObject(object);
    return made && instanceMethod(made->className, selector).has_value();
}

// A message to a foreign object, or one the class does not have, is dropped without a report;
// respondsTo is the way to find out beforehand.
void SimIconServices::send(const PrivateIconObjectRef& object, const std::string& selector, PrivateIconArgument value) {
    const std::shared_ptr<SimIconObject> made = simObject(object);
    if (!made || !respondsTo(object, selector)) {
        return;
    }
    FolderArtworkDrawing& settings = made->settings;
    // Both the type held and the selector must match, so a bool sent to setEmoji: changes nothing.
    // The pointer declared here stays in scope in the branches below, which lets the emoji branch
    // reuse it.
    if (const std::string* text = std::get_if<std::string>(&value); text && selector == "setSymbolName:") {
        settings.symbolName = *text;
    } else if (text && selector == "setEmoji:") {
        settings.emoji = *text;
    } else if (const bool* empty = std::get_if<bool>(&value); empty && selector == "setFolderEmpty:") {
        settings.folderEmpty = *empty;
    } else if (const std::int64_t* tint = std::get_if<std::int64_t>(&value);
               tint && selector == "setSystemTintColor:") {
        settings.systemTintColor = *tint;
    }
}

// Posts the completion exactly once for each call, with no image when there is nothing to draw, so
// a caller need not handle a request that goes unanswered.
void SimIconServices::requestImage(const PrivateIconObjectRef& typeIcon, const PrivateIconObjectRef& descriptor,
                                   ImageCompletion completion) {
    const std::shared_ptr<SimIconObject> icon = simObject(typeIcon);
    const std::shared_ptr<SimIconObject> size = simObject(descriptor);
    std::optional<FolderArtworkDrawing> drawing;
    if (icon && icon->configuration && size) {
        // Starts from a copy of the configuration's settings and lays the icon's type and the
        // descriptor's size over it. Later messages to the configuration cannot alter this
        // request.
        drawing = icon->configuration->settings;
        drawing->typeIdentifier = icon->settings.typeIdentifier;
        drawing->width = size->settings.width;
        drawing->height = size->settings.height;
        drawing->scale = size->settings.scale;
    }
    // The painter is copied under the lock and called in the posted task without it. A painter set
    // later does not affect requests already posted.
    ArtworkPainter painter;
    {
        const std::lock_guard lock(mutex_);
        if (drawing) {
            drawings_.push_back(*drawing);
            // The painter is set only along with a drawing, which is what makes it valid to
            // dereference the drawing in the task. The drawing is logged even when no image will
            // come of it.
            painter = withoutImage_ ? nullptr : painter_;
        }
    }
    completions_.post([painter = std::move(painter), drawing = std::move(drawing), completion = std::move(completion)] {
        completion(painter ? painter(*drawing) : std::nullopt);
    });
}

// Matters only before the first openFrameworks call, since later ones report no failures. A second
// error for the same path replaces the first.
void SimIconServices::failFramework(std::string path, std::string loaderError) {
    const std::lock_guard lock(mutex_);
    frameworkFailures_[std::move(path)] = std::move(loaderError);
}

// Objects of the class live on but stop responding, because their methods are looked up by class
// name.
void SimIconServices::removeClass(const std::string& className) {
    const std::lock_guard lock(mutex_);
    classes_.erase(className);
}

void SimIconServices::demoteClass(const std::string& className) {
    const std::lock_guard lock(mutex_);
    if (const auto found = classes_.find(className); found != classes_.end()) {
        found->second.isObject = false;
    }
}

void SimIconServices::removeMethod(const std::string& className, const std::string& selector) {
    const std::lock_guard lock(mutex_);
    if (const auto found = classes_.find(className); found != classes_.end()) {
        // alloc lives in the flag, not in the map, so for it the erase below finds nothing.
        if (selector == "alloc") {
            found->second.hasAlloc = false;
        }
        found->second.methods.erase(selector);
    }
}

void SimIconServices::wrongEncoding(const std::string& className, const std::string& selector,
                                    std::string typeEncoding) {
    const std::lock_guard lock(mutex_);
    if (const auto found = classes_.find(className); found != classes_.end()) {
        // Also adds the selector if the class did not have it, which makes respondsTo answer true
        // for it.
        found->second.methods[selector] = std::move(typeEncoding);
    }
}

// The method stays in the table, so instanceMethod still finds it and only initialize gives null.
void SimIconServices::returnNil(const std::string& className, const std::string& selector) {
    const std::lock_guard lock(mutex_);
    nilInitializers_.emplace(className, selector);
}

void SimIconServices::setArtworkPainter(ArtworkPainter painter) {
    const std::lock_guard lock(mutex_);
    painter_ = std::move(painter);
}

void SimIconServices::answerWithoutImage(bool withoutImage) {
    const std::lock_guard lock(mutex_);
    withoutImage_ = withoutImage;
}

bool SimIconServices::frameworksOpened() const {
    const std::lock_guard lock(mutex_);
    return opened_;
}

// Returns a copy made under the lock, so it can be read while further requests arrive.
std::vector<FolderArtworkDrawing> SimIconServices::drawings() const {
    const std::lock_guard lock(mutex_);
    return drawings_;
}

} // namespace zelmar::platform::sim
