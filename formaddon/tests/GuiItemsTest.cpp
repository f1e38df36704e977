// The item functions over every element that has a list of items.

#include "GuiTestSupport.h"

using namespace formaddon;
using namespace formaddon::testing;

namespace {

// The fixture builds dialog "Dlg" with four kinds of element that hold items and an edit that
// holds none, and each test starts from these five.
class GuiItems : public GuiTest {
protected:
    // Emptying the memo's ITEMS makes all four lists start at zero items, which the first test
    // checks before adding anything.
    void SetUp() override {
        GuiTest::SetUp();
        MakeForm("Dlg", {{"LISTBOX", "list"}, {"COMBOBOX", "combo"}, {"RADIOGROUP", "group"}, {"MEMO", "memo"},
                         {"EDIT", "edit"}});
        // A memo starts with its name as its text, as the class library names controls.
        ASSERT_EQ(Gui("GUISETPROP", {"Dlg.memo", "ITEMS", ""}).status, sfOk);
    }
    // Reads the count once, then each item by index, and appends ";" after every item: two items a
    // and b give "a;b;", and an empty list gives "".
    std::string Items(const std::string& path) {
        std::string all;
        std::int64_t count = Gui("GUIGETITEMCOUNT", {path}).Integer();
        for (std::int64_t i = 0; i < count; ++i) all += Gui("GUIGETITEM", {path, i}).Text() + ";";
        return all;
    }
};

}  // namespace

TEST_F(GuiItems, AddInsertSetGetAndDeleteOnEveryList) {
    for (const char* path : {"Dlg.list", "Dlg.combo", "Dlg.group", "Dlg.memo"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(Gui("GUIGETITEMCOUNT", {path}).Integer(), 0);
        EXPECT_EQ(Gui("GUIADDITEM", {path, "b"}).Integer(), 1);
        EXPECT_EQ(Gui("GUIADDITEM", {path, "a", 0}).Integer(), 1) << "index 0 inserts at the top";
        EXPECT_EQ(Gui("GUIADDITEM", {path, "d", -1}).Integer(), 1) << "index -1 appends";
        // Traced: "b" on an empty list gives [b], "a" at 0 gives [a,b], "d" at -1 gives [a,b,d],
        // and "c" at 2 gives [a,b,c,d], each call answering 1.
        EXPECT_EQ(Gui("GUIADDITEM", {path, "c", 2}).Integer(), 1);
        EXPECT_EQ(Items(path), "a;b;c;d;");
        EXPECT_EQ(Gui("GUISETITEM", {path, 1, "B"}).Integer(), 1);
        // Index 1 now holds "B", so deleting index 3 removes "d" and leaves three items.
        EXPECT_EQ(Gui("GUIDELETEITEM", {path, 3}).Integer(), 1);
        EXPECT_EQ(Items(path), "a;B;c;");
        // Indexes go to the list as they are; what it refuses changes nothing.
        Gui("GUIGETITEM", {path, 3});
        // These results go unchecked: with three items, indexes 3, -1, 5 and 9 all lie outside the
        // list, and only its contents afterwards are compared.
        Gui("GUIDELETEITEM", {path, -1});
        Gui("GUISETITEM", {path, 5, "x"});
        Gui("GUIADDITEM", {path, "x", 9});
        EXPECT_EQ(Items(path), "a;B;c;");
        // Indexes are the low 32 bits of the integer.
        EXPECT_EQ(Gui("GUIGETITEM", {path, std::int64_t{0x100000001}}).Text(), "B");
    }
}

TEST_F(GuiItems, AnIndexThatTheListRefusesFailsWithTheListsText) {
    ASSERT_EQ(Gui("GUISETPROP", {"Dlg.group", "ITEMS", "a\nb"}).status, sfOk);
    // Each pair is an index the two-item radio group refuses: 2 is one past the end, -1 is
    // negative and 5 is well beyond it.
    for (auto [function, index] : {std::pair{"GUIGETITEM", 2}, {"GUIDELETEITEM", -1}, {"GUISETITEM", 5}}) {
        // GUISETITEM alone takes a text after the index, so its call is built differently.
        GuiCallResult answer = std::string(function) == "GUISETITEM" ? Gui(function, {"Dlg.group", index, "x"})
                                                                     : Gui(function, {"Dlg.group", index});
        EXPECT_EQ(answer.status, sfFailed) << function;
        EXPECT_EQ(answer.error, "List index out of bounds (" + std::to_string(index) + ")") << function;
    }
    // The list box has no items yet, so inserting at 1 fails, with a message other than the index
    // one.
    GuiCallResult insert = Gui("GUIADDITEM", {"Dlg.list", "x", 1});
    EXPECT_EQ(insert.status, sfFailed);
    EXPECT_EQ(insert.error, "Unable to insert a line");
}

TEST_F(GuiItems, SelectionBelongsToListBoxesAlone) {
    ASSERT_EQ(Gui("GUISETPROP", {"Dlg.list", "ITEMS", "a\nb\nc"}).status, sfOk);
    // A freshly filled list box has no item selected.
    EXPECT_EQ(Gui("GUIITEMSELECTED", {"Dlg.list", 1}).Integer(), 0);
    EXPECT_EQ(Gui("GUISELECTITEM", {"Dlg.list", 1, 1}).Integer(), 1);
    EXPECT_EQ(Gui("GUIITEMSELECTED", {"Dlg.list", 1}).Integer(), 1);
    // Selecting item 1 also moves ITEMINDEX to 1.
    EXPECT_EQ(Gui("GUIGETPROP", {"Dlg.list", "ITEMINDEX"}).Integer(), 1);
    EXPECT_EQ(Gui("GUISELECTITEM", {"Dlg.list", 1, 0}).Integer(), 1);
    EXPECT_EQ(Gui("GUIITEMSELECTED", {"Dlg.list", 1}).Integer(), 0);
    EXPECT_EQ(Gui("GUIITEMSELECTED", {"Dlg.list", 3}).error, "List index out of bounds (3)");

    // Even with an item in it, the combo box answers both selection calls with the no-items
    // message, as do the radio group and memo.
    ASSERT_EQ(Gui("GUIADDITEM", {"Dlg.combo", "item"}).status, sfOk);
    for (const char* path : {"Dlg.combo", "Dlg.group", "Dlg.memo"}) {
        EXPECT_EQ(Gui("GUIITEMSELECTED", {path, 0}).error, "GUI element \"" + std::string(path) + "\" has no items");
        EXPECT_EQ(Gui("GUISELECTITEM", {path, 0, 1}).error, "GUI element \"" + std::string(path) + "\" has no items");
    }
}

TEST_F(GuiItems, ElementsWithoutItemsAndMissingElementsAreRefused) {
    // "Dlg" is the form itself and, like the edit, has no items to count or add to.
    for (const char* path : {"Dlg.edit", "Dlg"}) {
        GuiCallResult answer = Gui("GUIADDITEM", {path, "x"});
        EXPECT_EQ(answer.status, sfFailed);
        EXPECT_EQ(answer.error, "GUI element \"" + std::string(path) + "\" has no items");
        EXPECT_EQ(Gui("GUIGETITEMCOUNT", {path}).status, sfFailed);
    }
    EXPECT_EQ(Gui("GUIGETITEMCOUNT", {"Dlg.none"}).error, "No GUI element named \"Dlg.none\" found");
    // A path error reaches the host as the call's error too.
    GuiCallResult answer = Gui("GUIGETITEMCOUNT", {"None.list"});
    EXPECT_EQ(answer.status, sfFailed);
    EXPECT_EQ(answer.error, "No GUI root element named \"None\" found");
}
