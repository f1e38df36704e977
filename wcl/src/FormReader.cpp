/*
 * Parses the text form of a component layout and builds or fills components from it. A Lexer turns
 * the text into tokens that carry their line numbers, and TReader walks nested object ... end
 * blocks. It creates each child by class name and sets each property according to its type info.
 * References to components are recorded and resolved only after the whole text is read, then every
 * component read is marked loaded in reading order. Errors become EReadError messages naming the
 * file or line and the property involved.
 */
#include <wcl/FormReader.h>

#include <cctype>
#include <charconv>
#include <optional>
#include <vector>

#include <wcl/CodePages.h>
#include <wcl/Collection.h>
#include <wcl/Controls.h>
#include <wcl/Exception.h>
#include <wcl/StringList.h>
#include <wcl/SysUtils.h>
#include <wcl/TypInfo.h>

namespace wcl {

namespace {

enum class Tok { End, Ident, Integer, Float, String, Symbol, Binary };

// One token; which fields hold its value depends on kind.
struct Token {
    Tok kind = Tok::End;
    std::string text;  // identifier, string value, binary digits
    std::int64_t integer = 0;
    double real = 0;
    char symbol = 0;
    int line = 1;
};

// Encodes one code point as UTF-8; ReadString limits codes to 0x10FFFF before calling. For
// example, 0xE9 gives the bytes C3 A9.
void AppendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// UTF-8 to UTF-16; a byte that starts no valid sequence stands for itself.
std::u16string LayoutTextToUtf16(std::string_view text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size();) {
        auto b = static_cast<unsigned char>(text[i]);
        std::uint32_t code = b;
        std::size_t length = 1;
        // Only the lead byte chooses the length, and each following byte gives its low six bits. A
        // lead byte too close to the end is taken as one unit by itself.
        if (b >= 0xC0 && b < 0xE0 && i + 1 < text.size()) {
            code = ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
            length = 2;
        } else if (b >= 0xE0 && b < 0xF0 && i + 2 < text.size()) {
            code = ((b & 0x0Fu) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6) |
                   (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
            length = 3;
        } else if (b >= 0xF0 && i + 3 < text.size()) {
            code = ((b & 0x07u) << 18) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 12) |
                   ((static_cast<unsigned char>(text[i + 2]) & 0x3Fu) << 6) |
                   (static_cast<unsigned char>(text[i + 3]) & 0x3Fu);
            length = 4;
        }
        i += length;
        // A code point above 0xFFFF becomes a surrogate pair: 0x1F600 gives D83D DE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (code >> 10));
            out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
    }
    return out;
}

class Lexer {
public:
    // source names the file the text comes from (empty: none), whose line
    // firstLine the text begins on, so that every line given is the file's.
    explicit Lexer(std::string_view text, std::string source = {}, int firstLine = 1)
        : text_(text), source_(std::move(source)), line_(firstLine) {
        // The first token is read at once, so Current is valid straight after construction.
        Next();
    }
    const Token& Current() const { return current_; }

    // A message with the line it concerns: behind it, or with the file in front.
    std::string Located(std::string_view message, int line) const {
        if (source_.empty()) return Format("%s on line %d", {message, line});
        return Format("%s, line %d: %s", {source_, line, message});
    }

    // The error is placed at the line of the current token.
    [[noreturn]] void Error(std::string_view what) const { throw EReadError(Located(what, current_.line)); }

