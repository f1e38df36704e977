/*
 * Implements the label, single-line edit and memo controls, their published subclasses and their
 * reflection data. TCustomLabel sizes itself to its caption in AdjustBounds and passes its
 * accelerator key on to FocusControl. TCustomEdit keeps its own selection (selStart_, selLength_,
 * caretAtStart_) and does its own editing. WM_CHAR and WM_KEYDOWN reach DefaultHandler, go through
 * HandleKey, TypeText or SetSelText and end in SetText, whose TextChanged fires OnChange.
 * TCustomMemo adds Return and Tab input and shows its text as lines through TMemoStrings, which
 * rebuilds line positions from Text on each call and writes each change back through SetText.
 */
#include <algorithm>

#include <wcl/ClassBuilder.h>
#include <wcl/ControlPainting.h>
#include <wcl/Exception.h>
#include <wcl/Forms.h>
#include <wcl/LineBreaks.h>
#include <wcl/ScrollBars.h>
#include <wcl/StdCtrls.h>
#include <wcl/SysUtils.h>

#include "TextSelection.h"

namespace wcl {

template <>
const TTypeInfo& TypeInfo<TTextLayout>() {
    static const TTypeInfo t = TTypeInfo::Enumeration("TTextLayout", {"tlTop", "tlCenter", "tlBottom"});
    return t;
}
template <>
const TTypeInfo& TypeInfo<TEditCharCase>() {
    static const TTypeInfo t = TTypeInfo::Enumeration("TEditCharCase", {"ecNormal", "ecUpperCase", "ecLowerCase"});
    return t;
}

// Only the first single '&' counts, and a doubled "&&" is skipped as a literal ampersand. For
// "&&Save &As" and key 'a', the scan skips the pair, reaches "&A" and compares 'A' with 'a'
// without regard to case. A trailing '&' has no following character and matches nothing.
bool IsAccel(char key, const std::string& caption) {
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        return SameText(std::string(1, caption[i + 1]), std::string(1, key));
    }
    return false;
}

// ---- TCustomLabel

const TClassInfo& TCustomLabel::StaticClassInfo() {
    static const TClassInfo info(
        TClassDef<TCustomLabel>("TCustomLabel", TGraphicControl::StaticClassInfo())
            .Declare("Alignment", &TCustomLabel::Alignment, &TCustomLabel::SetAlignment)
            .Declare("FocusControl", &TCustomLabel::FocusControl, &TCustomLabel::SetFocusControl)
            .Declare("Layout", &TCustomLabel::Layout, &TCustomLabel::SetLayout)
            .Declare("ShowAccelChar", &TCustomLabel::ShowAccelChar, &TCustomLabel::SetShowAccelChar)
            .Declare("Transparent", &TCustomLabel::Transparent, &TCustomLabel::SetTransparent)
            .Declare("WordWrap", &TCustomLabel::WordWrap, &TCustomLabel::SetWordWrap));
    return info;
}
WCL_CLASS_INFO_OF(TCustomLabel)

TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner) {
    // csSetCaption, csOpaque and the other styles are set before AutoSize, so the sizing that
    // SetAutoSize starts already sees them.
    SetControlStyle({csCaptureMouse, csClickEvents, csSetCaption, csOpaque, csReplicatable, csDoubleClicks});
    SetBounds(0, 0, 65, 17);
    SetAutoSize(true);
}

// Registers for free notification so that Notification can drop the pointer when the named control
// is destroyed.
void TCustomLabel::SetFocusControl(TWinControl* control) {
    if (focusControl_ == control) return;
    if (focusControl_) focusControl_->RemoveFreeNotification(*this);
    focusControl_ = control;
    if (control) control->FreeNotification(*this);
}

void TCustomLabel::Notification(TComponent& component, TOperation operation) {
    TGraphicControl::Notification(component, operation);
    // Clears the pointer only when the removed component is the focus control, so WndProc never
    // uses a destroyed control.
    if (operation == opRemove && &component == focusControl_) focusControl_ = nullptr;
}

