// Streams, document properties, view texts and colours, text conversion and
// script variables, through the fake host.

#include <cstring>
#include <functional>

#include "HostServiceTest.h"
#include <hostapi/HostStreams.h>
#include <hostapi/ScriptVariables.h>
#include <hostapi/StreamHandle.h>
#include <wcl/Exception.h>

using namespace hostapi;
using namespace hostapi::testing;

namespace {

// Both fixtures are plain HostServiceTest; the two names only group the tests.
class HostStreams : public HostServiceTest {};
class ScriptVariables : public HostServiceTest {};

// 2^32 + 5 = 4294967301. Cut to 32 bits it would read 5, so any truncation on the way to the host
// shows in the logged arguments.
constexpr std::int64_t Beyond4GiB = (std::int64_t{1} << 32) + 5;

}  // namespace

TEST_F(HostStreams, StreamCallsCarryTheHandleCountsAndWholeOffsets) {
    // The scripted host opens only "/tmp/group.txt" in mode "c" (handle 7), seeks to offset + 1,
    // reads one byte less than asked, writes everything, and closes only handle 7.
    host.openStream = [](std::string_view name, std::string_view mode) -> std::int32_t {
        return name == "/tmp/group.txt" && mode == "c" ? 7 : 0;
    };
    host.seekStream = [](std::int32_t, std::int64_t offset, std::int32_t) { return offset + 1; };
    host.readStream = [](std::int32_t, void* buffer, std::int32_t count) {
        std::memset(buffer, 'x', static_cast<std::size_t>(count - 1));
        return count - 1;
    };
    host.writeStream = [](std::int32_t, const void*, std::int32_t count) { return count; };
    host.closeStream = [](std::int32_t stream) -> ZqBool { return stream == 7 ? ZQ_TRUE : ZQ_FALSE; };

    const std::int32_t stream = OpenStream("/tmp/group.txt", "c");
    EXPECT_EQ(stream, 7);
    // SeekFromEnd reaches the host as "2", and the offset arrives whole as 4294967301.
    EXPECT_EQ(SeekStream(stream, Beyond4GiB, SeekFromEnd), Beyond4GiB + 1);
    char buffer[4] = {};
    // Four bytes are asked for and three delivered; ReadStream answers the host's count, not the
    // request.
    EXPECT_EQ(ReadStream(stream, buffer, 4), 3) << "a short read shows in the answer";
    EXPECT_EQ(std::string(buffer, 3), "xxx");
    EXPECT_EQ(WriteStream(stream, "abc", 3), 3);
    EXPECT_TRUE(CloseStream(stream));
    EXPECT_FALSE(CloseStream(8));

    EXPECT_EQ(host.CallNames(),
              Args({"OpenStream", "SeekStream", "ReadStream", "WriteStream", "CloseStream", "CloseStream"}));
    EXPECT_EQ(host.calls[0].args, Args({"/tmp/group.txt", "c"}));
    EXPECT_EQ(host.calls[1].args, Args({"7", "4294967301", "2"}));
    EXPECT_EQ(host.calls[2].args, Args({"7", "4"}));
    EXPECT_EQ(host.calls[3].args, Args({"7", "abc"}));
    // Every logged call, including the refused close of handle 8, carries the plug-in handle.
    for (const auto& call : host.calls) EXPECT_EQ(call.plugin, ThePluginHandle) << call.service;
}

