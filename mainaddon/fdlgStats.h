#pragma once

// File/Statistics...: the dialog that shows how often each byte value occurs
// in the current document or its selection, the means and deviation of the
// data read as numbers of a chosen type, a chart of the values against their
// offsets, and writes all of it as an RTF report.

#include <cstdint>
#include <exception>
#include <span>
#include <string>

#include <hostapi/PluginApi.h>
#include <wcl/Buttons.h>
#include <wcl/ComCtrls.h>
#include <wcl/ExtCtrls.h>
#include <wcl/MathImageControl.h>
#include <wcl/StdCtrls.h>

#include "StatsData.h"
#include "uDllKZQForm.h"

namespace mainaddon {

inline constexpr std::int32_t kStatisticsItemId = 101;
inline constexpr std::int32_t kStatisticsSeparatorId = 102;

class TdlgStats : public TKZQForm {
    WCL_CLASS
public:
    // Reads the dialog from its layout; FormCreate runs.
    explicit TdlgStats(wcl::TComponent* owner);

    // Fills the fields and shows the dialog modally. data holds the count
    // bytes that lie at offset start of the document named fileName. A
    // report file given is written when the dialog shows; when that fails
    // the dialog closes and the error is raised here.
    wcl::TModalResult ExecuteStatistics(const std::string& fileName, bool isSelection, const std::uint8_t* data,
                                        std::int64_t start, std::int64_t count, const std::string& reportFile,
                                        bool closeAfter);
    // Writes the report of what the dialog shows. Raises wcl::EFCreateError
    // when the file cannot be written; an existing file is then left as it was.
    void WriteReport(const std::string& fileName);

    // The components of the layout.
    wcl::TPanel* pnTop = nullptr;
    wcl::TPanel* pnBytes = nullptr;
    wcl::TPanel* pnButtons = nullptr;
    wcl::TPanel* pnStats = nullptr;
    wcl::TLabel* lbByteUsage = nullptr;
    wcl::TListView* lvBytes = nullptr;
    wcl::TBitBtn* btnClose = nullptr;
    wcl::TBitBtn* btnExport = nullptr;
    wcl::TBitBtn* btnHelp = nullptr;
    wcl::TLabel* lbStats = nullptr;
    wcl::TLabeledEdit* edAM = nullptr;
    wcl::TLabeledEdit* edGM = nullptr;
    wcl::TLabeledEdit* edSD = nullptr;
    wcl::TLabel* Label1 = nullptr;
    wcl::TComboBox* cbDataType = nullptr;
    wcl::TCheckBox* cbUsedRange = nullptr;
    wcl::TLabel* lbErr = nullptr;
    wcl::TMathImageControl* MathImage1 = nullptr;

    // Handlers that the layout names.
    void FormCreate(wcl::TObject* sender);
    void FormShow(wcl::TObject* sender);
    void FormClose(wcl::TObject* sender, wcl::TCloseAction& action);
    void cbDataTypeClick(wcl::TObject* sender);
    void cbUsedRangeClick(wcl::TObject* sender);
    void MathImage1Resize(wcl::TObject* sender);
    void lvBytesColumnClick(wcl::TObject* sender, wcl::TListColumn* column);
    void btnExportClick(wcl::TObject* sender);

    const TStatResults& Results() const { return FResults; }

    void Loaded() override;

protected:
    void Resize() override;
    void DoShow() override;

private:
    // The statistics stand beside the byte table while the dialog is wide
    // enough for every column of the table; narrower (as at its smallest size)
    // they go under the table, the data type beside the means, so that neither
    // a column of the table nor a label of the statistics is cut. Worked out
    // from the client size the dialog has, when it shows and at every change.
    void ArrangePanels();
    bool TableFitsBeside() const;
    struct TWideBounds {
        wcl::TPoint dataTypeLabel, dataType, usedRange;
        int meanWidth = 0, statsWidth = 0, topHeight = 0;
    } FWide;
    bool FArranged = false;
    std::span<const std::uint8_t> Data() const { return {FData, static_cast<std::size_t>(FCount)}; }
    void RestoreStatsState();
    void SaveStatsState();
    void ComputeByteUsage();
    void ComputeStatistics();
    void ShowStatValue(TStatValue& value, wcl::TLabeledEdit& edit);
    // Draws the chart; an error of the chart clears it, is kept for the
    // report and raised.
    void DrawChart();
    // Draws the chart for a handler: an error ends the drawing and shows in
    // lbErr, and the dialog goes on.
    void RedrawChart();
    void ClearChart();
    std::string ReportFooterText() const;

    const std::uint8_t* FData = nullptr;
    std::int64_t FCount = 0;
    std::int64_t FStart = 0;
    std::string FReportFile;
    bool FCloseAfter = false;
    bool FLoading = true;
    TStatResults FResults;
    std::string FChartError;  // why the chart is empty, when its drawing failed; the report says it in its place
    std::exception_ptr FReportError;
};

// The feature's hooks and menu callbacks.
bool StatisticsInit();
bool StatisticsDone();
bool StatisticsLoadConfig();
bool StatisticsSaveConfig();
ZqBool StatisticsEnabled(const TEditorState* state, std::int32_t id);
// The click callback of File/Statistics...; run from a script, parameter 1 is
// a report file to write and parameter 2 whether to close the dialog afterwards.
ZqBool ShowStatistics(const TEditorState* state, std::int32_t id);

}  // namespace mainaddon