void TCustomLabel::SetAlignment(TAlignment value) {
    alignment_ = value;
    Invalidate();
}

void TCustomLabel::SetAutoSize(bool value) {
    TGraphicControl::SetAutoSize(value);
    AdjustBounds();
}

void TCustomLabel::TextChanged() {
    TGraphicControl::TextChanged();
    AdjustBounds();
}

void TCustomLabel::FontChanged() {
    TGraphicControl::FontChanged();
    AdjustBounds();
}

void TCustomLabel::Loaded() {
    TGraphicControl::Loaded();
    AdjustBounds();
}

void TCustomLabel::AdjustBounds() {
    // Does nothing while the component is loading or reading, since caption, font and alignment
    // may not be set yet; Loaded runs it again once they are.
    if (!AutoSize() || ComponentState().Contains(csLoading) || ComponentState().Contains(csReading)) return;
    // An empty caption keeps the height of a line, as a blank does.
    std::string caption = Caption();
    // With ShowAccelChar a lone "&" has nothing to draw, so it is padded like an empty caption.
    if (caption.empty() || (showAccelChar_ && caption == "&")) caption += ' ';
    // The current Width is passed as the wrapping width only when WordWrap is on.
    TSize size = LabelTextExtent(caption, Font()->Data(), wordWrap_ ? Width() : 0, showAccelChar_);
    // A right-justified label keeps its right edge: with Left 10, Width 100 and text 40 wide, the
    // new Left is 70.
    int left = alignment_ == taRightJustify ? Left() + Width() - size.cx : Left();
    SetBounds(left, Top(), size.cx, size.cy);
}

void TCustomLabel::SetLayout(TTextLayout value) {
    layout_ = value;
    Invalidate();
}

void TCustomLabel::SetTransparent(bool value) {
    transparent_ = value;
    Invalidate();
}

void TCustomLabel::SetWordWrap(bool value) {
    // Wrapping changes the measured extent, so bounds are recomputed before the repaint.
    wordWrap_ = value;
    AdjustBounds();
    Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool value) {
    showAccelChar_ = value;
    AdjustBounds();
    Invalidate();
}

void TCustomLabel::WndProc(TMessage& message) {
    // CM_DIALOGCHAR never reaches the base class; Result 1 is set only when focus actually moved,
    // which marks the key as handled.
    if (message.Msg == CM_DIALOGCHAR) {
        // The label's accelerator moves the focus to the control it names.
        if (focusControl_ && Enabled() && showAccelChar_ && IsAccel(static_cast<char>(message.WParam), Caption()) &&
            focusControl_->CanFocus()) {
            focusControl_->SetFocus();
            message.Result = 1;
        }
        return;
    }
    TGraphicControl::WndProc(message);
}

// ---- TCustomEdit

