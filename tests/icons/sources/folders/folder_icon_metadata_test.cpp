/*
 * Checks how a folder's icon metadata is read and how its failures are logged. The error log is
 * tried alone with made-up dates, the Finder formats are parsed from byte strings, and the reader
 * fixture then runs the whole path over real extended attributes in a simulated world's folder.
 * Repeated failures depend on earlier calls, since the log remembers folder, attribute and dates.
 */
#include "icons/sources/folders/metadata/folder_icon_metadata.h"

#include "icons/sources/folders/folder_label_colors.h"

#include "foundation/logging/log_sink.h"

#include "support/icons/folder_metadata_reader.h"
#include "support/sim/sim_world_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/xattr.h>

namespace zelmar {
namespace {

using Dates = FolderIconMetadataErrorLog::ModificationDates;

Bytes bytes(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// A log over dates the test sets per path; a path without dates fails to read them.
struct DatedLog {
    std::map<std::string, Dates> dates;
    std::shared_ptr<FolderIconMetadataErrorLog> log =
        std::make_shared<FolderIconMetadataErrorLog>([this](const Url& url) -> Expected<Dates, Error> {
            const auto found = dates.find(url.standardized().path());
            if (found == dates.end()) {
                return unexpected(Error::posix(EACCES));
            }
            return found->second;
        });

    // The error is the same on each call, so answers can differ just by path, attribute and dates.
    bool shouldLog(const std::string& path, const std::string& attribute = kFolderSymbolAttribute) {
        return log->metadataError(Error::posix(EIO), Url::fileURL(path, DirectoryHint::isDirectory), attribute)
            .shouldLog;
    }
};

Dates at(std::int64_t seconds) {
    return Dates{platform::FileTime{seconds, 0}, platform::FileTime{seconds, 5}};
}

TEST(FolderIconMetadataErrorLogTest, AFailureIsLoggedOncePerFolderAttributeAndDates) {
    DatedLog dated;
    dated.dates["/A"] = at(1);
    EXPECT_TRUE(dated.shouldLog("/A"));
    EXPECT_FALSE(dated.shouldLog("/A"));
    // "/B/../A/." standardizes to "/A", both in the log's key and in the date lookup above.
    EXPECT_FALSE(dated.shouldLog("/B/../A/.")) << "paths are compared standardized";
    EXPECT_TRUE(dated.shouldLog("/A", kIconResourceForkAttribute)) << "another attribute";
    dated.dates["/A"].attributes = platform::FileTime{9, 0};
    EXPECT_TRUE(dated.shouldLog("/A")) << "the folder's attributes changed";
    // Restores the dates of the very first failure. The log keeps several keys per folder, so
    // going back to old dates is not a new failure.
    dated.dates["/A"] = at(1);
    EXPECT_FALSE(dated.shouldLog("/A")) << "the older key is still remembered";
}

TEST(FolderIconMetadataErrorLogTest, FoldersWithoutDatesAreAlwaysLoggedAndAnUnreadableDateIsLoggedToo) {
    LogCapture logs;
    DatedLog dated;
    // Its dates can be read but are empty. With nothing to show whether the folder has changed, a
    // repeat cannot be recognised.
    dated.dates["/Undated"] = Dates{};
    EXPECT_TRUE(dated.shouldLog("/Undated"));
    EXPECT_TRUE(dated.shouldLog("/Undated"));
    EXPECT_TRUE(dated.shouldLog("/Unreadable"));
    EXPECT_TRUE(dated.shouldLog("/Unreadable"));
    // Counts the extra line about the dates themselves, one for each of the two failures at
    // /Unreadable; /Undated must not add any.
    int lines = 0;
    for (const std::string& message : logs.messages()) {
        lines += message.starts_with("Could not read folder modification dates at /Unreadable while reporting "
                                     "attribute com.apple.icon.folder#S failure")
                     ? 1
                     : 0;
    }
    EXPECT_EQ(lines, 2);
}

TEST(FolderIconMetadataErrorLogTest, TheOldestOf1024FailuresIsForgottenFirst) {
    DatedLog dated;
    for (int number = 0; number <= 1024; ++number) {
        dated.dates["/F" + std::to_string(number)] = at(number);
    }
    // Fills all 1024 places. From here each new failure takes the place of the oldest, and a
    // repeat does not move its entry, so the order is that of first logging and not of last use.
    for (int number = 0; number < 1024; ++number) {
        ASSERT_TRUE(dated.shouldLog("/F" + std::to_string(number)));
    }
    EXPECT_FALSE(dated.shouldLog("/F0")) << "a repeat keeps its place";
    EXPECT_TRUE(dated.shouldLog("/F1024")) << "the 1025th overwrites the first";
    EXPECT_TRUE(dated.shouldLog("/F0")) << "the first was forgotten, and now overwrites the second";
    // F0 took the place of F1, so F1 is new again and takes that of F2. F3 is now the oldest one
    // left.
    EXPECT_TRUE(dated.shouldLog("/F1")) << "overwritten by the first, and now overwrites the third";
    EXPECT_FALSE(dated.shouldLog("/F3"));
}

TEST(FinderMetadataFormatsTest, FinderInformationGivesTheCustomIconFlagAndTheLabel) {
    struct Case {
        Bytes bytes;
        bool valid;
        bool customIcon;
        std::int64_t label;
    };
    // Ten bytes are the shortest valid input, because the flags are read from bytes 8 and 9; nine
    // bytes or none must fail.
    Bytes ten(10, 0);
    Bytes flagged(32, 0);
    flagged[8] = 0x04;
    // The label occupies the three bits of mask 0x0E, so 0x0C shifted right by one gives 6.
    flagged[9] = 0x0C; // label 6
    // The opposite pattern: every bit is set except 0x04 in byte 8 and 0x0E in byte 9, so a
    // neighbouring bit read by mistake would show up as a custom icon or a label.
    Bytes otherBits(32, 0xFF);
    otherBits[8] = 0xFB;
    otherBits[9] = 0xF1; // label bits clear
    const Case cases[] = {{ten, true, false, 0},
                          {Bytes(9, 0xFF), false, false, 0},
                          {Bytes(), false, false, 0},
                          {flagged, true, true, 6},
                          {otherBits, true, false, 0}};
    for (const Case& c : cases) {
        Expected<FinderInfo, Error> info = parseFinderInfo(c.bytes, "/F");
        ASSERT_EQ(info.has_value(), c.valid) << c.bytes.size();
        if (c.valid) {
            EXPECT_EQ(info->hasCustomIcon, c.customIcon) << c.bytes.size();
            EXPECT_EQ(info->labelNumber, c.label) << c.bytes.size();
        } else {
            EXPECT_TRUE(info.error().is(ErrorDomain::cocoa, 259));
            EXPECT_EQ(info.error().description,
                      "Finder information contains only " + std::to_string(c.bytes.size()) + " bytes");
        }
    }
}

TEST(FinderMetadataFormatsTest, TheFolderSymbolIsTrimmedJsonWithOptionalMembers) {
    struct Case {
        std::string json;
        bool valid;
        FinderFolderSymbol symbol;
    };
    // A member of the wrong type or of blanks alone counts as absent, while broken JSON, a value
    // that is not an object and bytes that are not UTF-8 fail the whole parse. In the raw string,
    // \n is a JSON escape: the parser turns it into a line break, which is then trimmed.
    const Case cases[] = {
        {R"({"sym":"  star.fill\n","emoji":"🍎"})", true, {"star.fill", "🍎"}},
        {R"({"sym":"   "})", true, {std::nullopt, std::nullopt}},
        {R"({"emoji":"🍎","other":3})", true, {std::nullopt, "🍎"}},
        {R"({"sym":7})", true, {std::nullopt, std::nullopt}},
        {R"({"sym":)", false, {}},
        {R"(["sym"])", false, {}},
        {"\xff\xfe", false, {}},
    };
    for (const Case& c : cases) {
        Expected<FinderFolderSymbol, Error> symbol = parseFinderFolderSymbol(bytes(c.json));
        ASSERT_EQ(symbol.has_value(), c.valid) << c.json;
        if (c.valid) {
            EXPECT_EQ(*symbol, c.symbol) << c.json;
        }
    }
}

TEST(FinderMetadataFormatsTest, CustomLabelsUseTheFinderNumbersAndTheFixedColours) {
    struct Case {
        FolderLabelColor label;
        std::int64_t number;
        int red, green, blue;
    };
    // The Finder's numbers do not follow the order of the colours, so each pair is checked in both
    // directions, label to number and number to label.
    const Case cases[] = {{FolderLabelColor::red, 6, 255, 76, 73},     {FolderLabelColor::orange, 7, 255, 149, 64},
                          {FolderLabelColor::yellow, 5, 255, 209, 61}, {FolderLabelColor::green, 2, 3, 225, 88},
                          {FolderLabelColor::blue, 4, 54, 149, 255},   {FolderLabelColor::purple, 3, 231, 50, 255},
                          {FolderLabelColor::gray, 1, 127, 127, 133}};
    FolderIconMetadata folder;
    folder.isDirectory = true;
    for (const Case& c : cases) {
        const FolderIconMetadata labelled = folder.applyingCustomLabel(c.label);
        EXPECT_EQ(labelled.labelNumber, c.number);
        EXPECT_EQ(folderLabelForFinderNumber(c.number), c.label);
        const Color expected{c.red / 255.0, c.green / 255.0, c.blue / 255.0, 1};
        EXPECT_EQ(labelled.effectiveLabelColor(), expected) << c.number;
    }
    // Applications and volumes come back unchanged, since a custom label applies to neither.
    FolderIconMetadata application = folder;
    application.isApplication = true;
    EXPECT_EQ(application.applyingCustomLabel(FolderLabelColor::red), application);
    FolderIconMetadata volume = folder;
    volume.isVolume = true;
    EXPECT_EQ(volume.applyingCustomLabel(FolderLabelColor::red), volume);
    FolderIconMetadata oddLabel = folder;
    oddLabel.labelNumber = 9;
    oddLabel.labelColor = Color{0.5, 0.5, 0.5, 1};
    EXPECT_EQ(oddLabel.effectiveLabelColor(), oddLabel.labelColor) << "beyond 7, the colour as read";
}

class FolderIconMetadataReaderTest : public platform::sim::SimWorldTest {
protected:
    void SetUp() override {
        // The base set-up comes first, because the reader and the folder's path below need its
        // host and world.
        SimWorldTest::SetUp();
        reader = test_support::folderMetadataReader(host);
        std::filesystem::create_directories(folder());
        // A trial attribute shows whether the file system supports them. Skipping in SetUp also
        // keeps the test body from running.
        if (::setxattr(folder().c_str(), "user.probe", "1", 1, 0) != 0) {
            GTEST_SKIP() << "the test folder's file system keeps no extended attributes";
        }
    }

    std::filesystem::path folder() const { return world->hostPath("/Users/Shared/Folder"); }
    Url url() const { return Url::fileURL(folder().string(), DirectoryHint::isDirectory); }

    void setAttribute(const std::filesystem::path& path, const std::string& name, const Bytes& value) {
        // Linux lets ordinary programs set attributes under the "user." prefix, so each name is
        // stored with it. Flags of 0 create the attribute or replace its value.
        ASSERT_EQ(::setxattr(path.c_str(), ("user." + name).c_str(), value.data(), value.size(), 0), 0);
    }
    // Builds the 32 bytes the parser expects: label 4 is stored as 4 << 1 = 8 in byte 9.
    void setFinderInfo(bool customIcon, std::uint8_t label) {
        Bytes info(32, 0);
        info[8] = customIcon ? 0x04 : 0;
        info[9] = static_cast<std::uint8_t>(label << 1);
        setAttribute(folder(), kFinderInfoAttribute, info);
    }

    Expected<FolderIconMetadata, FolderIconMetadataError> read() const { return reader->read(url()); }

    std::unique_ptr<FolderIconMetadataReader> reader;
};

TEST_F(FolderIconMetadataReaderTest, APlainFolderReadsItsLabelSymbolAndEmoji) {
    // A folder without any of the attributes is no failure: it reads as label 0 with no colour.
    Expected<FolderIconMetadata, FolderIconMetadataError> plain = read();
    ASSERT_TRUE(plain.has_value());
    EXPECT_TRUE(plain->isPlainFolder());
    EXPECT_FALSE(plain->hasCustomIcon);
    EXPECT_EQ(plain->labelNumber, 0);
    EXPECT_FALSE(plain->labelColor);

    setFinderInfo(false, 4);
    setAttribute(folder(), kFolderSymbolAttribute, bytes(R"({"sym":"star","emoji":" 🍎 "})"));
    Expected<FolderIconMetadata, FolderIconMetadataError> decorated = read();
    ASSERT_TRUE(decorated.has_value());
    EXPECT_EQ(decorated->labelNumber, 4);
    EXPECT_EQ(decorated->labelColor, finderLabelColor(FolderLabelColor::blue));
    EXPECT_EQ(decorated->symbolName, "star");
    EXPECT_EQ(decorated->emoji, "🍎");
}

TEST_F(FolderIconMetadataReaderTest, ARealCustomIconWinsOverTheSymbol) {
    // The flag alone says that a custom icon is set, but there is no icon file yet, so the symbol
    // is still the picture to show.
    setFinderInfo(true, 0);
    setAttribute(folder(), kFolderSymbolAttribute, bytes(R"({"sym":"star"})"));
    Expected<FolderIconMetadata, FolderIconMetadataError> withoutFork = read();
    ASSERT_TRUE(withoutFork.has_value());
    EXPECT_TRUE(withoutFork->hasCustomIcon);
    EXPECT_EQ(withoutFork->symbolName, "star") << "no resource fork: the symbol stays";
    EXPECT_FALSE(withoutFork->hasCustomIconImage());

    const std::filesystem::path iconFile = folder() / "Icon\r";
    // The resource fork is kept as an extended attribute of the icon file, so the file must exist
    // first. Its 64 bytes are no picture; a fork with content is enough to drop the symbol.
    std::ofstream(iconFile).put('\0');
    setAttribute(iconFile, "com.apple.ResourceFork", Bytes(64, 1));
    Expected<FolderIconMetadata, FolderIconMetadataError> withFork = read();
    ASSERT_TRUE(withFork.has_value());
    EXPECT_TRUE(withFork->hasCustomIcon);
    EXPECT_FALSE(withFork->symbolName);
    EXPECT_TRUE(withFork->hasCustomIconImage());
}

TEST_F(FolderIconMetadataReaderTest, BadAttributesFailTheReadAndSymbolFailuresAreLoggedOnce) {
    setAttribute(folder(), kFolderSymbolAttribute, bytes("not json"));
    Expected<FolderIconMetadata, FolderIconMetadataError> first = read();
    ASSERT_FALSE(first.has_value());
    EXPECT_TRUE(first.error().shouldLog);
    Expected<FolderIconMetadata, FolderIconMetadataError> again = read();
    ASSERT_FALSE(again.has_value());
    EXPECT_FALSE(again.error().shouldLog) << "the same failure of an unchanged folder";

    // The bad symbol is removed first, so the next failure can come only from the Finder
    // information. Nine bytes are one too few, and as another attribute is at fault, the failure
    // is logged although the folder has already had one.
    ASSERT_EQ(::removexattr(folder().c_str(), ("user." + std::string(kFolderSymbolAttribute)).c_str()), 0);
    setAttribute(folder(), kFinderInfoAttribute, Bytes(9, 0));
    Expected<FolderIconMetadata, FolderIconMetadataError> truncated = read();
    ASSERT_FALSE(truncated.has_value());
    EXPECT_TRUE(truncated.error().underlyingError.is(ErrorDomain::cocoa, 259));
    EXPECT_TRUE(truncated.error().shouldLog);
}

TEST_F(FolderIconMetadataReaderTest, FilesApplicationsAndMissingItems) {
    const std::filesystem::path temporary = folder();
    std::ofstream(temporary / "file.txt") << "text";
    // A plain file is read successfully and marked as no directory; only the item that does not
    // exist, at the end, gives an error.
    Expected<FolderIconMetadata, FolderIconMetadataError> file =
        reader->read(Url::fileURL((temporary / "file.txt").string()));
    ASSERT_TRUE(file.has_value());
    EXPECT_FALSE(file->isDirectory);
    std::filesystem::create_directories(temporary / "App.app" / "Contents");
    std::ofstream(temporary / "App.app" / "Contents" / "Info.plist") << "<plist><dict/></plist>";
    Expected<FolderIconMetadata, FolderIconMetadataError> application =
        reader->read(Url::fileURL((temporary / "App.app").string(), DirectoryHint::isDirectory));
    ASSERT_TRUE(application.has_value());
    EXPECT_TRUE(application->isApplication);
    EXPECT_FALSE(application->isPlainFolder());
    EXPECT_FALSE(reader->read(Url::fileURL((temporary / "gone").string())).has_value());
}

} // namespace
} // namespace zelmar
