#pragma once

// Controls: TControl (position, size, alignment, visibility, caption, font,
// colour, mouse and click), TWinControl (a window of its own, created when it
// is first needed or shown; children, tab order, focus, keys, painting),
// TGraphicControl and TCustomControl (painted by Paint on a canvas).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <wcl/Color.h>
#include <wcl/Component.h>
#include <wcl/Events.h>
#include <wcl/FontData.h>
#include <wcl/Geometry.h>
#include <wcl/Messages.h>
#include <wcl/Sets.h>
#include <wcl/TypInfo.h>

namespace wcl {

// The surface that painting draws on (Graphics.h).
class TCanvas;
class TPopupMenu;
class TWinControl;
class TCustomForm;

enum TAlign : std::uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
enum TAnchorKind : std::uint8_t { akLeft, akTop, akRight, akBottom };
using TAnchors = TSet<TAnchorKind>;
enum TMouseButton : std::uint8_t { mbLeft, mbRight, mbMiddle };
enum TShiftStateFlag : std::uint8_t { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateFlag>;
enum THelpType : std::uint8_t { htKeyword, htContext };
// Borders of forms; the border of controls (TBorderStyle) is its subrange bsNone..bsSingle.
enum TFormBorderStyle : std::uint8_t { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using TBorderStyle = TFormBorderStyle;
enum TAlignment : std::uint8_t { taLeftJustify, taRightJustify, taCenter };
enum TScrollStyle : std::uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };
enum TBiDiMode : std::uint8_t { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };
enum TDragKind : std::uint8_t { dkDrag, dkDock };
enum TDragMode : std::uint8_t { dmManual, dmAutomatic };
enum TDragState : std::uint8_t { dsDragEnter, dsDragLeave, dsDragMove };
enum TImeMode : std::uint8_t {
    imDisable,
    imClose,
    imOpen,
    imDontCare,
    imSAlpha,
    imAlpha,
    imHira,
    imSKata,
    imKata,
    imChinese,
    imSHanguel,
    imHanguel
};

enum TControlStyleFlag : std::uint8_t {
    csAcceptsControls,
    csCaptureMouse,
    csDesignInteractive,
    csClickEvents,
    csFramed,
    csSetCaption,
    csOpaque,
    csDoubleClicks,
    csFixedWidth,
    csFixedHeight,
    csNoDesignVisible,
    csReplicatable,
    csNoStdEvents,
    csDisplayDragImage,
    csReflector,
    csActionClient,
    csMenuEvents,
    csNeedsBorderPaint,
    csParentBackground
};
using TControlStyle = TSet<TControlStyleFlag>;
enum TControlStateFlag : std::uint8_t { csLButtonDown, csClicked, csFocusing, csCreating, csAlignmentNeeded };
using TControlState = TSet<TControlStateFlag>;

// Mouse pointers.
using TCursor = std::int16_t;
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crNone = -1;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crCross = -3;
inline constexpr TCursor crIBeam = -4;
inline constexpr TCursor crSizeNESW = -6;
inline constexpr TCursor crSizeNS = -7;
inline constexpr TCursor crSizeNWSE = -8;
inline constexpr TCursor crSizeWE = -9;
inline constexpr TCursor crUpArrow = -10;
inline constexpr TCursor crHourGlass = -11;
inline constexpr TCursor crDrag = -12;
inline constexpr TCursor crNoDrop = -13;
inline constexpr TCursor crHSplit = -14;
inline constexpr TCursor crVSplit = -15;
inline constexpr TCursor crMultiDrag = -16;
inline constexpr TCursor crSQLWait = -17;
inline constexpr TCursor crNo = -18;
inline constexpr TCursor crAppStart = -19;
inline constexpr TCursor crHelp = -20;
inline constexpr TCursor crHandPoint = -21;
inline constexpr TCursor crSizeAll = -22;

// Modal results: what a modal form answers and what buttons set.
using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;
inline constexpr TModalResult mrAll = 8;
inline constexpr TModalResult mrNoToAll = 9;
inline constexpr TModalResult mrYesToAll = 10;

using TMouseEvent = TEvent<TObject*, TMouseButton, TShiftState, int, int>;
using TMouseMoveEvent = TEvent<TObject*, TShiftState, int, int>;
using TKeyEvent = TEvent<TObject*, std::uint16_t&, TShiftState>;
using TKeyPressEvent = TEvent<TObject*, char&>;
using TMouseWheelUpDownEvent = TEvent<TObject*, TShiftState, TPoint, bool&>;
// A question with a yes-or-no answer: (Sender, var Allow).
using TCloseQueryEvent = TEvent<TObject*, bool&>;
using TMouseWheelEvent = TEvent<TObject*, TShiftState, int, TPoint, bool&>;
// Dragging and docking: the drag object is the dragging side's own object.
using TDragDropEvent = TEvent<TObject*, TObject*, int, int>;
using TDragOverEvent = TEvent<TObject*, TObject*, int, int, TDragState, bool&>;
using TEndDragEvent = TEvent<TObject*, TObject*, int, int>;
using TStartDragEvent = TEvent<TObject*, TObject*&>;

template <> WCL_API const TTypeInfo& TypeInfo<TAlign>();
template <> WCL_API const TTypeInfo& TypeInfo<TAnchorKind>();
template <> WCL_API const TTypeInfo& TypeInfo<TAnchors>();
template <> WCL_API const TTypeInfo& TypeInfo<TMouseButton>();
template <> WCL_API const TTypeInfo& TypeInfo<THelpType>();
template <> WCL_API const TTypeInfo& TypeInfo<TFormBorderStyle>();
template <> WCL_API const TTypeInfo& TypeInfo<TAlignment>();
template <> WCL_API const TTypeInfo& TypeInfo<TScrollStyle>();
template <> WCL_API const TTypeInfo& TypeInfo<TFontStyle>();
template <> WCL_API const TTypeInfo& TypeInfo<TFontStyles>();
template <> WCL_API const TTypeInfo& TypeInfo<TFontPitch>();
template <> WCL_API const TTypeInfo& TypeInfo<TMouseEvent>();
template <> WCL_API const TTypeInfo& TypeInfo<TMouseMoveEvent>();
template <> WCL_API const TTypeInfo& TypeInfo<TKeyEvent>();
template <> WCL_API const TTypeInfo& TypeInfo<TKeyPressEvent>();
template <> WCL_API const TTypeInfo& TypeInfo<TMouseWheelUpDownEvent>();
template <> WCL_API const TTypeInfo& TypeInfo<TCloseQueryEvent>();
template <> WCL_API const TTypeInfo& TypeInfo<TMouseWheelEvent>();
template <> WCL_API const TTypeInfo& TypeInfo<TDragDropEvent>();
template <> WCL_API const TTypeInfo& TypeInfo<TDragOverEvent>();
template <> WCL_API const TTypeInfo& TypeInfo<TStartDragEvent>();
template <> WCL_API const TTypeInfo& TypeInfo<TBiDiMode>();
template <> WCL_API const TTypeInfo& TypeInfo<TDragKind>();
template <> WCL_API const TTypeInfo& TypeInfo<TDragMode>();
template <> WCL_API const TTypeInfo& TypeInfo<TImeMode>();
// TBorderStyle: bsNone..bsSingle of TFormBorderStyle.
WCL_API const TTypeInfo& BorderStyleTypeInfo();
// Integer types with names for values: TColor (clXxx), TCursor (crXxx),
// TModalResult (mrXxx), TTabOrder (-1..32767), TFontCharset (0..255).
WCL_API const TTypeInfo& ColorTypeInfo();
WCL_API const TTypeInfo& CursorTypeInfo();
WCL_API const TTypeInfo& ModalResultTypeInfo();
WCL_API const TTypeInfo& TabOrderTypeInfo();
WCL_API const TTypeInfo& FontCharsetTypeInfo();

class TControl;

// The font of a control: its properties as published objects, so that
// layouts and scripts reach Font.Name, Font.Color and the others. The
// graphics build their own font from Data().
class WCL_API TControlFont : public TPersistent {
    WCL_CLASS
public:
    explicit TControlFont(TControl* control = nullptr);
    const TFontData& Data() const { return data_; }
    void SetData(const TFontData& data);
    const std::string& Name() const { return data_.Name; }
    void SetName(const std::string& name);
    std::int32_t Height() const { return data_.Height; }
    void SetHeight(std::int32_t height);
    std::int32_t Size() const { return data_.Size(); }
    void SetSize(std::int32_t points);
    TColor Color() const { return data_.Color; }
    void SetColor(TColor color);
    TFontStyles Style() const { return data_.Style; }
    void SetStyle(TFontStyles style);
    TFontPitch Pitch() const { return data_.Pitch; }
    void SetPitch(TFontPitch pitch);
    TFontCharset Charset() const { return data_.Charset; }
    void SetCharset(TFontCharset charset);
    void Assign(const TPersistent& source) override;

