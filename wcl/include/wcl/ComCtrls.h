/*
 * Declares the common controls of a window: a report-style list view, a tool bar with its buttons,
 * a tab strip, a progress bar and an animation, together with the enumerations and events they
 * publish. The list view owns its columns and its items through two containers. Each container
 * keeps a back pointer or reference to the view, so a change to a column or an item can reach the
 * view's private handlers, which the view opens to them as friends. The TypeInfo specializations
 * give TClassDef the type of each enumeration, set and event, so properties of these types can be
 * published without naming a type. The progress bar and the animation only hold state that their
 * setters and methods keep consistent.
 */
#pragma once

// Common controls: the list view (report style), the tool bar and its
// buttons, the tab control, the progress bar and the animation.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wcl/Collection.h>
#include <wcl/Controls.h>
#include <wcl/StringList.h>

namespace wcl {

class TPopupMenu;
class TListView;

// Each enumeration is stored in one byte; the published value is its ordinal, which FromValue
// checks against the type's MinValue and MaxValue before casting.
enum TViewStyle : std::uint8_t { vsIcon, vsSmallIcon, vsList, vsReport };
enum TSortType : std::uint8_t { stNone, stData, stText, stBoth };
enum TToolButtonStyle : std::uint8_t { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };
enum TEdgeBorder : std::uint8_t { ebLeft, ebTop, ebRight, ebBottom };
using TEdgeBorders = TSet<TEdgeBorder>;
enum TProgressBarOrientation : std::uint8_t { pbHorizontal, pbVertical };
// aviNone comes first, so a new TAnimate, whose commonAVI_ starts at aviNone, plays no built-in
// clip.
enum TCommonAVI : std::uint8_t {
    aviNone,
    aviFindFolder,
    aviFindFile,
    aviFindComputer,
    aviCopyFiles,
    aviCopyFile,
    aviRecycleFile,
    aviEmptyRecycle,
    aviDeleteFile
};

// These specializations are what detail::DefaultTypeOf returns for properties of these types when
// a TClassDef declaration gives no explicit type.
template <> WCL_API const TTypeInfo& TypeInfo<TViewStyle>();
template <> WCL_API const TTypeInfo& TypeInfo<TSortType>();
template <> WCL_API const TTypeInfo& TypeInfo<TToolButtonStyle>();
template <> WCL_API const TTypeInfo& TypeInfo<TEdgeBorder>();
// The set's type info is what CheckSetBits consults, so a stored value with a bit that matches no
// TEdgeBorder element raises ERangeError instead of being silently dropped.
template <> WCL_API const TTypeInfo& TypeInfo<TEdgeBorders>();
template <> WCL_API const TTypeInfo& TypeInfo<TProgressBarOrientation>();
template <> WCL_API const TTypeInfo& TypeInfo<TCommonAVI>();

// ---- list view

class WCL_API TListColumn : public TCollectionItem {
    WCL_CLASS
public:
    // The column is created through its collection and stays owned by it; collection_ points back
    // to that collection.
    explicit TListColumn(TCollection* collection);
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    int Width() const { return width_; }
    void SetWidth(int width);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);
    int MinWidth() const { return minWidth_; }
    // MinWidth, MaxWidth and Tag setters only store the value and raise no change notification,
    // unlike SetWidth and the other setters defined out of line.
    void SetMinWidth(int value) { minWidth_ = value; }
    int MaxWidth() const { return maxWidth_; }
    void SetMaxWidth(int value) { maxWidth_ = value; }
    int Tag() const { return tag_; }
    void SetTag(int value) { tag_ = value; }

private:
    std::string caption_;
    int width_ = 50;
    TAlignment alignment_ = taLeftJustify;
    bool autoSize_ = false;
    int minWidth_ = 0;
    int maxWidth_ = 0;
    int tag_ = 0;
};

// Columns of one list view. Add and Items use static_cast on what the base collection returns, so
// every item that its factory creates must be a TListColumn.
class WCL_API TListColumns : public TCollection {
    WCL_CLASS
public:
    explicit TListColumns(TListView* owner);
    TListColumn* Add() { return static_cast<TListColumn*>(TCollection::Add()); }
    TListColumn* Items(int index) const { return static_cast<TListColumn*>(TCollection::Items(index)); }

protected:
    // Receives a changed column, or null when the collection changed as a whole; owner_ is kept so
    // the change can reach the list view, which grants this class friendship.
    void Update(TCollectionItem* item) override;

private:
    TListView* owner_;
};

