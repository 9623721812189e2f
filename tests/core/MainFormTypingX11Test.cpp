// Names typed on the display's keyboard with a German and then a French
// layout chosen on the display (as a user's desktop chooses it while the
// program runs): umlauts, Shift and AltGr symbols and a dead key go into the
// preferences list's Name cell and the backup page's Name box as typed, and
// a reader of its own finds them in "prefer.dbf" and "backup.dbf" in the
// tables' code page after the close.
#include "CoreTestSupport.h"
#include "OutsideTool.h"
#include "controls/JvImageButton.h"
#include "controls/JvTransparentButton.h"
#include "controls/pager/AdvOfficePager.h"
#include "core/MainForm.h"
#include "core/ProgramDirectory.h"
#include "core/ProgramTables.h"
#include "core/SavedCopyView.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/os/CodePage.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/ExtCtrls.h"
#include "storage/memtable/MemTable.h"
#include "ui/editframework/cxEditViewInfo.h"
#include "ui/editors/cxBlobEdit.h"
#include "ui/editors/cxDBEdit.h"
#include "ui/foundation/cxPageControl.h"
#include "ui/grid/cxGridDBTableView.h"
#include "ui/grid/cxGridEditingController.h"
#include "ui/grid/cxGridSite.h"
#include "ui/grid/cxGridTableController.h"
#include "ui/grid/cxGridTableDataCellViewInfo.h"
#include "ui/grid/cxGridTableRows.h"
#include "ui/grid/cxGridTableViewInfo.h"
#include "ui/grid/cxNavigatorButton.h"
#include "ui/grid/cxNavigatorControlButtons.h"
#include "ui/grid/cxNavigatorViewInfo.h"
// Xlib last: its macros would clash with the framework's names.
#include "MainFormX11Support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr unsigned WithShift = 1, WithAltGr = 2, WithCtrl = 4;
struct TStroke {
    KeySym Key;
    unsigned Mods = 0;
};

// Presses and releases each key through XTest, with its modifiers held, into
// Wnd, which gets the display's focus first: each key is looked up on the
// layout the display has now.
bool TypeStrokes(HWND Wnd, const std::vector<TStroke>& Strokes) {
    if (!TypeKeys(Wnd, {})) return false;
    Display* D = XOpenDisplay(std::getenv("DISPLAY"));
    if (!D) return false;
    const KeyCode Shift = XKeysymToKeycode(D, XK_Shift_L), AltGr = XKeysymToKeycode(D, XK_ISO_Level3_Shift),
                  Ctrl = XKeysymToKeycode(D, XK_Control_L);
    bool Ok = true;
    for (const TStroke& S : Strokes) {
        const KeyCode K = XKeysymToKeycode(D, S.Key);
        Ok = Ok && K != 0;
        const std::pair<unsigned, KeyCode> Mods[] = {
            {WithCtrl, Ctrl}, {WithShift, Shift}, {WithAltGr, AltGr}};
        for (const auto& [Bit, Code] : Mods)
            if (S.Mods & Bit) XTestFakeKeyEvent(D, Code, True, CurrentTime);
        XTestFakeKeyEvent(D, K, True, CurrentTime);
        XTestFakeKeyEvent(D, K, False, CurrentTime);
        for (const auto& [Bit, Code] : Mods)
            if (S.Mods & Bit) XTestFakeKeyEvent(D, Code, False, CurrentTime);
    }
    XSync(D, False);
    XCloseDisplay(D);
    return Ok;
}

bool ChooseLayout(const char* Layout, std::string& Log) {
    const char* Display = std::getenv("DISPLAY");
    return RunCommand(std::string("/usr/bin/setxkbmap -display '") + (Display ? Display : "") + "' " + Layout,
                      Log) == 0;
}

// Text in the ANSI code page, as the program holds it.
AnsiString InCodePage(const std::u16string& Text) {
    std::string Bytes(Text.size() * 2 + 1, '\0');
    const int N =
        WideCharToMultiByte(GetACP(), WC_NO_BEST_FIT_CHARS, Text.data(), static_cast<int>(Text.size()),
                            Bytes.data(), static_cast<int>(Bytes.size()), "?", nullptr);
    Bytes.resize(N > 0 ? static_cast<std::size_t>(N) : 0);
    return Bytes;
}

