// Documents in their hex views: where the views live, the view's properties
// by name through a document's stream, and writes that edit through the view.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

#include <KXHexEditor.h>
#include <wcl/Color.h>
#include <wcl/FontMetrics.h>
#include <wcl/Forms.h>
#include <wcl/Painting.h>
#include <wcl/Png.h>
#include <wcl/ScrollBars.h>
#include <wcl/SystemMetrics.h>

#include "Documents.h"
#include "Host.h"
#include "Streams.h"
#include "Views.h"

using namespace zqhost;
namespace fs = std::filesystem;

namespace {

class Views : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = wcl::SetFontMetrics(std::make_shared<wcl::TFixedFontMetrics>());
        window = wcl::MakeComponent<wcl::TForm>();
        window->SetClientWidth(760);
        window->SetClientHeight(400);
    }
    void TearDown() override {
        window.reset();
        wcl::SetFontMetrics(previous_);
    }
    // A new document on the window holding bytes.
    std::unique_ptr<Document> Make(const std::string& bytes) {
        auto document = Document::New("doc", *window);
        if (!bytes.empty()) document->Write(0, bytes.data(), static_cast<std::int64_t>(bytes.size()));
        // Data that a document starts with carries no marks.
        document->View().SetChanged(0, false);
        return document;
    }
    std::string Bytes(const Document& d) const {
        return std::string(reinterpret_cast<const char*>(d.Data()), static_cast<std::size_t>(d.Size()));
    }
    std::vector<std::int64_t> Marks(const Document& d) const {
        std::vector<std::int64_t> out;
        for (std::int64_t p = 0; p < d.Size(); ++p)
            if (d.View().IsChanged(p)) out.push_back(p);
        return out;
    }

    wcl::TComponentPtr<wcl::TForm> window;

private:
    std::shared_ptr<wcl::TFontMetrics> previous_;
};

fs::path TempFile(const std::string& name, const std::string& bytes) {
    fs::path path = fs::temp_directory_path() / ("zqhost-views-" + std::to_string(::getpid()) + "-" + name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

}  // namespace

TEST_F(Views, EveryDocumentHasAViewOnTheMainWindowAndTheCurrentOneIsInFront) {
    fs::path a = TempFile("a.bin", "0123456789"), b = TempFile("b.bin", "abc");
    Host host(Options{});
    Document& first = host.OpenDocument(a.string());
    Document& second = host.OpenDocument(b.string());
    Document& fresh = host.NewDocument("");
    for (Document* d : {&first, &second, &fresh}) {
        EXPECT_EQ(d->View().Align(), wcl::alClient) << d->Name();
        EXPECT_EQ(d->View().Visible(), d == &fresh) << d->Name() << ": only the current view shows";
    }
    // One copy of the bytes: the view's data is what the document hands out.
    auto stream = MakeDocumentStream(first, false);
    EXPECT_EQ(stream->IntProperty("ReadOnlyDataPointer"),
              static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(first.View().DataStorage().Memory())));
    EXPECT_EQ(first.View().GetDataSize(), 10);
    EXPECT_EQ(first.View().RowCount(), 3) << "the view is laid out for the data it was given";
    EXPECT_EQ(first.View().FileName(), first.FilePath());

    host.MakeCurrent(first);
    EXPECT_TRUE(first.View().Visible());
    EXPECT_FALSE(fresh.View().Visible());
    // Closing a document frees its view; the last one opened comes to the front.
    wcl::TWinControl* parent = first.View().Parent();
    const int views = parent->ControlCount();
    host.CloseDocument(first);
    EXPECT_EQ(parent->ControlCount(), views - 1);
    ASSERT_EQ(host.CurrentDocument(), &fresh);
    EXPECT_TRUE(fresh.View().Visible());
    fs::remove(a);
    fs::remove(b);
}

TEST_F(Views, ADocumentCostsNoPixelsAndNoNoticeOfTheOthers) {
    Host host(Options{});
    wcl::TWinControl* main = wcl::FindControl(host.MainWindow());
    ASSERT_NE(main, nullptr);
    const int components = main->ComponentCount();
    std::vector<Document*> documents;
    for (int i = 0; i < 50; ++i) documents.push_back(&host.NewDocument(""));
    // The views are the documents' own: the window that shows them is not
    // told of each view that comes or goes.
    EXPECT_EQ(main->ComponentCount(), components);
    EXPECT_EQ(documents.front()->View().Owner(), nullptr);
    documents.back()->Write(0, "abc", 3);
    host.MakeCurrent(*documents.front());
    // Nothing is on a screen: no view keeps pixels, and none waits to be painted.
    for (Document* d : documents) EXPECT_EQ(wcl::GetWindowSurface(d->View().Handle()), nullptr) << d->Name();
    EXPECT_TRUE(wcl::WindowsNeedingPaint().empty());
    // A picture paints the view afresh, and leaves no pixels behind.
    fs::path picture = TempFile("view.png", "");
    host.SnapshotView(picture.string());
    EXPECT_GT(fs::file_size(picture), 0u);
    EXPECT_EQ(wcl::GetWindowSurface(documents.front()->View().Handle()), nullptr);
    fs::remove(picture);
}

