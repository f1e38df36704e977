// The writers' unit tests run against FakeView, a stand-in for the host's
// view. Here one view is exported twice with the same bytes and settings:
// through zqhost, whose answers come from the real hex editor control, and
// through FakeHost with FakeView. The outputs must be the same bytes, or the
// unit tests would be testing against a view that does not exist.

#include "ExporterHostTest.h"
#include "ZqHostRun.h"

namespace exporter::testing {
namespace {

using namespace zqhost::testing;

const std::string kSample = std::string(ZQ_SOURCE_DIR) + "/examples/export-sample.bin";

// What zqhost leaves after running the example script (its default range,
// from offset 5, 90 bytes), by file name.
class FakeViewAgainstZqHost : public ExporterHostTest {
protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<TempDir>();
        ::setenv("ZQ_EXPORT_OUT", dir_->Path().c_str(), 1);
        ::unsetenv("ZQ_EXPORT_START");
        ::unsetenv("ZQ_EXPORT_COUNT");
        run_ = std::make_unique<ProcessResult>(RunZqHost(
            *dir_, {"--open", kSample, "--run", std::string(ZQ_SOURCE_DIR) + "/examples/export-view.kxs"}));
        ::unsetenv("ZQ_EXPORT_OUT");
    }
    static void TearDownTestSuite() {
        run_.reset();
        dir_.reset();
    }

    // The same view in FakeView: the script's settings on a fresh view's
    // defaults, the caret on offset 18h (hex column 2 + 2 × 8, row 2 + 1)
    // and the six bytes from there selected.
    void SetUp() override {
        ExporterHostTest::SetUp();
        ASSERT_EQ(run_->exitCode, 0) << run_->out << run_->err;
        view.sourceName = "::" + kSample;
        view.data = ReadFile(kSample);
        view.textProperties["FileName"] = kSample;
        view.intProperties["BytesPerRow"] = 16;
        view.intProperties["BytesPerColumn"] = 2;
        view.intProperties["BytesPerBlock"] = 8;
        view.intProperties["ShowRuler"] = 1;
        view.intProperties["DrawGridLines"] = 1;
        view.intProperties["Col"] = 2 + 2 * 8;
        view.intProperties["Row"] = 2 + 1;
        view.selStart = 0x18;
        view.selCount = 6;
        // The control's default offset format, "0x" and as many digits as the largest offset needs.
        view.labelPrefix = "0x";
        view.labelDigits = 2;
        // The control's rulers: a hex ruler of the byte columns' numbers,
        // a character ruler of the character columns' last digits.
        view.hexRuler = "000102030405060708090A0B0C0D0E0F";
        view.charRuler = "0123456789ABCDEF";
    }

    static std::unique_ptr<TempDir> dir_;
    static std::unique_ptr<ProcessResult> run_;
};

std::unique_ptr<TempDir> FakeViewAgainstZqHost::dir_;
std::unique_ptr<ProcessResult> FakeViewAgainstZqHost::run_;

struct Format {
    const char* keyword;
    const char* file;
};

TEST_F(FakeViewAgainstZqHost, BothExportTheSameBytes) {
    for (const Format& format : {Format{"PLAINTEXT", "view.txt"}, Format{"UNICODETEXT", "view-unicode.txt"},
                                 Format{"HTML", "view.html"}, Format{"RTF2K", "view-2k.rtf"},
                                 Format{"RTFXP", "view-xp.rtf"}}) {
        const std::string destination = std::string("/out/") + format.file;
        ASSERT_EQ(Export(format.keyword, destination, 5, 90), srDone) << format.keyword;
        EXPECT_EQ(Output(destination), ReadFile(dir_->Path() / format.file)) << format.keyword;
    }
}

}  // namespace
}  // namespace exporter::testing
