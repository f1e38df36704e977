/*
 * Renders dialogs read from layout text into bitmaps, writes them as PNG pictures under a
 * snapshots directory next to the build directory, and checks sample pixels and colour counts for
 * each control. Control positions are turned into picture coordinates by going through each
 * control's parent with ClientToScreen and subtracting the form's outer origin, because the
 * picture covers the whole window, frame and caption bar included. One test renders a form that
 * was never shown to check that rendering creates no window handles. Another renders two radio
 * groups built in opposite orders and requires the two pictures to match pixel for pixel.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <wcl/Buttons.h>
#include <wcl/ComCtrls.h>
#include <wcl/ControlPainting.h>
#include <wcl/ExtCtrls.h>
#include <wcl/FormSnapshot.h>
#include <wcl/Forms.h>
#include <wcl/ImageListComponent.h>
#include <wcl/MathImageControl.h>
#include <wcl/StdCtrls.h>
#include <wcl/SysUtils.h>

#include "PictureChecks.h"

using namespace wcl;
using wcl::pictures::CountColor;
using wcl::pictures::DarkPixels;

namespace {

// The list box holds eight items in 82 pixels of height, so not every row fits and the vertical
// scroll bar has to appear. The group box's radio buttons are children of the group, so their Left
// and Top are relative to it rather than to the form.
const char* const kLayout = R"(object dlgSample: TForm
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  BorderIcons = [biSystemMenu]
  Caption = 'Sample settings'
  ClientHeight = 260
  ClientWidth = 400
  object lbName: TLabel
    Left = 8
    Top = 12
    Caption = '&Name:'
    FocusControl = edName
  end
  object edName: TEdit
    Left = 64
    Top = 8
    Width = 160
    Height = 21
    Text = 'Quarterly report'
    TabOrder = 0
  end
  object lbFiles: TLabel
    Left = 8
    Top = 40
    Caption = 'Recent files:'
  end
  object lbRecent: TListBox
    Left = 8
    Top = 56
    Width = 216
    Height = 82
    Items.Strings = (
      'alpha.bin'
      'beta.bin'
      'gamma.bin'
      'delta.bin'
      'epsilon.bin'
      'zeta.bin'
      'eta.bin'
      'theta.bin')
    TabOrder = 1
  end
  object cbBackup: TCheckBox
    Left = 8
    Top = 146
    Width = 216
    Height = 17
    Caption = 'Keep a &backup copy'
    Checked = True
    TabOrder = 2
  end
  object gbMode: TGroupBox
    Left = 236
    Top = 8
    Width = 156
    Height = 88
    Caption = 'Mode'
    TabOrder = 3
    object rbFast: TRadioButton
      Left = 10
      Top = 22
      Width = 130
      Height = 17
      Caption = '&Fast'
      Checked = True
      TabOrder = 0
    end
    object rbThorough: TRadioButton
      Left = 10
      Top = 46
      Width = 130
      Height = 17
      Caption = '&Thorough'
      TabOrder = 1
    end
  end
  object pbProgress: TProgressBar
    Left = 8
    Top = 176
    Width = 384
    Height = 16
    Position = 40
  end
  object lbHint: TLabel
    Left = 8
    Top = 200
    Width = 384
    Height = 14
    AutoSize = False
    Alignment = taCenter
    Caption = 'Changes apply to the next run.'
    Enabled = False
  end
  object btnOK: TButton
    Left = 236
    Top = 226
    Width = 75
    Height = 25
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 4
  end
  object btnCancel: TButton
    Left = 317
    Top = 226
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 5
  end
end
)";

}  // namespace

// A dialog read from layout text, rendered with the real fonts and written
// where a person can look at it: <build>/snapshots/layout_form.png.
TEST(FormSnapshot, LayoutFormRendersEveryControlLegibly) {
    auto form = MakeComponent<TForm>();
    form->ReadLayout(kLayout);
    auto* list = FindComponentAs<TListBox>(*form, "lbRecent");
    // Item 1 ('beta.bin') is selected before showing, which is why the highlight colour is
    // expected in the second row and not the first.
    list->SetItemIndex(1);
    form->Show();
    ASSERT_EQ(form->ClientWidth(), 400);
    ASSERT_EQ(form->ClientHeight(), 260);

    // Both the directory and the file are written on every run, so the picture left on disk is
    // always the one from the latest run.
    std::filesystem::path dir = std::filesystem::path(ZQ_BIN_DIR).parent_path() / "snapshots";
    std::filesystem::create_directories(dir);
    std::string file = (dir / "layout_form.png").string();
    // Saving and then loading the file back makes the pixel checks test the PNG that was written,
    // not only the bitmap held in memory.
    SaveFormSnapshot(*form, file);
    TBitmap back;
    back.LoadFromFile(file);
    // The picture matches the form's outer Width and Height, which include the frame, rather than
    // the 400 by 260 client size.
    ASSERT_EQ(back.Width(), form->Width());
    ASSERT_EQ(back.Height(), form->Height());

    // Places in the picture: the client area starts inside the dialog frame
    // and below the caption bar.
    TRect frame = FormFrameInsets(bsDialog);
    auto at = [&](const TControl& c) {
        // Going through the control's own parent handles nested controls: rbFast converts through
        // gbMode, so its picture position includes the group's offset as well as its own.
        TPoint p = c.Parent()->ClientToScreen({c.Left(), c.Top()});
        return Bounds(p.X - form->Left(), p.Y - form->Top(), c.Width(), c.Height());
    };
    // This assumes every name passed in belongs to a TControl; the cast is not checked.
    auto place = [&](const char* name) { return at(*static_cast<TControl*>(form->FindComponent(name))); };

    // The caption bar with its white bold caption and the close button.
    TRect bar{frame.Left, frame.Left, form->Width() - frame.Left, frame.Top - 1};
    // The caption bar starts at the frame's side inset on both axes and ends one pixel above the
    // client area. A point 200 pixels in lies between the caption text and the close button.
    EXPECT_EQ(back.Pixel(bar.Left + 200, bar.Top + 2), ColorToRGB(clActiveCaption));
    // More than 40 white pixels in the bar's first 120 pixels shows that the caption text was
    // actually drawn.
    EXPECT_GT(CountColor(back, {bar.Left, bar.Top, bar.Left + 120, bar.Bottom}, clWhite), 40);
    EXPECT_EQ(back.Pixel(bar.Right - 10, bar.Top + 3), ColorToRGB(clBtnFace)) << "the close button";

    // The edit: sunken edge, white inside, legible text.
    TRect edit = place("edName");
    // The top-left corner pixel of the edit belongs to the outer line of its sunken edge.
    EXPECT_EQ(back.Pixel(edit.Left, edit.Top), ColorToRGB(clBtnShadow));
    // A point 4 pixels inside the top-right corner lies past the text 'Quarterly report', so it
    // has to show the plain white interior.
    EXPECT_EQ(back.Pixel(edit.Right - 4, edit.Top + 4), clWhite);
    EXPECT_GT(DarkPixels(back, edit), 60);
    EXPECT_GT(DarkPixels(back, place("lbName")), 15);

    // The list box: more items than rows, so a scroll bar; item 1 highlighted.
    TRect listRect = place("lbRecent");
    EXPECT_TRUE(IsScrollBarVisible(list->Handle(), SB_VERT));
    // Worked example: 216 - 4 - SM_CXVSCROLL, where the 4 is a 2-pixel border on each side. The
    // client width shrinks by the scroll bar's width only when the bar is really shown.
    EXPECT_EQ(list->ClientWidth(), list->Width() - 4 - GetSystemMetrics(SM_CXVSCROLL));
    // Offset 2 skips the border and ItemHeight skips row 0, so this point lies 6 pixels into row
    // 1. At 150 pixels across it is past the item text but still left of the scroll bar.
    EXPECT_EQ(back.Pixel(listRect.Left + 2 + 150, listRect.Top + 2 + list->ItemHeight() + 6),
              ColorToRGB(clHighlight));
    // A point 6 pixels from the right edge and 6 from the top falls on the scroll bar's up arrow
    // button.
    EXPECT_EQ(back.Pixel(listRect.Right - 2 - 4, listRect.Top + 2 + 4), ColorToRGB(clBtnFace))
        << "the up arrow button";
    // The last 20 pixels are left out so that the scroll bar does not count; only the item text is
    // measured.
    EXPECT_GT(DarkPixels(back, {listRect.Left, listRect.Top, listRect.Right - 20, listRect.Bottom}), 150);

    // The default button has the dark outer frame, the other not.
    TRect ok = place("btnOK"), cancel = place("btnCancel");
    // At 5 pixels below the top, the left edge of the default button (Default = True) is in its
    // dark outer frame. The same point on a button that is not the default shows the highlight
    // edge instead.
    EXPECT_EQ(back.Pixel(ok.Left, ok.Top + 5), ColorToRGB(cl3DDkShadow));
    EXPECT_EQ(back.Pixel(cancel.Left, cancel.Top + 5), ColorToRGB(clBtnHighlight));
    EXPECT_GT(DarkPixels(back, ok), 100);
    EXPECT_GT(DarkPixels(back, cancel), 100);

    // The check box's tick, the group box's frame and checked radio button.
    TRect check = place("cbBackup");
    // The 9 pixels after the border hold the check box's square; the tick inside it is drawn in
    // the window text colour.
    EXPECT_GT(
        CountColor(back, {check.Left + 2, check.Top + 2, check.Left + 11, check.Bottom - 2}, clWindowText),
        10);
    TRect group = place("gbMode");
    // Ten pixels above its bottom, the group box's left edge shows its frame line.
    EXPECT_EQ(back.Pixel(group.Left, group.Bottom - 10), ColorToRGB(clBtnShadow));
    TRect fast = place("rbFast"), thorough = place("rbThorough");
    // The first 12 pixels of a radio button hold its circle; only the checked button (rbFast) has
    // window-text dot pixels there.
    EXPECT_GT(CountColor(back, Bounds(fast.Left, fast.Top, 12, fast.Height()), clWindowText), 8) << "the dot";
    EXPECT_EQ(CountColor(back, Bounds(thorough.Left, thorough.Top, 12, thorough.Height()), clWindowText), 0);

    // The progress bar filled to 40 %.
    TRect progress = place("pbProgress");
    // Width 384 filled to Position 40 puts the fill's end near 154 pixels. The point 4 pixels in
    // is inside the fill, while 192 + 10 = 202 pixels lies beyond it.
    EXPECT_EQ(back.Pixel(progress.Left + 4, progress.Top + 8), ColorToRGB(clHighlight));
    EXPECT_NE(back.Pixel(progress.Left + progress.Width() / 2 + 10, progress.Top + 8),
              ColorToRGB(clHighlight));

    // The disabled label is embossed: white and grey, no black.
    TRect hint = place("lbHint");
    // The label is disabled, so it is drawn with shadow and highlight colours; the DarkPixels
    // check that follows requires no black text pixels at all.
    EXPECT_GT(CountColor(back, hint, clBtnShadow), 20);
    EXPECT_EQ(DarkPixels(back, hint), 0);
    form->Hide();
}

// A form that was never shown renders as well, without getting windows.
TEST(FormSnapshot, HiddenFormNeedsNoWindows) {
    auto form = MakeComponent<TForm>();
    form->ReadLayout(kLayout);
    // RenderForm paints straight from the control tree, so a form that was never shown still gives
    // a full picture.
    TBitmap picture = RenderForm(*form);
    EXPECT_FALSE(form->HandleAllocated());
    EXPECT_EQ(picture.Width(), form->Width());
    auto* ok = FindComponentAs<TButton>(*form, "btnOK");
    TPoint p = form->ClientToScreen({ok->Left(), ok->Top()});
    // This is the same +5 point on the default button's frame that the shown-form test checks,
    // which shows that the hidden render draws the same details.
    EXPECT_EQ(picture.Pixel(p.X - form->Left(), p.Y - form->Top() + 5), ColorToRGB(cl3DDkShadow));
}

namespace {

// Both toolbar buttons use ImageIndex values that only exist after the test adds two images to
// ImageList1. The chart control's size comes from its Width and Height here.
const char* const kCommonLayout = R"(object dlgCommon: TForm
  Left = 0
  Top = 0
  BorderStyle = bsSizeable
  Caption = 'Statistics for /tmp/sample.bin'
  ClientHeight = 330
  ClientWidth = 480
  object ImageList1: TImageList
    Width = 16
    Height = 16
  end
  object ToolBar1: TToolBar
    Images = ImageList1
    Flat = True
    object tbOpen: TToolButton
      ImageIndex = 0
    end
    object tbSep: TToolButton
      Style = tbsDivider
    end
    object tbSave: TToolButton
      ImageIndex = 1
      Down = True
      Style = tbsCheck
    end
  end
  object lvBytes: TListView
    Left = 8
    Top = 36
    Width = 250
    Height = 120
    ViewStyle = vsReport
    RowSelect = True
    ReadOnly = True
    Font.Name = 'Courier New'
    Font.Height = -11
    Columns = <
      item
        Caption = 'Value'
        Width = 90
      end
      item
        Alignment = taRightJustify
        Caption = 'Occurrence'
        Width = 90
      end
      item
        Alignment = taRightJustify
        Caption = 'Percentage'
        Width = 66
      end>
  end
  object tcPages: TTabControl
    Left = 268
    Top = 36
    Width = 204
    Height = 70
    Tabs.Strings = (
      'General'
      'Chart'
      'Report')
    TabIndex = 1
  end
  object cbDataType: TComboBox
    Left = 268
    Top = 112
    Width = 204
    Style = csDropDownList
    Items.Strings = (
      'Byte (8 Bit, unsigned)'
      'Word (16 Bit, unsigned)')
    ItemIndex = 0
  end
  object Panel1: TPanel
    Left = 268
    Top = 140
    Width = 204
    Height = 30
    BevelInner = bvLowered
    Caption = 'Panel caption'
  end
  object btnExport: TBitBtn
    Left = 8
    Top = 162
    Width = 90
    Height = 25
    Caption = 'E&xport...'
  end
  object sbZoom: TSpeedButton
    Left = 104
    Top = 164
    Width = 23
    Height = 22
    GroupIndex = 1
    Down = True
  end
  object mmNotes: TMemo
    Left = 134
    Top = 162
    Width = 124
    Height = 60
    ScrollBars = ssVertical
    Lines.Strings = (
      'First line'
      'Second line of the notes, long enough to wrap')
  end
  object MathImage1: TMathImage
    Left = 8
    Top = 228
    Width = 464
    Height = 96
  end
end
)";

// Builds a 16 by 16 glyph: a 10 by 10 square of the given colour (from 3 through 12 on both axes)
// on a fuchsia background. When fuchsia is masked, exactly 100 pixels stay visible, which is why
// the glyph checks ask for more than 90.
TBitmap Glyph(TColor color) {
    TBitmap glyph(16, 16);
    glyph.Fill(clFuchsia);
    for (std::int32_t y = 3; y < 13; ++y)
        for (std::int32_t x = 3; x < 13; ++x) glyph.SetPixel(x, y, color);
    return glyph;
}

}  // namespace

// The common controls in one dialog: <build>/snapshots/common_controls.png.
TEST(FormSnapshot, CommonControlsRender) {
    auto form = MakeComponent<TForm>();
    form->ReadLayout(kCommonLayout);
    auto& images = *FindComponentAs<TImageListComponent>(*form, "ImageList1");
    // The images must be added in this order, because tbOpen uses index 0 (green) and tbSave uses
    // index 1 (blue).
    images.List().AddMasked(Glyph(clGreen), clFuchsia);
    images.List().AddMasked(Glyph(clBlue), clFuchsia);
    auto* view = FindComponentAs<TListView>(*form, "lvBytes");
    for (int v : {0, 0x41, 0x42, 0x43, 0xFF}) {
        TListItem* item = view->Items()->Add();
        // For example, v = 0x41 gives the caption '0x41 (65)', the sub items '8' (195 % 17) and
        // '2.5%' (65 % 7 = 2).
        item->SetCaption(Format("0x%.2X (%d)", {v, v}));
        item->SubItems()->Add(std::to_string(v * 3 % 17));
        item->SubItems()->Add(std::to_string(v % 7) + ".5%");
    }
    // Row 1 is selected, and RowSelect is True in the layout, so the highlight spans every column
    // of that row.
    view->Items()->Item(1)->SetSelected(true);
    auto glyph = std::make_shared<TBitmap>(Glyph(clRed));
    FindComponentAs<TBitBtn>(*form, "btnExport")->SetGlyph(glyph);
    FindComponentAs<TSpeedButton>(*form, "sbZoom")->SetGlyph(std::make_shared<TBitmap>(Glyph(clNavy)));
    auto& chart = FindComponentAs<TMathImageControl>(*form, "MathImage1")->Chart();
    ASSERT_EQ(chart.Width(), 464) << "the chart takes the control's size";
    chart.PenColor = RGB(128, 0, 0);
    chart.Clear();
    // The world is 256 wide by 255 high, so the 256 vertical lines, with heights of x * 37 % 256,
    // each take roughly two of the 464 pixel columns.
    chart.SetWorld(0, 0, 256, 255);
    chart.DrawAxis("Pos", "Val");
    for (int x = 0; x < 256; ++x) chart.DrawLine(x, 0, x, (x * 37) % 256);
    // The chart is drawn before the form is shown; the later colour count expects that drawing in
    // the rendered picture.
    form->Show();

    std::filesystem::path dir = std::filesystem::path(ZQ_BIN_DIR).parent_path() / "snapshots";
    std::filesystem::create_directories(dir);
    SaveFormSnapshot(*form, (dir / "common_controls.png").string());
    // The checks below use a fresh in-memory render, not the saved file as in the first test.
    TBitmap back = RenderForm(*form);
    auto place = [&](const char* name) {
        auto& c = *static_cast<TControl*>(form->FindComponent(name));
        TPoint p = c.Parent()->ClientToScreen({c.Left(), c.Top()});
        return Bounds(p.X - form->Left(), p.Y - form->Top(), c.Width(), c.Height());
    };
    // Tool buttons show their images from the image list component.
    EXPECT_GT(CountColor(back, place("tbOpen"), clGreen), 90);
    EXPECT_GT(CountColor(back, place("tbSave"), clBlue), 90);
    // The selected row of the list view, across the whole row.
    TRect list = place("lvBytes");
    // More than 500 highlight pixels inside the 2-pixel border requires a band across the row's
    // width, not only the first column.
    EXPECT_GT(CountColor(back, {list.Left + 2, list.Top + 2, list.Right - 2, list.Bottom - 2}, clHighlight),
              500);
    // The glyphs of the bitmap button and the speed button, the chart's bars.
    EXPECT_GT(CountColor(back, place("btnExport"), clRed), 90);
    EXPECT_GT(CountColor(back, place("sbZoom"), clNavy), 90);
    // More than 1000 pixels of the chart's pen colour shows that the drawn bars made it into the
    // form's picture.
    EXPECT_GT(CountColor(back, place("MathImage1"), RGB(128, 0, 0)), 1000);
    // The memo's scroll bar lies beside its client area.
    auto* memo = FindComponentAs<TMemo>(*form, "mmNotes");
    // The memo has ScrollBars = ssVertical, so its client width loses the same 4 border pixels and
    // the scroll bar's width as the list box does.
    EXPECT_EQ(memo->ClientWidth(), memo->Width() - 4 - GetSystemMetrics(SM_CXVSCROLL));
    form->Hide();
}

namespace {

// A two-column radio group on a form of its own, its items set before or
// after its size (the order of a script's pairs decides which).
TComponentPtr<TForm> RadioGroupForm(bool itemsFirst) {
    auto form = MakeComponent<TForm>();
    form->SetBounds(0, 0, 340, 160);
    // The group is the form's first created component, so the test can look it up as
    // Components(0).
    auto* group = Create<TRadioGroup>(*form);
    group->SetParent(form.get());
    group->SetCaption("Unit");
    group->SetColumns(2);
    // Quoted entries keep their spaces, so the comma text gives five items.
    const auto setItems = [&] { group->Items()->SetCommaText("Bytes,Words,\"Double words\",\"Quad words\",Bits"); };
    if (itemsFirst) setItems();
    group->SetBounds(8, 8, 300, 70);
    if (!itemsFirst) setItems();
    return form;
}

}  // namespace

TEST(FormSnapshot, RadioGroupArrangesItsButtonsWhenItsSizeIsSetAfterItsItems) {
    auto form = RadioGroupForm(true);
    // The form's first component is the group created in RadioGroupForm.
    auto* group = static_cast<TRadioGroup*>(form->Components(0));
    ASSERT_EQ(group->ButtonCount(), 5);
    // Three rows in two columns, all inside the frame, the second column from the middle on.
    const TRect client = group->ClientRect();
    for (int i = 0; i < group->ButtonCount(); ++i) {
        TRadioButton* button = group->Buttons(i);
        EXPECT_LE(button->Left() + button->Width(), client.Right) << i;
        EXPECT_LE(button->Top() + button->Height(), client.Bottom - 2) << i;
        // Five items in two columns make three rows, so items 0 to 2 fill the first column and
        // items 3 and 4 start at or past the middle.
        EXPECT_EQ(button->Left() >= client.Width() / 2, i >= 3) << i;
    }

    const TBitmap itemsFirst = RenderForm(*form);
    const TBitmap sizeFirst = RenderForm(*RadioGroupForm(false));
    ASSERT_EQ(itemsFirst.Width(), sizeFirst.Width());
    ASSERT_EQ(itemsFirst.Height(), sizeFirst.Height());
    // Comparing every pixel of the two renders shows that the layout does not depend on whether
    // the size or the items were set first.
    EXPECT_TRUE(std::equal(itemsFirst.Pixels().begin(), itemsFirst.Pixels().end(), sizeFirst.Pixels().begin()))
        << "the order of items and size changes the picture";
    // The labels of the second column are drawn whole, right of the middle.
    TPoint origin = form->ClientToScreen({group->Left(), group->Top()});
    // The origin now lies in picture coordinates, that is, relative to the form's outer corner.
    origin = {origin.X - form->Left(), origin.Y - form->Top()};
    // From 170 to 296 pixels across, the region covers the second column up to near the group's
    // right edge of 300. More than 60 dark pixels means the labels 'Quad words' and 'Bits' were
    // not clipped away.
    EXPECT_GT(DarkPixels(itemsFirst, {origin.X + 170, origin.Y + 14, origin.X + 296, origin.Y + 66}), 60);

    std::filesystem::path dir = std::filesystem::path(ZQ_BIN_DIR).parent_path() / "snapshots";
    std::filesystem::create_directories(dir);
    itemsFirst.SaveToPngFile((dir / "radio_group_items_first.png").string());
}