    void Next() {
        SkipBlanks();
        current_ = Token{};
        current_.line = line_;
        if (pos_ >= text_.size()) return;
        char c = text_[pos_];
        // Identifiers may contain dots, so a property path such as Font.Style is read as one
        // token.
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            std::size_t start = pos_;
            while (pos_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_' ||
                                           text_[pos_] == '.'))
                ++pos_;
            current_.kind = Tok::Ident;
            current_.text = std::string(text_.substr(start, pos_ - start));
        } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '$' ||
                   ((c == '-' || c == '+') && pos_ + 1 < text_.size() &&
                    (std::isdigit(static_cast<unsigned char>(text_[pos_ + 1])) || text_[pos_ + 1] == '$'))) {
            // A sign starts a number only when a digit or $ follows it; otherwise it becomes a
            // symbol, like the + that joins strings.
            ReadNumber();
        } else if (c == '\'' || c == '#') {
            ReadString();
        } else if (c == '{') {
            ReadBinary();
        } else {
            // Every other character becomes a one-character symbol, which the parser then accepts
            // or rejects.
            ++pos_;
            current_.kind = Tok::Symbol;
            current_.symbol = c;
        }
    }

    bool IsSymbol(char c) const { return current_.kind == Tok::Symbol && current_.symbol == c; }
    bool IsIdent(std::string_view word) const { return current_.kind == Tok::Ident && SameText(current_.text, word); }

    void ExpectSymbol(char c) {
        if (!IsSymbol(c)) Error(Format("'%s' expected", {std::string(1, c)}));
        Next();
    }

    std::string ExpectIdent() {
        if (current_.kind != Tok::Ident) Error("Identifier expected");
        std::string text = current_.text;
        Next();
        return text;
    }

    // A string, possibly joined from several with +.
    std::string ExpectString() {
        if (current_.kind != Tok::String) Error("String expected");
        std::string text = current_.text;
        Next();
        // Parts joined with + form one string, so 'ab' + 'cd' gives abcd; each part must itself be
        // a string token.
        while (IsSymbol('+')) {
            Next();
            if (current_.kind != Tok::String) Error("String expected");
            text += current_.text;
            Next();
        }
        return text;
    }

private:
    void SkipBlanks() {
        while (pos_ < text_.size()) {
            char c = text_[pos_];
            // Newlines are counted here, so that each token carries the line it starts on.
            if (c == '\n') ++line_;
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n') break;
            ++pos_;
        }
    }

    void ReadNumber() {
        std::size_t start = pos_;
        bool negative = false;
        // The sign is consumed here. A hex value is negated as an unsigned number, so -$10 gives
        // -16 and $FFFFFFFFFFFFFFFF gives -1.
        if (text_[pos_] == '-' || text_[pos_] == '+') negative = text_[pos_++] == '-';
        if (pos_ < text_.size() && text_[pos_] == '$') {
            ++pos_;
            std::size_t digits = pos_;
            while (pos_ < text_.size() && std::isxdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
            std::uint64_t value = 0;
            auto [end, ec] = std::from_chars(text_.data() + digits, text_.data() + pos_, value, 16);
            // A bare $ with no digits, or more than 64 bits of digits, is an invalid number.
            if (ec != std::errc() || digits == pos_) Error("Invalid number");
            current_.kind = Tok::Integer;
            current_.integer = static_cast<std::int64_t>(negative ? 0 - value : value);
            return;
        }
        while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
        bool real = false;
        // A dot counts as a decimal point only when a digit follows it, so "12." reads as the
        // integer 12 followed by a dot symbol.
        if (pos_ + 1 < text_.size() && text_[pos_] == '.' && std::isdigit(static_cast<unsigned char>(text_[pos_ + 1]))) {
            real = true;
            ++pos_;
            while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
        }
        // An exponent makes the number a float even without a dot: 1e3 is read as 1000.0.
        if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
            real = true;
            ++pos_;
            if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
            while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
        }
        std::string number(text_.substr(start, pos_ - start));
        if (real) {
            current_.kind = Tok::Float;
            try {
                current_.real = std::stod(number);
            } catch (...) {
                Error("Invalid number");
            }
        } else {
            // The sign is left in the text passed on, so -5 is parsed as -5.
            auto value = TryStrToInt64(number);
            if (!value) Error("Invalid number");
            current_.kind = Tok::Integer;
            current_.integer = *value;
        }
    }

    void ReadString() {
        std::string text;
        // Quoted parts and #codes that follow one another directly form one string: 'a'#13#10'b'
        // is a, CR, LF, b.
        while (pos_ < text_.size() && (text_[pos_] == '\'' || text_[pos_] == '#')) {
            if (text_[pos_] == '#') {
                ++pos_;
                std::size_t digits = pos_;
                while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
                std::uint32_t code = 0;
                auto [end, ec] = std::from_chars(text_.data() + digits, text_.data() + pos_, code);
                // A #code is decimal and at most 0x10FFFF, and it is stored as UTF-8, so #233
                // appends C3 A9.
                if (ec != std::errc() || digits == pos_ || code > 0x10FFFF) Error("Invalid character code");
                AppendUtf8(text, code);
                continue;
            }
            ++pos_;
            while (true) {
                // A quoted part may not run past the end of its line; inside it, two quotes stand
                // for one.
                if (pos_ >= text_.size() || text_[pos_] == '\n') Error("Unterminated string");
                if (text_[pos_] == '\'') {
                    if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
                        text += '\'';
                        pos_ += 2;
                        continue;
                    }
                    ++pos_;
                    break;
                }
                text += text_[pos_++];
            }
        }
        current_.kind = Tok::String;
        current_.text = std::move(text);
    }

    // Hexadecimal digits in braces, two a byte, with line breaks and blanks between them.
    void ReadBinary() {
        ++pos_;
        std::string digits;
        while (pos_ < text_.size() && text_[pos_] != '}') {
            char c = text_[pos_++];
            // Binary data may span several lines, so line_ is advanced here as SkipBlanks does,
            // keeping the lines of later tokens right.
            if (c == '\n') ++line_;
            if (std::isxdigit(static_cast<unsigned char>(c)))
                digits += c;
            else if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
                Error("Invalid binary value");
        }
        if (pos_ >= text_.size()) Error("'}' expected");
        // An odd count of hex digits cannot form whole bytes.
        if (digits.size() % 2 != 0) Error("Invalid binary value");
        ++pos_;
        current_.kind = Tok::Binary;
        current_.text = std::move(digits);
    }

    std::string_view text_;
    std::string source_;
    std::size_t pos_ = 0;
    int line_ = 1;
    Token current_;
};

}  // namespace