    TNotifyEvent OnChange;

private:
    void Changed();
    TControl* control_;
    TFontData data_;
};

// Least and greatest sizes of a control; 0 means no bound. A bound outside
// 0..MaxControlSide raises EInvalidOperation.
// The bounds a control may have, which every sum of positions and sizes in
// the class library can be computed with: a position (Left, Top) within
// MaxControlPosition either way; a size of 0 to MaxControlSide a side, and
// at most MaxControlPixels in all, the largest picture a window can have.
// SetBounds refuses the rest with EInvalidOperation; what alignment and
// anchors leave for a control with no room is a size of 0.
inline constexpr int MaxControlPosition = 1 << 24;
inline constexpr int MaxControlSide = 32768;
inline constexpr std::int64_t MaxControlPixels = std::int64_t{1} << 26;
// The deepest that a tree of components from outside (a layout, a dialog
// built at run time) may nest, its root counted as the first level: the
// walks of a tree (reading, showing, the tab order, painting, freeing)
// recurse as deep as it nests, and a bound keeps them off the stack's end.
inline constexpr int MaxComponentNesting = 64;

class WCL_API TSizeConstraints : public TPersistent {
    WCL_CLASS
public:
    explicit TSizeConstraints(TControl* control = nullptr);
    int MaxHeight() const { return maxHeight_; }
    void SetMaxHeight(int value);
    int MaxWidth() const { return maxWidth_; }
    void SetMaxWidth(int value);
    int MinHeight() const { return minHeight_; }
    void SetMinHeight(int value);
    int MinWidth() const { return minWidth_; }
    void SetMinWidth(int value);
    void Assign(const TPersistent& source) override;
    // The size within the bounds.
    void Constrain(int& width, int& height) const;

private:
    // Takes the four bounds and applies them to the control; when the
    // control refuses its new size, the old bounds come back and the error
    // names the bound set (name) and its value.
    void Change(const char* name, int value, int minWidth, int minHeight, int maxWidth, int maxHeight);
    void Changed();
    TControl* control_;
    int maxHeight_ = 0, maxWidth_ = 0, minHeight_ = 0, minWidth_ = 0;
};

class WCL_API TControl : public TComponent {
    WCL_CLASS
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;

    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* parent);

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int value) { SetBounds(value, top_, width_, height_); }
    void SetTop(int value) { SetBounds(left_, value, width_, height_); }
    void SetWidth(int value) { SetBounds(left_, top_, value, height_); }
    void SetHeight(int value) { SetBounds(left_, top_, width_, value); }
    // Raises EInvalidOperation for bounds outside MaxControlPosition,
    // MaxControlSide and MaxControlPixels, and leaves the bounds as they were.
    virtual void SetBounds(int left, int top, int width, int height);
    TRect BoundsRect() const { return Bounds(left_, top_, width_, height_); }
    void SetBoundsRect(const TRect& r) { SetBounds(r.Left, r.Top, r.Width(), r.Height()); }
    virtual TRect ClientRect() const;
    int ClientWidth() const { return ClientRect().Width(); }
    int ClientHeight() const { return ClientRect().Height(); }
    // The size becomes the client size plus the frame around the client
    // area. A negative client size, or one whose bounds SetBounds would
    // refuse, raises EInvalidOperation naming the property and the value.
    void SetClientWidth(int value);
    void SetClientHeight(int value);
    // The screen position of the client area's top left corner. Each
    // control's position lies within MaxControlPosition, but a chain of
    // nested controls adds them up beyond 32 bits (and may come back into
    // range further down), so the sums are made in 64 bits. A point that
    // still lies beyond the 32-bit range is held at its edge: it is off every
    // screen and outside every control, as the true point is.
    virtual TPoint64 ClientOrigin64() const;
    TPoint ClientOrigin() const { return SaturatePoint(ClientOrigin64()); }
    TPoint ClientToScreen(TPoint p) const;
    TPoint ScreenToClient(TPoint p) const;

