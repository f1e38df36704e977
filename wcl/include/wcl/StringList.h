#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <wcl/Events.h>
#include <wcl/Export.h>
#include <wcl/Object.h>

namespace wcl {

// A list of texts, each with an object reference, as the class library
// keeps one: the abstract interface that controls implement over their own
// items, with the conversions to and from whole texts.
class WCL_API TStrings : public TPersistent {
    WCL_CLASS
public:
    int Count() const { return GetCount(); }
    std::string Strings(int index) const { return Get(index); }
    void SetStrings(int index, const std::string& text) { Put(index, text); }
    TObject* Objects(int index) const { return GetObject(index); }
    void SetObjects(int index, TObject* object) { PutObject(index, object); }

    virtual int Add(const std::string& text);
    int AddObject(const std::string& text, TObject* object);
    void InsertObject(int index, const std::string& text, TObject* object);
    void Append(const std::string& text) { Add(text); }
    void AddStrings(const TStrings& strings);
    virtual void Insert(int index, const std::string& text) = 0;
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;
    virtual void Exchange(int index1, int index2);
    void Move(int currentIndex, int newIndex);

    // The first item equal to text (letters compared as CompareStrings does:
    // without regard to case unless the list says otherwise); -1 when none.
    virtual int IndexOf(std::string_view text) const;
    int IndexOfObject(const TObject* object) const;
    int IndexOfName(std::string_view name) const;
    // "name=value" items.
    std::string Names(int index) const;
    std::string Values(std::string_view name) const;
    void SetValues(std::string_view name, const std::string& value);

    // Every item followed by a carriage return and a line feed.
    std::string Text() const { return GetTextStr(); }
    // One item per line; a line ends at a carriage return, a line feed, or both.
    void SetText(std::string_view text) { SetTextStr(text); }
    // The items separated by Delimiter; an item holding a blank, a control
    // character, the delimiter or the quote character stands in quotes.
    std::string DelimitedText() const;
    // Items separated by Delimiter or by blanks and control characters; a
    // quoted item may hold either (a doubled quote stands for one).
    void SetDelimitedText(std::string_view text);
    std::string CommaText() const;
    void SetCommaText(std::string_view text);
    char Delimiter() const { return delimiter_; }
    void SetDelimiter(char delimiter) { delimiter_ = delimiter; }
    char QuoteChar() const { return quoteChar_; }
    void SetQuoteChar(char quote) { quoteChar_ = quote; }

    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return updateCount_; }

    bool Equals(const TStrings& other) const;
    void Assign(const TPersistent& source) override;

    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName) const;

    // -1, 0 or 1 as texts are ordered in this list.
    virtual int CompareStrings(std::string_view a, std::string_view b) const;

protected:
    virtual std::string Get(int index) const = 0;
    virtual int GetCount() const = 0;
    virtual TObject* GetObject(int index) const;
    virtual void Put(int index, const std::string& text);
    virtual void PutObject(int index, TObject* object);
    virtual std::string GetTextStr() const;
    virtual void SetTextStr(std::string_view text);
    // Called as the first BeginUpdate and the last EndUpdate happen.
    virtual void SetUpdateState(bool updating);
    // Raises EStringListError "List index out of bounds (%d)".
    [[noreturn]] static void IndexError(int index);

private:
    int updateCount_ = 0;
    char delimiter_ = ',';
    char quoteChar_ = '"';
};

enum TDuplicates : std::uint8_t { dupIgnore, dupAccept, dupError };

class TStringList;
using TStringListSortCompare = std::function<int(const TStringList& list, int index1, int index2)>;

// The class library's string list: items in memory, optionally kept sorted.
class WCL_API TStringList : public TStrings {
    WCL_CLASS
public:
    TStringList() = default;
    ~TStringList() override;

    int Add(const std::string& text) override;
    void Insert(int index, const std::string& text) override;
    void Delete(int index) override;
    void Clear() override;
    void Exchange(int index1, int index2) override;
    int IndexOf(std::string_view text) const override;
    // Binary search of a sorted list: true when found; index is where the text
    // is or would be inserted.
    bool Find(std::string_view text, int& index) const;
    void Sort();
    void CustomSort(const TStringListSortCompare& compare);

    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted);
    TDuplicates Duplicates() const { return duplicates_; }
    void SetDuplicates(TDuplicates duplicates) { duplicates_ = duplicates; }
    bool CaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool caseSensitive);
    int CompareStrings(std::string_view a, std::string_view b) const override;

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    std::string Get(int index) const override;
    int GetCount() const override { return static_cast<int>(items_.size()); }
    TObject* GetObject(int index) const override;
    void Put(int index, const std::string& text) override;
    void PutObject(int index, TObject* object) override;
    void SetUpdateState(bool updating) override;
    virtual void Changed();
    virtual void Changing();

private:
    struct Item {
        std::string text;
        TObject* object = nullptr;
    };
    void InsertItem(int index, const std::string& text, TObject* object);
    void CheckIndex(int index) const;

    std::vector<Item> items_;
    bool sorted_ = false;
    bool caseSensitive_ = false;
    TDuplicates duplicates_ = dupIgnore;
};

}  // namespace wcl
