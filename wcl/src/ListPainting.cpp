// The looks of lists and common controls (declared in ControlPainting.h):
// list box items, combo boxes, list views, progress bars and tab controls.

#include <algorithm>
#include <vector>

#include <wcl/ControlPainting.h>
#include <wcl/Graphics.h>

#include "PaintingHelpers.h"

namespace wcl {

namespace {

using paint::Fill;
using paint::Line;

// Height of a sample with both an ascender and a descender, taken as one line of text everywhere
// below.
std::int32_t TextHeightOf(TCanvas& canvas) {
    return canvas.TextHeight(std::string_view("Wg"));
}

// Text in cell placed by alignment with padding on both sides, clipped to
// the cell; text too wide for the cell keeps its start in view.
void CellText(TCanvas& canvas, const TRect& cell, std::string_view text, TAlignment alignment,
              std::int32_t padding) {
    std::int32_t width = canvas.TextWidth(text);
    // Too wide means wider than the cell less both paddings: a cell 60 wide with padding 4 and
    // text 70 wide gives 70 > 52, so x = Left + 4.
    if (width > cell.Width() - 2 * padding) alignment = taLeftJustify;
    std::int32_t x = alignment == taRightJustify ? cell.Right - padding - width
                     : alignment == taCenter     ? cell.Left + (cell.Width() - width) / 2
                                                 : cell.Left + padding;
    // Centred vertically; an odd leftover rounds toward the top.
    std::int32_t y = cell.Top + (cell.Height() - TextHeightOf(canvas)) / 2;
    canvas.TextRect(cell, x, y, text);
}

}  // namespace

void DrawListItems(TCanvas& canvas, const TRect& rect, const TListItemsLook& look) {
    canvas.Font() = look.Font;
    // An ItemHeight of zero or less falls back to the font's text height, at least 1.
    std::int32_t itemHeight = look.ItemHeight > 0 ? look.ItemHeight : std::max(1, TextHeightOf(canvas));
    auto count = static_cast<std::int32_t>(look.Items.size());
    // A negative TopIndex starts at item 0 but still offsets rows by TopIndex; the loop stops at
    // the first row that starts at or below the bottom edge.
    for (std::int32_t i = std::max(0, look.TopIndex); i < count; ++i) {
        TRect row = Bounds(rect.Left, rect.Top + (i - look.TopIndex) * itemHeight, rect.Width(), itemHeight);
        if (row.Top >= rect.Bottom) break;
        // An empty Selected means single selection, judged by ItemIndex; otherwise a nonzero flag
        // marks the row, and rows beyond the vector are unselected.
        bool selected = look.Selected.empty() ? i == look.ItemIndex
                                              : static_cast<std::size_t>(i) < look.Selected.size() &&
                                                    look.Selected[static_cast<std::size_t>(i)] != 0;
        // Unselected text is drawn over the existing background; selected rows are filled with the
        // highlight colour.
        canvas.Brush().Style = selected ? bsSolid : bsClear;
        canvas.Brush().Color = clHighlight;
        // Selected text takes the highlight text colour even when disabled; gray text is used only
        // on unselected rows.
        canvas.Font().Color = selected ? clHighlightText : look.Enabled ? look.Font.Color : clGrayText;
        canvas.TextRect(IntersectRect(row, rect), row.Left + 2, row.Top,
                        look.Items[static_cast<std::size_t>(i)]);
        if (look.Focused && i == look.ItemIndex) canvas.DrawFocusRect(IntersectRect(row, rect));
    }
    // Restores a solid brush for the drawing that follows.
    canvas.Brush().Style = bsSolid;
}

void DrawListBox(TCanvas& canvas, const TRect& rect, std::span<const std::string> items,
                 std::int32_t itemIndex, std::int32_t topIndex, const TFontData& font, bool focused,
                 TColor color) {
    TRect inner = DrawSunkenBorder(canvas, rect);
    Fill(canvas, inner, color);
    canvas.Font() = font;
    std::int32_t itemHeight = std::max(1, TextHeightOf(canvas));
    auto count = static_cast<std::int32_t>(items.size());
    // Item height comes from the font alone; inner height 93 and text height 13 give 7 visible
    // rows, and with 10 items the bar is drawn and the text area narrows by its width.
    std::int32_t visible = std::max(1, inner.Height() / itemHeight);
    topIndex = std::clamp(topIndex, 0, std::max(0, count - 1));
    if (count > visible) {
        TScrollInfo info;
        info.Min = 0;
        info.Max = count - 1;
        info.Page = static_cast<std::uint32_t>(visible);
        info.Pos = topIndex;
        std::int32_t barWidth = GetSystemMetrics(SM_CXVSCROLL);
        DrawScrollBar(canvas, {inner.Right - barWidth, inner.Top, inner.Right, inner.Bottom}, false, info);
        inner.Right -= barWidth;
    }
    TListItemsLook look;
    look.Items = items;
    look.ItemIndex = itemIndex;
    look.TopIndex = topIndex;
    look.ItemHeight = itemHeight;
    look.Font = font;
    look.Focused = focused;
    look.Color = color;
    DrawListItems(canvas, inner, look);
}

void DrawComboBox(TCanvas& canvas, const TRect& rect, std::string_view text, const TFontData& font,
                  TComboBoxStyle style, bool enabled, bool focused, TColor color) {
    TRect inner = DrawSunkenBorder(canvas, rect);
    Fill(canvas, inner, enabled ? color : clBtnFace);
    TRect field = inner;
    // csSimple has no drop-down button, so its text field spans the whole inner width.
    if (style != csSimple) {
        // The button is as wide as a scroll bar but never extends left of the inner edge.
        TRect button{std::max(inner.Left, inner.Right - GetSystemMetrics(SM_CXVSCROLL)), inner.Top,
                     inner.Right, inner.Bottom};
        Fill(canvas, DrawRaisedBorder(canvas, button), clBtnFace);
        paint::DrawArrow(canvas, button, paint::Direction::Down);
        field.Right = button.Left;
    }
    canvas.Font() = font;
    // Only styles other than csDropDown and csSimple show a focused highlight; those two draw
    // plain text.
    bool highlighted = focused && style != csDropDown && style != csSimple;
    TRect textArea = InflateRect(field, -1, -1);
    if (highlighted) Fill(canvas, textArea, clHighlight);
    canvas.Font().Color = highlighted ? clHighlightText : enabled ? font.Color : clGrayText;
    canvas.Brush().Style = bsClear;
    CellText(canvas, textArea, text, taLeftJustify, 1);
    canvas.Brush().Style = bsSolid;
    if (highlighted) canvas.DrawFocusRect(textArea);
}

void DrawListView(TCanvas& canvas, const TRect& rect, const TListViewLook& look) {
    canvas.Font() = look.Font;
    std::int32_t textHeight = TextHeightOf(canvas);
    std::int32_t rowHeight = textHeight + 2;
    std::int32_t y = rect.Top;
    // Report layout needs at least one column; otherwise each row is drawn as one caption cell
    // across the full width.
    bool report = look.Report && !look.Columns.empty();
    std::int32_t totalWidth = 0;
    for (const auto& column : look.Columns) totalWidth += std::max(0, column.Width);
    if (report && look.ShowHeaders) {
        std::int32_t headerHeight = textHeight + 4;
        std::int32_t x = rect.Left;
        // One pass past the last column draws a filler button; it is skipped when the columns
        // already reach or pass the right edge.
        for (std::size_t c = 0; c <= look.Columns.size(); ++c) {
            // The columns, then a blank button up to the right edge.
            std::int32_t width =
                c < look.Columns.size() ? std::max(0, look.Columns[c].Width) : rect.Right - x;
            if (width <= 0) continue;
            TRect button = Bounds(x, y, width, headerHeight);
            // Two nested one-pixel frames give the raised button look, and the remaining face gets
            // the caption with 4 pixels of padding.
            TRect face = Frame3D(canvas, button, clBtnHighlight, cl3DDkShadow, 1);
            face = Frame3D(canvas, face, clBtnFace, clBtnShadow, 1);
            Fill(canvas, face, clBtnFace);
            if (c < look.Columns.size()) {
                canvas.Brush().Style = bsClear;
                canvas.Font().Color = clBtnText;
                CellText(canvas, face, look.Columns[c].Caption, look.Columns[c].Alignment, 4);
                canvas.Brush().Style = bsSolid;
            }
            x += width;
        }
        y += headerHeight;
    }
    for (const TListViewRowLook& row : look.Rows) {
        if (y >= rect.Bottom) break;
        // A selected row is shown only when the view is focused or ShowSelection is set; when
        // unfocused it is filled with the button face colour.
        bool selected = row.Selected && (look.ShowSelection || look.Focused);
        std::string caption = row.Cells.empty() ? std::string() : row.Cells.front();
        // What the selection covers: the whole row, or the caption's text.
        std::int32_t firstWidth = report ? std::max(0, look.Columns.front().Width) : rect.Width();
        TRect mark =
            look.RowSelect && report
                ? Bounds(rect.Left, y, totalWidth, rowHeight)
                : Bounds(rect.Left, y, std::min(firstWidth, canvas.TextWidth(caption) + 6), rowHeight);
        if (selected) Fill(canvas, mark, look.Focused ? clHighlight : clBtnFace);
        std::int32_t x = rect.Left;
        std::size_t cells = report ? look.Columns.size() : 1;
        for (std::size_t c = 0; c < cells; ++c) {
            std::int32_t width = report ? std::max(0, look.Columns[c].Width) : rect.Width();
            TRect cell = Bounds(x, y, width, rowHeight);
            // Highlight text goes on the caption cell, and on every cell under row select in
            // report layout.
            bool onMark = selected && (c == 0 || (look.RowSelect && report));
            canvas.Brush().Style = bsClear;
            canvas.Font().Color = onMark && look.Focused ? clHighlightText : look.Font.Color;
            if (c < row.Cells.size())
                CellText(canvas, cell, row.Cells[c], report ? look.Columns[c].Alignment : taLeftJustify,
                         c == 0 ? 2 : 6);
            x += width;
        }
        canvas.Brush().Style = bsSolid;
        // The focus rectangle is drawn after the text, so the text does not cover it.
        if (row.Focused && look.Focused) canvas.DrawFocusRect(mark);
        y += rowHeight;
        if (look.GridLines && report)
            Line(canvas, rect.Left, y - 1, rect.Left + totalWidth, y - 1, clBtnFace);
    }
    if (look.GridLines && report) {
        std::int32_t x = rect.Left;
        for (const auto& column : look.Columns) {
            x += std::max(0, column.Width);
            // Vertical grid lines run from the top of rect, through the header, down to the end of
            // the last row drawn.
            Line(canvas, x - 1, rect.Top, x - 1, y, clBtnFace);
        }
    }
}

void DrawProgressBar(TCanvas& canvas, const TRect& rect, std::int32_t min, std::int32_t max,
                     std::int32_t position, bool smooth, bool vertical) {
    TRect inner = Frame3D(canvas, rect, clBtnShadow, clBtnHighlight, 1);
    // The span is 64-bit, so max - min cannot overflow; a zero or negative range draws only the
    // frame.
    std::int64_t span = static_cast<std::int64_t>(max) - min;
    if (span <= 0 || inner.IsEmpty()) return;
    TRect bar = InflateRect(inner, -1, -1);
    std::int32_t length = vertical ? bar.Height() : bar.Width();
    auto filled = static_cast<std::int32_t>(
        length * std::clamp<std::int64_t>(static_cast<std::int64_t>(position) - min, 0, span) / span);
    auto part = [&](std::int32_t from, std::int32_t to) {
        // Vertical bars fill from the bottom up.
        return vertical ? TRect{bar.Left, bar.Bottom - to, bar.Right, bar.Bottom - from}
                        : TRect{bar.Left + from, bar.Top, bar.Left + to, bar.Bottom};
    };
    if (smooth) {
        Fill(canvas, part(0, filled), clHighlight);
        return;
    }
    // Blocks two thirds as long as the bar is thick, two pixels apart; the
    // last one only when the position reaches into it.
    std::int32_t block = std::max(2, (vertical ? bar.Width() : bar.Height()) * 2 / 3);
    // A bar 12 pixels thick gives blocks of 8 starting at 0, 10 and 20, so filled 21 draws the
    // third block from 20 to 28.
    for (std::int32_t at = 0; at < filled; at += block + 2)
        Fill(canvas, part(at, std::min(at + block, length)), clHighlight);
}

void DrawTabControl(TCanvas& canvas, const TRect& rect, std::span<const TTabLook> tabs, std::int32_t tabIndex,
                    const TFontData& font, bool enabled, bool focused) {
    std::int32_t strip = 0;
    // The strip is as tall as the lowest tab bottom; tab rectangles are relative to rect, and the
    // body starts below them.
    for (const TTabLook& tab : tabs) strip = std::max(strip, tab.Rect.Bottom);
    TRect body{rect.Left, rect.Top + strip, rect.Right, rect.Bottom};
    TRect inner = Frame3D(canvas, body, clBtnHighlight, cl3DDkShadow, 1);
    Frame3D(canvas, inner, clBtnFace, clBtnShadow, 1);
    // The selected tab comes last: it stands over its neighbours.
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < tabs.size(); ++i)
        if (static_cast<std::int32_t>(i) != tabIndex) order.push_back(i);
    // A tabIndex outside the tabs selects none, and every tab is then drawn in index order.
    if (tabIndex >= 0 && static_cast<std::size_t>(tabIndex) < tabs.size())
        order.push_back(static_cast<std::size_t>(tabIndex));
    for (std::size_t i : order) {
        bool selected = static_cast<std::int32_t>(i) == tabIndex;
        TRect r = OffsetRect(tabs[i].Rect, rect.Left, rect.Top);
        // The selected tab stands out: wider, higher and open to the body.
        r = selected ? TRect{r.Left - 2, r.Top, r.Right + 2, r.Bottom + 1}
                     : TRect{r.Left, r.Top + 2, r.Right, r.Bottom};
        Fill(canvas, InflateRect(r, -1, 0), clBtnFace);
        // Left edge and top in highlight with cut corners: the two LineTo calls continue the
        // outline from where this line ends.
        Line(canvas, r.Left, r.Bottom - 1, r.Left, r.Top + 2, clBtnHighlight);
        canvas.LineTo(r.Left + 2, r.Top);
        canvas.LineTo(r.Right - 2, r.Top);
        // The right edge is drawn in two shades, shadow inside and dark shadow outside.
        Line(canvas, r.Right - 2, r.Top + 1, r.Right - 2, r.Bottom, clBtnShadow);
        Line(canvas, r.Right - 1, r.Top + 2, r.Right - 1, r.Bottom, cl3DDkShadow);
        canvas.Font() = font;
        // The text is measured without the accelerator marker, while DrawLabelText gets the raw
        // caption.
        std::string plain = StripAccelerator(tabs[i].Caption);
        std::int32_t width = canvas.TextWidth(plain), height = TextHeightOf(canvas);
        TRect text =
            Bounds(r.Left + (r.Width() - width) / 2, r.Top + (r.Height() - height) / 2, width, height);
        DrawLabelText(canvas, text, tabs[i].Caption, font, taLeftJustify, enabled);
        if (selected && focused) canvas.DrawFocusRect(InflateRect(text, 2, 1));
    }
}

}  // namespace wcl
