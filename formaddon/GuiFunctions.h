#pragma once

// The script functions that the library offers the host, and the table
// through which addfunction hands them out.

#include <array>
#include <cstdint>
#include <span>

#include <hostapi/PluginApi.h>
#include <wcl/TypInfo.h>

namespace formaddon {

// One row for each of the fourteen functions; no name occurs twice.
extern const std::array<TFuncRec, 14> GuiFunctions;

// Copies the name of row index with its zero byte into nameBuf and the rest
// of the row into the out-arguments, when index (read as unsigned) is a row
// and nameBufSize (read as unsigned) exceeds the name's length. Otherwise
// false, and nothing is written.
bool AddFunction(std::int32_t index, char* nameBuf, std::int32_t nameBufSize, std::int32_t* minArgs,
                 std::int32_t* maxArgs, std::uint8_t* flag, TScriptProc* proc, void** reserved,
                 std::uint8_t* resultKind);

// The classes of the eleven element kinds: GUICREATE makes no other.
std::span<const wcl::TClassInfo* const> GuiElementClasses();

}  // namespace formaddon
