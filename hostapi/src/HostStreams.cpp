/*
 * Wraps the host's numbered streams: opening by name and mode, closing, seeking, reading, writing,
 * and getting or setting named properties. Each call returns a neutral value when the host lacks
 * the service. Editor properties are read through a temporary read-only stream on the editor's
 * document. A view's row texts come back through three buffers that the host fills. Text
 * conversion hands the host narrow or UTF-16 text with its byte length and a mode, and returns the
 * host's answer as narrow text.
 */
#include <hostapi/HostStreams.h>

#include <hostapi/Plugin.h>
#include <hostapi/StreamHandle.h>
#include <wcl/SysUtils.h>

#include "HostBuffer.h"

namespace hostapi {

std::int32_t OpenStream(std::string_view name, std::string_view mode) {
    // The host reads the name up to its first NUL: it would open another stream.
    if (!HostServices.OpenStream || name.find('\0') != std::string_view::npos) return 0;
    // A zero handle is the host's refusal, which StreamHandle treats as nothing to close.
    return HostServices.OpenStream(PluginHandle, std::string(name).c_str(), std::string(mode).c_str());
}

bool CloseStream(std::int32_t stream) {
    if (!HostServices.CloseStream) return false;
    return HostServices.CloseStream(PluginHandle, stream) != 0;
}

std::int64_t SeekStream(std::int32_t stream, std::int64_t offset, TSeekOrigin origin) {
    // A missing service gives 0, the same value as the start of the stream.
    if (!HostServices.SeekStream) return 0;
    return HostServices.SeekStream(PluginHandle, stream, offset, origin);
}

std::int32_t ReadStream(std::int32_t stream, void* buffer, std::int32_t count) {
    if (!HostServices.ReadStream) return 0;
    return HostServices.ReadStream(PluginHandle, stream, buffer, count);
}

std::int32_t WriteStream(std::int32_t stream, const void* buffer, std::int32_t count) {
    if (!HostServices.WriteStream) return 0;
    return HostServices.WriteStream(PluginHandle, stream, buffer, count);
}

std::string GetStreamProperty(std::int32_t stream, std::string_view name) {
    if (!HostServices.GetStreamProperty) return {};
    HostBuffer buf;
    std::int32_t len = HostServices.GetStreamProperty(PluginHandle, stream, std::string(name).c_str(), buf.Address());
    return buf.Take(len);
}

std::int64_t GetStreamIntProperty(std::int32_t stream, std::string_view name) {
    std::int64_t value = 0;
    // A missing service and a host failure both give -1, so they cannot be told apart from a
    // stored -1.
    if (!HostServices.GetStreamIntProperty ||
        HostServices.GetStreamIntProperty(PluginHandle, stream, std::string(name).c_str(), &value) == 0)
        return -1;
    return value;
}

bool SetStreamIntProperty(std::int32_t stream, std::string_view name, std::int64_t value) {
    if (!HostServices.SetStreamIntProperty) return false;
    return HostServices.SetStreamIntProperty(PluginHandle, stream, std::string(name).c_str(), value) != 0;
}

std::string GetEditorProperty(std::string_view propName, std::string_view editor) {
    // Editor "Main" opens "::Main", and an empty name opens "::CURRENT". The stream is opened for
    // reading and closed when document goes out of scope, after the property text is taken.
    StreamHandle document(editor.empty() ? std::string("::CURRENT") : "::" + std::string(editor), "r");
    return GetStreamProperty(document.Handle(), propName);
}

std::int64_t GetEditorPropertyInt(std::string_view propName, std::string_view editor) {
    return wcl::StrToInt64(GetEditorProperty(propName, editor));
}

ViewRowTexts GetViewRowTexts(std::int32_t stream, std::int64_t position) {
    ViewRowTexts texts;
    GetViewRowTexts(stream, position, texts);
    return texts;
}

void GetViewRowTexts(std::int32_t stream, std::int64_t position, ViewRowTexts& texts) {
    // Cleared first, so a failed or unsupported call leaves all three texts empty instead of
    // keeping earlier ones.
    texts.offsetText.clear();
    texts.hexText.clear();
    texts.charText.clear();
    if (!HostServices.GetViewRowTexts) return;
    HostBuffer a, b, c;
    std::int32_t lenA = 0, lenB = 0, lenC = 0;
    if (HostServices.GetViewRowTexts(PluginHandle, stream, position, a.Address(), b.Address(), c.Address(), &lenA,
                                     &lenB, &lenC) == 0)
        return;  // nothing is taken; a block the host left anyway still goes back with the buffers
    a.TakeInto(lenA, texts.offsetText);
    b.TakeInto(lenB, texts.hexText);
    // The character column comes back as UTF-16; the other two come back as narrow text.
    c.TakeWideInto(lenC, texts.charText);
}

ViewRulerTexts GetViewRulerTexts(std::int32_t stream) {
    // Position -1 asks for the ruler, and its character column is dropped.
    ViewRowTexts ruler = GetViewRowTexts(stream, -1);
    return {std::move(ruler.offsetText), std::move(ruler.hexText)};
}

namespace {

std::string Convert(const void* text, std::int32_t byteLen, std::int32_t isWide, std::int32_t mode) {
    HostBuffer buf;
    std::int32_t len = HostServices.ConvertText(PluginHandle, text, byteLen, isWide, mode, buf.Address());
    return buf.Take(len);
}

}  // namespace

std::string ConvertText(std::string_view text, std::int32_t mode) {
    // Empty text returns empty without asking the host.
    if (text.empty() || !HostServices.ConvertText) return {};
    const std::string terminated(text);
    return Convert(terminated.c_str(), BoundaryLength(terminated.size()), 0, mode);
}

std::string ConvertWideText(std::u16string_view text, std::int32_t mode) {
    if (text.empty() || !HostServices.ConvertText) return {};
    const std::u16string terminated(text);
    // The length crosses in bytes, so 5 UTF-16 units go as 10, with isWide set to 1.
    return Convert(terminated.c_str(), BoundaryLength(terminated.size() * sizeof(char16_t)), 1, mode);
}

}  // namespace hostapi