// Reads one layout. A friend of TComponent: it marks what it reads as
// loading and reading.
class TReader {
public:
    TReader(std::string_view text, TComponent& root, std::string source, int firstLine)
        : lexer_(text, std::move(source), firstLine), root_(root) {}

    void ReadRoot() {
        // The root is flagged and listed first, with the line of its object, so it is Loaded first
        // and its flags are cleared if reading fails.
        root_.SetState(csLoading, true);
        root_.SetState(csReading, true);
        loaded_.push_back(&root_);
        loadedLines_.push_back(lexer_.Current().line);
        try {
            ReadObject(&root_, nullptr);
            // Any text left after the root's end is an error.
            if (lexer_.Current().kind != Tok::End) lexer_.Error("End of text expected");
            ResolveReferences();
        } catch (...) {
            // On failure, every component listed so far has its reading and loading flags cleared
            // before the error is passed on.
            for (TComponent* c : loaded_) {
                c->SetState(csReading, false);
                c->SetState(csLoading, false);
            }
            throw;
        }
        // What a component does once the whole layout is read (arranging its
        // children, say) can fail too: such an error is the component's.
        for (std::size_t i = 0; i < loaded_.size(); ++i) {
            try {
                // Loaded runs only after every reference is resolved, in the order the components
                // were read. An EReadError passes through unchanged; any other library exception
                // becomes one naming the component and the line of its object.
                loaded_[i]->Loaded();
            } catch (const EReadError&) {
                throw;
            } catch (const Exception& e) {
                throw EReadError(lexer_.Located(
                    Format("Error loading %s: %s", {loaded_[i]->Name(), e.Message()}), loadedLines_[i]));
            }
        }
    }

private:
    // A component reference to set once reading ends, since the named component may come later in
    // the text.
    struct Reference {
        TObject* instance;
        const TPropInfo* property;
        std::string componentName;
        std::string where;
        int line;
    };

