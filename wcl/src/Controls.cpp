/*
 * Registers runtime type information for the control enumerations, sets, events and integer kinds.
 * It also keeps the process-wide mouse-capture state and hooks the window system's destroy and
 * scroll-bar callbacks. It implements the base control classes: TControlFont and TSizeConstraints
 * report each change to the TControl they belong to, and TControl applies bounds, alignment,
 * parent-inherited properties and mouse input through its virtual WndProc. TWinControl adds a
 * window handle created on first demand, a child list with its own tab order, anchoring and
 * alignment of children, painting of graphic children onto its canvas, and key routing through the
 * parent form. Setters generally check a range, store the value, then Perform a CM_ message, so
 * that overrides of the matching *Changed method react and windowed parents pass the change down
 * to their children with NotifyControls.
 */
#include <wcl/Controls.h>

#include <algorithm>
#include <cstdint>

#include <wcl/Bitmap.h>
#include <wcl/ClassBuilder.h>
#include <wcl/Exception.h>
#include <wcl/Forms.h>
#include <wcl/Graphics.h>
#include <wcl/Menus.h>
#include <wcl/Painting.h>
#include <wcl/ScrollBars.h>
#include <wcl/SysUtils.h>

#include "ControlLooks.h"
#include "RangeCheck.h"

