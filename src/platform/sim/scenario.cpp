/*
 * Turns scenario JSON into a `Scenario`, checking every member name against a list and each
 * value's type on the way. `Scenario::parse` builds the value tree, and `readScenario` walks it
 * from the root, handing each section to a reader with the path that leads there. A reader starts
 * from a default-made struct and overwrites what the JSON gives, so members left out keep their
 * defaults. The first problem throws a `ScenarioError`, which `parse` catches and returns as an
 * `Error`; no half-read scenario gets out.
 */
#include "platform/sim/scenario.h"

#include "platform/sim/input/world_keyboard.h"
#include "platform/sim/system/permissions/world_permissions.h"

#include "foundation/json.h"

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <limits>

namespace zelmar::platform::sim {

namespace {

// The limit for one entry of the window list, not for the whole scenario. The error text in
// `readWindow` spells the number out, so change both together.
constexpr std::uint32_t kMostScenarioWindows = 100'000;
// In seconds, so one hour. It bounds the Dock menu's latency, the accessibility latency and the
// capture time, and each of their error texts repeats it.
constexpr double kLongestScenarioLatency = 3600;

// A scenario error: the member's path and what is wrong with it.
struct ScenarioError {
    // Written from the root, as in `$.windows[2].frame[0]`.
    std::string path;
    // The rest of a sentence that begins with the path, such as "is not a list"; `makeError` joins
    // them with a space.
    std::string problem;
};

Error makeError(const ScenarioError& failure) {
    return Error::cocoa(CocoaError::propertyListReadCorrupt, "Scenario member " + failure.path + " " + failure.problem);
}

// Indexes count from 0: `$.windows` and 2 give `$.windows[2]`.
std::string elementPath(const std::string& path, std::size_t index) {
    return path + "[" + std::to_string(index) + "]";
}

// The reference points into `value`, which must outlive its use.
const PlistArray& arrayOf(const PlistValue& value, const std::string& path) {
    if (const PlistArray* array = value.asArray()) {
        return *array;
    }
    throw ScenarioError{path, "is not a list"};
}

// The target's type picks the branch at compile time, and with it the JSON type that is accepted.
// A member of a new type needs a branch of its own here.
template <typename T> T convert(const PlistValue& value, const std::string& path) {
    if constexpr (std::is_same_v<T, bool>) {
        if (const std::optional<bool> boolean = value.asBool()) {
            return *boolean;
        }
        throw ScenarioError{path, "is not a Boolean"};
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (const std::string* text = value.asString()) {
            return *text;
        }
        throw ScenarioError{path, "is not a text"};
    } else if constexpr (std::is_same_v<T, double>) {
        if (const std::optional<double> number = value.asNumber()) {
            return *number;
        }
        throw ScenarioError{path, "is not a number"};
    } else if constexpr (std::is_same_v<T, std::uint32_t>) {
        const std::optional<std::uint64_t> number = value.asUInt64();
        // Tested before the cast, which would otherwise wrap: 4294967296 would become 0.
        if (number && *number <= std::numeric_limits<std::uint32_t>::max()) {
            return static_cast<std::uint32_t>(*number);
        }
        throw ScenarioError{path, "is not a 32-bit unsigned integer"};
    } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
        std::vector<std::string> list;
        const PlistArray& array = arrayOf(value, path);
        for (std::size_t index = 0; index < array.size(); ++index) {
            // Each element gets its own path, so a number in second place is reported as
            // `$.running[1]` and not as a fault of the whole list.
            list.push_back(convert<std::string>(array[index], elementPath(path, index)));
        }
        return list;
    }
}

// Reads one JSON object, refusing members it was not asked about.
class ObjectReader {
public:
    // `known` is used in the constructor and not kept. A new member therefore has to be added to
    // the caller's list as well as read, or scenarios that use it are refused.
    ObjectReader(const PlistValue& object, std::string path, std::initializer_list<std::string_view> known)
        : path_(std::move(path)) {
        object_ = object.asDictionary();
        if (object_ == nullptr) {
            throw ScenarioError{path_, "is not an object"};
        }
        for (const auto& [key, value] : *object_) {
            // A misspelt member stops the reading here; otherwise it would be ignored and the
            // default used without a word.
            if (std::find(known.begin(), known.end(), key) == known.end()) {
                throw ScenarioError{path_ + "." + key, "is not known"};
            }
        }
    }

