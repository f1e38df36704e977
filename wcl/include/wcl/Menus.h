#pragma once

#include <functional>
#include <string>
#include <vector>

#include <wcl/Component.h>
#include <wcl/Events.h>

namespace wcl {

// A menu item: a command with a caption, or a submenu of items.
class WCL_API TMenuItem : public TComponent {
    WCL_CLASS
public:
    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption) { caption_ = caption; }
    bool Checked() const { return checked_; }
    void SetChecked(bool checked);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    bool Visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }
    bool RadioItem() const { return radioItem_; }
    void SetRadioItem(bool value) { radioItem_ = value; }
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int value) { groupIndex_ = value; }
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int value) { imageIndex_ = value; }
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& hint) { hint_ = hint; }
    int ShortCut() const { return shortCut_; }
    void SetShortCut(int value) { shortCut_ = value; }
    bool Default() const { return default_; }
    void SetDefault(bool value) { default_ = value; }
    // A caption of "-" makes the item a separator.
    bool IsLine() const { return caption_ == "-"; }

    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem* Items(int index) const;
    TMenuItem* Parent() const { return parent_; }
    int IndexOf(const TMenuItem* item) const;
    void Add(TMenuItem* item);
    void Insert(int index, TMenuItem* item);
    // Takes the item out of this one; it stays with its owner.
    void Remove(TMenuItem* item);
    void Delete(int index);
    // Frees every item (the owned ones through their owner).
    void Clear();
    TMenuItem* Find(const std::string& caption) const;

    // Fires OnClick when the item is enabled.
    virtual void Click();

    TNotifyEvent OnClick;

    void SetParentComponent(TComponent* parent) override;

private:
    std::string caption_;
    std::string hint_;
    bool checked_ = false;
    bool enabled_ = true;
    bool visible_ = true;
    bool radioItem_ = false;
    bool default_ = false;
    int groupIndex_ = 0;
    int imageIndex_ = -1;
    int shortCut_ = 0;
    TMenuItem* parent_ = nullptr;
    std::vector<TMenuItem*> items_;
};

class WCL_API TMenu : public TComponent {
    WCL_CLASS
public:
    explicit TMenu(TComponent* owner);
    ~TMenu() override;
    // The root item; the menu's items are its items.
    TMenuItem* Items() const { return items_.get(); }

private:
    TComponentPtr<TMenuItem> items_;
};

enum TPopupAlignment : std::uint8_t { paLeft, paRight, paCenter };

class TPopupMenu;
// Headless, a pop-up menu asks this handler which item the user picks (null:
// none, the menu closes). The test driver and the host install one.
using TPopupMenuHandler = std::function<TMenuItem*(TPopupMenu& menu, int x, int y)>;
WCL_API TPopupMenuHandler SetPopupMenuHandler(TPopupMenuHandler handler);

class WCL_API TPopupMenu : public TMenu {
    WCL_CLASS
public:
    explicit TPopupMenu(TComponent* owner);
    // Fires OnPopup, then clicks the item that the pop-up handler picks.
    virtual void Popup(int x, int y);
    TComponent* PopupComponent() const { return popupComponent_; }
    void SetPopupComponent(TComponent* component) { popupComponent_ = component; }
    bool AutoPopup() const { return autoPopup_; }
    void SetAutoPopup(bool value) { autoPopup_ = value; }
    TPopupAlignment Alignment() const { return alignment_; }
    void SetAlignment(TPopupAlignment value) { alignment_ = value; }

    TNotifyEvent OnPopup;

protected:
    void Notification(TComponent& component, TOperation operation) override;

private:
    TComponent* popupComponent_ = nullptr;
    bool autoPopup_ = true;
    TPopupAlignment alignment_ = paLeft;
};

template <> WCL_API const TTypeInfo& TypeInfo<TPopupAlignment>();

}  // namespace wcl
