// Properties by name: which names each kind of element has, how values of
// each type are converted both ways, and the special names.

#include "GuiTestSupport.h"

#include <set>

#include <wcl/SysUtils.h>

#include "GuiPropNames.h"

using namespace formaddon;
using namespace formaddon::testing;

namespace {

// The eleven kinds under test; SetUp makes FORM the root Dlg and every other kind one element of
// it, so each test below finds all of them in place.
const std::vector<std::string> kKinds = {"FORM",     "STATIC", "EDIT",       "BUTTON",  "CHECKBOX", "RADIOBUTTON",
                                         "GROUPBOX", "MEMO",   "RADIOGROUP", "LISTBOX", "COMBOBOX"};

// Every kind as an element of the form Dlg named after its kind (the form is Dlg itself).
class GuiProperties : public GuiTest {
protected:
    // The base SetUp initialises the plug-in against the fake host, so it has to run before the
    // first GUICREATE; a failed create stops SetUp and reports the kind.
    void SetUp() override {
        GuiTest::SetUp();
        MakeForm("Dlg");
        for (const std::string& kind : kKinds)
            if (kind != "FORM") {
                ASSERT_EQ(Gui("GUICREATE", {kind, "Dlg." + kind}).status, sfOk) << kind;
            }
    }
    // Maps a kind to the path that scripts use: "FORM" is the form itself, "Dlg", and "EDIT"
    // becomes "Dlg.EDIT".
    static std::string PathOf(const std::string& kind) { return kind == "FORM" ? "Dlg" : "Dlg." + kind; }
    // The element's name as refusals show it: only the last part, so "EDIT" rather than
    // "Dlg.EDIT", and "Dlg" for the form.
    static std::string NameOf(const std::string& kind) { return kind == "FORM" ? "Dlg" : kind; }
    // The exact refusal text, built with the property name in its normalised form (upper case,
    // dotted), whatever case the script gave.
    static std::string NoProperty(const std::string& name, const std::string& element) {
        return "No property \"" + name + "\" for GUI element \"" + element + "\" available";
    }
};

// How an available property reads back: Integer as the int64 alternative, Text as the string
// alternative, Never for names that no kind makes readable.
enum class Read { Integer, Text, Never };

// One row per property name. A kind has the property when kinds holds it or "*", and except does
// not hold it; COLOR, for example, is "*" minus BUTTON, so ten of the eleven kinds have it.
struct Availability {
    const char* name;
    Read read;
    std::set<std::string> kinds;  // "*": every kind
    // Kinds taken out even when kinds is "*".
    std::set<std::string> except;
};

}  // namespace