    const PlistValue* find(std::string_view key) const { return object_->find(key); }
    std::string path(std::string_view key) const { return path_ + "." + std::string(key); }

    // Leaves `target` alone when the member is absent, which is how the defaults survive. A member
    // that is present with the wrong type throws.
    template <typename T> void read(std::string_view key, T& target) const {
        if (const PlistValue* value = find(key)) {
            target = convert<T>(*value, path(key));
        }
    }
    // Chosen over the overload above for optional targets, so that `convert` is asked for the
    // inner type. An absent member leaves the optional as it was.
    template <typename T> void read(std::string_view key, std::optional<T>& target) const {
        if (const PlistValue* value = find(key)) {
            target = convert<T>(*value, path(key));
        }
    }

    // A value given by its name, such as an enumeration's case.
    template <typename T, typename FromName>
    void readNamed(std::string_view key, T& target, FromName fromName, const char* problem) const {
        // Optional, to tell an absent name from an empty one: the first keeps the default, while
        // the second goes to `fromName` like any other text.
        std::optional<std::string> name;
        read(key, name);
        if (!name) {
            return;
        }
        const std::optional<T> value = fromName(*name);
        if (!value) {
            // `problem` comes from the caller because only the caller knows which names `fromName`
            // takes; the two must be kept in step.
            throw ScenarioError{path(key), problem};
        }
        target = *value;
    }

private:
    // Borrowed from the value given to the constructor, so the parsed tree must outlive the
    // reader.
    const PlistDictionary* object_ = nullptr;
    std::string path_;
};

// Takes `[x, y, width, height]`. The origin may be negative, but both sizes must be above 0:
// `[-800, 0, 800, 600]` is read and `[0, 0, 800, 0]` is refused.
Rect readRect(const PlistValue& value, const std::string& path) {
    const PlistArray& array = arrayOf(value, path);
    // Must come before the loop, which reads indexes 0 to 3 without looking at the size.
    if (array.size() != 4) {
        throw ScenarioError{path, "is not a list of x, y, width and height"};
    }
    double numbers[4];
    for (std::size_t index = 0; index < 4; ++index) {
        numbers[index] = convert<double>(array[index], elementPath(path, index));
    }
    if (numbers[2] <= 0 || numbers[3] <= 0) {
        throw ScenarioError{path, "has no area"};
    }
    return Rect(numbers[0], numbers[1], numbers[2], numbers[3]);
}

OSVersion readVersion(const std::string& text, const std::string& path) {
    OSVersion version;
    // `sscanf` returns how many numbers it filled in: "26.6" gives 2 and leaves `patch` as it was,
    // "26" gives 1 and is refused.
    if (std::sscanf(text.c_str(), "%d.%d.%d", &version.major, &version.minor, &version.patch) < 2) {
        throw ScenarioError{path, "is not a version such as 26.6"};
    }
    return version;
}

ScenarioDisplay readDisplay(const PlistValue& value, const std::string& path) {
    const ObjectReader reader(
        value, path,
        {"id", "name", "frame", "scale", "builtIn", "vendor", "model", "serial", "uuid", "physicalWidthMM"});
    ScenarioDisplay display;
    reader.read("id", display.id);
    // Judges the value after the read, so an id left out is held to the same rule through its
    // default.
    if (display.id == 0) {
        throw ScenarioError{reader.path("id"), "must be a display number above 0"};
    }
    reader.read("name", display.name);
    // Looked up by hand because a display must have a frame: `read` would pass over a missing one
    // in silence.
    const PlistValue* frame = reader.find("frame");
    if (frame == nullptr) {
        throw ScenarioError{reader.path("frame"), "is missing"};
    }
    display.frame = readRect(*frame, reader.path("frame"));
    reader.read("scale", display.scale);
    reader.read("builtIn", display.builtIn);
    reader.read("vendor", display.vendor);
    reader.read("model", display.model);
    reader.read("serial", display.serial);
    reader.read("uuid", display.uuid);
    reader.read("physicalWidthMM", display.physicalWidthMM);
    return display;
}

// Names match exactly, including case. An unknown one gives nothing, which `readNamed` turns into
// the error; a new case also belongs in the text that `readDockMenu` passes.
std::optional<ScenarioDockStopItem> stopItemFromName(std::string_view name) {
    if (name == "enabled") {
        return ScenarioDockStopItem::enabled;
    }
    if (name == "missing") {
        return ScenarioDockStopItem::missing;
    }
    if (name == "disabled") {
        return ScenarioDockStopItem::disabled;
    }
    if (name == "twice") {
        return ScenarioDockStopItem::twice;
    }
    return std::nullopt;
}

ScenarioDockMenu readDockMenu(const PlistValue& value, const std::string& path) {
    const ObjectReader reader(value, path, {"latency", "opens", "helper", "stopItem"});
    ScenarioDockMenu menu;
    reader.read("latency", menu.latency);
    // Written as a negated range so that a NaN, which fails every comparison, is refused too. Both
    // ends, 0 and 3600, are allowed.
    if (!(menu.latency >= 0 && menu.latency <= kLongestScenarioLatency)) {
        throw ScenarioError{reader.path("latency"), "is not a number of seconds from 0 to 3600"};
    }
    reader.read("opens", menu.opens);
    reader.read("helper", menu.helper);
    reader.readNamed("stopItem", menu.stopItem, stopItemFromName, "is not enabled, missing, disabled or twice");
    return menu;
}

ScenarioDock readDock(const PlistValue& value, const std::string& path) {
    const ObjectReader reader(
        value, path,
        {"display", "orientation", "tilesize", "magnification", "largesize", "autohide", "persistentApps", "menu"});
    ScenarioDock dock;
    reader.read("display", dock.display);
    reader.readNamed("orientation", dock.orientation, dockEdgeFromName, "is not bottom, left or right");
    reader.read("tilesize", dock.tileSize);
    reader.read("magnification", dock.magnification);
    reader.read("largesize", dock.largeSize);
    reader.read("autohide", dock.autoHide);
    reader.read("persistentApps", dock.persistentApps);
    // Without a `menu` member the default menu of `ScenarioDock` stays; with one, the menu is
    // built afresh, so members it leaves out come from `ScenarioDockMenu`'s defaults.
    if (const PlistValue* menu = reader.find("menu")) {
        dock.menu = readDockMenu(*menu, reader.path("menu"));
    }
    return dock;
}

ScenarioAppearance readAppearance(const PlistValue& value, const std::string& path) {
    const ObjectReader reader(value, path, {"dark", "accentColor", "reduceTransparency", "reduceMotion"});
    ScenarioAppearance appearance;
    reader.read("dark", appearance.dark);
    // `accentColorFromName` decides which names count, so this list of names is not repeated in
    // the error text.
    reader.readNamed("accentColor", appearance.accentColor, accentColorFromName, "is not an accent colour name");
    reader.read("reduceTransparency", appearance.reduceTransparency);
    reader.read("reduceMotion", appearance.reduceMotion);
    return appearance;
}

std::optional<ScenarioWindowStyle> windowStyleFromName(std::string_view name) {
    if (name == "standard") {
        return ScenarioWindowStyle::standard;
    }
    if (name == "utility") {
        return ScenarioWindowStyle::utility;
    }
    if (name == "borderless") {
        return ScenarioWindowStyle::borderless;
    }
    return std::nullopt;
}

// "#RRGGBB".
std::optional<std::uint32_t> colorFromText(std::string_view text) {
    // Exactly seven characters: the three-digit short form and a form with alpha are refused.
    if (text.size() != 7 || text.front() != '#') {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (const char digit : text.substr(1)) {
        // Digits of either case are taken; any other character gives -1, which ends the reading.
        const int nibble = digit >= '0' && digit <= '9'   ? digit - '0'
                           : digit >= 'a' && digit <= 'f' ? digit - 'a' + 10
                           : digit >= 'A' && digit <= 'F' ? digit - 'A' + 10
                                                          : -1;
        if (nibble < 0) {
            return std::nullopt;
        }
        // The first digit ends up highest: "#FFF6C8" grows through 0xF, 0xFF and 0xFFF to
        // 0xFFF6C8. Six digits fill 24 bits, so nothing is shifted out.
        value = value << 4 | static_cast<std::uint32_t>(nibble);
    }
    return value;
}

// Refuses what could name a folder or lead out of one: an empty name, "." and "..", and anything
// with a slash. "notes.png" passes, "../notes.png" does not.
bool isPlainFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

ScenarioWindow readWindow(const PlistValue& value, const std::string& path) {
    const ObjectReader reader(value, path,
                              {"app", "frame", "title", "color", "picture", "style", "subrole", "minimized", "count"});
    ScenarioWindow window;
    reader.read("app", window.application);
    // An application given as an empty text is reported as missing too.
    if (window.application.empty()) {
        throw ScenarioError{reader.path("app"), "is missing"};
    }
    const PlistValue* frame = reader.find("frame");
    if (frame == nullptr) {
        throw ScenarioError{reader.path("frame"), "is missing"};
    }
    window.frame = readRect(*frame, reader.path("frame"));
    reader.read("title", window.title);
    reader.readNamed("color", window.color, colorFromText, "is not a colour such as #FFF6C8");
    reader.read("picture", window.picture);
    // Checked only when a picture is given; a window may go without one.
    if (window.picture && !isPlainFileName(*window.picture)) {
        throw ScenarioError{reader.path("picture"), "is not a file name in the application's resources"};
    }
    reader.readNamed("style", window.style, windowStyleFromName, "is not standard, utility or borderless");
    reader.read("subrole", window.subrole);
    reader.read("minimized", window.minimized);
    reader.read("count", window.count);
    // Both ends are checked after the read: 1 and 100000 pass, 0 and 100001 are refused.
    if (window.count == 0 || window.count > kMostScenarioWindows) {
        throw ScenarioError{reader.path("count"), "is not a number of windows from 1 to 100000"};
    }
    return window;
}

// The keys are application identifiers, not fixed names, so the outer object is walked directly;
// each answer inside it goes through an `ObjectReader`, which does refuse unknown members.
std::vector<ScenarioAccessibility> readAccessibility(const PlistValue& value, const std::string& path) {
    const PlistDictionary* applications = value.asDictionary();
    if (applications == nullptr) {
        throw ScenarioError{path, "is not an object"};
    }
    std::vector<ScenarioAccessibility> answers;
    for (const auto& [identifier, answer] : *applications) {
        // The identifier becomes part of the path, so an error names the application it belongs
        // to.
        const ObjectReader reader(answer, path + "." + identifier.str(), {"latency", "hung"});
        ScenarioAccessibility accessibility{identifier.str()};
        reader.read("latency", accessibility.latency);
        if (!(accessibility.latency >= 0 && accessibility.latency <= kLongestScenarioLatency)) {
            throw ScenarioError{reader.path("latency"), "is not a number of seconds from 0 to 3600"};
        }
        reader.read("hung", accessibility.hung);
        answers.push_back(std::move(accessibility));
    }
    return answers;
}

ScenarioKeyboard readKeyboard(const PlistValue& value, const std::string& path) {
    const ObjectReader reader(value, path, {"layout", "type"});
    ScenarioKeyboard keyboard;
    reader.read("layout", keyboard.layout);
    // Asked of `WorldKeyboard`, so a scenario cannot name a layout that the simulated keyboard
    // lacks. The error text lists the names by hand and has to follow that list.
    const std::vector<std::string> layouts = WorldKeyboard::layoutNames();
    if (std::find(layouts.begin(), layouts.end(), keyboard.layout) == layouts.end()) {
        throw ScenarioError{reader.path("layout"), "is not US, AZERTY or Dvorak"};
    }
    // Read at 32 bits and narrowed after the check: read straight into 8 bits, 256 would turn into
    // 0. Without the member, the default type stays.
    std::optional<std::uint32_t> type;
    reader.read("type", type);
    if (type) {
        if (*type > 255) {
            throw ScenarioError{reader.path("type"), "is not a keyboard type from 0 to 255"};
        }
        keyboard.type = static_cast<std::uint8_t>(*type);
    }
    return keyboard;
}

// A missing member gives an empty list, just as `[]` does. `readOne` gets each element with its
// indexed path and throws for a bad one, which ends the whole reading.
template <typename T, typename ReadOne>
std::vector<T> readList(const ObjectReader& reader, std::string_view key, ReadOne readOne) {
    std::vector<T> list;
    const PlistValue* value = reader.find(key);
    if (value == nullptr) {
        return list;
    }
    const PlistArray& array = arrayOf(*value, reader.path(key));
    for (std::size_t index = 0; index < array.size(); ++index) {
        list.push_back(readOne(array[index], elementPath(reader.path(key), index)));
    }
    return list;
}

Scenario readScenario(const PlistValue& root) {
    // "$" stands for the root, and every path in an error starts with it.
    const ObjectReader reader(root, "$",
                              {"user", "osVersion", "appearance", "displays", "applications", "running", "background",
                               "frontmost", "dock", "trash", "volumes", "preferences", "windows", "accessibility",
                               "permissions", "keyboard", "screenshots"});
    Scenario scenario;
    reader.read("user", scenario.userName);
    // The test for an empty name has to come first, because `front` must not be called on an empty
    // string.
    if (scenario.userName.empty() || scenario.userName.find('/') != std::string::npos ||
        scenario.userName.front() == '.') {
        throw ScenarioError{reader.path("user"), "is not a valid user name"};
    }
    std::optional<std::string> version;
    reader.read("osVersion", version);
    // Read as text first, since the version has to be taken apart; when absent, the scenario's
    // default version stays.
    if (version) {
        scenario.osVersion = readVersion(*version, reader.path("osVersion"));
    }
    if (const PlistValue* appearance = reader.find("appearance")) {
        scenario.appearance = readAppearance(*appearance, reader.path("appearance"));
    }
    scenario.displays = readList<ScenarioDisplay>(reader, "displays", readDisplay);
    scenario.applications =
        readList<ScenarioApplication>(reader, "applications", [](const PlistValue& value, const std::string& path) {
            const ObjectReader item(value, path, {"fixture", "path"});
            ScenarioApplication application;
            item.read("fixture", application.fixture);
            item.read("path", application.path);
            if (application.fixture.empty() || application.path.empty()) {
                // Names the entry and not a member, since either of the two may be the one left
                // out or empty.
                throw ScenarioError{path, "needs a fixture and a path"};
            }
            return application;
        });
    reader.read("running", scenario.running);
    reader.read("background", scenario.background);
    reader.read("frontmost", scenario.frontmost);
    if (const PlistValue* dock = reader.find("dock")) {
        scenario.dock = readDock(*dock, reader.path("dock"));
    }
    reader.read("trash", scenario.trash);
    reader.read("volumes", scenario.volumes);
    if (const PlistValue* preferences = reader.find("preferences")) {
        const PlistDictionary* domains = preferences->asDictionary();
        if (domains == nullptr) {
            throw ScenarioError{reader.path("preferences"), "is not an object"};
        }
        // Domain names are free, so they are checked by their form and not against a list.
        for (const auto& [domain, values] : *domains) {
            const std::string path = reader.path("preferences") + "." + domain;
            // As with the user name, the empty test guards `front`. A slash or a leading dot is
            // refused.
            if (domain.empty() || domain.str().front() == '.' || domain.str().find('/') != std::string::npos) {
                throw ScenarioError{path, "is not a preference domain name"};
            }
            const PlistDictionary* dictionary = values.asDictionary();
            if (dictionary == nullptr) {
                throw ScenarioError{path, "is not an object"};
            }
            // The settings inside a domain are handed on without a look at their names or types.
            scenario.preferences.emplace_back(domain, *dictionary);
        }
    }
    scenario.windows = readList<ScenarioWindow>(reader, "windows", readWindow);
    if (const PlistValue* accessibility = reader.find("accessibility")) {
        scenario.accessibility = readAccessibility(*accessibility, reader.path("accessibility"));
    }
    if (const PlistValue* permissions = reader.find("permissions")) {
        const PlistDictionary* states = permissions->asDictionary();
        if (states == nullptr) {
            throw ScenarioError{reader.path("permissions"), "is not an object"};
        }
        for (const auto& [name, state] : *states) {
            const std::string path = reader.path("permissions") + "." + name;
            // The lookup serves only as a check here: the scenario keeps the permission's name as
            // text, and its state likewise.
            if (!permissionNamed(name.str())) {
                throw ScenarioError{path, "is not accessibility, screenRecording, listenEvent or automation"};
            }
            // Converted before the state is looked up, so a Boolean here is reported as not being
            // a text.
            std::string text = convert<std::string>(state, path);
            if (!permissionStateNamed(text)) {
                throw ScenarioError{path, "is not granted, denied or notDetermined"};
            }
            scenario.permissions.emplace_back(name.str(), std::move(text));
        }
    }
    if (const PlistValue* keyboard = reader.find("keyboard")) {
        scenario.keyboard = readKeyboard(*keyboard, reader.path("keyboard"));
    }
    if (const PlistValue* screenshots = reader.find("screenshots")) {
        // A reader of its own, so that errors carry the path `$.screenshots.captureSeconds` and
        // unknown members of the section are refused.
        const ObjectReader section(*screenshots, reader.path("screenshots"), {"captureSeconds"});
        section.read("captureSeconds", scenario.screenshots.captureSeconds);
        // The same negated range as for the latencies, so a NaN fails here as well.
        if (!(scenario.screenshots.captureSeconds >= 0 &&
              scenario.screenshots.captureSeconds <= kLongestScenarioLatency)) {
            throw ScenarioError{section.path("captureSeconds"), "is not a number of seconds from 0 to 3600"};
        }
    }
    return scenario;
}

} // namespace

// Text that is not JSON comes back with the parser's own error; JSON that breaks a scenario rule
// comes back with one that names the member.
Expected<Scenario, Error> Scenario::parse(std::string_view json) {
    Expected<PlistValue, Error> root = parseJson(json);
    if (!root) {
        return unexpected(std::move(root).error());
    }
    try {
        // `root` stays alive through this call, as the readers hold pointers into it.
        return readScenario(*root);
    } catch (const ScenarioError& failure) {
        return unexpected(makeError(failure));
    }
}

// Parses the built-in text by the same rules as any other scenario, so a stricter rule has to be
// matched in that text.
Scenario defaultScenario() {
    Expected<Scenario, Error> scenario = Scenario::parse(defaultScenarioText());
    if (!scenario) {
        std::fprintf(stderr, "The built-in scenario is broken: %s\n", scenario.error().description.c_str());
        // The text is part of the program and no caller could put it right, so the process ends
        // here with the reason on standard error.
        std::abort();
    }
    // The dereferenced result is an lvalue, so without the move the whole scenario would be
    // copied.
    return std::move(*scenario);
}

} // namespace zelmar::platform::sim
