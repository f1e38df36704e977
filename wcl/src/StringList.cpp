/*
 * TStrings is a list of strings with attached object pointers. Its generic operations (adding,
 * moving, exchanging, name=value access, line text and delimited text) rely only on overridable
 * primitives such as Get, GetCount, Insert, Delete, Clear, GetObject and PutObject. TStringList
 * keeps the items in a vector and overrides those primitives with index checks, sorted insertion
 * and duplicate handling. It brackets each change with Changing and Changed notifications.
 * BeginUpdate and EndUpdate nest through a counter, and the notifications stay silent while any
 * update is open.
 */
#include <wcl/StringList.h>

#include <algorithm>
#include <sstream>

#include <wcl/ClassBuilder.h>
#include <wcl/Exception.h>
#include <wcl/RegularFile.h>
#include <wcl/SysUtils.h>

namespace wcl {

const TClassInfo& TStrings::StaticClassInfo() {
    static const TClassInfo info(TClassDef<TStrings>("TStrings", TPersistent::StaticClassInfo()));
    return info;
}
WCL_CLASS_INFO_OF(TStrings)

void TStrings::IndexError(int index) { throw EStringListError(Format("List index out of bounds (%d)", {index})); }

// Appends at the end and returns that index; TStringList overrides this for sorted lists.
int TStrings::Add(const std::string& text) {
    int index = GetCount();
    Insert(index, text);
    return index;
}

// Uses the index returned by Add, which in a sorted TStringList is the item's sorted position.
int TStrings::AddObject(const std::string& text, TObject* object) {
    int index = Add(text);
    PutObject(index, object);
    return index;
}

void TStrings::InsertObject(int index, const std::string& text, TObject* object) {
    Insert(index, text);
    PutObject(index, object);
}

// The update bracket groups the notifications of every insertion. Calling EndUpdate on the
// exception path keeps the counter balanced. Each item is copied together with its object.
void TStrings::AddStrings(const TStrings& strings) {
    BeginUpdate();
    try {
        for (int i = 0; i < strings.Count(); ++i) AddObject(strings.Get(i), strings.GetObject(i));
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// The base list holds no objects: GetObject returns null and PutObject ignores its argument, so
// the generic code also works for lists without objects.
TObject* TStrings::GetObject(int) const { return nullptr; }

// Replaces the text by deleting and reinserting at the same index, carrying the object over.
void TStrings::Put(int index, const std::string& text) {
    TObject* object = GetObject(index);
    Delete(index);
    InsertObject(index, text, object);
}

void TStrings::PutObject(int, TObject*) {}

void TStrings::Exchange(int index1, int index2) {
    BeginUpdate();
    try {
        // The text and object of index1 are saved before the first Put overwrites them.
        std::string text = Get(index1);
        TObject* object = GetObject(index1);
        Put(index1, Get(index2));
        PutObject(index1, GetObject(index2));
        Put(index2, text);
        PutObject(index2, object);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// newIndex refers to the list after the deletion. Moving 0 to 2 in [a, b, c] deletes a to give [b,
// c], then inserts at 2 to give [b, c, a].
void TStrings::Move(int currentIndex, int newIndex) {
    if (currentIndex == newIndex) return;
    BeginUpdate();
    try {
        std::string text = Get(currentIndex);
        TObject* object = GetObject(currentIndex);
        Delete(currentIndex);
        InsertObject(newIndex, text, object);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// The base comparison ignores case, through CompareText.
int TStrings::CompareStrings(std::string_view a, std::string_view b) const { return CompareText(a, b); }

// Searches linearly and returns the first match under CompareStrings.
int TStrings::IndexOf(std::string_view text) const {
    for (int i = 0; i < GetCount(); ++i)
        if (CompareStrings(Get(i), text) == 0) return i;
    return -1;
}

int TStrings::IndexOfObject(const TObject* object) const {
    for (int i = 0; i < GetCount(); ++i)
        if (GetObject(i) == object) return i;
    return -1;
}

// Compares the part before the first '=' using the list's own CompareStrings; items without '='
// never match. For example, "Key=a=b" has the name "Key".
int TStrings::IndexOfName(std::string_view name) const {
    for (int i = 0; i < GetCount(); ++i) {
        std::string item = Get(i);
        std::size_t eq = item.find('=');
        if (eq != std::string::npos && CompareStrings(std::string_view(item).substr(0, eq), name) == 0) return i;
    }
    return -1;
}

std::string TStrings::Names(int index) const {
    std::string item = Get(index);
    std::size_t eq = item.find('=');
    // An item without '=' has an empty name.
    return eq == std::string::npos ? std::string() : item.substr(0, eq);
}

// Returns everything after the first '='. A missing name and an empty value both give an empty
// string.
std::string TStrings::Values(std::string_view name) const {
    int index = IndexOfName(name);
    if (index < 0) return {};
    std::string item = Get(index);
    return item.substr(item.find('=') + 1);
}

// An empty value deletes the entry. Otherwise the whole item is rebuilt, so the name takes the
// caller's spelling: setting "KEY" to 2 over "key=1" stores "KEY=2".
void TStrings::SetValues(std::string_view name, const std::string& value) {
    int index = IndexOfName(name);
    if (value.empty()) {
        if (index >= 0) Delete(index);
        return;
    }
    std::string item = std::string(name) + "=" + value;
    if (index < 0)
        Add(item);
    else
        Put(index, item);
}

// Every line, the last included, is followed by CRLF; an empty list gives an empty string.
std::string TStrings::GetTextStr() const {
    std::string text;
    for (int i = 0; i < GetCount(); ++i) {
        text += Get(i);
        text += "\r\n";
    }
    return text;
}

// Accepts CRLF, LF or a lone CR as a break, and a break at the end adds no empty line. For
// example, "a\r\nb\r\n" gives [a, b], while "\n\r" gives two empty lines.
void TStrings::SetTextStr(std::string_view text) {
    BeginUpdate();
    try {
        Clear();
        std::size_t pos = 0;
        while (pos < text.size()) {
            std::size_t end = text.find_first_of("\r\n", pos);
            if (end == std::string_view::npos) end = text.size();
            Add(std::string(text.substr(pos, end - pos)));
            pos = end;
            if (pos < text.size() && text[pos] == '\r') ++pos;
            if (pos < text.size() && text[pos] == '\n') ++pos;
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

std::string TStrings::DelimitedText() const {
    // A single empty item is written as two quote characters, so it reads back as one item instead
    // of none.
    if (GetCount() == 1 && Get(0).empty()) return std::string(2, quoteChar_);
    std::string result;
    for (int i = 0; i < GetCount(); ++i) {
        std::string item = Get(i);
        // An item is quoted when it holds a control character, a space, the quote character or the
        // delimiter, with each quote inside doubled. With ',' and '"', the list [a, b c] gives
        // a,"b c".
        bool quote = std::any_of(item.begin(), item.end(), [this](char c) {
            return static_cast<unsigned char>(c) <= ' ' || c == quoteChar_ || c == delimiter_;
        });
        if (quote) {
            std::string quoted(1, quoteChar_);
            for (char c : item) {
                quoted += c;
                if (c == quoteChar_) quoted += c;
            }
            quoted += quoteChar_;
            item = std::move(quoted);
        }
        if (i > 0) result += delimiter_;
        result += item;
    }
    return result;
}

// Quoted items turn a doubled quote into one quote and may hold spaces and delimiters; an unclosed
// quote runs to the end. Unquoted items stop at any character up to space or at the delimiter, so
// "a b" gives two items. Text straight after a closing quote starts a new item, so "a"b gives [a,
// b]. For example, a, "b ""c""", gives [a, b "c", ""].
void TStrings::SetDelimitedText(std::string_view text) {
    // The text ends at a zero character, as the class library reads it.
    text = text.substr(0, text.find('\0'));
    auto blank = [](char c) { return c != '\0' && static_cast<unsigned char>(c) <= ' '; };
    BeginUpdate();
    try {
        Clear();
        std::size_t p = 0;
        while (p < text.size() && blank(text[p])) ++p;
        while (p < text.size()) {
            std::string item;
            if (text[p] == quoteChar_) {
                ++p;
                while (p < text.size()) {
                    if (text[p] == quoteChar_) {
                        if (p + 1 < text.size() && text[p + 1] == quoteChar_) {
                            item += quoteChar_;
                            p += 2;
                            continue;
                        }
                        ++p;
                        break;
                    }
                    item += text[p++];
                }
            } else {
                std::size_t start = p;
                while (p < text.size() && static_cast<unsigned char>(text[p]) > ' ' && text[p] != delimiter_) ++p;
                item = std::string(text.substr(start, p - start));
            }
            Add(item);
            while (p < text.size() && blank(text[p])) ++p;
            if (p < text.size() && text[p] == delimiter_) {
                // A delimiter at the very end still yields an empty final item; two delimiters in
                // a row yield an empty item from the unquoted branch.
                if (p + 1 == text.size()) Add("");
                ++p;
                while (p < text.size() && blank(text[p])) ++p;
            }
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// The copy is a fresh TStringList, so its delimiter and quote settings apply, not this object's.
std::string TStrings::CommaText() const {
    TStringList copy;
    copy.Assign(*this);
    return copy.DelimitedText();
}

// Switches to comma and double quote for the parse only, restoring the caller's settings on both
// the normal and the exception path.
void TStrings::SetCommaText(std::string_view text) {
    char delimiter = delimiter_, quote = quoteChar_;
    delimiter_ = ',';
    quoteChar_ = '"';
    try {
        SetDelimitedText(text);
    } catch (...) {
        delimiter_ = delimiter;
        quoteChar_ = quote;
        throw;
    }
    delimiter_ = delimiter;
    quoteChar_ = quote;
}

void TStrings::BeginUpdate() {
    // Only the outermost BeginUpdate reaches SetUpdateState.
    if (updateCount_++ == 0) SetUpdateState(true);
}

void TStrings::EndUpdate() {
    // An unmatched EndUpdate is ignored, so the counter never goes below zero.
    if (updateCount_ > 0 && --updateCount_ == 0) SetUpdateState(false);
}

void TStrings::SetUpdateState(bool) {}

// Compares texts exactly, whatever CompareStrings does, and ignores the objects.
bool TStrings::Equals(const TStrings& other) const {
    if (GetCount() != other.GetCount()) return false;
    for (int i = 0; i < GetCount(); ++i)
        if (Get(i) != other.Get(i)) return false;
    return true;
}

void TStrings::Assign(const TPersistent& source) {
    if (auto* strings = dynamic_cast<const TStrings*>(&source)) {
        // Self-assignment returns early, because Clear would otherwise empty the source before it
        // is copied.
        if (strings == this) return;
        BeginUpdate();
        try {
            Clear();
            AddStrings(*strings);
        } catch (...) {
            EndUpdate();
            throw;
        }
        EndUpdate();
        return;
    }
    TPersistent::Assign(source);
}

void TStrings::LoadFromFile(const std::string& fileName) {
    // The whole file is read, then split into lines by SetTextStr.
    SetTextStr(ReadRegularFile(fileName));
}

void TStrings::SaveToFile(const std::string& fileName) const {
    // Writes the CRLF text from GetTextStr through WriteFileReplacing.
    WriteFileReplacing(fileName, GetTextStr());
}

// ---- TStringList

const TClassInfo& TStringList::StaticClassInfo() {
    static const TClassInfo info(TClassDef<TStringList>("TStringList", TStrings::StaticClassInfo()));
    return info;
}
WCL_CLASS_INFO_OF(TStringList)

TStringList::~TStringList() {
    // No change notifications while the list goes.
    OnChange.Clear();
    OnChanging.Clear();
}

// Valid indexes run from 0 to Count - 1; IndexError throws EStringListError.
void TStringList::CheckIndex(int index) const {
    if (index < 0 || index >= GetCount()) IndexError(index);
}

std::string TStringList::Get(int index) const {
    CheckIndex(index);
    return items_[static_cast<std::size_t>(index)].text;
}

TObject* TStringList::GetObject(int index) const {
    CheckIndex(index);
    return items_[static_cast<std::size_t>(index)].object;
}

// Rejected on sorted lists, since a new text could break the order; the item's object is kept.
void TStringList::Put(int index, const std::string& text) {
    if (sorted_) throw EStringListError("Operation not allowed on sorted list");
    CheckIndex(index);
    Changing();
    items_[static_cast<std::size_t>(index)].text = text;
    Changed();
}

// Allowed on sorted lists, because objects do not affect the order.
void TStringList::PutObject(int index, TObject* object) {
    CheckIndex(index);
    Changing();
    items_[static_cast<std::size_t>(index)].object = object;
    Changed();
}

// An unsorted list appends. A sorted list takes its position from Find: a duplicate returns the
// existing index under dupIgnore, throws under dupError, and is otherwise inserted. For example,
// adding "b" to [a, c] ends with low 1 and gives [a, b, c].
int TStringList::Add(const std::string& text) {
    int index = GetCount();
    if (sorted_) {
        if (Find(text, index)) {
            if (duplicates_ == dupIgnore) return index;
            if (duplicates_ == dupError) throw EStringListError("String list does not allow duplicates");
        }
    }
    InsertItem(index, text, nullptr);
    return index;
}

void TStringList::Insert(int index, const std::string& text) {
    if (sorted_) throw EStringListError("Operation not allowed on sorted list");
    // Index may equal Count, which appends.
    if (index < 0 || index > GetCount()) IndexError(index);
    InsertItem(index, text, nullptr);
}

// Performs no bounds check; every caller checks the index before calling it.
void TStringList::InsertItem(int index, const std::string& text, TObject* object) {
    Changing();
    items_.insert(items_.begin() + index, Item{text, object});
    Changed();
}

void TStringList::Delete(int index) {
    CheckIndex(index);
    Changing();
    items_.erase(items_.begin() + index);
    Changed();
}

// Clearing an empty list sends no notifications.
void TStringList::Clear() {
    if (items_.empty()) return;
    Changing();
    items_.clear();
    Changed();
}

// Swaps text and object together under a single Changing/Changed pair, instead of the base class's
// several Puts.
void TStringList::Exchange(int index1, int index2) {
    CheckIndex(index1);
    CheckIndex(index2);
    Changing();
    std::swap(items_[static_cast<std::size_t>(index1)], items_[static_cast<std::size_t>(index2)]);
    Changed();
}

// When case matters, texts are compared byte by byte and the result is reduced to -1, 0 or 1.
int TStringList::CompareStrings(std::string_view a, std::string_view b) const {
    if (!caseSensitive_) return CompareText(a, b);
    int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Binary search that needs the list sorted by CompareStrings. index receives the insertion point.
// Under dupAccept the search keeps going left and ends at the first item not less than text;
// otherwise it stops at the first equal item it hits.
bool TStringList::Find(std::string_view text, int& index) const {
    int low = 0, high = GetCount() - 1;
    bool found = false;
    while (low <= high) {
        int mid = (low + high) / 2;
        int c = CompareStrings(items_[static_cast<std::size_t>(mid)].text, text);
        if (c < 0) {
            low = mid + 1;
        } else {
            high = mid - 1;
            if (c == 0) {
                found = true;
                if (duplicates_ != dupAccept) low = mid;
            }
        }
    }
    index = low;
    return found;
}

int TStringList::IndexOf(std::string_view text) const {
    // Unsorted lists fall back to the linear search.
    if (!sorted_) return TStrings::IndexOf(text);
    int index;
    return Find(text, index) ? index : -1;
}

void TStringList::Sort() {
    // Sorting uses CompareStrings, so the CaseSensitive setting applies.
    CustomSort([](const TStringList& list, int a, int b) {
        return list.CompareStrings(list.items_[static_cast<std::size_t>(a)].text,
                                   list.items_[static_cast<std::size_t>(b)].text);
    });
}

void TStringList::CustomSort(const TStringListSortCompare& compare) {
    if (items_.size() < 2) return;
    Changing();
    // The comparison sees indexes into the list as it stands, so sort a
    // permutation and apply it afterwards; equal items keep their order.
    std::vector<int> order(items_.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    // compare returns below zero when item a belongs before item b.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(*this, a, b) < 0; });
    std::vector<Item> sorted;
    sorted.reserve(items_.size());
    for (int i : order) sorted.push_back(std::move(items_[static_cast<std::size_t>(i)]));
    items_ = std::move(sorted);
    Changed();
}

void TStringList::SetSorted(bool sorted) {
    if (sorted_ == sorted) return;
    // The list is sorted before the flag is set; turning sorting off leaves the current order.
    if (sorted) Sort();
    sorted_ = sorted;
}

void TStringList::SetCaseSensitive(bool caseSensitive) {
    if (caseSensitive_ == caseSensitive) return;
    caseSensitive_ = caseSensitive;
    // A sorted list is sorted again, because the order depends on the case rule.
    if (sorted_) Sort();
}

// BeginUpdate and EndUpdate call this only at the outermost level. On the closing call the counter
// is already zero, so Changed sends one OnChange for the whole batch.
void TStringList::SetUpdateState(bool updating) {
    if (updating)
        Changing();
    else
        Changed();
}

// Notifications are suppressed while any BeginUpdate is open.
void TStringList::Changed() {
    if (UpdateCount() == 0) OnChange(this);
}

void TStringList::Changing() {
    if (UpdateCount() == 0) OnChanging(this);
}

}  // namespace wcl
