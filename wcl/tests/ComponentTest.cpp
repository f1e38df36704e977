/*
 * Tests component ownership and naming. Names must be identifiers unique within one owner,
 * ignoring case. Freeing a component tells the owner's other components, while components under
 * other owners hear of it only through free notification. It also checks that control captions
 * follow the name until set, that a form's OnDestroy runs before its members are gone, and that
 * freeing a parent control frees owned children and detaches unowned ones.
 */
#include <gtest/gtest.h>

#include <wcl/ClassBuilder.h>
#include <wcl/Exception.h>
#include <wcl/ExtCtrls.h>
#include <wcl/Forms.h>
#include <wcl/StdCtrls.h>

using namespace wcl;

namespace {

// Returns the message of the EComponentError that SetName throws, or an empty string when the name
// is accepted.
std::string NamingError(TComponent& component, const std::string& name) {
    try {
        component.SetName(name);
    } catch (const EComponentError& e) {
        return e.what();
    }
    return "";
}

// Counts its destructions and the notifications it gets.
class TProbe : public TComponent {
public:
    TProbe(TComponent* owner, int& destroyed) : TComponent(owner), destroyed_(destroyed) {}
    ~TProbe() override { ++destroyed_; }
    TComponent* watched = nullptr;

protected:
    // Calls the base first, then forgets the watched component once its removal is announced, so
    // watched does not point at a removed component.
    void Notification(TComponent& component, TOperation operation) override {
        TComponent::Notification(component, operation);
        if (operation == opRemove && &component == watched) watched = nullptr;
    }

private:
    // Refers to a counter owned by the test, which must outlive the probe.
    int& destroyed_;
};

}  // namespace

TEST(Component, NamesAreIdentifiersUniqueAmongTheOwnersComponentsIgnoringCase) {
    auto owner = MakeComponent<TComponent>();
    TComponent* a = Create<TComponent>(*owner);
    TComponent* b = Create<TComponent>(*owner);
    a->SetName("btnOK");
    EXPECT_EQ(NamingError(*b, "BTNOK"), "A component named BTNOK already exists");
    // The message quotes the rejected name in doubled single quotes.
    EXPECT_EQ(NamingError(*b, "1abc"), "''1abc'' is not a valid component name");
    EXPECT_EQ(NamingError(*b, "a b"), "''a b'' is not a valid component name");
    EXPECT_EQ(NamingError(*b, "_ok2"), "");
    EXPECT_EQ(NamingError(*a, "BtnOk"), "") << "a rename in case only is its own name";
    EXPECT_EQ(NamingError(*b, ""), "") << "the empty name is allowed, and never found";
    EXPECT_EQ(owner->FindComponent(""), nullptr);
    // Lookup ignores case.
    EXPECT_EQ(owner->FindComponent("btnok"), a);
    // Names under different owners do not meet.
    auto other = MakeComponent<TComponent>();
    EXPECT_EQ(NamingError(*Create<TComponent>(*other), "BtnOk"), "");
}

TEST(Component, OwnersFreeWhatTheyOwnAndTellTheOthers) {
    int destroyed = 0;
    auto owner = MakeComponent<TComponent>();
    auto* first = Create<TProbe>(*owner, destroyed);
    auto* second = Create<TProbe>(*owner, destroyed);
    second->watched = first;
    EXPECT_EQ(owner->ComponentCount(), 2);
    EXPECT_EQ(first->ComponentIndex(), 0);
    // Free destroys the component at once and removes it from its owner's list.
    first->Free();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(second->watched, nullptr) << "the owner's other components hear of the removal";
    EXPECT_EQ(owner->ComponentCount(), 1);

    // Across owners only free notification tells.
    auto elsewhere = MakeComponent<TComponent>();
    auto* stranger = Create<TProbe>(*elsewhere, destroyed);
    second->watched = stranger;
    // Registers second to hear of stranger's removal even though the two have different owners.
    stranger->FreeNotification(*second);
    // Destroying the owner destroys the stranger it owns, and second is told.
    elsewhere.reset();
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(second->watched, nullptr);
    // Destroying owner takes second with it, so the count reaches 3.
    owner.reset();
    EXPECT_EQ(destroyed, 3);

    auto lone = MakeComponent<TComponent>();
    EXPECT_THROW(lone->Free(), EInvalidOperation) << "its holder frees a component without owner";
}

TEST(Component, ControlsTakeTheirNameAsCaptionUnlessRead) {
    auto form = MakeComponent<TForm>();
    auto* button = Create<TButton>(*form);
    button->SetName("ok");
    // The caption follows the name only while it still equals the old name.
    EXPECT_EQ(button->Caption(), "ok") << "the caption was the old name (empty)";
    button->SetName("okay");
    EXPECT_EQ(button->Caption(), "okay");
    button->SetCaption("Go");
    button->SetName("go2");
    EXPECT_EQ(button->Caption(), "Go") << "a caption of its own stays";
    auto* memo = Create<TMemo>(*form);
    memo->SetName("Memo1");
    EXPECT_EQ(memo->Lines()->Strings(0), "Memo1") << "a new memo shows its name, as the class library's do";
    auto* box = Create<TCheckBox>(*form);
    box->SetCaption("&Use");
    box->SetName("cbUse");
    EXPECT_EQ(box->Caption(), "&Use");
}

TEST(Component, FormsFireOnDestroyWhileWhole) {
    struct TTracked : TForm {
        explicit TTracked(TComponent* owner) : TForm(owner) {}
        std::string member = "alive";
    };
    std::string seen;
    auto form = MakeComponent<TTracked>();
    auto* edit = Create<TEdit>(*form);
    // The edit is owned and parented by the form, so it still counts as a component while
    // OnDestroy runs.
    edit->SetParent(form.get());
    form->OnDestroy = [&](TObject* sender) {
        // The sender is the form itself, so the cast is valid; member still holding "alive" shows
        // the derived part has not yet been torn down.
        auto* self = static_cast<TTracked*>(sender);
        seen = self->member + "/" + std::to_string(self->ComponentCount());
        EXPECT_TRUE(self->ComponentState().Contains(csDestroying));
    };
    form.reset();
    EXPECT_EQ(seen, "alive/1");
}

TEST(Component, DestroyingAParentFreesItsChildren) {
    auto form = MakeComponent<TForm>();
    auto* panel = Create<TPanel>(*form);
    panel->SetParent(form.get());
    auto* edit = Create<TEdit>(*form);
    edit->SetParent(panel);
    auto unowned = MakeComponent<TButton>();
    unowned->SetParent(panel);
    // The panel and the edit are owned by the form; the button has no owner.
    EXPECT_EQ(form->ComponentCount(), 2);
    // The edit is freed together with its parent, although the form owns it.
    panel->Free();
    EXPECT_EQ(form->ComponentCount(), 0) << "the owned edit went with its parent";
    EXPECT_EQ(unowned->Parent(), nullptr) << "a child without owner is let go";
}
