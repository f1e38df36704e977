// Script-built dialogs at their limits: positions that nested elements add
// up beyond 32 bits, client sizes set after values the form could not take,
// and every writable property given the extremes of 32 and 64 bits and
// numbers that are no integers, painted after each. The tests run under
// UndefinedBehaviorSanitizer, which fails them at any overflow.

#include "GuiTestSupport.h"

#include <cmath>
#include <functional>
#include <limits>

#include <wcl/Bitmap.h>
#include <wcl/Controls.h>
#include <wcl/FormSnapshot.h>
#include <wcl/TestDriver.h>
#include <wcl/TypInfo.h>

#include "GuiPropNames.h"

using namespace formaddon;
using namespace formaddon::testing;

namespace {

const std::vector<std::string> kKinds = {"FORM",     "STATIC", "EDIT",       "BUTTON",  "CHECKBOX", "RADIOBUTTON",
                                         "GROUPBOX", "MEMO",   "RADIOGROUP", "LISTBOX", "COMBOBOX"};

class GuiLimits : public GuiTest {
protected:
    wcl::TCustomForm& Form(const std::string& name) {
        for (const auto& root : GuiRoots)
            if (root && root->Name() == name) return dynamic_cast<wcl::TCustomForm&>(*root);
        throw std::logic_error("no form " + name);
    }
    // The dialog as a picture; an empty one would mean it could not be drawn.
    static void Paint(wcl::TCustomForm& form) {
        const wcl::TBitmap picture = wcl::RenderControl(form);
        EXPECT_EQ(picture.Empty(), form.Width() <= 0 || form.Height() <= 0);
    }
};

}  // namespace

// Group boxes nested as deep as elements may, half of them at LEFT +2^24
// each and half at -2^24, bring the button inside the deepest back to where
// a click reaches it; the origins on the way lie far off the screen.
TEST_F(GuiLimits, AButtonInsideGroupBoxesNestedFarAwayAndBackIsClicked) {
    MakeForm("F");
    MustGui("GUISETPROP", {"F", "CLIENTWIDTH", 300});
    std::string parent;
    // The form is the first level, the button the last.
    const int boxes = wcl::MaxComponentNesting - 2;
    for (int i = 0; i < boxes; ++i) {
        const std::string name = "g" + std::to_string(i);
        const std::int64_t left = i < boxes / 2 ? wcl::MaxControlPosition : -wcl::MaxControlPosition;
        ASSERT_EQ(Gui("GUICREATE", {"GROUPBOX", "F." + parent + name, "LEFT", left}).status, sfOk) << name;
        parent = name + ".";
    }
    ASSERT_EQ(Gui("GUICREATE", {"BUTTON", "F." + parent + "btn", "ONCLICK", "Clicked"}).status, sfOk);
    procedures["Clicked"] = [&](void* context) { MustGui("GUISETPROP", {"F", "MODALRESULT", 7}, context); };
    wcl::TTestDriver driver;
    driver.Click("btn");
    GuiCallResult shown = Gui("GUISHOWMODAL", {"F"});
    EXPECT_EQ(shown.status, sfOk);
    EXPECT_EQ(shown.Integer(), 7);
    EXPECT_TRUE(driver.Finished());
    EXPECT_EQ(ran, std::vector<std::string>{"Clicked"});
}

// Elements nest as deep as a dialog layout may, the form counted as the
// first level: every kind is taken at the last level and refused one level
// further, with the path and the bound, leaving nothing behind. The dialog
// at the limit is shown, tabbed through and clicked.
TEST_F(GuiLimits, ElementsNestAsDeepAsLayoutsAndNoDeeper) {
    MakeForm("F");
    std::string deepest = "g2";
    ASSERT_EQ(Gui("GUICREATE", {"GROUPBOX", "F.g2"}).status, sfOk);
    for (int level = 3; level < wcl::MaxComponentNesting; ++level) {
        const std::string name = "g" + std::to_string(level);
        ASSERT_EQ(Gui("GUICREATE", {"GROUPBOX", "F." + deepest + "." + name}).status, sfOk) << name;
        deepest = name;
    }
    ASSERT_EQ(Gui("GUICREATE", {"GROUPBOX", "F." + deepest + ".last"}).status, sfOk);
    for (const std::string& kind : kKinds) {
        SCOPED_TRACE(kind);
        GuiCallResult atLimit = Gui("GUICREATE", {kind, "F." + deepest + ".at" + kind});
        EXPECT_EQ(atLimit.status, sfOk) << atLimit.error.value_or("");
        const std::string beyond = "F.last.x" + kind;
        GuiCallResult past = Gui("GUICREATE", {kind, beyond, "TAG", 1});
        EXPECT_EQ(past.status, sfFailed);
        EXPECT_EQ(past.error, "GUI element \"" + beyond + "\" would be nested more than 64 levels deep");
        EXPECT_EQ(Gui("GUIEXISTS", {beyond}).Integer(), 0);
    }
    ASSERT_EQ(Gui("GUICREATE", {"BUTTON", "F." + deepest + ".btn", "ONCLICK", "Clicked"}).status, sfOk);
    procedures["Clicked"] = [&](void* context) { MustGui("GUISETPROP", {"F", "MODALRESULT", 7}, context); };
    wcl::TTestDriver driver;
    for (int i = 0; i < 3; ++i) driver.PressKey(wcl::VK_TAB);
    driver.Click("btn");
    GuiCallResult shown = Gui("GUISHOWMODAL", {"F"});
    EXPECT_EQ(shown.status, sfOk);
    EXPECT_EQ(shown.Integer(), 7);
    EXPECT_TRUE(driver.Finished());
}

