/*
 * Checks that escaping appends to text already there, unescaped, and leaves quotes and non-ASCII
 * letters as they are.
 */
#include "foundation/text/xml_escaping.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

TEST(XmlEscaping, WritesTheMarkupCharactersAsEntitiesAndTheRestAsItIs) {
    std::string out = "<glob>";
    appendXmlEscaped(out, "/fonts/a&b <c>/\"d\"/é.ttf");
    EXPECT_EQ(out, "<glob>/fonts/a&amp;b &lt;c&gt;/\"d\"/é.ttf");
}

} // namespace
} // namespace zelmar
