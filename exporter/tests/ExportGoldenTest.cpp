// The small view in every format, to a file and to the clipboard, byte for
// byte against outputs checked by hand. Set ZQ_UPDATE_GOLDEN=1 to write the
// fixtures anew (then read the difference before committing it).

#include <cstdlib>
#include <fstream>

#include <wcl/Clipboard.h>

#include "ExporterHostTest.h"

namespace exporter::testing {
namespace {

// Pairs each export keyword with the fixture expected for its file output, the fixture expected
// for its clipboard output, and the clipboard format the clipboard destination must record.
struct Golden {
    const char* keyword;
    const char* fileFixture;
    const char* clipboardFixture;
    // A captureless lambda fills this pointer, so the format value is read each time the test
    // calls it, not when the table is built.
    std::uint32_t (*clipboardFormat)();
};

const Golden kGoldens[] = {
    {"HTML", "golden/view.html", "golden/view.clipboard.html", [] { return HtmlClipboardFormat; }},
    {"RTF2K", "golden/view.rtf2k.rtf", "golden/view.rtf2k.rtf", [] { return RtfClipboardFormat; }},
    {"RTFXP", "golden/view.rtfxp.rtf", "golden/view.rtfxp.rtf", [] { return RtfClipboardFormat; }},
    {"PLAINTEXT", "golden/view.plain.txt", "golden/view.plain.txt", [] { return wcl::CF_TEXT; }},
    {"UNICODETEXT", "golden/view.unicode.txt", "golden/view.unicode.clipboard.txt",
     [] { return wcl::CF_UNICODETEXT; }},
};

class GoldenOutput : public ExporterHostTest, public ::testing::WithParamInterface<Golden> {};

// When the update variable is set, the fixture is rewritten in binary mode (no newline
// translation) and no comparison runs, so that run cannot fail here.
void ExpectGolden(const std::string& fixture, const std::string& actual) {
    if (std::getenv("ZQ_UPDATE_GOLDEN")) {
        std::ofstream(std::string(ZQ_FIXTURES_DIR) + "/" + fixture, std::ios::binary) << actual;
        return;
    }
    EXPECT_EQ(actual, ReadFixture(fixture)) << fixture;
}

TEST_P(GoldenOutput, FileAndClipboardMatchByteForByte) {
    const Golden& golden = GetParam();
    MakeSmallView(view);

    // ASSERT stops the test on failure, so the lookups below never run against a destination the
    // export did not create.
    ASSERT_EQ(Export(golden.keyword, "/out/view", 0, 14), srDone);
    ExpectGolden(golden.fileFixture, Output("/out/view"));
    EXPECT_EQ(view.destinations.at("/out/view").format, 1) << "a file gets no clipboard format";

    ASSERT_EQ(Export(golden.keyword, "::clipboard", 0, 14), srDone);
    ExpectGolden(golden.clipboardFixture, Output("::clipboard"));
    EXPECT_EQ(view.destinations.at("::clipboard").format, golden.clipboardFormat());
    EXPECT_TRUE(view.destinations.at("::clipboard").closed);
}

// Each keyword becomes the test name, so keywords must be unique and use only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(AllFormats, GoldenOutput, ::testing::ValuesIn(kGoldens),
                         [](const auto& info) { return std::string(info.param.keyword); });

}  // namespace
}  // namespace exporter::testing