// A client size is the size set, whatever was set before; a value the form
// cannot take is refused with the property's name and the value set.
TEST_F(GuiLimits, ClientSizesAfterBadValuesAreTheValuesSet) {
    MakeForm("F", {{"BUTTON", "b"}});
    wcl::TCustomForm& form = Form("F");
    const int frameHeight = form.Height() - form.ClientHeight();
    const int frameWidth = form.Width() - form.ClientWidth();
    struct Case {
        const char* name;
        std::int64_t value;
        const char* error;  // empty: taken
    };
    const Case cases[] = {
        {"CLIENTHEIGHT", -100, "ClientHeight -100 is out of range (allowed: 0.."},
        {"CLIENTHEIGHT", 301, ""},
        {"CLIENTHEIGHT", -32769, "ClientHeight -32769 is out of range (allowed: 0.."},
        {"CLIENTHEIGHT", 301, ""},
        {"CLIENTWIDTH", 40000, "ClientWidth 40000 is out of range (allowed: 0.."},
        {"CLIENTWIDTH", -1, "ClientWidth -1 is out of range (allowed: 0.."},
        {"CLIENTWIDTH", 250, ""},
        {"CLIENTWIDTH", INT32_MIN, "ClientWidth -2147483648 is out of range (allowed: 0.."},
        {"CLIENTWIDTH", INT32_MAX, "ClientWidth 2147483647 is out of range (allowed: 0.."},
        {"CLIENTWIDTH", 0, ""},
        {"CLIENTWIDTH", 251, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.value));
        const wcl::TRect before = form.BoundsRect();
        GuiCallResult set = Gui("GUISETPROP", {"F", c.name, c.value});
        if (*c.error) {
            EXPECT_EQ(set.status, sfFailed);
            EXPECT_EQ(set.error.value_or("").rfind(c.error, 0), 0u) << set.error.value_or("");
            EXPECT_EQ(form.BoundsRect(), before);
        } else {
            EXPECT_EQ(set.status, sfOk) << set.error.value_or("");
            EXPECT_EQ(MustGui("GUIGETPROP", {"F", c.name}).Integer(), c.value);
        }
        Paint(form);
    }
    EXPECT_EQ(MustGui("GUIGETPROP", {"F", "HEIGHT"}).Integer(), 301 + frameHeight);
    EXPECT_EQ(MustGui("GUIGETPROP", {"F", "WIDTH"}).Integer(), 251 + frameWidth);
    // A form set to a height its frame cannot show still gets the client size asked for.
    MustGui("GUISETPROP", {"F", "HEIGHT", 1});
    MustGui("GUISETPROP", {"F", "CLIENTHEIGHT", 120});
    EXPECT_EQ(MustGui("GUIGETPROP", {"F", "CLIENTHEIGHT"}).Integer(), 120);
    EXPECT_EQ(MustGui("GUIGETPROP", {"F", "HEIGHT"}).Integer(), 120 + frameHeight);
}

