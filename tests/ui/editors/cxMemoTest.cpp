// The memo: its first line in a cell, the text flags and margins it paints
// with, pastes cut at MaxLength, line breaks of a replacement, Enter in a
// cell by WantReturns, Ctrl+A, and its own scroll bars laid over the inner
// memo's native ones and following them.
#include "ui/editors/cxMemo.h"

#include "ControlTestSupport.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/TypInfo.h"
#include "platform/rtl/Unicode.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/StdCtrlsMessages.h"
#include "platform/win/Windows.h"
#include "ui/editframework/cxEditRegisteredProperties.h"
#include "platform/db/DataSource.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/FieldTypes.h"
#include "storage/memtable/MemTable.h"
#include "ui/editors/cxDBEdit.h"
#include "ui/foundation/cxControlScrollBar.h"
#include "ui/foundation/cxRegisteredClasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Checks the memo both as a standalone control and as an in-place cell editor. Make builds one,
// gives it a parent, lets pending messages run and stores the window of its inner memo in Inner;
// tests then send native messages to that window and compare the inner text with the edit value,
// which have to agree. OwnerKeys collects the keys that reach the editor's OnKeyDown. The helpers
// act on Edit and Inner, so a test that switches to another memo, or changes one so that its
// window may be replaced, has to update them first.
struct MemoTest : TControlTest {
    TcxMemo* Edit = nullptr;
    HWND Inner = nullptr;
    std::vector<Word> OwnerKeys;

    void SetUp() override {
        TControlTest::SetUp();
        Edit = Make(false);
    }
    // An in-place editor comes from CreateInplace, while a plain one needs AfterConstruction
    // called by hand after new. Each call overwrites Inner but leaves Edit alone, so the caller
    // assigns Edit when the helpers should act on the new memo.
    TcxMemo* Make(bool Inplace) {
        TcxMemo* E = Inplace ? TcxCustomEdit::CreateInplace<TcxMemo>(Form) : new TcxMemo(Form);
        if (!Inplace) E->AfterConstruction();
        E->SetParent(Form);
        E->SetBounds(10, 10, 185, 89);
        E->OnKeyDown = [this](TObject*, Word& Key, TShiftState) { OwnerKeys.push_back(Key); };
        Pump();
        Inner = E->GetInnerMemo()->GetHandle();
        return E;
    }
    TcxCustomMemoProperties* Props() { return Edit->GetProperties(); }
    // Sets the value from outside, as a program would, which must not count as a user change.
    void SetText(const AnsiString& S) {
        Edit->SetEditValue(Variant(S));
        Pump();
    }
    AnsiString MemoText() { return Edit->GetInnerMemo()->GetText(); }
    // The messages go straight to the window, so no message loop turns the key press into a
    // character. Enter therefore sends its own WM_CHAR, a line feed with Ctrl and a carriage
    // return without, as Windows would. WM_KEYDOWN carries no Ctrl state, so the key is pressed
    // before it and released afterwards, or it would stay down for later input.
    void KeyDown(Word K, bool Ctrl) {
        if (Ctrl) {
            TestKey(VK_CONTROL, true);
            Pump();
        }
        SendMessage(Inner, WM_KEYDOWN, K, 0);
        if (K == VK_RETURN) SendMessage(Inner, WM_CHAR, Ctrl ? '\n' : '\r', 0);
        SendMessage(Inner, WM_KEYUP, K, 0);
        if (Ctrl) TestKey(VK_CONTROL, false);
        Pump();
    }
};

