/*
 * Checks that a SharedPaletteItem can refer to a list element without copying it and still keep
 * its value when the list changes or is destroyed. Copies share one item until one of them is
 * edited.
 */
#include <gtest/gtest.h>

#include "model/items/shared_palette_item.h"
#include "support/uuids.h"

namespace zelmar {
namespace {

using test_support::uuidNumber;

PaletteItem folderItem(std::uint64_t number, std::string path) {
    PaletteItem item = PaletteItem::makeBareItem(uuidNumber(number), PaletteItemKind(PaletteItemKind::folder));
    item.path = std::move(path);
    return item;
}

TEST(SharedPaletteItem, AnElementOfAListOutlivesTheListAndItsChangesUnchanged) {
    const PaletteItem docs = folderItem(1, "/Users/alex/Docs");
    auto list = std::make_unique<SharedVector<PaletteItem>>(std::vector{docs, folderItem(2, "/Users/alex/Music")});
    const SharedPaletteItem shared = SharedPaletteItem::inList(*list, 0);
    // Comparing addresses, not values, is what shows that nothing was copied.
    EXPECT_EQ(&*shared, &(*list)[0]) << "no copy while the list is unchanged";

    // The edit must give the list its own copy of the element, since the shared holder still needs
    // the old path.
    list->edit(list->begin()).path = "/Elsewhere";
    list->erase(list->begin());
    EXPECT_EQ((*list)[0].path, "/Users/alex/Music");
    list.reset();
    EXPECT_EQ(shared, docs);
}

TEST(SharedPaletteItem, EqualByValueWhateverHoldsTheItemAndAnEditChangesOnlyItsHolder) {
    const SharedVector<PaletteItem> list{folderItem(1, "/Users/alex/Docs")};
    const SharedPaletteItem inList = SharedPaletteItem::inList(list, 0);
    const SharedPaletteItem own(list[0]);
    EXPECT_EQ(inList, own);
    // Equality compares values, while isSameItem asks whether both share one stored item.
    EXPECT_FALSE(inList.isSameItem(own));

    SharedPaletteItem edited = inList;
    EXPECT_TRUE(edited.isSameItem(inList));
    // The edit separates this holder first, so the list and the other holder keep
    // "/Users/alex/Docs".
    edited.edit().path = "/Users/alex/Other";
    EXPECT_FALSE(edited == inList);
    EXPECT_EQ(list[0].path, "/Users/alex/Docs");
    EXPECT_EQ(inList->path, "/Users/alex/Docs");
}

} // namespace
} // namespace zelmar
