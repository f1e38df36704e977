#include <gtest/gtest.h>

#include <cstdint>

#include <wcl/Buttons.h>
#include <wcl/ComCtrls.h>
#include <wcl/Exception.h>
#include <wcl/ExtCtrls.h>
#include <wcl/Forms.h>
#include <wcl/Menus.h>
#include <wcl/StdCtrls.h>
#include <wcl/TestDriver.h>

using namespace wcl;

namespace {

class Controls : public ::testing::Test {
protected:
    TComponentPtr<TForm> form = MakeComponent<TForm>();

    void SetUp() override { form->SetName("frmTest"); }
    void TearDown() override {
        if (form->Visible()) form->Hide();
        ClearMessageQueue();
    }

    template <class T>
    T* Add(const char* name, TWinControl* parent = nullptr) {
        T* control = Create<T>(*form);
        control->SetName(name);
        control->SetParent(parent ? parent : form.get());
        return control;
    }

    static std::vector<std::string> Items(const TStrings& list) {
        std::vector<std::string> items;
        for (int i = 0; i < list.Count(); ++i) items.push_back(list.Strings(i));
        return items;
    }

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
    a->BringToFront();
    form->EnableAlign();
    EXPECT_EQ((std::vector<int>{b->Top(), c->Top(), a->Top()}), (std::vector<int>{0, 10, 20}));
    form->DisableAlign();
    for (TPanel* p : {a, b, c}) p->SetTop(0);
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
    b->SetParent(nullptr);
    EXPECT_EQ(fill->Top(), 10);
    EXPECT_EQ(free->Left(), 70) << "a child that is not aligned stays where it was put";
    b->SetParent(form.get());
    EXPECT_EQ(b->Top(), 10);
    EXPECT_EQ(fill->Top(), 20);
}

TEST_F(Controls, EditFiresOnChangeAlsoForTextSetInCode) {
    auto* edit = Add<TEdit>("edProgram");
    std::vector<std::string> changes;
    edit->OnChange = [&](TObject*) { changes.push_back(edit->Text()); };
    edit->SetText("a.exe");
    edit->SetText("a.exe");  // the same text changes nothing
    edit->SetText("");
    EXPECT_EQ(changes, (std::vector<std::string>{"a.exe", ""}));
    edit->SetText("abcdef");
    EXPECT_EQ(edit->SelStart(), 0) << "text set in code puts the caret at the start";
    edit->SetSelStart(2);
    edit->SetSelLength(3);
    EXPECT_EQ(edit->SelText(), "cde");
    edit->SetSelText("X");
    EXPECT_EQ(edit->Text(), "abXf");
    EXPECT_EQ(edit->SelStart(), 3);
    EXPECT_EQ(edit->SelLength(), 0);
    edit->SetSelStart(99);
    EXPECT_EQ(edit->SelStart(), 4);
    edit->SetSelStart(3);
    edit->SetSelLength(-2);
    EXPECT_EQ(edit->SelStart(), 1);
    EXPECT_EQ(edit->SelText(), "bX");
}

TEST_F(Controls, TypingRespectsReadOnlyMaxLengthAndAutoSelect) {
    auto* edit = Add<TEdit>("edName");
    auto* other = Add<TEdit>("edOther");
    edit->SetText("old");
    other->SetMaxLength(4);
    TTestDriver driver;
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
    EXPECT_EQ(memo->Text(), "mmLog") << "a new memo shows its name";
    memo->Clear();
    int changes = 0;
    memo->OnChange = [&](TObject*) { ++changes; };
    memo->Lines()->Add("one");
    memo->Lines()->Add("two");
    EXPECT_EQ(memo->Text(), "one\r\ntwo\r\n");
    EXPECT_EQ(memo->Lines()->Count(), 2);
    memo->Lines()->Insert(0, "zero");
    memo->Lines()->SetStrings(2, "TWO");
    memo->Lines()->Delete(1);
    EXPECT_EQ(Items(*memo->Lines()), (std::vector<std::string>{"zero", "TWO"}));
    EXPECT_EQ(changes, 5);
    // Indexes that name no line are ignored by a memo, not refused.
    EXPECT_EQ(memo->Lines()->Strings(7), "");
    memo->Lines()->Delete(7);
    memo->Lines()->Insert(9, "x");
    EXPECT_EQ(memo->Lines()->Count(), 2);
    memo->Lines()->SetText("a\nb\rc");
    EXPECT_EQ(memo->Text(), "a\r\nb\r\nc") << "the whole text takes the line breaks of the window";
    memo->SetText("x\r\n");
    EXPECT_EQ(memo->Lines()->Count(), 1);
    memo->SetText("");
    EXPECT_EQ(memo->Lines()->Count(), 0);
}

TEST_F(Controls, CheckBoxAndRadioButtonsFireOnClickWhenChangedInCode) {
    auto* box = Add<TCheckBox>("cbUse");
    int clicks = 0;
    box->OnClick = [&](TObject*) { ++clicks; };
    box->SetChecked(true);
    box->SetChecked(true);
    box->SetState(cbUnchecked);
    EXPECT_EQ(clicks, 2);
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
    for (TRadioButton* r : {a, b, elsewhere}) r->OnClick = [&log, r](TObject*) { log.push_back(r->Name()); };
    elsewhere->SetChecked(true);
    a->SetChecked(true);
    b->SetChecked(true);
    EXPECT_FALSE(a->Checked()) << "a radio button unchecks those beside it";
    EXPECT_TRUE(elsewhere->Checked()) << "but not those on another parent";
    EXPECT_TRUE(b->TabStop());
    EXPECT_FALSE(a->TabStop());
    b->SetChecked(false);
    EXPECT_EQ(log, (std::vector<std::string>{"rbC", "rbA", "rbB"})) << "unchecking fires nothing";
}

TEST_F(Controls, ListBoxItemsAndSelection) {
    auto* list = Add<TListBox>("lbTools");
    list->Items()->SetCommaText("a,b,c");
    EXPECT_EQ(ErrorOf([&] { (void)list->Items()->Strings(3); }), "List index out of bounds (3)");
    EXPECT_EQ(ErrorOf([&] { (void)list->Selected(-1); }), "List index out of bounds (-1)");
    EXPECT_EQ(ErrorOf([&] { list->Items()->Insert(5, "x"); }), "Unable to insert a line");
    list->Items()->Delete(9);  // the window ignores it
    EXPECT_EQ(list->Count(), 3);
    int clicks = 0;
    list->OnClick = [&](TObject*) { ++clicks; };
    list->SetItemIndex(1);
    EXPECT_TRUE(list->Selected(1));
    EXPECT_EQ(list->SelCount(), -1) << "a single-select list box has no selection count";
    list->SetItemIndex(7);
    EXPECT_EQ(list->ItemIndex(), -1);
    list->SetSelected(2, true);
    list->SetSelected(0, false);
    EXPECT_EQ(list->ItemIndex(), -1) << "deselecting any item clears a single selection";
    EXPECT_EQ(clicks, 0) << "selection in code fires nothing";
    list->Items()->Insert(0, "z");
    list->SetItemIndex(1);
    list->Items()->Delete(0);
    EXPECT_EQ(list->ItemIndex(), 0) << "the selection moves with its item";
    list->Items()->SetObjects(0, list);
    list->Items()->Exchange(0, 1);
    EXPECT_EQ(list->Items()->Objects(1), list);

    list->SetMultiSelect(true);
    list->SetSelected(0, true);
    list->SetSelected(2, true);
    EXPECT_EQ(list->SelCount(), 2);
    form->Show();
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
    combo->SetItemIndex(2);
    EXPECT_EQ(combo->Text(), "DWord");
    combo->SetText("free");
    EXPECT_TRUE(log.empty()) << "nothing fires for changes in code";
    EXPECT_EQ(combo->Items()->Strings(9), "") << "a combo box's items read as empty beyond the end";
    form->Show();
    TTestDriver::PickItemOf(*combo, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"click", "change Byte"})) << "without OnSelect, OnChange";
    combo->OnSelect = [&](TObject*) { log.push_back("select"); };
    TTestDriver::PickItemOf(*combo, 1);
    TTestDriver::TypeInto(*combo, "x");
    // The picked item's text is selected, so typing replaces it.
    EXPECT_EQ(log, (std::vector<std::string>{"click", "change Byte", "click", "select", "change x"}));
    EXPECT_EQ(combo->ItemIndex(), -1);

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
    group->Items()->SetCommaText("One,Two,Three");
    ASSERT_EQ(group->ButtonCount(), 3);
    EXPECT_EQ(group->Buttons(1)->Caption(), "Two");
    group->SetItemIndex(1);
    EXPECT_TRUE(group->Buttons(1)->Checked());
    group->SetItemIndex(9);
    EXPECT_EQ(group->ItemIndex(), 2) << "clamped to the last item";
    form->Show();
    TTestDriver::PickItemOf(*group, 0);
    EXPECT_EQ(clicks, (std::vector<int>{1, 2, 0}));
    group->Items()->Delete(2);
    EXPECT_EQ(group->ButtonCount(), 2);
    group->SetColumns(0);
    EXPECT_EQ(group->Columns(), 1);
    EXPECT_EQ(group->FindComponent(""), nullptr);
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
        item->SetData(reinterpret_cast<void*>(static_cast<std::intptr_t>(v)));
    }
    view->OnColumnClick = [&](TObject*, TListColumn* column) {
        int tag = view->Tag();
        view->SetTag(std::abs(tag) == column->Index() + 1 ? -tag : -(column->Index() + 1));
        view->CustomSort(
            [](TListItem* a, TListItem* b, std::intptr_t data) {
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
    TTestDriver::ClickColumnOf(*view, 1);
    EXPECT_EQ(order(), "201") << "the first click sorts descending";
    TTestDriver::ClickColumnOf(*view, 1);
    EXPECT_EQ(order(), "102");
    TTestDriver::ClickColumnOf(*view, 0);
    EXPECT_EQ(order(), "210");
    std::vector<bool> selections;
    view->OnSelectItem = [&](TObject*, TListItem*, bool selected) { selections.push_back(selected); };
    TTestDriver::PickItemOf(*view, 0);
    EXPECT_EQ(view->Selected(), view->Items()->Item(0));
    TTestDriver::PickItemOf(*view, 1);
    EXPECT_EQ(selections, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(ErrorOf([&] { view->Items()->Item(3); }), "List index out of bounds (3)");
    view->Items()->Clear();
    EXPECT_EQ(view->Selected(), nullptr);
}

TEST_F(Controls, ToolButtonsDropDownTheirMenuAndTabsAskBeforeChanging) {
    auto* bar = Add<TToolBar>("ToolBar1");
    bar->SetShowCaptions(true);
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
    tabs->Tabs()->SetCommaText("\"From Windows Codepage\",\"To Windows Codepage\"");
    EXPECT_EQ(tabs->TabIndex(), 0) << "the first tab of an empty strip is selected";
    bool allow = false;
    std::vector<int> changes;
    tabs->OnChanging = [&](TObject*, bool& allowChange) { allowChange = allow; };
    tabs->OnChange = [&](TObject*) { changes.push_back(tabs->TabIndex()); };

    TTestDriver driver;
    driver.ChooseMenuItem("Macintosh table");
    form->Show();
    TTestDriver::ClickControl(*copy);
    TTestDriver::PickItemOf(*tabs, 1);
    allow = true;
    TTestDriver::PickItemOf(*tabs, 1);
    tabs->SetTabIndex(0);
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(changes, std::vector<int>{1}) << "refused once, then changed; set in code fires nothing";
    EXPECT_TRUE(driver.Finished());
    menu->Free();
    EXPECT_EQ(copy->DropdownMenu(), nullptr);
}

TEST_F(Controls, ProgressBarAnimationLabelledEditAndButtons) {
    auto* bar = Add<TProgressBar>("ProgressBar1");
    bar->SetPosition(150);
    EXPECT_EQ(bar->Position(), 100);
    bar->SetStep(30);
    bar->SetPosition(80);
    bar->StepIt();
    EXPECT_EQ(bar->Position(), 0) << "past the end the bar starts again";

    auto* animation = Add<TAnimate>("MyAnimate1");
    animation->SetStopFrame(9);
    int starts = 0, stops = 0;
    animation->OnStart = [&](TObject*) { ++starts; };
    animation->OnStop = [&](TObject*) { ++stops; };
    animation->SetActive(true);
    animation->SetActive(true);
    animation->SetActive(false);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(animation->CurrentFrame(), 9);

    auto* labelled = Add<TLabeledEdit>("edAM");
    labelled->EditLabel()->SetCaption("Arithmetic Mean");
    labelled->SetBounds(20, 50, 100, 21);
    EXPECT_EQ(labelled->EditLabel()->Parent(), form.get());
    EXPECT_EQ(labelled->EditLabel()->Left(), 20);
    EXPECT_EQ(labelled->EditLabel()->Top() + labelled->EditLabel()->Height() + 3, 50);
    SetStrProp(*GetObjectProp(*labelled, "EditLabel"), "Caption", "AM");
    EXPECT_EQ(labelled->EditLabel()->Caption(), "AM");
    labelled->Hide();
    EXPECT_FALSE(labelled->EditLabel()->Visible());

    auto* bit = Add<TBitBtn>("btnOK");
    bit->SetModalResult(mrOk);
    bit->SetNumGlyphs(7);
    EXPECT_EQ(bit->NumGlyphs(), 4);
    auto* up = Add<TSpeedButton>("sbUp");
    int clicks = 0;
    up->OnClick = [&](TObject*) { ++clicks; };
    form->Show();
    TTestDriver::ClickControl(*up);
    EXPECT_EQ(clicks, 1);
    up->SetEnabled(false);
    EXPECT_THROW(TTestDriver::ClickControl(*up), EModalDriverFailure);
    TTestDriver::ClickControl(*bit);
    EXPECT_EQ(form->ModalResult(), mrOk) << "a button's click sets its form's modal result";
}

TEST_F(Controls, MouseInputReachesTheControlWithCaptureAndButtonState) {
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
    EXPECT_EQ(GetCaptureControl(), grid);
    EXPECT_LT(GetKeyState(VK_LBUTTON), 0);
    // Screen coordinates: the form at (100, 100), its sizeable frame (4) and
    // caption bar (19), the control at (10, 20), the point (5, 6).
    EXPECT_EQ(GetCursorPos(), (TPoint{119, 149}));
    TTestDriver::MouseMoveTo(*grid, {300, 6});
    TTestDriver::MouseUpAt(*grid, {300, 6});
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(clicks, 0) << "released outside the control: no click";
    TTestDriver::MouseDownAt(*grid, {7, 7});
    TTestDriver::MouseUpAt(*grid, {7, 7});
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
    auto* panel = Add<TPanel>("pnl");
    panel->SetBounds(10, 20, 100, 100);
    const struct {
        int left, top, width, height;
    } refused[] = {
        {INT32_MIN, 0, 10, 10}, {0, INT32_MAX, 10, 10},      {MaxControlPosition + 1, 0, 10, 10},
        {0, 0, INT32_MAX, 10},  {0, 0, 10, INT32_MIN},       {0, 0, MaxControlSide + 1, 1},
        {0, 0, 20000, 20000},   {0, 0, -MaxControlSide - 1, 1},
    };
    for (const auto& r : refused) {
        EXPECT_THROW(panel->SetBounds(r.left, r.top, r.width, r.height), EInvalidOperation)
            << r.left << " " << r.top << " " << r.width << " " << r.height;
        EXPECT_EQ(panel->BoundsRect(), (TRect{10, 20, 110, 120}));
    }
    EXPECT_THROW(panel->SetClientWidth(INT32_MAX), EInvalidOperation);
    EXPECT_THROW(panel->Constraints()->SetMinWidth(INT32_MAX), EInvalidOperation);
    EXPECT_EQ(panel->Constraints()->MinWidth(), 0);
    EXPECT_EQ(panel->Width(), 100);
    panel->SetBounds(-MaxControlPosition, MaxControlPosition, MaxControlSide, 2048);
    EXPECT_EQ(panel->Width(), MaxControlSide);

    panel->SetBounds(0, 0, 100, 100);
    for (const char* name : {"top1", "top2"}) {
        auto* top = Add<TPanel>(name, panel);
        top->SetHeight(30000);
        top->SetAlign(alTop);
    }
    auto* client = Add<TPanel>("client", panel);
    EXPECT_NO_THROW(client->SetAlign(alClient));
    EXPECT_EQ(client->Height(), -MaxControlSide);
}

}  // namespace
