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

// 130 group boxes nested at LEFT +2^24 each, then 130 at -2^24, bring the
// button inside the deepest back to where a click reaches it; the origins on
// the way lie beyond 32 bits.
TEST_F(GuiLimits, AButtonInsideGroupBoxesNestedFarAwayAndBackIsClicked) {
    MakeForm("F");
    MustGui("GUISETPROP", {"F", "CLIENTWIDTH", 300});
    std::string parent;
    for (int i = 0; i < 260; ++i) {
        const std::string name = "g" + std::to_string(i);
        const std::int64_t left = i < 130 ? wcl::MaxControlPosition : -wcl::MaxControlPosition;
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
    MustGui("GUISETPROP", {"F", "HEIGHT", -32000});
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