TEST(MemoProperties, RegisteredWithItsDescriptionAndDefaults) {
    TcxRegisteredClasses* R = GetRegisteredEditProperties();
    const int I = R->IndexOfClass(TcxMemoProperties::ClassRef());
    ASSERT_GE(I, 0);
    EXPECT_EQ(R->GetDescription(I), "Memo|Represents an edit control that allows editing memo data");
    TcxMemoProperties P;
    EXPECT_EQ(P.GetScrollBars(), ssNone);
    EXPECT_TRUE(P.GetWantReturns());
    EXPECT_FALSE(P.GetWantTabs());
    EXPECT_TRUE(P.GetWordWrap());
    EXPECT_FALSE(P.GetAutoSelect());
    EXPECT_EQ(P.GetAlignment()->GetVert(), taTopJustify);
    EXPECT_TRUE(P.IsMultiLine());
    // Assign carries the memo's own four values.
    TcxMemoProperties Q;
    // Each of the four values is set to something other than its default, so one that Assign
    // skipped would show up in Q.
    P.SetScrollBars(ssBoth);
    P.SetWantReturns(false);
    P.SetWantTabs(true);
    P.SetWordWrap(false);
    Q.Assign(&P);
    EXPECT_EQ(Q.GetScrollBars(), ssBoth);
    EXPECT_FALSE(Q.GetWantReturns());
    EXPECT_TRUE(Q.GetWantTabs());
    EXPECT_TRUE(Q.WantsTabs());
    EXPECT_FALSE(Q.GetWordWrap());
}

TEST(MemoProperties, ACellShowsTheFirstLineOfAtMost250Characters) {
    const std::string Long300(300, 'x');
    const struct {
        const char* Name;
        std::string Value;
        std::string Shown;
    } Cases[] = {
        {"CR LF", "first\r\nsecond", "first"},
        {"lone LF", "first\nsecond", "first"},
        {"lone CR", "first\rsecond", "first"},
        {"300 characters", Long300, std::string(250, 'x')},
        {"break after 250", std::string(260, 'y') + "\r\nz", std::string(250, 'y')},
        {"one line", "short", "short"},
        {"starts with a break", "\r\nsecond", ""},
    };
    // One properties object serves all rows, as the display text depends only on the value and the
    // flag passed.
    TcxMemoProperties P;
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        WideString Shown, Full;
        // With false the text ends at the first CR or LF or after 250 characters, whichever comes
        // first. So 260 characters before a break give 250, and a value that starts with a break
        // gives an empty text.
        P.GetDisplayText(Variant(AnsiString(C.Value)), Shown, false);
        EXPECT_EQ(WideToAnsi(Shown), C.Shown);
        P.GetDisplayText(Variant(AnsiString(C.Value)), Full, true);
        EXPECT_EQ(WideToAnsi(Full), C.Value) << "the full text is not cut";
    }
}

TEST_F(MemoTest, TextFlagsAndMarginsFollowWrapBarsAndAlignment) {
    // Every row has 0x40 and 0x4000. The pair 0x100 and 0x20000 joins them only when WordWrap is
    // on and there is no horizontal bar, which ssBoth includes. Centring adds 1 and right
    // alignment adds 2. Right alignment also moves one pixel of margin from the left side to the
    // right, so the two still add up to 2.
    const struct {
        bool WordWrap;
        TScrollStyle Bars;
        TAlignment Align;
        int Flags;
        TRect Margins;
    } Cases[] = {
        {true, ssNone, taLeftJustify, 0x40 | 0x4000 | 0x100 | 0x20000, {1, 1, 1, 1}},
        {true, ssVertical, taCenter, 0x40 | 0x4000 | 0x100 | 0x20000 | 1, {1, 1, 1, 1}},
        // The horizontal bar wins over WordWrap.
        {true, ssHorizontal, taLeftJustify, 0x40 | 0x4000, {1, 1, 1, 1}},
        {true, ssBoth, taRightJustify, 0x40 | 0x4000 | 2, {0, 1, 2, 1}},
        {false, ssNone, taLeftJustify, 0x40 | 0x4000, {1, 1, 1, 1}},
        {false, ssVertical, taRightJustify, 0x40 | 0x4000 | 2, {0, 1, 2, 1}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.WordWrap << " " << C.Bars << " " << C.Align);
        TcxMemoProperties P;
        P.SetWordWrap(C.WordWrap);
        P.SetScrollBars(C.Bars);
        P.GetAlignment()->SetHorz(C.Align);
        std::unique_ptr<TcxCustomTextEditViewData> D(P.CreateViewData(Edit->GetStyle(), true));
        // Makes sure the flags and margins below come from the memo's own view data and not from
        // that of a plain text edit.
        ASSERT_TRUE(dynamic_cast<TcxCustomMemoViewData*>(D.get()));
        // The view data has an alignment field of its own, set here directly so that the result
        // does not depend on who fills it from the properties.
        D->HorzAlignment = C.Align;
        EXPECT_EQ(D->GetDrawTextFlags(), C.Flags);
        TRect M{};
        D->GetTextMargins(M);
        EXPECT_EQ(M, C.Margins);
    }
}