    void ReadObject(TComponent* existing, TComponent* parent) {
        // existing is the root on the first call and null for each child.
        if (!(lexer_.IsIdent("object") || lexer_.IsIdent("inherited") || lexer_.IsIdent("inline")))
            lexer_.Error("'object' expected");
        // A language module is a file from outside: its nesting is bounded so
        // that no layout can exhaust the stack.
        if (depth_ >= MaxComponentNesting) lexer_.Error("Components nested too deeply");
        // Raises depth_ for this object and lowers it again on every exit, including an exception.
        struct Level {
            int& depth;
            explicit Level(int& d) : depth(++d) {}
            ~Level() { --depth; }
        } level(depth_);
        const int objectLine = lexer_.Current().line;
        lexer_.Next();
        std::string name = lexer_.ExpectIdent();
        std::string className;
        // "object Name: TClass" gives both parts; "object TClass" alone leaves the name empty.
        if (lexer_.IsSymbol(':')) {
            lexer_.Next();
            className = lexer_.ExpectIdent();
        } else {
            className = std::move(name);
            name.clear();
        }
        TComponent* component = existing;
        if (!component) {
            // A child is created from its class name, owned by the root and parented to the
            // enclosing component; it is then flagged and queued for Loaded like the root.
            const TClassInfo* classInfo = GetClass(className);
            if (!classInfo)
                throw EClassNotFound(lexer_.Located(Format("Class %s not found", {className}), objectLine));
            component = CreateComponent(*classInfo, root_);
            component->SetState(csLoading, true);
            component->SetState(csReading, true);
            loaded_.push_back(component);
            loadedLines_.push_back(objectLine);
            try {
                // A failure to set the name or parent, such as a duplicate name, is reported at
                // the object's line.
                component->SetName(name);
                component->SetParentComponent(parent);
            } catch (const Exception& e) {
                throw EReadError(lexer_.Located(e.Message(), objectLine));
            }
        } else {
            try {
                // The root keeps its existing instance but takes its name from the text, made
                // unique among its owner's components.
                component->SetName(UniqueRootName(name));
            } catch (const Exception& e) {
                throw EReadError(lexer_.Located(e.Message(), objectLine));
            }
        }
        while (!lexer_.IsIdent("end")) {
            if (lexer_.Current().kind == Tok::End) lexer_.Error("'end' expected");
            if (lexer_.IsIdent("object") || lexer_.IsIdent("inherited") || lexer_.IsIdent("inline")) {
                ReadObject(nullptr, component);
                continue;
            }
            int line = lexer_.Current().line;
            std::string path = lexer_.ExpectIdent();
            lexer_.ExpectSymbol('=');
            std::string where = component->Name() + "." + path;
            ReadProperty(*component, path, where, line);
        }
        lexer_.Next();
        // Reading ends for this component at its end, before its parent's end is read; csLoading
        // stays set past this point.
        component->SetState(csReading, false);
        if (auto* window = dynamic_cast<TWinControl*>(component)) window->FixupTabList();
    }

    // A second form of a class that its owner holds already gets a name of its own.
    std::string UniqueRootName(const std::string& name) {
        // The name is kept when the root has no owner, the name is empty, or the name is free or
        // already the root's own. Otherwise Form1_1, Form1_2 and so on are tried in turn until one
        // fits.
        TComponent* owner = root_.Owner();
        if (!owner || name.empty()) return name;
        TComponent* existing = owner->FindComponent(name);
        if (!existing || existing == &root_) return name;
        for (int i = 1;; ++i) {
            std::string candidate = name + "_" + std::to_string(i);
            TComponent* other = owner->FindComponent(candidate);
            if (!other || other == &root_) return candidate;
        }
    }

    // Reads the value of the property on line and sets it; an error names
    // the property (where) and that line.
    void ReadProperty(TObject& instance, const std::string& path, const std::string& where, int line) {
        try {
            // An EReadError already carries a location and passes unchanged; other library errors
            // are wrapped with the property path and line, for example "Error reading
            // Button1.Width: ...".
            SetProperty(instance, path, where);
        } catch (const EReadError&) {
            throw;
        } catch (const Exception& e) {
            throw EReadError(lexer_.Located(Format("Error reading %s: %s", {where, e.Message()}), line));
        }
    }