// Every listed name against every kind of element: published ones can be
// read (as an integer or a text by their type), the others are refused with
// the element's name. Sets are never readable.
TEST_F(GuiProperties, AvailabilityOfEveryNameForEveryKind) {
    // Every kind but STATIC; the rows for focus and key events and for KEY and SHIFT use it.
    const std::set<std::string> windowed = {"FORM",     "EDIT", "BUTTON",     "CHECKBOX", "RADIOBUTTON",
                                            "GROUPBOX", "MEMO", "RADIOGROUP", "LISTBOX",  "COMBOBOX"};
    const std::vector<Availability> table = {
        {"ALIGN", Read::Integer, {"FORM", "STATIC", "MEMO", "GROUPBOX", "RADIOGROUP", "LISTBOX"}, {}},
        {"ALLOWGRAYED", Read::Integer, {"CHECKBOX"}, {}},
        {"AUTOSELECT", Read::Integer, {"EDIT"}, {}},
        {"AUTOSIZE", Read::Integer, {"FORM", "STATIC", "EDIT"}, {}},
        {"BORDERICONS", Read::Never, {}, {}},
        {"BORDERSTYLE", Read::Integer, {"FORM", "EDIT", "MEMO", "LISTBOX"}, {}},
        {"CANCEL", Read::Integer, {"BUTTON"}, {}},
        {"CAPTION", Read::Text, {"FORM", "STATIC", "BUTTON", "CHECKBOX", "RADIOBUTTON", "GROUPBOX", "RADIOGROUP"}, {}},
        {"CHECKED", Read::Integer, {"CHECKBOX", "RADIOBUTTON"}, {}},
        {"CLIENTHEIGHT", Read::Integer, {"FORM"}, {}},
        {"CLIENTWIDTH", Read::Integer, {"FORM"}, {}},
        {"COLOR", Read::Integer, {"*"}, {"BUTTON"}},
        {"COLUMNS", Read::Integer, {"RADIOGROUP", "LISTBOX"}, {}},
        {"DEFAULT", Read::Integer, {"BUTTON"}, {}},
        {"ENABLED", Read::Integer, {"*"}, {}},
        {"FONT.COLOR", Read::Integer, {"*"}, {}},
        {"FONT.HEIGHT", Read::Integer, {"*"}, {}},
        {"FONT.NAME", Read::Text, {"*"}, {}},
        {"FONT.STYLE", Read::Never, {}, {}},
        {"HEIGHT", Read::Integer, {"*"}, {}},
        {"HIDESELECTION", Read::Integer, {"EDIT", "MEMO"}, {}},
        {"LAYOUT", Read::Integer, {"STATIC"}, {}},
        {"LEFT", Read::Integer, {"*"}, {}},
        {"MAXLENGTH", Read::Integer, {"EDIT", "MEMO", "COMBOBOX"}, {}},
        {"MULTISELECT", Read::Integer, {"LISTBOX"}, {}},
        {"PARENTCOLOR", Read::Integer, {"*"}, {"FORM", "BUTTON"}},
        {"PARENTFONT", Read::Integer, {"*"}, {}},
        {"PASSWORDCHAR", Read::Text, {"EDIT"}, {}},
        {"POSITION", Read::Integer, {"FORM"}, {}},
        {"READONLY", Read::Integer, {"EDIT", "MEMO"}, {}},
        {"SCROLLBARS", Read::Integer, {"MEMO"}, {}},
        {"STATE", Read::Integer, {"CHECKBOX"}, {}},
        {"STYLE", Read::Integer, {"LISTBOX", "COMBOBOX"}, {}},
        {"TAG", Read::Integer, {"*"}, {}},
        {"TEXT", Read::Text, {"EDIT", "COMBOBOX"}, {}},
        {"TOP", Read::Integer, {"*"}, {}},
        {"TRANSPARENT", Read::Integer, {"STATIC"}, {}},
        {"VISIBLE", Read::Integer, {"*"}, {}},
        {"WIDTH", Read::Integer, {"*"}, {}},
        {"WINDOWSTATE", Read::Integer, {"FORM"}, {}},
        {"WORDWRAP", Read::Integer, {"STATIC", "MEMO", "BUTTON", "CHECKBOX", "RADIOBUTTON"}, {}},
        {"ONCHANGE", Read::Text, {"EDIT", "MEMO", "COMBOBOX"}, {}},
        {"ONCLICK", Read::Text, {"*"}, {}},
        {"ONCLOSE", Read::Text, {"FORM"}, {}},
        {"ONCREATE", Read::Text, {"FORM"}, {}},
        {"ONDBLCLICK", Read::Text, {"FORM", "STATIC", "EDIT", "MEMO", "RADIOBUTTON", "GROUPBOX", "LISTBOX", "COMBOBOX"}, {}},
        {"ONDESTROY", Read::Text, {"FORM"}, {}},
        {"ONENTER", Read::Text, windowed, {}},
        {"ONEXIT", Read::Text, windowed, {}},
        {"ONHIDE", Read::Text, {"FORM"}, {}},
        {"ONKEY", Read::Text, windowed, {}},
        {"ONSELECT", Read::Text, {"COMBOBOX"}, {}},
        {"ONSHOW", Read::Text, {"FORM"}, {}},
        {"KEY", Read::Integer, windowed, {}},
        {"SHIFT", Read::Integer, windowed, {}},
    };
    // Only the row count is compared with the three name lists together: a name added to a list
    // without a row fails here, but a misspelt row name does not.
    ASSERT_EQ(table.size(), GeneralPropNames.size() + EventPropNames.size() + KeyPropNames.size());
    for (const Availability& row : table) {
        std::string lower = wcl::LowerCase(row.name);  // names are taken in any case
        for (const std::string& kind : kKinds) {
            SCOPED_TRACE(std::string(row.name) + " of " + kind);
            // For example, PARENTCOLOR of FORM matches "*" but is in except, so it is unavailable;
            // BORDERICONS has no kinds and is never available.
            bool available = (row.kinds.count("*") || row.kinds.count(kind)) && !row.except.count(kind);
            // The name is passed in lower case, while the expected refusal uses row.name in upper
            // case, so this also checks that the message shows the normalised name.
            GuiCallResult answer = Gui("GUIGETPROP", {PathOf(kind), lower});
            // A refusal must carry sfFailed, the text naming the property and element, and no
            // result value.
            if (!available) {
                EXPECT_EQ(answer.status, sfFailed);
                EXPECT_EQ(answer.error, NoProperty(row.name, NameOf(kind)));
                EXPECT_FALSE(answer.value);
                continue;
            }
            // ASSERT ends the test at the first unexpected refusal and prints the library's error
            // text.
            ASSERT_EQ(answer.status, sfOk) << answer.error.value_or("");
            // Only the alternative of the variant is checked; the values of freshly created
            // elements are not compared.
            if (row.read == Read::Integer)
                EXPECT_TRUE(std::holds_alternative<std::int64_t>(*answer.value));
            else
                EXPECT_TRUE(std::holds_alternative<std::string>(*answer.value));
        }
    }
}