TEST_F(HostStreams, PropertiesByName) {
    host.getStreamProperty = [](std::int32_t, std::string_view name, void** buf) -> std::int32_t {
        if (name == "FileName") return HandOut(buf, "/data/a.bin");
        // The host leaves a block but answers length 0. The result is empty text, and TearDown
        // confirms the block was still freed.
        if (name == "Stale") *buf = FakeHost::NewBlock("left over");  // a block, yet no text
        return 0;
    };
    // The fake writes 99 before failing, so the wrapper must answer -1 on failure, not the value
    // left behind.
    host.getStreamIntProperty = [](std::int32_t, std::string_view name, std::int64_t* value) -> ZqBool {
        *value = 99;  // set even when the answer is failure: it must not count then
        if (name != "Size") return ZQ_FALSE;
        *value = std::int64_t{3} << 32;
        return ZQ_TRUE;
    };
    host.setStreamIntProperty = [](std::int32_t, std::string_view, std::int64_t) -> ZqBool { return ZQ_TRUE; };

    EXPECT_EQ(GetStreamProperty(4, "FileName"), "/data/a.bin");
    EXPECT_EQ(GetStreamProperty(4, "Stale"), "");
    EXPECT_EQ(GetStreamProperty(4, "NoSuchProperty"), "");
    EXPECT_EQ(GetStreamIntProperty(4, "Size"), std::int64_t{3} << 32);
    EXPECT_EQ(GetStreamIntProperty(4, "NoSuchProperty"), -1);
    // The 64-bit value reaches the host whole.
    EXPECT_TRUE(SetStreamIntProperty(4, "ClipBoard", Beyond4GiB));
    EXPECT_EQ(OnlyCallTo("SetStreamIntProperty"), Args({"4", "ClipBoard", "4294967301"}));
}

TEST_F(HostStreams, EditorPropertyOpensTheDocumentAndClosesItAgain) {
    struct Case {
        const char* editor;
        const char* streamName;
    };
    host.openStream = [](std::string_view, std::string_view) { return 5; };
    host.closeStream = [](std::int32_t) { return ZQ_TRUE; };
    host.getStreamProperty = [](std::int32_t, std::string_view, void** buf) { return HandOut(buf, "1234"); };
    // An empty editor name opens the document as "::CURRENT", and a named one as "::" plus the
    // name, always in mode "r". The property is then read from the handle the open returned, and
    // that handle is closed.
    for (const Case& c : {Case{"", "::CURRENT"}, Case{"a.bin", "::a.bin"}}) {
        host.calls.clear();
        EXPECT_EQ(GetEditorProperty("SIZE", c.editor), "1234");
        EXPECT_EQ(OnlyCallTo("OpenStream"), Args({c.streamName, "r"}));
        EXPECT_EQ(OnlyCallTo("GetStreamProperty"), Args({"5", "SIZE"}));
        EXPECT_EQ(OnlyCallTo("CloseStream"), Args({"5"}));
    }

    host.calls.clear();
    // When reading the property raises, the stream is still closed and the exception passes on.
    host.getStreamProperty = [](std::int32_t, std::string_view, void**) -> std::int32_t {
        throw wcl::Exception("document gone");
    };
    EXPECT_THROW(GetEditorProperty("SIZE", ""), wcl::Exception);
    EXPECT_EQ(OnlyCallTo("CloseStream"), Args({"5"})) << "closed also when reading raises";
}

TEST_F(HostStreams, EditorPropertyAsNumber) {
    std::string text;
    host.openStream = [](std::string_view, std::string_view) { return 5; };
    // The text is captured by reference, so each loop pass changes what the host answers.
    host.getStreamProperty = [&text](std::int32_t, std::string_view, void** buf) { return HandOut(buf, text); };

    // The same number rules as for parameters apply: a sign, "$" and "0x" hexadecimal.
    const std::pair<const char*, std::int64_t> numbers[] = {{"123", 123}, {"-7", -7}, {"$ff", 255}, {"0x10", 16}};
    for (const auto& [stored, expected] : numbers) {
        text = stored;
        EXPECT_EQ(GetEditorPropertyInt("SelStart", ""), expected) << stored;
    }
    // Empty text, trailing letters and plain letters each raise EConvertError, quoting the stored
    // text.
    for (const char* stored : {"", "12a", "abc"}) {
        text = stored;
        try {
            GetEditorPropertyInt("SelStart", "a.bin");
            FAIL() << "'" << stored << "' read as a number";
        } catch (const wcl::EConvertError& e) {
            EXPECT_EQ(std::string(e.what()), "'" + text + "' is not a valid integer value");
        }
    }
}

