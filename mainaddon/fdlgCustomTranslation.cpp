/*
 * Runs the dialog that edits the custom translation table, and wires that table to the host's menu
 * and settings. The dialog's Table holds both halves, From at offset 0 and To at offset 256, but
 * the single hex editor shows only the half of the current tab. StoreEditorToTable and
 * LoadTableToEditor move the bytes between the two, and every tab switch, save, inversion and
 * close must store the editor first so that typed edits are not lost. EditCustomTable copies
 * CustomCharTable in and copies it back only on OK, after which CustomTableCommand hands it to the
 * host. At load the table comes from the settings and is pushed to the host; before a save it is
 * pulled back from the host.
 */
#include "fdlgCustomTranslation.h"

#include <algorithm>
#include <array>

#include <hostapi/HostMenus.h>
#include <hostapi/HostSettings.h>
#include <hostapi/HostUi.h>
#include <hostapi/Plugin.h>
#include <wcl/Bitmap.h>
#include <wcl/ClassBuilder.h>
#include <wcl/Dialogs.h>
#include <wcl/Exception.h>
#include <wcl/SysUtils.h>

#include "Features.h"
#include "uCustomTableFile.h"
#include "uHostCommands.h"

namespace mainaddon {

namespace {

// The menu item is inserted after this anchor with miAfter, and the same anchor and position are
// needed again to remove it.
constexpr std::string_view kAnchor = "OptionsEditorSettings";
constexpr std::string_view kSettingName = "Custom Translation";
constexpr std::string_view kSection = "Custom Translation";
// Where the host itself kept the table before the library took it over.
constexpr std::string_view kLegacySection = "\\fmZamtQuorl1Main";
constexpr std::string_view kTableExt = "tbl";
// Entries per half of the table: the editor always holds exactly this many bytes, and index i of a
// half maps byte i.
constexpr std::int64_t kTableSize = 256;

// The images of btnLoad, btnSave and btnAuto, in ImageIndex order.
constexpr std::array<std::string_view, 3> kButtonImages = {"TABLE_LOAD", "TABLE_SAVE", "TABLE_AUTO"};

}  // namespace

// ---- the dialog

const wcl::TClassInfo& TdlgCustomTranslation::StaticClassInfo() {
    using D = TdlgCustomTranslation;
    // Registers each event handler under its own name so that handlers can be looked up by that
    // name; a handler left out here cannot be bound.
    static const wcl::TClassInfo info(
        wcl::TClassDef<D>("TdlgCustomTranslation", TKZQForm::StaticClassInfo())
            .Method<&D::FormCreate>("FormCreate")
            .Method<&D::FormClose>("FormClose")
            .Method<&D::TabControl1Changing>("TabControl1Changing")
            .Method<&D::TabControl1Change>("TabControl1Change")
            .Method<&D::KXHexEditor1Change>("KXHexEditor1Change")
            .Method<&D::KXHexEditor1SelectionChanged>("KXHexEditor1SelectionChanged")
            .Method<&D::btnLoadClick>("btnLoadClick")
            .Method<&D::btnSaveClick>("btnSaveClick")
            .Method<&D::btnAutoClick>("btnAutoClick")
            .Method<&D::btnResetClick>("btnResetClick")
            .Method<&D::Macintoshtable1Click>("Macintoshtable1Click")
            .Method<&D::EBCDICCP38table1Click>("EBCDICCP38table1Click")
            .Method<&D::OEMcharsettable1Click>("OEMcharsettable1Click"));
    return info;
}
WCL_CLASS_INFO_OF(TdlgCustomTranslation)

TdlgCustomTranslation::TdlgCustomTranslation(wcl::TComponent* owner) : TKZQForm(owner) {
    // The layout names the editor by its class.
    kxcontrol::RegisterHexEditorClasses();
    // Builds the dialog's controls from the layout stored in this module; Loaded then binds the
    // fields below.
    CreateFromLayout(*hostapi::ThisModule());
}

// Binds each field to the layout component of the same name, after the base class has finished
// loading; a wrong name or type here fails at creation, not at first use.
void TdlgCustomTranslation::Loaded() {
    TKZQForm::Loaded();
    ToolBar1 = &LayoutComponent<wcl::TToolBar>("ToolBar1");
    btnLoad = &LayoutComponent<wcl::TToolButton>("btnLoad");
    btnSave = &LayoutComponent<wcl::TToolButton>("btnSave");
    btnAuto = &LayoutComponent<wcl::TToolButton>("btnAuto");
    btnReset = &LayoutComponent<wcl::TToolButton>("btnReset");
    ToolButton4 = &LayoutComponent<wcl::TToolButton>("ToolButton4");
    TabControl1 = &LayoutComponent<wcl::TTabControl>("TabControl1");
    KXHexEditor1 = &LayoutComponent<kxcontrol::TKXHexEditor>("KXHexEditor1");
    pnPos = &LayoutComponent<wcl::TPanel>("pnPos");
    btnHelp = &LayoutComponent<wcl::TBitBtn>("btnHelp");
    btnOK = &LayoutComponent<wcl::TBitBtn>("btnOK");
    btnCancel = &LayoutComponent<wcl::TBitBtn>("btnCancel");
    PopupMenu1 = &LayoutComponent<wcl::TPopupMenu>("PopupMenu1");
    ImageList1 = &LayoutComponent<wcl::TImageListComponent>("ImageList1");
}

// Makes the tab strip as tall as the control's client area. The button images are added only when
// the list is still empty, so it never holds them twice.
void TdlgCustomTranslation::FormCreate(wcl::TObject*) {
    TabControl1->SetTabHeight(TabControl1->ClientHeight());
    if (ImageList1->Count() == 0) {
        for (std::string_view name : kButtonImages) {
            wcl::TBitmap image;
            image.LoadFromResourceName(hostapi::ThisModule(), name);
            // The pictures stand on magenta, which the list leaves out.
            ImageList1->List().AddMasked(image, wcl::clFuchsia);
        }
    }
}

// Any tab index other than 1 counts as the From table, so the offset used elsewhere is always 0 or
// 256.
int TdlgCustomTranslation::CurrentTab() const { return TabControl1->TabIndex() == 1 ? 1 : 0; }

void TdlgCustomTranslation::StoreEditorToTable(int tab) {
    // Copies the editor's 256 bytes into the half at offset 0 for tab 0, or offset 256 for tab 1.
    KXHexEditor1->ReadBuffer(Table.data() + (tab == 1 ? 256 : 0), 0, kTableSize);
}

void TdlgCustomTranslation::LoadTableToEditor(int tab) {
    // Resets the data size first so that the write fills exactly one 256-byte half whatever the
    // editor held before.
    KXHexEditor1->SetDataSize(kTableSize);
    const std::uint8_t* shown = Table.data() + (tab == 1 ? 256 : 0);
    KXHexEditor1->WriteBuffer(shown, 0, kTableSize);
    // The mark shows entries that differ from the identity: if entry 0x41 holds 0x61 it is marked,
    // and if it holds 0x41 the mark is cleared.
    for (std::int64_t i = 0; i < kTableSize; ++i) KXHexEditor1->SetChanged(i, shown[i] != i);
    KXHexEditor1->Invalidate();
    // The entry under the caret may be another now, though the caret stayed.
    ShowPosition();
}

// Replaces both halves at once; only the half of the current tab is redrawn, and the other half
// shows when its tab is chosen.
void TdlgCustomTranslation::TakeTable(const TCharTable& table) {
    Table = table;
    LoadTableToEditor(CurrentTab());
}

// Writes the caret's index and the byte there in hex. For caret 0x41 on byte 0x61 this gives
// "41:61".
void TdlgCustomTranslation::ShowPosition() {
    std::int64_t position = KXHexEditor1->GetCurrentPosition();
    // After ClampToData has adjusted the position, anything still outside 0..size-1 (for example
    // an empty editor) blanks the panel instead of reading a byte.
    KXHexEditor1->ClampToData(position);
    if (position < 0 || position >= KXHexEditor1->GetDataSize()) {
        pnPos->SetCaption("");
        return;
    }
    pnPos->SetCaption(
        wcl::Format("%.2X:%.2X", {static_cast<int>(position), static_cast<int>(KXHexEditor1->GetByte(position))}));
}

// Stores the editor's half so that Table holds the last edits when EditCustomTable copies it on
// OK.
void TdlgCustomTranslation::FormClose(wcl::TObject*, wcl::TCloseAction&) { StoreEditorToTable(CurrentTab()); }

// Saves the table being left before the editor is reloaded in TabControl1Change; the switch is
// never refused.
void TdlgCustomTranslation::TabControl1Changing(wcl::TObject*, bool& allowChange) {
    StoreEditorToTable(CurrentTab());
    allowChange = true;
}

// Reloading the editor can move the caret, so its position and whether it was in the character
// column are kept and restored. The same index then shows the matching entry of the other half.
void TdlgCustomTranslation::TabControl1Change(wcl::TObject*) {
    const std::int64_t position = KXHexEditor1->GetCurrentPosition();
    const bool inCharField = KXHexEditor1->GetInCharField();
    LoadTableToEditor(CurrentTab());
    KXHexEditor1->SeekPosition(position, 0);
    KXHexEditor1->SetInCharField(inCharField);
}

// Keeps the changed mark of a single entry current while typing, using the same rule as
// LoadTableToEditor: an entry is marked when it differs from its own index.
void TdlgCustomTranslation::KXHexEditor1Change(wcl::TObject*) {
    // Called during an edit, before the caret moves on: the caret is on the entry just typed.
    std::int64_t position = KXHexEditor1->GetCurrentPosition();
    KXHexEditor1->ClampToData(position);
    if (position >= 0 && position < KXHexEditor1->GetDataSize())
        KXHexEditor1->SetChanged(position, KXHexEditor1->GetByte(position) != position);
}

// Follows the caret, so pnPos always describes the entry under it.
void TdlgCustomTranslation::KXHexEditor1SelectionChanged(wcl::TObject*) { ShowPosition(); }

// Fills every entry i with i % 256, so both halves become the identity. Entry 300, for example,
// gets 44, which is entry 44 of the To half.
void TdlgCustomTranslation::btnResetClick(wcl::TObject*) {
    TCharTable identity{};
    for (std::size_t i = 0; i < identity.size(); ++i) identity[i] = static_cast<std::uint8_t>(i % 256);
    TakeTable(identity);
}

// Each preset replaces both halves and keeps the current tab.
void TdlgCustomTranslation::Macintoshtable1Click(wcl::TObject*) { TakeTable(kxcontrol::MacCharTable); }

void TdlgCustomTranslation::EBCDICCP38table1Click(wcl::TObject*) { TakeTable(kxcontrol::EbcdicCharTable); }

void TdlgCustomTranslation::OEMcharsettable1Click(wcl::TObject*) { TakeTable(OemCharTable()); }

// Rebuilds the other half as the inverse of the shown one. The shown half must be a permutation:
// each of the 256 values must occur exactly once.
void TdlgCustomTranslation::btnAutoClick(wcl::TObject*) {
    const int tab = CurrentTab();
    // The shown half is stored first, so the check reads the user's latest edits; those edits stay
    // in Table even when the check throws.
    StoreEditorToTable(tab);
    const std::size_t shownAt = tab == 1 ? 256 : 0, otherAt = tab == 1 ? 0 : 256;
    std::array<int, 256> count{};
    for (std::size_t j = 0; j < 256; ++j) ++count[Table[shownAt + j]];
    // A table that cannot be inverted is the user's to put right in the open
    // dialog: told as an input error, not as a failure of the run.
    for (unsigned v = 0; v < 256; ++v) {
        // A value that no entry holds cannot be inverted; its number is reported and the editor is
        // left as it is.
        if (count[v] == 0)
            throw wcl::EInputError(wcl::Format(hostapi::ResourceString("sTableByteUnused"), {static_cast<int>(v)}));
        // A value held by several entries is marked in the editor, and the marks replace the usual
        // differs-from-identity marks until the next load or edit. The throw then stops at the
        // first such value.
        if (count[v] > 1) {
            for (std::int64_t j = 0; j < kTableSize; ++j)
                KXHexEditor1->SetChanged(j, KXHexEditor1->GetByte(j) == v);
            KXHexEditor1->Invalidate();
            throw wcl::EInputError(wcl::Format(hostapi::ResourceString("sTableByteRepeated"), {static_cast<int>(v)}));
        }
    }
    // Writes the inverse: if From[0x41] is 0x61, then To[0x61] becomes 0x41. Each of the 256
    // other-half entries is written exactly once because the shown half is a permutation.
    for (std::size_t j = 0; j < 256; ++j) Table[otherAt + Table[shownAt + j]] = static_cast<std::uint8_t>(j);
}

// A cancelled file dialog returns before anything changes.
void TdlgCustomTranslation::btnLoadClick(wcl::TObject*) {
    std::string fileName;
    if (!hostapi::AskOpenFileName(hostapi::ResourceString("sOpenTableTitle"), hostapi::ResourceString("sTableFilter"),
                                  fileName))
        return;
    // Read whole before anything is taken: a file that cannot be read leaves both tables as they were.
    TakeTable(LoadCharTableFile(fileName));
}

// A cancelled file dialog returns before anything changes; otherwise the shown half is stored
// first so that the file gets the current edits in both halves.
void TdlgCustomTranslation::btnSaveClick(wcl::TObject*) {
    std::string fileName;
    if (!hostapi::AskSaveFileName(hostapi::ResourceString("sSaveTableTitle"), hostapi::ResourceString("sTableFilter"),
                                  kTableExt, fileName))
        return;
    StoreEditorToTable(CurrentTab());
    SaveCharTableFile(fileName, Table);
}

// ---- the command and the feature's hooks

bool EditCustomTable() {
    // The guard is made right after creation, before any step that could throw.
    auto* dialog = wcl::Create<TdlgCustomTranslation>(*wcl::Application);
    DialogGuard guard(*dialog);
    dialog->Table = CustomCharTable;
    // The dialog always opens on the From half, so it must load tab 0 to match.
    dialog->LoadTableToEditor(0);
    // Any result other than mrOk leaves CustomCharTable untouched.
    if (dialog->ShowModal() != wcl::mrOk) return false;
    CustomCharTable = dialog->Table;
    return true;
}

ZqBool CustomTableCommand(const TEditorState*, std::int32_t id) {
    // Other command ids and a cancelled dialog both report ZQ_FALSE, and in those cases nothing is
    // pushed to the host.
    if (id != kCustomTableItemId || !EditCustomTable()) return ZQ_FALSE;
    PushCustomTable();
    return ZQ_TRUE;
}

// Adds the menu entry after kAnchor, with CustomTableCommand as its handler.
bool CustomTableInit() {
    return hostapi::AddMenuItem(kCustomTableItemId, kAnchor, miAfter, hostapi::ResourceString("sCustomTableCaption"),
                                hostapi::ResourceString("sCustomTableHint"), "FileOptionsCustomCharacterTable",
                                "CUSTOM_TABLE", nullptr, &CustomTableCommand, false);
}

bool CustomTableDone() { return hostapi::RemoveMenuItem(kCustomTableItemId, kAnchor, miAfter); }

// Falls back to the legacy section only when the current one is empty. A value whose length
// differs from the table's size is ignored and still counts as success, so an absent setting keeps
// the built-in table.
bool CustomTableLoadConfig() {
    std::string value = hostapi::ReadSettingData(kSettingName, kSection);
    if (value.empty()) value = hostapi::ReadSettingData(kSettingName, kLegacySection);
    if (value.size() != CustomCharTable.size()) return true;
    // The setting's bytes become the table exactly, with the From half first and the To half
    // second.
    std::copy(value.begin(), value.end(), CustomCharTable.begin());
    // Only a failure to hand the table to the host is reported as false.
    try {
        PushCustomTable();
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// Takes the host's table back first so the setting stores what is in use; a failed pull or an
// exception returns false and writes nothing.
bool CustomTableSaveConfig() {
    try {
        if (!PullCustomTable()) return false;
        // The table is written as its raw bytes, in the same layout that CustomTableLoadConfig
        // copies back.
        hostapi::WriteSettingData(
            kSettingName,
            std::string_view(reinterpret_cast<const char*>(CustomCharTable.data()), CustomCharTable.size()), kSection);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace mainaddon