    TAlign Align() const { return align_; }
    void SetAlign(TAlign align);
    TAnchors Anchors() const { return anchors_; }
    // Raises ERangeError for bits that stand for no side.
    void SetAnchors(TAnchors anchors);
    TSizeConstraints* Constraints() const { return constraints_.get(); }
    void SetConstraints(TSizeConstraints* value);
    bool AutoSize() const { return autoSize_; }
    virtual void SetAutoSize(bool value) { autoSize_ = value; }

    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    void Show();
    void Hide() { SetVisible(false); }
    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled);

    // Caption and Text are one text; each class publishes the name it uses.
    std::string Caption() const { return GetText(); }
    void SetCaption(const std::string& text) { SetText(text); }
    virtual std::string GetText() const { return text_; }
    void SetText(const std::string& text);
    std::string Text() const { return GetText(); }

    TControlFont* Font() const { return font_.get(); }
    void SetFont(TControlFont* font);
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool value);
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool value);
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& hint) { hint_ = hint; }
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool value);
    bool ParentShowHint() const { return parentShowHint_; }
    void SetParentShowHint(bool value);
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor);
    TPopupMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TPopupMenu* menu);
    const std::string& HelpKeyword() const { return helpKeyword_; }
    void SetHelpKeyword(const std::string& keyword) { helpKeyword_ = keyword; }
    THelpType HelpType() const { return helpType_; }
    void SetHelpType(THelpType type) { helpType_ = type; }
    int HelpContext() const { return helpContext_; }
    void SetHelpContext(int context) { helpContext_ = context; }

    TBiDiMode BiDiMode() const { return biDiMode_; }
    void SetBiDiMode(TBiDiMode mode);
    bool ParentBiDiMode() const { return parentBiDiMode_; }
    void SetParentBiDiMode(bool value);
    // Right-to-left layout: BiDiMode bdRightToLeft (there is no locale to
    // restrict it to, as the window system does).
    bool UseRightToLeftAlignment() const { return biDiMode_ == bdRightToLeft; }
    bool UseRightToLeftReading() const { return biDiMode_ != bdLeftToRight; }
    bool UseRightToLeftScrollBar() const {
        return biDiMode_ == bdRightToLeft || biDiMode_ == bdRightToLeftNoAlign;
    }
    TCursor DragCursor() const { return dragCursor_; }
    void SetDragCursor(TCursor cursor) { dragCursor_ = cursor; }
    TDragKind DragKind() const { return dragKind_; }
    void SetDragKind(TDragKind kind) { dragKind_ = kind; }
    TDragMode DragMode() const { return dragMode_; }
    void SetDragMode(TDragMode mode) { dragMode_ = mode; }

    TControlStyle ControlStyle() const { return controlStyle_; }
    void SetControlStyle(TControlStyle style) { controlStyle_ = style; }
    TControlState ControlState() const { return controlState_; }

    // Sends a message to this control's procedure now, without a window.
    LRESULT Perform(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    virtual void WndProc(TMessage& message);
    // What the control does with a message it has no handler for (the
    // standard controls' own behaviour lives here).
    virtual void DefaultHandler(TMessage& message);

    // Fires OnClick (buttons first do their own part, such as setting the
    // form's modal result).
    virtual void Click();
    virtual void DblClick();
    void Invalidate();
    void Repaint();
    void Refresh() { Repaint(); }
    void Update();
    void BringToFront();
    void SendToBack();
    bool MouseCapture() const;
    void SetMouseCapture(bool capture);
    // Whether the control and every control it lies in are visible, up to a
    // form or a window of the host.
    bool IsShowing() const;

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TMouseWheelEvent OnMouseWheel;
    TMouseWheelUpDownEvent OnMouseWheelDown;
    TMouseWheelUpDownEvent OnMouseWheelUp;
    TNotifyEvent OnResize;
    TDragDropEvent OnDragDrop;
    TDragOverEvent OnDragOver;
    TEndDragEvent OnEndDock;
    TEndDragEvent OnEndDrag;
    TStartDragEvent OnStartDock;
    TStartDragEvent OnStartDrag;

    void Loaded() override;
    // A control read inside a windowed control's block lies on it.
    void SetParentComponent(TComponent* parent) override;

protected:
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos);
    virtual bool DoMouseWheelDown(TShiftState shift, TPoint mousePos);
    virtual bool DoMouseWheelUp(TShiftState shift, TPoint mousePos);
    virtual void Resize();
    // After the bounds changed: aligns the parent's children and resizes.
    virtual void BoundsChanged(bool sizeChanged);
    // Handlers of CM_VISIBLECHANGED, CM_ENABLEDCHANGED, CM_TEXTCHANGED,
    // CM_FONTCHANGED and CM_COLORCHANGED.
    virtual void VisibleChanged();
    virtual void EnabledChanged();
    virtual void TextChanged();
    virtual void FontChanged();
    virtual void ColorChanged();
    // A window-less control can never be a top-level window; forms can.
    virtual bool IsTopLevelControl() const { return false; }
    void ChangeName(std::string_view newName) override;
    void Notification(TComponent& component, TOperation operation) override;
    void RequestAlign();
    void ControlStateInclude(TControlStateFlag flag) { controlState_.Include(flag); }
    void ControlStateExclude(TControlStateFlag flag) { controlState_.Exclude(flag); }
    // What lies between the bounds and the client area, both sides together.
    virtual TSize NonClientSize() const { return {}; }
    // Stores a text without the change notification (the control keeps it).
    void StoreText(const std::string& text) { text_ = text; }

