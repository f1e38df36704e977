#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <wcl/Export.h>
#include <wcl/Object.h>
#include <wcl/Sets.h>

namespace wcl {

enum TComponentStateFlag : std::uint8_t {
    csLoading,
    csReading,
    csWriting,
    csDestroying,
    csDesigning,
    csAncestor,
    csUpdating,
    csFixups,
    csFreeNotification,
    csInline,
    csDesignInstance
};
using TComponentState = TSet<TComponentStateFlag>;

enum TOperation : std::uint8_t { opInsert, opRemove };

class TReader;

// A named object that may own others. An owner frees what it owns when it is
// freed itself; Free frees an owned component earlier. A component without an
// owner belongs to whoever holds its TComponentPtr.
class WCL_API TComponent : public TPersistent {
    WCL_CLASS
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;

    const std::string& Name() const { return name_; }
    // A valid identifier or empty; unique among the owner's components,
    // letters compared without regard to case. Raises EComponentError
    // "''%s'' is not a valid component name" or "A component named %s already exists".
    void SetName(std::string_view name);
    TComponent* Owner() const { return owner_; }
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const;
    // The position in the owner's list; -1 without an owner.
    int ComponentIndex() const;
    // An owned component by name, letters compared without regard to case;
    // null for the empty name or when none has it.
    TComponent* FindComponent(std::string_view name) const;
    std::int32_t Tag() const { return tag_; }
    void SetTag(std::int32_t tag) { tag_ = tag; }
    TComponentState ComponentState() const { return state_; }

    // Takes ownership of component, which must have been constructed with
    // this owner or none; its name is checked against the others.
    void InsertComponent(TComponentPtr<TComponent> component);
    // Gives up ownership of component; the caller holds it from now on.
    TComponentPtr<TComponent> RemoveComponent(TComponent& component);
    // Frees an owned component now. Raises EInvalidOperation for a component
    // without an owner (its holder frees it).
    void Free();
    void DestroyComponents();

    // Asks for Notification(*this, opRemove) on other when this is freed,
    // for references across owners.
    void FreeNotification(TComponent& other);
    void RemoveFreeNotification(TComponent& other);

    // Runs before the destructor (TComponentDeleter): marks this and all it
    // owns as destroying. Forms fire OnDestroy here, while they are whole.
    virtual void BeforeDestruction();
    // Called once after the component has been read from a layout; clears
    // csLoading.
    virtual void Loaded();
    // The layout reader places a component inside the one whose block holds
    // it: a control on its parent, a menu item in its menu.
    virtual void SetParentComponent(TComponent* parent);

protected:
    // A component was inserted into or removed from the owner, or one that
    // asked for free notification is going. Passed on to every owned component.
    virtual void Notification(TComponent& component, TOperation operation);
    virtual void ValidateRename(TComponent* component, std::string_view currentName, std::string_view newName);
    // Stores the new name; controls also take it as their caption when that equalled the old name.
    virtual void ChangeName(std::string_view newName);
    void SetState(TComponentStateFlag flag, bool on);
    void Destroying();

private:
    friend class TReader;
    void NotifyOwned(TComponent& component, TOperation operation);
    void DetachFromOwner();

    std::string name_;
    TComponent* owner_;
    std::vector<TComponentPtr<TComponent>> components_;
    std::vector<TComponent*> freeNotifies_;
    std::int32_t tag_ = 0;
    TComponentState state_;
};

// Creates a component owned by owner; the owner frees it.
template <class T, class... Args>
T* Create(TComponent& owner, Args&&... args) {
    auto made = std::make_unique<T>(&owner, std::forward<Args>(args)...);
    T* component = made.get();
    owner.InsertComponent(TComponentPtr<TComponent>(made.release()));
    return component;
}

// Creates a component that nobody owns.
template <class T, class... Args>
TComponentPtr<T> MakeComponent(Args&&... args) {
    auto made = std::make_unique<T>(nullptr, std::forward<Args>(args)...);
    return TComponentPtr<T>(made.release());
}

// Creates an instance of a registered class: owned by owner when given (the
// result then points into the owner's list), else held by the result.
WCL_API TComponent* CreateComponent(const TClassInfo& classInfo, TComponent& owner);
WCL_API TComponentPtr<TComponent> CreateComponent(const TClassInfo& classInfo);

// A letter or "_", then letters, digits and "_".
WCL_API bool IsValidIdent(std::string_view text);

}  // namespace wcl
