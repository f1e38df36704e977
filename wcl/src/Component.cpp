/*
 * Builds an ownership tree of components. Each component owns its children through TComponentPtr
 * entries in components_ and keeps a raw owner_ pointer back to its owner. Inserting a child
 * checks its name against its siblings, sets owner_ and calls Notification. Removing a child
 * either hands it back or deletes it, and also calls Notification, which each owner passes on to
 * its other owned components. Free-notification links are stored on both sides in freeNotifies_,
 * so whichever component is destroyed first tells the other. Destruction marks the whole subtree
 * as destroying, breaks those links, deletes the children last-first, and then leaves the owner
 * without a second delete.
 */
#include <wcl/Component.h>

#include <algorithm>

#include <wcl/ClassBuilder.h>
#include <wcl/Exception.h>
#include <wcl/SysUtils.h>
#include <wcl/TextEscapes.h>

namespace wcl {

// The class info is built once, as a function-local static. Its parent is TPersistent's info, and
// it declares the Name and Tag properties with their getters and setters.
const TClassInfo& TComponent::StaticClassInfo() {
    static const TClassInfo info(TClassDef<TComponent>("TComponent", TPersistent::StaticClassInfo())
                                     .Property("Name", &TComponent::Name, &TComponent::SetName)
                                     .Property("Tag", &TComponent::Tag, &TComponent::SetTag));
    return info;
}
WCL_CLASS_INFO_OF(TComponent)

bool IsValidIdent(std::string_view text) {
    // Only ASCII counts: the first character must be a letter or underscore, and the rest may also
    // be digits. For example, "_a1" passes, while "1a" and an empty text fail.
    if (text.empty()) return false;
    auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (!alpha(text[0])) return false;
    return std::all_of(text.begin() + 1, text.end(), [&](char c) { return alpha(c) || (c >= '0' && c <= '9'); });
}

// Only the owner pointer is stored here; the owner's list is not touched. CreateComponent inserts
// the component afterwards, and InsertComponent accepts it because owner_ already equals that
// owner.
TComponent::TComponent(TComponent* owner) : owner_(owner) {}

TComponent::~TComponent() {
    // Marks this component and all its descendants as csDestroying before any notification is
    // sent.
    Destroying();
    // Those that hold references to this one drop them.
    while (!freeNotifies_.empty()) {
        // The entry is popped before the other side is erased and notified. This keeps the loop
        // moving even though the other's Notification calls RemoveFreeNotification back on this
        // component.
        TComponent* other = freeNotifies_.back();
        freeNotifies_.pop_back();
        std::erase(other->freeNotifies_, this);
        other->Notification(*this, opRemove);
    }
    // Children are deleted last-first while this component still has its owner, and only then does
    // it detach.
    DestroyComponents();
    DetachFromOwner();
}

void TComponent::DetachFromOwner() {
    if (!owner_) return;
    // owner_ is cleared before the owner's list is searched, so this component no longer reports
    // an owner while the owner updates.
    TComponent* owner = owner_;
    owner_ = nullptr;
    auto it = std::find_if(owner->components_.begin(), owner->components_.end(),
                           [this](const TComponentPtr<TComponent>& c) { return c.get() == this; });
    if (it != owner->components_.end()) {
        // Being destroyed already: the owner's entry must not delete again.
        (void)it->release();
        // The entry erased here is already empty after release, so the erase deletes nothing. The
        // owner is told after the entry is gone.
        owner->components_.erase(it);
        owner->Notification(*this, opRemove);
    }
}

TComponent* TComponent::Components(int index) const {
    // Any index outside 0..count-1 throws EListError naming the index, such as -1, or 3 when there
    // are three children.
    if (index < 0 || index >= ComponentCount()) throw EListError(Format("List index out of bounds (%d)", {index}));
    return components_[static_cast<std::size_t>(index)].get();
}

int TComponent::ComponentIndex() const {
    // Searches the owner's list in order; returns -1 when there is no owner or when the component
    // is not in the list.
    if (!owner_) return -1;
    for (std::size_t i = 0; i < owner_->components_.size(); ++i)
        if (owner_->components_[i].get() == this) return static_cast<int>(i);
    return -1;
}

TComponent* TComponent::FindComponent(std::string_view name) const {
    // The match ignores case (SameText) and the first match wins. An empty name never matches, so
    // unnamed components cannot be found by name.
    if (name.empty()) return nullptr;
    for (const auto& c : components_)
        if (SameText(c->name_, name)) return c.get();
    return nullptr;
}

void TComponent::SetName(std::string_view name) {
    // Only an exact equal name returns early. A change in case alone still goes through
    // validation, which then skips the duplicate check.
    if (name_ == name) return;
    if (!name.empty() && !IsValidIdent(name))
        throw EComponentError(Format("''%s'' is not a valid component name", {ShownName(name)}));
    // The owner checks the new name against its other children. An unowned component calls its own
    // ValidateRename with a null component, and the base version then checks nothing.
    if (owner_)
        owner_->ValidateRename(this, name_, name);
    else
        ValidateRename(nullptr, name_, name);
    ChangeName(name);
}

void TComponent::ValidateRename(TComponent* component, std::string_view currentName, std::string_view newName) {
    // Checks only components this one owns, and only when the names differ by more than case.
    // Renaming "Button1" to "button1" is never rejected here.
    if (component && !SameText(currentName, newName) && component->owner_ == this) {
        TComponent* existing = FindComponent(newName);
        // An empty newName finds nothing, so any number of siblings can be unnamed.
        if (existing && existing != component)
            throw EComponentError(Format("A component named %s already exists", {newName}));
    }
}

// Assigns the name without any check; SetName validates before calling this.
void TComponent::ChangeName(std::string_view newName) { name_ = std::string(newName); }

void TComponent::InsertComponent(TComponentPtr<TComponent> component) {
    if (!component) return;
    // A component whose owner_ already points here is accepted, which is the case CreateComponent
    // relies on.
    if (component->owner_ && component->owner_ != this)
        throw EComponentError(Format("Component %s is owned by another component", {component->name_}));
    // The owner of a component under construction is set already; it is
    // checked against the others as if it were renamed from nothing.
    ValidateRename(component.get(), "", component->name_);
    component->owner_ = this;
    TComponent* inserted = component.get();
    components_.push_back(std::move(component));
    // Notification runs after the push, so handlers see the new component in components_. This
    // component's Notification passes it on to the other children.
    Notification(*inserted, opInsert);
}

// Transfers ownership back to the caller, clearing owner_ before notifying. Returns null when this
// component does not own the given one.
TComponentPtr<TComponent> TComponent::RemoveComponent(TComponent& component) {
    auto it = std::find_if(components_.begin(), components_.end(),
                           [&](const TComponentPtr<TComponent>& c) { return c.get() == &component; });
    if (it == components_.end()) return nullptr;
    TComponentPtr<TComponent> removed = std::move(*it);
    components_.erase(it);
    removed->owner_ = nullptr;
    Notification(component, opRemove);
    return removed;
}

void TComponent::Free() {
    // Only owned components can free themselves; calling this on an unowned one throws.
    if (!owner_) throw EInvalidOperation(Format("Component %s has no owner to free it", {name_}));
    TComponentPtr<TComponent> self = owner_->RemoveComponent(*this);
    // reset runs the destructor of this very object, so nothing after it may touch members. owner_
    // is already null, so DetachFromOwner does nothing.
    self.reset();
}

void TComponent::DestroyComponents() {
    // Each child is taken out, its owner cleared and the notification sent before it is deleted,
    // so its destructor's DetachFromOwner finds no owner.
    while (!components_.empty()) {
        TComponentPtr<TComponent> last = std::move(components_.back());
        components_.pop_back();
        last->owner_ = nullptr;
        Notification(*last, opRemove);
        last.reset();
    }
}

void TComponent::FreeNotification(TComponent& other) {
    // Links to itself are ignored, and an existing link is not added twice. A new link is pushed
    // on both sides to keep them symmetric. The csFreeNotification flag is set even when the link
    // already existed.
    if (&other == this) return;
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), &other) == freeNotifies_.end()) {
        freeNotifies_.push_back(&other);
        other.freeNotifies_.push_back(this);
    }
    state_.Include(csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent& other) {
    // Removes the link in both directions; does nothing when there is no link.
    std::erase(freeNotifies_, &other);
    std::erase(other.freeNotifies_, this);
}