TEST(MemoProperties, LineFeedCarriageReturnBecomesTwoLineBreaks) {
    // Only LF followed by CR is rewritten, and it becomes two full breaks. In CR LF CR the first
    // two characters are taken as one break, so the LF is not paired with the CR after it and the
    // text stays. LF CR LF CR holds two pairs and gives four breaks.
    const struct {
        const char* In;
        const char* Out;
    } Cases[] = {
        {"a\n\rb", "a\r\n\r\nb"},   {"a\r\nb", "a\r\nb"},     {"a\nb", "a\nb"},
        {"a\rb", "a\rb"},           {"\r\n\r", "\r\n\r"},     {"\n\r\n\r", "\r\n\r\n\r\n\r\n"},
        {"", ""},                   {"end\n", "end\n"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(C.In)));
        EXPECT_EQ(TcxCustomInnerMemo::NormalizeLineBreaks(C.In), C.Out);
    }
}

TEST(MemoProperties, NavigationKeys) {
    for (Word K : {VK_PRIOR, VK_NEXT, VK_END, VK_HOME}) {
        EXPECT_TRUE(TcxCustomMemo::IsMemoNavigationKey(K, false));
        EXPECT_TRUE(TcxCustomMemo::IsMemoNavigationKey(K, true));
    }
    // The arrows count only while the second argument is false; the paging keys, Home and End
    // count either way.
    for (Word K : {VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN}) {
        EXPECT_TRUE(TcxCustomMemo::IsMemoNavigationKey(K, false));
        EXPECT_FALSE(TcxCustomMemo::IsMemoNavigationKey(K, true));
    }
    EXPECT_FALSE(TcxCustomMemo::IsMemoNavigationKey(VK_RETURN, false));
}

TEST_F(MemoTest, ANewMemoIs185By89WithTheInnerMemoInsetByOne) {
    // A fresh memo is needed for the default size, because the fixture's own memo was given the
    // same 185 by 89 explicitly and would prove nothing.
    TcxMemo* Fresh = new TcxMemo(Form);
    Fresh->AfterConstruction();
    EXPECT_EQ(Fresh->GetWidth(), 185);
    EXPECT_EQ(Fresh->GetHeight(), 89);
    EXPECT_FALSE(Fresh->GetAutoSize());
    delete Fresh;
    TRect Expected = Edit->GetViewInfo()->ClientRect;
    // A negative amount shrinks the rectangle, here by one pixel on each side.
    InflateRect(&Expected, -1, -1);
    EXPECT_EQ(Edit->GetInnerMemo()->GetBoundsRect(), Expected);
}

