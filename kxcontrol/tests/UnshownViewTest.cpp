// A view that no screen shows (as every document's view in the host) scrolls,
// pages and is pictured within the client area its scroll bars leave, as a
// shown one is: the bars follow the data whatever path changed it, and
// nothing depends on whether a picture was taken before.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <wcl/FormSnapshot.h>
#include <wcl/Forms.h>
#include <wcl/Messages.h>
#include <wcl/ScrollBars.h>

#include "HexEditorTesting.h"
#include "KXHexEditor.h"

using namespace kxcontrol;

namespace {

// A view the way the host holds one: filling a form of 760 x 400 pixels
// that has a window but is never shown, unless shown is asked for.
class View {
public:
    explicit View(bool shown) {
        form_ = wcl::MakeComponent<wcl::TForm>();
        form_->SetClientWidth(760);
        form_->SetClientHeight(400);
        editor = wcl::Create<TKXHexEditor>(*form_);
        editor->SetParent(form_.get());
        editor->SetAlign(wcl::alClient);
        editor->NewData("view");
        editor->HandleNeeded();
        if (shown) form_->Show();
    }
    ~View() {
        if (form_->Visible()) form_->Hide();
        wcl::ClearMessageQueue();
    }
    void SetData(std::int64_t size) {
        editor->DataStorage().SetSize(size);
        for (std::int64_t i = 0; i < size; ++i) editor->DataStorage().Memory()[i] = static_cast<std::uint8_t>(i * 7);
        editor->UpdateRowCount();
    }
    // What the host does for a picture.
    wcl::TBitmap Picture() {
        editor->LayOutScrollBarsAsShown();
        wcl::Application->ProcessMessages();
        return wcl::RenderControl(*editor);
    }

    TKXHexEditor* editor = nullptr;

private:
    wcl::TComponentPtr<wcl::TForm> form_;
};

// What a move leaves that a user sees: the cells shown, the caret and the bars.
struct Outcome {
    TCellCoord topLeft, current;
    std::int32_t clientWidth = 0, clientHeight = 0;
    bool horzBar = false, vertBar = false;
    wcl::TScrollInfo horz, vert;
};

Outcome OutcomeOf(TKXHexEditor& e) {
    Outcome o;
    o.topLeft = e.TopLeft();
    o.current = e.Current();
    o.clientWidth = e.ClientWidth();
    o.clientHeight = e.ClientHeight();
    o.horzBar = wcl::IsScrollBarVisible(e.Handle(), wcl::SB_HORZ);
    o.vertBar = wcl::IsScrollBarVisible(e.Handle(), wcl::SB_VERT);
    o.horz.Mask = o.vert.Mask = wcl::SIF_RANGE | wcl::SIF_PAGE | wcl::SIF_POS;
    wcl::GetScrollInfo(e.Handle(), wcl::SB_HORZ, o.horz);
    wcl::GetScrollInfo(e.Handle(), wcl::SB_VERT, o.vert);
    return o;
}

std::string Describe(const Outcome& o) {
    auto bar = [](bool shown, const wcl::TScrollInfo& i) {
        if (!shown) return std::string("none");
        return std::to_string(i.Min) + ".." + std::to_string(i.Max) + " page " + std::to_string(i.Page) + " at " +
               std::to_string(i.Pos);
    };
    return "top-left (" + std::to_string(o.topLeft.X) + ", " + std::to_string(o.topLeft.Y) + "), current (" +
           std::to_string(o.current.X) + ", " + std::to_string(o.current.Y) + "), client " +
           std::to_string(o.clientWidth) + " x " + std::to_string(o.clientHeight) + ", bars " +
           bar(o.horzBar, o.horz) + " / " + bar(o.vertBar, o.vert);
}

void PressKey(TKXHexEditor& e, std::uint16_t key, wcl::TShiftState shift = {}) { e.KeyDown(key, shift); }

void Append(TKXHexEditor& e, std::int64_t count) {
    const std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count), 0x5A);
    e.AppendBuffer(bytes.data(), count, {}, false);
}

struct MoveCase {
    const char* name;
    std::function<void(View&)> setUp;
    std::function<void(TKXHexEditor&)> move;
};

