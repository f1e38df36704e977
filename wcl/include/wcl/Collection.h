#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wcl/Object.h>

namespace wcl {

class TCollection;

// An item of a collection: a small object with published properties that
// a layout writes inside "< item ... end >".
class WCL_API TCollectionItem : public TPersistent {
    WCL_CLASS
public:
    explicit TCollectionItem(TCollection* collection);
    ~TCollectionItem() override;
    TCollection* Collection() const { return collection_; }
    int Index() const;
    void SetIndex(int index);

protected:
    // Tells the collection that this item (or, with allItems, every item) changed.
    void Changed(bool allItems);

private:
    friend class TCollection;
    TCollection* collection_;
};

class WCL_API TCollection : public TPersistent {
    WCL_CLASS
public:
    using ItemFactory = std::function<std::unique_ptr<TCollectionItem>(TCollection& collection)>;
    explicit TCollection(ItemFactory factory);
    ~TCollection() override;

    TCollectionItem* Add();
    TCollectionItem* Insert(int index);
    int Count() const { return static_cast<int>(items_.size()); }
    // Raises EListError "List index out of bounds (%d)".
    TCollectionItem* Items(int index) const;
    void Delete(int index);
    void Clear();
    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();
    int UpdateCount() const { return updateCount_; }
    // Copies the items of another collection of the same item class, property
    // by published property.
    void Assign(const TPersistent& source) override;

protected:
    // An item changed (null: the collection as a whole).
    virtual void Update(TCollectionItem* item);

private:
    friend class TCollectionItem;
    void Changed(TCollectionItem* item);
    ItemFactory factory_;
    std::vector<std::unique_ptr<TCollectionItem>> items_;
    int updateCount_ = 0;
};

}  // namespace wcl
