#include <hostapi/HostUi.h>

#include <hostapi/HostCalls.h>
#include <hostapi/Plugin.h>

namespace hostapi {

void RestoreWindow(TWindowHandle wnd, std::string_view name) {
    if (!HostServices.RestoreWindow) return;
    HostServices.RestoreWindow(PluginHandle, wnd, std::string(name).c_str());
}

void SaveWindow(TWindowHandle wnd, std::string_view name, std::int32_t windowState, bool visible) {
    if (!HostServices.SaveWindow) return;
    HostServices.SaveWindow(PluginHandle, wnd, std::string(name).c_str(), windowState,
                            visible ? ZQ_TRUE : ZQ_FALSE);
}

void ShowHostHelp(std::string_view keyword, std::string_view helpFile) {
    if (!HostServices.ShowHelp) return;
    // The service takes the file first.
    HostServices.ShowHelp(PluginHandle, std::string(helpFile).c_str(), std::string(keyword).c_str());
}

namespace {

// The host's file dialogs report a cancel by raising; whatever was raised,
// the caller sees a cancelled dialog.
template <class Call>
bool AskFileName(std::string& fileName, Call call) {
    try {
        fileName = call();
        return true;
    } catch (...) {
        fileName.clear();
        return false;
    }
}

}  // namespace

bool AskOpenFileName(std::string_view title, std::string_view filter, std::string& fileName) {
    return AskFileName(fileName, [&] {
        if (filter.empty()) return CallHostFunction("ASKOPENFILENAME", {title});
        return CallHostFunction("ASKOPENFILENAME", {title, filter});
    });
}

bool AskSaveFileName(std::string_view title, std::string_view filter, std::string_view defaultExt,
                     std::string& fileName) {
    return AskFileName(fileName, [&] {
        if (defaultExt.empty() && filter.empty()) return CallHostFunction("ASKSAVEFILENAME", {title});
        if (defaultExt.empty()) return CallHostFunction("ASKSAVEFILENAME", {title, filter});
        return CallHostFunction("ASKSAVEFILENAME", {title, filter, defaultExt});
    });
}

bool AskInput(std::string_view caption, std::string_view prompt, std::string& value) {
    std::string answer;
    try {
        answer = CallHostFunction("INPUT", {caption, prompt, value});
    } catch (...) {
        return false;  // the host's input box reports a cancel by raising
    }
    if (answer.empty()) return false;
    value = std::move(answer);
    return true;
}

std::int32_t RunProgram(std::string_view fileName, std::string_view parameters, std::string_view directory,
                        std::int32_t showCmd, bool wait) {
    // Any nonzero answer is a failure; a host without the service cannot start anything.
    if (!HostServices.RunProgram) return -1;
    // The host reads each text up to its first NUL: it would start another program.
    for (const std::string_view text : {fileName, parameters, directory})
        if (text.find('\0') != std::string_view::npos) return -1;
    return HostServices.RunProgram(PluginHandle, std::string(fileName).c_str(), std::string(parameters).c_str(),
                                   std::string(directory).c_str(), showCmd, wait ? ZQ_TRUE : ZQ_FALSE);
}

bool ReportProgress(std::int32_t percent) {
    // Without a progress display there is nobody to cancel.
    if (!HostServices.Progress) return true;
    return HostServices.Progress(PluginHandle, percent) != 0;
}

void EnableUpdates(bool enable) {
    if (!HostServices.EnableUpdates) return;
    HostServices.EnableUpdates(PluginHandle, enable ? ZQ_TRUE : ZQ_FALSE);
}

}  // namespace hostapi