TEST_F(MemoTest, PasteIsCutToMaxLength) {
    const struct {
        const char* Before;
        const char* Clip;
        const char* After;
    } Cases[] = {
        {"12345678", "abcdef", "12345678ab"},
        {"1234567890", "abcdef", "1234567890"},
        {"", "abcdef", "abcdef"},
        {"123", "abcdefghijkl", "123abcdefg"},
    };
    // The room left is 10 minus the text already there: 8 characters leave room for "ab", 10 leave
    // none, and 3 leave room for the seven letters up to g.
    Props()->SetMaxLength(10);
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Before);
        SetText(C.Before);
        Edit->SetFocus();
        Pump();
        // The caret goes to the end with nothing selected, so the paste replaces nothing and the
        // room is not enlarged by a selection.
        Edit->SetSelStart(static_cast<int>(std::string(C.Before).size()));
        Edit->SetSelLength(0);
        Clipboard()->SetAsText(C.Clip);
        SendMessage(Inner, WM_PASTE, 0, 0);
        Pump();
        EXPECT_EQ(MemoText(), C.After);
        EXPECT_EQ(VarToStr(Edit->GetEditValue()), C.After);
    }
}

TEST_F(MemoTest, AReadOnlyMemoCopiesOnCutAndTakesNoPasteOrClear) {
    SetText("keep this");
    Props()->SetReadOnly(true);
    Pump();
    Edit->SetFocus();
    Pump();
    Edit->SetSelStart(0);
    Edit->SetSelLength(4);
    // A different text is put on the clipboard first, so finding "keep" there afterwards proves
    // that the cut wrote it.
    Clipboard()->SetAsText("other");
    SendMessage(Inner, WM_CUT, 0, 0);
    Pump();
    EXPECT_EQ(Clipboard()->GetAsText(), "keep") << "a cut copies";
    EXPECT_EQ(MemoText(), "keep this");
    // Selects the word again, so that a paste or a clear that got through would visibly change the
    // text.
    Edit->SetSelStart(0);
    Edit->SetSelLength(4);
    SendMessage(Inner, WM_PASTE, 0, 0);
    SendMessage(Inner, WM_CLEAR, 0, 0);
    Pump();
    EXPECT_EQ(MemoText(), "keep this");
    EXPECT_EQ(VarToStr(Edit->GetEditValue()), "keep this");
    // The same message works once read-only is lifted: clearing the five characters "keep " leaves
    // "this". The refusal above was therefore due to read-only and not to a message that does
    // nothing.
    Props()->SetReadOnly(false);
    Pump();
    Edit->SetSelStart(0);
    Edit->SetSelLength(5);
    SendMessage(Inner, WM_CLEAR, 0, 0);
    Pump();
    EXPECT_EQ(MemoText(), "this");
    EXPECT_EQ(VarToStr(Edit->GetEditValue()), "this");
}

TEST_F(MemoTest, TheInnerMemoWantsTabUnlessCtrlIsHeld) {
    EXPECT_NE(SendMessage(Inner, WM_GETDLGCODE, 0, 0) & DLGC_WANTTAB, 0);
    TestKey(VK_CONTROL, true);
    Pump();
    // The answer is kept and Ctrl released before the check, so the pressed key does not reach
    // later input.
    const LRESULT WithCtrl = SendMessage(Inner, WM_GETDLGCODE, 0, 0);
    TestKey(VK_CONTROL, false);
    Pump();
    EXPECT_EQ(WithCtrl & DLGC_WANTTAB, 0) << "Ctrl+Tab leaves the memo";
}

TEST_F(MemoTest, AReplacementIsStoredWithItsLineBreaksRewritten) {
    SetText("x");
    Edit->SetSelStart(1);
    // The caret stands after the x, so the text is inserted there and its LF CR becomes two
    // breaks. The edit value has to match as soon as SendMessage returns, since nothing is pumped
    // in between.
    SendMessage(Inner, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("a\n\rb"));
    EXPECT_EQ(MemoText(), "xa\r\n\r\nb");
    EXPECT_EQ(VarToStr(Edit->GetEditValue()), "xa\r\n\r\nb");
}

