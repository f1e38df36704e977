#pragma once

// The programs that people open the plug-ins' documents with, run as
// processes for the tests: headless Chromium and LibreOffice, each with a
// profile of its own in the test's folder. scripts/setup installs both.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <wcl/Bitmap.h>
#include <wcl/Png.h>

#include "ZqHostRun.h"

namespace zqhost::testing {

namespace fs = std::filesystem;

// CTest runs the tests that start a reader one at a time (cmake/ZqTesting.cmake
// picks them by these words in their names); a test that starts one under
// another name would run beside the others and is stopped here.
inline bool InReaderTest(const char* program) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (test == nullptr) return true;
    const std::string name = std::string(test->test_suite_name()) + "." + test->name();
    if (name.find("Chromium") != std::string::npos || name.find("LibreOffice") != std::string::npos) return true;
    ADD_FAILURE() << name << " starts " << program
                  << ": its name must hold \"Chromium\" or \"LibreOffice\", so that CTest runs it under the readers lock";
    return false;
}

inline std::string FindProgram(const std::string& name) {
    std::istringstream path(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    for (std::string dir; std::getline(path, dir, ':');) {
        const fs::path candidate = fs::path(dir) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

// Chromium's command line, headless and offline, with args after the switches.
inline std::vector<std::string> ChromiumArgs(const fs::path& profile, const std::vector<std::string>& args) {
    InReaderTest("Chromium");
    const std::string chromium = FindProgram("chromium");
    if (chromium.empty()) ADD_FAILURE() << "chromium is missing: run scripts/setup";
    std::vector<std::string> argv = {chromium,
                                     "--headless",
                                     "--no-sandbox",
                                     "--disable-gpu",
                                     "--disable-quic",
                                     "--no-first-run",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--disable-sync",
                                     "--user-data-dir=" + profile.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

// The document as Chromium parsed it (UTF-8); fails the test when Chromium does.
inline std::string ChromiumDom(const fs::path& profile, const fs::path& page) {
    const ProcessResult dom = RunProcess(
        ChromiumArgs(profile, {"--dump-dom", "file://" + page.string()}), {}, kHangGuard);
    EXPECT_FALSE(dom.timedOut);
    EXPECT_EQ(dom.exitCode, 0) << dom.err;
    return dom.out;
}

// How many pixels of each colour Chromium's screenshot of page has.
inline std::map<wcl::TColor, int> ChromiumScreenshotColours(const fs::path& profile, const fs::path& page,
                                                            const fs::path& shot, const std::string& size) {
    const ProcessResult render = RunProcess(
        ChromiumArgs(profile, {"--screenshot=" + shot.string(), "--window-size=" + size, "--hide-scrollbars",
                               "file://" + page.string()}),
        {}, kHangGuard);
    EXPECT_FALSE(render.timedOut);
    EXPECT_EQ(render.exitCode, 0) << render.err;
    std::map<wcl::TColor, int> counts;
    if (render.exitCode != 0) return counts;
    const std::string png = ReadFile(shot);
    const wcl::TBitmap picture =
        wcl::DecodePng(std::span(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()));
    for (std::int32_t y = 0; y < picture.Height(); ++y)
        for (std::int32_t x = 0; x < picture.Width(); ++x) ++counts[picture.Pixel(x, y)];
    return counts;
}

// Converts the documents to text with LibreOffice into outDir (one NAME.txt
// each); fails the test when LibreOffice does.
inline void LibreOfficeToText(const fs::path& profile, const fs::path& outDir, const std::vector<fs::path>& documents) {
    InReaderTest("LibreOffice");
    const std::string soffice = FindProgram("soffice");
    if (soffice.empty()) {
        ADD_FAILURE() << "LibreOffice is missing: run scripts/setup";
        return;
    }
    std::vector<std::string> argv = {soffice, "-env:UserInstallation=file://" + profile.string(), "--headless",
                                     "--convert-to", "txt:Text", "--outdir", outDir.string()};
    for (const fs::path& document : documents) argv.push_back(document.string());
    const ProcessResult converted =
        RunProcess(argv, {}, kHangGuard);
    EXPECT_FALSE(converted.timedOut);
    EXPECT_EQ(converted.exitCode, 0) << converted.err;
}

// Lines as a reader gave them: no byte order mark, no-break spaces as
// spaces, no line ends.
inline std::vector<std::string> PlainLines(std::string text) {
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        for (std::size_t at; (at = line.find("\xC2\xA0")) != std::string::npos;) line.replace(at, 2, " ");
        lines.push_back(line);
    }
    return lines;
}

}  // namespace zqhost::testing