// A picture shows the view as it would stand on a screen, although no screen
// shows the host's window: a scroll bar only where the cells do not fit, with
// the grid's range and page, its thumb where the first shown row is.
TEST_F(Views, APictureShowsTheScrollBarsAViewOnAScreenWouldShow) {
    fs::path small = TempFile("bars-small.bin", std::string(300, 's'));
    fs::path large = TempFile("bars-large.bin", std::string(100000, 'L'));
    fs::path picture = TempFile("bars.png", "");
    Host host(Options{});
    // The picture's right-hand strip, one pixel a row from the top to the
    // bottom of the client area, where a vertical bar would be drawn.
    auto strip = [&](kxcontrol::TKXHexEditor& view) {
        host.SnapshotView(picture.string());
        std::ifstream in(picture, std::ios::binary);
        const std::vector<std::uint8_t> png{std::istreambuf_iterator<char>(in),
                                            std::istreambuf_iterator<char>()};
        const wcl::TBitmap bitmap = wcl::DecodePng(png);
        EXPECT_EQ(bitmap.Width(), view.Width());
        const std::int32_t inset =
            (view.Width() - view.ClientWidth() - wcl::ScrollBarSpace(view.Handle()).cx) / 2;
        const std::int32_t x = view.Width() - inset - wcl::GetSystemMetrics(wcl::SM_CXVSCROLL) / 2 - 1;
        std::vector<wcl::TColor> colors;
        for (std::int32_t y = inset; y < view.Height() - inset; ++y) colors.push_back(bitmap.Pixel(x, y));
        return colors;
    };
    const wcl::TColor track = wcl::ColorToRGB(wcl::clScrollBar), face = wcl::ColorToRGB(wcl::clBtnFace);
    auto thumbTop = [&](const std::vector<wcl::TColor>& colors) {
        const std::int32_t bar = wcl::GetSystemMetrics(wcl::SM_CXVSCROLL);
        for (std::size_t y = static_cast<std::size_t>(bar); y < colors.size(); ++y)
            if (colors[y] != track) return static_cast<std::int64_t>(y) - bar;
        return std::int64_t{-1};
    };

    // 300 bytes fit the view: no bar, and the data where one would be.
    kxcontrol::TKXHexEditor& fits = host.OpenDocument(small.string()).View();
    const std::vector<wcl::TColor> fitting = strip(fits);
    EXPECT_FALSE(wcl::IsScrollBarVisible(fits.Handle(), wcl::SB_VERT));
    EXPECT_FALSE(wcl::IsScrollBarVisible(fits.Handle(), wcl::SB_HORZ));
    EXPECT_EQ(std::count(fitting.begin(), fitting.end(), track), 0) << "no track is drawn";
    EXPECT_EQ(std::count(fitting.begin(), fitting.end(), face), 0) << "no button or thumb is drawn";
    // Laying the bars out for the picture leaves the view as it was: no pixels,
    // nothing waiting to be painted.
    EXPECT_EQ(wcl::GetWindowSurface(fits.Handle()), nullptr);
    EXPECT_TRUE(wcl::WindowsNeedingPaint().empty());

    // 100,000 bytes do not: a vertical bar over the rows, one page a view.
    kxcontrol::TKXHexEditor& tall = host.OpenDocument(large.string()).View();
    const std::vector<wcl::TColor> top = strip(tall);
    ASSERT_TRUE(wcl::IsScrollBarVisible(tall.Handle(), wcl::SB_VERT));
    EXPECT_FALSE(wcl::IsScrollBarVisible(tall.Handle(), wcl::SB_HORZ)) << "every column fits";
    wcl::TScrollInfo info;
    info.Mask = wcl::SIF_ALL;
    ASSERT_TRUE(wcl::GetScrollInfo(tall.Handle(), wcl::SB_VERT, info));
    EXPECT_EQ(info.Min, 2);
    EXPECT_EQ(info.Max, tall.RowCount() - 1);
    EXPECT_EQ(tall.RowCount(), 2 + 100000 / 16);
    EXPECT_EQ(static_cast<std::int64_t>(info.Page), tall.VisibleRowCount());
    EXPECT_GT(info.Page, 10u);
    EXPECT_EQ(info.Pos, 2);
    const std::int64_t trackLength =
        static_cast<std::int64_t>(top.size()) - 2 * wcl::GetSystemMetrics(wcl::SM_CXVSCROLL);
    EXPECT_EQ(thumbTop(top), 0) << "the first page puts the thumb at the top";
    // Half way down the data the thumb is half way down its track.
    tall.SetTopRow(tall.RowCount() / 2);
    const std::int64_t middle = thumbTop(strip(tall));
    ASSERT_TRUE(wcl::GetScrollInfo(tall.Handle(), wcl::SB_VERT, info));
    EXPECT_EQ(info.Pos, tall.RowCount() / 2);
    EXPECT_GT(middle, trackLength * 2 / 5);
    EXPECT_LT(middle, trackLength * 3 / 5);

    fs::remove(small);
    fs::remove(large);
    fs::remove(picture);
}

