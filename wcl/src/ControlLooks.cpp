/*
 * Draws each class of the library's controls that paints itself. Each routine reads the control's
 * properties into the arguments or look structs of a matching Draw routine and calls it.
 * PaintControlLook starts at the control's own class info and follows Parent until it finds a
 * class in the table, so subclasses take the look of their nearest listed ancestor. The table is a
 * function-local static built once and keyed by the address of each class info. Every routine
 * static_casts the control to the class it is keyed under, which holds because the lookup reaches
 * a routine only for that class or its descendants.
 */
#include "ControlLooks.h"

#include <algorithm>
#include <map>
#include <vector>

#include <wcl/Buttons.h>
#include <wcl/ComCtrls.h>
#include <wcl/ControlPainting.h>
#include <wcl/ExtCtrls.h>
#include <wcl/Forms.h>
#include <wcl/Graphics.h>
#include <wcl/ImageListComponent.h>
#include <wcl/StdCtrls.h>

namespace wcl::detail {

namespace {

// Each look reads the control's model and draws it; none changes the control.

TRect Client(const TControl& control) {
    // All drawing uses client coordinates, which is what the header promises callers.
    return control.ClientRect();
}

void PaintLabel(TControl& control, TCanvas& canvas) {
    auto& label = static_cast<TCustomLabel&>(control);
    // A transparent label leaves the background as it is; an opaque one first fills its client
    // area with its colour.
    if (!label.Transparent()) {
        canvas.Brush().Style = bsSolid;
        canvas.Brush().Color = label.Color();
        canvas.FillRect(Client(label));
    }
    // Passes the label's alignment, word wrap, vertical layout and accelerator setting on to
    // DrawLabelText.
    DrawLabelText(canvas, Client(label), label.Caption(), label.Font()->Data(), label.Alignment(),
                  label.Enabled(), label.WordWrap(), label.Layout(), label.ShowAccelChar());
}

TButtonLook GlyphLook(const std::shared_ptr<TBitmap>& glyph, int numGlyphs, TButtonLayout layout, int margin,
                      int spacing) {
    // The glyph is a raw pointer borrowed from the control's shared bitmap, so it is only used
    // during the Draw call that follows.
    TButtonLook look;
    look.Glyph = glyph.get();
    look.NumGlyphs = numGlyphs;
    look.Layout = layout;
    look.Margin = margin;
    look.Spacing = spacing;
    return look;
}

void PaintButton(TControl& control, TCanvas& canvas) {
    auto& button = static_cast<TButton&>(control);
    TButtonLook look;
    // A plain TButton leaves the look's Glyph null, so only the caption is drawn; a TBitBtn also
    // gets its glyph strip and layout.
    if (auto* bitBtn = dynamic_cast<TBitBtn*>(&button))
        look = GlyphLook(bitBtn->Glyph(), bitBtn->NumGlyphs(), bitBtn->Layout(), bitBtn->Margin(),
                         bitBtn->Spacing());
    look.Caption = button.Caption();
    look.Font = button.Font()->Data();
    look.Enabled = button.Enabled();
    // The frame of the button that Enter clicks shows on a form only.
    look.Default = button.IsActiveButton() && GetParentForm(&button);
    look.Pressed = button.Pressed();
    look.Focused = button.Focused();
    DrawButtonFace(canvas, Client(button), look);
}

void PaintSpeedButton(TControl& control, TCanvas& canvas) {
    auto& button = static_cast<TSpeedButton&>(control);
    TButtonLook look =
        GlyphLook(button.Glyph(), button.NumGlyphs(), button.Layout(), button.Margin(), button.Spacing());
    look.Caption = button.Caption();
    look.Font = button.Font()->Data();
    look.Enabled = button.Enabled();
    // Pressed follows csClicked, the state while the mouse is held, while Down is the button's own
    // latched state.
    look.Pressed = button.ControlState().Contains(csClicked);
    look.Down = button.Down();
    look.Flat = button.Flat();
    DrawButtonFace(canvas, Client(button), look);
}

void PaintCheckBox(TControl& control, TCanvas& canvas) {
    auto& box = static_cast<TCustomCheckBox&>(control);
    // Passes the three-state State, so a grayed box gets its own look.
    DrawCheckBox(canvas, Client(box), box.Caption(), box.State(), box.Font()->Data(), box.Enabled(),
                 box.Focused(), box.Alignment());
}

void PaintRadioButton(TControl& control, TCanvas& canvas) {
    auto& button = static_cast<TRadioButton&>(control);
    DrawRadioButton(canvas, Client(button), button.Caption(), button.Checked(), button.Font()->Data(),
                    button.Enabled(), button.Focused(), button.Alignment());
}

void PaintGroupBox(TControl& control, TCanvas& canvas) {
    // Uses only TControl accessors, so no cast is needed.
    DrawGroupBox(canvas, Client(control), control.Caption(), control.Font()->Data(), control.Color(),
                 control.Enabled());
}

void PaintPanel(TControl& control, TCanvas& canvas) {
    auto& panel = static_cast<TCustomPanel&>(control);
    DrawPanel(canvas, Client(panel), panel.BevelOuter(), panel.BevelInner(), panel.BevelWidth(),
              panel.Caption(), panel.Font()->Data(), panel.Alignment(), panel.Enabled());
}

void PaintEdit(TControl& control, TCanvas& canvas) {
    auto& edit = static_cast<TCustomEdit&>(control);
    TEditLook look;
    look.Text = edit.Text();
    look.Font = edit.Font()->Data();
    look.SelStart = edit.SelStart();
    look.SelLength = edit.SelLength();
    // The selection is shown while the edit has focus, or at any time when HideSelection is off.
    look.ShowSelection = edit.Focused() || !edit.HideSelection();
    look.Enabled = edit.Enabled();
    look.Color = edit.Color();
    look.PasswordChar = edit.PasswordChar();
    if (auto* memo = dynamic_cast<TCustomMemo*>(&edit)) {
        // A memo draws several lines. It wraps only when it has no horizontal scroll bar, and it
        // never masks its text, even when PasswordChar is set.
        look.MultiLine = true;
        look.WordWrap =
            memo->WordWrap() && memo->ScrollBars() != ssHorizontal && memo->ScrollBars() != ssBoth;
        look.Alignment = memo->Alignment();
        look.PasswordChar = 0;
    }
    DrawEditText(canvas, Client(edit), look);
}

void PaintListBox(TControl& control, TCanvas& canvas) {
    auto& list = static_cast<TCustomListBox&>(control);
    // Copies every item and its selected flag (stored as 0 or 1) so the look owns its data while
    // drawing.
    std::vector<std::string> items;
    std::vector<std::uint8_t> selected;
    for (int i = 0; i < list.Count(); ++i) {
        items.push_back(list.Items()->Strings(i));
        selected.push_back(list.Selected(i) ? 1 : 0);
    }
    TListItemsLook look;
    look.Items = items;
    look.Selected = selected;
    look.ItemIndex = list.ItemIndex();
    look.TopIndex = list.TopIndex();
    look.ItemHeight = list.ItemHeight();
    look.Font = list.Font()->Data();
    look.Focused = list.Focused();
    look.Enabled = list.Enabled();
    look.Color = list.Color();
    DrawListItems(canvas, Client(list), look);
}

void PaintComboBox(TControl& control, TCanvas& canvas) {
    auto& combo = static_cast<TCustomComboBox&>(control);
    DrawComboBox(canvas, Client(combo), combo.Text(), combo.Font()->Data(), combo.Style(), combo.Enabled(),
                 combo.Focused(), combo.Color());
}

void PaintListView(TControl& control, TCanvas& canvas) {
    auto& view = static_cast<TListView&>(control);
    TListViewLook look;
    // One entry per column, holding caption, width and alignment.
    for (int c = 0; c < view.Columns()->Count(); ++c) {
        const TListColumn& column = *view.Columns()->Items(c);
        look.Columns.push_back({column.Caption(), column.Width(), column.Alignment()});
    }
    for (int r = 0; r < view.Items()->Count(); ++r) {
        const TListItem& item = *view.Items()->Item(r);
        TListViewRowLook row;
        // The first cell of each row is the item's caption, followed by its sub-items in order.
        row.Cells.push_back(item.Caption());
        for (int s = 0; s < item.SubItems()->Count(); ++s) row.Cells.push_back(item.SubItems()->Strings(s));
        row.Selected = item.Selected();
        row.Focused = item.Focused();
        look.Rows.push_back(std::move(row));
    }
    look.Report = view.ViewStyle() == vsReport;
    look.ShowHeaders = view.ShowColumnHeaders();
    look.RowSelect = view.RowSelect();
    look.GridLines = view.GridLines();
    look.Focused = view.Focused();
    // The selection is hidden whenever HideSelection is set, whether or not the view has focus.
    look.ShowSelection = !view.HideSelection();
    look.Font = view.Font()->Data();
    look.Color = view.Color();
    DrawListView(canvas, Client(view), look);
}

void PaintProgressBar(TControl& control, TCanvas& canvas) {
    auto& bar = static_cast<TProgressBar&>(control);
    DrawProgressBar(canvas, Client(bar), bar.Min(), bar.Max(), bar.Position(), bar.Smooth(),
                    bar.Orientation() == pbVertical);
}

void PaintTabControl(TControl& control, TCanvas& canvas) {
    auto& tabs = static_cast<TTabControl&>(control);
    std::vector<TTabLook> looks;
    for (int i = 0; i < tabs.Tabs()->Count(); ++i)
        looks.push_back({tabs.Tabs()->Strings(i), tabs.TabRect(i)});
    DrawTabControl(canvas, Client(tabs), looks, tabs.TabIndex(), tabs.Font()->Data(), tabs.Enabled(),
                   tabs.Focused());
}

void PaintToolBar(TControl& control, TCanvas& canvas) {
    auto& bar = static_cast<TToolBar&>(control);
    TRect r = Client(bar);
    // Each edge border is an etched line: shadow, then highlight.
    auto etched = [&](TPoint a, TPoint b, TPoint step) {
        for (TColor color : {clBtnShadow, clBtnHighlight}) {
            canvas.Pen().Color = color;
            canvas.MoveTo(a.X, a.Y);
            canvas.LineTo(b.X, b.Y);
            a = {a.X + step.X, a.Y + step.Y};
            b = {b.X + step.X, b.Y + step.Y};
        }
    };
    TEdgeBorders edges = bar.EdgeBorders();
    if (edges.Contains(ebTop)) etched({r.Left, r.Top}, {r.Right, r.Top}, {0, 1});
    // The bottom and right lines start 2 pixels in, so the second line lands on the last pixel.
    // For example, with r.Bottom at 30 the shadow is drawn at y 28 and the highlight at y 29.
    if (edges.Contains(ebBottom)) etched({r.Left, r.Bottom - 2}, {r.Right, r.Bottom - 2}, {0, 1});
    if (edges.Contains(ebLeft)) etched({r.Left, r.Top}, {r.Left, r.Bottom}, {1, 0});
    if (edges.Contains(ebRight)) etched({r.Right - 2, r.Top}, {r.Right - 2, r.Bottom}, {1, 0});
}

void PaintToolButton(TControl& control, TCanvas& canvas) {
    auto& button = static_cast<TToolButton&>(control);
    TRect r = Client(button);
    TToolBar* bar = button.ToolBar();
    // A separator only leaves space.
    if (button.Style() == tbsSeparator || button.Style() == tbsDivider) {
        if (button.Style() == tbsDivider) {
            // A divider is two one-pixel lines just left of centre, inset 2 pixels at top and
            // bottom. For a width of 8, the shadow is at x 3 and the highlight at x 4.
            std::int32_t x = (r.Left + r.Right) / 2 - 1;
            canvas.Pen().Color = clBtnShadow;
            canvas.MoveTo(x, r.Top + 2);
            canvas.LineTo(x, r.Bottom - 2);
            canvas.Pen().Color = clBtnHighlight;
            canvas.MoveTo(x + 1, r.Top + 2);
            canvas.LineTo(x + 1, r.Bottom - 2);
        }
        return;
    }
    TButtonLook look;
    look.Font = button.Font()->Data();
    look.Enabled = button.Enabled();
    look.Pressed = button.ControlState().Contains(csClicked);
    look.Down = button.Down();
    // A button outside a tool bar is drawn flat.
    look.Flat = !bar || bar->Flat();
    // List style puts the caption to the right of the image instead of below it.
    const bool listStyle = bar && bar->ShowCaptions() && bar->List();
    // The face draws the caption only in the below-image caption style; in list style the caption
    // is drawn separately, beside the image.
    if (bar && bar->ShowCaptions() && !listStyle) look.Caption = button.Caption();
    DrawButtonFace(canvas, r, look);
    auto* images = bar ? dynamic_cast<TImageListComponent*>(bar->Images()) : nullptr;
    // Images are used only when they are a TImageListComponent and the index is inside its list.
    const bool hasImage = images && button.ImageIndex() >= 0 && button.ImageIndex() < images->List().Count();
    // The content moves one pixel right and down while the button is pressed or down.
    std::int32_t shift = look.Pressed || look.Down ? 1 : 0;
    if (listStyle) {
        // In list style, the image sits 4 pixels from the left edge and is centred vertically; the
        // caption starts 4 pixels after the image.
        std::int32_t x = r.Left + 4 + shift;
        if (hasImage) {
            const TImageList& list = images->List();
            list.Draw(canvas, x, r.Top + (r.Height() - list.Height()) / 2 + shift, button.ImageIndex());
            x += list.Width() + 4;
        }
        const std::string caption = button.Caption();
        if (caption.empty()) return;
        TSize extent = LabelTextExtent(caption, look.Font, 0);
        DrawLabelText(canvas, Bounds(x, r.Top + (r.Height() - extent.cy) / 2 + shift, r.Right - x, extent.cy),
                      caption, look.Font, taLeftJustify, look.Enabled);
        return;
    }
    if (!hasImage) return;
    const TImageList& list = images->List();
    // Reserves the height of one text line under the image for the caption. It is measured in the
    // button font, which DrawButtonFace left on the canvas.
    std::int32_t captionRoom = look.Caption.empty() ? 0 : canvas.TextHeight(std::string_view("Wg"));
    std::int32_t x = r.Left + (r.Width() - list.Width()) / 2 + shift;
    // For example, with a height of 40, an image height of 16 and a caption room of 13, the image
    // top is at r.Top + 5.
    std::int32_t y = r.Top + (r.Height() - list.Height() - captionRoom) / 2 + shift;
    list.Draw(canvas, x, y, button.ImageIndex());
}

void PaintImage(TControl& control, TCanvas& canvas) {
    auto& image = static_cast<TImage&>(control);
    const std::shared_ptr<TBitmap>& picture = image.Picture();
    // A null or empty picture draws nothing.
    if (!picture || picture->Empty()) return;
    TRect r = Client(image);
    std::int32_t width = picture->Width(), height = picture->Height();
    TRect dest = Bounds(0, 0, width, height);
    // Scales when Stretch is set, or when Proportional is set and the picture is larger than the
    // client area. A smaller picture keeps its size.
    if (image.Stretch() || (image.Proportional() && (width > r.Width() || height > r.Height()))) {
        dest = r;
        if (image.Proportional()) {
            // The largest size with the picture's proportions that fits.
            std::int64_t w = r.Width(), h = static_cast<std::int64_t>(height) * r.Width() / width;
            if (h > r.Height()) {
                h = r.Height();
                w = static_cast<std::int64_t>(width) * r.Height() / height;
            }
            dest = Bounds(0, 0, static_cast<std::int32_t>(w), static_cast<std::int32_t>(h));
        }
    }
    if (image.Center())
        dest = OffsetRect(dest, (r.Width() - dest.Width()) / 2, (r.Height() - dest.Height()) / 2);
    if (dest.Width() == width && dest.Height() == height) {
        // To draw an opaque picture transparently, a copy has its flag set, so the control's
        // picture itself is not changed.
        if (image.Transparent() && !picture->Transparent) {
            TBitmap copy(*picture);
            copy.Transparent = true;
            canvas.Draw(dest.Left, dest.Top, copy);
        } else {
            canvas.Draw(dest.Left, dest.Top, *picture);
        }
    } else {
        // Any size that differs from the picture's own size is stretched into dest.
        canvas.StretchDraw(dest, *picture);
    }
}

using Look = void (*)(TControl& control, TCanvas& canvas);

// The look of each class of the library that paints itself; a class
// without an entry takes its nearest ancestor's. Forms, tool bars without
// borders and animations show their colour alone.
const std::map<const TClassInfo*, Look>& Looks() {
    // Keyed by the address of each class's static info, so each class has exactly one entry.
    static const std::map<const TClassInfo*, Look> looks = {
        {&TCustomLabel::StaticClassInfo(), PaintLabel},
        {&TButton::StaticClassInfo(), PaintButton},
        {&TSpeedButton::StaticClassInfo(), PaintSpeedButton},
        {&TCustomCheckBox::StaticClassInfo(), PaintCheckBox},
        {&TRadioButton::StaticClassInfo(), PaintRadioButton},
        {&TCustomGroupBox::StaticClassInfo(), PaintGroupBox},
        {&TCustomPanel::StaticClassInfo(), PaintPanel},
        {&TCustomEdit::StaticClassInfo(), PaintEdit},
        {&TCustomListBox::StaticClassInfo(), PaintListBox},
        {&TCustomComboBox::StaticClassInfo(), PaintComboBox},
        {&TListView::StaticClassInfo(), PaintListView},
        {&TProgressBar::StaticClassInfo(), PaintProgressBar},
        {&TTabControl::StaticClassInfo(), PaintTabControl},
        {&TToolBar::StaticClassInfo(), PaintToolBar},
        {&TToolButton::StaticClassInfo(), PaintToolButton},
        {&TImage::StaticClassInfo(), PaintImage},
    };
    return looks;
}

}  // namespace

bool PaintControlLook(TControl& control, TCanvas& canvas) {
    const auto& looks = Looks();
    // Goes from the control's class up through Parent; the first class in the table draws.
    // Reaching the root without a match returns false.
    for (const TClassInfo* c = &control.ClassInfo(); c; c = c->Parent()) {
        auto it = looks.find(c);
        if (it == looks.end()) continue;
        it->second(control, canvas);
        return true;
    }
    return false;
}

}  // namespace wcl::detail