std::string Hex(const std::string& Utf8) {
    static const char Digits[] = "0123456789abcdef";
    std::string H;
    for (unsigned char C : Utf8) {
        H.push_back(Digits[C >> 4]);
        H.push_back(Digits[C & 15]);
    }
    return H;
}

// The reader: the field of every record of a table, raw and decoded by the
// table's own code page (its language driver); exits 0 when one record
// holds the text (UTF-8, in hex) as that code page's bytes.
const char Reader[] = R"(import sys, dbfread
path, field, want = sys.argv[1], sys.argv[2], bytes.fromhex(sys.argv[3]).decode("utf-8")
table = dbfread.DBF(path, raw=True, load=True, lowernames=True)
print("code page", table.encoding)
found = False
for record in table.records:
    raw = record[field].rstrip(b" ")
    print(raw.hex(), raw.decode(table.encoding))
    found = found or raw == want.encode(table.encoding)
sys.exit(0 if found else 1)
)";

bool TypeWhereFocused(const std::vector<TStroke>& Strokes);

class MainFormTypingX11Test : public TMainFormX11Test {
protected:
    TPoint At(TControl* Control, int X, int Y) const {
        return Form->ScreenToClient(Control->ClientToScreen(TPoint{X, Y}));
    }
    bool ClickOn(TControl* Control) const {
        const TPoint P = At(Control, Control->GetWidth() / 2, Control->GetHeight() / 2);
        return PointerOnDisplay(Form->GetHandle(), P.X, P.Y, 1);
    }
    bool ShowPage(TControl* Button, TcxTabSheet* Page) {
        return ClickOn(Button) && Pump([&] { return Form->pcMain->GetActivePage() == Page; });
    }
    template <class T> T* Named(const char* Name) const {
        return dynamic_cast<T*>(Form->FindComponent(Name));
    }
    static bool CellOf(TcxGridDBTableView* View, int Row, int Column, TRect& Cell) {
        TcxGridRowsViewInfo* Rows = View->GetViewInfo()->GetRowsViewInfo();
        if (Rows->GetCount() <= Row) return false;
        Cell = static_cast<TcxGridDataRowViewInfo*>(Rows->GetItem(Row))->GetCellViewInfo(Column)->Bounds();
        return true;
    }
    static bool NavigatorButtonBounds(TcxGridDBTableView* View, Integer Button, TRect& Bounds) {
        TcxNavigatorViewInfo* Bar = View->GetViewInfo()->GetNavigatorViewInfo();
        const Integer I =
            Bar != nullptr ? Bar->IndexOfButton(View->GetNavigatorButtons()->GetButton(Button)) : -1;
        if (I < 0) return false;
        Bounds = Bar->GetItem(I).Bounds;
        return Bounds.Width() > 0 && Bounds.Height() > 0;
    }
    // The preferences page, its values saved once: the list of copies shows
    // one row, whose Name cell is NameCell.
    bool ListOneSavedCopy(TRect& NameCell) {
        TProgramTables* T = Form->GetTables();
        TcxGridDBTableView* View = Form->PreferencesCopies->GetView();
        return ShowPage(Form->JvTransparentButton1, Form->tsPreferences) &&
               ClickOn(Named<TControl>("btnpreferencesSave")) &&
               Pump([&] { return T->T0am->GetRecordCount() == 1; }) &&
               Pump([&] { return CellOf(View, 0, 1, NameCell); });
    }
    static bool ButtonHeld() { return (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0; }
    // A click on the middle of an editor's drop-down arrow.
    bool ClickArrow(TcxCustomEdit* E) const {
        const TRect B = E->GetViewInfo()->GetButton(0)->Bounds;
        const TPoint A = At(E, (B.Left + B.Right) / 2, (B.Top + B.Bottom) / 2);
        return PointerOnDisplay(Form->GetHandle(), A.X, A.Y, 1);
    }
    // A click on the Name cell of a list's first row (an editor that opens
    // there goes again), then Right: the Description cell has the focus,
    // taken from the keyboard.
    bool FocusTheDescriptionFromItsName(TcxGridDBTableView* View, const TRect& NameCell) {
        TcxGridTableController* Controller = View->GetController();
        const TPoint P = At(View->GetSite(), NameCell.Left + 4, (NameCell.Top + NameCell.Bottom) / 2);
        if (!PointerOnDisplay(Form->GetHandle(), P.X, P.Y, 1) ||
            !Pump([&] { return Controller->GetFocusedItem() == View->GetColumn(1); }))
            return false;
        if (Controller->IsEditing() && !TypeWhereFocused({{XK_Escape}})) return false;
        return Pump([&] { return !Controller->IsEditing(); }) && TypeWhereFocused({{XK_Right}}) &&
               Pump([&] { return Controller->GetFocusedItem() == View->GetColumn(2); });
    }
    // The reader's verdict on a table's field; its output in Output.
    bool Stored(const char* Table, const char* Field, const std::string& Utf8, std::string& Output) {
        const std::string Script = Dir.OS() + "/read_names.py";
        std::ofstream(Script) << Reader;
        return RunCommand("/usr/bin/python3 '" + Script + "' '" + Dir.OS() + "/" + Table + "' " + Field +
                              " " + Hex(Utf8),
                          Output) == 0;
    }

    TCoreTempDir Dir;
    TProgramDirectoryScope Scope{Dir.Path()};
};

TEST_F(MainFormTypingX11Test, NamesTypedWithGermanAndFrenchLayoutsAreStoredAsTyped) {
    if (::access("/usr/bin/setxkbmap", X_OK) != 0) OUTSIDE_TOOL_MISSING() << "no setxkbmap";
    {
        std::string Log;
        if (RunCommand("/usr/bin/python3 -c 'import dbfread'", Log) != 0) OUTSIDE_TOOL_MISSING() << Log;
    }
    ASSERT_NO_FATAL_FAILURE(StartIn(Dir.OS()));
    std::string Log;
    ScopeGuard Back([&] { ChooseLayout("us", Log); });

    // German: the preferences list's Name cell.
    ASSERT_TRUE(ChooseLayout("de", Log)) << Log;
    const std::u16string Preferences = u"Müller /(@é";
    const std::vector<TStroke> German = {{XK_m, WithShift},
                                         {XK_udiaeresis},
                                         {XK_l},
                                         {XK_l},
                                         {XK_e},
                                         {XK_r},
                                         {XK_space},
                                         {XK_7, WithShift},
                                         {XK_8, WithShift},
                                         {XK_q, WithAltGr},
                                         {XK_dead_acute},
                                         {XK_e},
                                         {XK_Return}};
    TProgramTables* T = Form->GetTables();
    TcxGridDBTableView* View = Form->PreferencesCopies->GetView();
    TcxGridTableController* Controller = View->GetController();
    TRect Cell;
    ASSERT_TRUE(ListOneSavedCopy(Cell));
    TPoint P = At(View->GetSite(), Cell.Left + 4, (Cell.Top + Cell.Bottom) / 2);
    ASSERT_TRUE(PointerOnDisplay(Form->GetHandle(), P.X, P.Y, 1));
    ASSERT_TRUE(Pump([&] { return Controller->GetFocusedItem() == View->GetColumn(1); }));
    ASSERT_TRUE(TypeKeys(View->GetSite()->GetHandle(), {XK_Escape, XK_Return}));
    ASSERT_TRUE(Pump([&] { return Controller->IsEditing(); }));
    TcxCustomEdit* Edit = Controller->GetEditingController()->GetEdit();
    ASSERT_NE(nullptr, Edit);
    ASSERT_TRUE(Pump([&] { return IsOnDisplay(Edit->GetHandle()); }));
    ASSERT_TRUE(TypeStrokes(Edit->GetHandle(), German));
    EXPECT_TRUE(Pump([&] { return !Controller->IsEditing(); }));
    EXPECT_EQ(InCodePage(Preferences), T->T0am->FieldByName("ID")->GetAsString());
    TRect Post;
    ASSERT_TRUE(Pump([&] { return NavigatorButtonBounds(View, NBDI_POST, Post); }));
    P = At(View->GetSite(), (Post.Left + Post.Right) / 2, (Post.Top + Post.Bottom) / 2);
    ASSERT_TRUE(PointerOnDisplay(Form->GetHandle(), P.X, P.Y, 1));
    EXPECT_TRUE(Pump([&] { return T->T0am->GetState() == dsBrowse; }));

    // French, chosen while the program runs: the backup page's Name box,
    // its old text selected with Ctrl+A first.
    ASSERT_TRUE(ChooseLayout("fr", Log)) << Log;
    const std::u16string Backup = u"Zoë Björk";
    const std::vector<TStroke> French = {{XK_a, WithCtrl},
                                         {XK_z, WithShift},
                                         {XK_o},
                                         {XK_dead_diaeresis, WithShift},
                                         {XK_e},
                                         {XK_space},
                                         {XK_b, WithShift},
                                         {XK_j},
                                         {XK_dead_diaeresis, WithShift},
                                         {XK_o},
                                         {XK_r},
                                         {XK_k}};
    Form->btnBSaveAsNew->Click();
    ASSERT_TRUE(ShowPage(Form->JvTransparentButton5, Form->tsBackup));
    TAdvOfficePager* Pager = Form->AdvOfficePager1;
    const TRect Tab = Pager->GetTabRect(0);
    P = At(Pager, (Tab.Left + Tab.Right) / 2, (Tab.Top + Tab.Bottom) / 2);
    ASSERT_TRUE(PointerOnDisplay(Form->GetHandle(), P.X, P.Y, 1));
    ASSERT_TRUE(Pump([&] { return Pager->GetActivePageIndex() == 0; }));
    auto* Name = Named<TcxDBTextEdit>("edQUserName");
    ASSERT_NE(nullptr, Name);
    ASSERT_TRUE(Pump([&] { return Name->GetShowing() && Name->HandleAllocated(); }));
    ASSERT_TRUE(ClickOn(Name));
    ASSERT_TRUE(Pump([&] {
        const HWND F = GetFocus();
        return F != nullptr && (F == Name->GetHandle() || IsChild(Name->GetHandle(), F));
    }));
    ASSERT_TRUE(TypeStrokes(GetFocus(), French));
    EXPECT_TRUE(Pump([&] { return Name->GetText() == InCodePage(Backup); })) << Name->GetText();
    ASSERT_TRUE(TypeStrokes(GetFocus(), {{XK_Tab}}));
    // The record's edit is written as a move to another record would.
    TDataSet* B = T->tbBm;
    ASSERT_TRUE(Pump([&] { return B->FieldByName("USERNAME")->GetAsString() == InCodePage(Backup); }))
        << B->FieldByName("USERNAME")->GetAsString();
    if (B->GetState() == dsEdit || B->GetState() == dsInsert) B->Post();

    ASSERT_TRUE(ClickOn(Form->btnExit));
    ASSERT_TRUE(Pump([&] { return Application->GetTerminated(); }));
    std::string Output;
    EXPECT_TRUE(Stored("prefer.dbf", "id", "Müller /(@é", Output)) << Output;
    Output.clear();
    EXPECT_TRUE(Stored("backup.dbf", "username", "Zoë Björk", Output)) << Output;
}

// Keys through XTest, held modifiers first, to whichever window has the
// display's focus now (no focus is given first: the program's own windows
// take the keys as a user's typing reaches them).
bool TypeWhereFocused(const std::vector<TStroke>& Strokes) {
    Display* D = XOpenDisplay(std::getenv("DISPLAY"));
    if (!D) return false;
    const KeyCode Shift = XKeysymToKeycode(D, XK_Shift_L), AltGr = XKeysymToKeycode(D, XK_ISO_Level3_Shift),
                  Ctrl = XKeysymToKeycode(D, XK_Control_L);
    bool Ok = true;
    for (const TStroke& S : Strokes) {
        const KeyCode K = XKeysymToKeycode(D, S.Key);
        Ok = Ok && K != 0;
        const std::pair<unsigned, KeyCode> Mods[] = {
            {WithCtrl, Ctrl}, {WithShift, Shift}, {WithAltGr, AltGr}};
        for (const auto& [Bit, Code] : Mods)
            if (S.Mods & Bit) XTestFakeKeyEvent(D, Code, True, CurrentTime);
        XTestFakeKeyEvent(D, K, True, CurrentTime);
        XTestFakeKeyEvent(D, K, False, CurrentTime);
        for (const auto& [Bit, Code] : Mods)
            if (S.Mods & Bit) XTestFakeKeyEvent(D, Code, False, CurrentTime);
    }
    XSync(D, False);
    XCloseDisplay(D);
    return Ok;
}

// The preferences list's Description is a memo that drops down as its
// editor opens (Enter, as the list's hint says) or as its arrow is clicked:
// what is typed the moment it shows goes into it from the first key on, and
// Ctrl+Enter keeps it.
TEST_F(MainFormTypingX11Test, KeysTypedIntoADescriptionJustDroppedDownAreAllKept) {
    ASSERT_NO_FATAL_FAILURE(StartIn(Dir.OS()));
    TProgramTables* T = Form->GetTables();
    TcxGridDBTableView* View = Form->PreferencesCopies->GetView();
    TcxGridTableController* Controller = View->GetController();
    TRect Cell;
    ASSERT_TRUE(ListOneSavedCopy(Cell));
    // The popup runs a loop of its own: the typing starts as it shows,
    // unless the popup is to be put away first.
    bool Typed = false, MemoFocused = false, PutAway = false;
    auto* Props = static_cast<TcxBlobEditProperties*>(View->GetColumn(2)->GetProperties());
    Props->OnPopup = [&](TObject* Sender) {
        if (PutAway) {
            PutAway = false;
            TypeWhereFocused({{XK_Escape}});
            return;
        }
        auto* Blob = dynamic_cast<TcxCustomBlobEdit*>(Sender);
        auto* Memo = Blob ? dynamic_cast<TcxPopupMemo*>(Blob->GetPopupEditor()) : nullptr;
        MemoFocused = Memo && Memo->GetInnerMemo()->Focused();
        Typed = TypeWhereFocused({{XK_a}, {XK_b}, {XK_Return, WithCtrl}});
    };
    ScopeGuard Unhook([Props] { Props->OnPopup = nullptr; });
    const struct {
        const char* Name;
        bool Arrow;
    } Roads[] = {{"Enter", false}, {"the arrow", true}};
    for (const auto& Road : Roads) {
        SCOPED_TRACE(Road.Name);
        T->T0am->Edit();
        T->T0am->FieldByName("DESCRIPT")->SetAsString("old");
        T->T0am->Post();
        Typed = MemoFocused = false;
        PutAway = Road.Arrow;
        // The Name cell takes the focus (its editor, if one opened, goes
        // again), then the Description cell, from the keyboard.
        ASSERT_TRUE(FocusTheDescriptionFromItsName(View, Cell));
        ASSERT_TRUE(TypeWhereFocused({{XK_Return}}));
        if (Road.Arrow) {
            // The memo dropped down by Enter is put away; the editor stays,
            // showing its arrow.
            TcxCustomEdit* Edit = nullptr;
            ASSERT_TRUE(Pump([&] {
                Edit = Controller->GetEditingController()->GetEdit();
                return !PutAway && Edit != nullptr && Controller->IsEditing() && !Edit->HasPopupWindow() &&
                       Edit->GetViewInfo()->GetButtonCount() > 0;
            }));
            const TRect B = Edit->GetViewInfo()->GetButton(0)->Bounds;
            const TPoint A = At(Edit, (B.Left + B.Right) / 2, (B.Top + B.Bottom) / 2);
            ASSERT_TRUE(PointerOnDisplay(Form->GetHandle(), A.X, A.Y, 1));
        }
        ASSERT_TRUE(Pump([&] { return Typed && T->T0am->FieldByName("DESCRIPT")->GetAsString() == "abold"; }))
            << T->T0am->FieldByName("DESCRIPT")->GetAsString();
        EXPECT_TRUE(MemoFocused);
    }
}

// A user puts the memo dropped down by Enter away (Escape, or its Cancel
// button clicked), clicks the editor's arrow and types once the memo shows
// and the click is over: the release comes in inside the memo's own loop,
// before the keys. Every key goes into the memo, a dead key with the letter
// after it included, and Ctrl+Enter keeps it.
TEST_F(MainFormTypingX11Test, KeysTypedOnceADescriptionDroppedByItsArrowHasSettledAreAllKept) {
    if (::access("/usr/bin/setxkbmap", X_OK) != 0) OUTSIDE_TOOL_MISSING() << "no setxkbmap";
    ASSERT_NO_FATAL_FAILURE(StartIn(Dir.OS()));
    std::string Log;
    ScopeGuard Back([&] { ChooseLayout("us", Log); });
    TProgramTables* T = Form->GetTables();
    TcxGridDBTableView* View = Form->PreferencesCopies->GetView();
    TcxGridTableController* Controller = View->GetController();
    TRect Cell;
    ASSERT_TRUE(ListOneSavedCopy(Cell));
    const auto EditNow = [&] { return Controller->GetEditingController()->GetEdit(); };
    enum TCloser { ByEscape, ByCancel };
    struct TRoad {
        const char* Name;
        const char* Layout;
        TCloser Closer;
        std::vector<TStroke> Strokes;
        std::u16string Value;
    };
    const TRoad Roads[] = {
        {"Escape, then the arrow", "us", ByEscape, {{XK_a}, {XK_b}, {XK_Return, WithCtrl}}, u"abold"},
        {"Cancel clicked, then the arrow; a German dead key first",
         "de",
         ByCancel,
         {{XK_dead_circumflex}, {XK_a}, {XK_b}, {XK_q, WithAltGr}, {XK_Return, WithCtrl}},
         u"\u00e2b@old"},
    };
    // The memo's loop is where the user's clicks and keys are taken while it
    // shows: they are made there when it is idle, as a user makes them after
    // seeing it. Each waits for the memo to show and the button to be up.
    enum TStage { Idle, Close, Type, Over } Stage = Idle;
    const TRoad* Road = nullptr;
    bool Acted = false, MemoFocused = false;
    DWORD StageStart = 0;
    Application->OnIdle = [&](TObject*, bool&) {
        TcxCustomEdit* E = EditNow();
        auto* Blob = dynamic_cast<TcxCustomBlobEdit*>(E);
        if (!Blob || !Blob->HasPopupWindow() || Stage == Idle || Stage == Over) return;
        // A memo that never takes what is made here is put away, so the
        // test ends rather than waits in its loop.
        if (GetTickCount() - StageStart > 10000) {
            Stage = Over;
            Blob->SetDroppedDown(false);
            return;
        }
        if (Acted || ButtonHeld()) return;
        Acted = true;
        if (Stage == Close) {
            if (Road->Closer == ByEscape) {
                TypeWhereFocused({{XK_Escape}});
                return;
            }
            TControl* Cancel = reinterpret_cast<TControl*>(Blob->GetCancelButton());
            PointerOnDisplay(Cancel->GetParent()->GetHandle(), Cancel->GetLeft() + Cancel->GetWidth() / 2,
                             Cancel->GetTop() + Cancel->GetHeight() / 2, 1);
            return;
        }
        auto* Memo = dynamic_cast<TcxPopupMemo*>(Blob->GetPopupEditor());
        MemoFocused = Memo && Memo->GetInnerMemo()->Focused();
        TypeWhereFocused(Road->Strokes);
    };
    ScopeGuard Unhook([] { Application->OnIdle = nullptr; });
    for (const TRoad& R : Roads) {
        SCOPED_TRACE(R.Name);
        Road = &R;
        ASSERT_TRUE(ChooseLayout(R.Layout, Log)) << Log;
        T->T0am->Edit();
        T->T0am->FieldByName("DESCRIPT")->SetAsString("old");
        T->T0am->Post();
        // The Name cell takes the focus (its editor, if one opened, goes
        // again), then the Description cell, from the keyboard; Enter drops
        // its memo down.
        ASSERT_TRUE(FocusTheDescriptionFromItsName(View, Cell));
        Stage = Close;
        Acted = MemoFocused = false;
        StageStart = GetTickCount();
        ASSERT_TRUE(TypeWhereFocused({{XK_Return}}));
        // Put away, the memo leaves its editor open, showing the arrow.
        TcxCustomEdit* Edit = nullptr;
        ASSERT_TRUE(Pump([&] {
            Edit = EditNow();
            return Acted && Edit != nullptr && Controller->IsEditing() && !Edit->HasPopupWindow() &&
                   !ButtonHeld() && Edit->GetViewInfo()->GetButtonCount() > 0;
        }));
        ASSERT_EQ(Stage, Close);
        EXPECT_EQ(AnsiString("old"), T->T0am->FieldByName("DESCRIPT")->GetAsString());
        Stage = Type;
        Acted = false;
        StageStart = GetTickCount();
        ASSERT_TRUE(ClickArrow(Edit));
        ASSERT_TRUE(Pump([&] {
            return Acted && !Edit->HasPopupWindow() && T->T0am->FieldByName("DESCRIPT")->GetAsString() != "old";
        })) << T->T0am->FieldByName("DESCRIPT")->GetAsString();
        ASSERT_EQ(Stage, Type);
        Stage = Idle;
        EXPECT_TRUE(MemoFocused);
        EXPECT_EQ(InCodePage(R.Value), T->T0am->FieldByName("DESCRIPT")->GetAsString());
    }
}

// A user types into the Description memo dropped down by Enter, then clicks
// the editor's arrow while the memo shows: the memo is put away keeping what
// was typed (closed neither by OK nor by Cancel) and does not drop down
// again. The arrow clicked once more drops it down, and the first key typed
// then goes into it.
TEST_F(MainFormTypingX11Test, TheArrowClickedWhileADescriptionShowsPutsItAwayAndTheNextOpensIt) {
    ASSERT_NO_FATAL_FAILURE(StartIn(Dir.OS()));
    TProgramTables* T = Form->GetTables();
    TcxGridDBTableView* View = Form->PreferencesCopies->GetView();
    TcxGridTableController* Controller = View->GetController();
    TRect Cell;
    ASSERT_TRUE(ListOneSavedCopy(Cell));
    const auto EditNow = [&] { return Controller->GetEditingController()->GetEdit(); };
    const auto Description = [&] { return T->T0am->FieldByName("DESCRIPT")->GetAsString(); };
    int Shown = 0;
    auto* Props = static_cast<TcxBlobEditProperties*>(View->GetColumn(2)->GetProperties());
    Props->OnPopup = [&](TObject*) { ++Shown; };
    ScopeGuard UnhookPopup([Props] { Props->OnPopup = nullptr; });
    // The memo's loop is where the user's keys and clicks are taken while it
    // shows: each is made there when it is idle and the button is up, as a
    // user makes it after seeing the memo.
    enum TStage { Idle, TypeFirst, ClickArrowNow, Clicked, TypeAgain, Over } Stage = Idle;
    bool MemoFocused = false;
    DWORD StageStart = 0;
    Application->OnIdle = [&](TObject*, bool&) {
        auto* Blob = dynamic_cast<TcxCustomBlobEdit*>(EditNow());
        if (!Blob || !Blob->HasPopupWindow() || Stage == Idle || Stage == Over) return;
        auto* Memo = dynamic_cast<TcxPopupMemo*>(Blob->GetPopupEditor());
        // A memo that shows when it should not, or never takes what is made
        // here, is put away, so the test ends rather than waits in its loop.
        if (Stage == Clicked || GetTickCount() - StageStart > 10000) {
            Blob->SetDroppedDown(false);
            return;
        }
        if (ButtonHeld()) return;
        switch (Stage) {
        case TypeFirst:
            Stage = ClickArrowNow;
            TypeWhereFocused({{XK_a}});
            return;
        case ClickArrowNow:
            // Once the key is in the memo.
            if (!Memo || Memo->GetText() != "aold") return;
            Stage = Clicked;
            ClickArrow(Blob);
            return;
        case TypeAgain:
            Stage = Over;
            MemoFocused = Memo && Memo->GetInnerMemo()->Focused();
            TypeWhereFocused({{XK_b}, {XK_Return, WithCtrl}});
            return;
        default:
            return;
        }
    };
    ScopeGuard UnhookIdle([] { Application->OnIdle = nullptr; });
    T->T0am->Edit();
    T->T0am->FieldByName("DESCRIPT")->SetAsString("old");
    T->T0am->Post();
    // The Name cell takes the focus (its editor, if one opened, goes again),
    // then the Description cell, from the keyboard; Enter drops its memo
    // down.
    ASSERT_TRUE(FocusTheDescriptionFromItsName(View, Cell));
    Stage = TypeFirst;
    StageStart = GetTickCount();
    ASSERT_TRUE(TypeWhereFocused({{XK_Return}}));
    // The click on the arrow put the memo away and what was typed is posted.
    TcxCustomEdit* Edit = nullptr;
    ASSERT_TRUE(Pump([&] {
        Edit = EditNow();
        return Stage == Clicked && Edit != nullptr && !Edit->HasPopupWindow() && !ButtonHeld() &&
               Description() == "aold";
    })) << Description();
    EXPECT_EQ(Shown, 1) << "the click did not drop the memo down again";
    ASSERT_TRUE(Controller->IsEditing());
    Stage = TypeAgain;
    StageStart = GetTickCount();
    ASSERT_TRUE(ClickArrow(Edit));
    ASSERT_TRUE(Pump([&] { return Stage == Over && !Edit->HasPopupWindow() && Description() != "aold"; }))
        << Description();
    EXPECT_EQ(Shown, 2);
    EXPECT_TRUE(MemoFocused);
    EXPECT_EQ(AnsiString("baold"), Description());
}

// With a Russian layout chosen on the display and a code page that lacks
// its letters (1252, as the program was started): a name typed into the
// backup page's Nick Name box goes in as one "?" a letter, whole, with the
// space and the digit typed after it; the notice at the foot of the window
// tells it without a box, taking neither the focus nor a key, and its OK,
// clicked, puts it away.
TEST_F(MainFormTypingX11Test, LettersTheCodePageLacksAreToldWithoutTakingTheKeysTypedNext) {
    if (::access("/usr/bin/setxkbmap", X_OK) != 0) OUTSIDE_TOOL_MISSING() << "no setxkbmap";
    // A box would be answered at once and recorded here.
    TToldBoxes Told;
    ASSERT_NO_FATAL_FAILURE(StartIn(Dir.OS()));
    ASSERT_EQ(1252u, GetACP());
    std::string Log;
    ScopeGuard Back([&] { ChooseLayout("us", Log); });
    ASSERT_TRUE(ChooseLayout("ru", Log)) << Log;
    Form->btnBSaveAsNew->Click();
    ASSERT_TRUE(ShowPage(Form->JvTransparentButton5, Form->tsBackup));
    TAdvOfficePager* Pager = Form->AdvOfficePager1;
    const TRect Tab = Pager->GetTabRect(0);
    const TPoint P = At(Pager, (Tab.Left + Tab.Right) / 2, (Tab.Top + Tab.Bottom) / 2);
    ASSERT_TRUE(PointerOnDisplay(Form->GetHandle(), P.X, P.Y, 1));
    ASSERT_TRUE(Pump([&] { return Pager->GetActivePageIndex() == 0; }));
    auto* Nick = Named<TcxDBTextEdit>("edQUserNick");
    ASSERT_NE(nullptr, Nick);
    ASSERT_TRUE(Pump([&] { return Nick->GetShowing() && Nick->HandleAllocated(); }));
    ASSERT_TRUE(ClickOn(Nick));
    const auto InNick = [&] {
        const HWND F = GetFocus();
        return F != nullptr && (F == Nick->GetHandle() || IsChild(Nick->GetHandle(), F));
    };
    ASSERT_TRUE(Pump(InNick));
    const std::vector<TStroke> Privet = {{XK_Cyrillic_pe, WithShift},
                                         {XK_Cyrillic_er},
                                         {XK_Cyrillic_i},
                                         {XK_Cyrillic_ve},
                                         {XK_Cyrillic_ie},
                                         {XK_Cyrillic_te},
                                         {XK_space},
                                         {XK_1}};
    ASSERT_TRUE(TypeStrokes(GetFocus(), Privet));
    EXPECT_TRUE(Pump([&] { return Nick->GetText() == "?????? 1"; })) << Nick->GetText();
    EXPECT_TRUE(Pump([&] { return !Form->GetNoticeText().empty(); }));
    EXPECT_NE(AnsiString::npos, Form->GetNoticeText().find("cannot be typed")) << Form->GetNoticeText();
    EXPECT_TRUE(Told.Texts.empty()) << Told.Texts.front();
    EXPECT_TRUE(InNick());
    ASSERT_TRUE(ClickOn(Form->GetNoticeOk()));
    EXPECT_TRUE(Pump([&] { return !Form->GetNotice()->GetVisible(); }));
    EXPECT_TRUE(InNick());
    ASSERT_TRUE(ClickOn(Form->btnExit));
    ASSERT_TRUE(Pump([&] { return Application->GetTerminated(); }));
}

} // namespace