// "fontcolor", "FontColor" and "font.color" all reach FONT.COLOR: a set under one spelling reads
// back 255 under the others.
TEST_F(GuiProperties, NamesAreNormalisedAndShownNormalisedInMessages) {
    ASSERT_EQ(Gui("GUISETPROP", {"Dlg", "fontcolor", 255}).status, sfOk);
    EXPECT_EQ(Gui("GUIGETPROP", {"Dlg", "FontColor"}).Integer(), 255);
    EXPECT_EQ(Gui("GUIGETPROP", {"Dlg", "font.color"}).Integer(), 255);
    // Unknown names are shown normalised in the refusal, for example "fontsize" as "FONT.SIZE";
    // the set goes to Dlg.EDIT, so its refusal names "EDIT".
    for (auto [given, shown] : {std::pair{"font", "FONT"}, {"fontsize", "FONT.SIZE"}, {"Nothing", "NOTHING"}}) {
        EXPECT_EQ(Gui("GUIGETPROP", {"Dlg", given}).error, NoProperty(shown, "Dlg")) << given;
        GuiCallResult set = Gui("GUISETPROP", {"Dlg.EDIT", given, 1});
        EXPECT_EQ(set.status, sfFailed);
        EXPECT_EQ(set.error, NoProperty(shown, "EDIT")) << given;
    }
}