    void SetProperty(TObject& instance, const std::string& path, const std::string& where) {
        TObject* target = &instance;
        std::string_view rest = path;
        std::size_t dot;
        // Every segment before the last must be a class property holding a non-null object:
        // Font.Style walks into the Font object and sets Style there.
        while ((dot = rest.find('.')) != std::string_view::npos) {
            std::string_view segment = rest.substr(0, dot);
            const TPropInfo* p = target->ClassInfo().FindProperty(segment);
            if (!p || p->Kind() != tkClass) throw EPropertyError(Format("Property %s does not exist", {segment}));
            TObject* inner = std::get<TObject*>(p->Get(*target));
            if (!inner) throw EPropertyError(Format("Property %s does not exist", {segment}));
            target = inner;
            rest = rest.substr(dot + 1);
        }
        // A TStrings target takes "Strings = ( ... )" as its whole content.
        if (auto* strings = dynamic_cast<TStrings*>(target); strings && SameText(rest, "Strings")) {
            ReadStringList(*strings);
            return;
        }
        // A value defined through DefineProperties is tried before any published property of the
        // same name.
        if (ReadDefinedValue(*target, rest)) return;
        const TPropInfo* p = target->ClassInfo().FindProperty(rest);
        if (!p) throw EPropertyError(Format("Property %s does not exist", {rest}));
        ReadValue(*target, *p, where);
    }

    // Finds the read procedure of a defined value of that name, if the object defines one.
    class DefinedValueFinder : public TFiler {
    public:
        explicit DefinedValueFinder(std::string_view name) : name_(name) {}
        void DefineProperty(std::string_view name, ReadProc read, WriteProc, bool) override {
            // Only the first matching definition that has a read procedure is kept; names match
            // without case.
            if (!found_ && read && SameText(name, name_)) {
                read_ = std::move(read);
                found_ = true;
            }
        }
        bool Found() const { return found_; }
        const ReadProc& Read() const { return read_; }

    private:
        std::string_view name_;
        ReadProc read_;
        bool found_ = false;
    };

    bool ReadDefinedValue(TObject& instance, std::string_view name) {
        auto* persistent = dynamic_cast<TPersistent*>(&instance);
        if (!persistent) return false;
        DefinedValueFinder finder(name);
        persistent->DefineProperties(finder);
        if (!finder.Found()) return false;
        // A defined value may be an integer, a float or a (possibly joined) string; anything else
        // is an invalid value.
        const Token& t = lexer_.Current();
        TValue value;
        if (t.kind == Tok::Integer) {
            value = t.integer;
            lexer_.Next();
        } else if (t.kind == Tok::Float) {
            value = t.real;
            lexer_.Next();
        } else if (t.kind == Tok::String) {
            value = lexer_.ExpectString();
        } else {
            InvalidValue();
        }
        finder.Read()(value);
        return true;
    }

    [[noreturn]] void InvalidValue() { throw EPropertyError("Invalid property value"); }