private:
    friend class TWinControl;
    friend class TCustomForm;
    friend class TControlFont;
    friend class TSizeConstraints;
    void SetClientSize(bool horizontal, int value);
    void HandleMouseDown(TMessage& message, TMouseButton button, bool doubleClick);
    void HandleMouseUp(TMessage& message, TMouseButton button);
    void ParentFontChanged();
    void ParentColorChanged();
    void FontObjectChanged();

    TWinControl* parent_ = nullptr;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    TAlign align_ = alNone;
    TAnchors anchors_{akLeft, akTop};
    bool visible_ = true;
    bool enabled_ = true;
    bool autoSize_ = false;
    std::string text_;
    std::unique_ptr<TControlFont> font_;
    bool parentFont_ = true;
    bool copyingParentFont_ = false;
    TColor color_ = clWindow;
    bool parentColor_ = true;
    std::string hint_;
    bool showHint_ = false;
    bool parentShowHint_ = true;
    TCursor cursor_ = crDefault;
    TPopupMenu* popupMenu_ = nullptr;
    std::string helpKeyword_;
    THelpType helpType_ = htContext;
    int helpContext_ = 0;
    TBiDiMode biDiMode_ = bdLeftToRight;
    bool parentBiDiMode_ = true;
    TCursor dragCursor_ = crDrag;
    TDragKind dragKind_ = dkDrag;
    TDragMode dragMode_ = dmManual;
    std::unique_ptr<TSizeConstraints> constraints_;
    TControlStyle controlStyle_{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    TControlState controlState_;
    int wheelAccumulator_ = 0;
};