const TClassInfo& TCustomEdit::StaticClassInfo() {
    static const TClassInfo info(
        TClassDef<TCustomEdit>("TCustomEdit", TWinControl::StaticClassInfo())
            .Declare("AutoSelect", &TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect)
            .Declare("BorderStyle", &TCustomEdit::BorderStyle, &TCustomEdit::SetBorderStyle, &BorderStyleTypeInfo())
            .Declare("CharCase", &TCustomEdit::CharCase, &TCustomEdit::SetCharCase)
            .Declare("HideSelection", &TCustomEdit::HideSelection, &TCustomEdit::SetHideSelection)
            .Declare("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength)
            .Declare("PasswordChar", &TCustomEdit::PasswordChar, &TCustomEdit::SetPasswordChar)
            .Declare("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly)
            .DeclareEvent("OnChange", &TCustomEdit::OnChange));
    return info;
}
WCL_CLASS_INFO_OF(TCustomEdit)

TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner) {
    // csFixedHeight is set here, but TCustomMemo replaces the whole style set without it.
    SetControlStyle({csClickEvents, csSetCaption, csDoubleClicks, csFixedHeight});
    SetBounds(0, 0, 121, 21);
    SetTabStop(true);
    SetColor(clWindow);
    SetParentColor(false);
    SetAutoSize(true);
    SetTakesFocusOnClick(true);
}

namespace {

// ecNormal returns the text unchanged.
std::string ApplyCase(std::string text, TEditCharCase charCase) {
    if (charCase == ecUpperCase) return UpperCase(text);
    if (charCase == ecLowerCase) return LowerCase(text);
    return text;
}

}  // namespace

void TCustomEdit::SetSelStart(int value) { text::SetSelectionStart(selStart_, selLength_, value, GetText().size()); }

void TCustomEdit::SetSelLength(int value) {
    text::SetSelectionLength(selStart_, selLength_, value, GetText().size());
}

std::string TCustomEdit::SelText() const { return text::SelectedText(GetText(), selStart_, selLength_); }

// typing_ tells TextChanged that the change came from editing, so the selection is not reset to
// the start. The flag is cleared again if SetText throws, so that text set later in code still
// resets the caret.
void TCustomEdit::SetSelText(const std::string& inserted) {
    std::string text = text::ReplaceSelection(GetText(), selStart_, selLength_, inserted, maxLength_);
    typing_ = true;
    try {
        SetText(text);
    } catch (...) {
        typing_ = false;
        throw;
    }
    typing_ = false;
}

void TCustomEdit::SelectAll() {
    selStart_ = 0;
    selLength_ = static_cast<int>(GetText().size());
}

void TCustomEdit::ClearSelection() {
    // An empty selection deletes nothing and leaves the text and OnChange untouched.
    if (selLength_ > 0) SetSelText("");
}

void TCustomEdit::SetPasswordChar(char value) {
    passwordChar_ = value;
    Invalidate();
}

void TCustomEdit::SetBorderStyle(TBorderStyle value) {
    if (borderStyle_ == value) return;
    borderStyle_ = value;
    // The border belongs to the window frame, so the frame is recalculated instead of only
    // repainting the client area.
    FrameChanged();
}

void TCustomEdit::SetCharCase(TEditCharCase value) {
    charCase_ = value;
    // Switching to upper or lower case converts the existing text at once; returning to ecNormal
    // keeps it as it is. SetText here also resets the selection and fires OnChange.
    if (value != ecNormal) SetText(ApplyCase(GetText(), value));
}

void TCustomEdit::Change() { OnChange(this); }

void TCustomEdit::TextChanged() {
    TWinControl::TextChanged();
    // Text set in code puts the caret at the start, as the window does.
    if (!typing_) {
        // Text set in code collapses the selection to position 0.
        selStart_ = 0;
        selLength_ = 0;
    }
    Change();
}

void TCustomEdit::DoEnter() {
    // Skipped while the left button is down, so that focusing with a click lets the click place
    // the caret instead of selecting all.
    if (autoSelect_ && !IsMultiLine() && !ControlState().Contains(csLButtonDown)) SelectAll();
    TWinControl::DoEnter();
}

LRESULT TCustomEdit::DialogCode() const { return DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL; }

void TCustomEdit::TypeText(const std::string& text) {
    if (readOnly_) return;
    modified_ = true;
    // Typed text is converted to CharCase before it replaces the selection, so MaxLength limits
    // the converted text.
    SetSelText(ApplyCase(text, charCase_));
}

void TCustomEdit::HandleKey(int key) {
    auto length = static_cast<int>(GetText().size());
    bool shift = GetKeyState(VK_SHIFT) < 0;
    // The caret end of the selection moves; with Shift the other end stays.
    int anchor = selStart_, caret = selStart_ + selLength_;
    // caretAtStart_ records which end of the selection holds the caret after a Shift move
    // leftward.
    if (selLength_ > 0 && caretAtStart_) std::swap(anchor, caret);
    int target = caret;
    switch (key) {
        // Without Shift, Left and Right first collapse a selection to its near or far end. For
        // text "hello" with selStart 1 and length 3, Left gives 1 and Right gives 4. From an empty
        // selection at 2, Shift+Left gives selStart 1, length 1, caret at the start.
        case VK_LEFT: target = (!shift && selLength_ > 0) ? std::min(anchor, caret) : caret - 1; break;
        case VK_RIGHT: target = (!shift && selLength_ > 0) ? std::max(anchor, caret) : caret + 1; break;
        case VK_HOME: target = 0; break;
        case VK_END: target = length; break;
        case VK_DELETE:
            if (readOnly_) return;
            // With no selection, Delete selects the one character after the caret and removes it;
            // at the end of the text it does nothing.
            if (selLength_ == 0) {
                if (selStart_ >= length) return;
                selLength_ = 1;
            }
            modified_ = true;
            SetSelText("");
            return;
        default: return;
    }
    // Keeps the target inside 0..length, so Left at 0 and Right at the end leave the caret where
    // it is.
    target = std::clamp(target, 0, length);
    // Without Shift the anchor follows the caret, which leaves an empty selection at the target.
    if (!shift) anchor = target;
    selStart_ = std::min(anchor, target);
    selLength_ = std::abs(target - anchor);
    caretAtStart_ = target < anchor;
}

void TCustomEdit::DefaultHandler(TMessage& message) {
    switch (message.Msg) {
        case WM_CHAR: {
            auto c = static_cast<char>(message.WParam);
            if (c == '\b') {
                if (readOnly_) return;
                // Backspace with no selection selects the character before the caret and removes
                // it; at position 0 it does nothing.
                if (selLength_ == 0) {
                    if (selStart_ == 0) return;
                    --selStart_;
                    selLength_ = 1;
                }
                modified_ = true;
                SetSelText("");
            } else if (static_cast<unsigned char>(c) >= ' ') {
                TypeText(std::string(1, c));
            }
            return;
        }
        case WM_KEYDOWN: HandleKey(static_cast<int>(message.WParam)); return;
        default: TWinControl::DefaultHandler(message); return;
    }
}

// ---- TCustomMemo

namespace {

// Turns every break that LineBreakLength finds, whatever its length, into "\r\n" and copies all
// other characters as they are.
std::string AdjustLineBreaks(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t b = LineBreakLength(text, i);
        if (b) {
            out += "\r\n";
            i += b;
        } else {
            out += text[i++];
        }
    }
    return out;
}

}  // namespace