    void ReadValue(TObject& instance, const TPropInfo& p, const std::string& where) {
        const TTypeInfo& type = p.PropType();
        const Token& t = lexer_.Current();
        switch (type.Kind()) {
            case tkInteger:
            case tkInt64: {
                std::int64_t value;
                if (t.kind == Tok::Integer) {
                    value = t.integer;
                } else if (t.kind == Tok::Ident) {
                    // An integer property may also be given by a name that its type maps to an
                    // integer.
                    auto ident = type.IdentToInt(t.text);
                    if (!ident) InvalidValue();
                    value = *ident;
                } else {
                    InvalidValue();
                }
                lexer_.Next();
                // The range is checked after the token is consumed, against the property type's
                // MinValue and MaxValue.
                if (value < type.MinValue() || value > type.MaxValue()) InvalidValue();
                p.Set(instance, value);
                return;
            }
            case tkChar:
            case tkWChar: {
                std::int64_t code;
                if (t.kind == Tok::Integer) {
                    // An integer gives the character code as it is; it is range-checked below like
                    // the string forms.
                    code = t.integer;
                    lexer_.Next();
                } else if (t.kind == Tok::String) {
                    std::string text = lexer_.ExpectString();
                    std::u16string wide = LayoutTextToUtf16(text);
                    // A wide character takes the first UTF-16 unit of the string, and an empty
                    // string gives 0.
                    if (type.Kind() == tkWChar) {
                        code = wide.empty() ? 0 : wide[0];
                    } else if (wide.size() == 1 && text.size() > 1) {
                        // One character beyond ASCII: its Windows-1252 code, which a character property holds.
                        code = Cp1252Byte(wide[0]);
                        if (code < 0) InvalidValue();
                    } else {
                        // Otherwise the first byte is used, so 'A' gives 65 and '' gives 0.
                        code = text.empty() ? 0 : static_cast<unsigned char>(text[0]);
                    }
                } else {
                    InvalidValue();
                }
                if (code < type.MinValue() || code > type.MaxValue()) InvalidValue();
                p.Set(instance, code);
                return;
            }
            case tkEnumeration: {
                if (t.kind != Tok::Ident) InvalidValue();
                // The name is looked up before the token is consumed; an unknown name or an
                // out-of-range value fails.
                auto value = type.EnumValue(t.text);
                lexer_.Next();
                if (!value || *value < type.MinValue() || *value > type.MaxValue()) InvalidValue();
                p.Set(instance, *value);
                return;
            }
            case tkSet: {
                lexer_.ExpectSymbol('[');
                std::uint64_t bits = 0;
                while (!lexer_.IsSymbol(']')) {
                    std::string name = lexer_.ExpectIdent();
                    // Each name must be a value of the set's component type below 64 and sets that
                    // bit: names with values 0 and 2 give 5. Commas between names are optional.
                    auto value = type.CompType() ? type.CompType()->EnumValue(name) : std::nullopt;
                    if (!value || *value >= 64) InvalidValue();
                    bits |= std::uint64_t{1} << *value;
                    if (lexer_.IsSymbol(',')) lexer_.Next();
                }
                lexer_.Next();
                p.Set(instance, static_cast<std::int64_t>(bits));
                return;
            }
            case tkFloat: {
                double value;
                // A float property also accepts an integer, converted to double.
                if (t.kind == Tok::Float)
                    value = t.real;
                else if (t.kind == Tok::Integer)
                    value = static_cast<double>(t.integer);
                else
                    InvalidValue();
                lexer_.Next();
                p.Set(instance, value);
                return;
            }
            case tkLString:
            case tkString:
                if (t.kind != Tok::String) InvalidValue();
                p.Set(instance, lexer_.ExpectString());
                return;
            case tkWString:
                if (t.kind != Tok::String) InvalidValue();
                p.Set(instance, LayoutTextToUtf16(lexer_.ExpectString()));
                return;
            case tkDynArray: {
                if (t.kind != Tok::Binary) InvalidValue();
                // Each pair of hex digits becomes one byte, so {0AFF} gives 10 and 255; the lexer
                // has already ensured an even digit count.
                TBytes bytes(t.text.size() / 2);
                for (std::size_t i = 0; i < bytes.size(); ++i)
                    std::from_chars(t.text.data() + 2 * i, t.text.data() + 2 * i + 2, bytes[i], 16);
                lexer_.Next();
                p.Set(instance, std::move(bytes));
                return;
            }
            case tkMethod: {
                if (t.kind != Tok::Ident) InvalidValue();
                std::string name = t.text;
                lexer_.Next();
                // nil clears the handler. Any other name must be a method of the root's class, and
                // it is bound to the root as its object.
                if (SameText(name, "nil")) {
                    p.Set(instance, TMethod{});
                    return;
                }
                const TMethodCode* code = root_.ClassInfo().MethodAddress(name);
                if (!code) throw EPropertyError(Format("Method %s not found", {name}));
                p.Set(instance, TMethod{code, static_cast<void*>(static_cast<TObject*>(&root_))});
                return;
            }
            case tkClass: {
                // "(" starts string list content, "<" a collection, and an identifier is either
                // nil or the name of a component.
                if (lexer_.IsSymbol('(')) {
                    auto* strings = dynamic_cast<TStrings*>(std::get<TObject*>(p.Get(instance)));
                    if (!strings) InvalidValue();
                    ReadStringList(*strings);
                } else if (lexer_.IsSymbol('<')) {
                    auto* collection = dynamic_cast<TCollection*>(std::get<TObject*>(p.Get(instance)));
                    if (!collection) InvalidValue();
                    ReadCollection(*collection, where);
                } else if (t.kind == Tok::Ident) {
                    std::string name = t.text;
                    const int line = t.line;
                    lexer_.Next();
                    // nil is set at once; any other name is kept for ResolveReferences, since that
                    // component may be declared further on.
                    if (SameText(name, "nil"))
                        p.Set(instance, static_cast<TObject*>(nullptr));
                    else
                        references_.push_back({&instance, &p, name, where, line});
                } else {
                    InvalidValue();
                }
                return;
            }
            default: InvalidValue();
        }
    }

