/*
 * Records drawing calls instead of drawing them: each call becomes a TCanvasOp holding its kind,
 * its own arguments and the pen, brush and font in effect at that moment. Add captures that shared
 * state, and each drawing method then fills only the fields its kind uses. Origin, clip and
 * direction calls are first applied to the base canvas, so later calls see them, and are then
 * recorded. Lines turns the record into one text line per operation, and Replay repeats it in the
 * same order on another canvas.
 */
#include <wcl/RecordingCanvas.h>

#include <wcl/Bitmap.h>
#include <wcl/CodePages.h>

namespace wcl {

namespace {

// Texts are built by appending: GCC 12 misreads "literal" + string at -O3 (-Wrestrict).
std::string Numbers(std::initializer_list<std::int32_t> values) {
    // A comma goes before every value but the first, since the text is longer than "(" only once a
    // value is in it: {3,-4} gives "(3,-4)", and an empty list gives "()".
    std::string text = "(";
    for (std::int32_t v : values) {
        if (text.size() > 1) text += ',';
        text += std::to_string(v);
    }
    text += ')';
    return text;
}

std::string RectText(const TRect& r) { return Numbers({r.Left, r.Top, r.Right, r.Bottom}); }

std::string PointText(TPoint p) { return Numbers({p.X, p.Y}); }

std::string PenText(const TPen& pen) {
    static constexpr const char* kStyles[] = {"solid", "dash", "dot", "dashdot", "dashdotdot", "clear", "insideframe"};
    // The table is indexed by the style's value, so its order follows the pen style enumeration.
    return " pen=" + ColorToString(pen.Color) + "/" + std::to_string(pen.Width) + "/" + kStyles[pen.Style];
}

std::string BrushText(const TBrush& brush) {
    // A clear brush shows no color, because its color is not painted.
    return brush.Style == bsClear ? " brush=clear" : " brush=" + ColorToString(brush.Color);
}

std::string FontText(const TFontData& font) {
    std::string styles;
    static constexpr const char* kStyles[] = {"bold", "italic", "underline", "strikeout"};
    // Each style that is set adds "/name", so bold with underline gives "/bold/underline"; with
    // none set, nothing follows the color.
    for (int s = fsBold; s <= fsStrikeOut; ++s)
        if (font.Style.Contains(static_cast<TFontStyle>(s))) styles += std::string("/") + kStyles[s];
    return " font=" + font.Name + "/" + std::to_string(font.Height) + "/" + ColorToString(font.Color) + styles;
}

}  // namespace

std::string TCanvasOp::ToString() const {
    // The quoted text is built for every kind, but only the two text kinds use it.
    std::string quoted = "\"";
    quoted += Utf16ToUtf8(text);
    quoted += '"';
    switch (kind) {
        case LineTo: return "LineTo " + PointText(from) + "-" + PointText(to) + PenText(pen);
        case FillRect: return "FillRect " + RectText(rect) + BrushText(brush);
        case FrameRect: return "FrameRect " + RectText(rect) + BrushText(brush);
        case Rectangle: return "Rectangle " + RectText(rect) + PenText(pen) + BrushText(brush);
        case DrawFocusRect: return "DrawFocusRect " + RectText(rect);
        case TextOut: return "TextOut " + PointText(to) + " " + quoted + FontText(font) + BrushText(brush);
        case ExtTextOut: {
            std::string line = "ExtTextOut " + PointText(to);
            std::string flags;
            if (options & ETO_OPAQUE) flags += "opaque";
            // Both flags come out joined by a comma as "opaque,clipped". Other option bits are not
            // shown.
            if (options & ETO_CLIPPED) flags += flags.empty() ? "clipped" : ",clipped";
            if (!flags.empty()) line += " " + flags;
            // The rectangle is shown only when one was passed, so a null rect leaves it out.
            if (hasRect) line += " " + RectText(rect);
            return line + " " + quoted + FontText(font) + BrushText(brush);
        }
        case DrawBitmap:
            return "DrawBitmap " + RectText(rect) + " from " + std::to_string(imageSize.cx) + "x" +
                   std::to_string(imageSize.cy) + " " + RectText(source) + (masked ? " masked" : "");
        // The value is the mirror width the base canvas settled on, not the argument that was
        // passed.
        case SetRightToLeft: return on ? "SetRightToLeft " + std::to_string(value) : "SetLeftToRight";
        case SetOrigin: return "SetOrigin " + PointText(to);
        case SetClipRect: return "SetClipRect " + RectText(rect);
        case ClearClipRect: return "ClearClipRect";
    }
    // A kind outside the switch gives an empty line.
    return {};
}

TRecordingCanvas::TRecordingCanvas() = default;

TRecordingCanvas::TRecordingCanvas(std::shared_ptr<TFontMetrics> metrics) { SetFontMetrics(std::move(metrics)); }

TRecordingCanvas::~TRecordingCanvas() = default;

std::vector<std::string> TRecordingCanvas::Lines() const {
    std::vector<std::string> lines;
    // There is one line per operation, in recording order.
    lines.reserve(ops_.size());
    for (const auto& op : ops_) lines.push_back(op.ToString());
    return lines;
}

TCanvasOp& TRecordingCanvas::Add(TCanvasOp::Kind kind) {
    // The reference points into ops_ and holds only until the next Add, so each caller fills its
    // fields at once.
    TCanvasOp& op = ops_.emplace_back();
    op.kind = kind;
    op.pen = Pen();
    op.brush = Brush();
    op.font = Font();
    return op;
}

void TRecordingCanvas::LineTo(std::int32_t x, std::int32_t y) {
    TCanvasOp& op = Add(TCanvasOp::LineTo);
    // From is the pen position before the call. The pen then moves to the end, as a real LineTo
    // does, so a chain of calls records connected segments.
    op.from = PenPos();
    op.to = {x, y};
    SetPenPos({x, y});
}

void TRecordingCanvas::FillRect(const TRect& rect) { Add(TCanvasOp::FillRect).rect = rect; }

void TRecordingCanvas::FrameRect(const TRect& rect) { Add(TCanvasOp::FrameRect).rect = rect; }

void TRecordingCanvas::Rectangle(const TRect& rect) { Add(TCanvasOp::Rectangle).rect = rect; }

void TRecordingCanvas::DrawFocusRect(const TRect& rect) { Add(TCanvasOp::DrawFocusRect).rect = rect; }

void TRecordingCanvas::TextOut(std::int32_t x, std::int32_t y, std::u16string_view text) {
    TCanvasOp& op = Add(TCanvasOp::TextOut);
    op.to = {x, y};
    op.text = text;
    // Unlike ExtTextOut, this moves the pen to the end of the text. The text's width comes from
    // TextWidth with the current font, for example from the metrics given to the constructor.
    SetPenPos({x + TextWidth(text), y});
}

void TRecordingCanvas::ExtTextOut(std::int32_t x, std::int32_t y, std::uint32_t options, const TRect* rect,
                                  std::u16string_view text) {
    TCanvasOp& op = Add(TCanvasOp::ExtTextOut);
    op.to = {x, y};
    op.options = options;
    op.hasRect = rect != nullptr;
    if (rect) op.rect = *rect;
    op.text = text;
}

void TRecordingCanvas::DrawBitmap(const TRect& dest, const TBitmap& image, const TRect& source,
                                  std::span<const std::uint8_t> mask) {
    TCanvasOp& op = Add(TCanvasOp::DrawBitmap);
    op.rect = dest;
    op.source = source;
    op.imageSize = {image.Width(), image.Height()};
    op.masked = !mask.empty();
    // The bitmap and the mask bytes are copied into the operation, so a later change to the
    // caller's image does not alter what is replayed.
    op.image = std::make_shared<const TBitmap>(image);
    op.mask.assign(mask.begin(), mask.end());
}

void TRecordingCanvas::SetRightToLeft(bool rightToLeft, std::int32_t width) {
    // The base canvas is set first, so that MirrorWidth reads the width it has just stored.
    TCanvas::SetRightToLeft(rightToLeft, width);
    TCanvasOp& op = Add(TCanvasOp::SetRightToLeft);
    op.on = rightToLeft;
    op.value = MirrorWidth();
}

void TRecordingCanvas::SetOrigin(TPoint origin) {
    TCanvas::SetOrigin(origin);
    Add(TCanvasOp::SetOrigin).to = origin;
}

void TRecordingCanvas::SetClipRect(const TRect& rect) {
    TCanvas::SetClipRect(rect);
    Add(TCanvasOp::SetClipRect).rect = rect;
}

void TRecordingCanvas::ClearClipRect() {
    TCanvas::ClearClipRect();
    Add(TCanvasOp::ClearClipRect);
}

void TRecordingCanvas::Replay(TCanvas& canvas) const {
    for (const auto& op : ops_) {
        // State is restored before every operation, so the replay never depends on the target
        // canvas's pen, brush or font beforehand.
        canvas.Pen() = op.pen;
        canvas.Brush() = op.brush;
        canvas.Font() = op.font;
        switch (op.kind) {
            case TCanvasOp::LineTo:
                // LineTo draws from the current pen position, so the recorded start point is set
                // as that position first.
                canvas.MoveTo(op.from.X, op.from.Y);
                canvas.LineTo(op.to.X, op.to.Y);
                break;
            case TCanvasOp::FillRect: canvas.FillRect(op.rect); break;
            case TCanvasOp::FrameRect: canvas.FrameRect(op.rect); break;
            case TCanvasOp::Rectangle: canvas.Rectangle(op.rect); break;
            case TCanvasOp::DrawFocusRect: canvas.DrawFocusRect(op.rect); break;
            case TCanvasOp::TextOut: canvas.TextOut(op.to.X, op.to.Y, std::u16string_view(op.text)); break;
            case TCanvasOp::ExtTextOut:
                canvas.ExtTextOut(op.to.X, op.to.Y, op.options, op.hasRect ? &op.rect : nullptr, op.text);
                break;
            // Image is always set for this kind, by DrawBitmap.
            case TCanvasOp::DrawBitmap: canvas.DrawBitmap(op.rect, *op.image, op.source, op.mask); break;
            case TCanvasOp::SetRightToLeft: canvas.SetRightToLeft(op.on, op.value); break;
            case TCanvasOp::SetOrigin: canvas.SetOrigin(op.to); break;
            case TCanvasOp::SetClipRect: canvas.SetClipRect(op.rect); break;
            case TCanvasOp::ClearClipRect: canvas.ClearClipRect(); break;
        }
    }
}

}  // namespace wcl