TEST_F(MemoTest, TypedTextMarksTheMemoModifiedAndOutsideTextDoesNot) {
    SetText("old");
    EXPECT_FALSE(Edit->GetModified());
    Edit->SetFocus();
    Pump();
    // The caret moves on with each character, so a and b land in order before "old".
    Edit->SetSelStart(0);
    for (char C : AnsiString("ab")) {
        SendMessage(Inner, WM_CHAR, static_cast<unsigned char>(C), 0);
        Pump();
    }
    EXPECT_EQ(VarToStr(Edit->GetEditValue()), "abold");
    EXPECT_TRUE(Edit->GetModified());
    EXPECT_TRUE(Edit->GetModifiedAfterEnter());
    SetText("new");
    EXPECT_FALSE(Edit->GetModified()) << "text set from outside is no user change";
}

TEST_F(MemoTest, TheBoundMemoPostsTypedTextOnLeaving) {
    TkbmMemTable Table;
    Table.GetFieldDefs()->Add("NOTES", ftMemo);
    Table.Open();
    // The row is posted with "old" before the memo is bound, so the memo starts from a stored
    // value and its later write is the only change.
    Table.Append();
    Table.FieldByName("NOTES")->SetAsString("old");
    Table.Post();
    TDataSource Source;
    Source.SetDataSet(&Table);
    TcxDBMemo* M = new TcxDBMemo(Form);
    M->AfterConstruction();
    M->SetParent(Form);
    M->SetBounds(200, 10, 185, 89);
    M->GetDataBinding()->SetDataSource(&Source);
    M->GetDataBinding()->SetDataField("NOTES");
    Pump();
    M->SetFocus();
    Pump();
    M->SetSelStart(0);
    SendMessage(M->GetInnerMemo()->GetHandle(), WM_CHAR, 'x', 0);
    Pump();
    // Moving the focus to the fixture's memo is what leaves M, and leaving writes the text to the
    // field.
    Edit->SetFocus();
    Pump();
    EXPECT_EQ(Table.FieldByName("NOTES")->GetAsString(), "xold");
    // M goes before Source and Table, which are locals it is bound to; left to the form, it would
    // outlive them.
    delete M;
}

TEST_F(MemoTest, EnterInACellByWantReturns) {
    // A line break goes in unless WantReturns and Ctrl are both off. The owner sees the key
    // exactly when the two are equal: both on, or both off.
    const struct {
        bool WantReturns, Ctrl;
        bool LineInserted, OwnerSeesKey;
    } Cases[] = {
        {true, false, true, false},
        // The grid sees Ctrl+Enter (and ends editing); the character a
        // multi-line edit always takes.
        {true, true, true, true},
        {false, true, true, false},
        {false, false, false, true},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << "WantReturns " << C.WantReturns << " Ctrl " << C.Ctrl);
        TcxMemo* Cell = Make(true);
        // Points Props, SetText and MemoText at the cell; Make has already moved Inner to it.
        Edit = Cell;
        Props()->SetWantReturns(C.WantReturns);
        SetText("ab");
        Cell->SetFocus();
        Pump();
        Cell->SetSelStart(2);
        OwnerKeys.clear();
        KeyDown(VK_RETURN, C.Ctrl);
        // The text "ab" has no break of its own, so a line feed found here can only come from the
        // Enter key.
        EXPECT_EQ(MemoText().find('\n') != AnsiString::npos, C.LineInserted) << MemoText();
        EXPECT_EQ(std::count(OwnerKeys.begin(), OwnerKeys.end(), VK_RETURN) > 0, C.OwnerSeesKey);
        delete Cell;
        Pump();
    }
}

TEST_F(MemoTest, CtrlASelectsAllOnlyWithLines) {
    SetText("one\r\ntwo");
    Edit->SetFocus();
    Pump();
    Edit->SetSelStart(0);
    Word Key = 'A';
    // The shift state is passed in directly, so Ctrl need not be pressed. Key goes by reference,
    // and a handler that uses it sets it to 0.
    Edit->DoEditKeyDown(Key, TShiftState{ssCtrl});
    EXPECT_EQ(Key, 0) << "consumed";
    EXPECT_EQ(Edit->GetSelLength(), static_cast<int>(MemoText().size()));
    SetText("");
    Key = 'A';
    Edit->DoEditKeyDown(Key, TShiftState{ssCtrl});
    EXPECT_EQ(Key, 'A') << "an empty memo lets the key go on";
}

