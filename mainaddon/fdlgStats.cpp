/*
 * Implements the statistics dialog and the File menu feature that opens it. ShowStatistics checks
 * the editor state, works out the byte range of the document or its selection, and checks that the
 * range lies inside the document. It then passes a pointer into the host's read-only data to
 * ExecuteStatistics, which stores the range and shows the dialog modally. FormShow restores the
 * settings, fills the byte table and the statistics, and writes a report when a script asked for
 * one. FArranged and FLoading keep the layout code and the handlers idle until the layout and the
 * settings are read.
 */
#include "fdlgStats.h"

#include <charconv>
#include <ctime>
#include <exception>
#include <memory>
#include <utility>

#include <hostapi/HostCalls.h>
#include <hostapi/HostForms.h>
#include <hostapi/HostMenus.h>
#include <hostapi/HostSettings.h>
#include <hostapi/HostStreams.h>
#include <hostapi/HostUi.h>
#include <hostapi/Plugin.h>
#include <wcl/ClassBuilder.h>
#include <wcl/Exception.h>
#include <wcl/Forms.h>
#include <wcl/Messages.h>
#include <wcl/ScrollBars.h>
#include <wcl/SysUtils.h>
#include <wcl/SystemMetrics.h>

#include "CtrlToRTF.h"
#include "HostVersion.h"
#include "StatsChart.h"