// Each case sets one property; a failure must match status and text exactly, and a success must
// read back the converted value.
TEST_F(GuiProperties, ValuesAreConvertedByTheTypeOfTheProperty) {
    struct Case {
        std::string path;
        std::string name;
        ScriptArg value;
        // The status GUISETPROP must answer.
        std::int32_t status;
        std::string error;                                     // for failures
        std::optional<std::variant<std::int64_t, std::string>> readBack;  // for successes
    };
    using V = std::variant<std::int64_t, std::string>;
    // Range errors and unknown names are told apart: BORDERSTYLE of an edit takes bsnone (0) but
    // not bsDialog, which the form takes as 3, and bsRound is no name at all. A pointer value is
    // taken without sign, so 0xFFFFFFFF (4294967295) is out of range where 100 passes, and a null
    // pointer sets ENABLED to 0.
    const std::vector<Case> cases = {
        // Booleans: their names in any case, or 0 and 1.
        {"Dlg.EDIT", "ENABLED", "false", sfOk, "", V{0}},
        {"Dlg.EDIT", "ENABLED", "True", sfOk, "", V{1}},
        {"Dlg.EDIT", "ENABLED", 0, sfOk, "", V{0}},
        {"Dlg.EDIT", "ENABLED", 1, sfOk, "", V{1}},
        {"Dlg.EDIT", "ENABLED", 2, sfFailed, "Range check error", {}},
        {"Dlg.EDIT", "ENABLED", "yes", sfFailed, "Invalid property element: yes", {}},
        // Enumerations by name or ordinal; subranges take only their own names.
        {"Dlg.LISTBOX", "ALIGN", "alclient", sfOk, "", V{5}},
        {"Dlg.LISTBOX", "ALIGN", 7, sfFailed, "Range check error", {}},
        {"Dlg", "BORDERSTYLE", "bsDialog", sfOk, "", V{3}},
        {"Dlg.EDIT", "BORDERSTYLE", "bsnone", sfOk, "", V{0}},
        {"Dlg.EDIT", "BORDERSTYLE", "bsDialog", sfFailed, "Range check error", {}},
        {"Dlg.MEMO", "BORDERSTYLE", "bsSizeToolWin", sfFailed, "Range check error", {}},
        {"Dlg.LISTBOX", "BORDERSTYLE", 2, sfFailed, "Range check error", {}},
        {"Dlg.EDIT", "BORDERSTYLE", "bsRound", sfFailed, "Invalid property element: bsRound", {}},
        {"Dlg.COMBOBOX", "STYLE", "csDropDownList", sfOk, "", V{2}},
        {"Dlg.CHECKBOX", "STATE", "cbGrayed", sfOk, "", V{2}},
        // Characters: the first of the text, none for the empty text.
        {"Dlg.EDIT", "PASSWORDCHAR", "*x", sfOk, "", V{std::string("*")}},
        {"Dlg.EDIT", "PASSWORDCHAR", "", sfOk, "", V{std::string(1, '\0')}},
        // Integers within 32 bits, sign kept; a pointer-kind value without sign.
        {"Dlg", "TAG", -5, sfOk, "", V{-5}},
        {"Dlg", "WIDTH", std::int64_t{3000000000}, sfFailed, "Range check error", {}},
        {"Dlg", "LEFT", static_cast<const void*>(reinterpret_cast<void*>(std::uintptr_t{100})), sfOk, "", V{100}},
        {"Dlg", "LEFT", static_cast<const void*>(reinterpret_cast<void*>(std::uintptr_t{0xFFFFFFFF})), sfFailed,
         "Range check error", {}},
        {"Dlg.EDIT", "KEY", 65, sfOk, "", V{65}},
        {"Dlg.EDIT", "KEY", 70000, sfFailed, "Range check error", {}},
        {"Dlg.EDIT", "SHIFT", 1, sfFailed, "Property is read-only", {}},
        // Texts.
        {"Dlg.EDIT", "TEXT", "typed", sfOk, "", V{std::string("typed")}},
        {"Dlg", "FONT.NAME", "DejaVu Sans", sfOk, "", V{std::string("DejaVu Sans")}},
        {"Dlg.EDIT", "CAPTION", "x", sfFailed, NoProperty("CAPTION", "EDIT"), {}},
        // A value of the wrong kind: status 2 and an empty text.
        {"Dlg", "COLOR", "clRed", sfArgKind, "", {}},
        {"Dlg", "CAPTION", 3, sfArgKind, "", {}},
        {"Dlg.EDIT", "ENABLED", static_cast<const void*>(nullptr), sfOk, "", V{0}},
        // Sets are not for scripts.
        {"Dlg", "BORDERICONS", "[]", sfFailed, NoProperty("BORDERICONS", "Dlg"), {}},
        {"Dlg", "FONT.STYLE", 0, sfFailed, NoProperty("FONT.STYLE", "Dlg"), {}},
    };
    // The cases run in order on the same elements, so an earlier success can still be in effect
    // when a later case of the same property runs.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " " + c.name);
        GuiCallResult set = Gui("GUISETPROP", {c.path, c.name, c.value});
        // A wrong status ends the test, because the value and error checks below assume the
        // expected outcome.
        ASSERT_EQ(set.status, c.status) << set.error.value_or("");
        if (c.status != sfOk) {
            // The optional is compared with the text, so an error must have been handed to the
            // host; for sfArgKind cases that text is empty.
            EXPECT_EQ(set.error, c.error);
            EXPECT_FALSE(set.value);
            continue;
        }
        // A successful set answers the integer 1 and hands the host no error text.
        EXPECT_EQ(set.Integer(), 1);
        EXPECT_FALSE(set.error);
        GuiCallResult read = Gui("GUIGETPROP", {c.path, c.name});
        ASSERT_EQ(read.status, sfOk);
        // The whole optional variant is compared, so an int64 0 and the text "0" differ.
        EXPECT_EQ(read.value, c.readBack);
    }
}