// The lines of a memo as the window holds them: every line, the empty one
// after a final break included; indexes that name no line are ignored.
class TMemoStrings : public TStrings {
public:
    explicit TMemoStrings(TCustomMemo& memo) : memo_(memo) {}

    // An index inside the physical lines inserts the text and a break before that line. If the
    // text ends in a break, inserting at Count goes in front of the trailing empty line, so it
    // appends. Otherwise an index equal to the number of lines adds a break and the text after the
    // last line. Any other index is ignored.
    void Insert(int index, const std::string& text) override {
        if (index < 0) return;
        auto lines = Physical();
        std::string all = memo_.Text();
        if (index < static_cast<int>(lines.size())) {
            all.insert(lines[static_cast<std::size_t>(index)].start, text + "\r\n");
        } else {
            // Past the end by more than one line, or after a trailing empty line, there is no line
            // to append to.
            if (index - 1 >= static_cast<int>(lines.size())) return;
            const Line& last = lines[static_cast<std::size_t>(index - 1)];
            if (last.length == 0) return;
            all.insert(last.start + last.length, "\r\n" + text);
        }
        memo_.SetText(all);
    }

    void Delete(int index) override {
        auto lines = Physical();
        if (index < 0 || index >= static_cast<int>(lines.size())) return;
        const Line& line = lines[static_cast<std::size_t>(index)];
        std::string all = memo_.Text();
        // Removes the line together with the break after it; the last line has no break after it,
        // so only its characters go.
        std::size_t end = static_cast<std::size_t>(index) + 1 < lines.size()
                              ? lines[static_cast<std::size_t>(index) + 1].start
                              : line.start + line.length;
        all.erase(line.start, end - line.start);
        memo_.SetText(all);
    }

    void Clear() override { memo_.SetText(""); }

protected:
    std::string Get(int index) const override {
        auto lines = Physical();
        if (index < 0 || index >= static_cast<int>(lines.size())) return {};
        const Line& line = lines[static_cast<std::size_t>(index)];
        return memo_.Text().substr(line.start, line.length);
    }