TEST_F(MemoTest, TheBarsLieOverTheNativeOnesAndFollowThem) {
    Props()->SetScrollBars(ssBoth);
    Props()->SetWordWrap(false);
    Pump();
    // Read again because a change of scroll bars may give the inner memo a new window, and the
    // handle kept by Make would then be stale.
    Inner = Edit->GetInnerMemo()->GetHandle();
    AnsiString Text;
    // Forty lines, too wide and too many for 185 by 89 without wrapping, so both native bars have
    // something to scroll.
    for (int I = 0; I < 40; ++I) Text += "line " + IntToStr(I) + " with some more text to be wide\r\n";
    SetText(Text);
    Pump();
    for (int Kind = 0; Kind < 2; ++Kind) {
        SCOPED_TRACE(Kind == 0 ? "horizontal" : "vertical");
        TcxControlScrollBar* Bar = Kind == 0 ? Edit->GetHScrollBar() : Edit->GetVScrollBar();
        ASSERT_TRUE(Bar);
        SCROLLBARINFO Info{};
        Info.cbSize = sizeof Info;
        ASSERT_TRUE(GetScrollBarInfo(Inner, Kind == 0 ? OBJID_HSCROLL : OBJID_VSCROLL, &Info));
        // The first state entry describes the bar as a whole; an invisible native bar would give
        // no position to compare with.
        ASSERT_FALSE(Info.rgstate[0] & STATE_SYSTEM_INVISIBLE);
        TRect Native = Info.rcScrollBar;
        const TPoint TopLeft = Edit->ScreenToClient(Native.TopLeft());
        // The native rectangle is in screen coordinates. Shifting it by the difference between its
        // converted and its original corner brings it into the editor's coordinates and keeps its
        // size.
        OffsetRect(&Native, TopLeft.X - Native.Left, TopLeft.Y - Native.Top);
        EXPECT_TRUE(Bar->GetVisible());
        EXPECT_EQ(Bar->GetBoundsRect(), Native);
    }
    {
        // Samples the middle column of the bar, one pixel per row. The bounds are relative to the
        // editor, which stands at 10, 10 on the form, hence the two added tens. More than half of
        // the rows must differ from the window colour, so a bar hidden behind the memo would fail.
        const TRect B = Edit->GetVScrollBar()->GetBoundsRect();
        int NotWindow = 0;
        for (int Y = B.Top; Y < B.Bottom; ++Y)
            NotWindow += TestWindowPixel(Form->GetHandle(), 10 + (B.Left + B.Right) / 2, 10 + Y) != ColorToRGB(clWindow);
        EXPECT_GT(NotWindow, RectHeight(B) / 2) << "the editor's bar is painted over the memo";
    }
    // The memo scrolls by itself: EN_VSCROLL brings the editor's bar along.
    SendMessage(Inner, EM_LINESCROLL, 0, 7);
    Pump();
    EXPECT_EQ(GetScrollPos(Inner, SB_VERT), 7);
    EXPECT_EQ(Edit->GetVScrollBar()->GetPosition(), 7);
    // The editor's bar scrolls the memo by lines.
    Integer Pos = 0;
    // Pos is passed in as 0 but comes back as 8: a line step starts from where the memo stands, at
    // 7, and only reports through Pos.
    Edit->Scroll(sbVertical, scLineDown, Pos);
    EXPECT_EQ(Pos, 8);
    EXPECT_EQ(Edit->GetVScrollBar()->GetPosition(), 8);
    Edit->Scroll(sbVertical, scLineUp, Pos);
    EXPECT_EQ(Pos, 7);
    Pos = 0;
    Edit->Scroll(sbVertical, scTop, Pos);
    EXPECT_EQ(Pos, 0);
    EXPECT_EQ(Edit->GetVScrollBar()->GetPosition(), 0);
}

