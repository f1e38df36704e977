/*
 * Exercises the wcl visual controls end to end: layout by alignment and anchors, text and
 * selection in edits, memos, list and combo boxes, check and radio buttons, list views, tool bars,
 * tabs, mouse input, and the checks that keep positions, sizes, fonts and sets within range. Each
 * test builds its controls on a fresh form from the Controls fixture, sets state in code, and
 * sometimes shows the form and drives it with TTestDriver as a user would. The tests then compare
 * the events they logged with the expected sequence, or an error's message with the expected text.
 * Several tests confirm that a refused value leaves every property as it was.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include <wcl/Buttons.h>
#include <wcl/ComCtrls.h>
#include <wcl/Exception.h>
#include <wcl/ExtCtrls.h>
#include <wcl/Forms.h>
#include <wcl/Menus.h>
#include <wcl/StdCtrls.h>
#include <wcl/SysUtils.h>
#include <wcl/TestDriver.h>

using namespace wcl;

namespace {

// Fixture shared by every test: it owns one form, creates named children on it, and turns list
// contents and errors into plain values that EXPECT_EQ can compare.
class Controls : public ::testing::Test {
protected:
    // A new form for each test; every control made by Add is owned by it, so the controls go when
    // the form does.
    TComponentPtr<TForm> form = MakeComponent<TForm>();

    void SetUp() override { form->SetName("frmTest"); }
    // Hides a form left showing and drops queued window messages, so nothing from one test is
    // delivered while the next one runs.
    void TearDown() override {
        if (form->Visible()) form->Hide();
        ClearMessageQueue();
    }

    // Creates a T owned by the form and parents it to the given control, or to the form when none
    // is given; the name is what TTestDriver steps and FindComponent look it up by.
    template <class T>
    T* Add(const char* name, TWinControl* parent = nullptr) {
        T* control = Create<T>(*form);
        control->SetName(name);
        control->SetParent(parent ? parent : form.get());
        return control;
    }

    // Copies the strings of a list in index order, so a whole list can be compared in one
    // EXPECT_EQ.
    static std::vector<std::string> Items(const TStrings& list) {
        std::vector<std::string> items;
        for (int i = 0; i < list.Count(); ++i) items.push_back(list.Strings(i));
        return items;
    }

    // Runs the action and returns the message of the wcl Exception it throws, or an empty string
    // if it throws nothing; exceptions of any other type pass through to the test.
    static std::string ErrorOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const Exception& e) {
            return e.what();
        }
        return "";
    }
};

}  // namespace

// The form's client area is 100 by 100, and each top-aligned panel is 10 high.
TEST_F(Controls, AlignmentPlacesTheVisibleAlignedChildrenInTheirOrder) {
    form->SetClientWidth(100);
    form->SetClientHeight(100);
    auto* a = Add<TPanel>("a");
    auto* b = Add<TPanel>("b");
    auto* c = Add<TPanel>("c");
    auto* fill = Add<TPanel>("fill");
    auto* free = Add<TPanel>("free");
    free->SetBounds(70, 70, 5, 5);
    // Top-aligned children stack by their tops, ties in the order of the children.
    for (TPanel* p : {a, b, c}) p->SetBounds(0, 0, 10, 10);
    // Panels turn top-aligned one by one. b ties with a at top 0 and follows it, so b moves to 10.
    // c, still at top 0, then sorts before b (now at 10), so the order is a 0, c 10, b 20. fill
    // takes the 70 left below 30.
    for (TPanel* p : {a, b, c}) p->SetAlign(alTop);
    fill->SetAlign(alClient);
    auto tops = [&] { return std::vector<int>{a->Top(), b->Top(), c->Top(), fill->Top(), fill->Height()}; };
    EXPECT_EQ(tops(), (std::vector<int>{0, 20, 10, 30, 70}));
    // A hidden child takes no room; shown again it takes its place by its top.
    b->SetVisible(false);
    EXPECT_EQ(c->Top(), 10);
    EXPECT_EQ(fill->Top(), 20);
    b->SetVisible(true);
    EXPECT_EQ(tops(), (std::vector<int>{0, 20, 10, 30, 70}));
    // Equal tops: the order of the children decides, which BringToFront and
    // SendToBack change.
    form->DisableAlign();
    for (TPanel* p : {a, b, c}) p->SetTop(0);
    form->EnableAlign();
    EXPECT_EQ(tops(), (std::vector<int>{0, 10, 20, 30, 70}));
    form->DisableAlign();
    for (TPanel* p : {a, b, c}) p->SetTop(0);
    // BringToFront moves a to the end of the child order, giving b, c, a.
    a->BringToFront();
    form->EnableAlign();
    EXPECT_EQ((std::vector<int>{b->Top(), c->Top(), a->Top()}), (std::vector<int>{0, 10, 20}));
    form->DisableAlign();
    for (TPanel* p : {a, b, c}) p->SetTop(0);
    // SendToBack moves c to the front of b, c, a, giving c, b, a.
    c->SendToBack();
    form->EnableAlign();
    EXPECT_EQ((std::vector<int>{c->Top(), b->Top(), a->Top()}), (std::vector<int>{0, 10, 20}));
    // Hidden and shown while its top ties with another's, a child goes back
    // among the others in the order of the children.
    form->DisableAlign();
    b->SetVisible(false);
    for (TPanel* p : {a, b, c}) p->SetTop(0);
    b->SetVisible(true);
    form->EnableAlign();
    EXPECT_EQ((std::vector<int>{c->Top(), b->Top(), a->Top()}), (std::vector<int>{0, 10, 20}));
    // Aligned no more, a child keeps its place; taken off, it is forgotten.
    a->SetAlign(alNone);
    form->Realign();
    EXPECT_EQ(a->Top(), 20);
    EXPECT_EQ(fill->Top(), 20);
    // With b removed, only c is still top-aligned, so fill starts right below it at 10.
    b->SetParent(nullptr);
    EXPECT_EQ(fill->Top(), 10);
    EXPECT_EQ(free->Left(), 70) << "a child that is not aligned stays where it was put";
    // Put back with its old top of 10, b lines up after c again, and fill moves down to 20.
    b->SetParent(form.get());
    EXPECT_EQ(b->Top(), 10);
    EXPECT_EQ(fill->Top(), 20);
}

TEST_F(Controls, EditFiresOnChangeAlsoForTextSetInCode) {
    auto* edit = Add<TEdit>("edProgram");
    std::vector<std::string> changes;
    edit->OnChange = [&](TObject*) { changes.push_back(edit->Text()); };
    // Text set in code fires OnChange, but only when it differs: the second "a.exe" is skipped,
    // and the empty text counts as a change.
    edit->SetText("a.exe");
    edit->SetText("a.exe");  // the same text changes nothing
    edit->SetText("");
    EXPECT_EQ(changes, (std::vector<std::string>{"a.exe", ""}));
    edit->SetText("abcdef");
    EXPECT_EQ(edit->SelStart(), 0) << "text set in code puts the caret at the start";
    edit->SetSelStart(2);
    edit->SetSelLength(3);
    EXPECT_EQ(edit->SelText(), "cde");
    // Replacing "cde" (start 2, length 3) with "X" gives "abXf", with the caret just after the X
    // and nothing selected.
    edit->SetSelText("X");
    EXPECT_EQ(edit->Text(), "abXf");
    EXPECT_EQ(edit->SelStart(), 3);
    EXPECT_EQ(edit->SelLength(), 0);
    // A caret past the end is held at the text length, 4.
    edit->SetSelStart(99);
    EXPECT_EQ(edit->SelStart(), 4);
    edit->SetSelStart(3);
    // A negative length selects backwards from the caret: from 3, two characters back gives start
    // 1 and the text "bX".
    edit->SetSelLength(-2);
    EXPECT_EQ(edit->SelStart(), 1);
    EXPECT_EQ(edit->SelText(), "bX");
}

// Steps queued on the driver run in order while the form is modal; the final SetModalResult ends
// ShowModal, and Finished confirms every step ran.
TEST_F(Controls, TypingRespectsReadOnlyMaxLengthAndAutoSelect) {
    auto* edit = Add<TEdit>("edName");
    auto* other = Add<TEdit>("edOther");
    edit->SetText("old");
    other->SetMaxLength(4);
    TTestDriver driver;
    // Entering the edit selects all of "old", so typing "new" replaces it. Backspace leaves "ne",
    // Home moves to the start, and Delete leaves "e".
    driver.Then([&](TCustomForm&) { EXPECT_EQ(edit->SelLength(), 3) << "entering selects all"; })
        .TypeText("edName", "new")
        .PressKey(VK_BACK)
        .PressKey(VK_HOME)
        .PressKey(VK_DELETE)
        .TypeText("edOther", "123456")
        .Then([&](TCustomForm&) { other->SetReadOnly(true); })
        .TypeText("edOther", "7")
        .SetModalResult(mrOk);
    form->ShowModal();
    EXPECT_EQ(edit->Text(), "e");
    EXPECT_EQ(other->Text(), "1234");
    EXPECT_TRUE(driver.Finished());
}

TEST_F(Controls, MemoLinesAreTheLinesOfItsText) {
    auto* memo = Add<TMemo>("mmLog");
    // A memo's text starts out as its name, so Clear is needed before its lines are counted.
    EXPECT_EQ(memo->Text(), "mmLog") << "a new memo shows its name";
    memo->Clear();
    int changes = 0;
    memo->OnChange = [&](TObject*) { ++changes; };
    // Each Add ends its line with CR LF, so the text ends with a break.
    memo->Lines()->Add("one");
    memo->Lines()->Add("two");
    EXPECT_EQ(memo->Text(), "one\r\ntwo\r\n");
    EXPECT_EQ(memo->Lines()->Count(), 2);
    memo->Lines()->Insert(0, "zero");
    memo->Lines()->SetStrings(2, "TWO");
    memo->Lines()->Delete(1);
    EXPECT_EQ(Items(*memo->Lines()), (std::vector<std::string>{"zero", "TWO"}));
    // Two adds, an insert, a replace and a delete each fire OnChange once, for 5 in all.
    EXPECT_EQ(changes, 5);
    // Indexes that name no line are ignored by a memo, not refused.
    EXPECT_EQ(memo->Lines()->Strings(7), "");
    memo->Lines()->Delete(7);
    memo->Lines()->Insert(9, "x");
    EXPECT_EQ(memo->Lines()->Count(), 2);
    memo->Lines()->SetText("a\nb\rc");
    EXPECT_EQ(memo->Text(), "a\r\nb\r\nc") << "the whole text takes the line breaks of the window";
    // Breaks are LF CR (one break), then LF LF (two). That gives four lines: "a", "b", an empty
    // line and "c".
    memo->Lines()->SetText("a\n\rb\n\nc");
    EXPECT_EQ(memo->Text(), "a\r\nb\r\n\r\nc") << "LF CR is one break, as in every reader of text";
    EXPECT_EQ(memo->Lines()->Count(), 4);
    // A single trailing break ends the last line and does not start an empty one, so "x\r\n" is
    // one line and "" is none.
    memo->SetText("x\r\n");
    EXPECT_EQ(memo->Lines()->Count(), 1);
    memo->SetText("");
    EXPECT_EQ(memo->Lines()->Count(), 0);
}

TEST_F(Controls, CheckBoxAndRadioButtonsFireOnClickWhenChangedInCode) {
    auto* box = Add<TCheckBox>("cbUse");
    int clicks = 0;
    box->OnClick = [&](TObject*) { ++clicks; };
    // Setting the same state twice fires one click, and SetState fires one too, for 2.
    box->SetChecked(true);
    box->SetChecked(true);
    box->SetState(cbUnchecked);
    EXPECT_EQ(clicks, 2);
    // With AllowGrayed, Toggle steps from unchecked to grayed, then to checked.
    box->SetAllowGrayed(true);
    box->Toggle();
    EXPECT_EQ(box->State(), cbGrayed);
    box->Toggle();
    EXPECT_EQ(box->State(), cbChecked);

    auto* group = Add<TGroupBox>("gbChoice");
    auto* a = Add<TRadioButton>("rbA", group);
    auto* b = Add<TRadioButton>("rbB", group);
    auto* elsewhere = Add<TRadioButton>("rbC");
    std::vector<std::string> log;
    // Each handler logs its own button's name; r is captured by value, so each lambda keeps its
    // own button.
    for (TRadioButton* r : {a, b, elsewhere}) r->OnClick = [&log, r](TObject*) { log.push_back(r->Name()); };
    elsewhere->SetChecked(true);
    a->SetChecked(true);
    // Checking rbB unchecks rbA, its sibling in the group box, without firing rbA's OnClick. rbC
    // has the form as its parent, so it stays checked.
    b->SetChecked(true);
    EXPECT_FALSE(a->Checked()) << "a radio button unchecks those beside it";
    EXPECT_TRUE(elsewhere->Checked()) << "but not those on another parent";
    // Only the checked button of a group is a tab stop.
    EXPECT_TRUE(b->TabStop());
    EXPECT_FALSE(a->TabStop());
    b->SetChecked(false);
    EXPECT_EQ(log, (std::vector<std::string>{"rbC", "rbA", "rbB"})) << "unchecking fires nothing";
}

TEST_F(Controls, ListBoxItemsAndSelection) {
    auto* list = Add<TListBox>("lbTools");
    // The comma text fills three items, at indexes 0 to 2.
    list->Items()->SetCommaText("a,b,c");
    EXPECT_EQ(ErrorOf([&] { (void)list->Items()->Strings(3); }), "List index out of bounds (3)");
    EXPECT_EQ(ErrorOf([&] { (void)list->Selected(-1); }), "List index out of bounds (-1)");
    // Insert past the end throws, while Delete past the end is silently ignored.
    EXPECT_EQ(ErrorOf([&] { list->Items()->Insert(5, "x"); }), "Unable to insert a line");
    list->Items()->Delete(9);  // the window ignores it
    EXPECT_EQ(list->Count(), 3);
    int clicks = 0;
    list->OnClick = [&](TObject*) { ++clicks; };
    list->SetItemIndex(1);
    EXPECT_TRUE(list->Selected(1));
    EXPECT_EQ(list->SelCount(), -1) << "a single-select list box has no selection count";
    // An index of no item is refused, and the selection stays.
    EXPECT_THROW(list->SetItemIndex(7), EListError);
    EXPECT_EQ(list->ItemIndex(), 1);
    list->SetItemIndex(-1);
    EXPECT_EQ(list->ItemIndex(), -1);
    // In a single-select list box, deselecting item 0, which is not even selected, still clears
    // the selection made on item 2.
    list->SetSelected(2, true);
    list->SetSelected(0, false);
    EXPECT_EQ(list->ItemIndex(), -1) << "deselecting any item clears a single selection";
    EXPECT_EQ(clicks, 0) << "selection in code fires nothing";
    // Items are now z, a, b, c with a selected at 1. Deleting z moves a, and its selection, to
    // index 0.
    list->Items()->Insert(0, "z");
    list->SetItemIndex(1);
    list->Items()->Delete(0);
    EXPECT_EQ(list->ItemIndex(), 0) << "the selection moves with its item";
    // The object stored with item 0 moves with its string when the items are exchanged.
    list->Items()->SetObjects(0, list);
    list->Items()->Exchange(0, 1);
    EXPECT_EQ(list->Items()->Objects(1), list);

    list->SetMultiSelect(true);
    list->SetSelected(0, true);
    list->SetSelected(2, true);
    EXPECT_EQ(list->SelCount(), 2);
    form->Show();
    // A user pick fires OnClick once and replaces the multi-selection of items 0 and 2 with item 1
    // alone.
    TTestDriver::PickItemOf(*list, 1);
    EXPECT_EQ(list->SelCount(), 1) << "a plain pick selects that item only";
    EXPECT_EQ(clicks, 1);
}

TEST_F(Controls, ComboBoxPickingFiresClickThenSelectTypingFiresChange) {
    auto* combo = Add<TComboBox>("cbType");
    combo->Items()->SetCommaText("Byte,Word,DWord");
    std::vector<std::string> log;
    combo->OnClick = [&](TObject*) { log.push_back("click"); };
    combo->OnChange = [&](TObject*) { log.push_back("change " + combo->Text()); };
    // Setting ItemIndex copies that item's text into the edit part without firing OnClick or
    // OnChange.
    combo->SetItemIndex(2);
    EXPECT_EQ(combo->Text(), "DWord");
    combo->SetText("free");
    EXPECT_TRUE(log.empty()) << "nothing fires for changes in code";
    EXPECT_EQ(combo->Items()->Strings(9), "") << "a combo box's items read as empty beyond the end";
    form->Show();
    TTestDriver::PickItemOf(*combo, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"click", "change Byte"})) << "without OnSelect, OnChange";
    combo->OnSelect = [&](TObject*) { log.push_back("select"); };
    // With an OnSelect handler, a pick fires click then select, and no change. TypeInto then
    // replaces the selected "Word" with "x", which fires change and leaves no item matched.
    TTestDriver::PickItemOf(*combo, 1);
    TTestDriver::TypeInto(*combo, "x");
    // The picked item's text is selected, so typing replaces it.
    EXPECT_EQ(log, (std::vector<std::string>{"click", "change Byte", "click", "select", "change x"}));
    EXPECT_EQ(combo->ItemIndex(), -1);

    // In a drop-down list, SetText picks the item whose text matches regardless of case and shows
    // that item's own spelling. Text that matches no item leaves the list unselected with empty
    // text.
    combo->SetStyle(csDropDownList);
    combo->SetText("word");
    EXPECT_EQ(combo->ItemIndex(), 1) << "a drop-down list shows the item of that text";
    EXPECT_EQ(combo->Text(), "Word");
    combo->SetText("none");
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Text(), "");
}

TEST_F(Controls, RadioGroupMakesAButtonPerItem) {
    auto* group = Add<TRadioGroup>("rgMode");
    std::vector<int> clicks;
    group->OnClick = [&](TObject*) { clicks.push_back(group->ItemIndex()); };
    // Setting the items builds one radio button per item, captioned with its text.
    group->Items()->SetCommaText("One,Two,Three");
    ASSERT_EQ(group->ButtonCount(), 3);
    EXPECT_EQ(group->Buttons(1)->Caption(), "Two");
    // Unlike a list box, a radio group fires OnClick when ItemIndex is set in code; the refused
    // sets fire nothing, so clicks reads 1, 2, then 0 for the pick.
    group->SetItemIndex(1);
    EXPECT_TRUE(group->Buttons(1)->Checked());
    EXPECT_THROW(group->SetItemIndex(9), EListError);
    EXPECT_THROW(group->SetItemIndex(-2), EListError);
    EXPECT_THROW(group->SetColumns(0), EInvalidOperation);
    EXPECT_EQ(group->ItemIndex(), 1) << "an index of no item is refused";
    EXPECT_TRUE(group->Buttons(1)->Checked());
    group->SetItemIndex(2);
    form->Show();
    TTestDriver::PickItemOf(*group, 0);
    EXPECT_EQ(clicks, (std::vector<int>{1, 2, 0}));
    // Deleting an item removes its button.
    group->Items()->Delete(2);
    EXPECT_EQ(group->ButtonCount(), 2);
    group->SetColumns(2);
    EXPECT_EQ(group->Columns(), 2);
    EXPECT_EQ(group->FindComponent(""), nullptr);
    // Only the group itself is among the form's components, because the group owns the buttons it
    // makes.
    EXPECT_EQ(form->ComponentCount(), 1) << "the buttons belong to the group";
}

TEST_F(Controls, ListViewSortsByCustomComparisonAndReportsColumnClicks) {
    auto* view = Add<TListView>("lvBytes");
    view->SetViewStyle(vsReport);
    view->Columns()->Add()->SetCaption("Value");
    view->Columns()->Add()->SetCaption("Occurrence");
    const int counts[] = {5, 1, 9};
    for (int v = 0; v < 3; ++v) {
        TListItem* item = view->Items()->Add();
        item->SetCaption("0x0" + std::to_string(v));
        item->SubItems()->Add(std::to_string(counts[v]));
        // Each item keeps its original position (0, 1, 2) as Data. The captions end in that digit,
        // and order() reads it back with substr(3).
        item->SetData(reinterpret_cast<void*>(static_cast<std::intptr_t>(v)));
    }
    // Tag holds the sort state: its size is the clicked column's index plus one, its sign the
    // direction. A repeated click on the same column flips the sign; a new column starts negative,
    // meaning descending.
    view->OnColumnClick = [&](TObject*, TListColumn* column) {
        int tag = view->Tag();
        view->SetTag(std::abs(tag) == column->Index() + 1 ? -tag : -(column->Index() + 1));
        view->CustomSort(
            [](TListItem* a, TListItem* b, std::intptr_t data) {
                // The data passed to CustomSort is the tag. A size of 2 means column 1, sorted by
                // the occurrence count parsed from the first subitem; otherwise the sort goes by
                // the stored position. A negative tag reverses the result.
                int result = data == 2 || data == -2
                                 ? std::stoi(a->SubItems()->Strings(0)) - std::stoi(b->SubItems()->Strings(0))
                                 : static_cast<int>(reinterpret_cast<std::intptr_t>(a->Data()) -
                                                    reinterpret_cast<std::intptr_t>(b->Data()));
                return data < 0 ? -result : result;
            },
            view->Tag());
    };
    auto order = [&] {
        std::string captions;
        for (int i = 0; i < view->Items()->Count(); ++i) captions += view->Items()->Item(i)->Caption().substr(3);
        return captions;
    };
    form->Show();
    // Tag 0 becomes -2: counts 5, 1, 9 sorted descending put items 2, 0, 1 first.
    TTestDriver::ClickColumnOf(*view, 1);
    EXPECT_EQ(order(), "201") << "the first click sorts descending";
    // Tag -2 flips to 2, giving ascending counts 1, 5, 9, which are items 1, 0, 2.
    TTestDriver::ClickColumnOf(*view, 1);
    EXPECT_EQ(order(), "102");
    // Column 0 is a new column, so the tag becomes -1 and the items sort by stored position,
    // descending: 2, 1, 0.
    TTestDriver::ClickColumnOf(*view, 0);
    EXPECT_EQ(order(), "210");
    std::vector<bool> selections;
    view->OnSelectItem = [&](TObject*, TListItem*, bool selected) { selections.push_back(selected); };
    TTestDriver::PickItemOf(*view, 0);
    EXPECT_EQ(view->Selected(), view->Items()->Item(0));
    // Moving the pick from item 0 to item 1 reports the old item deselected before the new one is
    // selected.
    TTestDriver::PickItemOf(*view, 1);
    EXPECT_EQ(selections, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(ErrorOf([&] { view->Items()->Item(3); }), "List index out of bounds (3)");
    view->Items()->Clear();
    // Clearing the items also clears the selected item.
    EXPECT_EQ(view->Selected(), nullptr);
}

TEST_F(Controls, ToolButtonsDropDownTheirMenuAndTabsAskBeforeChanging) {
    auto* bar = Add<TToolBar>("ToolBar1");
    bar->SetShowCaptions(true);
    // With captions shown, each button is 74 wide and a separator is 8, so the third button starts
    // at 74 + 8 = 82.
    bar->SetButtonWidth(74);
    auto* load = Add<TToolButton>("btnLoad", bar);
    auto* separator = Add<TToolButton>("ToolButton1", bar);
    separator->SetStyle(tbsSeparator);
    auto* copy = Add<TToolButton>("ToolButton4", bar);
    copy->SetCaption("Copy from");
    auto* menu = Create<TPopupMenu>(*form);
    auto* mac = Create<TMenuItem>(*form);
    mac->SetCaption("&Macintosh table");
    menu->Items()->Add(mac);
    copy->SetDropdownMenu(menu);
    bar->ArrangeButtons();
    EXPECT_EQ(load->Left(), 0);
    EXPECT_EQ(separator->Width(), 8);
    EXPECT_EQ(copy->Left(), 82);
    int chosen = 0;
    mac->OnClick = [&](TObject*) { ++chosen; };
    auto* tabs = Add<TTabControl>("TabControl1");
    // The quotes keep each caption whole, even though it contains spaces.
    tabs->Tabs()->SetCommaText("\"From Windows Codepage\",\"To Windows Codepage\"");
    EXPECT_EQ(tabs->TabIndex(), 0) << "the first tab of an empty strip is selected";
    bool allow = false;
    std::vector<int> changes;
    tabs->OnChanging = [&](TObject*, bool& allowChange) { allowChange = allow; };
    tabs->OnChange = [&](TObject*) { changes.push_back(tabs->TabIndex()); };

    TTestDriver driver;
    // Queued before the click: when the drop-down menu opens, the driver picks the item whose
    // caption reads "Macintosh table", without its & marker.
    driver.ChooseMenuItem("Macintosh table");
    form->Show();
    TTestDriver::ClickControl(*copy);
    // The first pick is refused by OnChanging, so OnChange does not fire. The second pick is
    // allowed and logs tab 1, and SetTabIndex in code fires nothing.
    TTestDriver::PickItemOf(*tabs, 1);
    allow = true;
    TTestDriver::PickItemOf(*tabs, 1);
    tabs->SetTabIndex(0);
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(changes, std::vector<int>{1}) << "refused once, then changed; set in code fires nothing";
    EXPECT_TRUE(driver.Finished());
    // Freeing the menu clears the button's reference to it.
    menu->Free();
    EXPECT_EQ(copy->DropdownMenu(), nullptr);
}

TEST_F(Controls, ProgressBarAnimationLabelledEditAndButtons) {
    auto* bar = Add<TProgressBar>("ProgressBar1");
    // A position past the maximum is held at 100.
    bar->SetPosition(150);
    EXPECT_EQ(bar->Position(), 100);
    bar->SetStep(30);
    bar->SetPosition(80);
    // Stepping 30 from 80 would pass 100, so the bar wraps back to 0.
    bar->StepIt();
    EXPECT_EQ(bar->Position(), 0) << "past the end the bar starts again";

    auto* animation = Add<TAnimate>("MyAnimate1");
    animation->SetStopFrame(9);
    int starts = 0, stops = 0;
    animation->OnStart = [&](TObject*) { ++starts; };
    animation->OnStop = [&](TObject*) { ++stops; };
    animation->SetActive(true);
    // Setting Active again to the value it already has fires nothing, so there is one start and
    // one stop.
    animation->SetActive(true);
    animation->SetActive(false);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(stops, 1);
    // Stopping leaves the animation on its stop frame.
    EXPECT_EQ(animation->CurrentFrame(), 9);

    auto* labelled = Add<TLabeledEdit>("edAM");
    labelled->EditLabel()->SetCaption("Arithmetic Mean");
    labelled->SetBounds(20, 50, 100, 21);
    EXPECT_EQ(labelled->EditLabel()->Parent(), form.get());
    EXPECT_EQ(labelled->EditLabel()->Left(), 20);
    // The label sits on the edit's parent, lined up with the edit's left edge, and its bottom is 3
    // pixels above the edit's top of 50.
    EXPECT_EQ(labelled->EditLabel()->Top() + labelled->EditLabel()->Height() + 3, 50);
    // The same label is reached through the published property route, by its name "EditLabel", and
    // changed there.
    SetStrProp(*GetObjectProp(*labelled, "EditLabel"), "Caption", "AM");
    EXPECT_EQ(labelled->EditLabel()->Caption(), "AM");
    labelled->Hide();
    EXPECT_FALSE(labelled->EditLabel()->Visible());

    auto* bit = Add<TBitBtn>("btnOK");
    bit->SetModalResult(mrOk);
    // A glyph count above 4 is held at 4.
    bit->SetNumGlyphs(7);
    EXPECT_EQ(bit->NumGlyphs(), 4);
    auto* up = Add<TSpeedButton>("sbUp");
    int clicks = 0;
    up->OnClick = [&](TObject*) { ++clicks; };
    form->Show();
    TTestDriver::ClickControl(*up);
    EXPECT_EQ(clicks, 1);
    up->SetEnabled(false);
    // The driver refuses to click a disabled control and throws instead.
    EXPECT_THROW(TTestDriver::ClickControl(*up), EModalDriverFailure);
    TTestDriver::ClickControl(*bit);
    EXPECT_EQ(form->ModalResult(), mrOk) << "a button's click sets its form's modal result";
}

TEST_F(Controls, MouseInputReachesTheControlWithCaptureAndButtonState) {
    // A bare control whose style asks for mouse capture, click and double-click events; it logs
    // every mouse call it gets with its client coordinates.
    struct TCanvasControl : TCustomControl {
        explicit TCanvasControl(TComponent* owner) : TCustomControl(owner) {
            SetControlStyle({csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque});
        }
        std::vector<std::string> log;
        void MouseDown(TMouseButton, TShiftState shift, int x, int y) override {
            log.push_back("down " + std::to_string(x) + "," + std::to_string(y) + (shift.Contains(ssDouble) ? " double" : ""));
        }
        void MouseMove(TShiftState shift, int x, int) override {
            log.push_back(std::string("move ") + (shift.Contains(ssLeft) ? "held " : "") + std::to_string(x));
        }
        void MouseUp(TMouseButton, TShiftState, int x, int) override { log.push_back("up " + std::to_string(x)); }
    };
    auto* grid = Create<TCanvasControl>(*form);
    grid->SetParent(form.get());
    grid->SetBounds(10, 20, 200, 100);
    int clicks = 0, doubleClicks = 0;
    grid->OnClick = [&](TObject*) { ++clicks; };
    grid->OnDblClick = [&](TObject*) { ++doubleClicks; };
    form->SetBounds(100, 100, 400, 300);
    form->Show();
    TTestDriver::MouseDownAt(*grid, {5, 6});
    // A press captures the mouse for the control, and the left button reads as down: the high bit
    // of GetKeyState makes the value negative.
    EXPECT_EQ(GetCaptureControl(), grid);
    EXPECT_LT(GetKeyState(VK_LBUTTON), 0);
    // Screen coordinates: the form at (100, 100), its sizeable frame (4) and
    // caption bar (19), the control at (10, 20), the point (5, 6).
    EXPECT_EQ(GetCursorPos(), (TPoint{119, 149}));
    // x 300 is outside the 200-wide control. Because of the capture, the move and the release
    // still reach it, and the move sees the left button held.
    TTestDriver::MouseMoveTo(*grid, {300, 6});
    TTestDriver::MouseUpAt(*grid, {300, 6});
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(clicks, 0) << "released outside the control: no click";
    TTestDriver::MouseDownAt(*grid, {7, 7});
    TTestDriver::MouseUpAt(*grid, {7, 7});
    // ssDouble marks the second press of a double-click. It fires OnDblClick instead of a second
    // OnClick, so clicks stays at 1.
    TTestDriver::MouseDownAt(*grid, {7, 7}, mbLeft, {ssDouble});
    TTestDriver::MouseUpAt(*grid, {7, 7});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(doubleClicks, 1);
    EXPECT_EQ(grid->log, (std::vector<std::string>{"down 5,6", "move held 300", "up 300", "down 7,7", "up 7",
                                                   "down 7,7 double", "up 7"}));
}

namespace {

// Bounds stay where every sum of them can be computed: beyond that they are
// refused and change nothing, and what alignment leaves for a child too
// small for its neighbours never reaches them.
TEST_F(Controls, BoundsBeyondTheirRangeAreRefusedAndAlignmentStaysInside) {
    // Every refused case must leave the panel at left 10, top 20, 100 by 100.
    auto* panel = Add<TPanel>("pnl");
    panel->SetBounds(10, 20, 100, 100);
    const struct {
        int left, top, width, height;
    } refused[] = {
        {INT32_MIN, 0, 10, 10}, {0, INT32_MAX, 10, 10},      {MaxControlPosition + 1, 0, 10, 10},
        {0, 0, INT32_MAX, 10},  {0, 0, 10, INT32_MIN},       {0, 0, MaxControlSide + 1, 1},
        {0, 0, 20000, 20000},   {0, 0, -MaxControlSide - 1, 1},  {0, 0, -1, 10},
        {0, 0, 10, -5},
    };
    for (const auto& r : refused) {
        EXPECT_THROW(panel->SetBounds(r.left, r.top, r.width, r.height), EInvalidOperation)
            << r.left << " " << r.top << " " << r.width << " " << r.height;
        EXPECT_EQ(panel->BoundsRect(), (TRect{10, 20, 110, 120}));
    }
    EXPECT_THROW(panel->SetClientWidth(INT32_MAX), EInvalidOperation);
    // A refused constraint leaves MinWidth at 0 and the width unchanged.
    EXPECT_THROW(panel->Constraints()->SetMinWidth(INT32_MAX), EInvalidOperation);
    EXPECT_EQ(panel->Constraints()->MinWidth(), 0);
    EXPECT_EQ(panel->Width(), 100);
    // The extreme values that are allowed, for position and width, are taken together.
    panel->SetBounds(-MaxControlPosition, MaxControlPosition, MaxControlSide, 2048);
    EXPECT_EQ(panel->Width(), MaxControlSide);

    panel->SetBounds(0, 0, 100, 100);
    for (const char* name : {"top1", "top2"}) {
        auto* top = Add<TPanel>(name, panel);
        // Two top-aligned panels of 30000 each ask for 60000 in a 100-high panel; alignment goes
        // on without throwing, and the client panel gets a height of 0.
        top->SetHeight(30000);
        top->SetAlign(alTop);
    }
    auto* client = Add<TPanel>("client", panel);
    EXPECT_NO_THROW(client->SetAlign(alClient));
    EXPECT_EQ(client->Height(), 0);
    // A parent that shrinks below what its stretched child keeps leaves it no room.
    auto* stretched = Add<TPanel>("stretched", panel);
    // Anchored on all four sides in a 100 by 100 panel, the child keeps margins of 40 on the right
    // and bottom. Shrunk to 10, the parent would give it 10 - 40, so it gets 0 instead.
    stretched->SetBounds(0, 0, 60, 60);
    stretched->SetAnchors(TAnchors{akLeft, akTop, akRight, akBottom});
    EXPECT_NO_THROW(panel->SetBounds(0, 0, 10, 10));
    EXPECT_EQ(stretched->Width(), 0);
    EXPECT_EQ(stretched->Height(), 0);
}

}  // namespace

namespace {

// Each position lies within MaxControlPosition, but nested controls add
// them up: 130 group boxes each MaxControlPosition to the right, then 130
// each as far to the left, bring the innermost back onto the screen. Its
// origin, its clicks and the way back from the screen are computed without
// overflowing on the way (the sanitizer of the tests reports any overflow).
TEST_F(Controls, NestedPositionsAddUpBeyond32BitsAndComeBack) {
    form->SetBounds(0, 0, 300, 200);
    TWinControl* parent = form.get();
    // The first 130 boxes each sit MaxControlPosition to the right of their parent, and the last
    // 130 each MaxControlPosition to the left. The positions sum to zero, while the running total
    // in between goes far past 32 bits.
    for (int i = 0; i < 260; ++i) {
        auto* box = Add<TGroupBox>(("grp" + std::to_string(i)).c_str(), parent);
        box->SetBounds(i < 130 ? MaxControlPosition : -MaxControlPosition, 0, 200, 100);
        parent = box;
    }
    auto* button = Add<TButton>("btnDeep", parent);
    button->SetBounds(10, 20, 75, 25);
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    form->Show();

    // The frames of the form and of each group box lie between the origins.
    const TPoint formClient = form->ClientOrigin();
    // The horizontal gap between the two client origins, minus the first box's left, is the frame
    // of one group box. Every box has the same frame, so 260 of them plus the button's own
    // position give its origin.
    const TPoint firstClient = dynamic_cast<TWinControl&>(*form->Controls(0)).ClientOrigin();
    const TPoint groupInsets{firstClient.X - formClient.X - MaxControlPosition, firstClient.Y - formClient.Y};
    const TPoint expected{formClient.X + 260 * groupInsets.X + 10, formClient.Y + 260 * groupInsets.Y + 20};
    EXPECT_EQ(button->ClientOrigin(), expected);
    EXPECT_EQ(button->ClientToScreen({5, 6}), (TPoint{expected.X + 5, expected.Y + 6}));
    EXPECT_EQ(button->ScreenToClient({expected.X + 5, expected.Y + 6}), (TPoint{5, 6}));

    // Half way, the origin lies beyond 32 bits: held at the edge, off every
    // screen, and a screen point is far outside the box's client area.
    auto* middle = dynamic_cast<TWinControl*>(form->FindComponent("grp128"));
    ASSERT_NE(middle, nullptr);
    // An origin that exceeds 32 bits is held at INT32_MAX, and conversions from it are held at the
    // edges the same way.
    EXPECT_EQ(middle->ClientOrigin().X, INT32_MAX);
    EXPECT_EQ(middle->ClientToScreen({-5, 0}).X, INT32_MAX);
    EXPECT_EQ(middle->ScreenToClient({0, 0}).X, INT32_MIN);
    EXPECT_FALSE(middle->ClientRect().Contains(middle->ScreenToClient(GetCursorPos())));

    TTestDriver::ClickControl(*button);
    EXPECT_EQ(clicks, 1);
    // The click lands in the middle of the 75 by 25 button: 75 / 2 = 37 and 25 / 2 = 12.
    EXPECT_EQ(GetCursorPos(), button->ClientToScreen({37, 12}));
}

TEST_F(Controls, OffsetAndInflateHoldRectanglesToThe32BitRange) {
    // Each coordinate is held at the INT32 limit instead of wrapping around.
    EXPECT_EQ(OffsetRect({10, -20, 30, -10}, INT32_MAX, INT32_MIN),
              (TRect{INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN}));
    EXPECT_EQ(OffsetRect({-10, 0, 10, 5}, 3, -4), (TRect{-7, -4, 13, 1}));
    // Inflating by INT32_MAX holds the left and right edges at the limits; the 1 grows the top and
    // bottom by one each.
    EXPECT_EQ(InflateRect({-10, -10, 10, 10}, INT32_MAX, 1), (TRect{INT32_MIN, -11, INT32_MAX, 11}));
    // Left and right both stop at INT32_MAX, so the rectangle has no width left.
    EXPECT_TRUE(OffsetRect({0, 0, 100, 100}, INT32_MAX, 0).IsEmpty());
}

// A client size is the size of the client area a control gets, whatever was
// set before it; a value it cannot have is refused with its own name and
// value, and the control stays as it was.
TEST_F(Controls, ClientSizesAreTheValuesSetAndBadOnesAreRefusedByName) {
    form->SetBorderStyle(bsSizeable);
    form->SetBounds(0, 0, 400, 300);
    // The size of the frame is what the window adds to its client area. The caption bar makes the
    // vertical part the larger.
    const TSize frame{form->Width() - form->ClientWidth(), form->Height() - form->ClientHeight()};
    ASSERT_GT(frame.cy, frame.cx);
    const struct {
        int value;
        const char* message;  // empty: taken
    } heights[] = {
        {301, ""},
        {-100, "ClientHeight -100 is out of range (allowed: 0.."},
        {301, ""},
        {-32769, "ClientHeight -32769 is out of range"},
        {301, ""},
        {0, ""},
        {200, ""},
        {MaxControlSide, "ClientHeight 32768 is out of range"},
        {INT32_MIN, "ClientHeight -2147483648 is out of range"},
        {INT32_MAX, "ClientHeight 2147483647 is out of range"},
        {7, ""},
    };
    // The whole table runs once with the form hidden and once with it shown.
    for (bool shown : {false, true}) {
        if (shown) form->Show();
        for (const auto& c : heights) {
            SCOPED_TRACE(std::to_string(c.value) + (shown ? " shown" : ""));
            const TRect before = form->BoundsRect();
            const int clientBefore = form->ClientHeight();
            if (*c.message) {
                try {
                    form->SetClientHeight(c.value);
                    ADD_FAILURE() << "taken";
                } catch (const EInvalidOperation& e) {
                    // rfind with position 0 only checks whether the message starts with the
                    // expected text, so the cases can leave out the allowed range.
                    EXPECT_EQ(e.Message().rfind(c.message, 0), 0u) << e.Message();
                }
                EXPECT_EQ(form->BoundsRect(), before);
                EXPECT_EQ(form->ClientHeight(), clientBefore);
            } else {
                form->SetClientHeight(c.value);
                EXPECT_EQ(form->ClientHeight(), c.value);
                EXPECT_EQ(form->Height(), c.value + frame.cy);
            }
        }
        // A height the frame alone leaves at 0 still has its frame.
        form->SetHeight(0);
        form->SetClientHeight(301);
        EXPECT_EQ(form->ClientHeight(), 301);
        form->SetWidth(0);
        form->SetClientWidth(333);
        EXPECT_EQ(form->ClientWidth(), 333);
        EXPECT_EQ(form->Width(), 333 + frame.cx);
        // The range names what this form can take: the pixels of the whole
        // window count too.
        form->SetClientHeight(30000);
        try {
            form->SetClientWidth(5000);
            ADD_FAILURE() << "taken";
        } catch (const EInvalidOperation& e) {
            EXPECT_EQ(e.Message(), Format("ClientWidth 5000 is out of range (allowed: 0..%d)",
                                          {MaxControlPixels / form->Height() - frame.cx}));
        }
        // This brings the height back down, so the shown pass does not start from a 30000-high
        // form.
        form->SetClientHeight(100);
    }
}

// Values that a property cannot hold are refused with a message that names
// the property and the value, and change nothing; values it can hold read
// back as they were set.
TEST_F(Controls, ConstraintsFontSizesSetsAndButtonSizesRefuseWhatTheyCannotHold) {
    auto* panel = Add<TPanel>("pnl");
    panel->SetBounds(0, 0, 100, 80);
    struct Case {
        const char* property;
        std::int64_t value;
        const char* message;  // empty: taken and read back
    };
    const Case cases[] = {
        {"Constraints.MinWidth", -1, "Constraints.MinWidth -1 is out of range (allowed: 0..32768)"},
        {"Constraints.MaxHeight", INT32_MIN, "Constraints.MaxHeight -2147483648 is out of range (allowed: 0..32768)"},
        {"Constraints.MaxWidth", INT32_MAX, "Constraints.MaxWidth 2147483647 is out of range (allowed: 0..32768)"},
        {"Constraints.MinHeight", 50, ""},
        {"Constraints.MinHeight", MaxControlSide, ""},
        {"Constraints.MinWidth", 30000,
         "Constraints.MinWidth 30000 cannot be applied: Control size 30000 x 32768 is out of range"},
        {"Constraints.MinHeight", 0, ""},
        {"Font.Size", INT32_MAX, "Font size 2147483647 is out of range (allowed: -24576..24576)"},
        {"Font.Size", INT32_MIN, "Font size -2147483648 is out of range"},
        {"Font.Size", -1610612736, "Font size -1610612736 is out of range"},
        {"Font.Size", 24577, "Font size 24577 is out of range"},
        {"Font.Size", 24576, ""},
        {"Font.Size", -24576, ""},
        {"Font.Size", 12, ""},
        {"Font.Height", INT32_MIN, "Font height -2147483648 is out of range (allowed: -32768..32768)"},
        {"Font.Height", 32769, "Font height 32769 is out of range"},
        {"Font.Height", -32768, ""},
        {"Font.Height", -11, ""},
        {"Font.Style", INT64_MIN,
         "-9223372036854775808 is no value of TFontStyles, a set of fsBold..fsStrikeOut (bits 0..3)"},
        {"Font.Style", 16, "16 is no value of TFontStyles"},
        {"Font.Style", -1, "-1 is no value of TFontStyles"},
        {"Font.Style", 15, ""},
        {"Anchors", INT64_MIN, "-9223372036854775808 is no value of TAnchors, a set of akLeft..akBottom (bits 0..3)"},
        {"Anchors", 1 << 4, "16 is no value of TAnchors"},
        {"Anchors", 0b1010, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.property) + " = " + std::to_string(c.value));
        TObject* object = panel;
        std::string name = c.property;
        // A dotted name is read from the sub-object: "Font.Size" is Size on the panel's Font
        // object.
        if (std::size_t dot = name.find('.'); dot != std::string::npos) {
            object = GetObjectProp(*panel, name.substr(0, dot));
            name = name.substr(dot + 1);
        }
        const std::int64_t before = GetOrdProp(*object, name);
        if (*c.message) {
            try {
                SetOrdProp(*object, name, c.value);
                ADD_FAILURE() << "taken";
            } catch (const Exception& e) {
                EXPECT_EQ(e.Message().rfind(c.message, 0), 0u) << e.Message();
            }
            EXPECT_EQ(GetOrdProp(*object, name), before);
        } else {
            SetOrdProp(*object, name, c.value);
            EXPECT_EQ(GetOrdProp(*object, name), c.value);
        }
    }
    EXPECT_EQ(panel->BoundsRect(), (TRect{0, 0, 100, MaxControlSide}));

    auto* bar = Add<TToolBar>("tlb");
    auto* tool = Create<TToolButton>(*form);
    tool->SetParent(bar);
    // At a button width of 3000, a height of 32768 is within the side range but fails as a size of
    // 3000 x 32768.
    bar->SetButtonWidth(3000);
    const struct {
        bool height;
        int value;
        const char* message;
    } sizes[] = {
        {true, 40000, "ButtonHeight 40000 is out of range (allowed: 0..32768)"},
        {true, -1, "ButtonHeight -1 is out of range (allowed: 0..32768)"},
        {false, INT32_MIN, "ButtonWidth -2147483648 is out of range (allowed: 0..32768)"},
        {true, 32768, "ButtonHeight 32768 cannot be applied: Control size 3000 x 32768 is out of range"},
    };
    for (const auto& s : sizes) {
        try {
            s.height ? bar->SetButtonHeight(s.value) : bar->SetButtonWidth(s.value);
            ADD_FAILURE() << s.message;
        } catch (const EInvalidOperation& e) {
            EXPECT_EQ(e.Message().rfind(s.message, 0), 0u) << e.Message();
        }
        // Every refusal leaves the default height of 22 on both the bar and its button.
        EXPECT_EQ(bar->ButtonHeight(), 22);
        EXPECT_EQ(bar->ButtonWidth(), 3000);
        EXPECT_EQ(tool->BoundsRect().Height(), 22);
    }
    // A valid height goes through to the button on the bar.
    bar->SetButtonHeight(900);
    EXPECT_EQ(tool->Height(), 900);
}

}  // namespace

namespace wcl {
namespace {

// The C++ setters refuse what the published route refuses, with the
// property's name and what it takes, and change nothing: whole font data
// meets the check of its height, anchors and tab orders theirs.
// What each refusal names is what the published property declares it takes.
TEST_F(Controls, SettersRefuseWhatThePublishedPropertyRefuses) {
    auto* panel = Add<TPanel>("pnl");
    auto* edit = Add<TEdit>("ed1");
    Add<TEdit>("ed2");
    panel->SetBounds(0, 0, 100, 80);
    const TFontData font = panel->Font()->Data();
    // Copies the panel's font data and changes only the height, so SetData is checked against the
    // height range alone.
    auto withHeight = [&](std::int32_t height) {
        TFontData data = font;
        data.Height = height;
        return data;
    };
    struct Case {
        const char* what;
        std::function<void()> set;
        const char* message;
        // Each case lists the owner object and the published property whose declared values the
        // refusal names. For anchors it is null, and that check is skipped.
        const char* property;  // whose declared values the message names; null for sets
        TObject* owner;
        const char* takes;
    };
    const Case cases[] = {
        {"Font()->SetData, Height 2147483647", [&] { panel->Font()->SetData(withHeight(INT32_MAX)); },
         "Font height 2147483647 is out of range (allowed: -32768..32768)", "Height", panel->Font(),
         "a whole number from -32768 to 32768"},
        {"Font()->SetData, Height -32769", [&] { panel->Font()->SetData(withHeight(-32769)); },
         "Font height -32769 is out of range (allowed: -32768..32768)", "Height", panel->Font(),
         "a whole number from -32768 to 32768"},
        {"Font()->SetSize 24577", [&] { panel->Font()->SetSize(24577); },
         "Font size 24577 is out of range (allowed: -24576..24576)", "Size", panel->Font(),
         "a whole number from -24576 to 24576"},
        {"SetAnchors, bit 4", [&] { panel->SetAnchors(TAnchors::FromBits(16)); },
         "Anchors 16 is no value of TAnchors, a set of akLeft..akBottom (bits 0..3)", nullptr, nullptr, ""},
        {"SetAnchors, every bit", [&] { panel->SetAnchors(TAnchors::FromBits(~std::uint64_t{0})); },
         "Anchors -1 is no value of TAnchors", nullptr, nullptr, ""},
        {"Constraints()->SetMaxWidth 32769", [&] { panel->Constraints()->SetMaxWidth(32769); },
         "Constraints.MaxWidth 32769 is out of range (allowed: 0..32768)", "MaxWidth", panel->Constraints(),
         "a whole number from 0 to 32768"},
        {"SetTabOrder 3 of three", [&] { edit->SetTabOrder(3); }, "TabOrder 3 is out of range (allowed: 0..2)",
         "TabOrder", edit, "a whole number from 0 to 2"},
        {"SetTabOrder -1", [&] { edit->SetTabOrder(-1); }, "TabOrder -1 is out of range (allowed: 0..2)",
         "TabOrder", edit, "a whole number from 0 to 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TFontData fontBefore = panel->Font()->Data();
        const TAnchors anchorsBefore = panel->Anchors();
        const int maxWidthBefore = panel->Constraints()->MaxWidth();
        const int tabOrderBefore = edit->TabOrder();
        try {
            c.set();
            ADD_FAILURE() << "taken";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message().rfind(c.message, 0), 0u) << e.Message();
        }
        // Whichever setter failed, the font data, font size, anchors, max width and tab order all
        // stay as they were.
        EXPECT_TRUE(panel->Font()->Data() == fontBefore);
        EXPECT_EQ(panel->Font()->Size(), font.Size());
        EXPECT_EQ(panel->Anchors(), anchorsBefore);
        EXPECT_EQ(panel->Constraints()->MaxWidth(), maxWidthBefore);
        EXPECT_EQ(edit->TabOrder(), tabOrderBefore);
        if (c.property) {
            const TPropInfo* property = GetPropInfo(*c.owner, c.property);
            ASSERT_NE(property, nullptr);
            // The published property describes the same range that the error message names.
            EXPECT_EQ(property->Values(*c.owner).Text(), c.takes);
        }
    }
    // What they take goes through.
    panel->Font()->SetData(withHeight(-32768));
    EXPECT_EQ(panel->Font()->Size(), 24576);
    panel->SetAnchors({akLeft, akBottom});
    EXPECT_EQ(panel->Anchors(), (TAnchors{akLeft, akBottom}));
    edit->SetTabOrder(2);
    EXPECT_EQ(edit->TabOrder(), 2);
    // Unplaced (no parent yet), any number of its type.
    auto* loose = Create<TEdit>(*form);
    EXPECT_EQ(GetPropInfo(*loose, "TabOrder")->Values(*loose).Text(), "a whole number from -1 to 32767");
    EXPECT_THROW(loose->SetTabOrder(32768), EInvalidOperation);
}

}  // namespace
}  // namespace wcl
