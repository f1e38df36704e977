/*
 * Keeps one process-wide caret in a function-local static and lets callers create, show, hide,
 * move and destroy it. CreateCaret must come first: it resets all state, records the owner and the
 * size, and starts the hide count at one. Show and hide calls must come from the recorded owner
 * and nest by counting. Position calls and queries ignore the owner.
 */
#include <wcl/Caret.h>

namespace wcl {

namespace {

struct CaretState {
    TCaretInfo info;
    std::int32_t hideCount = 0;
};

CaretState& Caret() {
    static CaretState caret;
    return caret;
}

}  // namespace

bool CreateCaret(void* owner, const TBitmap* shape, std::int32_t width, std::int32_t height) {
    if (!owner) return false;
    CaretState& caret = Caret();
    caret.info = TCaretInfo{};
    caret.info.Exists = true;
    caret.info.Owner = owner;
    if (shape) {
        caret.info.Shape = std::make_shared<const TBitmap>(*shape);
        caret.info.Width = shape->Width();
        caret.info.Height = shape->Height();
    } else {
        caret.info.Width = width > 0 ? width : 1;
        caret.info.Height = height > 0 ? height : 1;
    }
    // Starting at one means a new caret stays invisible until one ShowCaret, and each later
    // HideCaret needs its own ShowCaret to undo it.
    caret.hideCount = 1;
    return true;
}

bool DestroyCaret() {
    CaretState& caret = Caret();
    if (!caret.info.Exists) return false;
    caret = CaretState{};
    return true;
}

bool ShowCaret(void* owner) {
    CaretState& caret = Caret();
    if (!caret.info.Exists || caret.info.Owner != owner) return false;
    // Surplus ShowCaret calls stop at zero, so they cannot bank visibility against later hides.
    if (caret.hideCount > 0) --caret.hideCount;
    caret.info.Visible = caret.hideCount == 0;
    return true;
}

bool HideCaret(void* owner) {
    CaretState& caret = Caret();
    if (!caret.info.Exists || caret.info.Owner != owner) return false;
    ++caret.hideCount;
    caret.info.Visible = false;
    return true;
}

bool SetCaretPos(std::int32_t x, std::int32_t y) {
    CaretState& caret = Caret();
    if (!caret.info.Exists) return false;
    caret.info.Pos = {x, y};
    return true;
}

bool GetCaretPos(TPoint& pos) {
    const CaretState& caret = Caret();
    pos = caret.info.Pos;
    // The stored position is copied out even when no caret exists; the return value tells the
    // caller whether it means anything.
    return caret.info.Exists;
}

TCaretInfo GetCaretInfo() { return Caret().info; }

}  // namespace wcl