// bsToolWindow is out of the edit's subrange; the refused set must leave bsNone (0) in place.
TEST_F(GuiProperties, AFailedSetLeavesThePropertyAsItWas) {
    ASSERT_EQ(Gui("GUISETPROP", {"Dlg.EDIT", "BORDERSTYLE", "bsNone"}).status, sfOk);
    EXPECT_EQ(Gui("GUISETPROP", {"Dlg.EDIT", "BORDERSTYLE", "bsToolWindow"}).status, sfFailed);
    EXPECT_EQ(Gui("GUIGETPROP", {"Dlg.EDIT", "BORDERSTYLE"}).Integer(), 0);
    // A missing element under an existing root and a missing root get different texts, the same
    // for set and get.
    GuiCallResult missing = Gui("GUISETPROP", {"Dlg.nothing", "TAG", 1});
    EXPECT_EQ(missing.status, sfFailed);
    EXPECT_EQ(missing.error, "No GUI element named \"Dlg.nothing\" found");
    EXPECT_EQ(Gui("GUISETPROP", {"Nope.x", "TAG", 1}).error, "No GUI root element named \"Nope\" found");
    EXPECT_EQ(Gui("GUIGETPROP", {"Nope.x", "TAG"}).error, "No GUI root element named \"Nope\" found");
    EXPECT_EQ(Gui("GUIGETPROP", {"Dlg.y", "TAG"}).error, "No GUI element named \"Dlg.y\" found");
}