TEST_F(Views, DocumentsAreFoundByNameAsTheListOfFilesHasThem) {
    fs::path a = TempFile("find-a.bin", "a"), b = TempFile("find-b.bin", "b");
    Host host(Options{});
    Document& twin1 = host.NewDocument("twin");
    Document& other = host.OpenDocument(a.string());
    Document& twin2 = host.NewDocument("twin");
    EXPECT_EQ(host.FindDocument("twin"), &twin1) << "the first of a name given twice";
    EXPECT_EQ(host.FindDocument(other.Name()), &other);
    EXPECT_EQ(host.FindDocument("none"), nullptr);
    // Saved under a file name, a document is found by its new name only.
    host.MakeCurrent(twin1);
    host.SaveDocumentAs(b.string());
    EXPECT_EQ(host.FindDocument("twin"), &twin2);
    EXPECT_EQ(host.FindDocument(twin1.Name()), &twin1);
    EXPECT_EQ(twin1.Name(), fs::absolute(b).lexically_normal().string());
    host.CloseDocument(twin2);
    EXPECT_EQ(host.FindDocument("twin"), nullptr);
    // Opening a file that is open makes it current, without a second document.
    const std::size_t count = host.Documents().size();
    EXPECT_EQ(&host.OpenDocument(a.string()), &other);
    EXPECT_EQ(host.Documents().size(), count);
    fs::remove(a);
    fs::remove(b);
}

TEST_F(Views, PropertiesByNameAnyLetterCaseAndDottedPaths) {
    auto document = Make("0123456789abcdefXYZ");
    kxcontrol::TKXHexEditor& view = document->View();
    view.SetRow(3);
    auto stream = MakeDocumentStream(*document, false);
    struct Case {
        const char* name;
        std::optional<std::int64_t> number;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {"Size", 19, "19"},  // the document's own names come first
        {"bytesperrow", 16, "16"},
        {"BytesPerColumn", 2, "2"},
        {"ShowRuler", 0, "0"},
        {"UnicodeChars", 0, "0"},
        {"Translation", 0, "0"},  // an enumeration by its ordinal
        {"MaskChar", '.', "46"},
        {"Font.Name", std::nullopt, "Courier New"},
        {"FONT.SIZE", view.Font()->Size(), std::to_string(view.Font()->Size())},
        {"Font.Height", view.Font()->Height(), std::to_string(view.Font()->Height())},
        {"Font.Color", view.Font()->Color(), std::to_string(view.Font()->Color())},
        {"Colors.Grid", view.Colors()->Grid(), std::to_string(view.Colors()->Grid())},
        {"Colors.OffsetBackground", view.Colors()->OffsetBackGround(), std::to_string(view.Colors()->OffsetBackGround())},
        {"colors.currentoffset", view.Colors()->CurrentOffset(), std::to_string(view.Colors()->CurrentOffset())},
        {"Col", view.Col(), std::to_string(view.Col())},
        {"Row", 3, "3"},
        {"OffsetFormat", std::nullopt, view.OffsetFormat()},
        {"Colors", std::nullopt, std::nullopt},  // a class is no value
        {"Font.NoSuch", std::nullopt, std::nullopt},
        {"BytesPerRow.Size", std::nullopt, std::nullopt},
        {"NoSuchThing", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stream->IntProperty(c.name), c.number) << c.name;
        EXPECT_EQ(stream->TextProperty(c.name), c.text) << c.name;
    }
}

TEST_F(Views, ScriptsAndPluginsSetTheViewsProperties) {
    auto document = Make(std::string(40, 'x'));
    kxcontrol::TKXHexEditor& view = document->View();
    auto stream = MakeDocumentStream(*document, false);
    struct Case {
        const char* name;
        std::int64_t value;
        bool set;
    };
    const Case cases[] = {
        {"BytesPerRow", 8, true},
        {"BytesPerRow", 0, false},  // refused by the view, which stays as it was
        {"bytesperrow", 257, false},
        {"ShowRuler", 1, true},
        {"SwapNibbles", 1, true},
        {"Colors.Grid", wcl::clRed, true},
        {"Font.Size", 14, true},
        {"Translation", 3, true},
        {"Translation", 99, false},  // no value of the enumeration
        {"Row", 4, true},
        {"Row", 99, false},
        {"Size", 3, false},  // the document's own names are not the view's
        {"FileName", 1, false},
        {"Font.Name", 1, false},  // a text takes no number
        {"NoSuchThing", 1, false},
    };
    for (const Case& c : cases) EXPECT_EQ(stream->SetIntProperty(c.name, c.value), c.set) << c.name << " " << c.value;
    EXPECT_EQ(view.BytesPerRow(), 8);
    EXPECT_TRUE(view.ShowRuler());
    EXPECT_TRUE(view.SwapNibbles());
    EXPECT_EQ(view.Colors()->Grid(), wcl::clRed);
    EXPECT_EQ(view.Font()->Size(), 14);
    EXPECT_EQ(view.Translation(), kxcontrol::tkMac);
    EXPECT_EQ(view.Row(), 4);
    EXPECT_EQ(document->Size(), 40);

    // Texts set texts, or name a value.
    std::string error;
    EXPECT_TRUE(SetViewTextProperty(view, "Font.Name", "DejaVu Sans Mono", &error)) << error;
    EXPECT_EQ(view.Font()->Name(), "DejaVu Sans Mono");
    EXPECT_TRUE(SetViewTextProperty(view, "translation", "tkBCD", &error)) << error;
    EXPECT_EQ(view.Translation(), kxcontrol::tkBCD);
    EXPECT_TRUE(SetViewTextProperty(view, "Colors.Background", "clYellow", &error)) << error;
    EXPECT_EQ(view.Colors()->Background(), wcl::clYellow);
    EXPECT_TRUE(SetViewTextProperty(view, "BytesPerColumn", "4", &error)) << error;
    EXPECT_EQ(view.BytesPerColumn(), 4);
    EXPECT_FALSE(SetViewTextProperty(view, "Translation", "tkNone", &error));
    EXPECT_EQ(error, "\"tkNone\" is no value of Translation");
    EXPECT_FALSE(SetViewTextProperty(view, "BytesPerRow", "0", &error));
    EXPECT_EQ(error, "0 is no value of BytesPerRow: it takes a whole number from 1 to 256");
    EXPECT_FALSE(SetViewTextProperty(view, "Nothing", "1", &error));
    EXPECT_EQ(error, "The view has no property Nothing");
}

