// VIEW_KEYS types into a document's view as a keyboard does: a modifier is
// a key of its own, going down before the key it modifies and up after it.

#include <gtest/gtest.h>

#include <KXHexEditor.h>
#include <wcl/Exception.h>
#include <wcl/FontMetrics.h>
#include <wcl/Forms.h>
#include <wcl/Messages.h>

#include "Documents.h"
#include "Views.h"

using namespace zqhost;

namespace {

class ViewKeys : public ::testing::Test {
  protected:
    void SetUp() override {
        previous_ = wcl::SetFontMetrics(std::make_shared<wcl::TFixedFontMetrics>());
        window = wcl::MakeComponent<wcl::TForm>();
        window->SetClientWidth(760);
        window->SetClientHeight(400);
        wcl::ResetKeyboardState();
    }
    void TearDown() override {
        window.reset();
        wcl::SetFontMetrics(previous_);
    }
    std::unique_ptr<Document> Make(std::int64_t size) {
        auto document = Document::New("doc", *window);
        const std::string bytes(static_cast<std::size_t>(size), 'x');
        document->Write(0, bytes.data(), size);
        document->View().SetChanged(0, false);
        return document;
    }

    wcl::TComponentPtr<wcl::TForm> window;

  private:
    std::shared_ptr<wcl::TFontMetrics> previous_;
};

}  // namespace

TEST_F(ViewKeys, ShiftSelectsInBothFieldsAndBothModes) {
    struct Case {
        const char* keys;  // after the caret is set on 20 (second row of 16 bytes)
        std::int64_t selStart;
        // Typing over, the selection holds the caret's byte; inserting, the
        // caret stands between bytes and the selection ends before it.
        std::int64_t overwriteCount, insertCount;
    };
    // The same selections whichever field the caret is in.
    const Case cases[] = {
        {"{Shift+Right}", 20, 2, 1},
        {"{Shift+Right}{Shift+Right}{Shift+Right}", 20, 4, 3},
        {"{Shift+Left}{Shift+Left}", 18, 3, 2},
        {"{Shift+End}", 20, 12, 11},
        {"{Shift+Home}", 16, 5, 4},
        {"{Shift+Down}", 20, 17, 16},
        {"{Ctrl+Shift+End}", 20, 20, 20},
        {"{Shift+Ctrl+Home}", 0, 21, 20},
        // Shift held over several keys, as one hand holds it.
        {"{Shift+Right}{Shift+End}", 20, 12, 11},
        // A modifier alone presses and lets go of that key; it selects nothing.
        {"{Shift}", 20, 0, 0},
        {"{Ctrl}{Alt}{Shift}{Ctrl+Shift}", 20, 0, 0},
    };
    for (const bool charField : {false, true})
        for (const bool insert : {false, true})
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.keys) +
                             (charField ? " in the character field" : " in the hex field") +
                             (insert ? ", inserting" : ", overwriting"));
                auto document = Make(40);
                kxcontrol::TKXHexEditor& view = document->View();
                if (insert) SendViewKeys(view, "{Ins}");
                ASSERT_EQ(view.InsertMode(), insert);
                if (charField) SendViewKeys(view, "{Tab}");
                document->SetCursorPos(20);
                ASSERT_EQ(view.GetInCharField(), charField);
                SendViewKeys(view, c.keys);
                EXPECT_EQ(document->SelStart(), c.selStart);
                EXPECT_EQ(document->SelCount(), insert ? c.insertCount : c.overwriteCount);
                EXPECT_EQ(view.GetInCharField(), charField);
                // Every key is let go at the end.
                for (int key : {wcl::VK_SHIFT, wcl::VK_CONTROL, wcl::VK_MENU})
                    EXPECT_GE(wcl::GetKeyState(key), 0) << key;
                // A key without Shift moves the caret alone again.
                SendViewKeys(view, "{Left}");
                EXPECT_EQ(document->SelCount(), 0);
            }
}

TEST_F(ViewKeys, TypingReplacesWhatShiftSelectedWhenInserting) {
    auto document = Make(8);
    kxcontrol::TKXHexEditor& view = document->View();
    // Two nibbles to the right is the next byte; Shift selects two from there.
    SendViewKeys(view, "{Ins}{Right}{Right}{Shift+Right}{Shift+Right}");
    ASSERT_EQ(document->SelStart(), 1);
    ASSERT_EQ(document->SelCount(), 2);
    SendViewKeys(view, "a");
    EXPECT_EQ(document->Size(), 7);
    std::uint8_t byte = 0;
    document->Read(1, &byte, 1);
    EXPECT_EQ(byte, 0xA0);
}

// A byte removed at the caret takes the change marks of the later bytes
// down with those bytes: a mark stays on the byte that was overwritten.
TEST_F(ViewKeys, RemovingAByteMovesTheMarksOfTheLaterBytes) {
    auto document = Make(10);
    kxcontrol::TKXHexEditor& view = document->View();
    document->SetCursorPos(6);
    SendViewKeys(view, "41");  // overwrites byte 6, which gets a mark
    ASSERT_TRUE(view.IsChanged(6));
    document->SetCursorPos(2);
    SendViewKeys(view, "{Ctrl+Del}");
    ASSERT_EQ(document->Size(), 9);
    std::uint8_t byte = 0;
    document->Read(5, &byte, 1);
    EXPECT_EQ(byte, 0x41);
    EXPECT_TRUE(view.IsChanged(5));
    EXPECT_FALSE(view.IsChanged(6));
}

TEST_F(ViewKeys, KeyTextsThatNameNoKeyOrAKeyTwiceAreRefused) {
    auto document = Make(8);
    const std::pair<const char*, const char*> cases[] = {
        {"{Shift+}", "unknown key \"Shift+\""},
        {"{Win+A}", "unknown modifier \"Win\""},
        {"{Shift+Shift}", "Shift"},
        {"{Ctrl+Shift+Ctrl+End}", "Ctrl"},
        {"{Right", "lacks its \"}\""},
        {"{F13}", "unknown key \"F13\""},
        {"ab{}", "\"{}\" names no key"},
    };
    for (const auto& [keys, said] : cases) {
        try {
            SendViewKeys(document->View(), keys);
            ADD_FAILURE() << keys << " was taken";
        } catch (const wcl::Exception& e) {
            EXPECT_NE(std::string(e.what()).find(said), std::string::npos) << keys << ": " << e.what();
        }
        EXPECT_GE(wcl::GetKeyState(wcl::VK_SHIFT), 0) << keys;
    }
    EXPECT_EQ(document->CursorPos(), 0);
}
