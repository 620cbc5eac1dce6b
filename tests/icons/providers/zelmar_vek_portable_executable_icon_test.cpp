/*
 * Builds small Windows executables in memory and checks which icon, if any, comes out of them as
 * an ICO file. The work has three steps, which the ico helper chains: parse the headers, collect
 * the image payloads of one icon group within a size limit, and write the ICO directory and data.
 * The expected sizes follow from the ICO layout of a 6-byte header, 16 bytes per image and then
 * the payloads. Images are filled with one byte value each, so a single byte of the output tells
 * which image was used.
 */
#include "icons/providers/zelmar_vek_portable_executable_icon.h"

#include "support/icons/pe_image_builder.h"

#include "foundation/logging/log_sink.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace zelmar {
namespace {

namespace pe = ZelmarVekPortableExecutableIcon;
using test_support::PEImageBuilder;
using test_support::ResourceNode;
using Bytes = std::vector<std::uint8_t>;

Bytes filled(std::size_t count, std::uint8_t value) {
    return Bytes(count, value);
}

// Little-endian, and at + 3 must be inside the bytes. The top byte is cast before the shift
// because it would otherwise be promoted to a signed int, where a value of 0x80 or more reaches
// the sign bit.
std::uint32_t read32(const Bytes& bytes, std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// The size in the group and the length of the data agree here, so nothing is cut or skipped; tests
// change one thing from this starting point.
PEImageBuilder oneIcon(std::size_t size = 40) {
    PEImageBuilder builder;
    builder.root = PEImageBuilder::iconTree(PEImageBuilder::groupIcon({{1, static_cast<std::uint32_t>(size)}}),
                                            {{1, filled(size, 0xAB)}});
    return builder;
}

// Takes the steps one by one so that a test can choose the limit. A step that fails gives no
// value, and the caller cannot tell which one it was except by the log.
std::optional<Bytes> ico(const Bytes& file, std::int64_t limit = pe::kOutputLimit) {
    const std::optional<pe::Parser> parser = pe::Parser::parse(file);
    if (!parser) {
        return std::nullopt;
    }
    const auto payloads = parser->iconPayloads(limit);
    if (!payloads) {
        return std::nullopt;
    }
    return pe::makeICO(file, payloads->first, payloads->second);
}

TEST(PortableExecutableIconTest, OneImageBecomesAMinimalIcoFile) {
    // Covers both header formats, PE32 and PE32+; the icon must come out the same.
    for (const bool plus : {false, true}) {
        PEImageBuilder builder = oneIcon();
        builder.plus = plus;
        const std::optional<Bytes> file = ico(builder.build());
        ASSERT_TRUE(file) << plus;
        // 6 header bytes, one 16-byte entry and 40 bytes of data make 62.
        ASSERT_EQ(file->size(), 62u);
        EXPECT_EQ((Bytes(file->begin(), file->begin() + 6)), (Bytes{0, 0, 1, 0, 1, 0}));
        // The first entry starts at 6 and holds the data's length at its offset 8 and its position
        // at offset 12. The data follows the single entry, at 6 + 16 = 22.
        EXPECT_EQ(read32(*file, 6 + 8), 40u);
        EXPECT_EQ(read32(*file, 6 + 12), 22u);
        EXPECT_EQ((*file)[22], 0xAB);
        EXPECT_EQ(pe::extractICO(builder.build()), file);
    }
}

TEST(PortableExecutableIconTest, BrokenHeadersGiveNoParser) {
    using Builder = std::function<void(PEImageBuilder&)>;
    using Spoil = std::function<void(Bytes&)>;
    // One way to break an executable: builder changes the description before it is built, spoil
    // changes the finished bytes, and parses is the expected outcome.
    struct Case {
        std::string name;
        Builder builder;
        Spoil spoil;
        bool parses;
    };
    const Builder keep = [](PEImageBuilder&) {};
    const Spoil intact = [](Bytes&) {};
    // Limits are tried from both sides, such as 96 and 97 sections. The resource entry is the
    // third directory, so PE32 needs 96 + 3 * 8 = 120 header bytes and two directories are too
    // few. PE32+ starts its directories 16 bytes later and needs 136, which makes 135 one short.
    const Case cases[] = {
        {"one byte", keep, [](Bytes& file) { file.resize(1); }, false},
        {"no MZ", keep, [](Bytes& file) { file[0] = 'Z'; }, false},
        {"PE offset past the end", keep, [](Bytes& file) { PEImageBuilder::put32(file, 0x3C, 0x7FFFFFF0); }, false},
        {"wrong signature", keep, [](Bytes& file) { file[PEImageBuilder::kPE + 2] = 1; }, false},
        {"no sections", [](PEImageBuilder& b) { b.sectionCount = 0; }, intact, false},
        {"97 sections", [](PEImageBuilder& b) { b.sectionCount = 97; }, intact, false},
        {"96 sections", [](PEImageBuilder& b) { b.sectionCount = 96; }, intact, true},
        {"optional header 119", [](PEImageBuilder& b) { b.optionalHeaderSize = 119; }, intact, false},
        {"optional header 120", [](PEImageBuilder& b) { b.optionalHeaderSize = 120; }, intact, true},
        {"PE32+ optional header 135", [](PEImageBuilder& b) { b.plus = true, b.optionalHeaderSize = 135; }, intact,
         false},
        {"two directories", [](PEImageBuilder& b) { b.rvaCount = 2; }, intact, false},
        {"no resource RVA", [](PEImageBuilder& b) { b.resourceRVA = 0; }, intact, false},
        {"no resource size", [](PEImageBuilder& b) { b.resourceSize = 0; }, intact, false},
        {"resources past the section", [](PEImageBuilder& b) { b.resourceSize = 0x10000; }, intact, false},
        {"truncated in the resources", keep,
         [](Bytes& file) {
             // Calling pop_back on an empty vector is undefined behaviour.
             if (!file.empty()) {
                 file.pop_back();
             }
         },
         false},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so a case differs from a working file only by its own change.
        PEImageBuilder builder = oneIcon();
        c.builder(builder);
        Bytes file = builder.build();
        c.spoil(file);
        EXPECT_EQ(pe::Parser::parse(file).has_value(), c.parses) << c.name;
    }
}

TEST(PortableExecutableIconTest, TheFirstGroupAndLanguageInTableOrderWin) {
    PEImageBuilder builder;
    // The names do not refer to size, as both groups declare 10 bytes: this one lists image 2 and
    // the next lists image 1.
    const Bytes big = PEImageBuilder::groupIcon({{2, 10}});
    const Bytes small = PEImageBuilder::groupIcon({{1, 10}});
    builder.root.children = {
        ResourceNode{3,
                     {ResourceNode{1, {ResourceNode{1033, {}, filled(10, 1)}}, {}},
                      ResourceNode{2, {ResourceNode{1033, {}, filled(10, 2)}}, {}}},
                     {}},
        // Group 5 stands before group 2; group 5's first language (1033) lists image 2.
        ResourceNode{14,
                     {ResourceNode{5, {ResourceNode{1033, {}, big}, ResourceNode{1031, {}, small}}, {}},
                      ResourceNode{2, {ResourceNode{1033, {}, small}}, {}}},
                     {}},
    };
    const std::optional<Bytes> file = ico(builder.build());
    ASSERT_TRUE(file);
    // Image 2 is filled with the value 2. Choosing the lowest group number, or language 1031,
    // would have led to image 1 and a last byte of 1.
    EXPECT_EQ(file->back(), 2);

    // A named group ahead of a numbered one is the one used.
    builder.root.children[1].children.insert(builder.root.children[1].children.begin(),
                                             ResourceNode{std::nullopt, {ResourceNode{1033, {}, small}}, {}});
    EXPECT_EQ(ico(builder.build())->back(), 1);
}

TEST(PortableExecutableIconTest, ImagesAreCutToTheGroupsSizeAndMissingOnesSkipped) {
    PEImageBuilder builder;
    // Image 1 has more data than its group declares and is cut to 4000 bytes. Image 2 has less
    // than declared and keeps its 5000. Image 3 is declared empty, and image 9 has no data at all.
    builder.root = PEImageBuilder::iconTree(PEImageBuilder::groupIcon({{1, 4000}, {2, 6000}, {3, 0}, {9, 100}}),
                                            {{1, filled(5000, 1)}, {2, filled(5000, 2)}, {3, filled(50, 3)}});
    const std::optional<Bytes> file = ico(builder.build());
    ASSERT_TRUE(file);
    // Byte 4 is the low byte of the image count, which must leave out the skipped ones.
    ASSERT_EQ((*file)[4], 2) << "the empty and the missing image are skipped";
    EXPECT_EQ(read32(*file, 6 + 8), 4000u);
    // The second entry starts at 6 + 16 = 22.
    EXPECT_EQ(read32(*file, 22 + 8), 5000u);
    EXPECT_EQ(file->size(), 6u + 32 + 9000);

    // The group lists only image 7, which does not exist. The result is nothing, not an ICO file
    // without images.
    builder.root = PEImageBuilder::iconTree(PEImageBuilder::groupIcon({{7, 10}}), {{1, filled(10, 1)}});
    EXPECT_FALSE(ico(builder.build())) << "every image skipped";
}

TEST(PortableExecutableIconTest, TheOutputLimitIsKeptWithoutPartialIcons) {
    PEImageBuilder builder;
    builder.root = PEImageBuilder::iconTree(PEImageBuilder::groupIcon({{1, 1000}, {2, 1000}, {3, 1000}}),
                                            {{1, filled(1000, 1)}, {2, filled(1000, 2)}, {3, filled(1000, 3)}});
    const Bytes executable = builder.build();
    // The full icon takes 6 + 3 * 16 + 3 * 1000 = 3054 bytes, and a limit of exactly that size is
    // enough.
    EXPECT_EQ(ico(executable, 3054)->size(), 3054u);
    // The 64-bit type is needed for the shift, as 1 << 40 does not fit a 32-bit int.
    EXPECT_EQ(ico(executable, std::int64_t{1} << 40)->size(), 3054u);
    LogCapture logs;
    // Two images take 6 + 2 * 1016 = 2038 bytes and the third would bring that to 3054, one too
    // many. The whole icon is then refused, not shortened to two images.
    EXPECT_FALSE(ico(executable, 3053));
    EXPECT_FALSE(ico(executable, 6));
    // Even the header does not fit, which is reported by a message of its own; a limit of 6 gets
    // past that check and fails at the first image.
    EXPECT_FALSE(ico(executable, 5));
    EXPECT_THAT(logs.messages("items"),
                ::testing::ElementsAre("PE icon exceeds output limit 3053 bytes after 2 images using 2038 bytes, next "
                                       "resource 3 needs 1000 payload bytes plus 16 directory bytes",
                                       "PE icon exceeds output limit 6 bytes after 0 images using 6 bytes, next "
                                       "resource 1 needs 1000 payload bytes plus 16 directory bytes",
                                       "Cannot reconstruct PE icon with output limit 5 bytes, below the 6-byte ICO "
                                       "header"));
}

TEST(PortableExecutableIconTest, DeepAndCyclicResourceTreesEndInNothing) {
    // Three levels below the group entry hold the data: accepted; four: not.
    const Bytes group = PEImageBuilder::groupIcon({{1, 10}});
    auto tree = [&group](int extraLevels) {
        ResourceNode leaf{1033, {}, group};
        for (int level = 0; level < extraLevels; ++level) {
            // Wraps the tree so far in one more table. The braces copy leaf before the assignment
            // replaces it, so it does not end up containing itself.
            leaf = ResourceNode{1, {leaf}, {}};
        }
        PEImageBuilder builder;
        builder.root.children = {ResourceNode{3, {ResourceNode{1, {ResourceNode{1033, {}, filled(10, 1)}}, {}}}, {}},
                                 ResourceNode{14, {ResourceNode{1, {leaf}, {}}}, {}}};
        return builder.build();
    };
    EXPECT_TRUE(ico(tree(2)));
    EXPECT_FALSE(ico(tree(3)));

    // The group's entry points back at the group type's own table (at 80, after the root table at 0,
    // the icon type's at 32 and the icon's at 56; the group's entry is at 96).
    PEImageBuilder builder = oneIcon();
    Bytes file = builder.build();
    // The resources stand at the end of the file, so their start follows from the two sizes.
    const std::size_t resources = file.size() - builder.resources().size();
    // A table takes 16 bytes plus 8 per entry: the group type's table at 80 has its one entry at
    // 96 and ends at 104, where the group's own table begins. The high bit marks an offset to a
    // table. Checking this first makes sure the patch below hits the right word.
    ASSERT_EQ(read32(file, resources + 96 + 4), 0x8000'0000U | 104);
    // From here each step down leads back to the same table and no data is ever reached, so the
    // parser has to stop by itself.
    PEImageBuilder::put32(file, resources + 96 + 4, 0x8000'0000U | 80);
    EXPECT_FALSE(ico(file));
}

} // namespace
} // namespace zelmar
