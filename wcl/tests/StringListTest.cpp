/*
 * Exercises TStringList through its public operations: index checks and their error messages,
 * splitting and joining of line-broken, comma and custom-delimited text, case-insensitive lookup
 * and sorting with the duplicate rules of a sorted list, and name=value pairs, attached objects
 * and change events. Two helpers serve every test: Items copies the contents out for whole-list
 * comparison, and IndexError turns an EStringListError into its message text.
 */
#include <gtest/gtest.h>

#include <wcl/Exception.h>
#include <wcl/StringList.h>

using namespace wcl;

namespace {

// Reads the list back through Count and Strings, so each comparison also goes through the indexed
// accessor.
std::vector<std::string> Items(const TStrings& list) {
    std::vector<std::string> items;
    for (int i = 0; i < list.Count(); ++i) items.push_back(list.Strings(i));
    return items;
}

// Returns the message of an EStringListError thrown by the action, or an empty string when nothing
// is thrown; any other exception type passes through to the test.
std::string IndexError(const std::function<void()>& action) {
    try {
        action();
    } catch (const EStringListError& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(StringList, IndexesOutsideTheListRaiseTheListError) {
    TStringList list;
    list.Add("a");
    // Both one past the end and negative indexes are refused, and the message carries the index as
    // given.
    EXPECT_EQ(IndexError([&] { (void)list.Strings(1); }), "List index out of bounds (1)");
    EXPECT_EQ(IndexError([&] { (void)list.Strings(-1); }), "List index out of bounds (-1)");
    EXPECT_EQ(IndexError([&] { list.Delete(5); }), "List index out of bounds (5)");
    // Insert at 2 in a one-item list is refused, while Insert at 1, equal to Count, appends.
    EXPECT_EQ(IndexError([&] { list.Insert(2, "x"); }), "List index out of bounds (2)");
    EXPECT_EQ(IndexError([&] { list.SetObjects(1, nullptr); }), "List index out of bounds (1)");
    list.Insert(1, "b");  // at the end is fine
    EXPECT_EQ(Items(list), (std::vector<std::string>{"a", "b"}));
}

TEST(StringList, TextSplitsAtEveryKindOfLineBreakAndJoinsWithCrLf) {
    TStringList list;
    // Each of CRLF, LF and a lone CR ends a line; the empty line between two LFs stays an item,
    // but the final CRLF adds none.
    list.SetText("one\r\ntwo\nthree\rfour\n\nsix\r\n");
    EXPECT_EQ(Items(list), (std::vector<std::string>{"one", "two", "three", "four", "", "six"}));
    // Joining puts CRLF after every item, the last one included, whatever breaks the text came
    // with.
    EXPECT_EQ(list.Text(), "one\r\ntwo\r\nthree\r\nfour\r\n\r\nsix\r\n");
    list.SetText("");
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Text(), "");
}

TEST(StringList, CommaTextQuotesWhatNeedsItAndSplitsAtCommasAndBlanks) {
    TStringList list;
    // Blanks outside quotes split just as commas do, two commas in a row give an empty item, and a
    // doubled quote inside quotes stands for one quote.
    list.SetCommaText("csv, \"tab sep\",,\"say \"\"hi\"\"\" txt");
    EXPECT_EQ(Items(list), (std::vector<std::string>{"csv", "tab sep", "", "say \"hi\"", "txt"}));
    // Only items with a blank or a quote are quoted on the way out; the blank after the first
    // comma is not kept.
    EXPECT_EQ(list.CommaText(), "csv,\"tab sep\",,\"say \"\"hi\"\"\",txt");
    list.SetCommaText("a,");
    EXPECT_EQ(Items(list), (std::vector<std::string>{"a", ""})) << "a final delimiter adds an empty item";
    list.Clear();
    list.Add("");
    // A single empty item is written as a pair of quotes rather than as nothing, which would read
    // back as no items.
    EXPECT_EQ(list.CommaText(), "\"\"");
}

TEST(StringList, DelimitedTextReadsPathsAsTheClassLibraryDoes) {
    struct Case {
        const char* text;
        std::vector<std::string> parts;
    };
    // Blanks split as well as the delimiter, blanks around a delimiter are skipped, a trailing
    // delimiter adds an empty item, an unclosed quote takes the rest of the text, and empty or
    // all-blank text gives no items.
    const Case cases[] = {
        {"dlg.ok", {"dlg", "ok"}},
        {"a b", {"a", "b"}},
        {"dlg.", {"dlg", ""}},
        {"a..b", {"a", "", "b"}},
        {"  \"x.y\" . z", {"x.y", "z"}},
        {"\"open", {"open"}},
        {"", {}},
        {"   ", {}},
    };
    TStringList list;
    list.SetDelimiter('.');
    for (const Case& c : cases) {
        list.SetDelimitedText(c.text);
        EXPECT_EQ(Items(list), c.parts) << c.text;
    }
}

TEST(StringList, LookupAndSortingIgnoreCase) {
    TStringList list;
    list.SetCommaText("beta,Alpha,gamma,ALPHA");
    // The first match wins: "Alpha" at 1 is found rather than "ALPHA" at 3.
    EXPECT_EQ(list.IndexOf("alpha"), 1);
    EXPECT_EQ(list.IndexOf("delta"), -1);
    list.Sort();
    // The sort is stable, so the two spellings of alpha keep their earlier order.
    EXPECT_EQ(Items(list), (std::vector<std::string>{"Alpha", "ALPHA", "beta", "gamma"})) << "equal items keep their order";
    list.SetSorted(true);
    // Add returns the index of the existing "beta", and Count stays at 4 because nothing was
    // added.
    EXPECT_EQ(list.Add("BETA"), 2) << "a sorted list ignores duplicates by default";
    EXPECT_EQ(list.Count(), 4);
    list.SetDuplicates(dupError);
    EXPECT_THROW(list.Add("beta"), EStringListError);
    // Insert with a position is refused on a sorted list, since the position would break the
    // order.
    EXPECT_EQ(IndexError([&] { list.Insert(0, "x"); }), "Operation not allowed on sorted list");
    list.SetDuplicates(dupAccept);
    list.Add("Beta");
    EXPECT_EQ(list.Count(), 5);
    list.SetCaseSensitive(true);
    // Once case counts, "GAMMA" no longer matches "gamma".
    EXPECT_EQ(list.IndexOf("GAMMA"), -1);
}

TEST(StringList, NamesValuesObjectsAndChangeEvents) {
    TStringList list;
    int changes = 0;
    list.OnChange = [&](TObject*) { ++changes; };
    // Changes between BeginUpdate and EndUpdate are reported as a single OnChange when the update
    // ends.
    list.BeginUpdate();
    list.Add("Count=3");
    list.Add("Item0=a=b");
    list.EndUpdate();
    EXPECT_EQ(changes, 1) << "one change for the whole update";
    // The name is matched without case, and the value is everything after the first equals sign,
    // so "Item0=a=b" gives "a=b".
    EXPECT_EQ(list.Values("count"), "3");
    EXPECT_EQ(list.Values("Item0"), "a=b");
    EXPECT_EQ(list.Names(1), "Item0");
    // Setting an empty value deletes the whole line, leaving only "Item0=a=b".
    list.SetValues("Count", "");
    EXPECT_EQ(list.Count(), 1);
    TStringList other;
    list.SetObjects(0, &other);
    list.Add("x");
    // The object travels with its string when two items are exchanged.
    list.Exchange(0, 1);
    EXPECT_EQ(list.Objects(1), &other);
    EXPECT_EQ(list.IndexOfObject(&other), 1);
}