// For list boxes, combo boxes and radio groups, ITEMS splits on "\n" or "\r\n";
// "one\ntwo\r\nthree" gives three items, read back with "\r\n" after each, the last included.
TEST_F(GuiProperties, ItemsAreSetAsLinesAndReadWithALineEndAfterEach) {
    for (const char* kind : {"LISTBOX", "COMBOBOX", "RADIOGROUP"}) {
        std::string path = std::string("Dlg.") + kind;
        ASSERT_EQ(Gui("GUISETPROP", {path, "ITEMS", "one\ntwo\r\nthree"}).status, sfOk) << kind;
        EXPECT_EQ(Gui("GUIGETITEMCOUNT", {path}).Integer(), 3) << kind;
        EXPECT_EQ(Gui("GUIGETPROP", {path, "Items"}).Text(), "one\r\ntwo\r\nthree\r\n") << kind;
        // ITEMINDEX 1 selects "two", the second of the three items.
        ASSERT_EQ(Gui("GUISETPROP", {path, "ITEMINDEX", 1}).status, sfOk) << kind;
        EXPECT_EQ(Gui("GUIGETPROP", {path, "itemindex"}).Integer(), 1) << kind;
        // The empty text clears every item, leaving a count of 0.
        ASSERT_EQ(Gui("GUISETPROP", {path, "ITEMS", ""}).status, sfOk) << kind;
        EXPECT_EQ(Gui("GUIGETITEMCOUNT", {path}).Integer(), 0) << kind;
    }
    // A memo's ITEMS is its whole text: it reads back unchanged, with no line end added, and
    // counts two lines.
    ASSERT_EQ(Gui("GUISETPROP", {"Dlg.MEMO", "ITEMS", "first\r\nsecond"}).status, sfOk);
    EXPECT_EQ(Gui("GUIGETPROP", {"Dlg.MEMO", "ITEMS"}).Text(), "first\r\nsecond") << "a memo's whole text";
    EXPECT_EQ(Gui("GUIGETITEMCOUNT", {"Dlg.MEMO"}).Integer(), 2);
    for (const char* kind : {"EDIT", "BUTTON"}) {
        EXPECT_EQ(Gui("GUISETPROP", {std::string("Dlg.") + kind, "ITEMS", "a"}).error, NoProperty("ITEMS", kind));
        EXPECT_EQ(Gui("GUIGETPROP", {std::string("Dlg.") + kind, "ITEMS"}).error, NoProperty("ITEMS", kind));
    }
    // A number where ITEMS takes a text is a wrong argument kind, not a refusal.
    EXPECT_EQ(Gui("GUISETPROP", {"Dlg.LISTBOX", "ITEMS", 5}).status, sfArgKind);
    EXPECT_EQ(Gui("GUISETPROP", {"Dlg.EDIT", "ITEMINDEX", 0}).error, NoProperty("ITEMINDEX", "EDIT"));
}

// MODALRESULT is handled for the form, starting at 0 and taking 7; a button uses its published
// property; an edit has neither and is refused.
TEST_F(GuiProperties, SpecialNamesFallBackToPublishedPropertiesWhereTheClassHasNoHandling) {
    // The form's modal result is its own; a button's is the published one.
    ASSERT_EQ(Gui("GUISETPROP", {"Dlg.BUTTON", "MODALRESULT", 1}).status, sfOk);
    EXPECT_EQ(Gui("GUIGETPROP", {"Dlg.BUTTON", "MODALRESULT"}).Integer(), 1);
    EXPECT_EQ(Gui("GUIGETPROP", {"Dlg", "MODALRESULT"}).Integer(), 0);
    ASSERT_EQ(Gui("GUISETPROP", {"Dlg", "MODALRESULT", 7}).status, sfOk);
    EXPECT_EQ(Gui("GUIGETPROP", {"Dlg", "MODALRESULT"}).Integer(), 7);
    EXPECT_EQ(Gui("GUISETPROP", {"Dlg.EDIT", "MODALRESULT", 1}).error, NoProperty("MODALRESULT", "EDIT"));

    // SELCOUNT is read on list boxes and never set.
    ASSERT_EQ(Gui("GUISETPROP", {"Dlg.LISTBOX", "MULTISELECT", 1}).status, sfOk);
    ASSERT_EQ(Gui("GUISETPROP", {"Dlg.LISTBOX", "ITEMS", "a\nb\nc"}).status, sfOk);
    // With MULTISELECT on, selecting items 0 and 2 leaves two selected, so SELCOUNT reads 2.
    ASSERT_EQ(Gui("GUISELECTITEM", {"Dlg.LISTBOX", 0, 1}).status, sfOk);
    ASSERT_EQ(Gui("GUISELECTITEM", {"Dlg.LISTBOX", 2, 1}).status, sfOk);
    EXPECT_EQ(Gui("GUIGETPROP", {"Dlg.LISTBOX", "SELCOUNT"}).Integer(), 2);
    // SELCOUNT is read only: a set is refused with the same text as an unknown name, and a combo
    // box has no SELCOUNT at all.
    EXPECT_EQ(Gui("GUISETPROP", {"Dlg.LISTBOX", "SELCOUNT", 1}).error, NoProperty("SELCOUNT", "LISTBOX"));
    EXPECT_EQ(Gui("GUIGETPROP", {"Dlg.COMBOBOX", "SELCOUNT"}).error, NoProperty("SELCOUNT", "COMBOBOX"));

    // FOCUSED 0 does nothing; a static has no focus to give.
    EXPECT_EQ(Gui("GUISETPROP", {"Dlg.EDIT", "FOCUSED", 0}).Integer(), 1);
    // FOCUSED 0 answers 1 yet moves nothing; the edit does not have the focus, so it reads 0.
    EXPECT_EQ(Gui("GUIGETPROP", {"Dlg.EDIT", "FOCUSED"}).Integer(), 0);
    EXPECT_EQ(Gui("GUISETPROP", {"Dlg.STATIC", "FOCUSED", 0}).error, NoProperty("FOCUSED", "STATIC"));
    EXPECT_EQ(Gui("GUIGETPROP", {"Dlg.STATIC", "FOCUSED"}).error, NoProperty("FOCUSED", "STATIC"));
    // The form is not shown: the class library refuses the focus with its own text.
    GuiCallResult hidden = Gui("GUISETPROP", {"Dlg.EDIT", "FOCUSED", 1});
    // The form was never shown, so FOCUSED 1 fails and the class library's own text is passed to
    // the host as the error.
    EXPECT_EQ(hidden.status, sfFailed);
    EXPECT_EQ(hidden.error, "Cannot focus a disabled or invisible window");
}