class TListItems;

// Unlike a column, an item is not a collection item: TListItems owns it through a unique_ptr, and
// it holds a reference to that container, so it belongs to one list for its whole life.
class WCL_API TListItem : public TPersistent {
    WCL_CLASS
public:
    explicit TListItem(TListItems& owner);
    ~TListItem() override;
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    // The sub-item list stays owned by the item; the returned pointer is valid only as long as the
    // item exists.
    TStrings* SubItems() const { return subItems_.get(); }
    // An untyped pointer for the caller's own use; the item neither owns nor frees it.
    void* Data() const { return data_; }
    void SetData(void* data) { data_ = data; }
    bool Selected() const { return selected_; }
    void SetSelected(bool selected);
    // The item has no focus field: focus is the single focused_ pointer of the list view, so at
    // most one item is focused.
    bool Focused() const;
    void SetFocused(bool focused);
    bool Checked() const { return checked_; }
    void SetChecked(bool checked) { checked_ = checked; }
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int value) { imageIndex_ = value; }
    // No index is stored; the position is looked up in the owning list, so it follows inserts and
    // deletes.
    int Index() const;
    TListView* ListView() const;
    // Removes the item from its list view.
    void Delete();

private:
    friend class TListItems;
    // Bound at construction; a reference cannot be reseated.
    TListItems& owner_;
    std::string caption_;
    std::unique_ptr<TStringList> subItems_;
    void* data_ = nullptr;
    bool selected_ = false;
    bool checked_ = false;
    int imageIndex_ = -1;
};

// Owns the list view's items in display order; each sort or insert rearranges items_, not the item
// objects themselves.
class WCL_API TListItems : public TPersistent {
    WCL_CLASS
public:
    explicit TListItems(TListView& owner);
    ~TListItems() override;
    TListItem* Add();
    TListItem* Insert(int index);
    // Raises EListError "List index out of bounds (%d)".
    TListItem* Item(int index) const;
    int Count() const { return static_cast<int>(items_.size()); }
    void Delete(int index);
    void Clear();
    int IndexOf(const TListItem* item) const;
    // Calls nest: each BeginUpdate needs its own EndUpdate, and only the counter records the
    // depth.
    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();
    TListView& Owner() const { return owner_; }

private:
    friend class TListView;
    friend class TListItem;
    TListView& owner_;
    std::vector<std::unique_ptr<TListItem>> items_;
    int updateCount_ = 0;
};

using TLVColumnClickEvent = TEvent<TObject*, TListColumn*>;
using TLVCompareEvent = TEvent<TObject*, TListItem*, TListItem*, int, int&>;
using TLVSelectItemEvent = TEvent<TObject*, TListItem*, bool>;
// Event type infos let TClassDef::Event publish these handlers; the setter built by MakeEvent
// accepts only a TMethod value.
template <> WCL_API const TTypeInfo& TypeInfo<TLVColumnClickEvent>();
template <> WCL_API const TTypeInfo& TypeInfo<TLVCompareEvent>();
template <> WCL_API const TTypeInfo& TypeInfo<TLVSelectItemEvent>();

// Compares two items for CustomSort: negative, 0 or positive.
using TLVCompare = std::function<int(TListItem* item1, TListItem* item2, std::intptr_t data)>;

// A list view that owns its columns and items; focused_ points into items_ without owning.
class WCL_API TListView : public TWinControl {
    WCL_CLASS
public:
    explicit TListView(TComponent* owner);
    ~TListView() override;