class WCL_API TWinControl : public TControl {
    WCL_CLASS
public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;

    // The window, created when first needed. A control that lies in no other
    // and has no parent window cannot have one: EInvalidOperation "Control
    // '%s' has no parent window".
    HWND Handle();
    bool HandleAllocated() const { return handle_ != nullptr; }
    void HandleNeeded() { (void)Handle(); }
    HWND ParentWindow() const { return parentWindow_; }
    void SetParentWindow(HWND window);
    void RecreateWnd();

    int ControlCount() const { return static_cast<int>(controls_.size()); }
    TControl* Controls(int index) const;
    bool ContainsControl(const TControl* control) const;
    TControl* ControlAtPos(TPoint clientPoint, bool allowDisabled = false) const;

    int TabOrder() const;
    // Raises EInvalidOperation for a number that TabOrderValues does not hold.
    void SetTabOrder(int order);
    // The places the control can take: one in its parent's tab order, or,
    // while it has none (read from a layout, no parent yet), any number of
    // the TabOrder type.
    TPropValues TabOrderValues() const;
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool value);
    // The windowed children in tab order, each followed by its own children.
    std::vector<TWinControl*> GetTabOrderList() const;
    TWinControl* FindNextControl(TWinControl* current, bool goForward, bool checkTabStop, bool checkParent) const;
    void SelectNext(TWinControl* current, bool goForward, bool checkTabStop);
    void SelectFirst();
    // Puts the tab order of the children in line with their TabOrder values
    // after a layout has been read.
    void FixupTabList();

    bool Focused() const;
    // Visible and enabled up to its form; false outside a form.
    virtual bool CanFocus() const;
    virtual void SetFocus();
    bool Showing() const { return showing_; }

    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int value);
    bool DoubleBuffered() const { return doubleBuffered_; }
    void SetDoubleBuffered(bool value) { doubleBuffered_ = value; }
    // The 3-D look; a change sends CM_CTL3DCHANGED.
    bool Ctl3D() const { return ctl3D_; }
    void SetCtl3D(bool value);
    bool ParentCtl3D() const { return parentCtl3D_; }
    void SetParentCtl3D(bool value);
    TImeMode ImeMode() const { return imeMode_; }
    void SetImeMode(TImeMode mode) { imeMode_ = mode; }
    const std::string& ImeName() const { return imeName_; }
    void SetImeName(const std::string& name) { imeName_ = name; }

    TRect ClientRect() const override;
    TPoint64 ClientOrigin64() const override;
    TSize NonClientSize() const override;
    void SetBounds(int left, int top, int width, int height) override;
    void Realign();
    void DisableAlign() { ++alignLevel_; }
    void EnableAlign();
    // Sends message to every child until one answers nonzero.
    void Broadcast(TMessage& message);
    void NotifyControls(UINT message);
    // Delivers a message through the window procedure, as the window system
    // does: an exception goes to Application->HandleException.
    void MainWndProc(TMessage& message);
    // Paints the client area on canvas, which is already filled with Color:
    // the control's own look, then its window-less children at their places.
    // The window's painter (SetWindowPainter) calls it; so may anyone who
    // wants the control's picture.
    void PaintHandler(TCanvas& canvas);
    // Brings the window's non-client area (the frame of FrameInsets and the
    // visible scroll bars) in line with the control; WM_SIZE follows when
    // the client size changes.
    void UpdateNonClientArea();
    void WndProc(TMessage& message) override;
    void DefaultHandler(TMessage& message) override;

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyUp;

    void Loaded() override;

