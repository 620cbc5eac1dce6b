#pragma once

// Stored-form checks against expected files: a record is read from its stored form, with the log
// lines reading writes, and written again. The outcome is kept as a property list,
//
//   {"stored": the written form, "log": [lines]}   or   {"error": the reading error, "log": [lines]}
//
// ("log" only when reading wrote something), so an expected file records the exact bytes each
// record writes, the order of its keys included (PlistValue equality ignores key order; the XML
// text does not). `expectMatchesExpectedFile` compares outcomes with such a file case by case, then
// as a whole, byte for byte.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "foundation/coding/keyed_decoder.h"
#include "foundation/coding/keyed_encoder.h"
#include "foundation/logging/log_sink.h"
#include "foundation/plist/binary_plist.h"
#include "foundation/plist/property_list.h"
#include "foundation/plist/xml_plist.h"

namespace zelmar::test_support {

// FNV-1a: a short, stable name for a long written form.
inline std::string storedFormDigest(std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char byte : bytes) {
        hash = (hash ^ static_cast<unsigned char>(byte)) * 1099511628211ull;
    }
    return fmt::format("{:016x}", hash);
}

template <typename Record> PlistValue storedFormOutcome(const PlistValue& stored) {
    PlistValue outcome = PlistValue::dictionary();
    LogCapture capture;
    try {
        const PlistValue written = encodePlist(decodePlist<Record>(stored));
        const Bytes binary = plist::writeBinaryPlist(written).value();
        outcome.set("binary", PlistValue(storedFormDigest(
                                  std::string_view(reinterpret_cast<const char*>(binary.data()), binary.size()))));
        outcome.set("stored", written);
    } catch (const DecodingError& error) {
        outcome.set("error", PlistValue(error.description()));
    }
    if (const auto lines = capture.lines(); !lines.empty()) {
        PlistValue log = PlistValue::array();
        for (const std::string& line : lines) {
            log.append(PlistValue(line));
        }
        outcome.set("log", std::move(log));
    }
    return outcome;
}

// The outcome with its written form replaced by a digest of its XML text, for the many variants
// of one record.
inline PlistValue digested(PlistValue outcome) {
    if (const PlistValue* stored = outcome.find("stored")) {
        const std::string digest = storedFormDigest(plist::writeXmlPlist(*stored));
        outcome.asDictionary()->erase("stored");
        outcome.set("stored digest", PlistValue(digest));
    }
    return outcome;
}

// A value of another kind than `value`, one that no field of that kind reads.
inline PlistValue valueOfAnotherKind(const PlistValue& value) {
    switch (value.kind()) {
    case PlistKind::boolean:
        return PlistValue("yes");
    case PlistKind::integer:
    case PlistKind::real:
        return PlistValue("many");
    case PlistKind::string:
        return PlistValue(std::int64_t{17});
    case PlistKind::array:
        return PlistValue("list");
    case PlistKind::dictionary:
        return PlistValue::array({PlistValue("dictionary")});
    case PlistKind::date:
    case PlistKind::data:
        break;
    }
    return PlistValue(false);
}

// Adds the outcome of each record of the `records` dictionary under its name.
template <typename Record>
void addRecordOutcomes(PlistValue& outcomes, const PlistValue& records, const std::string& prefix = {}) {
    for (const auto& [name, record] : *records.asDictionary()) {
        outcomes.set(prefix + name, storedFormOutcome<Record>(record));
    }
}

// Adds, for each field of `record`, the digested outcomes of the record with that field damaged
// alone and left out alone.
template <typename Record>
void addSingleFieldOutcomes(PlistValue& outcomes, const std::string& name, const PlistValue& record) {
    for (const auto& [key, value] : *record.asDictionary()) {
        PlistValue damaged = record;
        damaged.set(key, valueOfAnotherKind(value));
        outcomes.set(name + ", " + key + " damaged", digested(storedFormOutcome<Record>(damaged)));
        PlistValue without = record;
        without.asDictionary()->erase(key);
        outcomes.set(name + ", " + key + " absent", digested(storedFormOutcome<Record>(without)));
    }
}

inline PlistValue readPropertyListFile(const std::filesystem::path& path) {
    auto read = readPlistFile(path);
    if (!read) {
        ADD_FAILURE() << "cannot read " << path << ": " << read.error().description;
        return PlistValue::dictionary();
    }
    return std::move(*read);
}

inline void expectMatchesExpectedFile(const PlistValue& outcomes, const std::filesystem::path& path) {
    const PlistValue expected = readPropertyListFile(path);
    ASSERT_TRUE(expected.isDictionary() && outcomes.isDictionary());
    EXPECT_EQ(expected.asDictionary()->keys(), outcomes.asDictionary()->keys());
    for (const auto& [name, outcome] : *outcomes.asDictionary()) {
        SCOPED_TRACE(name);
        const PlistValue* expectedOutcome = expected.find(name);
        ASSERT_NE(expectedOutcome, nullptr);
        EXPECT_EQ(plist::writeXmlPlist(*expectedOutcome), plist::writeXmlPlist(outcome));
    }
    std::ifstream file(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(text == plist::writeXmlPlist(outcomes)) << "the written forms differ from " << path;
}

} // namespace zelmar::test_support