// The bars are placed while the form that holds the memo is being shown:
// they must still get their windows.
TEST_F(MemoTest, TheBarsShowWhenTheFormShowsLater) {
    TForm* Later = new TForm(Application);
    Later->AfterConstruction();
    Later->SetBounds(120, 120, 300, 200);
    TcxMemo* M = new TcxMemo(Later);
    M->AfterConstruction();
    M->SetParent(Later);
    M->SetBounds(10, 10, 185, 89);
    // The bars and the text are set before the form is shown, so the bars are wanted when nothing
    // can be visible yet.
    M->GetProperties()->SetScrollBars(ssBoth);
    M->GetProperties()->SetWordWrap(false);
    AnsiString Text;
    for (int I = 0; I < 30; ++I) Text += "a line long enough to need the horizontal bar of the memo\r\n";
    M->SetEditValue(Variant(Text));
    Later->Show();
    Pump();
    for (TcxControlScrollBar* Bar : {M->GetHScrollBar(), M->GetVScrollBar()}) {
        ASSERT_TRUE(Bar);
        EXPECT_TRUE(Bar->GetVisible());
        // Asked before GetHandle, which in the VCL creates a missing window on demand and would
        // hide the failure.
        ASSERT_TRUE(Bar->HandleAllocated()) << "a visible bar without a window";
        EXPECT_TRUE(IsWindowVisible(Bar->GetHandle()));
    }
    // The form owns the memo, so both go together.
    delete Later;
}

TEST_F(MemoTest, TheBoundMemoWritesItsValueToBlobFieldsAndItsTextToOthers) {
    TkbmMemTable Table;
    Table.GetFieldDefs()->Add("NOTES", ftMemo);
    Table.GetFieldDefs()->Add("NAME", ftString, 40);
    Table.Open();
    TDataSource Source;
    Source.SetDataSet(&Table);
    TcxDBMemo* M = new TcxDBMemo(Form);
    M->AfterConstruction();
    M->GetDataBinding()->SetDataSource(&Source);
    // A memo field gives source 0, the value, and a string field gives 1, the text. The table has
    // no rows, so the answer depends on the kind of field and not on its data.
    const struct {
        const char* Field;
        int Source;
    } Cases[] = {{"NOTES", 0}, {"NAME", 1}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Field);
        // The same memo is bound to one field after the other, so the source must follow the
        // current field and not the first one.
        M->GetDataBinding()->SetDataField(C.Field);
        EXPECT_EQ(M->GetProperties()->GetEditValueSource(false), C.Source);
    }
    EXPECT_EQ(Props()->GetEditValueSource(false), 1) << "unbound: the text";
    delete M;
}

TEST_F(MemoTest, TheBoundMemoPublishesItsBindingAndNeitherPublishesAutoSize) {
    TcxDBMemo* M = new TcxDBMemo(Form);
    M->AfterConstruction();
    // GetPropInfo finds published properties only and gives null for other names. A missing
    // AutoSize therefore says nothing about the getter, which still exists and is called in
    // another test.
    EXPECT_TRUE(GetPropInfo(M, "DataBinding"));
    EXPECT_FALSE(GetPropInfo(M, "Lines"));
    EXPECT_TRUE(GetPropInfo(M, "Align"));
    EXPECT_TRUE(GetPropInfo(Edit, "Lines"));
    EXPECT_TRUE(GetPropInfo(M, "Properties"));
    EXPECT_FALSE(GetPropInfo(M, "AutoSize"));
    EXPECT_FALSE(GetPropInfo(Edit, "AutoSize"));
    EXPECT_FALSE(GetPropInfo(Edit, "Text"));
    delete M;
}

} // namespace