    void ReadStringList(TStrings& strings) {
        lexer_.ExpectSymbol('(');
        // The old content is cleared, so the text replaces it rather than adding to it;
        // BeginUpdate is matched by EndUpdate on both paths.
        strings.BeginUpdate();
        try {
            strings.Clear();
            while (!lexer_.IsSymbol(')')) strings.Add(lexer_.ExpectString());
        } catch (...) {
            strings.EndUpdate();
            throw;
        }
        strings.EndUpdate();
        lexer_.Next();
    }

    // An error in an item names the item's property, as "lvList.Columns[1].Width".
    void ReadCollection(TCollection& collection, const std::string& where) {
        lexer_.ExpectSymbol('<');
        collection.BeginUpdate();
        try {
            collection.Clear();
            while (!lexer_.IsSymbol('>')) {
                if (!lexer_.IsIdent("item")) lexer_.Error("'item' expected");
                lexer_.Next();
                // The index in the name is the item's position before it is added, so the first
                // item is [0].
                const std::string itemWhere = where + "[" + std::to_string(collection.Count()) + "]";
                TCollectionItem* item = collection.Add();
                while (!lexer_.IsIdent("end")) {
                    if (lexer_.Current().kind == Tok::End) lexer_.Error("'end' expected");
                    const int line = lexer_.Current().line;
                    std::string path = lexer_.ExpectIdent();
                    lexer_.ExpectSymbol('=');
                    ReadProperty(*item, path, itemWhere + "." + path, line);
                }
                lexer_.Next();
            }
        } catch (...) {
            collection.EndUpdate();
            throw;
        }
        collection.EndUpdate();
        lexer_.Next();
    }

    void ResolveReferences() {
        for (const Reference& r : references_) {
            // The root's own name refers to the root; any other name is looked up among the root's
            // owned components.
            TComponent* target =
                SameText(r.componentName, root_.Name()) ? &root_ : root_.FindComponent(r.componentName);
            if (!target)
                throw EReadError(lexer_.Located(
                    Format("Error reading %s: Component %s not found", {r.where, r.componentName}), r.line));
            try {
                r.property->Set(*r.instance, static_cast<TObject*>(target));
            } catch (const Exception& e) {
                throw EReadError(lexer_.Located(Format("Error reading %s: %s", {r.where, e.Message()}), r.line));
            }
        }
    }

    Lexer lexer_;
    TComponent& root_;
    std::vector<TComponent*> loaded_;
    std::vector<int> loadedLines_;  // the line of each loaded component's "object"
    std::vector<Reference> references_;
    int depth_ = 0;
};

TFiler::~TFiler() = default;

// With no file name and a first line of 1, errors read "... on line N".
void ReadComponentFromText(std::string_view text, TComponent& root) { ReadComponentFromText(text, root, {}, 1); }

void ReadComponentFromText(std::string_view text, TComponent& root, std::string_view fileName, int firstLine) {
    TReader reader(text, root, std::string(fileName), firstLine);
    reader.ReadRoot();
}

TComponentPtr<TComponent> CreateComponentFromText(std::string_view text) {
    Lexer lexer(text);
    // Only the header is read here, to learn the class; the instance is then created and the whole
    // text, header included, is read into it as its root.
    if (!(lexer.IsIdent("object") || lexer.IsIdent("inherited") || lexer.IsIdent("inline")))
        lexer.Error("'object' expected");
    lexer.Next();
    std::string className = lexer.ExpectIdent();
    if (lexer.IsSymbol(':')) {
        lexer.Next();
        className = lexer.ExpectIdent();
    }
    TComponentPtr<TComponent> root = CreateComponent(FindClass(className));
    ReadComponentFromText(text, *root);
    return root;
}

}  // namespace wcl