// What VIEW cannot take is refused with the property, the value and what it
// takes, and the view stays as it was; a picture is named as one.
TEST_F(Views, ValuesAPropertyCannotHoldAreRefusedByNameAndRange) {
    auto document = Make(std::string(40, 'x'));
    kxcontrol::TKXHexEditor& view = document->View();
    const std::int64_t anchors = *ViewIntProperty(view, "Anchors");
    const std::int64_t style = *ViewIntProperty(view, "Font.Style");
    const std::int64_t size = *ViewIntProperty(view, "Font.Size");
    struct Case {
        const char* name;
        std::int64_t value;
        const char* error;  // empty: taken and read back
    };
    const Case cases[] = {
        {"Anchors", INT64_MIN,
         "-9223372036854775808 is no value of Anchors: it takes a set of akLeft..akBottom (bits 0..3)"},
        {"Anchors", 16, "16 is no value of Anchors: it takes a set of akLeft..akBottom (bits 0..3)"},
        {"Anchors", 0b0101, ""},
        {"Font.Style", 16, "16 is no value of Font.Style: it takes a set of fsBold..fsStrikeOut (bits 0..3)"},
        {"Font.Style", -1, "-1 is no value of Font.Style: it takes a set of fsBold..fsStrikeOut (bits 0..3)"},
        {"Font.Style", 15, ""},
        {"Font.Size", INT32_MAX,
         "2147483647 is no value of Font.Size: it takes a whole number from -24576 to 24576"},
        {"Font.Height", INT32_MIN,
         "-2147483648 is no value of Font.Height: it takes a whole number from -32768 to 32768"},
        {"Font.Size", INT32_MIN, "-2147483648 is no value of Font.Size: it takes a whole number from -24576"},
        {"Font.Size", INT64_MAX,
         "9223372036854775807 is no value of Font.Size: it takes a whole number from -24576 to 24576"},
        // Their type holds any 32-bit number, but the view takes only the
        // byte counts it can lay out, and says so.
        {"BytesPerRow", INT64_MAX,
         "9223372036854775807 is no value of BytesPerRow: it takes a whole number from 1 to 256"},
        {"BytesPerColumn", std::int64_t{1} << 32,
         "4294967296 is no value of BytesPerColumn: it takes a whole number from 1 to 256"},
        {"GutterWidth", INT64_MIN,
         "-9223372036854775808 is no value of GutterWidth: it takes a whole number from -1 to 32768"},
        {"GutterWidth", -2, "-2 is no value of GutterWidth: it takes a whole number from -1 to 32768"},
        {"Constraints.MinWidth", -1,
         "-1 is no value of Constraints.MinWidth: it takes a whole number from 0 to 32768"},
        {"Constraints.MaxHeight", INT32_MIN,
         "-2147483648 is no value of Constraints.MaxHeight: it takes a whole number from 0 to 32768"},
        {"BookmarkBitmap", 1, "BookmarkBitmap is a picture: VIEW neither reads nor sets a picture property"},
        {"Font", 1,
         "Font is an object: VIEW reads and sets its properties by their dotted names, such as Font.Charset"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " = " + std::to_string(c.value));
        const std::optional<std::int64_t> before = ViewIntProperty(view, c.name);
        std::string error;
        if (*c.error) {
            EXPECT_FALSE(SetViewIntProperty(view, c.name, c.value, &error));
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
            EXPECT_EQ(ViewIntProperty(view, c.name), before);
        } else {
            EXPECT_TRUE(SetViewIntProperty(view, c.name, c.value, &error)) << error;
            EXPECT_EQ(ViewIntProperty(view, c.name), c.value);
        }
    }
    ASSERT_TRUE(SetViewIntProperty(view, "Anchors", anchors));
    ASSERT_TRUE(SetViewIntProperty(view, "Font.Style", style));
    EXPECT_EQ(ViewIntProperty(view, "Font.Size"), size);

    // Numbers that are no whole numbers, as a script gives them.
    const std::int64_t bytesPerRow = view.BytesPerRow();
    const struct {
        double value;
        const char* shown;
    } fractions[] = {{1.5, "1.5"},
                     {1e300, "1e+300"},
                     {std::numeric_limits<double>::infinity(), "inf"},
                     {-std::numeric_limits<double>::infinity(), "-inf"},
                     {std::numeric_limits<double>::quiet_NaN(), "nan"},
                     {0x1p63, "9223372036854775808"}};
    for (const auto& f : fractions) {
        std::string error;
        EXPECT_FALSE(SetViewNumberProperty(view, "BytesPerRow", f.value, &error));
        EXPECT_EQ(error, std::string(f.shown) +
                             " is no value of BytesPerRow: it takes a whole number from 1 to 256");
        EXPECT_FALSE(SetViewNumberProperty(view, "Row", f.value, &error));
        EXPECT_EQ(error, std::string(f.shown) + " is no value of Row: it takes a whole number");
    }
    EXPECT_EQ(view.BytesPerRow(), bytesPerRow);
    std::string error;
    EXPECT_TRUE(SetViewNumberProperty(view, "BytesPerRow", 8.0, &error)) << error;
    EXPECT_EQ(view.BytesPerRow(), 8);
    EXPECT_FALSE(SetViewNumberProperty(view, "BookmarkBitmap", 1.5, &error));
    EXPECT_EQ(error, "BookmarkBitmap is a picture: VIEW neither reads nor sets a picture property");
    EXPECT_FALSE(SetViewTextProperty(view, "BookmarkBitmap", "x", &error));
    EXPECT_EQ(error, "BookmarkBitmap is a picture: VIEW neither reads nor sets a picture property");
    EXPECT_FALSE(SetViewTextProperty(view, "BytesPerRow", "1.5", &error));
    EXPECT_EQ(error, "\"1.5\" is no value of BytesPerRow: it takes a whole number from 1 to 256");
    EXPECT_EQ(ViewPropertyUnreadable(view, "BookmarkBitmap"),
              "BookmarkBitmap is a picture: VIEW neither reads nor sets a picture property");
    EXPECT_EQ(ViewPropertyUnreadable(view, "NoSuch"), "The view has no property NoSuch");
}