    int GetCount() const override {
        auto lines = Physical();
        auto count = static_cast<int>(lines.size());
        // The empty line after a final break is not counted, so "a\r\n" has Count 1 and empty text
        // has Count 0.
        if (count > 0 && lines.back().length == 0) --count;
        return count;
    }

    void Put(int index, const std::string& text) override {
        auto lines = Physical();
        if (index < 0 || index >= static_cast<int>(lines.size())) return;
        const Line& line = lines[static_cast<std::size_t>(index)];
        std::string all = memo_.Text();
        // Only the characters of the line are replaced; its break stays.
        all.replace(line.start, line.length, text);
        memo_.SetText(all);
    }

    std::string GetTextStr() const override { return memo_.Text(); }

    void SetTextStr(std::string_view text) override {
        std::string adjusted = AdjustLineBreaks(text);
        // Unchanged text is not written back, so assigning the same lines fires no OnChange and
        // keeps the selection.
        if (adjusted != memo_.Text()) memo_.SetText(adjusted);
    }

private:
    struct Line {
        std::size_t start;
        std::size_t length;
    };

    // Splits Text at each break into start and length pairs, always ending with the piece after
    // the last break. "a\r\nb" gives {0,1},{3,1}, "a\r\n" gives {0,1},{3,0} and empty text gives
    // {0,0}.
    std::vector<Line> Physical() const {
        std::vector<Line> lines;
        std::string text = memo_.Text();
        std::size_t start = 0;
        for (std::size_t i = 0; i < text.size();) {
            if (std::size_t b = LineBreakLength(text, i)) {
                lines.push_back({start, i - start});
                i += b;
                start = i;
            } else {
                ++i;
            }
        }
        lines.push_back({start, text.size() - start});
        return lines;
    }

    TCustomMemo& memo_;
};

const TClassInfo& TCustomMemo::StaticClassInfo() {
    static const TClassInfo info(
        TClassDef<TCustomMemo>("TCustomMemo", TCustomEdit::StaticClassInfo())
            .Declare("Alignment", &TCustomMemo::Alignment, &TCustomMemo::SetAlignment)
            .Declare("Lines", &TCustomMemo::Lines, &TCustomMemo::SetLines)
            .Declare("ScrollBars", &TCustomMemo::ScrollBars, &TCustomMemo::SetScrollBars)
            .Declare("WantReturns", &TCustomMemo::WantReturns, &TCustomMemo::SetWantReturns)
            .Declare("WantTabs", &TCustomMemo::WantTabs, &TCustomMemo::SetWantTabs)
            .Declare("WordWrap", &TCustomMemo::WordWrap, &TCustomMemo::SetWordWrap));
    return info;
}
WCL_CLASS_INFO_OF(TCustomMemo)

TCustomMemo::TCustomMemo(TComponent* owner) : TCustomEdit(owner), lines_(std::make_unique<TMemoStrings>(*this)) {
    // Replaces the edit's style set without csFixedHeight and turns AutoSize off, so the memo
    // keeps the height it is given.
    SetControlStyle({csClickEvents, csSetCaption, csDoubleClicks});
    SetBounds(0, 0, 185, 89);
    SetAutoSize(false);
}

TCustomMemo::~TCustomMemo() = default;

namespace {

void ShowScrollBars(HWND window, TScrollStyle style) {
    bool horizontal = style == ssHorizontal || style == ssBoth;
    bool vertical = style == ssVertical || style == ssBoth;
    // Both at once where they agree, so that the client area changes once.
    if (horizontal == vertical) {
        // For ssNone this hides both bars and for ssBoth it shows both, in one call.
        ShowScrollBar(window, SB_BOTH, vertical);
        return;
    }
    ShowScrollBar(window, SB_HORZ, horizontal);
    ShowScrollBar(window, SB_VERT, vertical);
}

}  // namespace