namespace wcl {

// ---- types

template <>
const TTypeInfo& TypeInfo<TAlign>() {
    // Built once on the first call, as a function-local static, and shared by every later caller;
    // each TypeInfo specialisation below follows the same pattern.
    static const TTypeInfo t =
        TTypeInfo::Enumeration("TAlign", {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"});
    return t;
}
template <>
const TTypeInfo& TypeInfo<TAnchorKind>() {
    static const TTypeInfo t = TTypeInfo::Enumeration("TAnchorKind", {"akLeft", "akTop", "akRight", "akBottom"});
    return t;
}
template <>
const TTypeInfo& TypeInfo<TAnchors>() {
    // A set type is described by the enumeration of its members, so the anchor names come from the
    // TAnchorKind entry above.
    static const TTypeInfo t = TTypeInfo::Set("TAnchors", TypeInfo<TAnchorKind>());
    return t;
}
template <>
const TTypeInfo& TypeInfo<TMouseButton>() {
    static const TTypeInfo t = TTypeInfo::Enumeration("TMouseButton", {"mbLeft", "mbRight", "mbMiddle"});
    return t;
}
template <>
const TTypeInfo& TypeInfo<THelpType>() {
    static const TTypeInfo t = TTypeInfo::Enumeration("THelpType", {"htKeyword", "htContext"});
    return t;
}
template <>
const TTypeInfo& TypeInfo<TFormBorderStyle>() {
    static const TTypeInfo t = TTypeInfo::Enumeration(
        "TFormBorderStyle", {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"});
    return t;
}
const TTypeInfo& BorderStyleTypeInfo() {
    // Covers only bsNone through bsSingle of the form border styles, so a control's border style
    // uses the same names and values as a form's but a narrower range.
    static const TTypeInfo t = TTypeInfo::Subrange("TBorderStyle", TypeInfo<TFormBorderStyle>(), bsNone, bsSingle);
    return t;
}
template <>
const TTypeInfo& TypeInfo<TAlignment>() {
    static const TTypeInfo t = TTypeInfo::Enumeration("TAlignment", {"taLeftJustify", "taRightJustify", "taCenter"});
    return t;
}
template <>
const TTypeInfo& TypeInfo<TScrollStyle>() {
    static const TTypeInfo t =
        TTypeInfo::Enumeration("TScrollStyle", {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"});
    return t;
}
template <>
const TTypeInfo& TypeInfo<TFontStyle>() {
    static const TTypeInfo t =
        TTypeInfo::Enumeration("TFontStyle", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"});
    return t;
}
template <>
const TTypeInfo& TypeInfo<TFontStyles>() {
    static const TTypeInfo t = TTypeInfo::Set("TFontStyles", TypeInfo<TFontStyle>());
    return t;
}
template <>
const TTypeInfo& TypeInfo<TFontPitch>() {
    static const TTypeInfo t = TTypeInfo::Enumeration("TFontPitch", {"fpDefault", "fpVariable", "fpFixed"});
    return t;
}
template <>
const TTypeInfo& TypeInfo<TMouseEvent>() {
    // Event types carry only a name; they have no values to list.
    static const TTypeInfo t = TTypeInfo::Method("TMouseEvent");
    return t;
}
template <>
const TTypeInfo& TypeInfo<TMouseMoveEvent>() {
    static const TTypeInfo t = TTypeInfo::Method("TMouseMoveEvent");
    return t;
}
template <>
const TTypeInfo& TypeInfo<TKeyEvent>() {
    static const TTypeInfo t = TTypeInfo::Method("TKeyEvent");
    return t;
}
template <>
const TTypeInfo& TypeInfo<TKeyPressEvent>() {
    static const TTypeInfo t = TTypeInfo::Method("TKeyPressEvent");
    return t;
}
template <>
const TTypeInfo& TypeInfo<TMouseWheelUpDownEvent>() {
    static const TTypeInfo t = TTypeInfo::Method("TMouseWheelUpDownEvent");
    return t;
}

template <>
const TTypeInfo& TypeInfo<TCloseQueryEvent>() {
    static const TTypeInfo t = TTypeInfo::Method("TCloseQueryEvent");
    return t;
}

template <>
const TTypeInfo& TypeInfo<TMouseWheelEvent>() {
    static const TTypeInfo t = TTypeInfo::Method("TMouseWheelEvent");
    return t;
}
template <>
const TTypeInfo& TypeInfo<TDragDropEvent>() {
    static const TTypeInfo t = TTypeInfo::Method("TDragDropEvent");
    return t;
}
template <>
const TTypeInfo& TypeInfo<TDragOverEvent>() {
    static const TTypeInfo t = TTypeInfo::Method("TDragOverEvent");
    return t;
}
template <>
const TTypeInfo& TypeInfo<TStartDragEvent>() {
    static const TTypeInfo t = TTypeInfo::Method("TStartDragEvent");
    return t;
}
template <>
const TTypeInfo& TypeInfo<TBiDiMode>() {
    static const TTypeInfo t = TTypeInfo::Enumeration(
        "TBiDiMode", {"bdLeftToRight", "bdRightToLeft", "bdRightToLeftNoAlign", "bdRightToLeftReadingOnly"});
    return t;
}
template <>
const TTypeInfo& TypeInfo<TDragKind>() {
    static const TTypeInfo t = TTypeInfo::Enumeration("TDragKind", {"dkDrag", "dkDock"});
    return t;
}
template <>
const TTypeInfo& TypeInfo<TDragMode>() {
    static const TTypeInfo t = TTypeInfo::Enumeration("TDragMode", {"dmManual", "dmAutomatic"});
    return t;
}
template <>
const TTypeInfo& TypeInfo<TImeMode>() {
    static const TTypeInfo t = TTypeInfo::Enumeration(
        "TImeMode", {"imDisable", "imClose", "imOpen", "imDontCare", "imSAlpha", "imAlpha", "imHira", "imSKata",
                     "imKata", "imChinese", "imSHanguel", "imHanguel"});
    return t;
}

const TTypeInfo& ColorTypeInfo() {
    // Copies every name and value pair from ColorIdents into a full 32-bit ordinal, so a color is
    // any int32 and only some of them have a name.
    static const TTypeInfo t = [] {
        std::vector<std::pair<std::string, std::int64_t>> idents;
        for (const TColorIdent& ident : ColorIdents()) idents.emplace_back(ident.Name, ident.Color);
        return TTypeInfo::Ordinal(tkInteger, "TColor", INT32_MIN, INT32_MAX).WithIdents(std::move(idents));
    }();
    return t;
}

const TTypeInfo& CursorTypeInfo() {
    // A 16-bit range; "crSize" and "crSizeAll" are two names for one value.
    static const TTypeInfo t =
        TTypeInfo::Ordinal(tkInteger, "TCursor", -32768, 32767)
            .WithIdents({{"crDefault", crDefault},   {"crNone", crNone},         {"crArrow", crArrow},
                         {"crCross", crCross},       {"crIBeam", crIBeam},       {"crSizeNESW", crSizeNESW},
                         {"crSizeNS", crSizeNS},     {"crSizeNWSE", crSizeNWSE}, {"crSizeWE", crSizeWE},
                         {"crUpArrow", crUpArrow},   {"crHourGlass", crHourGlass}, {"crDrag", crDrag},
                         {"crNoDrop", crNoDrop},     {"crHSplit", crHSplit},     {"crVSplit", crVSplit},
                         {"crMultiDrag", crMultiDrag}, {"crSQLWait", crSQLWait}, {"crNo", crNo},
                         {"crAppStart", crAppStart}, {"crHelp", crHelp},         {"crHandPoint", crHandPoint},
                         {"crSizeAll", crSizeAll},   {"crSize", crSizeAll}});
    return t;
}

const TTypeInfo& ModalResultTypeInfo() {
    static const TTypeInfo t = TTypeInfo::Ordinal(tkInteger, "TModalResult", INT32_MIN, INT32_MAX)
                                   .WithIdents({{"mrNone", mrNone},
                                                {"mrOk", mrOk},
                                                {"mrCancel", mrCancel},
                                                {"mrAbort", mrAbort},
                                                {"mrRetry", mrRetry},
                                                {"mrIgnore", mrIgnore},
                                                {"mrYes", mrYes},
                                                {"mrNo", mrNo},
                                                {"mrAll", mrAll},
                                                {"mrNoToAll", mrNoToAll},
                                                {"mrYesToAll", mrYesToAll}});
    return t;
}

const TTypeInfo& TabOrderTypeInfo() {
    // The lower end is -1 because TabOrder reports -1 for a control that is not in its parent's
    // tab list.
    static const TTypeInfo t = TTypeInfo::Ordinal(tkInteger, "TTabOrder", -1, 32767);
    return t;
}

const TTypeInfo& FontCharsetTypeInfo() {
    // One byte of charset, with names for a few common values.
    static const TTypeInfo t =
        TTypeInfo::Ordinal(tkInteger, "TFontCharset", 0, 255)
            .WithIdents({{"ANSI_CHARSET", ANSI_CHARSET}, {"DEFAULT_CHARSET", DEFAULT_CHARSET},
                         {"SYMBOL_CHARSET", SYMBOL_CHARSET}, {"SHIFTJIS_CHARSET", SHIFTJIS_CHARSET},
                         {"EASTEUROPE_CHARSET", EASTEUROPE_CHARSET}, {"OEM_CHARSET", OEM_CHARSET}});
    return t;
}

// ---- process-wide control state

namespace {

// The control that last took the mouse through SetMouseCapture. It may be a graphic control whose
// parent's window holds the capture. GetCaptureControl believes it only while that window still
// has the capture, and it is cleared on release and when the control is destroyed.
TControl* captureControl = nullptr;

// The window system's side of the per-window state: a window that ends
// drops its painting, scroll bars and caret; a scroll bar that appears or
// vanishes reshapes the window's client area (for the library's controls
// through their own frame, for other windows by the bars alone).
void ScrollBarsChanged(void* window) {
    // A window that is already gone has no client area left to reshape.
    if (!IsWindow(window)) return;
    // A library control recomputes its insets with its own frame added to the bars.
    if (TWinControl* control = FindControl(window)) {
        control->UpdateNonClientArea();
        return;
    }
    // A window of any other kind has no frame known here, so its insets are the bar space on the
    // right and the bottom alone.
    TScrollBarSpace bars = ScrollBarSpace(window);
    SetNonClientInsets(window, {0, 0, bars.cx, bars.cy});
}

// A namespace-scope initialiser, so the destroy hook and the scroll-bar handler are registered
// once, during static initialisation of this file; the bool exists only to make the lambda run.
const bool windowGraphicsConnected = [] {
    AddWindowDestroyHook([](HWND window) { ReleaseWindowGraphics(window); });
    SetScrollBarsChangedHandler(ScrollBarsChanged);
    return true;
}();

}  // namespace

// Maps a window handle back to the control that owns it, by way of FindWindowOwner, and casts the
// result to TWinControl.
TWinControl* FindControl(HWND window) { return static_cast<TWinControl*>(FindWindowOwner(window)); }

// Climbs to the topmost ancestor and returns it only if it is a form. A control inside a panel
// that is not yet on a form gives nullptr, and so does a null control.
TCustomForm* GetParentForm(const TControl* control) {
    if (!control) return nullptr;
    while (control->Parent()) control = control->Parent();
    // const_cast is needed because the walk keeps a pointer to const while the caller receives a
    // mutable form.
    return dynamic_cast<TCustomForm*>(const_cast<TControl*>(control));
}

TCustomForm& ValidParentForm(const TControl* control) {
    if (TCustomForm* form = GetParentForm(control)) return *form;
    // A null control is reported with an empty name.
    throw EInvalidOperation(Format("Control '%s' has no parent window", {control ? control->Name() : ""}));
}

// GetKeyState's high bit, which makes the value negative, means the key was down when the current
// message was posted; only Shift, Ctrl and Alt are read here.
TShiftState KeyDataToShiftState() {
    TShiftState shift;
    if (GetKeyState(VK_SHIFT) < 0) shift.Include(ssShift);
    if (GetKeyState(VK_CONTROL) < 0) shift.Include(ssCtrl);
    if (GetKeyState(VK_MENU) < 0) shift.Include(ssAlt);
    return shift;
}

// Adds the three mouse buttons to the modifier keys, for callers that have no mouse message to
// read them from.
TShiftState KeyboardStateToShiftState() {
    TShiftState shift = KeyDataToShiftState();
    if (GetKeyState(VK_LBUTTON) < 0) shift.Include(ssLeft);
    if (GetKeyState(VK_RBUTTON) < 0) shift.Include(ssRight);
    if (GetKeyState(VK_MBUTTON) < 0) shift.Include(ssMiddle);
    return shift;
}

// Takes the modifiers and buttons from the MK_ flags of a mouse message's wParam; Alt has no MK_
// flag, so it is read from the key state instead.
TShiftState KeysToShiftState(WPARAM keys) {
    TShiftState shift;
    if (keys & MK_SHIFT) shift.Include(ssShift);
    if (keys & MK_CONTROL) shift.Include(ssCtrl);
    if (keys & MK_LBUTTON) shift.Include(ssLeft);
    if (keys & MK_RBUTTON) shift.Include(ssRight);
    if (keys & MK_MBUTTON) shift.Include(ssMiddle);
    if (GetKeyState(VK_MENU) < 0) shift.Include(ssAlt);
    return shift;
}

// With no capture window there is no capture control. Example: a graphic button on a panel calls
// SetMouseCapture, so captureControl is the button and the capture window is the panel's; the
// check below matches the panel's handle and returns the button rather than the panel.
TControl* GetCaptureControl() {
    HWND capture = GetCapture();
    if (!capture) return nullptr;
    if (captureControl) {
        const TWinControl* window = dynamic_cast<const TWinControl*>(captureControl);
        if (!window) window = captureControl->Parent();
        // HandleAllocated is tested before Handle(), so Handle() cannot create a window here; the
        // const_cast exists only because Handle() is non-const.
        if (window && window->HandleAllocated() && const_cast<TWinControl*>(window)->Handle() == capture)
            return captureControl;
    }
    // Otherwise the answer is the control that owns the capture window, or nullptr for a window
    // the library does not own.
    return FindControl(capture);
}

// ---- TControlFont

namespace {

// A font no taller than the tallest control: every sum of a font's height
// with positions and sizes stays in range.
constexpr std::int32_t kMostFontHeight = MaxControlSide;
// Converts the pixel limit to points at 72 points per inch, truncating. If ScreenPixelsPerInch
// were 96, a limit of 960 pixels would give 720 points.
constexpr std::int32_t kMostFontPoints = kMostFontHeight * 72 / ScreenPixelsPerInch;

const TPropValues& FontHeights() {
    // Symmetric, so a negative height is accepted within the same magnitude as a positive one.
    static const TPropValues values = TPropValues::Range(-kMostFontHeight, kMostFontHeight);
    return values;
}

const TPropValues& FontSizes() {
    static const TPropValues values = TPropValues::Range(-kMostFontPoints, kMostFontPoints);
    return values;
}

// A bound is a size a control can have; 0 stands for none.
const TPropValues& ConstraintSizes() {
    // Zero is inside the range because a zero bound switches that bound off (see Constrain).
    static const TPropValues values = TPropValues::Range(0, MaxControlSide);
    return values;
}

}  // namespace

// Published under the name "TFont", with TPersistent as its base. Height and Size carry range
// value sets, while Charset and Color use the integer type infos that attach names to values.
const TClassInfo& TControlFont::StaticClassInfo() {
    static const TClassInfo info(
        TClassDef<TControlFont>("TFont", TPersistent::StaticClassInfo())
            .Property("Charset", &TControlFont::Charset, &TControlFont::SetCharset, &FontCharsetTypeInfo())
            .Property("Color", &TControlFont::Color, &TControlFont::SetColor, &ColorTypeInfo())
            .Property("Height", &TControlFont::Height, &TControlFont::SetHeight)
            .Takes(FontHeights())
            .Property("Name", &TControlFont::Name, &TControlFont::SetName)
            .Property("Pitch", &TControlFont::Pitch, &TControlFont::SetPitch)
            .Property("Size", &TControlFont::Size, &TControlFont::SetSize)
            .Takes(FontSizes())
            .Property("Style", &TControlFont::Style, &TControlFont::SetStyle));
    return info;
}
WCL_CLASS_INFO_OF(TControlFont)

TControlFont::TControlFont(TControl* control) : control_(control) {}

// Data equal to the current data returns at once, so listeners get no change notice for it. Only
// the height needs a range check; it is checked before anything is stored, so a rejected font
// leaves the old data untouched.
void TControlFont::SetData(const TFontData& data) {
    if (data_ == data) return;
    // Whole font data meets the check of the height it holds (its style
    // holds no bit beyond the styles).
    CheckPropValue("Font height", data.Height, FontHeights());
    data_ = data;
    Changed();
}

// Like every single-field setter below, an equal value is a no-op and any other value fires
// Changed once.
void TControlFont::SetName(const std::string& name) {
    if (data_.Name == name) return;
    data_.Name = name;
    Changed();
}

void TControlFont::SetHeight(std::int32_t height) {
    if (data_.Height == height) return;
    CheckPropValue("Font height", height, FontHeights());
    data_.Height = height;
    Changed();
}

// The points are checked first, then converted on a copy and passed through SetData. The resulting
// height is checked again there, and a size that gives the current height fires no change.
void TControlFont::SetSize(std::int32_t points) {
    // The size is kept as a height in pixels.
    CheckPropValue("Font size", points, FontSizes());
    TFontData data = data_;
    data.SetSize(points);
    SetData(data);
}

void TControlFont::SetColor(TColor color) {
    if (data_.Color == color) return;
    data_.Color = color;
    Changed();
}

void TControlFont::SetStyle(TFontStyles style) {
    if (data_.Style == style) return;
    data_.Style = style;
    Changed();
}

void TControlFont::SetPitch(TFontPitch pitch) {
    if (data_.Pitch == pitch) return;
    data_.Pitch = pitch;
    Changed();
}

void TControlFont::SetCharset(TFontCharset charset) {
    if (data_.Charset == charset) return;
    data_.Charset = charset;
    Changed();
}

// Another font's data is taken in one step, giving one change notice rather than one per field;
// any other source falls back to the base Assign.
void TControlFont::Assign(const TPersistent& source) {
    if (auto* font = dynamic_cast<const TControlFont*>(&source)) {
        SetData(font->data_);
        return;
    }
    TPersistent::Assign(source);
}

// OnChange listeners run first, then the owning control, which clears ParentFont unless it is
// copying its parent's font. A font with a null control_ only tells its listeners.
void TControlFont::Changed() {
    OnChange(this);
    if (control_) control_->FontObjectChanged();
}

// ---- TSizeConstraints

const TClassInfo& TSizeConstraints::StaticClassInfo() {
    static const TClassInfo info(
        TClassDef<TSizeConstraints>("TSizeConstraints", TPersistent::StaticClassInfo())
            .Property("MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight)
            .Takes(ConstraintSizes())
            .Property("MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth)
            .Takes(ConstraintSizes())
            .Property("MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight)
            .Takes(ConstraintSizes())
            .Property("MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth)
            .Takes(ConstraintSizes()));
    return info;
}
WCL_CLASS_INFO_OF(TSizeConstraints)

TSizeConstraints::TSizeConstraints(TControl* control) : control_(control) {}

namespace {

// Prefixes the property name, so that range errors name "Constraints.MinWidth" and not just
// "MinWidth".
void CheckConstraint(const char* name, int value) {
    CheckPropValue(std::string("Constraints.") + name, value, ConstraintSizes());
}

}  // namespace

// The arguments to Change go in the order min width, min height, max width, max height. A non-zero
// maximum below the current minimum pulls the minimum down with it: with MinHeight 50, setting
// MaxHeight 30 gives 30 and 30. A maximum of 0 means no bound and leaves the minimum alone.
void TSizeConstraints::SetMaxHeight(int value) {
    if (value == maxHeight_) return;
    CheckConstraint("MaxHeight", value);
    Change("MaxHeight", value, minWidth_, value > 0 && value < minHeight_ ? value : minHeight_, maxWidth_, value);
}

void TSizeConstraints::SetMaxWidth(int value) {
    if (value == maxWidth_) return;
    CheckConstraint("MaxWidth", value);
    // Same rule across: MinWidth 80 with MaxWidth set to 60 gives a MinWidth of 60.
    Change("MaxWidth", value, value > 0 && value < minWidth_ ? value : minWidth_, minHeight_, value, maxHeight_);
}

void TSizeConstraints::SetMinHeight(int value) {
    if (value == minHeight_) return;
    CheckConstraint("MinHeight", value);
    // A minimum above a non-zero maximum pushes the maximum up: with MaxHeight 40, setting
    // MinHeight 60 makes both 60.
    Change("MinHeight", value, minWidth_, value, maxWidth_, maxHeight_ > 0 && value > maxHeight_ ? value : maxHeight_);
}

void TSizeConstraints::SetMinWidth(int value) {
    if (value == minWidth_) return;
    CheckConstraint("MinWidth", value);
    // Same rule across for the width pair; a MaxWidth of 0 stays 0.
    Change("MinWidth", value, value, minHeight_, maxWidth_ > 0 && value > maxWidth_ ? value : maxWidth_, maxHeight_);
}

// All four bounds are stored first and then the control is re-fitted. If the control rejects the
// size the bounds force on it, all four are put back, so a failed setter changes nothing. Only
// EInvalidOperation is reworded to name the bound; other exceptions pass through unchanged after
// the same restore.
void TSizeConstraints::Change(const char* name, int value, int minWidth, int minHeight, int maxWidth,
                              int maxHeight) {
    // The saved values keep the order min width, min height, max width, max height, which the
    // restore below relies on.
    const int old[4] = {minWidth_, minHeight_, maxWidth_, maxHeight_};
    minWidth_ = minWidth;
    minHeight_ = minHeight;
    maxWidth_ = maxWidth;
    maxHeight_ = maxHeight;
    auto restore = [&] {
        minWidth_ = old[0];
        minHeight_ = old[1];
        maxWidth_ = old[2];
        maxHeight_ = old[3];
    };
    try {
        Changed();
    } catch (const EInvalidOperation& e) {
        restore();
        // The control refused the size the bound gives it; say which bound.
        throw EInvalidOperation(Format("Constraints.%s %d cannot be applied: %s", {name, value, e.Message()}));
    } catch (...) {
        restore();
        throw;
    }
}

// Copies the four bounds as they are, without the min and max reconciling of the setters, and then
// re-fits the control once.
void TSizeConstraints::Assign(const TPersistent& source) {
    if (auto* c = dynamic_cast<const TSizeConstraints*>(&source)) {
        minWidth_ = c->minWidth_;
        minHeight_ = c->minHeight_;
        maxWidth_ = c->maxWidth_;
        maxHeight_ = c->maxHeight_;
        Changed();
        return;
    }
    TPersistent::Assign(source);
}

// A bound of 0 is skipped. Minimums are applied before maximums, so if a minimum ever exceeded its
// maximum the maximum would win. Example: MinWidth 100 and a width of 80 gives 100.
void TSizeConstraints::Constrain(int& width, int& height) const {
    if (minWidth_ > 0 && width < minWidth_) width = minWidth_;
    if (maxWidth_ > 0 && width > maxWidth_) width = maxWidth_;
    if (minHeight_ > 0 && height < minHeight_) height = minHeight_;
    if (maxHeight_ > 0 && height > maxHeight_) height = maxHeight_;
}

// Re-runs SetBounds with the current bounds so that Constrain clamps them. It is skipped while
// loading, so a layout can set the size and the bounds in any order, and it does nothing without a
// control.
void TSizeConstraints::Changed() {
    if (control_ && !control_->ComponentState().Contains(csLoading))
        control_->SetBounds(control_->Left(), control_->Top(), control_->Width(), control_->Height());
}

// ---- TControl

const TClassInfo& TControl::StaticClassInfo() {
    // TControl publishes what every control has; the rest it declares for the
    // classes that publish them.
    static const TClassInfo info(
        TClassDef<TControl>("TControl", TComponent::StaticClassInfo())
            .Property("Left", &TControl::Left, &TControl::SetLeft)
            .Property("Top", &TControl::Top, &TControl::SetTop)
            .Property("Width", &TControl::Width, &TControl::SetWidth)
            .Property("Height", &TControl::Height, &TControl::SetHeight)
            .Property("Cursor", &TControl::Cursor, &TControl::SetCursor, &CursorTypeInfo())
            .Property("Hint", &TControl::Hint, &TControl::SetHint)
            .Property("HelpType", &TControl::HelpType, &TControl::SetHelpType)
            .Property("HelpKeyword", &TControl::HelpKeyword, &TControl::SetHelpKeyword)
            .Property("HelpContext", &TControl::HelpContext, &TControl::SetHelpContext)
            .Declare("Align", &TControl::Align, &TControl::SetAlign)
            .Declare("Anchors", &TControl::Anchors, &TControl::SetAnchors)
            .Declare("AutoSize", &TControl::AutoSize, &TControl::SetAutoSize)
            .Declare("BiDiMode", &TControl::BiDiMode, &TControl::SetBiDiMode)
            .Declare("Caption", &TControl::Caption, &TControl::SetCaption)
            .Declare("ClientHeight", &TControl::ClientHeight, &TControl::SetClientHeight)
            .Declare("ClientWidth", &TControl::ClientWidth, &TControl::SetClientWidth)
            .Declare("Color", &TControl::Color, &TControl::SetColor, &ColorTypeInfo())
            .Declare("Constraints", &TControl::Constraints, &TControl::SetConstraints)
            .Declare("DragCursor", &TControl::DragCursor, &TControl::SetDragCursor, &CursorTypeInfo())
            .Declare("DragKind", &TControl::DragKind, &TControl::SetDragKind)
            .Declare("DragMode", &TControl::DragMode, &TControl::SetDragMode)
            .Declare("Enabled", &TControl::Enabled, &TControl::SetEnabled)
            .Declare("Font", &TControl::Font, &TControl::SetFont)
            .Declare("ParentBiDiMode", &TControl::ParentBiDiMode, &TControl::SetParentBiDiMode)
            .Declare("ParentColor", &TControl::ParentColor, &TControl::SetParentColor)
            .Declare("ParentFont", &TControl::ParentFont, &TControl::SetParentFont)
            .Declare("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint)
            .Declare("PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu)
            .Declare("ShowHint", &TControl::ShowHint, &TControl::SetShowHint)
            .Declare("Text", &TControl::Text, &TControl::SetText)
            .Declare("Visible", &TControl::Visible, &TControl::SetVisible)
            .DeclareEvent("OnClick", &TControl::OnClick)
            .DeclareEvent("OnDblClick", &TControl::OnDblClick)
            .DeclareEvent("OnDragDrop", &TControl::OnDragDrop)
            .DeclareEvent("OnDragOver", &TControl::OnDragOver)
            .DeclareEvent("OnEndDock", &TControl::OnEndDock)
            .DeclareEvent("OnEndDrag", &TControl::OnEndDrag)
            .DeclareEvent("OnMouseDown", &TControl::OnMouseDown)
            .DeclareEvent("OnMouseMove", &TControl::OnMouseMove)
            .DeclareEvent("OnMouseUp", &TControl::OnMouseUp)
            .DeclareEvent("OnMouseWheel", &TControl::OnMouseWheel)
            .DeclareEvent("OnMouseWheelDown", &TControl::OnMouseWheelDown)
            .DeclareEvent("OnMouseWheelUp", &TControl::OnMouseWheelUp)
            .DeclareEvent("OnResize", &TControl::OnResize)
            .DeclareEvent("OnStartDock", &TControl::OnStartDock)
            .DeclareEvent("OnStartDrag", &TControl::OnStartDrag));
    return info;
}
WCL_CLASS_INFO_OF(TControl)

TControl::TControl(TComponent* owner)
    : TComponent(owner),
      font_(std::make_unique<TControlFont>(this)),
      constraints_(std::make_unique<TSizeConstraints>(this)) {}

// Drops the capture if this control holds it, so that captureControl never points at a destroyed
// control, then leaves the parent's lists.
TControl::~TControl() {
    Destroying();
    if (captureControl == this) {
        captureControl = nullptr;
        ReleaseCapture();
    }
    if (parent_) parent_->RemoveControl(*this);
}

// parent_ itself is set by InsertControl and RemoveControl, not here. The control leaves the old
// parent before it joins the new one, and a null parent only detaches it. Only the direct case of
// being its own parent is rejected here.
void TControl::SetParent(TWinControl* parent) {
    if (parent_ == parent) return;
    if (parent == this) throw EInvalidOperation("A control cannot have itself as its parent");
    if (parent_) parent_->RemoveControl(*this);
    if (parent) parent->InsertControl(*this);
}

void TControl::SetAnchors(TAnchors anchors) {
    // The raw bits are checked against the set's members before they are stored; changing anchors
    // moves nothing until the parent's client size next changes.
    CheckSetValue("Anchors", static_cast<std::int64_t>(anchors.Bits()), TypeInfo<TAnchors>());
    anchors_ = anchors;
}

// Constraints are applied before the range checks, so a width below MinWidth is raised rather than
// rejected. The position must lie within ±MaxControlPosition. Each side must lie within
// 0..MaxControlSide and the area within MaxControlPixels; the product is taken in 64 bits so that
// two large sides cannot overflow int.
void TControl::SetBounds(int left, int top, int width, int height) {
    constraints_->Constrain(width, height);
    if (left < -MaxControlPosition || left > MaxControlPosition || top < -MaxControlPosition ||
        top > MaxControlPosition)
        throw EInvalidOperation(Format("Control position %d, %d is out of range (allowed: -%d..%d)",
                                       {left, top, MaxControlPosition, MaxControlPosition}));
    if (width < 0 || width > MaxControlSide || height < 0 || height > MaxControlSide ||
        std::int64_t{width} * height > MaxControlPixels)
        throw EInvalidOperation(
            Format("Control size %d x %d is out of range (allowed: 0..%d a side and %d pixels in all)",
                   {width, height, MaxControlSide, MaxControlPixels}));
    // Identical bounds after constraining are a no-op, so re-fitting an unchanged control costs no
    // repaint or realign.
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    bool sizeChanged = width != width_ || height != height_;
    // Invalidated while the old bounds are still stored, so the area the control leaves is
    // repainted; BoundsChanged then invalidates the new area.
    Invalidate();
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    BoundsChanged(sizeChanged);
}

// Realigns siblings only when this control is aligned (see RequestAlign). OnResize fires only for
// a change of size, not for a move, and never while loading.
void TControl::BoundsChanged(bool sizeChanged) {
    Invalidate();
    RequestAlign();
    if (sizeChanged && !ComponentState().Contains(csLoading)) Resize();
}

// A control without a window has no frame, so its client area is its whole size at origin 0,0.
TRect TControl::ClientRect() const { return {0, 0, width_, height_}; }

// A window's picture is a bitmap of its size.
static_assert(MaxControlSide == TBitmap::MaxSide && MaxControlPixels == TBitmap::MaxPixels);

// Both client setters share one routine; the flag picks the axis.
void TControl::SetClientWidth(int value) { SetClientSize(true, value); }

void TControl::SetClientHeight(int value) { SetClientSize(false, value); }

// Example: with a height of 1000 and a pixel limit of 4,000,000, the outer width may be at most
// 4000 (if the side limit is higher). With a 4-pixel frame, ClientWidth may then be at most 3996.
// The new outer size is the value plus the frame.
void TControl::SetClientSize(bool horizontal, int value) {
    // The frame comes from the bounds, not from the client size: a client
    // size too small to show (read as 0) says nothing of the frame.
    const TSize frame = NonClientSize();
    const int around = horizontal ? frame.cx : frame.cy;
    const int across = horizontal ? height_ : width_;
    std::int64_t most = MaxControlSide;
    // A zero or negative other side sets no area limit, so only the side limit applies.
    if (across > 0) most = std::min<std::int64_t>(most, MaxControlPixels / across);
    // A frame larger than the limit leaves 0 as the only allowed client size rather than a
    // negative range.
    most = std::max<std::int64_t>(most - around, 0);
    CheckRange(horizontal ? "ClientWidth" : "ClientHeight", value, 0, most);
    if (horizontal)
        SetWidth(value + around);
    else
        SetHeight(value + around);
}

// Sums positions up the parent chain in 64 bits, because many nested offsets, each as large as
// MaxControlPosition, can pass the int range. A root control's own position is its screen
// position. The TWinControl override adds each windowed ancestor's frame as the recursion passes
// through it.
TPoint64 TControl::ClientOrigin64() const {
    if (!parent_) return {left_, top_};
    TPoint64 origin = parent_->ClientOrigin64();
    return {origin.X + left_, origin.Y + top_};
}

TPoint TControl::ClientToScreen(TPoint p) const {
    TPoint64 origin = ClientOrigin64();
    // The 64-bit sum is brought back to a TPoint by SaturatePoint.
    return SaturatePoint({origin.X + p.X, origin.Y + p.Y});
}

TPoint TControl::ScreenToClient(TPoint p) const {
    TPoint64 origin = ClientOrigin64();
    return SaturatePoint({p.X - origin.X, p.Y - origin.Y});
}

// Any change of Align resets the anchors to left and top and updates the parent's list of aligned
// children. A realign is needed both into and out of alNone, so that the siblings take back or
// give up the space.
void TControl::SetAlign(TAlign align) {
    if (align_ == align) return;
    TAlign old = align_;
    align_ = align;
    anchors_ = {akLeft, akTop};
    if (parent_) parent_->NoteAlignedChild(*this);
    if (old != alNone || align != alNone) RequestAlign();
}

// Only the values are copied; the control keeps its own constraints object, and a null argument is
// ignored.
void TControl::SetConstraints(TSizeConstraints* value) {
    if (value) constraints_->Assign(*value);
}

// Only aligned controls affect their siblings' layout, so only they ask the parent to realign.
void TControl::RequestAlign() {
    if (parent_ && align_ != alNone) parent_->Realign();
}

// The parent's aligned list is updated before the change is announced, so any realign that follows
// already sees the control's new visibility.
void TControl::SetVisible(bool visible) {
    if (visible_ == visible) return;
    visible_ = visible;
    if (parent_) parent_->NoteAlignedChild(*this);
    Perform(CM_VISIBLECHANGED, visible ? 1 : 0, 0);
    if (parent_ && align_ != alNone) parent_->Realign();
}

// Shows every ancestor first, recursively up to the root, so the control ends up on screen and not
// merely marked visible.
void TControl::Show() {
    if (parent_) parent_->Show();
    SetVisible(true);
}

void TControl::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    Perform(CM_ENABLEDCHANGED);
}

void TControl::SetText(const std::string& text) {
    // Compares with GetText rather than text_, so the setter works against whatever text the
    // control reports.
    if (GetText() == text) return;
    text_ = text;
    Perform(CM_TEXTCHANGED);
}

// Copies the font's data into the control's own font; ownership of the argument stays with the
// caller, and null is ignored.
void TControl::SetFont(TControlFont* font) {
    if (font) font_->Assign(*font);
}

// A direct edit of the font turns ParentFont off, except while ParentFontChanged is copying the
// parent's font. CM_FONTCHANGED then reaches FontChanged, where a windowed control passes the
// change on to its children.
void TControl::FontObjectChanged() {
    if (!copyingParentFont_) parentFont_ = false;
    Perform(CM_FONTCHANGED);
}

void TControl::SetParentFont(bool value) {
    if (parentFont_ == value) return;
    parentFont_ = value;
    // While reading a layout the copy is left to Loaded, which runs it once the control is
    // complete.
    if (parent_ && !ComponentState().Contains(csReading)) ParentFontChanged();
}

// The guard flag is set around the copy so that the resulting FontObjectChanged keeps parentFont_
// true. It is also reset on failure, so that later direct edits clear the flag again.
void TControl::ParentFontChanged() {
    if (!parentFont_ || !parent_) return;
    copyingParentFont_ = true;
    try {
        font_->SetData(parent_->Font()->Data());
    } catch (...) {
        copyingParentFont_ = false;
        throw;
    }
    copyingParentFont_ = false;
}

// An explicit color detaches the control from its parent's color; ParentColorChanged restores the
// flag after using this setter.
void TControl::SetColor(TColor color) {
    if (color_ == color) return;
    color_ = color;
    parentColor_ = false;
    Perform(CM_COLORCHANGED);
}

void TControl::SetParentColor(bool value) {
    if (parentColor_ == value) return;
    parentColor_ = value;
    if (parent_ && !ComponentState().Contains(csReading)) ParentColorChanged();
}

void TControl::ParentColorChanged() {
    if (!parentColor_ || !parent_) return;
    SetColor(parent_->Color());
    parentColor_ = true;
}

// An explicit value detaches the control from its parent; no notice is sent to children.
void TControl::SetShowHint(bool value) {
    showHint_ = value;
    parentShowHint_ = false;
}

void TControl::SetParentShowHint(bool value) {
    // Turning parent-following on copies the parent's current value at once; turning it off keeps
    // the current value.
    parentShowHint_ = value;
    if (value && parent_) showHint_ = parent_->ShowHint();
}

// A windowed control tells its children, so that those following their parent pick up the new
// mode; a graphic control has no children.
void TControl::SetBiDiMode(TBiDiMode mode) {
    if (biDiMode_ == mode) return;
    biDiMode_ = mode;
    parentBiDiMode_ = false;
    Invalidate();
    if (auto* window = dynamic_cast<TWinControl*>(this)) window->NotifyControls(CM_PARENTBIDIMODECHANGED);
}

// Turning it off keeps the current mode; turning it on copies the parent's mode and then sets the
// flag again, because SetBiDiMode clears it.
void TControl::SetParentBiDiMode(bool value) {
    if (parentBiDiMode_ == value) return;
    parentBiDiMode_ = value;
    if (value && parent_) {
        SetBiDiMode(parent_->BiDiMode());
        parentBiDiMode_ = true;
    }
}

void TControl::SetCursor(TCursor cursor) {
    if (cursor_ == cursor) return;
    cursor_ = cursor;
    Perform(CM_CURSORCHANGED);
}

// Registers with the menu so that Notification clears the pointer if the menu is freed first, and
// unregisters from the previous menu so it stops telling this control.
void TControl::SetPopupMenu(TPopupMenu* menu) {
    if (popupMenu_ == menu) return;
    if (popupMenu_) popupMenu_->RemoveFreeNotification(*this);
    popupMenu_ = menu;
    if (menu) menu->FreeNotification(*this);
}

void TControl::Notification(TComponent& component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == opRemove && popupMenu_ == &component) popupMenu_ = nullptr;
}

// The rename decision is taken before TComponent::ChangeName, because Name() changes there. The
// owner is checked for loading only when it is a control.
void TControl::ChangeName(std::string_view newName) {
    // A control whose caption is still its name follows a rename, as long as
    // neither it nor its owner is being read from a layout.
    bool changeText = controlStyle_.Contains(csSetCaption) && !ComponentState().Contains(csLoading) &&
                      Name() == GetText() &&
                      (!Owner() || !dynamic_cast<TControl*>(Owner()) || !Owner()->ComponentState().Contains(csLoading));
    TComponent::ChangeName(newName);
    if (changeText) SetText(std::string(newName));
}

// Runs the message synchronously through the virtual WndProc, not through the window system, so it
// works on controls without a window and returns whatever the handlers put in Result.
LRESULT TControl::Perform(UINT message, WPARAM wParam, LPARAM lParam) {
    TMessage m{message, wParam, lParam, 0};
    WndProc(m);
    return m.Result;
}

// A double-click message counts as a double click only with csDoubleClicks; without it the message
// is treated as a plain press. Messages not listed here go to DefaultHandler.
void TControl::WndProc(TMessage& message) {
    switch (message.Msg) {
        case WM_LBUTTONDOWN: HandleMouseDown(message, mbLeft, false); break;
        case WM_RBUTTONDOWN: HandleMouseDown(message, mbRight, false); break;
        case WM_MBUTTONDOWN: HandleMouseDown(message, mbMiddle, false); break;
        case WM_LBUTTONDBLCLK: HandleMouseDown(message, mbLeft, controlStyle_.Contains(csDoubleClicks)); break;
        case WM_RBUTTONDBLCLK: HandleMouseDown(message, mbRight, controlStyle_.Contains(csDoubleClicks)); break;
        case WM_MBUTTONDBLCLK: HandleMouseDown(message, mbMiddle, controlStyle_.Contains(csDoubleClicks)); break;
        case WM_LBUTTONUP: HandleMouseUp(message, mbLeft); break;
        case WM_RBUTTONUP: HandleMouseUp(message, mbRight); break;
        case WM_MBUTTONUP: HandleMouseUp(message, mbMiddle); break;
        case WM_MOUSEMOVE:
            DefaultHandler(message);
            if (!controlStyle_.Contains(csNoStdEvents))
                MouseMove(KeysToShiftState(message.WParam), GetXLParam(message.LParam), GetYLParam(message.LParam));
            break;
        case WM_MOUSEWHEEL: {
            // The high word of wParam is the signed wheel distance and the low word the key flags;
            // the cast to int16 keeps downward turns negative.
            auto delta = static_cast<std::int16_t>(HiWord(message.WParam));
            TPoint pos{GetXLParam(message.LParam), GetYLParam(message.LParam)};
            // Result 1 marks the wheel as used; only an unused wheel falls through to the default
            // handler.
            message.Result = DoMouseWheel(KeysToShiftState(static_cast<WPARAM>(LoWord(message.WParam))), delta, pos) ? 1 : 0;
            if (!message.Result) DefaultHandler(message);
            break;
        }
        case CM_VISIBLECHANGED: VisibleChanged(); break;
        case CM_ENABLEDCHANGED: EnabledChanged(); break;
        case CM_TEXTCHANGED: TextChanged(); break;
        case CM_FONTCHANGED: FontChanged(); break;
        case CM_COLORCHANGED: ColorChanged(); break;
        case CM_PARENTFONTCHANGED: ParentFontChanged(); break;
        case CM_PARENTCOLORCHANGED: ParentColorChanged(); break;
        // Handled like ParentColor: the parent's mode is copied and the flag, which SetBiDiMode
        // clears, is set again.
        case CM_PARENTBIDIMODECHANGED:
            if (parentBiDiMode_ && parent_) {
                SetBiDiMode(parent_->BiDiMode());
                parentBiDiMode_ = true;
            }
            break;
        default: DefaultHandler(message); break;
    }
}

// TControl has no window, so the default handler does nothing at this level.
void TControl::DefaultHandler(TMessage&) {}

// Capture is taken before the events run, so the matching release arrives here even if the mouse
// leaves the control. A left double-click fires DblClick but does not mark csClicked, so the
// release that follows fires no Click. ssDouble is added to the shift state only for a double
// click.
void TControl::HandleMouseDown(TMessage& message, TMouseButton button, bool doubleClick) {
    DefaultHandler(message);
    if (controlStyle_.Contains(csCaptureMouse)) SetMouseCapture(true);
    if (doubleClick) {
        if (button == mbLeft && controlStyle_.Contains(csClickEvents)) DblClick();
    } else if (button == mbLeft && controlStyle_.Contains(csClickEvents)) {
        controlState_.Include(csClicked);
    }
    if (!controlStyle_.Contains(csNoStdEvents)) {
        TShiftState shift = KeysToShiftState(message.WParam);
        if (doubleClick) shift.Include(ssDouble);
        MouseDown(button, shift, GetXLParam(message.LParam), GetYLParam(message.LParam));
    }
}

// Capture is released first. Click fires only if this control marked the left press and the
// release lands inside the client area, so dragging off the control before releasing cancels the
// click.
void TControl::HandleMouseUp(TMessage& message, TMouseButton button) {
    DefaultHandler(message);
    if (controlStyle_.Contains(csCaptureMouse)) SetMouseCapture(false);
    int x = GetXLParam(message.LParam), y = GetYLParam(message.LParam);
    if (button == mbLeft && controlState_.Contains(csClicked)) {
        controlState_.Exclude(csClicked);
        if (ClientRect().Contains({x, y})) Click();
    }
    if (!controlStyle_.Contains(csNoStdEvents)) MouseUp(button, KeysToShiftState(message.WParam), x, y);
}

void TControl::Click() { OnClick(this); }

void TControl::DblClick() { OnDblClick(this); }

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) { OnMouseDown(this, button, shift, x, y); }

void TControl::MouseMove(TShiftState shift, int x, int y) { OnMouseMove(this, shift, x, y); }

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) { OnMouseUp(this, button, shift, x, y); }

// OnMouseWheel gets the first chance. Unused distance is collected, and each full notch of 120
// fires one Up or Down event, with the remainder kept with its sign. Example: 60 then 90 gives
// 150, so one Up event fires and 30 remains. From 0, a distance of -250 fires two Down events and
// leaves -10. The result is that of the last notch's event, and false when less than a notch was
// collected.
bool TControl::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
    constexpr int kWheelDelta = 120;
    bool handled = false;
    OnMouseWheel(this, shift, wheelDelta, mousePos, handled);
    if (handled) return true;
    wheelAccumulator_ += wheelDelta;
    while (std::abs(wheelAccumulator_) >= kWheelDelta) {
        bool down = wheelAccumulator_ < 0;
        wheelAccumulator_ = std::abs(wheelAccumulator_) - kWheelDelta;
        if (down) {
            wheelAccumulator_ = -wheelAccumulator_;
            handled = DoMouseWheelDown(shift, mousePos);
        } else {
            handled = DoMouseWheelUp(shift, mousePos);
        }
    }
    return handled;
}

bool TControl::DoMouseWheelDown(TShiftState shift, TPoint mousePos) {
    bool handled = false;
    OnMouseWheelDown(this, shift, mousePos, handled);
    return handled;
}

bool TControl::DoMouseWheelUp(TShiftState shift, TPoint mousePos) {
    bool handled = false;
    OnMouseWheelUp(this, shift, mousePos, handled);
    return handled;
}

void TControl::Resize() { OnResize(this); }

void TControl::VisibleChanged() { Invalidate(); }

void TControl::EnabledChanged() { Invalidate(); }

void TControl::TextChanged() { Invalidate(); }

void TControl::FontChanged() { Invalidate(); }

void TControl::ColorChanged() { Invalidate(); }

// A windowed control marks its whole window for repaint. A graphic control marks its bounds in the
// parent's window. Neither creates a window just to invalidate it.
void TControl::Invalidate() {
    if (auto* self = dynamic_cast<TWinControl*>(this)) {
        if (self->HandleAllocated()) InvalidateRect(self->Handle(), nullptr, true);
        return;
    }
    if (parent_ && parent_->HandleAllocated()) {
        TRect bounds = BoundsRect();
        InvalidateRect(parent_->Handle(), &bounds, true);
    }
}

// Makes pending paint happen now; a graphic control paints through its parent's window, so it
// updates the parent.
void TControl::Update() {
    if (auto* self = dynamic_cast<TWinControl*>(this)) {
        if (self->HandleAllocated()) UpdateWindow(self->Handle());
        return;
    }
    if (parent_) parent_->Update();
}

void TControl::Repaint() {
    Invalidate();
    Update();
}

// The last child in controls_ paints last in PaintControls and is found first by ControlAtPos,
// which searches in reverse. Only the child list and the aligned list change order here, not the
// tab order.
void TControl::BringToFront() {
    if (!parent_) return;
    auto& list = parent_->controls_;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    list.push_back(this);
    parent_->NoteAlignedChild(*this);
    Invalidate();
}

// Moves the child to the front of the list, so it paints first and is hit-tested last.
void TControl::SendToBack() {
    if (!parent_) return;
    auto& list = parent_->controls_;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    list.insert(list.begin(), this);
    parent_->NoteAlignedChild(*this);
    Invalidate();
}

bool TControl::MouseCapture() const { return GetCaptureControl() == this; }

// A windowed control captures on its own window and a graphic control on its parent's, calling
// Handle(), which creates the window if needed; with no window to use, the request is dropped.
// Release happens only when this control is the current capture control.
void TControl::SetMouseCapture(bool capture) {
    if (capture) {
        TWinControl* window = dynamic_cast<TWinControl*>(this);
        if (!window) window = parent_;
        if (!window) return;
        captureControl = this;
        SetCapture(window->Handle());
    } else if (MouseCapture()) {
        captureControl = nullptr;
        ReleaseCapture();
    }
}

// Visible all the way up, and the root must be a windowed control that is showing; a parentless
// graphic control is never showing.
bool TControl::IsShowing() const {
    if (!visible_) return false;
    if (parent_) return parent_->IsShowing();
    if (auto* window = dynamic_cast<const TWinControl*>(this)) return window->Showing();
    return false;
}

// A parent that is not a windowed control is ignored, since only TWinControl can hold children.
void TControl::SetParentComponent(TComponent* parent) {
    if (auto* window = dynamic_cast<TWinControl*>(parent)) SetParent(window);
}

// Runs the parent-color and parent-font copies that SetParentColor and SetParentFont deferred
// while the layout was being read.
void TControl::Loaded() {
    TComponent::Loaded();
    if (parent_) {
        if (parentColor_) ParentColorChanged();
        if (parentFont_) ParentFontChanged();
    }
}

// ---- TWinControl

const TClassInfo& TWinControl::StaticClassInfo() {
    static const TClassInfo info(
        TClassDef<TWinControl>("TWinControl", TControl::StaticClassInfo())
            .Declare("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder, &TabOrderTypeInfo())
            .Takes([](const TWinControl& control) { return control.TabOrderValues(); })
            .Declare("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop)
            .Declare("BorderWidth", &TWinControl::BorderWidth, &TWinControl::SetBorderWidth)
            .Declare("Ctl3D", &TWinControl::Ctl3D, &TWinControl::SetCtl3D)
            .Declare("DoubleBuffered", &TWinControl::DoubleBuffered, &TWinControl::SetDoubleBuffered)
            .Declare("ImeMode", &TWinControl::ImeMode, &TWinControl::SetImeMode)
            .Declare("ImeName", &TWinControl::ImeName, &TWinControl::SetImeName)
            .Declare("ParentCtl3D", &TWinControl::ParentCtl3D, &TWinControl::SetParentCtl3D)
            .DeclareEvent("OnEnter", &TWinControl::OnEnter)
            .DeclareEvent("OnExit", &TWinControl::OnExit)
            .DeclareEvent("OnKeyDown", &TWinControl::OnKeyDown)
            .DeclareEvent("OnKeyPress", &TWinControl::OnKeyPress)
            .DeclareEvent("OnKeyUp", &TWinControl::OnKeyUp));
    return info;
}
WCL_CLASS_INFO_OF(TWinControl)

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

// The form drops its focus on this control before the children go. Owned children are freed, which
// takes them out of controls_; unowned ones are only detached. The guard below pops a child that
// is still last, so the loop always makes progress.
TWinControl::~TWinControl() {
    Destroying();
    if (parent_) {
        if (TCustomForm* form = GetParentForm(this)) form->DefocusControl(this, true);
    }
    // The children go with their parent: those that an owner holds are freed
    // through it; a child that nobody owns stays with whoever holds it.
    while (!controls_.empty()) {
        TControl* child = controls_.back();
        if (child->Owner())
            child->Free();
        else
            RemoveControl(*child);
        if (!controls_.empty() && controls_.back() == child) controls_.pop_back();
    }
    if (parent_) parent_->RemoveControl(*this);
    DestroyHandle();
}

// The window is created on first demand; this can throw when the control has no parent window and
// is not top level.
HWND TWinControl::Handle() {
    if (!handle_) CreateWnd();
    return handle_;
}

// Asking for the parent's handle creates the parent's windows first, recursively up. Window
// messages go to MainWndProc, and the painter uses the control's color for the background and
// PaintHandler for the rest. The client size is recorded last, so later anchoring measures from
// the size the window starts with.
void TWinControl::CreateWnd() {
    HWND parentHandle = parent_ ? parent_->Handle() : parentWindow_;
    if (!parentHandle && !IsTopLevelControl())
        throw EInvalidOperation(Format("Control '%s' has no parent window", {Name()}));
    handle_ = CreateWindowHandle([this](TMessage& m) { MainWndProc(m); }, parentHandle, this);
    SetWindowPainter(handle_, [this] { return Color(); }, [this](TCanvas& canvas) { PaintHandler(canvas); });
    // Frame and scroll bars come before the size, so that the window starts
    // with its client area and no WM_SIZE comes of them.
    InitScrollBars();
    UpdateNonClientArea();
    SetWindowSize(handle_, {Width(), Height()});
    if (!Enabled()) EnableWindow(handle_, false);
    ShowWindowFlag(handle_, showing_);
    lastClientSize_ = {ClientWidth(), ClientHeight()};
}

void TWinControl::DestroyWnd() {
    if (!handle_) return;
    HWND handle = handle_;
    // handle_ is cleared before the window is destroyed, so any call made during destruction sees
    // the control as having no window.
    handle_ = nullptr;
    DestroyWindowHandle(handle);
}

void TWinControl::DestroyHandle() {
    if (!handle_) return;
    // Child windows are destroyed before their parent's.
    for (TControl* child : controls_)
        if (auto* window = dynamic_cast<TWinControl*>(child)) window->DestroyHandle();
    DestroyWnd();
}

// Focus is remembered before the windows go. UpdateShowing rebuilds the windows of showing
// children and CreateWnd restores size, enablement and visibility, after which focus is put back.
void TWinControl::RecreateWnd() {
    if (!handle_) return;
    bool focused = Focused();
    DestroyHandle();
    HandleNeeded();
    // The children that are showing get their windows again.
    UpdateShowing();
    if (focused) wcl::SetFocus(handle_);
}

void TWinControl::SetParentWindow(HWND window) {
    // Only a control without a library parent can be hosted in another window; an existing window
    // is moved under it at once.
    if (parent_ || parentWindow_ == window) return;
    parentWindow_ = window;
    if (handle_) SetWindowParent(handle_, window);
    UpdateShowing();
}

TControl* TWinControl::Controls(int index) const {
    // An index outside 0..ControlCount()-1 throws EListError instead of reading past the list.
    if (index < 0 || index >= ControlCount()) throw EListError(Format("List index out of bounds (%d)", {index}));
    return controls_[static_cast<std::size_t>(index)];
}

// Walks up from the given control, so the result is also true when control is this control itself;
// null gives false.
bool TWinControl::ContainsControl(const TControl* control) const {
    for (const TControl* c = control; c; c = c->Parent())
        if (c == this) return true;
    return false;
}

// Searches from the top of the paint order down and returns the first visible child, enabled
// unless allowDisabled, whose bounds hold the point; the point is in this control's client
// coordinates.
TControl* TWinControl::ControlAtPos(TPoint p, bool allowDisabled) const {
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        TControl* c = *it;
        if (c->Visible() && (allowDisabled || c->Enabled()) && c->BoundsRect().Contains(p)) return c;
    }
    return nullptr;
}

// The new child goes on top of the paint order, and parent_ is set before the notices so that its
// Parent*Changed handlers read this control. A windowed child also goes to the end of the tab
// list, and a window it already has is moved under this one. UpdateShowing may create the child's
// window if this control is showing.
void TWinControl::InsertControl(TControl& control) {
    controls_.push_back(&control);
    control.parent_ = this;
    NoteAlignedChild(control);
    auto* window = dynamic_cast<TWinControl*>(&control);
    if (window) {
        tabList_.push_back(window);
        if (window->handle_) SetWindowParent(window->handle_, handle_);
    }
    control.Perform(CM_PARENTCOLORCHANGED);
    control.Perform(CM_PARENTFONTCHANGED);
    control.Perform(CM_PARENTBIDIMODECHANGED);
    if (window) window->Perform(CM_PARENTCTL3DCHANGED);
    // ShowHint is copied when either this control or the child has ParentShowHint set.
    if (parentShowHint_ || control.ParentShowHint()) control.showHint_ = ShowHint();
    if (window) window->UpdateShowing();
    if (control.Align() != alNone) Realign();
    control.Invalidate();
}

// A windowed child loses focus and its window, which is rebuilt under whatever parent it joins
// next. It is invalidated while still parented, so its area in this window is repainted. After
// parent_ is cleared, UpdateShowing hides it unless it is top level or hosted, and an aligned
// child's space is handed back through Realign.
void TWinControl::RemoveControl(TControl& control) {
    auto* window = dynamic_cast<TWinControl*>(&control);
    if (window) {
        if (TCustomForm* form = GetParentForm(this)) form->DefocusControl(window, true);
        window->DestroyHandle();
        std::erase(tabList_, window);
    }
    control.Invalidate();
    std::erase(controls_, &control);
    std::erase(alignedVisible_, &control);
    control.parent_ = nullptr;
    if (window) window->UpdateShowing();
    if (control.Align() != alNone) Realign();
}

// The control's index in the parent's tab list; there is none while loading or without a parent,
// so tab numbers read from a layout are not mistaken for places.
std::optional<std::size_t> TWinControl::TabPlace() const {
    if (!parent_ || ComponentState().Contains(csLoading)) return std::nullopt;
    const auto& list = parent_->tabList_;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return std::nullopt;
    return static_cast<std::size_t>(it - list.begin());
}

// While loading or without a parent this is the stored number from the layout; otherwise it is the
// live place, or -1 if the control is somehow not in the list.
int TWinControl::TabOrder() const {
    if (!parent_ || ComponentState().Contains(csLoading)) return tabOrder_;
    const auto place = TabPlace();
    return place ? static_cast<int>(*place) : -1;
}

TPropValues TWinControl::TabOrderValues() const {
    // Read from a layout, a number past the end is put in place by FixupTabList.
    if (!TabPlace()) return TPropValues::Range(TabOrderTypeInfo().MinValue(), TabOrderTypeInfo().MaxValue());
    return TPropValues::Range(0, static_cast<std::int64_t>(parent_->tabList_.size()) - 1);
}

// The range 0..size-1 keeps the insert index valid after the erase. Example: with the list [A, B,
// C], C.SetTabOrder(0) erases place 2, leaving [A, B], and inserts C at 0, giving [C, A, B].
void TWinControl::SetTabOrder(int order) {
    CheckPropValue("TabOrder", order, TabOrderValues());
    tabOrder_ = order;
    // A place in the parent's tab order moves there.
    if (const auto place = TabPlace()) {
        auto& list = parent_->tabList_;
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(*place));
        list.insert(list.begin() + order, this);
    }
}

void TWinControl::SetTabStop(bool value) { tabStop_ = value; }

// Run after loading to turn the stored tab numbers into places. Each number within the list's size
// claims a slot; a later control with the same number takes the slot over. Controls that got no
// slot keep their relative place. Example: [A(2), B(0), C(1)] gives the slots [B, C, A]; moving B
// to 0 gives [B, A, C], and moving C to 1 gives [B, C, A].
void TWinControl::FixupTabList() {
    std::vector<TWinControl*> ordered(tabList_.size(), nullptr);
    for (TWinControl* c : tabList_)
        if (c->tabOrder_ >= 0 && c->tabOrder_ < static_cast<int>(ordered.size()))
            ordered[static_cast<std::size_t>(c->tabOrder_)] = c;
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        TWinControl* c = ordered[i];
        if (!c) continue;
        auto it = std::find(tabList_.begin(), tabList_.end(), c);
        tabList_.erase(it);
        // The min keeps the insert index within the list.
        tabList_.insert(tabList_.begin() + static_cast<std::ptrdiff_t>(std::min(i, tabList_.size())), c);
    }
}

// Depth first: each child is followed at once by its own subtree's list, so tabbing visits a
// container's contents before its next sibling.
std::vector<TWinControl*> TWinControl::GetTabOrderList() const {
    std::vector<TWinControl*> list;
    for (TWinControl* c : tabList_) {
        list.push_back(c);
        auto inner = c->GetTabOrderList();
        list.insert(list.end(), inner.begin(), inner.end());
    }
    return list;
}

// Searches the flattened subtree in a circle. When current is not in the list, the start is set
// just before the first candidate in the chosen direction: with 3 entries going forward, start 2
// makes index 0 the first one tried. current itself is tried last, after a full circle.
// checkParent keeps only direct children of this control.
TWinControl* TWinControl::FindNextControl(TWinControl* current, bool goForward, bool checkTabStop,
                                          bool checkParent) const {
    auto list = GetTabOrderList();
    if (list.empty()) return nullptr;
    auto count = static_cast<int>(list.size());
    auto found = std::find(list.begin(), list.end(), current);
    int start = found == list.end() ? (goForward ? count - 1 : 0) : static_cast<int>(found - list.begin());
    int i = start;
    do {
        if (goForward) {
            if (++i == count) i = 0;
        } else {
            if (i == 0) i = count;
            --i;
        }
        TWinControl* c = list[static_cast<std::size_t>(i)];
        if (c->CanFocus() && (!checkTabStop || c->TabStop()) && (!checkParent || c->Parent() == this)) return c;
    } while (i != start);
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* current, bool goForward, bool checkTabStop) {
    // Without the tab-stop check, the search is limited to direct children.
    if (TWinControl* next = FindNextControl(current, goForward, checkTabStop, !checkTabStop)) next->SetFocus();
}

// Picks the first tab stop in the whole subtree and goes through the form's SetActiveControl when
// there is a form, otherwise focusing it directly.
void TWinControl::SelectFirst() {
    TCustomForm* form = GetParentForm(this);
    if (TWinControl* first = FindNextControl(nullptr, true, true, false)) {
        if (form)
            form->SetActiveControl(first);
        else
            first->SetFocus();
    }
}

// True only when this control's own window has focus, not one of its children's.
bool TWinControl::Focused() const { return handle_ && GetFocus() == handle_; }

// Needs a form. Every control from this one up to the form, the form excluded, must be visible and
// enabled; the form's own state is not checked here.
bool TWinControl::CanFocus() const {
    TCustomForm* form = GetParentForm(this);
    if (!form) return false;
    for (const TControl* c = this; c != form; c = c->Parent())
        if (!c->Visible() || !c->Enabled()) return false;
    return true;
}

// Focus goes through the form when there is one, directly to the window when hosted in another
// window, and otherwise ValidParentForm throws the missing-parent error.
void TWinControl::SetFocus() {
    if (TCustomForm* form = GetParentForm(this)) {
        form->FocusControl(this);
    } else if (parentWindow_) {
        wcl::SetFocus(Handle());
    } else {
        (void)ValidParentForm(this);
    }
}

void TWinControl::SetCtl3D(bool value) {
    // Any explicit call detaches from the parent, even when the value is unchanged. The
    // CM_PARENTCTL3DCHANGED handler sets the flag again after calling this.
    parentCtl3D_ = false;
    if (ctl3D_ == value) return;
    ctl3D_ = value;
    // BorderFrame depends on ctl3D_, so the frame is recomputed before the change is announced.
    FrameChanged();
    Perform(CM_CTL3DCHANGED);
    NotifyControls(CM_PARENTCTL3DCHANGED);
}

void TWinControl::SetParentCtl3D(bool value) {
    if (parentCtl3D_ == value) return;
    parentCtl3D_ = value;
    // Turning it on sends the message to this control itself, and its handler copies the parent's
    // value; turning it off keeps the current look.
    if (value) Perform(CM_PARENTCTL3DCHANGED);
}

void TWinControl::SetBorderWidth(int value) {
    if (borderWidth_ == value) return;
    // The border lies inside the client area, so no wider than a control can be.
    CheckRange("BorderWidth", value, 0, MaxControlSide);
    borderWidth_ = value;
    // AdjustClientRect shrinks by the border width on each side, so aligned children must be laid
    // out again.
    Realign();
    Invalidate();
}

TRect TWinControl::ClientRect() const {
    // With a window, the window system's client rectangle includes scroll bars and frame.
    if (handle_) return GetClientRect(handle_);
    // Without a window yet, the frame alone stands between bounds and client.
    TRect frame = FrameInsets();
    // Clamped at 0, so a control smaller than its frame reports an empty client area rather than a
    // negative one.
    return {0, 0, std::max(0, Width() - frame.Left - frame.Right), std::max(0, Height() - frame.Top - frame.Bottom)};
}

TRect TWinControl::NonClientInsets() const { return handle_ ? GetNonClientInsets(handle_) : FrameInsets(); }

TPoint64 TWinControl::ClientOrigin64() const {
    TPoint64 origin = TControl::ClientOrigin64();
    const TRect insets = NonClientInsets();
    origin.X += insets.Left;
    origin.Y += insets.Top;
    return origin;
}

// The frame's total thickness across and down; SetClientSize uses it to turn client sizes into
// outer sizes.
TSize TWinControl::NonClientSize() const {
    const TRect insets = NonClientInsets();
    return {insets.Left + insets.Right, insets.Top + insets.Bottom};
}

// Only bsSingle has a frame, the same width on all four sides: the 3D edge width when ctl3D_ is
// set, the thin border width otherwise.
TRect TWinControl::BorderFrame(TBorderStyle style) const {
    if (style != bsSingle) return {};
    int width = GetSystemMetrics(ctl3D_ ? SM_CXEDGE : SM_CXBORDER);
    return {width, width, width, width};
}

// The insets are the frame plus the space taken by the scroll bars on the right and at the bottom.
void TWinControl::UpdateNonClientArea() {
    if (!handle_) return;
    TRect insets = FrameInsets();
    TScrollBarSpace bars = ScrollBarSpace(handle_);
    insets.Right += bars.cx;
    insets.Bottom += bars.cy;
    SetNonClientInsets(handle_, insets);
}

void TWinControl::FrameChanged() {
    if (handle_) {
        UpdateNonClientArea();
    } else {
        // Without a window, the client size is recomputed by hand. OnResize fires only when that
        // size really changed and the control is not loading.
        TSize before = lastClientSize_;
        ClientSizeChanged();
        if (!ComponentState().Contains(csLoading) && before != lastClientSize_) Resize();
    }
    Invalidate();
}

// The window's own look paints first, then the graphic children on top of it.
void TWinControl::PaintHandler(TCanvas& canvas) {
    PaintWindow(canvas);
    PaintControls(canvas);
}

void TWinControl::PaintWindow(TCanvas& canvas) { detail::PaintControlLook(*this, canvas); }

namespace {

// Puts a canvas's origin and clipping back as they were.
class CanvasPlacement {
public:
    // Saves origin and clip on construction and restores them on destruction, so a child that
    // throws or changes the canvas leaves the next child and the caller with the original
    // placement.
    explicit CanvasPlacement(TCanvas& canvas)
        : canvas_(canvas), origin_(canvas.Origin()), hadClip_(canvas.HasClipRect()), clip_(canvas.ClipRect()) {}
    ~CanvasPlacement() {
        canvas_.SetOrigin(origin_);
        if (hadClip_)
            canvas_.SetClipRect(clip_);
        else
            canvas_.ClearClipRect();
    }
    CanvasPlacement(const CanvasPlacement&) = delete;
    CanvasPlacement& operator=(const CanvasPlacement&) = delete;

private:
    TCanvas& canvas_;
    TPoint origin_;
    bool hadClip_;
    TRect clip_;
};

}  // namespace

// Only graphic children are painted here, because windowed children paint in their own windows.
// Each child is checked again against the live list, and one removed by an earlier paint is
// skipped.
void TWinControl::PaintControls(TCanvas& canvas) {
    // A child may go while another paints; the list is taken first.
    std::vector<TControl*> children = controls_;
    for (TControl* child : children) {
        auto* graphic = dynamic_cast<TGraphicControl*>(child);
        if (!graphic || !graphic->Visible() ||
            std::find(controls_.begin(), controls_.end(), child) == controls_.end())
            continue;
        CanvasPlacement placement(canvas);
        TPoint origin = canvas.Origin();
        // The child's bounds are shifted into canvas coordinates and clipped to any current clip.
        // Example: with the origin at (10,20) and a child at (5,5)-(50,30), the area is
        // (15,25)-(55,50).
        TRect area = OffsetRect(graphic->BoundsRect(), origin.X, origin.Y);
        if (canvas.HasClipRect()) area = IntersectRect(area, canvas.ClipRect());
        if (area.IsEmpty()) continue;
        // The origin moves to the child's corner, so the child paints from its own 0,0 and cannot
        // draw outside its clipped area.
        canvas.SetOrigin({origin.X + graphic->Left(), origin.Y + graphic->Top()});
        canvas.SetClipRect(area);
        graphic->PaintTo(canvas);
    }
}

void TWinControl::SetBounds(int left, int top, int width, int height) { TControl::SetBounds(left, top, width, height); }

// The window is resized first. With a window, a WM_SIZE carrying the new client size is sent
// synchronously, so anchoring, realign and OnResize run on the same path as a resize by the user.
// Without one, the same steps run directly; a move alone stops after the realign request.
void TWinControl::BoundsChanged(bool sizeChanged) {
    if (handle_) SetWindowSize(handle_, {Width(), Height()});
    Invalidate();
    RequestAlign();
    if (!sizeChanged) return;
    if (handle_) {
        TRect client = ClientRect();
        SendMessage(handle_, WM_SIZE, 0, MakeLParam(client.Right, client.Bottom));
    } else {
        ClientSizeChanged();
        if (!ComponentState().Contains(csLoading)) Resize();
    }
}

// Anchors use the change since the last recorded client size, which is why that size is recorded
// in CreateWnd and Loaded. While loading, only the size is recorded.
void TWinControl::ClientSizeChanged() {
    TSize size{ClientWidth(), ClientHeight()};
    if (!ComponentState().Contains(csLoading) && (size.cx != lastClientSize_.cx || size.cy != lastClientSize_.cy))
        ApplyAnchors(size.cx - lastClientSize_.cx, size.cy - lastClientSize_.cy);
    lastClientSize_ = size;
    Realign();
}

// Example with dw 40: an anchor on both left and right gives a width 40 wider, right alone moves
// the child 40 to the right, and neither moves it 20 (half, truncated toward zero). Aligned
// children are skipped because AlignControls places them.
void TWinControl::ApplyAnchors(int dw, int dh) {
    for (TControl* c : controls_) {
        if (c->Align() != alNone) continue;
        TAnchors a = c->Anchors();
        int left = c->Left(), top = c->Top(), width = c->Width(), height = c->Height();
        if (a.Contains(akRight)) {
            if (a.Contains(akLeft))
                width += dw;
            else
                left += dw;
        } else if (!a.Contains(akLeft)) {
            left += dw / 2;
        }
        if (a.Contains(akBottom)) {
            if (a.Contains(akTop))
                height += dh;
            else
                top += dh;
        } else if (!a.Contains(akTop)) {
            top += dh / 2;
        }
        // A parent that shrinks below what a stretched child keeps leaves it no room.
        c->SetBounds(left, top, std::max(width, 0), std::max(height, 0));
    }
}

// The border width is taken off every side; a border wider than half the client leaves an inverted
// rectangle, which AlignControls reads as no room.
TRect TWinControl::AdjustClientRect() const {
    TRect r = ClientRect();
    return InflateRect(r, -borderWidth_, -borderWidth_);
}

// Inside an alignment pass, while loading or while destroying, the request is only recorded in
// csAlignmentNeeded, for EnableAlign or Loaded to act on. During the pass, children whose
// SetBounds asks for a realign are recorded the same way instead of recursing.
void TWinControl::Realign() {
    if (alignLevel_ > 0 || ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying)) {
        ControlStateInclude(csAlignmentNeeded);
        return;
    }
    ControlStateExclude(csAlignmentNeeded);
    TRect rect = AdjustClientRect();
    DisableAlign();
    try {
        AlignControls(rect);
    } catch (...) {
        // The alignment level is lowered on failure too, or every later Realign would be deferred.
        --alignLevel_;
        throw;
    }
    --alignLevel_;
}

void TWinControl::EnableAlign() {
    // Only the outermost EnableAlign runs the deferred realign, and only if one was requested.
    if (alignLevel_ > 0 && --alignLevel_ == 0 && ControlState().Contains(csAlignmentNeeded)) Realign();
}

// Keeps alignedVisible_ as exactly the visible aligned children of this control, in the order of
// controls_. The child is always removed first and put back only if it still qualifies. The last
// child goes to the end directly; any other is inserted after as many listed children as come
// before it in controls_.
void TWinControl::NoteAlignedChild(TControl& child) {
    auto& list = alignedVisible_;
    std::erase(list, &child);
    if (child.parent_ != this || child.Align() == alNone || !child.Visible()) return;
    if (!controls_.empty() && controls_.back() == &child) {
        list.push_back(&child);
        return;
    }
    // Its place among the others, in the order of the children.
    std::size_t at = 0;
    for (TControl* c : controls_) {
        if (c == &child) break;
        if (std::find(list.begin(), list.end(), c) != list.end()) ++at;
    }
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), &child);
}

// Groups are placed in the order top, bottom, left, right, client. Each group is sorted by its
// current position, so moving a child reorders its group, and the stable sort keeps list order on
// ties. Bottom and right keys are negated so that the outermost edge comes first. Top and bottom
// take the full width, left and right the height remaining between them, and client whatever is
// left.
void TWinControl::AlignControls(TRect& rect) {
    auto ordered = [&](TAlign align) {
        std::vector<TControl*> list;
        for (TControl* c : alignedVisible_)
            if (c->Align() == align && c->Visible()) list.push_back(c);
        auto key = [align](const TControl* c) {
            switch (align) {
                case alTop: return c->Top();
                case alBottom: return -(c->Top() + c->Height());
                case alLeft: return c->Left();
                case alRight: return -(c->Left() + c->Width());
                default: return 0;
            }
        };
        std::stable_sort(list.begin(), list.end(), [&](TControl* a, TControl* b) { return key(a) < key(b); });
        return list;
    };
    // Children too large for their parent leave a negative room: the
    // controls aligned in it get none.
    auto width = [&rect] { return std::max(0, rect.Width()); };
    auto height = [&rect] { return std::max(0, rect.Height()); };
    for (TControl* c : ordered(alTop)) {
        c->SetBounds(rect.Left, rect.Top, width(), c->Height());
        // The room shrinks by the height the child actually took after its constraints, not by the
        // height asked for. Example: in (0,0,200,100), a top child of height 20 gets (0,0,200,20);
        // a left child of width 50 then gets (0,20,50,80); and a client child gets (50,20,150,80),
        // given as left, top, width, height.
        rect.Top += c->Height();
    }
    for (TControl* c : ordered(alBottom)) {
        c->SetBounds(rect.Left, rect.Bottom - c->Height(), width(), c->Height());
        rect.Bottom -= c->Height();
    }
    for (TControl* c : ordered(alLeft)) {
        c->SetBounds(rect.Left, rect.Top, c->Width(), height());
        rect.Left += c->Width();
    }
    for (TControl* c : ordered(alRight)) {
        c->SetBounds(rect.Right - c->Width(), rect.Top, c->Width(), height());
        rect.Right -= c->Width();
    }
    for (TControl* c : ordered(alClient)) c->SetBounds(rect.Left, rect.Top, width(), height());
}

// Offers the message to each child in turn and stops at the first that sets a non-zero Result.
void TWinControl::Broadcast(TMessage& message) {
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        controls_[i]->WndProc(message);
        if (message.Result != 0) return;
    }
}

// Works on a copy of the list and skips children that have left it, so that handlers which remove
// controls do not break the loop.
void TWinControl::NotifyControls(UINT message) {
    // A child may leave while it is told.
    std::vector<TControl*> children = controls_;
    for (TControl* c : children)
        if (std::find(controls_.begin(), controls_.end(), c) != controls_.end()) c->Perform(message);
}

// Exceptions never leave into the window system's dispatch; they go to the application's handler
// with this control as the sender.
void TWinControl::MainWndProc(TMessage& message) {
    try {
        WndProc(message);
    } catch (...) {
        Application->HandleException(this);
    }
}

// A control is showing when it is visible and its parent is showing; a root control shows when it
// is top level or hosted in another window. A showing control gets its window here unless it is
// being destroyed.
void TWinControl::UpdateShowing() {
    bool showing = Visible() && (parent_ ? parent_->showing_ : (IsTopLevelControl() || parentWindow_ != nullptr));
    // A control that is shown has its window, as the window system has it.
    if (showing && !handle_ && !ComponentState().Contains(csDestroying)) CreateWnd();
    if (showing != showing_) {
        showing_ = showing;
        if (handle_) ShowWindowFlag(handle_, showing);
        // A control that stops showing while its window holds the focus moves the focus away: to
        // the form if the form is active, otherwise to no window.
        if (!showing && handle_ && GetFocus() && IsChild(handle_, GetFocus())) {
            if (TCustomForm* form = GetParentForm(this); form && form != this) {
                form->DefocusControl(this, false);
                if (form->Active() && form->HandleAllocated()) wcl::SetFocus(form->Handle());
            } else {
                wcl::SetFocus(nullptr);
            }
        }
        Perform(CM_SHOWINGCHANGED);
    }
    // Iterates a copy, since a child's CM_SHOWINGCHANGED handler may change the list.
    for (TControl* c : std::vector<TControl*>(controls_))
        if (auto* window = dynamic_cast<TWinControl*>(c)) window->UpdateShowing();
}

void TWinControl::VisibleChanged() {
    TControl::VisibleChanged();
    // Visibility drives showing, which creates, shows or hides the window.
    UpdateShowing();
}

void TWinControl::EnabledChanged() {
    TControl::EnabledChanged();
    if (!Enabled() && parent_) {
        // A disabled control cannot keep focus, so the form is told to drop it.
        if (TCustomForm* form = GetParentForm(this)) form->DefocusControl(this, false);
    }
    if (handle_) EnableWindow(handle_, Enabled());
}

void TWinControl::FontChanged() {
    TControl::FontChanged();
    // Children that follow their parent's font copy it in their CM_PARENTFONTCHANGED handling.
    NotifyControls(CM_PARENTFONTCHANGED);
}

void TWinControl::ColorChanged() {
    TControl::ColorChanged();
    NotifyControls(CM_PARENTCOLORCHANGED);
}

void TWinControl::Loaded() {
    TControl::Loaded();
    // Records the loaded client size, so that the first real resize anchors children from it, then
    // runs the alignment deferred while loading.
    lastClientSize_ = {ClientWidth(), ClientHeight()};
    Realign();
}

// CN_ key messages set Result to 1 when the key was consumed.
void TWinControl::WndProc(TMessage& message) {
    switch (message.Msg) {
        case CN_KEYDOWN:
        case CN_SYSKEYDOWN:
            if (keyDownFirst_)
                HandleKeyDownFirst(message);
            else
                HandleDialogKey(message);
            break;
        case CN_CHAR:
        case CN_SYSCHAR: HandleDialogChar(message); break;
        case CN_KEYUP: message.Result = 0; break;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            if (!DoKeyDown(message)) DefaultHandler(message);
            break;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            if (!DoKeyUp(message)) DefaultHandler(message);
            break;
        case WM_CHAR:
            if (!DoKeyPress(message)) DefaultHandler(message);
            break;
        case WM_SETFOCUS: {
            TCustomForm* form = GetParentForm(this);
            // The form may refuse the focus change, and then the default focus handling does not
            // run.
            if (form && !form->SetFocusedControl(this)) break;
            DefaultHandler(message);
            break;
        }
        case WM_GETDLGCODE: message.Result = DialogCode(); break;
        case WM_PAINT:
            if (handle_) PaintWindowNow(handle_);
            break;
        case WM_SIZE:
            DefaultHandler(message);
            ClientSizeChanged();
            if (!ComponentState().Contains(csLoading)) Resize();
            break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            ControlStateInclude(csLButtonDown);
            // Focus is taken before the mouse events, so click handlers see the control already
            // focused.
            if (takesFocusOnClick_ && CanFocus() && !Focused()) SetFocus();
            TControl::WndProc(message);
            break;
        case WM_LBUTTONUP:
            ControlStateExclude(csLButtonDown);
            TControl::WndProc(message);
            break;
        case CM_DIALOGKEY:
        // The form's dialog keys and accelerators are offered to each child until one claims them.
        case CM_DIALOGCHAR: Broadcast(message); break;
        case CM_PARENTCTL3DCHANGED:
            if (parentCtl3D_ && parent_) {
                SetCtl3D(parent_->Ctl3D());
                parentCtl3D_ = true;
            }
            break;
        case CM_ENTER: DoEnter(); break;
        case CM_EXIT: DoExit(); break;
        default: TControl::WndProc(message); break;
    }
}

void TWinControl::DefaultHandler(TMessage& message) { TControl::DefaultHandler(message); }

// Only navigation keys are candidates. When the control neither claims the key through
// CM_WANTSPECIALKEY nor through its dialog code, the form gets CM_DIALOGKEY, and a non-zero answer
// leaves Result at 1, consuming the key. Every other case ends with 0.
void TWinControl::HandleDialogKey(TMessage& message) {
    message.Result = 1;
    LRESULT mask = 0;
    switch (static_cast<int>(message.WParam)) {
        case VK_TAB: mask = DLGC_WANTTAB; break;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN: mask = DLGC_WANTARROWS; break;
        case VK_RETURN:
        case VK_EXECUTE:
        case VK_ESCAPE:
        case VK_CANCEL: mask = DLGC_WANTALLKEYS; break;
        default: break;
    }
    if (mask != 0 && Perform(CM_WANTSPECIALKEY, message.WParam, 0) == 0 && (Perform(WM_GETDLGCODE) & mask) == 0) {
        TCustomForm* form = GetParentForm(this);
        if (form && form->Perform(CM_DIALOGKEY, message.WParam, message.LParam) != 0) return;
    }
    message.Result = 0;
}

void TWinControl::HandleKeyDownFirst(TMessage& message) {
    // The whole way of the key runs here, so that each step sees the key as
    // KeyDown left it; the application then has nothing left to do with it,
    // also when a step fails (the key is not handled a second time).
    message.Result = 1;
    const UINT downMessage = message.Msg == CN_SYSKEYDOWN ? WM_SYSKEYDOWN : WM_KEYDOWN;
    TMessage down{downMessage, message.WParam, message.LParam, 0};
    const bool swallowed = DoKeyDown(down);
    // The key as changed by KeyDown is copied back, so that the dialog-key check and translation
    // use the changed key.
    message.WParam = down.WParam;
    if (swallowed) return;
    HandleDialogKey(message);
    if (message.Result != 0) return;
    message.Result = 1;
    // Character messages are produced from the possibly changed key, then the key-down itself gets
    // default handling.
    TranslateMessage(TMsg{handle_, downMessage, down.WParam, message.LParam});
    DefaultHandler(down);
}

void TWinControl::HandleDialogChar(TMessage& message) {
    // A character that the control does not type may be an accelerator of
    // the form's controls; with Alt it always is (the space bar aside).
    message.Result = 1;
    bool system = message.Msg == CN_SYSCHAR;
    if (system ? message.WParam != static_cast<WPARAM>(' ') : (Perform(WM_GETDLGCODE) & DLGC_WANTCHARS) == 0) {
        TCustomForm* form = GetParentForm(this);
        if (form && form->Perform(CM_DIALOGCHAR, message.WParam, message.LParam) != 0) return;
    }
    message.Result = 0;
}

// The form previews keys first when KeyPreview is set, except when this control is the form.
// KeyDown may change the key or zero it; the key is written back, and a zero key means swallowed.
bool TWinControl::DoKeyDown(TMessage& message) {
    TCustomForm* form = GetParentForm(this);
    if (form && form != this && form->KeyPreview() && form->DoKeyDown(message)) return true;
    if (!ControlStyle().Contains(csNoStdEvents)) {
        auto key = static_cast<std::uint16_t>(message.WParam);
        KeyDown(key, KeyDataToShiftState());
        message.WParam = key;
        if (key == 0) return true;
    }
    return false;
}

// The same preview, rewrite and swallow steps as DoKeyDown, for key releases.
bool TWinControl::DoKeyUp(TMessage& message) {
    TCustomForm* form = GetParentForm(this);
    if (form && form != this && form->KeyPreview() && form->DoKeyUp(message)) return true;
    if (!ControlStyle().Contains(csNoStdEvents)) {
        auto key = static_cast<std::uint16_t>(message.WParam);
        KeyUp(key, KeyDataToShiftState());
        message.WParam = key;
        if (key == 0) return true;
    }
    return false;
}

bool TWinControl::DoKeyPress(TMessage& message) {
    TCustomForm* form = GetParentForm(this);
    if (form && form != this && form->KeyPreview() && form->DoKeyPress(message)) return true;
    if (!ControlStyle().Contains(csNoStdEvents)) {
        char key = static_cast<char>(message.WParam);
        KeyPress(key);
        // Widened through unsigned char, so a character above 127 does not become a huge WPARAM.
        message.WParam = static_cast<unsigned char>(key);
        if (key == 0) return true;
    }
    return false;
}

void TWinControl::KeyDown(std::uint16_t& key, TShiftState shift) { OnKeyDown(this, key, shift); }

void TWinControl::KeyUp(std::uint16_t& key, TShiftState shift) { OnKeyUp(this, key, shift); }

void TWinControl::KeyPress(char& key) { OnKeyPress(this, key); }

void TWinControl::DoEnter() { OnEnter(this); }

void TWinControl::DoExit() { OnExit(this); }

// ---- TGraphicControl and TCustomControl

const TClassInfo& TGraphicControl::StaticClassInfo() {
    static const TClassInfo info(TClassDef<TGraphicControl>("TGraphicControl", TControl::StaticClassInfo()));
    return info;
}
WCL_CLASS_INFO_OF(TGraphicControl)

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner) {}

namespace {

// Runs paint with the control's canvas set to canvas for the time it runs.
template <class Paint>
void PaintOn(TCanvas*& slot, TCanvas& canvas, Paint paint) {
    slot = &canvas;
    try {
        paint();
    } catch (...) {
        slot = nullptr;
        throw;
    }
    slot = nullptr;
}

}  // namespace

// Paint reads canvas_, which is set only for the length of this call.
void TGraphicControl::PaintTo(TCanvas& canvas) {
    PaintOn(canvas_, canvas, [this] { Paint(); });
}

// The default look draws on the canvas that PaintTo set, so Paint is meant to run only inside
// PaintTo.
void TGraphicControl::Paint() { detail::PaintControlLook(*this, *canvas_); }

const TClassInfo& TCustomControl::StaticClassInfo() {
    static const TClassInfo info(TClassDef<TCustomControl>("TCustomControl", TWinControl::StaticClassInfo()));
    return info;
}
WCL_CLASS_INFO_OF(TCustomControl)

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner) {}

// The same canvas lending as for graphic controls, for windowed controls that draw themselves.
void TCustomControl::PaintTo(TCanvas& canvas) {
    PaintOn(canvas_, canvas, [this] { Paint(); });
}

void TCustomControl::Paint() { detail::PaintControlLook(*this, *canvas_); }

}  // namespace wcl