// A property that takes fewer numbers than its type holds names them alike
// when a script gives it a number that is no whole number and when it gives
// one outside them; the view stays as it was.
TEST_F(Views, ANumberAPropertyCannotTakeIsRefusedNamingWhatThePropertyTakes) {
    auto document = Make(std::string(40, 'x'));
    kxcontrol::TKXHexEditor& view = document->View();
    ASSERT_NE(view.Parent(), nullptr);
    const std::string tabOrders =
        "a whole number from 0 to " + std::to_string(view.TabOrderValues().MaxValue());
    ASSERT_EQ(view.TabOrderValues().MinValue(), 0);
    struct Case {
        const char* name;
        double value;
        std::string error;
    } cases[] = {
        {"Font.Size", 1.5, "1.5 is no value of Font.Size: it takes a whole number from -24576 to 24576"},
        {"Font.Size", 24577, "24577 is no value of Font.Size: it takes a whole number from -24576 to 24576"},
        {"Font.Size", -24577, "-24577 is no value of Font.Size: it takes a whole number from -24576 to 24576"},
        {"Font.Height", -0.5, "-0.5 is no value of Font.Height: it takes a whole number from -32768 to 32768"},
        {"Font.Height", 32769, "32769 is no value of Font.Height: it takes a whole number from -32768 to 32768"},
        {"Constraints.MinWidth", 2.5,
         "2.5 is no value of Constraints.MinWidth: it takes a whole number from 0 to 32768"},
        {"Constraints.MaxHeight", 32769,
         "32769 is no value of Constraints.MaxHeight: it takes a whole number from 0 to 32768"},
        {"BytesPerUnit", 1.5, "1.5 is no value of BytesPerUnit: it takes 1, 2, 4 or 8"},
        {"BytesPerUnit", 3, "3 is no value of BytesPerUnit: it takes 1, 2, 4 or 8"},
        {"BytesPerUnit", 0, "0 is no value of BytesPerUnit: it takes 1, 2, 4 or 8"},
        {"RulerBytesPerUnit", 0, "0 is no value of RulerBytesPerUnit: it takes -1, 1, 2, 4 or 8"},
        {"RulerBytesPerUnit", 0.5, "0.5 is no value of RulerBytesPerUnit: it takes -1, 1, 2, 4 or 8"},
        {"TabOrder", 1.5, "1.5 is no value of TabOrder: it takes " + tabOrders},
        {"TabOrder", 40, "40 is no value of TabOrder: it takes " + tabOrders},
        {"TabOrder", -1, "-1 is no value of TabOrder: it takes " + tabOrders},
        {"GutterWidth", 0.25, "0.25 is no value of GutterWidth: it takes a whole number from -1 to 32768"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " = " + std::to_string(c.value));
        const std::optional<std::int64_t> before = ViewIntProperty(view, c.name);
        std::string error;
        EXPECT_FALSE(SetViewNumberProperty(view, c.name, c.value, &error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(ViewIntProperty(view, c.name), before);
    }
    // What the properties do take still goes through.
    for (auto [name, value] : {std::pair<const char*, double>{"Font.Size", 24576}, {"BytesPerUnit", 4},
                               {"RulerBytesPerUnit", -1}, {"Constraints.MinWidth", 0}}) {
        std::string error;
        EXPECT_TRUE(SetViewNumberProperty(view, name, value, &error)) << name << ": " << error;
        EXPECT_EQ(ViewIntProperty(view, name), static_cast<std::int64_t>(value)) << name;
    }
}

TEST_F(Views, StreamWritesEditThroughTheViewAndKeepTheSelection) {
    auto document = Make("0123456789");
    kxcontrol::TKXHexEditor& view = document->View();
    document->Select(2, 3);
    auto stream = MakeDocumentStream(*document, false);

    // Overwritten bytes are marked where their value changed.
    EXPECT_EQ(stream->Write(4, "4x6", 3), 3);
    EXPECT_EQ(Bytes(*document), "01234x6789");
    EXPECT_EQ(Marks(*document), std::vector<std::int64_t>{5});
    // Past the end the bytes are appended, unmarked; a gap reads as zeros.
    EXPECT_EQ(stream->Write(9, "AB", 2), 2);
    EXPECT_EQ(stream->Write(13, "C", 1), 1);
    EXPECT_EQ(Bytes(*document), std::string("01234x678AB\0\0C", 14));
    EXPECT_EQ(Marks(*document), (std::vector<std::int64_t>{5, 9}));
    EXPECT_EQ(view.RowCount(), 3) << "the rows follow the data";
    EXPECT_EQ(document->SelStart(), 2);
    EXPECT_EQ(document->SelCount(), 3);
    // The view's data is where the document's bytes are, also after growing.
    EXPECT_EQ(document->Data(), view.DataStorage().Memory());

    // A view that may not change its size takes what it can overwrite.
    view.SetNoSizeChange(true);
    EXPECT_EQ(stream->Write(12, "yzw", 3), 2);
    EXPECT_EQ(document->Size(), 14);
    view.SetNoSizeChange(false);
    // A read-only view takes nothing.
    view.SetReadOnlyView(true);
    EXPECT_EQ(stream->Write(0, "Q", 1), 0);
    EXPECT_EQ(Bytes(*document)[0], '0');
    view.SetReadOnlyView(false);

    // The document's own bytes written back elsewhere are copied first.
    EXPECT_EQ(stream->Write(10, document->Data(), 4), 4);
    EXPECT_EQ(Bytes(*document).substr(10), "0123");

}

// What a document looks like to its user: bytes, change marks, bookmarks,
// selection, caret and whether it counts as modified.
struct DocumentState {
    std::string bytes;
    std::vector<std::int64_t> marks;
    std::vector<std::int64_t> bookmarks;
    std::int64_t selStart, selCount, cursor;
    bool modified;
    std::int32_t undoRecords;
    bool operator==(const DocumentState&) const = default;
};

std::ostream& operator<<(std::ostream& out, const DocumentState& s) {
    out << "bytes \"" << s.bytes << "\" marks";
    for (auto m : s.marks) out << " " << m;
    out << " bookmarks";
    for (auto b : s.bookmarks) out << " " << b;
    return out << " selection " << s.selStart << "+" << s.selCount << " caret " << s.cursor << " modified "
               << s.modified << " undo records " << s.undoRecords;
}

// A "c" stream on a document writes new content of its own: the document
// stays exactly as it was until the stream is closed, and a stream that is
// dropped ("Discard") or never closed leaves it so.
class DocumentReplacement : public Views {
protected:
    // A document with an unsaved edit, two change marks, bookmarks and a selection.
    std::unique_ptr<Document> Edited() {
        auto document = Make("0123456789abcdef");
        document->View().ClearUndo();
        auto stream = MakeDocumentStream(*document, false);
        stream->Write(4, "XY", 2);
        document->View().ToggleBookmark(1, 3, false);
        document->View().ToggleBookmark(7, 12, true);
        document->Select(2, 5);
        return document;
    }
    DocumentState State(Document& d) {
        DocumentState s{Bytes(d), Marks(d), {}, d.SelStart(), d.SelCount(), d.CursorPos(), d.View().Modified(),
                        d.View().UndoStorage().RecordCount()};
        for (int i = 0; i < 10; ++i) s.bookmarks.push_back(d.View().Bookmark(i).Position);
        return s;
    }
};

TEST_F(DocumentReplacement, TheDocumentStaysAsItWasUntilTheStreamIsClosed) {
    auto document = Edited();
    const DocumentState before = State(*document);
    ASSERT_EQ(before.marks, (std::vector<std::int64_t>{4, 5}));
    ASSERT_TRUE(before.modified);
    ASSERT_EQ(before.undoRecords, 1);

    auto stream = MakeDocumentStream(*document, true);
    EXPECT_EQ(stream->Size(), 0);
    EXPECT_EQ(stream->IntProperty("Size"), 0);
    EXPECT_EQ(stream->Write(0, "new ", 4), 4);
    EXPECT_EQ(stream->Write(6, "content", 7), 7);  // a gap reads as zero bytes
    EXPECT_EQ(stream->Size(), 13);
    char read[20] = {};
    EXPECT_EQ(stream->Read(2, read, 20), 11);
    EXPECT_EQ(std::string(read, 11), std::string("w \0\0content", 11)) << "reads see what was written";
    EXPECT_EQ(State(*document), before);
    // Another stream on the document reads the document as it is.
    auto reader = MakeDocumentStream(*document, false);
    EXPECT_EQ(reader->Size(), 16);

    ASSERT_TRUE(stream->Close());
    const DocumentState after = State(*document);
    EXPECT_EQ(after.bytes, std::string("new \0\0content", 13));
    EXPECT_TRUE(after.modified) << "a replacement is an edit";
    EXPECT_TRUE(after.marks.empty()) << "no byte of the new content was overwritten";
    EXPECT_EQ(after.undoRecords, 0) << "the records were of bytes that are gone";
    // Bookmarks keep their positions while they lie in the new content.
    EXPECT_EQ(after.bookmarks[1], 3);
    EXPECT_EQ(after.bookmarks[7], 12);
    EXPECT_EQ(after.selStart, 2);
    EXPECT_EQ(after.selCount, 5);
    EXPECT_EQ(document->Data(), document->View().DataStorage().Memory());
    EXPECT_EQ(document->View().RowCount(), 3) << "the rows follow the data";
}

TEST_F(DocumentReplacement, AShorterReplacementUnsetsTheBookmarksPastItsEndAndCutsTheSelection) {
    auto document = Edited();
    auto stream = MakeDocumentStream(*document, true);
    EXPECT_EQ(stream->Write(0, "short", 5), 5);
    ASSERT_TRUE(stream->Close());
    const DocumentState after = State(*document);
    EXPECT_EQ(after.bytes, "short");
    EXPECT_EQ(after.bookmarks[1], 3);
    EXPECT_EQ(after.bookmarks[7], -1);
    // The caret stood on the selection's end, 6, past the new end: it goes
    // to the new last byte, and the selection goes with what it stood on.
    EXPECT_EQ(after.cursor, 4);
    EXPECT_EQ(after.selCount, 0);

    // A caret within the new content stays, and so does what of the
    // selection lies in it.
    auto within = Edited();
    within->Select(7, -5);  // 2 to 6, the caret on 2
    auto shorter = MakeDocumentStream(*within, true);
    EXPECT_EQ(shorter->Write(0, "short", 5), 5);
    ASSERT_TRUE(shorter->Close());
    EXPECT_EQ(within->CursorPos(), 2);
    EXPECT_EQ(within->SelStart(), 2);
    EXPECT_EQ(within->SelCount(), 3);

    // An empty replacement empties the document, and is an edit too.
    auto empty = MakeDocumentStream(*document, true);
    ASSERT_TRUE(empty->Close());
    EXPECT_EQ(document->Size(), 0);
    EXPECT_TRUE(document->View().Modified());
    EXPECT_EQ(document->SelCount(), 0);
}

TEST_F(DocumentReplacement, ADiscardedOrUnclosedStreamLeavesTheDocumentAsItWas) {
    auto document = Edited();
    const DocumentState before = State(*document);
    {
        auto stream = MakeDocumentStream(*document, true);
        EXPECT_EQ(stream->Write(0, "gone", 4), 4);
        // Positions no memory can hold are refused, not rounded past the 64-bit limit.
        for (std::int64_t far : {INT64_MAX - 1, INT64_MAX - (std::int64_t{1} << 40), std::int64_t{1} << 47}) {
            errno = 0;
            EXPECT_EQ(stream->Write(far, "far", 3), 0) << far;
            EXPECT_EQ(errno, EFBIG) << far;
        }
        EXPECT_EQ(stream->Size(), 4);
        EXPECT_TRUE(stream->SetIntProperty("Discard", 1));
        EXPECT_TRUE(stream->Close());
        EXPECT_EQ(State(*document), before);
    }
    {
        auto stream = MakeDocumentStream(*document, true);
        EXPECT_EQ(stream->Write(0, "never closed", 12), 12);
    }
    EXPECT_EQ(State(*document), before);
    // "Discard" means nothing to a stream that reads the document.
    EXPECT_FALSE(MakeDocumentStream(*document, false)->SetIntProperty("Discard", 1));
}

// A write through a stream that reads the document, at a position no memory
// can hold, is refused as a whole: the document, its records and its
// bookmarks stay as they were, and the writer finds why in errno (EFBIG: past
// what any address space holds).
TEST_F(DocumentReplacement, AWriteFarPastTheEndOfTheDocumentItselfChangesNothing) {
    auto document = Edited();
    const DocumentState before = State(*document);
    auto stream = MakeDocumentStream(*document, false);
    for (std::int64_t far : {INT64_MAX - 1, INT64_MAX - 3, std::int64_t{1} << 62}) {
        errno = 0;
        EXPECT_EQ(stream->Write(far, "far", 3), 0) << far;
        EXPECT_EQ(errno, EFBIG) << far;
        EXPECT_EQ(State(*document), before) << far;
    }
    EXPECT_EQ(stream->Write(16, "!", 1), 1) << "the document takes a write as before";
    EXPECT_EQ(document->Size(), 17);
}

TEST_F(DocumentReplacement, AViewThatRefusesTheNewContentKeepsTheDocument) {
    auto document = Edited();
    const DocumentState before = State(*document);
    kxcontrol::TKXHexEditor& view = document->View();

    // Shown read-only after the stream was opened: writes and the close are refused.
    auto stream = MakeDocumentStream(*document, true);
    EXPECT_EQ(stream->Write(0, "abc", 3), 3);
    view.SetReadOnlyView(true);
    errno = 0;
    EXPECT_EQ(stream->Write(3, "def", 3), 0);
    EXPECT_EQ(errno, EACCES);
    EXPECT_FALSE(stream->Close());
    EXPECT_EQ(stream->CloseReason(), EACCES);
    EXPECT_NE(stream->CloseError().find("is shown read-only"), std::string::npos) << stream->CloseError();
    view.SetReadOnlyView(false);
    EXPECT_EQ(State(*document), before);

    // A fixed size takes new content of that size only.
    view.SetNoSizeChange(true);
    auto longer = MakeDocumentStream(*document, true);
    errno = 0;
    EXPECT_EQ(longer->Write(10, "0123456789", 10), 6);
    EXPECT_EQ(errno, EFBIG);
    EXPECT_NE(longer->WriteError().find("keeps its size of 16 bytes, the new content would reach 20"),
              std::string::npos)
        << longer->WriteError();
    EXPECT_EQ(longer->Write(16, "x", 1), 0);
    EXPECT_TRUE(longer->SetIntProperty("Discard", 1));
    EXPECT_TRUE(longer->Close());
    auto shorter = MakeDocumentStream(*document, true);
    EXPECT_EQ(shorter->Write(0, "abc", 3), 3);
    EXPECT_FALSE(shorter->Close());
    EXPECT_EQ(shorter->CloseReason(), EINVAL);
    EXPECT_NE(shorter->CloseError().find("keeps its size of 16 bytes"), std::string::npos) << shorter->CloseError();
    EXPECT_EQ(State(*document), before);
    // No content at all would empty the document: another size too.
    auto empty = MakeDocumentStream(*document, true);
    EXPECT_FALSE(empty->Close());
    EXPECT_EQ(empty->CloseReason(), EINVAL);
    EXPECT_NE(empty->CloseError().find("keeps its size of 16 bytes, the new content has 0"), std::string::npos)
        << empty->CloseError();
    EXPECT_EQ(State(*document), before);
    auto same = MakeDocumentStream(*document, true);
    EXPECT_EQ(same->Write(0, "ABCDEFGHIJKLMNOP", 16), 16);
    EXPECT_TRUE(same->Close());
    EXPECT_EQ(Bytes(*document), "ABCDEFGHIJKLMNOP");
}

// A document shown read-only takes no "c" stream: the open is refused with a
// warning that names the document, and the reason is left in errno.
TEST_F(Views, AReadOnlyDocumentRefusesAStreamThatWouldReplaceIt) {
    Host host(Options{});
    Document& document = host.NewDocument("shown");
    document.Write(0, "keep", 4);
    document.View().SetReadOnlyView(true);
    host.MakeCurrent(document);
    for (const char* name : {"::shown", "::CURRENT"}) {
        errno = 0;
        EXPECT_EQ(host.OpenStream(name, "c"), 0) << name;
        EXPECT_EQ(errno, EACCES) << name;
        const std::int32_t reader = host.OpenStream(name, "r");
        EXPECT_NE(reader, 0) << "reading it stays allowed";
        EXPECT_EQ(host.WriteStream(reader, "x", 1), 0) << "and writing through it is refused";
        EXPECT_TRUE(host.CloseStream(reader));
    }
    EXPECT_EQ(Bytes(document), "keep");
    errno = 0;
    EXPECT_EQ(host.OpenStream("::nothing", "c"), 0);
    EXPECT_EQ(errno, ENOENT);
}

// A "::new" stream makes its document at the open, for the view's
// properties; the document stays only when the stream hands it content.
TEST_F(Views, ANewDocumentStaysOnlyWithAStreamThatCommits) {
    const struct {
        const char* what;
        std::function<void(Host&, std::int32_t)> before;
        bool closes, stays;
    } cases[] = {
        {"discarded", [](Host& h, std::int32_t s) { EXPECT_TRUE(h.FindStream(s)->SetIntProperty("Discard", 1)); },
         true, false},
        {"refused at the close",
         [](Host& h, std::int32_t s) { EXPECT_TRUE(h.FindStream(s)->SetIntProperty("ReadOnlyView", 1)); }, false,
         false},
        {"committed", [](Host& h, std::int32_t s) { EXPECT_EQ(h.WriteStream(s, "abc", 3), 3); }, true, true},
        {"committed empty", [](Host&, std::int32_t) {}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Host host(Options{});
        Document& first = host.NewDocument("first");
        host.NewDocument("second");
        host.MakeCurrent(first);
        const std::int32_t stream = host.OpenStream("::new", "c");
        ASSERT_NE(stream, 0);
        ASSERT_EQ(host.Documents().size(), 3u);
        c.before(host, stream);
        std::string why;
        EXPECT_EQ(host.CloseStream(stream, &why), c.closes);
        EXPECT_EQ(host.Documents().size(), c.stays ? 3u : 2u);
        if (!c.closes) {
            EXPECT_NE(why.find("is shown read-only; the new document was closed"), std::string::npos) << why;
        }
        // The document that was current before is current again.
        EXPECT_EQ(host.CurrentDocument(), c.stays ? host.Documents().back().get() : &first);
    }
}

TEST_F(Views, SelectionAndCaretAreTheViews) {
    auto document = Make(std::string(40, 'x'));
    kxcontrol::TKXHexEditor& view = document->View();
    struct Case {
        std::int64_t start, count;
        std::int64_t selStart, selCount, caret;
    };
    const Case cases[] = {
        {4, 8, 4, 8, 11},     // forwards: the caret on the last byte
        {12, -8, 4, 8, 4},    // backwards: on the first
        {30, 100, 30, 10, 39},  // clamped to the data
        {5, 0, 5, 0, 5},      // no length: a caret alone
        {-3, 2, 0, 2, 1},
    };
    for (const Case& c : cases) {
        document->Select(c.start, c.count);
        EXPECT_EQ(document->SelStart(), c.selStart) << c.start << "," << c.count;
        EXPECT_EQ(document->SelCount(), c.selCount) << c.start << "," << c.count;
        EXPECT_EQ(document->CursorPos(), c.caret) << c.start << "," << c.count;
        EXPECT_EQ(view.GetSelCount(), c.selCount);
    }
    document->SetCursorPos(100);
    EXPECT_EQ(document->CursorPos(), 39);
    EXPECT_EQ(view.GetSelCount(), 0);
}
