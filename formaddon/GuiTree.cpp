#include "GuiTree.h"

#include <utility>

#include <hostapi/HostCalls.h>
#include <hostapi/Plugin.h>
#include <wcl/Exception.h>
#include <wcl/ExtCtrls.h>
#include <wcl/Forms.h>
#include <wcl/StdCtrls.h>
#include <wcl/SysUtils.h>
#include <wcl/TextEscapes.h>

#include "GuiPath.h"
#include "ScriptForm.h"

namespace formaddon {

std::vector<wcl::TComponentPtr<wcl::TComponent>> GuiRoots;
TScriptForm* ModalScriptForm = nullptr;

namespace {

int callDepth = 0;
// Elements out of the tree whose freeing waits for the outermost call to end.
std::vector<wcl::TComponentPtr<wcl::TComponent>> deferredElements;

void FreeDeferredElements() noexcept {
    // Freeing may run procedures (a form's OnDestroy) that destroy more: the
    // loop takes those as well.
    while (!deferredElements.empty()) {
        wcl::TComponentPtr<wcl::TComponent> element = std::move(deferredElements.back());
        deferredElements.pop_back();
        element.reset();
    }
}

[[noreturn]] void PathError(const std::string& text) {
    hostapi::SetScriptError(text);
    throw wcl::Exception(text);
}

// Takes element out of the tree: out of its root slot, or out of its owner.
// Null when it is in neither (it has left the tree already).
wcl::TComponentPtr<wcl::TComponent> Detach(wcl::TComponent& element) {
    for (auto& slot : GuiRoots)
        if (slot.get() == &element) return std::move(slot);
    if (wcl::TComponent* owner = element.Owner()) return owner->RemoveComponent(element);
    return nullptr;
}

// The elements of owner that lie inside container, at any depth.
void DetachContained(const wcl::TWinControl& container, wcl::TComponent& owner,
                     std::vector<wcl::TComponentPtr<wcl::TComponent>>& out) {
    for (int i = 0; i < container.ControlCount(); ++i) {
        wcl::TControl* child = container.Controls(i);
        if (child->Owner() == &owner) out.push_back(owner.RemoveComponent(*child));
        if (auto* window = dynamic_cast<wcl::TWinControl*>(child)) DetachContained(*window, owner, out);
    }
}

// A destroyed element must not stay on the screen while it waits: a modal
// loop of it ends as cancelled, anything else is hidden.
void StopShowing(wcl::TComponent& element) {
    bool modal = false;
    auto* container = dynamic_cast<wcl::TWinControl*>(&element);
    std::vector<wcl::TCustomForm*> modalForms = wcl::Application->ModalForms();
    for (wcl::TCustomForm* form : modalForms) {
        if (form != &element && !(container && container->ContainsControl(form))) continue;
        form->SetModalResult(wcl::mrCancel);
        modal = modal || form == &element;
    }
    if (auto* control = dynamic_cast<wcl::TControl*>(&element); control && !modal) control->Hide();
}

}  // namespace

GuiCall::GuiCall(Kind kind) : kind_(kind) { ++callDepth; }

GuiCall::~GuiCall() {
    if (kind_ == Outer && callDepth == 1) FreeDeferredElements();
    --callDepth;
}

int GuiCall::Depth() { return callDepth; }

wcl::TComponent* FindGuiElement(std::string_view rootName, std::string_view name) {
    wcl::TComponent* root = nullptr;
    for (const auto& slot : GuiRoots)
        if (slot && slot->Name() == rootName) {
            root = slot.get();
            break;
        }
    if (!root || name.empty()) return root;
    for (int i = 0; i < root->ComponentCount(); ++i) {
        wcl::TComponent* component = root->Components(i);
        if (dynamic_cast<wcl::TControl*>(component) && wcl::SameText(component->Name(), name) &&
            !component->ComponentState().Contains(wcl::csDestroying))
            return component;
    }
    return nullptr;
}

GuiPath ResolveGuiPath(std::string_view path) {
    GuiPath resolved;
    GuiPathNames names = GuiPathParts(path);
    if (names.empty) return resolved;
    resolved.empty = false;
    resolved.rootName = std::move(names.root);
    resolved.parentName = std::move(names.parent);
    resolved.name = std::move(names.name);
    if (!resolved.rootName.empty()) {
        resolved.root = FindGuiElement(resolved.rootName, "");
        if (!resolved.root)
            PathError(
                wcl::Format(hostapi::ResourceString("sNoGuiRoot"), {wcl::ShownName(resolved.rootName)}));
    }
    if (!resolved.parentName.empty()) {
        resolved.parent = FindGuiElement(resolved.rootName, resolved.parentName);
        if (!resolved.parent)
            PathError(
                wcl::Format(hostapi::ResourceString("sNoGuiParent"), {wcl::ShownName(resolved.parentName)}));
    } else {
        resolved.parentName = resolved.rootName;
        resolved.parent = resolved.root;
    }
    if (resolved.name.empty()) PathError(hostapi::ResourceString("sGuiNeedsName"));
    resolved.element = resolved.rootName.empty() ? FindGuiElement(resolved.name, "")
                                                 : FindGuiElement(resolved.rootName, resolved.name);
    return resolved;
}

TScriptForm* OwningScriptForm(wcl::TComponent* element) {
    while (element && dynamic_cast<wcl::TControl*>(element) && !dynamic_cast<wcl::TCustomForm*>(element) &&
           element->Owner())
        element = element->Owner();
    return dynamic_cast<TScriptForm*>(element);
}

wcl::TStrings* GuiItemsOf(wcl::TComponent* element) {
    if (auto* combo = dynamic_cast<wcl::TComboBox*>(element)) return combo->Items();
    if (auto* list = dynamic_cast<wcl::TListBox*>(element)) return list->Items();
    if (auto* memo = dynamic_cast<wcl::TMemo*>(element)) return memo->Lines();
    if (auto* group = dynamic_cast<wcl::TRadioGroup*>(element)) return group->Items();
    return nullptr;
}

namespace {

// The levels from control's root down to control, both counted.
int LevelOf(const wcl::TControl& control) {
    int level = 1;
    for (const wcl::TWinControl* parent = control.Parent(); parent; parent = parent->Parent()) ++level;
    return level;
}

}  // namespace

void PlaceGuiElement(wcl::TControl& element, wcl::TWinControl& parent, std::string_view path) {
    if (LevelOf(parent) + 1 > wcl::MaxComponentNesting)
        throw wcl::Exception(wcl::Format(hostapi::ResourceString("sGuiTooDeep"),
                                         {wcl::ShownName(path), wcl::MaxComponentNesting}));
    element.SetParent(&parent);
}

void AddGuiRoot(wcl::TComponentPtr<wcl::TComponent> root) { GuiRoots.push_back(std::move(root)); }

void DestroyGuiElement(wcl::TComponent* element) {
    if (!element) return;
    wcl::TComponent* owner = element->Owner();
    wcl::TComponentPtr<wcl::TComponent> held = Detach(*element);
    if (!held) return;
    if (callDepth <= 1) {
        held.reset();
        return;
    }
    std::vector<wcl::TComponentPtr<wcl::TComponent>> leaving;
    leaving.push_back(std::move(held));
    if (auto* container = dynamic_cast<wcl::TWinControl*>(element); container && owner)
        DetachContained(*container, *owner, leaving);
    for (auto& component : leaving) deferredElements.push_back(std::move(component));
    StopShowing(*element);
}

void DestroyAllGuiElements() noexcept {
    ModalScriptForm = nullptr;
    // Procedures that run while a form goes (OnDestroy) may add roots or
    // destroy others: take one root at a time until none is left.
    while (!GuiRoots.empty()) {
        wcl::TComponentPtr<wcl::TComponent> root = std::move(GuiRoots.back());
        GuiRoots.pop_back();
        root.reset();
    }
    FreeDeferredElements();
}

}  // namespace formaddon