    TListColumns* Columns() const { return columns_.get(); }
    // Columns() returns an object the view keeps owning through columns_.
    void SetColumns(TListColumns* columns);
    TListItems* Items() const { return items_.get(); }
    TViewStyle ViewStyle() const { return viewStyle_; }
    void SetViewStyle(TViewStyle value);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value) { readOnly_ = value; }
    bool RowSelect() const { return rowSelect_; }
    void SetRowSelect(bool value);
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool value) { multiSelect_ = value; }
    bool HideSelection() const { return hideSelection_; }
    void SetHideSelection(bool value) { hideSelection_ = value; }
    bool GridLines() const { return gridLines_; }
    void SetGridLines(bool value);
    bool ColumnClick() const { return columnClick_; }
    void SetColumnClick(bool value) { columnClick_ = value; }
    bool ShowColumnHeaders() const { return showColumnHeaders_; }
    void SetShowColumnHeaders(bool value);
    TSortType SortType() const { return sortType_; }
    void SetSortType(TSortType value);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle value);

    // The first selected item; null for none.
    TListItem* Selected() const;
    void SetSelected(TListItem* item);
    TListItem* ItemFocused() const { return focused_; }
    // Stores the pointer as given, with no check that the item belongs to this view.
    void SetItemFocused(TListItem* item) { focused_ = item; }
    int ItemIndex() const;
    void SetItemIndex(int index);
    int SelCount() const;
    void ClearSelection();

    // Sorts the items with compare, or with OnCompare when compare is empty;
    // equal items keep their order. Answers true.
    bool CustomSort(const TLVCompare& compare, std::intptr_t data);
    // Sorts by caption (OnCompare decides when set).
    bool AlphaSort();
    // Window messages arrive here; what the view does not handle falls through to DefaultHandler.
    void WndProc(TMessage& message) override;

    TLVColumnClickEvent OnColumnClick;
    TLVCompareEvent OnCompare;
    TLVSelectItemEvent OnSelectItem;

protected:
    virtual void ColumnClicked(TListColumn& column);
    void DefaultHandler(TMessage& message) override;
    // Asks the dialog to leave arrow keys and typed characters to the list, so they move the
    // selection rather than the focus between controls.
    LRESULT DialogCode() const override { return DLGC_WANTARROWS | DLGC_WANTCHARS; }
    void Notification(TComponent& component, TOperation operation) override;
    // The frame taken from the client area follows the border style; bsSingle is the default.
    TRect FrameInsets() const override { return BorderFrame(borderStyle_); }

private:
    friend class TListItem;
    friend class TListItems;
    friend class TListColumns;
    // Private callbacks for the friend classes: item set changes, selection changes of one item,
    // and an item about to go, so the view can drop references to it.
    void ItemsChanged();
    void PickItem(int index, TShiftState shift);
    void ItemSelectionChanged(TListItem& item, bool selected);
    void ItemRemoved(TListItem& item);
    std::unique_ptr<TListColumns> columns_;
    std::unique_ptr<TListItems> items_;
    TListItem* focused_ = nullptr;
    TViewStyle viewStyle_ = vsIcon;
    TSortType sortType_ = stNone;
    TBorderStyle borderStyle_ = bsSingle;
    bool readOnly_ = false;
    bool rowSelect_ = false;
    bool multiSelect_ = false;
    bool hideSelection_ = true;
    bool gridLines_ = false;
    bool columnClick_ = true;
    bool showColumnHeaders_ = true;
};

// ---- tool bar

class TToolBar;

// A button drawn by its tool bar's parent window rather than a window of its own.
class WCL_API TToolButton : public TGraphicControl {
    WCL_CLASS
public:
    explicit TToolButton(TComponent* owner);
    ~TToolButton() override;
    TToolButtonStyle Style() const { return style_; }
    void SetStyle(TToolButtonStyle value);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int value);
    TPopupMenu* DropdownMenu() const { return dropdownMenu_; }
    // The menu is a non-owned component pointer; the class overrides Notification, through which a
    // component hears of another's removal.
    void SetDropdownMenu(TPopupMenu* menu);
    bool Down() const { return down_; }
    void SetDown(bool value);
    bool Grouped() const { return grouped_; }
    void SetGrouped(bool value) { grouped_ = value; }
    bool Wrap() const { return wrap_; }
    void SetWrap(bool value);
    bool Marked() const { return marked_; }
    void SetMarked(bool value) { marked_ = value; }
    bool Indeterminate() const { return indeterminate_; }
    void SetIndeterminate(bool value) { indeterminate_ = value; }
    TToolBar* ToolBar() const;
    // Fires OnClick; a check button changes Down first. A button with a
    // drop-down menu then shows it.
    void Click() override;
    // Shows the drop-down menu below the button; false without one.
    bool CheckMenuDropdown();
    // Overridden so a button read from a layout is placed on its tool bar.
    void SetParentComponent(TComponent* parent) override;