// After "hello world" is put in, SELSTART 6 and SELLENGTH 5 select "world"; setting SELTEXT
// replaces just that part, giving "hello there".
TEST_F(GuiProperties, SelectionsOfEditsMemosAndComboBoxes) {
    for (const char* kind : {"EDIT", "MEMO", "COMBOBOX"}) {
        std::string path = std::string("Dlg.") + kind;
        // A memo has no TEXT, so its text goes in and comes out through ITEMS.
        ASSERT_EQ(Gui("GUISETPROP", {path, kind == std::string("MEMO") ? "ITEMS" : "TEXT", "hello world"}).status,
                  sfOk);
        ASSERT_EQ(Gui("GUISETPROP", {path, "SELSTART", 6}).status, sfOk) << kind;
        // The name is given in mixed case to show that these special names are normalised too.
        ASSERT_EQ(Gui("GUISETPROP", {path, "SelLength", 5}).status, sfOk) << kind;
        EXPECT_EQ(Gui("GUIGETPROP", {path, "SELSTART"}).Integer(), 6) << kind;
        EXPECT_EQ(Gui("GUIGETPROP", {path, "SELLENGTH"}).Integer(), 5) << kind;
        EXPECT_EQ(Gui("GUIGETPROP", {path, "SELTEXT"}).Text(), "world") << kind;
        ASSERT_EQ(Gui("GUISETPROP", {path, "SELTEXT", "there"}).status, sfOk) << kind;
        EXPECT_EQ(Gui("GUIGETPROP", {path, kind == std::string("MEMO") ? "ITEMS" : "TEXT"}).Text(), "hello there")
            << kind;
    }
    EXPECT_EQ(Gui("GUISETPROP", {"Dlg.BUTTON", "SELSTART", 0}).error, NoProperty("SELSTART", "BUTTON"));
    // A number for SELTEXT is a wrong argument kind, answered with sfArgKind rather than a
    // refusal.
    EXPECT_EQ(Gui("GUISETPROP", {"Dlg.EDIT", "SELTEXT", 1}).status, sfArgKind);
}
