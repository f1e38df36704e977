/*
 * Tests run-time type information for the component classes as a script sees it. The fixture
 * creates one instance of each element kind's class through the class registry, each with a shared
 * form as owner. The tests then check several things: which properties each class publishes and
 * with what type, typed get and set by name with their range and conversion errors, a derived form
 * class that replaces an inherited property and publishes methods, event binding through TMethod,
 * and registry lookup, registration and creation.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>

#include <wcl/ClassBuilder.h>
#include <wcl/ExtCtrls.h>
#include <wcl/Forms.h>
#include <wcl/StdCtrls.h>
#include <wcl/SysUtils.h>

using namespace wcl;

namespace {

// A property found the way a script's generic search finds it: properties in
// order, class-typed ones searched with their name and a dot as prefix.
const TPropInfo* FindByPath(const TObject& object, const std::string& prefix, const std::string& wanted,
                            const TObject** holder) {
    // Walks the published list in order and returns the first match; for a class-typed property it
    // recurses into the sub-object with the prefix extended, so "FONT.COLOR" matches Color on the
    // label's Font and holder then points at the font, not the label.
    for (const TPropInfo* p : GetPropList(object)) {
        if (p->Kind() == tkClass) {
            // A class-typed property's value is read as the TObject* alternative of the returned
            // variant; a null sub-object is skipped rather than searched.
            auto* inner = std::get<TObject*>(p->Get(object));
            if (inner)
                if (const TPropInfo* found = FindByPath(*inner, prefix + p->Name() + ".", wanted, holder)) return found;
            // A class-typed property never matches by itself, so a wanted name of just "FONT"
            // finds nothing.
            continue;
        }
        // The table's upper-case names such as "ALIGN" match mixed-case property names only
        // because this comparison ignores case.
        if (SameText(prefix + p->Name(), wanted)) {
            *holder = &object;
            return p;
        }
    }
    // On no match holder is left as the caller set it.
    return nullptr;
}

// The script-visible category a table row expects, each mapped to the type checks in the switch
// below.
enum class K { Integer, Boolean, Text, Char, Set, Enum, Event };

struct Expectation {
    const char* name;
    K kind;
    // "*" selects every kind in kAllKinds, after which except removes some.
    std::set<std::string> kinds;  // element kinds whose class publishes it; "*" all
    // Only meaningful together with "*", e.g. COLOR is on every kind but BUTTON.
    std::set<std::string> except;
    // Left empty when the names are not checked, as for BOOLEAN rows (checked separately) and
    // STYLE (which differs by class).
    std::vector<std::string> enumNames;  // for enumerations
};

// Every table row is checked against each of these eleven kinds, so a row states both where a
// property exists and where it must not.
const std::vector<std::string> kAllKinds = {"FORM",     "STATIC",  "EDIT", "BUTTON",     "CHECKBOX", "RADIOBUTTON",
                                            "GROUPBOX", "MEMO",    "RADIOGROUP", "LISTBOX", "COMBOBOX"};

// Resolved through FindClass in SetUp, so the test also relies on each of these classes being
// registered.
const std::map<std::string, std::string> kClassOfKind = {
    {"FORM", "TForm"},         {"STATIC", "TLabel"},         {"EDIT", "TEdit"},         {"BUTTON", "TButton"},
    {"CHECKBOX", "TCheckBox"}, {"RADIOBUTTON", "TRadioButton"}, {"GROUPBOX", "TGroupBox"}, {"MEMO", "TMemo"},
    {"RADIOGROUP", "TRadioGroup"}, {"LISTBOX", "TListBox"},  {"COMBOBOX", "TComboBox"}};

class PublishedProperties : public ::testing::Test {
protected:
    TComponentPtr<TForm> owner = MakeComponent<TForm>();
    // Non-owning pointers keyed by element kind, filled once per test in SetUp.
    std::map<std::string, TComponent*> instances;

    void SetUp() override {
        for (const auto& [kind, className] : kClassOfKind)
            instances[kind] = CreateComponent(FindClass(className), *owner);
    }
};

}  // namespace

// Which base class publishes which property, with its type, as scripts see
// them; every name against every element kind.
TEST_F(PublishedProperties, AvailabilityMatrixOfTheElementKinds) {
    // Declared order matters: GetOrdProp of Align after setting alClient yields 5, its index here.
    const std::vector<std::string> align = {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"};
    const std::vector<std::string> border = {"bsNone",   "bsSingle",     "bsSizeable",
                                             "bsDialog", "bsToolWindow", "bsSizeToolWin"};
    const std::vector<Expectation> table = {
        {"ALIGN", K::Enum, {"FORM", "STATIC", "MEMO", "GROUPBOX", "RADIOGROUP", "LISTBOX"}, {}, align},
        {"ALLOWGRAYED", K::Boolean, {"CHECKBOX"}, {}, {}},
        {"AUTOSELECT", K::Boolean, {"EDIT"}, {}, {}},
        {"AUTOSIZE", K::Boolean, {"FORM", "STATIC", "EDIT"}, {}, {}},
        {"BORDERICONS", K::Set, {"FORM"}, {}, {}},
        {"BORDERSTYLE", K::Enum, {"FORM", "EDIT", "MEMO", "LISTBOX"}, {}, border},
        {"CANCEL", K::Boolean, {"BUTTON"}, {}, {}},
        {"CAPTION", K::Text, {"FORM", "STATIC", "BUTTON", "CHECKBOX", "RADIOBUTTON", "GROUPBOX", "RADIOGROUP"}, {}, {}},
        {"CHECKED", K::Boolean, {"CHECKBOX", "RADIOBUTTON"}, {}, {}},
        {"CLIENTHEIGHT", K::Integer, {"FORM"}, {}, {}},
        {"CLIENTWIDTH", K::Integer, {"FORM"}, {}, {}},
        {"COLOR", K::Integer, {"*"}, {"BUTTON"}, {}},
        {"COLUMNS", K::Integer, {"RADIOGROUP", "LISTBOX"}, {}, {}},
        {"DEFAULT", K::Boolean, {"BUTTON"}, {}, {}},
        {"ENABLED", K::Boolean, {"*"}, {}, {}},
        {"FONT.COLOR", K::Integer, {"*"}, {}, {}},
        {"FONT.HEIGHT", K::Integer, {"*"}, {}, {}},
        {"FONT.NAME", K::Text, {"*"}, {}, {}},
        {"FONT.STYLE", K::Set, {"*"}, {}, {}},
        {"HEIGHT", K::Integer, {"*"}, {}, {}},
        {"HIDESELECTION", K::Boolean, {"EDIT", "MEMO"}, {}, {}},
        {"LAYOUT", K::Enum, {"STATIC"}, {}, {"tlTop", "tlCenter", "tlBottom"}},
        {"LEFT", K::Integer, {"*"}, {}, {}},
        {"MAXLENGTH", K::Integer, {"EDIT", "MEMO", "COMBOBOX"}, {}, {}},
        {"MULTISELECT", K::Boolean, {"LISTBOX"}, {}, {}},
        {"PARENTCOLOR", K::Boolean, {"*"}, {"FORM", "BUTTON"}, {}},
        {"PARENTFONT", K::Boolean, {"*"}, {}, {}},
        {"PASSWORDCHAR", K::Char, {"EDIT"}, {}, {}},
        {"POSITION",
         K::Enum,
         {"FORM"},
         {},
         {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter", "poDesktopCenter",
          "poMainFormCenter", "poOwnerFormCenter"}},
        {"READONLY", K::Boolean, {"EDIT", "MEMO"}, {}, {}},
        {"SCROLLBARS", K::Enum, {"MEMO"}, {}, {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"}},
        {"STATE", K::Enum, {"CHECKBOX"}, {}, {"cbUnchecked", "cbChecked", "cbGrayed"}},
        {"STYLE", K::Enum, {"LISTBOX", "COMBOBOX"}, {}, {}},
        {"TAG", K::Integer, {"*"}, {}, {}},
        {"TEXT", K::Text, {"EDIT", "COMBOBOX"}, {}, {}},
        {"TOP", K::Integer, {"*"}, {}, {}},
        {"TRANSPARENT", K::Boolean, {"STATIC"}, {}, {}},
        {"VISIBLE", K::Boolean, {"*"}, {}, {}},
        {"WIDTH", K::Integer, {"*"}, {}, {}},
        {"WINDOWSTATE", K::Enum, {"FORM"}, {}, {"wsNormal", "wsMinimized", "wsMaximized"}},
        {"WORDWRAP", K::Boolean, {"STATIC", "MEMO", "BUTTON", "CHECKBOX", "RADIOBUTTON"}, {}, {}},
        // Events whose only argument is the sender; the script classes add
        // OnEnter and OnExit to forms and OnKey to every windowed kind.
        {"ONCHANGE", K::Event, {"EDIT", "MEMO", "COMBOBOX"}, {}, {}},
        {"ONCLICK", K::Event, {"*"}, {}, {}},
        {"ONCLOSE", K::Event, {"FORM"}, {}, {}},
        {"ONCREATE", K::Event, {"FORM"}, {}, {}},
        {"ONDBLCLICK",
         K::Event,
         {"FORM", "STATIC", "EDIT", "MEMO", "RADIOBUTTON", "GROUPBOX", "LISTBOX", "COMBOBOX"},
         {},
         {}},
        {"ONDESTROY", K::Event, {"FORM"}, {}, {}},
        {"ONENTER", K::Event, {"*"}, {"FORM", "STATIC"}, {}},
        {"ONEXIT", K::Event, {"*"}, {"FORM", "STATIC"}, {}},
        {"ONHIDE", K::Event, {"FORM"}, {}, {}},
        {"ONKEY", K::Event, {}, {}, {}},
        {"ONSELECT", K::Event, {"COMBOBOX"}, {}, {}},
        {"ONSHOW", K::Event, {"FORM"}, {}, {}},
    };
    // Guards the table's length, 41 properties plus 12 events, so adding or dropping a row without
    // updating the count fails here.
    ASSERT_EQ(table.size(), 41u + 12u);
    for (const Expectation& e : table) {
        for (const std::string& kind : kAllKinds) {
            // Example: COLOR for BUTTON has "*" but BUTTON in except, so false; ONKEY has empty
            // kinds, so it must be absent on every kind.
            bool expected = (e.kinds.count("*") || e.kinds.count(kind)) && !e.except.count(kind);
            const TObject* holder = nullptr;
            const TPropInfo* p = FindByPath(*instances[kind], "", e.name, &holder);
            SCOPED_TRACE(std::string(e.name) + " of " + kind);
            // Presence must equal expectation both ways; ASSERT stops the test at the first
            // mismatch, and the trace above names the property and kind.
            ASSERT_EQ(p != nullptr, expected);
            if (!p) continue;
            const TTypeInfo& type = p->PropType();
            switch (e.kind) {
                case K::Integer:
                    EXPECT_EQ(type.Kind(), tkInteger);
                    // Integer properties are expected to span the full signed 32-bit range, not a
                    // narrower subrange.
                    EXPECT_EQ(type.MinValue(), INT32_MIN);
                    EXPECT_EQ(type.MaxValue(), INT32_MAX);
                    break;
                case K::Boolean:
                    // Booleans are enumerations whose names are False then True, so ordinal 0 is
                    // false, as the get and set test relies on.
                    EXPECT_EQ(type.Kind(), tkEnumeration);
                    EXPECT_EQ(std::vector<std::string>(type.EnumNames().begin(), type.EnumNames().end()),
                              (std::vector<std::string>{"False", "True"}));
                    break;
                case K::Text: EXPECT_EQ(type.Kind(), tkLString); break;
                case K::Char:
                    EXPECT_EQ(type.Kind(), tkChar);
                    // Char properties cover ordinals 0 through 255.
                    EXPECT_EQ(type.MinValue(), 0);
                    EXPECT_EQ(type.MaxValue(), 255);
                    break;
                case K::Set: EXPECT_EQ(type.Kind(), tkSet); break;
                case K::Event: EXPECT_EQ(type.Kind(), tkMethod); break;
                case K::Enum:
                    EXPECT_EQ(type.Kind(), tkEnumeration);
                    // STYLE rows leave names empty because list and combo boxes use different
                    // enumerations, checked in their own test.
                    if (!e.enumNames.empty()) {
                        EXPECT_EQ(std::vector<std::string>(type.EnumNames().begin(), type.EnumNames().end()),
                                  e.enumNames);
                    }
                    break;
            }
        }
    }
}

TEST_F(PublishedProperties, BorderStyleOfControlsIsTheSubrangeOfTheFormsType) {
    const TPropInfo* form = GetPropInfo(*instances["FORM"], "BorderStyle");
    const TPropInfo* edit = GetPropInfo(*instances["EDIT"], "BorderStyle");
    ASSERT_TRUE(form && edit);
    // The form's type reaches the last name, bsSizeToolWin.
    EXPECT_EQ(form->PropType().MaxValue(), bsSizeToolWin);
    EXPECT_EQ(edit->PropType().MinValue(), bsNone);
    // The edit's type is a subrange ending at bsSingle.
    EXPECT_EQ(edit->PropType().MaxValue(), bsSingle);
    EXPECT_EQ(edit->PropType().EnumValue("bsdialog"), 3) << "names come from the base enumeration";
    // A value valid in the base enumeration but outside the edit's subrange is rejected on set.
    EXPECT_THROW(SetOrdProp(*instances["EDIT"], "BorderStyle", bsDialog), ERangeError);
}

TEST_F(PublishedProperties, StylesOfListAndComboBoxesListTheirOwnValues) {
    auto names = [&](const char* kind) {
        // EnumNames returns a range, copied into a vector so it can be compared.
        auto list = GetPropInfo(*instances[kind], "Style")->PropType().EnumNames();
        return std::vector<std::string>(list.begin(), list.end());
    };
    EXPECT_EQ(names("LISTBOX"), (std::vector<std::string>{"lbStandard", "lbOwnerDrawFixed", "lbOwnerDrawVariable",
                                                          "lbVirtual", "lbVirtualOwnerDraw"}));
    EXPECT_EQ(names("COMBOBOX"), (std::vector<std::string>{"csDropDown", "csSimple", "csDropDownList",
                                                           "csOwnerDrawFixed", "csOwnerDrawVariable"}));
}

TEST_F(PublishedProperties, GetAndSetByNameWithTheirKinds) {
    auto& edit = *static_cast<TEdit*>(instances["EDIT"]);
    // Property names are looked up regardless of case.
    SetStrProp(edit, "text", "hello");
    EXPECT_EQ(edit.Text(), "hello");
    SetOrdProp(edit, "PasswordChar", '*');
    EXPECT_EQ(edit.PasswordChar(), '*');
    // Enumeration names are matched regardless of case; "false" gives ordinal 0.
    SetEnumProp(edit, "Enabled", "false");
    EXPECT_FALSE(edit.Enabled());
    EXPECT_EQ(GetOrdProp(edit, "Enabled"), 0);
    // Ordinal 2 is outside False..True, so it is a range error rather than a silent store.
    EXPECT_THROW(SetOrdProp(edit, "Enabled", 2), ERangeError);
    try {
        // An unknown name fails with a conversion error quoting the rejected text; FAIL marks the
        // case where nothing was thrown.
        SetEnumProp(edit, "Enabled", "maybe");
        FAIL();
    } catch (const EPropertyConvertError& e) {
        EXPECT_STREQ(e.what(), "Invalid property element: maybe");
    }
    auto& label = *static_cast<TLabel*>(instances["STATIC"]);
    SetEnumProp(label, "Align", "alclient");
    EXPECT_EQ(GetOrdProp(label, "Align"), 5);
    // GetObjectProp returns TObject*, which is cast to the font class to reach its own properties.
    auto* font = static_cast<TControlFont*>(GetObjectProp(label, "Font"));
    SetSetProp(*font, "Style", "[fsBold, fsUnderline]");
    // Set text is accepted with spaces after commas but written back without them.
    EXPECT_EQ(GetSetProp(*font, "Style"), "[fsBold,fsUnderline]");
    EXPECT_TRUE(label.Font()->Style().Contains(fsBold));
    EXPECT_FALSE(label.ParentFont()) << "changing the font ends following the parent's";
    try {
        // Any typed accessor on a property the class does not publish throws EPropertyError naming
        // it.
        GetOrdProp(edit, "Caption");
        FAIL();
    } catch (const EPropertyError& e) {
        EXPECT_STREQ(e.what(), "Property Caption does not exist");
    }
    // A string set on an integer property is a kind mismatch, not a conversion attempt.
    EXPECT_THROW(SetStrProp(edit, "Left", "x"), EPropertyError);
}

namespace {

// A form class of a module: its own published methods and a property that
// replaces an inherited one of the same name.
class TSampleForm : public TForm {
    // Supplies the declaration of StaticClassInfo that is defined after the class.
    WCL_CLASS
public:
    explicit TSampleForm(TComponent* owner) : TForm(owner) {}
    void ButtonClick(TObject* sender) { clicks.push_back(sender); }
    // Takes a second argument, so its signature does not fit a TNotifyEvent and is rejected when
    // bound to OnClick.
    void CloseHandler(TObject*, TCloseAction& action) { action = caNone; }
    int Answer() const { return 42; }
    std::vector<TObject*> clicks;
    TNotifyEvent OnClose;  // replaces the form's close event in the published list
};

const TClassInfo& TSampleForm::StaticClassInfo() {
    // Built once on first call; Answer has only a getter, so setting it by name throws; Creatable
    // lets the registry construct the class.
    static const TClassInfo info(TClassDef<TSampleForm>("TSampleForm", TForm::StaticClassInfo())
                                     .ReadOnly("Answer", &TSampleForm::Answer)
                                     .Event("OnClose", &TSampleForm::OnClose)
                                     .Method<&TSampleForm::ButtonClick>("ButtonClick")
                                     .Method<&TSampleForm::CloseHandler>("CloseHandler")
                                     .Creatable());
    return info;
}
WCL_CLASS_INFO_OF(TSampleForm)

}  // namespace

TEST(ClassInfo, DerivedClassesReplacePropertiesInPlaceAndPublishMethods) {
    const TClassInfo& sample = TSampleForm::StaticClassInfo();
    auto props = sample.Properties();
    auto position = [&](const TClassInfo& c, const char* name) {
        auto list = c.Properties();
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i]->Name() == name) return static_cast<int>(i);
        return -1;
    };
    // The replacing OnClose keeps the index the inherited one had instead of being appended.
    EXPECT_EQ(position(sample, "OnClose"), position(TForm::StaticClassInfo(), "OnClose"));
    // Only Answer adds to the count, since OnClose replaces rather than duplicates.
    EXPECT_EQ(props.size(), TForm::StaticClassInfo().Properties().size() + 1);
    // The published type is now TNotifyEvent, the derived member's type.
    EXPECT_EQ(&sample.FindProperty("ONCLOSE")->PropType(), &TypeInfo<TNotifyEvent>());

    auto form = MakeComponent<TSampleForm>();
    EXPECT_EQ(GetOrdProp(*form, "Answer"), 42);
    EXPECT_THROW(SetOrdProp(*form, "Answer", 1), EPropertyError);

    auto* button = Create<TButton>(*form);
    // MethodAddress finds the published method regardless of case; the pair is code plus the
    // object it runs on.
    TMethod click{sample.MethodAddress("buttonclick"), static_cast<TObject*>(form.get())};
    SetMethodProp(*button, "OnClick", click);
    EXPECT_EQ(GetMethodProp(*button, "OnClick"), click);
    // Clicking calls the bound method with the button as sender, recorded in clicks.
    button->Click();
    ASSERT_EQ(form->clicks.size(), 1u);
    EXPECT_EQ(form->clicks[0], button);
    // A method of another signature does not fit the event.
    EXPECT_THROW(SetMethodProp(*button, "OnClick", TMethod{sample.MethodAddress("CloseHandler"), form.get()}),
                 EPropertyError);
    // An empty TMethod clears the event, leaving the member empty.
    SetMethodProp(*button, "OnClick", TMethod{});
    EXPECT_FALSE(button->OnClick);
    button->OnClick = [](TObject*) {};
    // A handler assigned directly in C++ has no published code, so reading it back reports the
    // shared anonymous code entry.
    EXPECT_EQ(GetMethodProp(*button, "OnClick").Code, &AnonymousMethodCode());
}

TEST(ClassInfo, EventDataIsWhateverTheBinderPutThere) {
    // A binder may keep an index in the data part and publish its own code.
    static std::vector<std::intptr_t> calls;
    // Both are static so the capture-less lambda can reach calls and the code object stays valid
    // while bound.
    static const TTypedMethodCode<TObject*> handler(
        "Handler", [](void* data, TObject*) { calls.push_back(reinterpret_cast<std::intptr_t>(data)); });
    auto form = MakeComponent<TForm>();
    auto* button = Create<TButton>(*form);
    // The data part carries the value 7 instead of an object; it reaches the code unchanged and
    // reads back unchanged.
    SetMethodProp(*button, "OnClick", TMethod{&handler, reinterpret_cast<void*>(std::intptr_t{7})});
    button->Click();
    EXPECT_EQ(calls, std::vector<std::intptr_t>{7});
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(GetMethodProp(*button, "OnClick").Data), 7);
}

TEST(ClassRegistry, FindsClassesIgnoringCaseAndCreatesThemWithAnOwner) {
    // Lookup ignores case, and the built-in classes are already registered.
    EXPECT_EQ(&FindClass("tbutton"), &TButton::StaticClassInfo());
    // GetClass reports absence with null, whereas FindClass throws.
    EXPECT_EQ(GetClass("TNoSuchThing"), nullptr);
    try {
        FindClass("TNoSuchThing");
        FAIL();
    } catch (const EClassNotFound& e) {
        EXPECT_STREQ(e.what(), "Class TNoSuchThing not found");
    }
    // Defining the class info does not register it; only RegisterClass does.
    EXPECT_FALSE(GetClass("TSampleForm"));
    RegisterClass(TSampleForm::StaticClassInfo());
    RegisterClass(TSampleForm::StaticClassInfo());  // the same class again is harmless
    auto owner = MakeComponent<TForm>();
    TComponent* made = CreateComponent(FindClass("TSAMPLEFORM"), *owner);
    // The created component records the owner passed in.
    EXPECT_EQ(made->Owner(), owner.get());
    EXPECT_TRUE(made->Is<TSampleForm>());
    EXPECT_TRUE(made->InheritsFrom(TCustomForm::StaticClassInfo()));
    UnRegisterClass(TSampleForm::StaticClassInfo());
    // After unregistering, the name is no longer found.
    EXPECT_FALSE(GetClass("TSampleForm"));
    // TWinControl's info is not marked creatable, so creating it throws.
    EXPECT_THROW(CreateComponent(TWinControl::StaticClassInfo()), EInvalidOperation) << "not creatable";
}