TEST_F(HostStreams, RowTextsTakeEveryBlock) {
    host.getViewRowTexts = [](std::int32_t, std::int64_t, void** a, void** b, void** c, std::int32_t* lenA,
                              std::int32_t* lenB, std::int32_t* lenC) {
        *lenA = HandOut(a, "00000010");
        *lenB = HandOut(b, "414243");
        *lenC = HandOut(c, std::string_view("A\0B\0C\0D", 7));  // an odd length: the last byte is no character
        return ZQ_TRUE;
    };
    // The row position 2^33 reaches the host whole as 8589934592. Block C's seven bytes hold three
    // UTF-16LE units and a stray byte, so the char text is "ABC". All three blocks go back through
    // FreeBuffer.
    const ViewRowTexts row = GetViewRowTexts(9, std::int64_t{1} << 33);
    EXPECT_EQ(row.offsetText, "00000010");
    EXPECT_EQ(row.hexText, "414243");
    EXPECT_EQ(row.charText, u"ABC");
    EXPECT_EQ(OnlyCallTo("GetViewRowTexts"), Args({"9", "8589934592"}));
    EXPECT_EQ(host.CallsTo("FreeBuffer").size(), 3u);
}

TEST_F(HostStreams, ARowTheHostDoesNotAnswerGivesEmptyTextsAndLosesNoBlock) {
    host.getViewRowTexts = [](std::int32_t, std::int64_t, void** a, void**, void** c, std::int32_t* lenA,
                              std::int32_t*, std::int32_t* lenC) {
        *lenA = HandOut(a, "00000010");
        *lenC = HandOut(c, std::string_view("x\0", 2));
        return ZQ_FALSE;
    };
    // The host hands out blocks A and C and then answers false. All three texts come back empty,
    // and both blocks are still released.
    const ViewRowTexts row = GetViewRowTexts(9, 16);
    EXPECT_EQ(row.offsetText, "");
    EXPECT_EQ(row.hexText, "");
    EXPECT_EQ(row.charText, u"");
    // TearDown checks that the two blocks went back all the same.
}

TEST_F(HostStreams, RulerIsRowMinusOneAndGivesBackBlockC) {
    host.getViewRowTexts = [](std::int32_t, std::int64_t position, void** a, void** b, void** c, std::int32_t* lenA,
                              std::int32_t* lenB, std::int32_t* lenC) {
        EXPECT_EQ(position, -1);
        *lenA = HandOut(a, "00 01 02");
        *lenB = HandOut(b, "012");
        *lenC = HandOut(c, std::string_view("?\0", 2));
        return ZQ_TRUE;
    };
    // The ruler asks for row -1. Block A becomes the hex ruler and block B the char ruler; block C
    // is unused but still freed, which makes three FreeBuffer calls.
    const ViewRulerTexts ruler = GetViewRulerTexts(9);
    EXPECT_EQ(ruler.hexRuler, "00 01 02");
    EXPECT_EQ(ruler.charRuler, "012");
    EXPECT_EQ(host.CallsTo("FreeBuffer").size(), 3u);
}

TEST_F(HostStreams, CellColoursAreTakenWhateverTheAnswer) {
    host.getViewCellColors = [](std::int32_t, std::int64_t, std::int64_t, ZqBool, std::int32_t* foreground,
                                std::int32_t* background) {
        *foreground = 0x0000FF;
        *background = -5;  // a system colour
        return ZQ_FALSE;
    };
    // The colours are copied out even though the host answers false. The char-column flag travels
    // as -1 for true and 0 for false, and 2^31 goes as 2147483648, past the 32-bit signed range.
    for (bool isCharColumn : {false, true}) {
        host.calls.clear();
        std::int32_t foreground = 1, background = 1;
        GetViewCellColors(2, Beyond4GiB, std::int64_t{1} << 31, isCharColumn, foreground, background);
        EXPECT_EQ(foreground, 0x0000FF);
        EXPECT_EQ(background, -5);
        EXPECT_EQ(OnlyCallTo("GetViewCellColors"),
                  Args({"2", "4294967301", "2147483648", isCharColumn ? "-1" : "0"}));
    }
}

