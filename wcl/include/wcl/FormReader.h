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
// component read (the root first). A name that the object defines through
// DefineProperties is read by the object itself, before a published property
// of that name is looked for. Errors raise EReadError.

#include <functional>
#include <string_view>

#include <wcl/Component.h>
#include <wcl/TypInfo.h>

namespace wcl {

// What an object's DefineProperties talks to: the reader of a layout (or any
// other party that reads or writes the object's streamed values) is told each
// defined value's name, how to take it in and how to give it out.
class WCL_API TFiler {
public:
    // Takes a value as the layout holds it: an integer as int64, a text as
    // std::string, a float as double.
    using ReadProc = std::function<void(const TValue& value)>;
    // Gives the value to be written.
    using WriteProc = std::function<TValue()>;

    virtual ~TFiler();
    // read null: the value is never read; write null: never written. hasData:
    // the object has something to write under this name now.
    virtual void DefineProperty(std::string_view name, ReadProc read, WriteProc write, bool hasData) = 0;
};

// Reads a layout into root (typically a form under construction). An error
// gives the line it concerns: "... on line 3".
WCL_API void ReadComponentFromText(std::string_view text, TComponent& root);
// As above, for a layout that begins on line firstLine of the file fileName
// (a language module): an error puts the file and the file's own line in
// front, "/path/mainaddon.deu, line 12: Error reading dlgOptions.Width: ...".
WCL_API void ReadComponentFromText(std::string_view text, TComponent& root, std::string_view fileName,
                                   int firstLine);
// Creates the root of a layout by its class name (held by the result) and reads it.
WCL_API TComponentPtr<TComponent> CreateComponentFromText(std::string_view text);

}  // namespace wcl