// Every writable property that the element classes publish, through the
// objects they hold (Font, Constraints), given the extremes of 32 and 64
// bits and numbers that are no integers: each is taken and reads back as
// set, or refused with a message and left as it was; the dialog is painted
// after each. GUISETPROP's names then get the same integers as a script
// passes them.
TEST_F(GuiLimits, EveryWritablePropertyTakesOrRefusesExtremesAndTheDialogPaints) {
    MakeForm("Dlg");
    for (const std::string& kind : kKinds) {
        if (kind != "FORM") {
            ASSERT_EQ(Gui("GUICREATE", {kind, "Dlg." + kind}).status, sfOk) << kind;
        }
    }
    MustGui("GUISETPROP", {"Dlg.LISTBOX", "ITEMS", "one\ntwo"});
    MustGui("GUISETPROP", {"Dlg.RADIOGROUP", "ITEMS", "one\ntwo"});
    MustGui("GUISETPROP", {"Dlg.COMBOBOX", "ITEMS", "one\ntwo"});
    wcl::TCustomForm& form = Form("Dlg");
    form.SetBounds(0, 0, 400, 300);

    constexpr std::int64_t kIntegers[] = {INT32_MIN, INT32_MIN + 1, -65536, -2, -1, 0, 1, 3, 65536,
                                          INT32_MAX - 1, INT32_MAX, INT64_MIN, INT64_MAX};
    const double kFractions[] = {1.5, -0.5, 1e300, std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
    struct Target {
        wcl::TObject* object;
        const wcl::TPropInfo* prop;
        std::string path;
    };
    std::vector<Target> targets;
    std::function<void(wcl::TObject&, const std::string&)> collect = [&](wcl::TObject& object,
                                                                          const std::string& prefix) {
        for (const wcl::TPropInfo* p : wcl::GetPropList(object)) {
            if (p->Kind() == wcl::tkClass) {
                auto* inner = std::get<wcl::TObject*>(p->Get(object));
                // A component the property refers to is not the element's own.
                if (inner && !dynamic_cast<wcl::TComponent*>(inner)) collect(*inner, prefix + p->Name() + ".");
            } else if (p->IsWritable() && (p->PropType().IsOrdinal() || p->Kind() == wcl::tkSet)) {
                targets.push_back({&object, p, prefix + p->Name()});
            }
        }
    };
    for (const std::string& kind : kKinds) {
        wcl::TComponent* element = kind == "FORM" ? &form : form.FindComponent(kind);
        ASSERT_NE(element, nullptr) << kind;
        collect(*element, kind + ".");
    }
    ASSERT_GT(targets.size(), 200u);

    auto attempt = [&](const Target& t, const wcl::TValue& value, const std::string& shown) {
        SCOPED_TRACE(t.path + " = " + shown);
        const wcl::TValue before = t.prop->Get(*t.object);
        try {
            t.prop->Set(*t.object, value);
            EXPECT_EQ(t.prop->Get(*t.object), value) << "taken, but changed";
        } catch (const wcl::Exception& e) {
            EXPECT_FALSE(e.Message().empty());
            EXPECT_EQ(t.prop->Get(*t.object), before) << "refused, but changed: " << e.Message();
        }
        Paint(form);
        t.prop->Set(*t.object, before);
    };
    for (const Target& t : targets) {
        for (const std::int64_t value : kIntegers) attempt(t, value, std::to_string(value));
        for (const double value : kFractions) attempt(t, value, std::to_string(value));
    }

    // As scripts set them: every listed name of every kind, the integers as
    // integers and the fractions as the texts a script turns them into.
    for (const std::string& kind : kKinds) {
        const std::string path = kind == "FORM" ? "Dlg" : "Dlg." + kind;
        for (std::string_view name : GeneralPropNames) {
            GuiCallResult before = Gui("GUIGETPROP", {path, std::string(name)});
            if (before.status != sfOk || !before.value ||
                !std::holds_alternative<std::int64_t>(*before.value))
                continue;
            for (const std::int64_t value : kIntegers) {
                SCOPED_TRACE(path + " " + std::string(name) + " = " + std::to_string(value));
                GuiCallResult set = Gui("GUISETPROP", {path, std::string(name), value});
                GuiCallResult after = Gui("GUIGETPROP", {path, std::string(name)});
                if (set.status == sfOk) {
                    EXPECT_EQ(after.Integer(), value) << "taken, but changed";
                } else {
                    EXPECT_FALSE(set.error.value_or("").empty());
                    EXPECT_EQ(after.value, before.value) << "refused, but changed: " << set.error.value_or("");
                }
                Paint(form);
                MustGui("GUISETPROP", {path, std::string(name), before.Integer()});
            }
            for (const char* fraction : {"1.5", "1e+300", "inf", "nan"}) {
                GuiCallResult set = Gui("GUISETPROP", {path, std::string(name), fraction});
                EXPECT_NE(set.status, sfOk) << path << " " << name << " = " << fraction;
                EXPECT_EQ(Gui("GUIGETPROP", {path, std::string(name)}).value, before.value);
            }
        }
    }
}

// A position lies within MaxControlPosition either way and a size within
// 0..MaxControlSide a side, whichever path sets it: GUICREATE's pairs and
// GUISETPROP take the same values and refuse the same with a message that
// holds the value, and a refused value changes nothing (GUICREATE leaves no
// element behind).
TEST_F(GuiLimits, PositionsAndSizesAreTakenOrRefusedAlikeOnEveryPath) {
    MakeForm("Dlg");
    MustGui("GUISETPROP", {"Dlg", "CLIENTWIDTH", 400});
    struct Case {
        const char* name;
        std::int64_t value;
        const char* error;  // the start of the message; empty: taken
    };
    const Case cases[] = {
        {"LEFT", -wcl::MaxControlPosition, ""},
        {"LEFT", wcl::MaxControlPosition, ""},
        {"LEFT", wcl::MaxControlPosition + 1, "Control position "},
        {"LEFT", -wcl::MaxControlPosition - 1, "Control position "},
        {"LEFT", INT32_MIN, "Control position "},
        {"TOP", -wcl::MaxControlPosition, ""},
        {"TOP", wcl::MaxControlPosition + 1, "Control position "},
        {"TOP", INT32_MAX, "Control position "},
        {"WIDTH", 0, ""},
        {"WIDTH", wcl::MaxControlSide, ""},
        {"WIDTH", -5, "Control size "},
        {"WIDTH", -1, "Control size "},
        {"WIDTH", wcl::MaxControlSide + 1, "Control size "},
        {"WIDTH", INT32_MIN, "Control size "},
        {"HEIGHT", 0, ""},
        {"HEIGHT", wcl::MaxControlSide, ""},
        {"HEIGHT", -7, "Control size "},
        {"HEIGHT", -wcl::MaxControlSide, "Control size "},
        {"HEIGHT", wcl::MaxControlSide + 1, "Control size "},
        {"CLIENTWIDTH", 0, ""},
        {"CLIENTWIDTH", -3, "ClientWidth "},
        {"CLIENTHEIGHT", 500, ""},
        {"CLIENTHEIGHT", -1, "ClientHeight "},
    };
    for (const std::string& kind : kKinds) {
        const bool form = kind == "FORM";
        const std::string path = form ? "Set" + kind : "Dlg.set" + kind;
        ASSERT_EQ(Gui("GUICREATE", {kind, path}).status, sfOk) << kind;
        for (const Case& c : cases) {
            if (!form && std::string_view(c.name).starts_with("CLIENT")) continue;
            SCOPED_TRACE(kind + " " + c.name + " " + std::to_string(c.value));
            const std::string made = form ? "Made" + kind : "Dlg.made" + kind;
            GuiCallResult created = Gui("GUICREATE", {kind, made, c.name, c.value});
            const std::int64_t before = MustGui("GUIGETPROP", {path, c.name}).Integer();
            GuiCallResult set = Gui("GUISETPROP", {path, c.name, c.value});
            if (*c.error) {
                for (const GuiCallResult& answer : {created, set}) {
                    EXPECT_EQ(answer.status, sfFailed);
                    const std::string error = answer.error.value_or("");
                    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
                    EXPECT_NE(error.find(std::to_string(c.value)), std::string::npos) << error;
                }
                EXPECT_EQ(Gui("GUIEXISTS", {made}).Integer(), 0);
                EXPECT_EQ(MustGui("GUIGETPROP", {path, c.name}).Integer(), before);
            } else {
                EXPECT_EQ(created.status, sfOk) << created.error.value_or("");
                EXPECT_EQ(set.status, sfOk) << set.error.value_or("");
                EXPECT_EQ(MustGui("GUIGETPROP", {made, c.name}).Integer(), c.value);
                EXPECT_EQ(MustGui("GUIGETPROP", {path, c.name}).Integer(), c.value);
                MustGui("GUIDESTROY", {made});
                MustGui("GUISETPROP", {path, c.name, before});
            }
        }
    }
}

// What the alignment leaves for a control with no room is no room: the
// sizes that a script reads stay within 0..MaxControlSide.
TEST_F(GuiLimits, AlignedElementsWithoutRoomHaveTheSizeZero) {
    MakeForm("Dlg");
    // The group box's caption line alone is higher than the box.
    MustGui("GUICREATE", {"GROUPBOX", "Dlg.box", "HEIGHT", 6, "WIDTH", 3});
    MustGui("GUICREATE", {"MEMO", "Dlg.box.b", "ALIGN", "alClient"});
    EXPECT_EQ(MustGui("GUIGETPROP", {"Dlg.b", "HEIGHT"}).Integer(), 0);
    EXPECT_EQ(MustGui("GUIGETPROP", {"Dlg.b", "WIDTH"}).Integer(), 0);
    Paint(Form("Dlg"));
}