void TCustomMemo::SetScrollBars(TScrollStyle value) {
    if (scrollBars_ == value) return;
    scrollBars_ = value;
    // Without a window only the value is stored; InitScrollBars applies it once the handle exists.
    if (HandleAllocated()) ShowScrollBars(Handle(), value);
}

void TCustomMemo::InitScrollBars() { ShowScrollBars(Handle(), scrollBars_); }

void TCustomMemo::SetLines(TStrings* lines) {
    // A null list is ignored; otherwise its lines are copied through TMemoStrings into the memo's
    // text.
    if (lines) lines_->Assign(*lines);
}

LRESULT TCustomMemo::DialogCode() const {
    LRESULT code = TCustomEdit::DialogCode() | DLGC_WANTALLKEYS;
    if (wantTabs_) code |= DLGC_WANTTAB;
    // DLGC_WANTALLKEYS is added first and then removed again when Return is not wanted, so Return
    // can reach the dialog.
    if (!wantReturns_) code &= ~DLGC_WANTALLKEYS;
    return code;
}

void TCustomMemo::DefaultHandler(TMessage& message) {
    if (message.Msg == WM_CHAR) {
        auto c = static_cast<char>(message.WParam);
        // An unwanted Return or Tab is swallowed here and never reaches the edit's character
        // handling.
        if (c == '\r') {
            if (wantReturns_) TypeText("\r\n");
            return;
        }
        if (c == '\t') {
            if (wantTabs_) TypeText("\t");
            return;
        }
    }
    TCustomEdit::DefaultHandler(message);
}

// ---- published classes

const TClassInfo& TLabel::StaticClassInfo() {
    // Publish exposes, by name, properties declared on this class or on its ancestors, such as
    // those TCustomLabel declares above.
    static const TClassInfo info(
        TClassDef<TLabel>("TLabel", TCustomLabel::StaticClassInfo())
            .Publish({"Align", "Alignment", "Anchors", "AutoSize", "Caption", "Color", "Constraints", "Enabled",
                      "FocusControl", "Font", "Layout", "ParentColor", "ParentFont", "ParentShowHint", "PopupMenu",
                      "ShowAccelChar", "ShowHint", "Transparent", "Visible", "WordWrap", "OnClick", "OnDblClick",
                      "OnMouseDown", "OnMouseMove", "OnMouseUp"})
            .Creatable());
    return info;
}
WCL_CLASS_INFO_OF(TLabel)

const TClassInfo& TEdit::StaticClassInfo() {
    static const TClassInfo info(
        TClassDef<TEdit>("TEdit", TCustomEdit::StaticClassInfo())
            .Publish({"Anchors", "AutoSelect", "AutoSize", "BorderStyle", "CharCase", "Color", "Constraints",
                      "Enabled", "Font", "HideSelection", "MaxLength", "ParentColor", "ParentFont", "ParentShowHint",
                      "PasswordChar", "PopupMenu", "ReadOnly", "ShowHint", "TabOrder", "TabStop", "Text", "Visible",
                      "OnChange", "OnClick", "OnDblClick", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp",
                      "OnMouseDown", "OnMouseMove", "OnMouseUp"})
            .Creatable());
    return info;
}
WCL_CLASS_INFO_OF(TEdit)

const TClassInfo& TMemo::StaticClassInfo() {
    static const TClassInfo info(
        TClassDef<TMemo>("TMemo", TCustomMemo::StaticClassInfo())
            .Publish({"Align", "Alignment", "Anchors", "BorderStyle", "Color", "Constraints", "Enabled", "Font",
                      "HideSelection", "Lines", "MaxLength", "ParentColor", "ParentFont", "ParentShowHint",
                      "PopupMenu", "ReadOnly", "ScrollBars", "ShowHint", "TabOrder", "TabStop", "Visible",
                      "WantReturns", "WantTabs", "WordWrap", "OnChange", "OnClick", "OnDblClick", "OnEnter", "OnExit",
                      "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove", "OnMouseUp"})
            .Creatable());
    return info;
}
WCL_CLASS_INFO_OF(TMemo)

}  // namespace wcl