protected:
    virtual void KeyDown(std::uint16_t& key, TShiftState shift);
    // A control whose KeyDown decides first: KeyDown runs before the dialog
    // looks at the key (Tab, Enter, Esc, the arrows), and the key it leaves
    // is the one that the dialog, the control's own handling and the
    // character the key types all see; a key it sets to 0 reaches none of
    // them. Otherwise the dialog takes its keys first, as the window system
    // does, and KeyDown's change reaches only the control's own handling.
    void SetKeyDownFirst(bool value) { keyDownFirst_ = value; }
    virtual void KeyUp(std::uint16_t& key, TShiftState shift);
    virtual void KeyPress(char& key);
    virtual void DoEnter();
    virtual void DoExit();
    // Makes the window: its painter, its scroll bars (InitScrollBars) and
    // frame, then its size.
    virtual void CreateWnd();
    virtual void DestroyWnd();
    // Shows the scroll bars that the window starts with; runs while the new
    // window has no size yet, so that no WM_SIZE comes of it.
    virtual void InitScrollBars() {}
    // The frame between the bounds and the client area that the control's
    // properties ask for (a border, a form's caption): the non-client area
    // besides the scroll bars.
    virtual TRect FrameInsets() const { return {}; }
    // The whole non-client area between the bounds and the client area: the
    // window's own once it has one (the scroll bars too), else the frame.
    TRect NonClientInsets() const;
    // The 2-pixel sunken edge (or with Ctl3D off the 1-pixel line) of a
    // control whose BorderStyle is bsSingle.
    TRect BorderFrame(TBorderStyle style) const;
    // What FrameInsets answers has changed: the client area follows.
    void FrameChanged();
    // The control's own look: the standard controls' from the library's
    // table of looks (TCustomControl: its Paint).
    virtual void PaintWindow(TCanvas& canvas);
    // The visible window-less children, each on its own part of the canvas.
    void PaintControls(TCanvas& canvas);
    // The area that aligned children share: the client area less BorderWidth.
    virtual TRect AdjustClientRect() const;
    virtual void AlignControls(TRect& rect);
    void BoundsChanged(bool sizeChanged) override;
    void ClientSizeChanged();
    void VisibleChanged() override;
    void EnabledChanged() override;
    void FontChanged() override;
    void ColorChanged() override;
    // Windows of the standard controls take the focus when clicked.
    void SetTakesFocusOnClick(bool value) { takesFocusOnClick_ = value; }
    // Answer of WM_GETDLGCODE for the control's window class.
    virtual LRESULT DialogCode() const { return 0; }
    void UpdateShowing();
    void DestroyHandle();

