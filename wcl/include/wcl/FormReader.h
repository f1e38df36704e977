#pragma once

// The layout text of a form, one file per dialog (<ClassName>.form under the
// module's resources/), in the class library's textual form format:
//
//   object dlgOptions: TdlgOptions
//     Caption = 'Main plugin - options'     strings: '...' with '' for a quote,
//     ClientWidth = 300                       #13 for a character code, joined by +
//     Font.Color = clWindowText               dotted names reach inner objects
//     BorderIcons = [biSystemMenu]            sets
//     Position = poOwnerFormCenter            enumerations, named values, True/False
//     ActiveControl = lbTools                 references to components of the form
//     OnCreate = FormCreate                   events: published methods of the form
//     object lbTools: TListBox                nested components lie on the one
//       Items.Strings = (                     that holds them; string lists
//         'one'
//         'two')
//       Columns = <                           collections
//         item
//           Caption = 'Value'
//         end>
//     end
//   end
//
// The reader creates nested components by class name from the class
// registry, owned by the root; sets every property through the published
// properties; binds events by method name to the root's published methods;
// resolves component references at the end; then calls Loaded on every
// component read (the root first). Errors raise EReadError.

#include <string_view>

#include <wcl/Component.h>

namespace wcl {

// Reads a layout into root (typically a form under construction).
WCL_API void ReadComponentFromText(std::string_view text, TComponent& root);
// Creates the root of a layout by its class name (held by the result) and reads it.
WCL_API TComponentPtr<TComponent> CreateComponentFromText(std::string_view text);

}  // namespace wcl