void TComponent::Notification(TComponent& component, TOperation operation) {
    // On removal, any free link to the departing component is dropped first, so neither side keeps
    // a pointer to it.
    if (operation == opRemove) RemoveFreeNotification(component);
    NotifyOwned(component, operation);
}

void TComponent::NotifyOwned(TComponent& component, TOperation operation) {
    // An owned component may go while the others are told, so walk by index.
    for (std::size_t i = components_.size(); i-- > 0;) {
        if (i >= components_.size()) continue;
        TComponent* c = components_[i].get();
        if (c != &component) c->Notification(component, operation);
    }
}

void TComponent::SetState(TComponentStateFlag flag, bool on) {
    if (on)
        state_.Include(flag);
    else
        state_.Exclude(flag);
}

void TComponent::Destroying() {
    // The flag stops repeated work, and the call marks every descendant recursively.
    if (state_.Contains(csDestroying)) return;
    state_.Include(csDestroying);
    for (auto& c : components_) c->Destroying();
}

void TComponent::BeforeDestruction() { Destroying(); }

void TComponent::Loaded() { state_.Exclude(csLoading); }

void TComponent::SetParentComponent(TComponent*) {}

TComponent* CreateComponent(const TClassInfo& classInfo, TComponent& owner) {
    // The new instance gets its owner at construction; InsertComponent then validates its name and
    // adds it to the owner's list.
    TComponentPtr<TComponent> made = classInfo.NewInstance(&owner);
    TComponent* component = made.get();
    owner.InsertComponent(std::move(made));
    return component;
}

// Returns an unowned instance; the caller keeps ownership.
TComponentPtr<TComponent> CreateComponent(const TClassInfo& classInfo) { return classInfo.NewInstance(nullptr); }

}  // namespace wcl