protected:
    void Notification(TComponent& component, TOperation operation) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    TToolButtonStyle style_ = tbsButton;
    int imageIndex_ = -1;
    TPopupMenu* dropdownMenu_ = nullptr;
    bool down_ = false;
    bool grouped_ = false;
    bool wrap_ = false;
    bool marked_ = false;
    bool indeterminate_ = false;
};

// A strip that lays out its tool buttons; buttons are reached by index through ButtonCount and
// Buttons rather than a stored list.
class WCL_API TToolBar : public TWinControl {
    WCL_CLASS
public:
    explicit TToolBar(TComponent* owner);
    ~TToolBar() override;
    int ButtonCount() const;
    TToolButton* Buttons(int index) const;
    int ButtonWidth() const { return buttonWidth_; }
    // Both size setters go through SetButtonSize, which refuses a size that some button cannot
    // take.
    void SetButtonWidth(int value);
    int ButtonHeight() const { return buttonHeight_; }
    void SetButtonHeight(int value);
    bool Flat() const { return flat_; }
    void SetFlat(bool value) { flat_ = value; }
    bool List() const { return list_; }
    void SetList(bool value);
    bool ShowCaptions() const { return showCaptions_; }
    void SetShowCaptions(bool value);
    bool Wrapable() const { return wrapable_; }
    void SetWrapable(bool value) { wrapable_ = value; }
    TEdgeBorders EdgeBorders() const { return edgeBorders_; }
    void SetEdgeBorders(TEdgeBorders value) { edgeBorders_ = value; }
    // The image list of the buttons (a component of the graphics).
    TComponent* Images() const { return images_; }
    void SetImages(TComponent* images);
    // Places the buttons from left to right in their order.
    void ArrangeButtons();

protected:
    void Notification(TComponent& component, TOperation operation) override;
    // Overridden so that aligning the bar's children goes through the bar's own layout of the
    // buttons.
    void AlignControls(TRect& rect) override;

private:
    // A button size of 0..MaxControlSide, taken when every button can have
    // it; otherwise EInvalidOperation naming the property (name) and value.
    void SetButtonSize(const char* name, int& field, int value);
    // Default button size: 23 wide and 22 high.
    int buttonWidth_ = 23;
    int buttonHeight_ = 22;
    bool flat_ = false;
    bool list_ = false;
    bool showCaptions_ = false;
    bool wrapable_ = true;
    // Starts with the top edge as its only border.
    TEdgeBorders edgeBorders_{ebTop};
    TComponent* images_ = nullptr;
};

// ---- tab control

// The same handler type as TCloseQueryEvent: (Sender, var AllowChange).
using TTabChangingEvent = TEvent<TObject*, bool&>;

// A strip of tabs. TabIndex set in code fires nothing; the user picking a
// tab asks OnChanging (which may refuse), then fires OnChange.
class WCL_API TTabControl : public TWinControl {
    WCL_CLASS
public:
    explicit TTabControl(TComponent* owner);
    ~TTabControl() override;
    TStrings* Tabs() const { return tabs_.get(); }
    void SetTabs(TStrings* tabs);
    int TabIndex() const { return tabIndex_; }
    void SetTabIndex(int index);
    int TabHeight() const { return tabHeight_; }
    void SetTabHeight(int value);
    int TabWidth() const { return tabWidth_; }
    void SetTabWidth(int value);
    bool MultiLine() const { return multiLine_; }
    void SetMultiLine(bool value) { multiLine_ = value; }
    // The tab at a client point; -1 for none.
    int IndexOfTabAt(int x, int y) const;
    // Where tab index lies in the strip along the top (client coordinates);
    // empty for an index outside the tabs.
    TRect TabRect(int index) const;
    void WndProc(TMessage& message) override;
    void Loaded() override;