TEST_F(HostStreams, TextConversion) {
    std::string seen;
    host.convertText = [&seen](const void* text, std::int32_t byteLen, std::int32_t, std::int32_t, void** buf) {
        seen.assign(static_cast<const char*>(text), static_cast<std::size_t>(byteLen));
        return HandOut(buf, "a&lt;b");
    };
    // Empty texts give an empty result without calling the host.
    EXPECT_EQ(ConvertText("", 0), "");
    EXPECT_EQ(ConvertWideText(u"", 0), "");
    EXPECT_TRUE(host.calls.empty()) << "an empty text is not sent";

    EXPECT_EQ(ConvertText("a<b", 0), "a&lt;b");
    // For 8-bit text the host gets the byte length 3 and the flag 0, followed by the mode 0.
    EXPECT_EQ(OnlyCallTo("ConvertText"), Args({"3", "0", "0"}));
    EXPECT_EQ(seen, "a<b");

    host.calls.clear();
    EXPECT_EQ(ConvertWideText(u"a<b", 0), "a&lt;b");
    // The wide text u"a<b" is three UTF-16 units, so it is sent as 6 bytes in UTF-16LE with the
    // flag 1.
    EXPECT_EQ(OnlyCallTo("ConvertText"), Args({"6", "1", "0"})) << "the length in bytes";
    EXPECT_EQ(seen, std::string("a\0<\0b\0", 6));
}

TEST_F(HostStreams, StreamHandleClosesOnceWhateverHappens) {
    // Handles count up from 10, one for each open, so the log shows which object closed which
    // stream.
    host.openStream = [next = 10](std::string_view, std::string_view) mutable { return next++; };
    host.closeStream = [](std::int32_t) { return ZQ_TRUE; };
    auto closed = [this] {
        Args handles;
        for (const auto& call : host.CallsTo("CloseStream")) handles.push_back(call.args[0]);
        return handles;
    };
    {
        StreamHandle first("a.bin", "r");  // 10
        // The move leaves first not open, so only moved will close handle 10.
        StreamHandle moved(std::move(first));
        EXPECT_FALSE(first.IsOpen());
        EXPECT_EQ(moved.Handle(), 10);
        StreamHandle other("b.bin", "r");  // 11
        // Move-assigning into other closes its own stream 11 at once. At scope end, other closes
        // 10, while moved and first hold nothing.
        other = std::move(moved);
        EXPECT_EQ(closed(), Args({"11"})) << "assigning closes what it held";
    }
    EXPECT_EQ(closed(), Args({"11", "10"}));
    {
        StreamHandle explicitly("c.bin", "r");  // 12
        // The first Close succeeds; the second, and the destructor after it, do not reach the host
        // again.
        EXPECT_TRUE(explicitly.Close());
        EXPECT_FALSE(explicitly.Close());
    }
    EXPECT_EQ(closed(), Args({"11", "10", "12"}));

    host.openStream = [](std::string_view, std::string_view) { return 0; };
    { StreamHandle refused("missing.bin", "r"); }
    EXPECT_EQ(closed().size(), 3u) << "a refused open leaves nothing to close";

    // Cut at the NUL, the name would be another file: the host is not asked.
    host.calls.clear();
    // The 20-byte name has a NUL at index 14. OpenStream answers 0 without calling the host.
    EXPECT_EQ(OpenStream(std::string("/tmp/group.txt\0.html", 20), "c"), 0);
    EXPECT_TRUE(host.calls.empty());

    host.openStream = [](std::string_view, std::string_view) { return 20; };
    host.closeStream = [](std::int32_t) -> ZqBool { throw wcl::Exception("cannot close"); };
    // The destructor must not let the host's exception from closing escape.
    EXPECT_NO_THROW({ StreamHandle failing("d.bin", "c"); });
}

