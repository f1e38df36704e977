#include "uExportImport.h"

#include <array>

#include <hostapi/HostCalls.h>
#include <hostapi/HostMenus.h>
#include <hostapi/HostStreams.h>
#include <hostapi/HostUi.h>
#include <hostapi/Plugin.h>
#include <wcl/Clipboard.h>
#include <wcl/Exception.h>
#include <wcl/TextEscapes.h>

#include "fdlgExportImportSelectScript.h"
#include "uHostCommands.h"

namespace mainaddon {

std::int32_t ExportCategory = -1;
std::int32_t ImportCategory = -1;

namespace {

constexpr std::string_view kFileSaveSelection = "FileSaveSelection";

struct MenuItem {
    std::int32_t id;
    std::string_view name;
    std::string_view anchor;
    TMenuPosition position;
    std::string_view captionId;  // resource strings; empty: none
    std::string_view hintId;
    std::string_view bitmap;
    TMenuCallback onUpdate;
    TMenuCallback onClick;
};

// In the order they are added; each is placed right after its anchor, so the
// File menu shows FileSaveSelection, the separator, the Import submenu
// (Import..., to current file, from clipboard, from clipboard to current
// file), then Export....
const std::array<MenuItem, 6> kItems{{
    {idExport, "FileExport", kFileSaveSelection, miAfter, "sExportCaption", "sExportHint", "FILE_EXPORT",
     &ExportImportEnabled, &ExportClick},
    {idImportSubmenu, "_FileImport", kFileSaveSelection, miAfter, "sImportSubmenuCaption", "", "", nullptr, nullptr},
    {idImport, "FileImport", "_FileImport", miFirstChild, "sImportCaption", "sImportHint", "FILE_IMPORT", nullptr,
     &ImportClick},
    {idImportCurrent, "FileImportCurrent", "FileImport", miAfter, "sImportCurrentCaption", "sImportCurrentHint",
     "FILE_IMPORT_CUR", &ExportImportEnabled, &ImportClick},
    {idImportFromClipboard, "FileImportFromClipboard", "FileImportCurrent", miAfter, "sImportClipboardCaption",
     "sImportClipboardHint", "FILE_IMPORT_CB", &ExportImportEnabled, &ImportClick},
    {idImportCurrentFromClipboard, "FileImportCurrentFromClipboard", "FileImportFromClipboard", miAfter,
     "sImportCurrentClipboardCaption", "sImportCurrentClipboardHint", "FILE_IMPORT_CB_CUR", &ExportImportEnabled,
     &ImportClick},
}};

std::string Text(std::string_view id) { return id.empty() ? std::string() : hostapi::ResourceString(id); }

bool Has(const TEditorState* state, std::uint32_t flag) { return (state->Flags & flag) != 0; }

bool ClipboardHasText() { return wcl::IsClipboardFormatAvailable(wcl::CF_TEXT); }

// A text that goes into the parameter text between double quotes. The
// scripts cannot tell a quote inside it from the one that ends it, so the
// rest would become parameters of their own: such a text is refused.
std::string Quoted(std::string_view text, std::string_view what) {
    if (text.find('"') != std::string_view::npos)
        throw wcl::Exception("The " + std::string(what) + " \"" + wcl::ShownName(text) +
                             "\" contains a double quote, which cannot be passed to the script");
    return "\"" + std::string(text) + "\"";
}

std::string ExtrasText(const std::vector<std::string>& extras) {
    std::string text;
    for (const auto& extra : extras) text += "," + Quoted(extra, "parameter");
    return text;
}

// Parameters first to last of the running command, as texts.
std::vector<std::string> Parameters(std::int32_t first, std::int32_t last) {
    std::vector<std::string> values;
    for (std::int32_t i = first; i <= last; ++i) values.push_back(hostapi::GetParameter(i));
    return values;
}

// A Boolean parameter; one that is no number leaves the value as it was.
void ReadBoolParameter(std::int32_t index, bool& value) {
    try {
        value = hostapi::GetParameterBool(index);
    } catch (const std::exception&) {
    }
}

}  // namespace

std::string ExportParameterText(std::string_view target, std::int64_t start, std::int64_t count,
                                const std::vector<std::string>& extras) {
    return Quoted(target, "target file name") + "," + std::to_string(start) + "," + std::to_string(count) +
           ExtrasText(extras);
}

std::string ImportParameterText(std::string_view source, std::string_view targetKeyword,
                                const std::vector<std::string>& extras) {
    return Quoted(source, "source file name") + " " + Quoted(targetKeyword, "target") + ExtrasText(extras);
}

bool ExportImportInit() {
    // Without both categories no script could be listed: the items would lead nowhere.
    if (!AcquireScriptCategory("IMPORT", ImportCategory)) return false;
    if (!AcquireScriptCategory("EXPORT", ExportCategory)) return false;
    for (const auto& item : kItems) {
        if (!hostapi::AddMenuItem(item.id, item.anchor, item.position, Text(item.captionId), Text(item.hintId),
                                  item.name, item.bitmap, item.onUpdate, item.onClick, false))
            return false;
    }
    return hostapi::AddMenuSeparator(idSeparator, kFileSaveSelection, miAfter);
}

bool ExportImportDone() {
    hostapi::RemoveMenuItem(idSeparator, kFileSaveSelection, miAfter);
    for (auto it = kItems.rbegin(); it != kItems.rend(); ++it) hostapi::RemoveMenuItem(it->id, it->anchor, it->position);
    ReleaseScriptCategory(ImportCategory);
    ReleaseScriptCategory(ExportCategory);
    return true;
}

bool ExportImportLoadConfig() { return true; }
bool ExportImportSaveConfig() { return true; }

ZqBool ExportImportEnabled(const TEditorState* state, std::int32_t id) {
    bool enabled = false;
    switch (id) {
        case idImport: enabled = true; break;
        case idExport: enabled = Has(state, esDocument) && Has(state, esHasData); break;
        case idImportCurrent: enabled = Has(state, esDocument); break;
        case idImportFromClipboard: enabled = ClipboardHasText(); break;
        case idImportCurrentFromClipboard: enabled = Has(state, esDocument) && ClipboardHasText(); break;
        default: break;
    }
    return enabled ? ZQ_TRUE : ZQ_FALSE;
}

ZqBool ExportClick(const TEditorState* state, std::int32_t id) {
    if (!ExportImportEnabled(state, id)) return ZQ_FALSE;
    bool selection = Has(state, esSelection);
    bool toClipboard = false;
    std::string scriptFile, filter, extension, target;
    std::vector<std::string> extras;

    // From a script: script file, target, selection only, to clipboard, extras.
    const std::int32_t count = hostapi::GetParameterCount();
    const bool fromScript = count >= 2;
    if (fromScript) {
        scriptFile = hostapi::GetParameter(1);
        target = hostapi::GetParameter(2);
        if (count >= 3) ReadBoolParameter(3, selection);
        if (count >= 4) ReadBoolParameter(4, toClipboard);
        extras = Parameters(5, count);
    } else {
        const bool hasSelection = Has(state, esSelection);
        if (!SelectExportScript(hasSelection, selection, toClipboard, scriptFile, filter, extension)) return ZQ_FALSE;
    }
    if (!toClipboard && !fromScript) {
        // A host may report a cancelled dialog as an empty name: that is a cancel too.
        if (!hostapi::AskSaveFileName(hostapi::ResourceString("sExportAsTitle"), filter, extension, target) ||
            target.empty())
            return ZQ_FALSE;
    }

    std::int64_t start = 0;
    std::int64_t length = 0;
    if (selection) {
        start = hostapi::GetEditorPropertyInt("SELSTART", "");
        length = hostapi::GetEditorPropertyInt("SELCOUNT", "");
        if (length < 0) {
            // Selected backwards from its anchor: the bytes it covers lie below the anchor.
            start += length;
            length = -length;
        }
    } else {
        length = hostapi::GetEditorPropertyInt("Size", "");
    }
    if (toClipboard) target = "::clipboard";
    if (target.empty()) return ZQ_FALSE;
    const std::string parameters = ExportParameterText(target, start, length, extras);
    return RunScriptCommand(scriptFile, parameters) ? ZQ_TRUE : ZQ_FALSE;
}

ZqBool ImportClick(const TEditorState* state, std::int32_t id) {
    const bool fromClipboard = id == idImportFromClipboard || id == idImportCurrentFromClipboard;
    if (!fromClipboard && id != idImport && id != idImportCurrent) return ZQ_FALSE;
    if (!ExportImportEnabled(state, id)) return ZQ_FALSE;

    const std::int32_t count = hostapi::GetParameterCount();
    std::string source;
    std::int32_t scriptPosition = 1;
    if (fromClipboard) {
        source = "::clipboard";
    } else {
        scriptPosition = 2;
        if (count >= 1) {
            source = hostapi::GetParameter(1);
        } else if (!hostapi::AskOpenFileName(hostapi::ResourceString("sImportFromTitle"), "", source)) {
            return ZQ_FALSE;
        }
        // A host may report a cancelled dialog as an empty name; and there is nothing to import from.
        if (source.empty()) return ZQ_FALSE;
    }

    std::string scriptFile;
    std::vector<std::string> extras;
    if (count >= scriptPosition) {
        scriptFile = hostapi::GetParameter(scriptPosition);
        extras = Parameters(scriptPosition + 1, count);
    } else if (!SelectImportScript(scriptFile, source)) {
        return ZQ_FALSE;
    }

    const bool toCurrent = id == idImportCurrent || id == idImportCurrentFromClipboard;
    const std::string parameters = ImportParameterText(source, toCurrent ? "::current" : "::new", extras);
    return RunScriptCommand(scriptFile, parameters) ? ZQ_TRUE : ZQ_FALSE;
}

}  // namespace mainaddon