    TTabChangingEvent OnChanging;
    TNotifyEvent OnChange;

protected:
    // Consulted only when the user picks a tab; overriding it decides whether the pick goes
    // through before Change fires.
    virtual bool CanChange();
    virtual void Change();
    void DefaultHandler(TMessage& message) override;
    LRESULT DialogCode() const override { return DLGC_WANTARROWS; }

private:
    // The path for a user's pick: CanChange first, then the index change and Change; SetTabIndex
    // bypasses it.
    void PickTab(int index);
    std::unique_ptr<TStringList> tabs_;
    // -1 means no tab is selected.
    int tabIndex_ = -1;
    int tabHeight_ = 0;
    int tabWidth_ = 0;
    bool multiLine_ = false;
};

// ---- progress bar and animation

class WCL_API TProgressBar : public TWinControl {
    WCL_CLASS
public:
    explicit TProgressBar(TComponent* owner);
    int Min() const { return min_; }
    void SetMin(int value);
    int Max() const { return max_; }
    void SetMax(int value);
    // Kept within Min and Max.
    int Position() const { return position_; }
    // A value outside Min..Max is brought back within range instead of being refused.
    void SetPosition(int value);
    int Step() const { return step_; }
    void SetStep(int value) { step_ = value; }
    // Position plus Step, starting again at Min past Max, as the window does.
    void StepIt();
    void StepBy(int delta);
    bool Smooth() const { return smooth_; }
    void SetSmooth(bool value) { smooth_ = value; }
    TProgressBarOrientation Orientation() const { return orientation_; }
    void SetOrientation(TProgressBarOrientation value) { orientation_ = value; }

private:
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
    // Default increment for StepIt.
    int step_ = 10;
    bool smooth_ = false;
    TProgressBarOrientation orientation_ = pbHorizontal;
};

// An animation control: plays the frames of an AVI clip from a resource or a
// file. Headless, only its state is kept: Active, the frame range and the
// frame it shows when stopped.
class WCL_API TAnimate : public TWinControl {
    WCL_CLASS
public:
    explicit TAnimate(TComponent* owner);
    bool Active() const { return active_; }
    void SetActive(bool value);
    const std::string& ResName() const { return resName_; }
    void SetResName(const std::string& name) { resName_ = name; }
    const std::string& FileName() const { return fileName_; }
    void SetFileName(const std::string& name) { fileName_ = name; }
    TCommonAVI CommonAVI() const { return commonAVI_; }
    void SetCommonAVI(TCommonAVI value) { commonAVI_ = value; }
    int StartFrame() const { return startFrame_; }
    void SetStartFrame(int value) { startFrame_ = value; }
    // 0 plays to the last frame.
    int StopFrame() const { return stopFrame_; }
    void SetStopFrame(int value) { stopFrame_ = value; }
    // 0 repeats for ever.
    int Repetitions() const { return repetitions_; }
    void SetRepetitions(int value) { repetitions_ = value; }
    bool Center() const { return center_; }
    void SetCenter(bool value) { center_ = value; }
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool value) { transparent_ = value; }
    bool Timers() const { return timers_; }
    void SetTimers(bool value) { timers_ = value; }
    // The frame shown: StopFrame while stopped (after playing), else StartFrame.
    int CurrentFrame() const { return currentFrame_; }
    // Takes a frame range and a repeat count for one run, unlike the stored StartFrame, StopFrame
    // and Repetitions.
    void Play(int fromFrame, int toFrame, int count);
    void Stop();
    // After loading, a component saved as Active can start playing with every stored property
    // already in place.
    void Loaded() override;
    void Reset();
    void Seek(int frame);

    TNotifyEvent OnOpen;
    TNotifyEvent OnClose;
    TNotifyEvent OnStart;
    TNotifyEvent OnStop;

private:
    bool active_ = false;
    std::string resName_;
    std::string fileName_;
    TCommonAVI commonAVI_ = aviNone;
    // Frames count from 1, so startFrame_ and currentFrame_ both start at 1.
    int startFrame_ = 1;
    // 0 stands for the last frame, as does 0 repetitions for repeating without end.
    int stopFrame_ = 0;
    int repetitions_ = 0;
    bool center_ = true;
    bool transparent_ = true;
    bool timers_ = false;
    int currentFrame_ = 1;
};

}  // namespace wcl