TEST_F(HostStreams, AHostWithoutTheServicesAnswersAsForARefusedStream) {
    // With no services wired, each wrapper answers its failure value without calling anything. The
    // colour outputs stay untouched (1 + 2 = 3), and GetVariableInt raises instead of answering.
    HostServices = {};
    EXPECT_EQ(OpenStream("a.bin", "r"), 0);
    EXPECT_FALSE(CloseStream(1));
    EXPECT_EQ(SeekStream(1, 0, SeekFromEnd), 0);
    char buffer[1];
    EXPECT_EQ(ReadStream(1, buffer, 1), 0);
    EXPECT_EQ(WriteStream(1, "x", 1), 0);
    EXPECT_EQ(GetStreamProperty(1, "FileName"), "");
    EXPECT_EQ(GetStreamIntProperty(1, "Size"), -1);
    EXPECT_FALSE(SetStreamIntProperty(1, "ClipBoard", 1));
    EXPECT_EQ(GetEditorProperty("FileName", ""), "");
    EXPECT_EQ(GetViewRowTexts(1, 0).hexText, "");
    std::int32_t foreground = 1, background = 2;
    GetViewCellColors(1, 0, 0, false, foreground, background);
    EXPECT_EQ(foreground + background, 3);
    EXPECT_EQ(ConvertText("a", 0), "");
    EXPECT_THROW(GetVariableInt(1), wcl::EVariantError);
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(ScriptVariables, ReadAndWritten) {
    host.getVariableType = [](std::int32_t varId, std::uint8_t* kind) {
        *kind = varId == 1 ? 1 : 2;
        return ZQ_TRUE;
    };
    host.getVariableText = [](std::int32_t, void** buf) { return HandOut(buf, "/data/a.bin"); };
    host.getVariableInt = [](std::int32_t, std::int64_t* value) {
        *value = -(std::int64_t{1} << 40);
        return ZQ_TRUE;
    };
    host.setVariableText = [](std::int32_t, std::string_view) { return ZQ_TRUE; };
    host.setVariableInt = [](std::int32_t, std::int64_t) { return ZQ_TRUE; };

    // The scripted type is 1 for variable 1 and 2 for any other.
    EXPECT_EQ(GetVariableType(1), 1);
    EXPECT_EQ(GetVariableType(2), 2);
    EXPECT_EQ(GetVariableText(1), "/data/a.bin");
    EXPECT_EQ(GetVariableInt(2), -(std::int64_t{1} << 40));
    SetVariableText(1, "d41d8cd98f00b204e9800998ecf8427e");
    // The host receives the id, the text and "32", which matches the text's length.
    EXPECT_EQ(OnlyCallTo("SetVariableText"), Args({"1", "d41d8cd98f00b204e9800998ecf8427e", "32"}));
    SetVariableInt(2, Beyond4GiB);
    EXPECT_EQ(OnlyCallTo("SetVariableInt"), Args({"2", "4294967301"})) << "all 64 bits are sent";
}

TEST_F(ScriptVariables, EveryHostFailureRaises) {
    // The fake host answers every variable service with failure unless told otherwise.
    const std::pair<const char*, std::function<void()>> routines[] = {
        {"GetVariableType", [] { GetVariableType(1); }},
        {"GetVariableText", [] { GetVariableText(1); }},
        {"GetVariableInt", [] { GetVariableInt(1); }},
        {"SetVariableText", [] { SetVariableText(1, "x"); }},
        {"SetVariableInt", [] { SetVariableInt(1, 1); }},
    };
    // The host answers -1 but leaves a block. The wrapper still raises, and TearDown confirms the
    // block was freed.
    host.getVariableText = [](std::int32_t, void** buf) {
        *buf = FakeHost::NewBlock("stale");  // failed, yet left a block
        return -1;
    };
    // All five wrappers raise EVariantError with the same message when the host fails.
    for (const auto& [name, routine] : routines) {
        try {
            routine();
            ADD_FAILURE() << name << " did not raise";
        } catch (const wcl::EVariantError& e) {
            EXPECT_STREQ(e.what(), "Invalid variant type conversion") << name;
        }
    }
}
