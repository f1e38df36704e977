/*
 * Keeps an owned list of items that know their collection. TCollection holds the items as
 * unique_ptr, creates them through a factory and reports each structural change to the virtual
 * Update hook, which is skipped while updateCount_ is nonzero. Items find their own index by
 * scanning the list and move themselves with SetIndex. Assign rebuilds one collection from another
 * by copying each writable property the items share.
 */
#include <wcl/Collection.h>

#include <algorithm>

#include <wcl/ClassBuilder.h>
#include <wcl/Exception.h>
#include <wcl/SysUtils.h>

namespace wcl {

const TClassInfo& TCollectionItem::StaticClassInfo() {
    static const TClassInfo info(TClassDef<TCollectionItem>("TCollectionItem", TPersistent::StaticClassInfo()));
    return info;
}
WCL_CLASS_INFO_OF(TCollectionItem)

TCollectionItem::TCollectionItem(TCollection* collection) : collection_(collection) {}

TCollectionItem::~TCollectionItem() = default;

// Searches the list by pointer identity, so each call costs a pass over the items; a detached item
// gives -1.
int TCollectionItem::Index() const {
    if (!collection_) return -1;
    auto& items = collection_->items_;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].get() == this) return static_cast<int>(i);
    return -1;
}

void TCollectionItem::SetIndex(int index) {
    int current = Index();
    if (current < 0 || index == current) return;
    auto& items = collection_->items_;
    // An out-of-range target is clamped, e.g. SetIndex(10) on a three-item list moves the item to
    // position 2.
    index = std::clamp(index, 0, static_cast<int>(items.size()) - 1);
    // The owning pointer is moved out before the erase, so the item is never destroyed while it is
    // moving itself.
    auto item = std::move(items[static_cast<std::size_t>(current)]);
    items.erase(items.begin() + current);
    items.insert(items.begin() + index, std::move(item));
    // Passing true reports a change to the whole list, since every index between the old and new
    // place has shifted.
    Changed(true);
}

void TCollectionItem::Changed(bool allItems) {
    if (collection_) collection_->Changed(allItems ? nullptr : this);
}

const TClassInfo& TCollection::StaticClassInfo() {
    static const TClassInfo info(TClassDef<TCollection>("TCollection", TPersistent::StaticClassInfo()));
    return info;
}
WCL_CLASS_INFO_OF(TCollection)

TCollection::TCollection(ItemFactory factory) : factory_(std::move(factory)) {}

// The items are destroyed in the destructor body, while the collection's other members still
// exist.
TCollection::~TCollection() { items_.clear(); }

TCollectionItem* TCollection::Add() { return Insert(Count()); }

TCollectionItem* TCollection::Insert(int index) {
    // Count() itself is a valid index and appends.
    if (index < 0 || index > Count()) throw EListError(Format("List index out of bounds (%d)", {index}));
    auto item = factory_(*this);
    TCollectionItem* raw = item.get();
    items_.insert(items_.begin() + index, std::move(item));
    Changed(nullptr);
    return raw;
}

TCollectionItem* TCollection::Items(int index) const {
    if (index < 0 || index >= Count()) throw EListError(Format("List index out of bounds (%d)", {index}));
    return items_[static_cast<std::size_t>(index)].get();
}

void TCollection::Delete(int index) {
    (void)Items(index);
    items_.erase(items_.begin() + index);
    Changed(nullptr);
}

void TCollection::Clear() {
    // Clearing an empty collection sends no notification.
    if (items_.empty()) return;
    items_.clear();
    Changed(nullptr);
}

void TCollection::EndUpdate() {
    // Only the outermost EndUpdate sends one notification for the whole batch; surplus calls at
    // zero do nothing.
    if (updateCount_ > 0 && --updateCount_ == 0) Changed(nullptr);
}

void TCollection::Assign(const TPersistent& source) {
    auto* other = dynamic_cast<const TCollection*>(&source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    // Assigning a collection to itself would clear the source before copying it, so that case
    // returns at once.
    if (other == this) return;
    // The bracket turns the clear and every add into a single notification. The catch keeps the
    // count balanced if a factory or property setter throws.
    BeginUpdate();
    try {
        Clear();
        for (const auto& item : other->items_) {
            TCollectionItem* copy = Add();
            // A property is copied only when the copy's class resolves the same name to the same
            // property object, so items of different classes copy just the properties they share.
            for (const TPropInfo* p : item->ClassInfo().Properties())
                if (p->IsWritable() && copy->ClassInfo().FindProperty(p->Name()) == p) p->Set(*copy, p->Get(*item));
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TCollection::Update(TCollectionItem*) {}

void TCollection::Changed(TCollectionItem* item) {
    if (updateCount_ == 0) Update(item);
}

}  // namespace wcl