namespace mainaddon {

namespace {

// The settings section that holds the "Scale" and "Scope" values read by RestoreStatsState and
// written by SaveStatsState.
constexpr std::string_view kSection = "dlgStats";

// Shows the hourglass while it lives.
class HourGlass {
public:
    // Sets the cursor only when the screen object exists. The destructor sets it back to the
    // default, also when a computation inside the scope throws.
    HourGlass() {
        if (wcl::Screen) wcl::Screen->SetCursor(wcl::crHourGlass);
    }
    ~HourGlass() {
        if (wcl::Screen) wcl::Screen->SetCursor(wcl::crDefault);
    }
    // Not copyable: a copy would reset the cursor a second time when it is destroyed.
    HourGlass(const HourGlass&) = delete;
    HourGlass& operator=(const HourGlass&) = delete;
};

// Reads the count back from the row's first sub-item, which ComputeByteUsage wrote with
// std::to_string. A row with no sub-items, or text that does not begin with digits, gives 0,
// because from_chars leaves count untouched when it fails.
std::uint64_t CountOfRow(const wcl::TListItem& item) {
    std::uint64_t count = 0;
    if (item.SubItems()->Count() > 0) {
        std::string text = item.SubItems()->Strings(0);
        std::from_chars(text.data(), text.data() + text.size(), count);
    }
    return count;
}

// Builds a Verdana font description with the given style, point size and colour. Every report font
// except the table's comes from here.
wcl::TFontData ReportFont(wcl::TFontStyles style, std::int32_t points, wcl::TColor color) {
    wcl::TFontData font;
    font.Name = "Verdana";
    font.Style = style;
    font.SetSize(points);
    font.Color = color;
    return font;
}

}  // namespace

// Registers the handlers by name so that the event names in the layout can be bound to these
// methods.
const wcl::TClassInfo& TdlgStats::StaticClassInfo() {
    static const wcl::TClassInfo info(wcl::TClassDef<TdlgStats>("TdlgStats", TKZQForm::StaticClassInfo())
                                          .Method<&TdlgStats::FormCreate>("FormCreate")
                                          .Method<&TdlgStats::FormShow>("FormShow")
                                          .Method<&TdlgStats::FormClose>("FormClose")
                                          .Method<&TdlgStats::cbDataTypeClick>("cbDataTypeClick")
                                          .Method<&TdlgStats::cbUsedRangeClick>("cbUsedRangeClick")
                                          .Method<&TdlgStats::MathImage1Resize>("MathImage1Resize")
                                          .Method<&TdlgStats::lvBytesColumnClick>("lvBytesColumnClick")
                                          .Method<&TdlgStats::btnExportClick>("btnExportClick"));
    return info;
}
WCL_CLASS_INFO_OF(TdlgStats)

TdlgStats::TdlgStats(wcl::TComponent* owner) : TKZQForm(owner) {
    CreateFromLayout(*hostapi::ThisModule());
    // Every control of the layout is read and aligned only now.
    FArranged = true;
    // This is the first call that does anything. Any Resize that ran while the layout was read
    // returned early, because FArranged was still false.
    ArrangePanels();
}

// Binds each layout component pointer by its name. After the base Loaded, it records the wide
// arrangement, which ArrangePanels restores and from which it derives the narrow one.
void TdlgStats::Loaded() {
    // The handlers that run while the layout is read (a resize) must do nothing yet.
    FLoading = true;
    pnTop = &LayoutComponent<wcl::TPanel>("pnTop");
    pnBytes = &LayoutComponent<wcl::TPanel>("pnBytes");
    pnButtons = &LayoutComponent<wcl::TPanel>("pnButtons");
    pnStats = &LayoutComponent<wcl::TPanel>("pnStats");
    lbByteUsage = &LayoutComponent<wcl::TLabel>("lbByteUsage");
    lvBytes = &LayoutComponent<wcl::TListView>("lvBytes");
    btnClose = &LayoutComponent<wcl::TBitBtn>("btnClose");
    btnExport = &LayoutComponent<wcl::TBitBtn>("btnExport");
    btnHelp = &LayoutComponent<wcl::TBitBtn>("btnHelp");
    lbStats = &LayoutComponent<wcl::TLabel>("lbStats");
    edAM = &LayoutComponent<wcl::TLabeledEdit>("edAM");
    edGM = &LayoutComponent<wcl::TLabeledEdit>("edGM");
    edSD = &LayoutComponent<wcl::TLabeledEdit>("edSD");
    Label1 = &LayoutComponent<wcl::TLabel>("Label1");
    cbDataType = &LayoutComponent<wcl::TComboBox>("cbDataType");
    cbUsedRange = &LayoutComponent<wcl::TCheckBox>("cbUsedRange");
    lbErr = &LayoutComponent<wcl::TLabel>("lbErr");
    MathImage1 = &LayoutComponent<wcl::TMathImageControl>("MathImage1");
    TKZQForm::Loaded();
    // The layout's own positions of the data type label, the list and the check box, the width of
    // the mean edits, the width of the statistics panel and the height of the top panel, taken
    // before any arrangement.
    FWide = {{Label1->Left(), Label1->Top()},
             {cbDataType->Left(), cbDataType->Top()},
             {cbUsedRange->Left(), cbUsedRange->Top()},
             edAM->Width(),
             pnStats->Width(),
             pnTop->Height()};
}

// Rearranges at every size change; before construction finishes, ArrangePanels returns at once.
void TdlgStats::Resize() {
    TKZQForm::Resize();
    ArrangePanels();
}

void TdlgStats::DoShow() {
    // A layout of any size, or one whose columns are wider, shows arranged
    // for the size it has when it shows: the children are aligned by now.
    ArrangePanels();
    TKZQForm::DoShow();
}

// Adds up the column widths, one vertical scroll bar, the list view's frame and pnBytes' border on
// both sides. For example, columns of 290 with bar 17, frame 4 and border 0 give 311. With buttons
// 100 wide and stats 250 wide, the client width must be at least 661.
bool TdlgStats::TableFitsBeside() const {
    int columns = 0;
    for (int i = 0; i < lvBytes->Columns()->Count(); ++i) columns += lvBytes->Columns()->Items(i)->Width();
    // The table's own frame; the room of its scroll bar is counted once,
    // whether the bar shows yet or not.
    int frame = lvBytes->Width() - lvBytes->ClientWidth();
    // Once the handle exists, the room a shown scroll bar already takes is removed from the frame,
    // so SM_CXVSCROLL alone accounts for it.
    if (lvBytes->HandleAllocated()) frame -= wcl::ScrollBarSpace(lvBytes->Handle()).cx;
    const int table = columns + wcl::GetSystemMetrics(wcl::SM_CXVSCROLL) + frame + 2 * pnBytes->BorderWidth();
    return ClientWidth() >= table + pnButtons->Width() + FWide.statsWidth;
}

void TdlgStats::ArrangePanels() {
    // Sizes mean something only once every control of the layout is read
    // and aligned (FArranged); the arrangement is worked out again at each
    // new size.
    if (!FArranged || ComponentState().Contains(wcl::csDestroying)) return;
    const bool beside = TableFitsBeside();
    // Only moved: the label sizes itself to its caption.
    auto place = [](wcl::TControl& control, wcl::TPoint at) {
        control.SetBounds(at.X, at.Y, control.Width(), control.Height());
    };
    // The buttons stay right of the table, which is as tall as they need.
    const int buttonsHeight = btnHelp->Top() + btnHelp->Height() + 4;
    // The height the statistics need under the table: the bottom of edSD plus a 4-pixel margin.
    const int statsHeight = edSD->Top() + edSD->Height() + 4;
    // The panels change their alignment in one step: aligned one by one,
    // the statistics could end up between the table and the buttons.
    pnTop->DisableAlign();
    try {
        if (beside) {
            pnStats->SetAlign(wcl::alRight);
            // The left at pnTop's client width (and, below, the top at its client height) sets the
            // panel beyond every other child, on the side it is aligned to. The wide width and top
            // height come back from FWide.
            pnStats->SetBounds(pnTop->ClientWidth(), 0, FWide.statsWidth, pnStats->Height());
            pnTop->SetHeight(FWide.topHeight);
        } else {
            pnStats->SetAlign(wcl::alBottom);
            pnStats->SetBounds(0, pnTop->ClientHeight(), pnStats->Width(), statsHeight);
            // Under the table, pnTop must hold both the buttons' height and the statistics below
            // it.
            pnTop->SetHeight(buttonsHeight + statsHeight);
        }
    } catch (...) {
        pnTop->EnableAlign();
        throw;
    }
    pnTop->EnableAlign();
    if (beside) {
        // Wide: the edits take their recorded width, and the three controls go back to their
        // recorded positions.
        for (wcl::TLabeledEdit* edit : {edAM, edGM, edSD}) edit->SetWidth(FWide.meanWidth);
        place(*Label1, FWide.dataTypeLabel);
        place(*cbDataType, FWide.dataType);
        place(*cbUsedRange, FWide.usedRange);
        return;
    }
    // The data type, its label and the check box move up beside the means,
    // the list level with the first mean, at the right edge of the panel as
    // it is aligned now.
    const int margin = FWide.statsWidth - (FWide.dataType.X + cbDataType->Width());
    // How far right the three controls move so the list keeps that margin at the right edge of the
    // now wider panel. With a client width of 600: 600−30−100−120 = 350, so the list's left edge
    // becomes 470.
    const int shift = pnStats->ClientWidth() - margin - cbDataType->Width() - FWide.dataType.X;
    // How far the controls rise so the list stands level with edAM. For example, a list Y of 80
    // and an edAM top of 20 give 60.
    const int up = FWide.dataType.Y - edAM->Top();
    for (auto [control, at] : {std::pair<wcl::TControl*, wcl::TPoint>{Label1, FWide.dataTypeLabel},
                               {cbDataType, FWide.dataType},
                               {cbUsedRange, FWide.usedRange}})
        place(*control, {at.X + shift, at.Y - up});
    // Each mean edit stretches to end margin pixels left of the list. For example, list at 470,
    // margin 30 and edit left 10 give a width of 430.
    for (wcl::TLabeledEdit* edit : {edAM, edGM, edSD}) edit->SetWidth(cbDataType->Left() - margin - edit->Left());
}

// Starts with no data and an empty chart. FLoading stays true until RestoreStatsState, so no
// handler computes before ExecuteStatistics supplies the bytes.
void TdlgStats::FormCreate(wcl::TObject*) {
    FCount = 0;
    FData = nullptr;
    FLoading = true;
    ClearChart();
    hostapi::SetButtonGlyph(*btnExport, hostapi::hiExport);
}

// Only stores the range and the report request; FormShow does the work once the dialog shows.
wcl::TModalResult TdlgStats::ExecuteStatistics(const std::string& fileName, bool isSelection,
                                               const std::uint8_t* data, std::int64_t start, std::int64_t count,
                                               const std::string& reportFile, bool closeAfter) {
    FData = data;
    FStart = start;
    FCount = count;
    FReportFile = reportFile;
    FCloseAfter = closeAfter;
    // The layout caption is a format that takes the file name. A selection wraps the result once
    // more in sStatsSelection.
    std::string caption = wcl::Format(Caption(), {fileName});
    if (isSelection) caption = wcl::Format(hostapi::ResourceString("sStatsSelection"), {caption});
    SetCaption(caption);
    // Cleared so that an error from an earlier run of this dialog is not raised again.
    FReportError = nullptr;
    wcl::TModalResult result = ShowModal();
    // A report failure kept by FormShow is raised only after the modal loop has ended.
    if (FReportError) std::rethrow_exception(FReportError);
    return result;
}

void TdlgStats::FormShow(wcl::TObject*) {
    RestoreStatsState();
    // Pending messages are handled before the computation, which runs under the hourglass.
    wcl::Application->ProcessMessages();
    {
        HourGlass hourGlass;
        lbErr->SetCaption("");
        // Only wcl::Exception is caught and shown in lbErr; other exceptions leave the handler. A
        // failure in ComputeByteUsage skips ComputeStatistics.
        try {
            ComputeByteUsage();
            ComputeStatistics();
        } catch (const wcl::Exception& e) {
            lbErr->SetCaption(e.Message());
        }
    }
    if (!FReportFile.empty()) {
        // A chart that cannot be drawn shows its error and leaves it in the
        // report in its place; the rest of the report stands.
        RedrawChart();
        try {
            WriteReport(FReportFile);
        } catch (...) {
            // The script that asked for the report learns of the failure:
            // the dialog closes and ExecuteStatistics raises it again.
            FReportError = std::current_exception();
            wcl::PostMessage(Handle(), wcl::WM_CLOSE);
            return;
        }
        // Closing afterwards applies only when a report file was given and written.
        if (FCloseAfter) wcl::PostMessage(Handle(), wcl::WM_CLOSE);
    }
}

// The settings are saved at every close, whether by OK, Cancel or a posted WM_CLOSE.
void TdlgStats::FormClose(wcl::TObject*, wcl::TCloseAction&) { SaveStatsState(); }

void TdlgStats::RestoreStatsState() {
    hostapi::RestoreFormPlacement(*this);
    FLoading = true;
    // The current check state is the default. Only the low byte of the stored value counts, so 256
    // reads as unchecked.
    auto scale = hostapi::ReadSettingInt("Scale", kSection, cbUsedRange->Checked() ? 1 : 0);
    cbUsedRange->SetChecked((scale & 0xFF) != 0);
    std::int64_t scope = 0;
    try {
        scope = hostapi::ReadSettingInt("Scope", kSection, cbDataType->ItemIndex());
    } catch (const wcl::Exception&) {
        scope = 0;  // a setting that cannot be read selects the first type
    }
    // An index outside the data types, such as −1 or DataTypeCount, falls back to the first type.
    if (scope < 0 || scope >= DataTypeCount) scope = 0;
    cbDataType->SetItemIndex(static_cast<int>(scope));
    // Handlers that SetChecked or SetItemIndex fired above returned early; from here on they
    // compute.
    FLoading = false;
}

// Stores 1 or 0 for the check box and the raw item index. An index of −1 that is saved falls back
// to 0 on the next restore.
void TdlgStats::SaveStatsState() {
    hostapi::SaveFormPlacement(*this);
    hostapi::WriteSettingInt("Scale", kSection, cbUsedRange->Checked() ? 1 : 0);
    hostapi::WriteSettingInt("Scope", kSection, cbDataType->ItemIndex());
}

// Builds one row per byte value from 0 to 255, with its caption, count and percentage of FCount.
// An empty range leaves the table empty.
void TdlgStats::ComputeByteUsage() {
    TByteCounts counts = CountBytes(Data());
    wcl::TListItems& items = *lvBytes->Items();
    items.BeginUpdate();
    try {
        items.Clear();
        if (FCount > 0) {
            for (int v = 0; v < 256; ++v) {
                wcl::TListItem* item = items.Add();
                item->SetCaption(ByteValueCaption(static_cast<std::uint8_t>(v)));
                // The byte value is kept as the item's data, so sorting reads it back without
                // parsing the caption.
                item->SetData(reinterpret_cast<void*>(static_cast<std::intptr_t>(v)));
                item->SubItems()->Add(std::to_string(counts[static_cast<std::size_t>(v)]));
                item->SubItems()->Add(ByteUsagePercentText(counts[static_cast<std::size_t>(v)],
                                                           static_cast<std::uint64_t>(FCount)));
            }
        }
    } catch (...) {
        // EndUpdate runs on both paths, so the list is never left locked.
        items.EndUpdate();
        throw;
    }
    items.EndUpdate();
}

void TdlgStats::ComputeStatistics() {
    struct FinalProgress {
        // Reports 100% progress on every exit from this method, including when it throws.
        ~FinalProgress() { hostapi::ReportProgress(100); }
    } finalProgress;
    try {
        edAM->SetText("");
        edGM->SetText("");
        edSD->SetText("");
        FChartError.clear();
        // With no type selected (−1), the first type is used; DrawChart chooses the same way.
        std::int32_t type = cbDataType->ItemIndex() < 0 ? 0 : cbDataType->ItemIndex();
        // Fills FResults, which DrawChart and Results() read afterwards.
        mainaddon::ComputeStatistics(Data(), type, &hostapi::ReportProgress, FResults);
        ShowStatValue(FResults.ArithMean, *edAM);
        ShowStatValue(FResults.GeoMean, *edGM);
        ShowStatValue(FResults.StdDev, *edSD);
        DrawChart();
    } catch (...) {
        // Any failure leaves an empty chart, then passes on to the caller, which shows the
        // message.
        ClearChart();
        throw;
    }
}

void TdlgStats::ShowStatValue(TStatValue& value, wcl::TLabeledEdit& edit) {
    std::string text = StatValueText(value);
    // A value that gives no text is marked invalid in FResults, which the chart receives.
    if (text.empty()) value.Valid = false;
    edit.SetText(text);
}

void TdlgStats::DrawChart() {
    FChartError.clear();
    TMathImageTarget target(MathImage1->Chart());
    std::int32_t type = cbDataType->ItemIndex() < 0 ? 0 : cbDataType->ItemIndex();
    try {
        DrawStatsChart(target, {Data(), type, FStart, cbUsedRange->Checked(), &FResults});
    } catch (const ENoValueRange&) {
        FChartError = hostapi::ResourceString("sStatsNoNumbers");
        ClearChart();
        throw wcl::EMathImageError(FChartError);
    } catch (const wcl::Exception& e) {
        FChartError = e.Message();
        ClearChart();
        throw;
    }
}

void TdlgStats::RedrawChart() {
    // The label is the chart's to clear only when it shows the chart's own error.
    const bool showsChartError = !FChartError.empty() && lbErr->Caption() == FChartError;
    try {
        DrawChart();
        if (showsChartError) lbErr->SetCaption("");
    } catch (const wcl::Exception& e) {
        // The error ends the drawing, not the dialog.
        lbErr->SetCaption(e.Message());
    }
}

void TdlgStats::ClearChart() {
    TMathImageTarget target(MathImage1->Chart());
    // An empty parameter set draws an empty chart.
    DrawStatsChart(target, {});
}

// The byte table does not depend on the data type, so only the statistics and the chart are
// computed again.
void TdlgStats::cbDataTypeClick(wcl::TObject*) {
    if (FLoading) return;
    HourGlass hourGlass;
    lbErr->SetCaption("");
    try {
        ComputeStatistics();
    } catch (const wcl::Exception& e) {
        lbErr->SetCaption(e.Message());
        ClearChart();
    }
}

void TdlgStats::cbUsedRangeClick(wcl::TObject*) {
    // The range setting changes only the chart, so only the chart is redrawn.
    if (!FLoading) RedrawChart();
}

void TdlgStats::MathImage1Resize(wcl::TObject*) {
    if (!FLoading) RedrawChart();
}

void TdlgStats::lvBytesColumnClick(wcl::TObject*, wcl::TListColumn* column) {
    // NextSortTag derives the new order from the previous tag and the clicked column. The tag is
    // kept on the list so the next click can see it.
    int tag = NextSortTag(lvBytes->Tag(), column->Index());
    lvBytes->SetTag(tag);
    lvBytes->CustomSort(
        [](wcl::TListItem* a, wcl::TListItem* b, std::intptr_t sortTag) {
            auto row = [](const wcl::TListItem& item) {
                // Each row is compared by the byte value in its data and the count parsed from its
                // text, not by the caption.
                return TByteRow{static_cast<std::uint8_t>(reinterpret_cast<std::intptr_t>(item.Data())),
                                CountOfRow(item)};
            };
            return CompareByteRows(row(*a), row(*b), static_cast<int>(sortTag));
        },
        tag);
}

void TdlgStats::btnExportClick(wcl::TObject*) {
    std::string fileName;
    // Nothing is written when the user cancels the file dialog.
    if (hostapi::AskSaveFileName(hostapi::ResourceString("sStatsExportTitle"),
                                 hostapi::ResourceString("sStatsExportFilter"), "rtf", fileName))
        WriteReport(fileName);
}

std::string TdlgStats::ReportFooterText() const {
    char now[64];
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    std::strftime(now, sizeof now, "%Y-%m-%d %H:%M:%S", &local);
    return wcl::Format(hostapi::ResourceString("sStatsReportFooter"),
                       {HostFileVersion(), HostLegalCopyright(), std::string(now)});
}

void TdlgStats::WriteReport(const std::string& fileName) {
    const wcl::TFontData title = ReportFont({wcl::fsBold, wcl::fsUnderline}, 18, wcl::clBlack);
    const wcl::TFontData heading = ReportFont({wcl::fsUnderline}, 14, wcl::clBlack);
    const wcl::TFontData mean = ReportFont({}, 11, edAM->EditLabel()->Font()->Color());
    const wcl::TFontData geo = ReportFont({}, 11, edGM->EditLabel()->Font()->Color());
    const wcl::TFontData dev = ReportFont({}, 11, edSD->EditLabel()->Font()->Color());
    const wcl::TFontData small = ReportFont({wcl::fsItalic}, 8, wcl::clBlack);

    TCtrlToRTF rtf;
    // All six are Verdana: one entry, font 0; the table's font is font 1.
    for (const wcl::TFontData* font : {&title, &heading, &mean, &geo, &dev, &small}) rtf.AddFont(*font);
    // The byte table's own font, used by AddListView.
    rtf.AddFont(lvBytes->Font()->Data());

    rtf.AddParagraph(Caption(), title, raCenter);
    rtf.AddParagraph("", title, raLeft);
    rtf.AddParagraph("", title, raLeft);
    rtf.AddParagraph(wcl::Trim(lbStats->Caption()) + "(" + cbDataType->Text() + ")", heading, raLeft);
    rtf.AddParagraph("", small, raLeft);
    rtf.AddParagraph(edAM->EditLabel()->Caption() + ": " + edAM->Text(), mean, raLeft);
    rtf.AddParagraph(edGM->EditLabel()->Caption() + ": " + edGM->Text(), geo, raLeft);
    rtf.AddParagraph(edSD->EditLabel()->Caption() + ": " + edSD->Text(), dev, raLeft);
    rtf.AddParagraph("", heading, raLeft);
    rtf.AddParagraph(hostapi::ResourceString("sStatsGraph"), heading, raLeft);
    rtf.AddParagraph("", small, raLeft);
    // The chart bitmap, or, when drawing failed, the kept error in bold with lbErr's colour.
    if (FChartError.empty())
        rtf.AddPicture(MathImage1->Chart().Bitmap(), raCenter);
    else
        rtf.AddParagraph(FChartError, ReportFont({wcl::fsBold}, 11, lbErr->Font()->Color()), raCenter);
    rtf.AddParagraph("", title, raLeft);
    rtf.AddParagraph("", title, raLeft);
    rtf.AddParagraph(wcl::Trim(lbByteUsage->Caption()), heading, raLeft);
    rtf.AddParagraph("", title, raLeft);
    rtf.AddListView(*lvBytes);
    rtf.AddParagraph("", title, raLeft);
    rtf.AddParagraph("", title, raLeft);
    rtf.AddParagraph(ReportFooterText(), small, raCenter);
    rtf.AddParagraph(hostapi::ResourceString("sStatsChartCredit"), small, raCenter);
    rtf.AddParagraph("", small, raCenter);
    rtf.SaveToFile(fileName);
}

// ---- the feature ------------------------------------------------------------

bool StatisticsInit() {
    // Adds the menu item after FilePrint and a separator as well. The feature counts as started
    // only when both are added.
    bool item = hostapi::AddMenuItem(kStatisticsItemId, "FilePrint", miAfter, hostapi::ResourceString("sStatsCaption"),
                                     hostapi::ResourceString("sStatsHint"), "FileStatistics", "FILE_STATS",
                                     &StatisticsEnabled, &ShowStatistics, false);
    bool separator = hostapi::AddMenuSeparator(kStatisticsSeparatorId, "FilePrint", miAfter);
    return item && separator;
}

bool StatisticsDone() {
    // Removes both entries and always reports success.
    hostapi::RemoveMenuItem(kStatisticsItemId, "FilePrint", miAfter);
    hostapi::RemoveMenuItem(kStatisticsSeparatorId, "FilePrint", miAfter);
    return true;
}

// The feature has no configuration of its own to load or save.
bool StatisticsLoadConfig() { return true; }
bool StatisticsSaveConfig() { return true; }

ZqBool StatisticsEnabled(const TEditorState* state, std::int32_t id) {
    constexpr std::uint32_t needed = esDocument | esHasData;
    // Enabled only for this item's id, with a non-null state that has both a document and data.
    return id == kStatisticsItemId && state && (state->Flags & needed) == needed ? ZQ_TRUE : ZQ_FALSE;
}

ZqBool ShowStatistics(const TEditorState* state, std::int32_t id) {
    // Checked again because the callback may be run without the menu having asked first.
    if (!StatisticsEnabled(state, id)) return ZQ_FALSE;
    // Sizes and the address are 64-bit: a document of 4 GiB or more is
    // analysed whole, and the address is never cut.
    const std::int64_t size = hostapi::GetEditorPropertyInt("Size", "");
    std::int64_t selCount = hostapi::GetEditorPropertyInt("SelCount", "");
    std::int64_t selStart = hostapi::GetEditorPropertyInt("SelStart", "");
    const std::int64_t address = hostapi::GetEditorPropertyInt("ReadOnlyDataPointer", "");
    const bool isSelection = (state->Flags & esSelection) != 0;

    std::int64_t start = 0, count = size;
    if (isSelection) {
        // A selection made backwards may come as a negative count from its anchor.
        if (selCount < 0 && selCount != INT64_MIN) {
            selStart += selCount;
            selCount = -selCount;
        }
        start = selStart;
        count = selCount;
    }
    // The bytes are read in place: never past the document the host holds.
    if (size < 0 || start < 0 || count < 0 || start > size || count > size - start)
        throw wcl::Exception(wcl::Format(hostapi::ResourceString("sStatsRangeError"),
                                         {static_cast<long long>(count), static_cast<long long>(start),
                                          static_cast<long long>(size)}));
    const auto* base = reinterpret_cast<const std::uint8_t*>(static_cast<std::uintptr_t>(address));
    // A null address is refused only when there is data; an empty document passes a null pointer
    // on.
    if (!base && size > 0) throw wcl::Exception(hostapi::ResourceString("sStatsNoData"));

    // A fresh dialog for each call.
    auto dialog = wcl::MakeComponent<TdlgStats>();
    std::string reportFile;
    bool closeAfter = false;
    const std::int32_t parameters = hostapi::GetParameterCount();
    // Script parameters are numbered from 1; any parameter that is missing keeps its default.
    if (parameters >= 1) reportFile = hostapi::GetParameter(1);
    if (parameters >= 2) closeAfter = hostapi::GetParameterBool(2);
    // The pointer is offset to the range's start. The modal result is not used, and a run that
    // completes returns true.
    dialog->ExecuteStatistics(hostapi::GetEditorProperty("FileName", ""), isSelection, base ? base + start : nullptr,
                              start, count, reportFile, closeAfter);
    return ZQ_TRUE;
}

}  // namespace mainaddon