private:
    friend class TControl;
    friend class TCustomForm;
    void InsertControl(TControl& control);
    void RemoveControl(TControl& control);
    bool DoKeyDown(TMessage& message);
    bool DoKeyUp(TMessage& message);
    bool DoKeyPress(TMessage& message);
    void HandleDialogKey(TMessage& message);
    void HandleKeyDownFirst(TMessage& message);
    void HandleDialogChar(TMessage& message);
    void ApplyAnchors(int deltaWidth, int deltaHeight);
    // The control's place in its parent's tab order; none without a parent,
    // while it is read from a layout, or while the parent lists it nowhere.
    std::optional<std::size_t> TabPlace() const;
    // Keeps child in alignedVisible_ when it is aligned and visible.
    void NoteAlignedChild(TControl& child);

    HWND handle_ = nullptr;
    HWND parentWindow_ = nullptr;
    std::vector<TControl*> controls_;
    // The children that the alignment places (aligned and visible), in the
    // order of controls_: a parent of many hidden children aligns the few it
    // shows without a look at the others.
    std::vector<TControl*> alignedVisible_;
    std::vector<TWinControl*> tabList_;
    int tabOrder_ = -1;
    bool tabStop_ = false;
    bool showing_ = false;
    bool takesFocusOnClick_ = false;
    bool keyDownFirst_ = false;
    bool doubleBuffered_ = false;
    int borderWidth_ = 0;
    int alignLevel_ = 0;
    TSize lastClientSize_;
    bool ctl3D_ = true;
    bool parentCtl3D_ = true;
    TImeMode imeMode_ = imDontCare;
    std::string imeName_;
};

// A control without a window of its own, painted on its parent.
class WCL_API TGraphicControl : public TControl {
    WCL_CLASS
public:
    explicit TGraphicControl(TComponent* owner);
    // The canvas while Paint runs; null otherwise.
    TCanvas* Canvas() const { return canvas_; }
    // Paints the control on canvas (the graphics call this).
    void PaintTo(TCanvas& canvas);

protected:
    // The look of the control's class (a class of the library's).
    virtual void Paint();

private:
    TCanvas* canvas_ = nullptr;
};

// A windowed control that paints itself.
class WCL_API TCustomControl : public TWinControl {
    WCL_CLASS
public:
    explicit TCustomControl(TComponent* owner);
    TCanvas* Canvas() const { return canvas_; }
    void PaintTo(TCanvas& canvas);

protected:
    // The look of the control's class (a class of the library's).
    virtual void Paint();
    void PaintWindow(TCanvas& canvas) override { PaintTo(canvas); }

private:
    TCanvas* canvas_ = nullptr;
};

// The control that owns a window of the library; null for others.
WCL_API TWinControl* FindControl(HWND window);
// The form a control lies in (walking up the parents); null when none.
WCL_API TCustomForm* GetParentForm(const TControl* control);
// As GetParentForm; raises EInvalidOperation "Control '%s' has no parent window".
WCL_API TCustomForm& ValidParentForm(const TControl* control);
// The shift state of key messages: Shift, Ctrl and Alt as the keys are now.
WCL_API TShiftState KeyDataToShiftState();
// Shift, Ctrl, Alt and the mouse buttons as they are now.
WCL_API TShiftState KeyboardStateToShiftState();
// The shift state of a mouse message's key flags (plus Alt as it is now).
WCL_API TShiftState KeysToShiftState(WPARAM keys);
WCL_API TControl* GetCaptureControl();

}  // namespace wcl
