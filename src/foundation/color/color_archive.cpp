/*
 * Writes a colour as a keyed archive in a binary property list and reads one back. archiveColor
 * turns the four components into one text and places it in an object table whose entries refer to
 * each other by position. unarchiveColor walks the same path backwards: top entry, root object,
 * class record, colour space, component text. Each step is checked before the next one uses it,
 * and a step that fails ends the read with a coderReadCorrupt error that names what was wrong.
 */
#include "foundation/color/color.h"

#include "foundation/plist/property_list.h"

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

// The archive is shaped as the system's keyed archives, so that stored colours read like the ones
// on a Mac:
//   {"$version": 100000, "$archiver": "NSKeyedArchiver", "$top": {"root": UID 1},
//    "$objects": ["$null",
//                 {"$class": UID 2, "NSColorSpace": 1, "NSRGB": <"r g b a" NUL>},
//                 {"$classname": "NSColor", "$classes": ["NSColor", "NSObject"]}]}
// A UID is written as {"CF$UID": n}, the spelling XML property lists use for it. The components
// are the shortest decimal texts that read back to the same doubles, so archives round-trip
// exactly and equal colours give equal bytes.

namespace zelmar {

namespace {

constexpr std::int64_t kArchiveVersion = 100000;
constexpr std::string_view kArchiver = "NSKeyedArchiver";
constexpr std::string_view kColorClass = "NSColor";
constexpr std::int64_t kRGBColorSpace = 1;
constexpr std::int64_t kDeviceRGBColorSpace = 2;

// The index is a position in the "$objects" array, counted from 0, where "$null" sits.
PlistValue uid(std::int64_t index) {
    return PlistValue::dictionary({{"CF$UID", index}});
}

// Without a precision argument, to_chars writes the shortest text that reads back to the same
// double. That is at most 24 characters, so 32 are enough. It adds no NUL, so result.ptr is what
// marks the end of the text.
std::string componentText(double value) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

Error corrupt(std::string_view reason) {
    return Error::cocoa(CocoaError::coderReadCorrupt,
                        "The colour archive could not be read: " + std::string(reason) + ".");
}

// The object a UID names, or nullptr when the value is no UID or names no object.
const PlistValue* resolveUID(const PlistValue* reference, const PlistArray& objects) {
    // Taking nullptr here lets callers pass the result of find() straight in and test once, after
    // the lookup.
    if (reference == nullptr) {
        return nullptr;
    }
    const PlistValue* index = reference->find("CF$UID");
    // A reference has "CF$UID" as its sole key. A dictionary that carries it among other keys is
    // treated as an ordinary object, not as a reference.
    if (index == nullptr || reference->asDictionary()->size() != 1) {
        return nullptr;
    }
    auto position = index->asUInt64();
    if (!position || *position >= objects.size()) {
        return nullptr;
    }
    // The pointer leads into the caller's array, so it is valid only while the property list that
    // holds the array lives. References are followed one step: if the entry found is itself a UID,
    // it is returned as it stands.
    return &objects[*position];
}

bool isRGBColorSpace(const PlistValue* space) {
    if (space == nullptr) {
        return false;
    }
    // A value that gives no integer becomes 0, which matches neither accepted space. Space 2 is
    // accepted on reading, though archiveColor writes 1.
    const std::int64_t number = space->asInt64().value_or(0);
    return number == kRGBColorSpace || number == kDeviceRGBColorSpace;
}

// Reads three or four numbers separated by spaces; with three, alpha becomes 1, so "0.2 0.4 0.6"
// gives an opaque colour. Components need to be finite but are not clamped to the range 0 to 1.
Expected<Color, Error> parseComponents(const Bytes& text) {
    std::string_view view(reinterpret_cast<const char*>(text.data()), text.size());
    // The stored text ends in a NUL, which from_chars would reject as the start of another number.
    while (!view.empty() && view.back() == '\0') {
        view.remove_suffix(1);
    }
    std::vector<double> components;
    while (!view.empty()) {
        // from_chars does not skip leading spaces, so they are removed here, one per pass.
        if (view.front() == ' ') {
            view.remove_prefix(1);
            continue;
        }
        double value = 0;
        auto [end, status] = std::from_chars(view.data(), view.data() + view.size(), value);
        // from_chars also accepts "inf" and "nan", hence the separate finite test. The size is
        // tested before the push, so a fifth number fails here and the vector never holds more
        // than four.
        if (status != std::errc{} || !std::isfinite(value) || components.size() == 4) {
            return unexpected(corrupt("the colour components are not four finite numbers"));
        }
        components.push_back(value);
        view.remove_prefix(static_cast<std::size_t>(end - view.data()));
    }
    // Empty data, or data made of NULs and spaces alone, skips the parsing and ends here with no
    // components.
    if (components.size() < 3) {
        return unexpected(corrupt("the colour components are incomplete"));
    }
    return Color{components[0], components[1], components[2], components.size() == 4 ? components[3] : 1.0};
}

} // namespace

Expected<Bytes, Error> archiveColor(const Color& color) {
    // Checked before any text is made, because to_chars would write "inf" or "nan" without an
    // error and parseComponents would later refuse the archive.
    for (double component : {color.red, color.green, color.blue, color.alpha}) {
        if (!std::isfinite(component)) {
            return unexpected(Error::cocoa(CocoaError::coderInvalidValue,
                                           "A colour with a component that is not finite cannot be archived."));
        }
    }
    std::string components = componentText(color.red) + ' ' + componentText(color.green) + ' ' +
                             componentText(color.blue) + ' ' + componentText(color.alpha);
    Bytes rgb = bytesFromString(components);
    // The NUL belongs to the stored form; parseComponents strips it again.
    rgb.push_back(0);
    // The order of "$objects" is part of the format: uid(1) must find the colour and uid(2) its
    // class record. An entry inserted before them shifts both numbers.
    PlistValue archive = PlistValue::dictionary({
        {"$version", kArchiveVersion},
        {"$archiver", kArchiver},
        {"$top", PlistValue::dictionary({{"root", uid(1)}})},
        {"$objects",
         PlistValue::array({
             "$null",
             PlistValue::dictionary({{"$class", uid(2)}, {"NSColorSpace", kRGBColorSpace}, {"NSRGB", std::move(rgb)}}),
             PlistValue::dictionary(
                 {{"$classname", kColorClass}, {"$classes", PlistValue::array({kColorClass, "NSObject"})}}),
         })},
    });
    return writePlist(archive, PlistFormat::binary);
}

Expected<Color, Error> unarchiveColor(std::span<const std::uint8_t> archive) {
    if (archive.empty()) {
        return unexpected(corrupt("the archive is empty"));
    }
    auto plist = readPlist(archive);
    if (!plist) {
        // Whatever error readPlist gave is replaced, so callers see the same code for each kind of
        // unreadable archive.
        return unexpected(corrupt("it is not a property list"));
    }
    const PlistValue* archiver = plist->find("$archiver");
    const PlistValue* objectsValue = plist->find("$objects");
    const PlistValue* top = plist->find("$top");
    if (archiver == nullptr || archiver->asString() == nullptr || *archiver->asString() != kArchiver ||
        objectsValue == nullptr || !objectsValue->isArray() || top == nullptr) {
        return unexpected(corrupt("it is not a keyed archive"));
    }
    // From here on, references and pointers lead into plist, which has to stay in scope until the
    // components are parsed.
    const PlistArray& objects = *objectsValue->asArray();
    const PlistValue* root = resolveUID(top->find("root"), objects);
    if (root == nullptr || !root->isDictionary()) {
        return unexpected(corrupt("the archive has no root object"));
    }
    const PlistValue* classInfo = resolveUID(root->find("$class"), objects);
    const PlistValue* className = classInfo != nullptr ? classInfo->find("$classname") : nullptr;
    // The class is checked before the colour keys, so an archive of some other object is reported
    // as not a colour rather than as a colour in the wrong space.
    if (className == nullptr || className->asString() == nullptr || *className->asString() != kColorClass) {
        return unexpected(corrupt("the root object is not a colour"));
    }
    const PlistValue* rgb = root->find("NSRGB");
    if (!isRGBColorSpace(root->find("NSColorSpace")) || rgb == nullptr || !rgb->isData()) {
        return unexpected(corrupt("the colour is not an RGB colour"));
    }
    return parseComponents(*rgb->asData());
}

} // namespace zelmar
