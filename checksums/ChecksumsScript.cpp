#include "ChecksumsScript.h"

#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include <checksums/Crc16.h>
#include <checksums/Crc32.h>
#include <checksums/TMd5.h>
#include <hostapi/HostCalls.h>
#include <hostapi/HostStreams.h>
#include <hostapi/PluginApi.h>
#include <hostapi/ScriptVariables.h>
#include <hostapi/StreamHandle.h>
#include <wcl/Exception.h>
#include <wcl/SysUtils.h>

#include "StreamRange.h"

namespace checksums {

namespace {

// The kinds that GetVariableType answers.
constexpr std::uint8_t TextVariable = 1;
constexpr std::uint8_t IntegerVariable = 2;

using Bytes = std::span<const std::uint8_t>;
using ChecksumOfStream = RangeRead (*)(std::int32_t stream, std::int64_t count, std::int32_t resultVar);

[[noreturn]] void RaiseInvalidConversion() { throw wcl::EVariantError("Invalid variant type conversion"); }

std::string UpperHex(std::uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

// The kind is asked only now, once the whole range was read: a caller sees a
// wrong kind after the same reads as a right one.
void StoreCrc(std::int32_t resultVar, std::uint32_t crc, int hexDigits) {
    switch (hostapi::GetVariableType(resultVar)) {
        case TextVariable: hostapi::SetVariableText(resultVar, UpperHex(crc, hexDigits)); break;
        case IntegerVariable: hostapi::SetVariableInt(resultVar, static_cast<std::int64_t>(crc)); break;
        default: RaiseInvalidConversion();
    }
}

RangeRead Md5OfStream(std::int32_t stream, std::int64_t count, std::int32_t resultVar) {
    TMd5 md5;
    const RangeRead read = ReadStreamRange(stream, count, [&](Bytes bytes) { md5.AddBuffer(bytes); });
    if (read != RangeRead::Complete) return read;
    const std::string digest = md5.DigestHex();
    if (hostapi::GetVariableType(resultVar) != TextVariable) RaiseInvalidConversion();
    hostapi::SetVariableText(resultVar, digest);
    return read;
}

RangeRead Crc32OfStream(std::int32_t stream, std::int64_t count, std::int32_t resultVar) {
    std::uint32_t crc = Crc32Init();
    const RangeRead read = ReadStreamRange(stream, count, [&](Bytes bytes) { crc = Crc32Update(crc, bytes); });
    if (read == RangeRead::Complete) StoreCrc(resultVar, Crc32Final(crc), 8);
    return read;
}

RangeRead Crc16OfStream(std::int32_t stream, std::int64_t count, std::int32_t resultVar) {
    std::uint16_t crc = Crc16Init();
    const RangeRead read = ReadStreamRange(stream, count, [&](Bytes bytes) { crc = Crc16Update(crc, bytes); });
    if (read == RangeRead::Complete) StoreCrc(resultVar, Crc16Final(crc), 4);
    return read;
}

ChecksumOfStream FindFunction(std::string_view upperName) {
    if (upperName == "FILE4MD5") return &Md5OfStream;
    if (upperName == "FILE4CRC32") return &Crc32OfStream;
    if (upperName == "FILE4CRC16") return &Crc16OfStream;
    return nullptr;
}

// A parameter names a script variable by its number, in the low 32 bits.
std::int32_t VariableOf(std::int32_t parameter) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(hostapi::GetParameterInt(parameter)));
}

std::uint8_t StatusOf(RangeRead read) {
    switch (read) {
        case RangeRead::Complete: return srDone;
        case RangeRead::Cancelled:
            // The user's cancel leaves the call as the silent abort; nothing has been stored.
            throw wcl::EAbort("Operation Cancelled");
        case RangeRead::RanShort: break;
    }
    return srNotHandled;
}

}  // namespace

std::uint8_t ChecksumsScript() {
    const std::int32_t parameterCount = hostapi::GetParameterCount();
    if (parameterCount < 2) return srNotHandled;
    const ChecksumOfStream function = FindFunction(wcl::UpperCase(hostapi::GetParameter(1)));
    if (!function || parameterCount != 5) return srNotHandled;

    const std::string streamName = hostapi::GetVariableText(VariableOf(2));
    hostapi::StreamHandle stream(streamName, "r");
    // Without a stream, or without the position asked for, there is no range
    // to take a checksum of; storing that of no bytes would pass for a result.
    if (!stream.IsOpen()) return srNotHandled;

    std::int64_t start = hostapi::GetVariableInt(VariableOf(3));
    if (start == -1) start = 0;
    if (start < 0) return srNotHandled;  // no position a stream can be at
    std::int64_t count = hostapi::GetVariableInt(VariableOf(4));
    if (count == -1) {
        const std::int64_t size = hostapi::GetStreamIntProperty(stream.Handle(), "Size");
        if (size < 0) return srNotHandled;  // a stream that does not tell its size
        count = size - start;  // negative for a start beyond the end: no bytes
    }
    if (hostapi::SeekStream(stream.Handle(), start, SeekFromStart) != start) return srNotHandled;

    const std::int32_t resultVar = VariableOf(5);
    return StatusOf(function(stream.Handle(), count, resultVar));
}

}  // namespace checksums
