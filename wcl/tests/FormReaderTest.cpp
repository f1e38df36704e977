/*
 * Exercises the layout reader end to end. A text layout is read into a form subclass whose handler
 * methods are registered by name. The tests then check properties, nested components, event
 * binding, references between components, and the order in which read values take effect. Further
 * tests load layouts from a module's compiled-in resources and from a language module, and check
 * error messages with their file and line. They also cover every property kind, pictures written
 * in hexadecimal, and values a component defines for itself. Test classes are registered for one
 * test and unregistered at its end so that layouts can create them by class name.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <variant>

#include <wcl/Bitmap.h>
#include <wcl/ClassBuilder.h>
#include <wcl/ComCtrls.h>
#include <wcl/Exception.h>
#include <wcl/ExtCtrls.h>
#include <wcl/FormReader.h>
#include <wcl/Forms.h>
#include <wcl/Menus.h>
#include <wcl/Png.h>
#include <wcl/StdCtrls.h>
#include <wcl/SysUtils.h>
#include <wcl/TestDriver.h>

using namespace wcl;

namespace {

// The layout covers strings joined with + and written with #39 character codes, string lists,
// collections in angle brackets, nested objects, and a menu item. It also refers to lbTools before
// lbTools is declared, and gives ItemIndex before the items it indexes. ModalResult appears both
// as a number and as a name.
const char* const kLayout = R"(object dlgSample: TdlgSample
  Left = 10
  Top = 20
  BorderStyle = bsDialog
  BorderIcons = [biSystemMenu]
  Caption = 'Main plugin - options'
  ClientHeight = 200
  ClientWidth = 300
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = [fsBold]
  Position = poOwnerFormCenter
  ActiveControl = lbTools
  OnCreate = FormCreate
  object Label1: TLabel
    Left = 8
    Top = 8
    Caption = 'Select a &format:'
    FocusControl = lbTools
  end
  object lbTools: TListBox
    Left = 8
    Top = 24
    Width = 120
    Height = 80
    Items.Strings = (
      'one'
      'two'#39's'
      'thr' +
        'ee')
    TabOrder = 1
    OnClick = lbToolsClick
  end
  object cbUse: TCheckBox
    Left = 140
    Top = 24
    Caption = 'Use "it"'
    Checked = True
    TabOrder = 0
    OnClick = cbUseClick
  end
  object Panel1: TPanel
    Align = alBottom
    Height = 40
    BevelOuter = bvNone
    object btnOK: TButton
      Left = 8
      Top = 8
      Caption = 'OK'
      Default = True
      ModalResult = 1
      TabOrder = 0
    end
    object btnCancel: TButton
      Left = 100
      Top = 8
      Caption = 'Cancel'
      Cancel = True
      ModalResult = mrCancel
      TabOrder = 1
    end
  end
  object lvBytes: TListView
    Left = 140
    Top = 50
    Columns = <
      item
        Caption = 'Value'
        Width = 90
      end
      item
        Alignment = taRightJustify
        Caption = 'Occurrence'
        Width = 90
      end>
    ReadOnly = True
    RowSelect = True
    ViewStyle = vsReport
    TabOrder = 2
  end
  object cbType: TComboBox
    Left = 140
    Top = 120
    Style = csDropDownList
    ItemIndex = 1
    TabOrder = 3
    Items.Strings = (
      'Byte'
      'Word')
  end
  object PopupMenu1: TPopupMenu
    object Mac1: TMenuItem
      Caption = 'Macintosh table'
      OnClick = MacClick
    end
  end
end
)";

// Loaded records how many components the form owns when it runs and how often it runs, so tests
// can check that it runs once after the whole layout was read.
class TdlgSample : public TForm {
    WCL_CLASS
public:
    explicit TdlgSample(TComponent* owner) : TForm(owner) {}
    void Loaded() override {
        TForm::Loaded();
        loadedWithChildren = ComponentCount();
        ++loadedCalls;
    }
    void FormCreate(TObject*) { created = true; }
    void lbToolsClick(TObject* sender) { clicks.push_back(static_cast<TComponent*>(sender)->Name()); }
    void cbUseClick(TObject* sender) { clicks.push_back(static_cast<TComponent*>(sender)->Name()); }
    void MacClick(TObject* sender) { clicks.push_back(static_cast<TComponent*>(sender)->Name()); }
    int loadedWithChildren = -1;
    int loadedCalls = 0;
    bool created = false;
    std::vector<std::string> clicks;
};

// Only the methods registered here by name can be bound to On... properties in a layout. Creatable
// lets the reader construct the class from its name.
const TClassInfo& TdlgSample::StaticClassInfo() {
    static const TClassInfo info(TClassDef<TdlgSample>("TdlgSample", TForm::StaticClassInfo())
                                     .Method<&TdlgSample::FormCreate>("FormCreate")
                                     .Method<&TdlgSample::lbToolsClick>("lbToolsClick")
                                     .Method<&TdlgSample::cbUseClick>("cbUseClick")
                                     .Method<&TdlgSample::MacClick>("MacClick")
                                     .Creatable());
    return info;
}
WCL_CLASS_INFO_OF(TdlgSample)

std::string ReadError(const std::string& text) {
    auto form = MakeComponent<TdlgSample>();
    try {
        form->ReadLayout(text);
    } catch (const Exception& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(FormReader, ReadsPropertiesNestedComponentsAndBindsEventsByName) {
    auto dlg = MakeComponent<TdlgSample>();
    dlg->ReadLayout(kLayout);
    EXPECT_EQ(dlg->Name(), "dlgSample");
    EXPECT_EQ(dlg->Caption(), "Main plugin - options");
    EXPECT_EQ(dlg->BorderStyle(), bsDialog);
    EXPECT_EQ(dlg->BorderIcons(), TBorderIcons{biSystemMenu});
    EXPECT_EQ(dlg->ClientWidth(), 300);
    EXPECT_EQ(dlg->Position(), poOwnerFormCenter);
    EXPECT_TRUE(dlg->Font()->Style().Contains(fsBold));
    EXPECT_EQ(dlg->loadedCalls, 1);
    // Ten components: Label1, lbTools, cbUse, Panel1, btnOK, btnCancel, lvBytes, cbType,
    // PopupMenu1 and Mac1. The form owns the nested ones too, so the count includes them all.
    EXPECT_EQ(dlg->loadedWithChildren, 10) << "Loaded runs after every component was read";

    auto* list = FindComponentAs<TListBox>(*dlg, "lbTools");
    auto* check = FindComponentAs<TCheckBox>(*dlg, "cbUse");
    auto* ok = FindComponentAs<TButton>(*dlg, "btnOK");
    auto* panel = FindComponentAs<TPanel>(*dlg, "Panel1");
    auto* label = FindComponentAs<TLabel>(*dlg, "Label1");
    auto* combo = FindComponentAs<TComboBox>(*dlg, "cbType");
    auto* view = FindComponentAs<TListView>(*dlg, "lvBytes");
    auto* menu = FindComponentAs<TPopupMenu>(*dlg, "PopupMenu1");
    ASSERT_TRUE(list && check && ok && panel && label && combo && view && menu);
    // 'two'#39's' becomes two's and 'thr' + 'ee' becomes three. The list's text ends each item
    // with CR LF.
    EXPECT_EQ(list->Items()->Text(), "one\r\ntwo's\r\nthree\r\n");
    EXPECT_EQ(check->Caption(), "Use \"it\"");
    EXPECT_TRUE(check->Checked());
    EXPECT_EQ(ok->Parent(), panel);
    // ModalResult = 1 in the layout reads as mrOk.
    EXPECT_EQ(ok->ModalResult(), mrOk);
    EXPECT_TRUE(FindComponentAs<TButton>(*dlg, "btnCancel")->Cancel());
    // Both references name lbTools, which is read after Label1, so they are resolved only once the
    // whole form is read.
    EXPECT_EQ(label->FocusControl(), list);
    EXPECT_EQ(dlg->ActiveControl(), list);
    EXPECT_EQ(combo->ItemIndex(), 1) << "the index given before the items applies once they are read";
    EXPECT_EQ(combo->Text(), "Word");
    ASSERT_EQ(view->Columns()->Count(), 2);
    EXPECT_EQ(view->Columns()->Items(1)->Caption(), "Occurrence");
    EXPECT_EQ(view->Columns()->Items(1)->Alignment(), taRightJustify);
    EXPECT_EQ(view->ViewStyle(), vsReport);
    ASSERT_EQ(menu->Items()->Count(), 1);
    EXPECT_EQ(menu->Items()->Items(0)->Caption(), "Macintosh table");
    // The panel lies at the bottom of the client area.
    EXPECT_EQ(panel->Top(), 160);
    // An alBottom panel takes the full client width of 300.
    EXPECT_EQ(panel->Width(), 300);
    // The tab order follows TabOrder, not the order of reading.
    EXPECT_EQ(check->TabOrder(), 0);
    EXPECT_EQ(list->TabOrder(), 1);
    // Because Checked = True was set before OnClick was bound, setting it fired no handler.
    EXPECT_TRUE(dlg->clicks.empty()) << "Checked came before OnClick";

    check->SetChecked(false);
    // Picking an item by message fires lbToolsClick, just as a user's pick would.
    list->Perform(CM_PICKITEM, 2);
    menu->Items()->Items(0)->Click();
    EXPECT_EQ(dlg->clicks, (std::vector<std::string>{"cbUse", "lbTools", "Mac1"}));
    // The bound handler's object is the form that declares the method.
    EXPECT_EQ(GetMethodProp(*check, "OnClick").Data, static_cast<TObject*>(dlg.get()));
}

// CreateFromLayout looks up the layout by the form's class name. It takes the module's resource
// "dialogs/TdlgSample.form" or, once a language module is set, that module's [Form TdlgSample]
// section.
TEST(FormReader, FormsComeFromTheModuleAndItsLanguageModule) {
    // sizeof counts the terminating NUL, hence the - 1 below.
    static const unsigned char layout[] = "object dlgSample: TdlgSample\n  Caption = 'Options'\n  OnCreate = FormCreate\nend\n";
    static const ResourceFile files[] = {{"dialogs/TdlgSample.form", layout, sizeof layout - 1}};
    Module module("sample", files, nullptr);
    auto dlg = MakeComponent<TdlgSample>();
    dlg->CreateFromLayout(module);
    EXPECT_EQ(dlg->Caption(), "Options");
    EXPECT_TRUE(dlg->created);

    module.SetResourceModule(std::make_unique<LanguageModule>(
        "sample.deu", "[Strings]\nx=y\n[Form TdlgSample]\nobject dlgSample: TdlgSample\n  Caption = 'Optionen'\nend\n"));
    auto german = MakeComponent<TdlgSample>();
    german->CreateFromLayout(module);
    EXPECT_EQ(german->Caption(), "Optionen");

    auto other = MakeComponent<TForm>();
    try {
        other->CreateFromLayout(module);
        FAIL();
    } catch (const EResNotFound& e) {
        // A plain TForm has no layout in either module, so reading fails with EResNotFound.
        EXPECT_STREQ(e.what(), "Resource TForm not found");
    }
}

// A layout from a language module: every error puts the file and the file's
// own line in front, and names the property that stands on that line.
TEST(FormReader, ErrorsInALanguageModulesLayoutNameTheFileAndItsLine) {
    struct Case {
        const char* body;  // the lines between "object dlgSample: TdlgSample" and "end"
        const char* error;
    };
    // The layout's first line is line 5 of the file, so the body begins on line 6.
    const Case cases[] = {
        {"  Caption = 'x'\n  Left = 'x'\n", "Error reading dlgSample.Left: Invalid property value"},
        {"  Caption = 'x'\n  Width = 40000\n", "Error reading dlgSample.Width: "},
        {"  Caption = 'x'\n  ActiveControl = edMissing\n",
         "Error reading dlgSample.ActiveControl: Component edMissing not found"},
        {"  Caption = 'x'\n  object x: TNoSuchClass\n  end\n", "Class TNoSuchClass not found"},
        {"  object a: TButton\n  end\n  object A: TEdit\n  end\n", "A component named A already exists"},
        {"  Caption = 'x'\n  Caption = 'open\n", "Unterminated string"},
        {"  object lv: TListView\n    Columns = <\n      item\n        Width = 90\n      end\n      item\n"
         "        Width = 'x'\n      end>\n  end\n",
         "Error reading lv.Columns[1].Width: Invalid property value"},
    };
    const int lines[] = {7, 7, 7, 7, 8, 7, 12};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.body);
        Module module("sample", {}, nullptr);
        module.SetResourceModule(std::make_unique<LanguageModule>(
            "/opt/zq/sample.deu", std::string("[Strings]\r\nx=y\r\n\r\n[Form TdlgSample]\r\n"
                                              "object dlgSample: TdlgSample\r\n") +
                                      c.body + "end\n[Strings]\ny=z\n"));
        auto dlg = MakeComponent<TdlgSample>();
        try {
            dlg->CreateFromLayout(module);
            ADD_FAILURE() << "read";
        } catch (const Exception& e) {
            // Errors from a language module begin with the file and its line, and carry no
            // trailing " on line ".
            const std::string expected = "/opt/zq/sample.deu, line " + std::to_string(lines[i]) + ": " + c.error;
            EXPECT_EQ(std::string(e.what()).substr(0, expected.size()), expected) << e.what();
            EXPECT_EQ(std::string(e.what()).find(" on line "), std::string::npos) << e.what();
        }
    }
    // The module's own layouts, compiled in, keep the line at the end.
    EXPECT_EQ(ReadError("object dlgSample: TdlgSample\n\n  Left = 'x'\nend\n"),
              "Error reading dlgSample.Left: Invalid property value on line 3");
}

// A translator's editor decides how the file's lines end and whether it
// begins with a byte order mark: the module holds the same texts and layouts
// whichever it chose, and an error names the same line.
TEST(FormReader, ALanguageModuleReadsAlikeWhateverItsLineEndsAndByteOrderMark) {
    const std::string good =
        "[Strings]\nsCaption=Statistik...\n\n[Form TdlgSample]\nobject dlgSample: TdlgSample\n"
        "  Caption = 'Optionen'\nend\n";
    const std::string broken = "[Strings]\nx=y\n[Form TdlgSample]\nobject dlgSample: TdlgSample\n  Left = 'x'\nend\n";
    const struct {
        const char* what;
        std::string_view bom, lineEnd;
    } styles[] = {
        {"LF", "", "\n"},         {"CR LF", "", "\r\n"},        {"CR alone", "", "\r"},
        {"LF CR", "", "\n\r"},    {"byte order mark", "\xEF\xBB\xBF", "\n"},
        {"mark and CR", "\xEF\xBB\xBF", "\r"},
    };
    // Puts the byte order mark first and replaces every LF with the chosen line end.
    auto styled = [](const std::string& text, std::string_view bom, std::string_view lineEnd) {
        std::string out(bom);
        for (char c : text) {
            if (c == '\n')
                out += lineEnd;
            else
                out += c;
        }
        return out;
    };
    for (const auto& style : styles) {
        SCOPED_TRACE(style.what);
        Module module("sample", {}, nullptr);
        module.SetResourceModule(std::make_unique<LanguageModule>("x.deu", styled(good, style.bom, style.lineEnd)));
        EXPECT_EQ(module.FindString("sCaption"), std::optional<std::string>("Statistik..."));
        auto dlg = MakeComponent<TdlgSample>();
        try {
            dlg->CreateFromLayout(module);
            EXPECT_EQ(dlg->Caption(), "Optionen");
        } catch (const Exception& e) {
            ADD_FAILURE() << e.what();
        }

        module.SetResourceModule(std::make_unique<LanguageModule>("x.deu", styled(broken, style.bom, style.lineEnd)));
        auto failing = MakeComponent<TdlgSample>();
        try {
            failing->CreateFromLayout(module);
            ADD_FAILURE() << "read";
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()).substr(0, 14), "x.deu, line 5:") << e.what();
        }
    }
}

TEST(FormReader, ASecondFormOfAClassGetsANameOfItsOwn) {
    // Both forms are owned by Application, so the second gets the suffix _1 instead of clashing
    // with the first's name.
    auto* first = Create<TdlgSample>(*Application);
    first->ReadLayout("object dlgSample: TdlgSample\nend\n");
    auto* second = Create<TdlgSample>(*Application);
    second->ReadLayout("object dlgSample: TdlgSample\nend\n");
    EXPECT_EQ(first->Name(), "dlgSample");
    EXPECT_EQ(second->Name(), "dlgSample_1");
    second->Free();
    first->Free();
}

// Errors from a layout read directly end with " on line N", N being the line the offending text
// stands on.
TEST(FormReader, ReportsWhatItCannotRead) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"object dlgSample: TdlgSample\n  Foo = 1\nend\n",
         "Error reading dlgSample.Foo: Property Foo does not exist on line 2"},
        {"object dlgSample: TdlgSample\n  Position = poMiddle\nend\n",
         "Error reading dlgSample.Position: Invalid property value on line 2"},
        {"object dlgSample: TdlgSample\n  Left = 'x'\nend\n",
         "Error reading dlgSample.Left: Invalid property value on line 2"},
        {"object dlgSample: TdlgSample\n  OnCreate = Nope\nend\n",
         "Error reading dlgSample.OnCreate: Method Nope not found on line 2"},
        {"object dlgSample: TdlgSample\n  ActiveControl = edMissing\nend\n",
         "Error reading dlgSample.ActiveControl: Component edMissing not found on line 2"},
        {"object dlgSample: TdlgSample\n  object x: TNoSuchClass\n  end\nend\n",
         "Class TNoSuchClass not found on line 2"},
        {"object dlgSample: TdlgSample\n  Caption = 'open\nend\n", "Unterminated string on line 2"},
        {"object dlgSample: TdlgSample\n  Caption = 'a'\n", "'end' expected on line 3"},
        {"object dlgSample: TdlgSample\n  object a: TButton\n  end\n  object A: TEdit\n  end\nend\n",
         "A component named A already exists on line 4"},
        {"object dlgSample: TdlgSample\n  Font.Nothing = 1\nend\n",
         "Error reading dlgSample.Font.Nothing: Property Nothing does not exist on line 2"},
        // Bounds the class library cannot compute with.
        {"object dlgSample: TdlgSample\n  Height = -2147483648\nend\n",
         "Error reading dlgSample.Height: Control size 320 x -2147483648 is out of range (allowed: 0..32768 a "
         "side and 67108864 pixels in all) on line 2"},
        {"object dlgSample: TdlgSample\n  Width = 2147483647\nend\n",
         "Error reading dlgSample.Width: Control size 2147483647 x 240 is out of range (allowed: 0..32768 a "
         "side and 67108864 pixels in all) on line 2"},
        {"object dlgSample: TdlgSample\n  ClientWidth = 2147483647\nend\n",
         "Error reading dlgSample.ClientWidth: ClientWidth 2147483647 is out of range (allowed: 0..32760) on line 2"},
        {"object dlgSample: TdlgSample\n  Width = 20000\n  Height = 20000\nend\n",
         "Error reading dlgSample.Height: Control size 20000 x 20000 is out of range (allowed: 0..32768 a side "
         "and 67108864 pixels in all) on line 3"},
        {"object dlgSample: TdlgSample\n  object b: TButton\n    Width = -5\n  end\nend\n",
         "Error reading b.Width: Control size -5 x 25 is out of range (allowed: 0..32768 a side and 67108864 "
         "pixels in all) on line 3"},
        {"object dlgSample: TdlgSample\n  Left = -2147483648\nend\n",
         "Error reading dlgSample.Left: Control position -2147483648, 0 is out of range (allowed: "
         "-16777216..16777216) on line 2"},
        {"object dlgSample: TdlgSample\n  object p: TPanel\n    Top = 16777217\n  end\nend\n",
         "Error reading p.Top: Control position 0, 16777217 is out of range (allowed: -16777216..16777216) on line 3"},
    };
    // Each case uses a fresh form, because ReadError makes its own.
    for (const Case& c : cases) EXPECT_EQ(ReadError(c.text), c.error) << c.text;
    std::string deep = "object dlgSample: TdlgSample\n";
    for (int i = 0; i < 100; ++i) deep += "object p" + std::to_string(i) + ": TPanel\n";
    EXPECT_EQ(ReadError(deep), "Components nested too deeply on line 65");
}

TEST(FormReader, CreatesTheRootByItsClassName) {
    // The reader creates the root from its class name TForm. #13#10 joins the two parts with CR
    // LF, and Tag takes a negative number.
    auto root = CreateComponentFromText("object Form1: TForm\n  Caption = 'x'#13#10'y'\n  Tag = -5\nend\n");
    auto* form = dynamic_cast<TForm*>(root.get());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Caption(), "x\r\ny");
    EXPECT_EQ(form->Tag(), -5);
    // csLoading is cleared once reading ends.
    EXPECT_FALSE(form->ComponentState().Contains(csLoading));
}

TEST(FormReader, AReadFormRunsModallyWithItsHandlers) {
    auto dlg = MakeComponent<TdlgSample>();
    dlg->ReadLayout(kLayout);
    TTestDriver driver;
    // The driver's steps run while ShowModal runs. Escape triggers btnCancel, which has Cancel =
    // True and ModalResult mrCancel, so the dialog closes with mrCancel.
    driver.PickItem("lbTools", 0)
        .Then([](TCustomForm& form) { EXPECT_TRUE(FindComponentAs<TListBox>(form, "lbTools")->Focused()); })
        .Click("cbUse")
        .Then([](TCustomForm& form) { EXPECT_TRUE(FindComponentAs<TCheckBox>(form, "cbUse")->Focused()); })
        .PressKey(VK_ESCAPE);
    EXPECT_EQ(dlg->ShowModal(), mrCancel);
    EXPECT_EQ(dlg->clicks, (std::vector<std::string>{"lbTools", "cbUse"}));
    EXPECT_TRUE(driver.Finished());
}

namespace {

// A component with a property of every kind that a layout can write.
class TAllKinds : public TComponent {
    WCL_CLASS
public:
    explicit TAllKinds(TComponent* owner) : TComponent(owner) {}
    std::u16string wide;
    char16_t wideChar = 0;
    std::int64_t big = 0;
    double real = 0;
    char letter = 0;
    TAnchors anchors;
    TBitmap picture;
};

const TClassInfo& TAllKinds::StaticClassInfo() {
    static const TClassInfo info(
        TClassDef<TAllKinds>("TAllKinds", TComponent::StaticClassInfo())
            .Property("Wide", [](const TAllKinds& k) { return k.wide; },
                      [](TAllKinds& k, const std::u16string& v) { k.wide = v; })
            .Property("WideChar", [](const TAllKinds& k) { return k.wideChar; },
                      [](TAllKinds& k, char16_t v) { k.wideChar = v; })
            .Property("Big", [](const TAllKinds& k) { return k.big; }, [](TAllKinds& k, std::int64_t v) { k.big = v; })
            .Property("Real", [](const TAllKinds& k) { return k.real; }, [](TAllKinds& k, double v) { k.real = v; })
            .Property("Letter", [](const TAllKinds& k) { return k.letter; }, [](TAllKinds& k, char v) { k.letter = v; })
            .Property("Anchors", [](const TAllKinds& k) { return k.anchors; },
                      [](TAllKinds& k, TAnchors v) { k.anchors = v; })
            .Property("Picture", [](const TAllKinds& k) -> const TBitmap& { return k.picture; },
                      [](TAllKinds& k, const TBitmap& v) { k.picture = v; })
            .Creatable());
    return info;
}
WCL_CLASS_INFO_OF(TAllKinds)

}  // namespace

TEST(FormReader, ConvertsValuesToEveryPropertyKind) {
    // Registration lets the layout create TAllKinds by name. It is undone at the end so that other
    // tests do not see the class.
    RegisterClass(TAllKinds::StaticClassInfo());
    auto form = MakeComponent<TForm>();
    // #246, #223 and #8364 are character codes, so Wide reads as Größe €. Big takes the smallest
    // int64, and Letter keeps only the first character of 'xyz'.
    form->ReadLayout("object Form1: TForm\n  object k: TAllKinds\n    Wide = 'Gr'#246#223'e '#8364\n"
                     "    WideChar = #937\n    Big = -9223372036854775808\n    Real = 2.5e3\n    Letter = 'xyz'\n"
                     "    Anchors = [akLeft, akBottom]\n  end\nend\n");
    auto* k = FindComponentAs<TAllKinds>(*form, "k");
    ASSERT_TRUE(k);
    EXPECT_EQ(k->wide, u"Gr\u00f6\u00dfe \u20ac");
    EXPECT_EQ(k->wideChar, u'\u03a9');
    EXPECT_EQ(k->big, INT64_MIN);
    EXPECT_EQ(k->real, 2500.0);
    EXPECT_EQ(k->letter, 'x');
    EXPECT_EQ(k->anchors, (TAnchors{akLeft, akBottom}));
    EXPECT_EQ(GetPropInfo(*k, "Wide")->Kind(), tkWString);
    EXPECT_EQ(GetPropInfo(*k, "WideChar")->Kind(), tkWChar);
    EXPECT_EQ(GetPropInfo(*k, "Big")->Kind(), tkInt64);
    EXPECT_EQ(GetPropInfo(*k, "Real")->Kind(), tkFloat);
    // The set reads back in bracket form without spaces.
    EXPECT_EQ(GetSetProp(*k, "Anchors"), "[akLeft,akBottom]");
    UnRegisterClass(TAllKinds::StaticClassInfo());
}

// A picture is the hexadecimal bytes of its file in braces; a character
// beyond ASCII is its Windows-1252 code.
TEST(FormReader, ReadsPicturesAndCharactersBeyondAscii) {
    RegisterClass(TAllKinds::StaticClassInfo());
    TBitmap picture(3, 2);
    picture.Fill(clRed);
    picture.SetPixel(1, 1, clBlue);
    std::string hex;
    const TBytes png = EncodePng(picture);
    // Bytes are written as two upper-case hex digits, with a line break after every 32nd byte (i %
    // 32 == 31), as a picture spans several lines.
    for (std::size_t i = 0; i < png.size(); ++i) hex += Format(i % 32 == 31 ? "%.2X\n" : "%.2X", {unsigned{png[i]}});
    auto read = [](const std::string& lines) {
        auto form = MakeComponent<TForm>();
        form->ReadLayout("object Form1: TForm\n  object k: TAllKinds\n" + lines + "  end\nend\n");
        auto* k = FindComponentAs<TAllKinds>(*form, "k");
        return std::make_pair(std::move(form), k);
    };
    {
        // é is 0xE9 in Windows-1252, so Letter holds that single byte.
        auto [form, k] = read("    Picture = {\n" + hex + "}\n    Letter = '\u00e9'\n");
        ASSERT_TRUE(k);
        EXPECT_EQ(GetPropInfo(*k, "Picture")->Kind(), tkDynArray);
        ASSERT_EQ(k->picture.Width(), 3);
        EXPECT_EQ(k->picture.Pixel(1, 1), clBlue);
        EXPECT_EQ(k->picture.Pixel(2, 0), clRed);
        EXPECT_EQ(static_cast<unsigned char>(k->letter), 0xE9);
        // Read back as PNG bytes, the same picture.
        const TValue value = GetPropValue(*k, "Picture");
        ASSERT_TRUE(std::holds_alternative<TBytes>(value));
        TBitmap again;
        again.LoadFromBytes(std::get<TBytes>(value));
        EXPECT_EQ(again.Pixel(1, 1), clBlue);
    }
    {
        // Empty braces give an empty picture, and € maps to the Windows-1252 byte 0x80.
        auto [form, k] = read("    Picture = {}\n    Letter = '\u20ac'\n");
        ASSERT_TRUE(k);
        EXPECT_TRUE(k->picture.Empty());
        EXPECT_EQ(static_cast<unsigned char>(k->letter), 0x80);
    }
    const struct {
        const char* lines;
        const char* error;
    } refused[] = {
        {"    Picture = {89 50 4E}\n", "Error reading k.Picture: Invalid bitmap"},
        {"    Picture = {0x12}\n", "Invalid binary value on line 3"},
        {"    Picture = {123}\n", "Invalid binary value on line 3"},
        {"    Picture = 12\n", "Error reading k.Picture: Invalid property value on line 3"},
        {"    Letter = '\u0100'\n", "Error reading k.Letter: Invalid property value on line 3"},
    };
    for (const auto& r : refused) {
        try {
            read(r.lines);
            ADD_FAILURE() << r.lines;
        } catch (const EReadError& e) {
            // Only a part of each message is matched, because the picture's own error carries more
            // text after it.
            EXPECT_NE(e.Message().find(r.error), std::string::npos) << e.Message();
        }
    }
    UnRegisterClass(TAllKinds::StaticClassInfo());
}

namespace {

// A component that once published "Old" as a text and now keeps the value
// under a published integer of the same name, read through a defined value.
class TLegacyValues : public TComponent {
    WCL_CLASS
public:
    explicit TLegacyValues(TComponent* owner) : TComponent(owner) {}
    // Values defined here are read by these callbacks rather than by published properties. "Old"
    // has only a reader, and "Extra" also has a writer that returns 0.
    void DefineProperties(TFiler& filer) override {
        TComponent::DefineProperties(filer);
        filer.DefineProperty(
            "Old",
            [this](const TValue& v) {
                // Records what the reader passed: the text of a string value, or "other" for
                // anything else.
                auto* text = std::get_if<std::string>(&v);
                seen.push_back(text ? "text " + *text : "other");
            },
            nullptr, false);
        filer.DefineProperty(
            "Extra",
            [this](const TValue& v) {
                // Records the value when it arrives as an int64, and "other" when it does not.
                auto* number = std::get_if<std::int64_t>(&v);
                seen.push_back(number ? "number " + std::to_string(*number) : "other");
            },
            [] { return TValue{std::int64_t{0}}; }, true);
    }
    int old = 0;
    std::vector<std::string> seen;
};

const TClassInfo& TLegacyValues::StaticClassInfo() {
    static const TClassInfo info(
        TClassDef<TLegacyValues>("TLegacyValues", TComponent::StaticClassInfo())
            .Property("Old", [](const TLegacyValues& c) { return c.old; }, [](TLegacyValues& c, int v) { c.old = v; })
            .Creatable());
    return info;
}
WCL_CLASS_INFO_OF(TLegacyValues)

}  // namespace

TEST(FormReader, DefinedValuesAreReadByTheObjectBeforePublishedProperties) {
    RegisterClass(TLegacyValues::StaticClassInfo());
    auto form = MakeComponent<TForm>();
    // Names match regardless of case, so old and EXTRA reach the defined values, and 'ab' + 'c'
    // arrives joined as abc. 2.5 is no int64, so Extra records "other".
    form->ReadLayout("object Form1: TForm\n  object v: TLegacyValues\n    old = 'ab' + 'c'\n    EXTRA = 42\n"
                     "    Extra = 2.5\n  end\nend\n");
    auto* v = FindComponentAs<TLegacyValues>(*form, "v");
    ASSERT_TRUE(v);
    // The defined value "Old" took the line, so the published integer of the same name was never
    // set.
    EXPECT_EQ(v->old, 0);
    EXPECT_EQ(v->seen, (std::vector<std::string>{"text abc", "number 42", "other"}));

    // A value that is no scalar is refused like any property value.
    auto other = MakeComponent<TForm>();
    try {
        // A set is no scalar, so even a defined value refuses it.
        other->ReadLayout("object Form1: TForm\n  object v: TLegacyValues\n    Extra = [a]\n  end\nend\n");
        FAIL() << "read a set as a defined value";
    } catch (const EReadError& e) {
        EXPECT_NE(std::string(e.Message()).find("Invalid property value"), std::string::npos) << e.Message();
    }
    UnRegisterClass(TLegacyValues::StaticClassInfo());
}
