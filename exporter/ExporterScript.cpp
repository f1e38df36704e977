/*
 * Reads the script's five parameters and hands them to the HTML, RTF or text writer the keyword
 * names; anything else is left to the host as not handled.
 */
#include "ExporterScript.h"

#include <string>

#include <hostapi/HostCalls.h>
#include <hostapi/PluginApi.h>
#include <wcl/SysUtils.h>

#include "ExportHtml.h"
#include "ExportRtf.h"
#include "ExportText.h"

namespace exporter {

std::uint8_t ExporterScript() {
    // With fewer than five parameters nothing is read.
    if (hostapi::GetParameterCount() < 5) return srNotHandled;
    // Upper-cased, so "html" picks the same writer as "HTML".
    const std::string keyword = wcl::UpperCase(hostapi::GetParameter(1));
    const std::string source = hostapi::GetParameter(2);
    const std::string destination = hostapi::GetParameter(3);
    // Kept whole: offsets past 2 GiB are offsets like any other.
    const std::int64_t start = hostapi::GetParameterInt(4);
    const std::int64_t count = hostapi::GetParameterInt(5);
    if (keyword == "HTML") return ExportHtml(source, destination, start, count);
    // Both RTF keywords share one writer; only the flag differs.
    if (keyword == "RTF2K") return ExportRtf(source, destination, start, count, true);
    if (keyword == "RTFXP") return ExportRtf(source, destination, start, count, false);
    if (keyword == "PLAINTEXT") return ExportText(source, destination, start, count, false);
    if (keyword == "UNICODETEXT") return ExportText(source, destination, start, count, true);
    return srNotHandled;
}

}  // namespace exporter