const MoveCase kMoves[] = {
    {"page down on 1008 bytes with a ruler",
     [](View& v) {
         v.SetData(1008);
         v.editor->SetShowRuler(true);
     },
     [](TKXHexEditor& e) { PressKey(e, wcl::VK_NEXT); }},
    {"the caret set to 600 of 1008 bytes with a ruler",
     [](View& v) {
         v.SetData(1008);
         v.editor->SetShowRuler(true);
     },
     [](TKXHexEditor& e) { e.SetSelStart(600); }},
    {"the caret set to byte 31 of 300 at 32 a row",
     [](View& v) {
         v.SetData(300);
         v.editor->SetBytesPerRow(32);
     },
     [](TKXHexEditor& e) { e.SetSelStart(31); }},
    {"grown from 300 to 5000 bytes at 32 a row, then the caret to the last byte",
     [](View& v) {
         v.SetData(300);
         v.editor->SetBytesPerRow(32);
     },
     [](TKXHexEditor& e) {
         Append(e, 4700);
         e.SetSelStart(4999);
     }},
    {"a selection far down",
     [](View& v) { v.SetData(1008); },
     [](TKXHexEditor& e) {
         e.SetSelStart(760);
         e.SetSelection(700, 760);
     }},
    {"a write past the end, then page down",
     [](View& v) { v.SetData(100); },
     [](TKXHexEditor& e) {
         const std::uint8_t bytes[2] = {1, 2};
         e.ChangeBytes(bytes, 98, 2);
         Append(e, 3000);
         PressKey(e, wcl::VK_NEXT);
     }},
    {"typing that grows the data in insert mode, then page up",
     [](View& v) {
         v.SetData(1008);
         v.editor->SetInsertMode(true);
         v.editor->SetSelStart(1000);
     },
     [](TKXHexEditor& e) {
         for (int i = 0; i < 80; ++i) e.TypeChar(u'7');
         PressKey(e, wcl::VK_PRIOR);
     }},
    {"fewer bytes a row, then the end of the data",
     [](View& v) { v.SetData(1008); },
     [](TKXHexEditor& e) {
         e.SetBytesPerRow(4);
         PressKey(e, wcl::VK_END, {wcl::ssCtrl});
     }},
    {"more bytes a row than the width shows, then the end of a row",
     [](View& v) { v.SetData(200); },
     [](TKXHexEditor& e) {
         e.SetBytesPerRow(40);
         PressKey(e, wcl::VK_END);
     }},
    {"the data emptied after a scroll down",
     [](View& v) {
         v.SetData(3000);
         v.editor->SetSelStart(2900);
     },
     [](TKXHexEditor& e) {
         e.SetDataSize(10);
         e.SetSelStart(5);
     }},
};

class UnshownView : public kxtest::HexEditorTest {};

}  // namespace

TEST_F(UnshownView, MovesGiveWhatAShownViewGivesWithOrWithoutAPictureBefore) {
    for (const MoveCase& c : kMoves) {
        SCOPED_TRACE(c.name);
        View shown(true), plain(false), pictured(false);
        for (View* v : {&shown, &plain, &pictured}) c.setUp(*v);
        (void)pictured.Picture();
        for (View* v : {&shown, &plain, &pictured}) c.move(*v->editor);

        const Outcome expected = OutcomeOf(*shown.editor);
        EXPECT_EQ(Describe(OutcomeOf(*plain.editor)), Describe(expected)) << "no picture before";
        EXPECT_EQ(Describe(OutcomeOf(*pictured.editor)), Describe(expected)) << "a picture before";
        const wcl::TBitmap a = plain.Picture(), b = pictured.Picture();
        ASSERT_EQ(a.Width(), b.Width());
        EXPECT_TRUE(std::equal(a.Pixels().begin(), a.Pixels().end(), b.Pixels().begin(), b.Pixels().end()))
            << "the pictures after the move differ";
    }
}

// The numbers behind the cases above, as a shown view has them.
TEST_F(UnshownView, PagesAndScrollsMeasureTheClientAreaTheBarsLeave) {
    View v(false);
    v.SetData(300);
    v.editor->SetBytesPerRow(32);
    // Ten rows fit: no vertical bar takes from the width, which the caret's
    // character cell, far right, is scrolled into.
    v.editor->SetSelStart(31);
    EXPECT_FALSE(wcl::IsScrollBarVisible(v.editor->Handle(), wcl::SB_VERT));
    EXPECT_TRUE(wcl::IsScrollBarVisible(v.editor->Handle(), wcl::SB_HORZ));
    EXPECT_EQ(v.editor->ClientWidth(), 758);  // 760 less the border
    const wcl::TRect caretCell = v.editor->CellRect(v.editor->Col(), v.editor->Row());
    EXPECT_GT(caretCell.Right, caretCell.Left);
    EXPECT_LE(caretCell.Right, 758);

    // Grown past what the height shows, the caret row is shown whole above the bar.
    Append(*v.editor, 4700);
    v.editor->SetSelStart(4999);
    EXPECT_TRUE(wcl::IsScrollBarVisible(v.editor->Handle(), wcl::SB_VERT));
    const wcl::TRect caretRow = v.editor->CellRect(2, v.editor->Row());
    EXPECT_LE(caretRow.Bottom, v.editor->ClientHeight());
    EXPECT_EQ(caretRow.Bottom - caretRow.Top, kRowHeight);
}
