// The pattern editor end to end on the simulated detector: its grid's range
// and automatic tools with the rejected area, the drawing of its cells, the
// archive list and its buttons, its exchanges with the detector and the
// files, the three openers of the main window with the modal run played by
// the test and what each writes back, its size in "Keldro.ini" across a
// restart, the layout opened from the archive, and its components against
// the design's table.
#include "core/PatternEditor.h"

#include "CoreTestSupport.h"
#include "MainFormPagesSupport.h"
#include "MainFormSession.h"
#include "MainWindowTestSupport.h"
#include "PatternEditorSupport.h"
#include "controls/JvImageButton.h"
#include "controls/JvTransparentButton.h"
#include "core/DetectorFrame.h"
#include "core/EventLog.h"
#include "core/LiveValues.h"
#include "core/NamedCopies.h"
#include "core/PatternFile.h"
#include "core/ProgramDirectory.h"
#include "core/ProgramTables.h"
#include "core/hid/HidTestSupport.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/os/Sound.h"
#include "platform/os/VirtualHid.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/Backend.h"
#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"
#include "storage/memtable/MemTable.h"
#include "ui/editors/cxCheckBox.h"
#include "ui/editors/cxComboBox.h"
#include "ui/editors/cxLabel.h"
#include "ui/foundation/cxPageControl.h"
#include "ui/grid/cxGrid.h"
#include "ui/grid/cxGridDBTableView.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Drives the editor form against a live main form and a scripted detector, then compares patterns,
// archive fields, captions, sounds, stored settings and screen pixels with expected values. Most
// tests open the editor without a modal run through the fixture's Open and step it by clicks and
// sent messages, letting Settled finish the painting before anything is read. Tests of the main
// window's openers arm WhenPatternEditorRuns first, because the opener returns only after the
// editor has closed. The main form's pattern arrays and the archive's current record are shared
// state, so the order of filling, selecting a slot and opening matters.
void ResetWindowSystem();

namespace {

// Fixture holding one editor at a time beside the session's main form. Editor is a plain pointer
// to a form that the main form also owns, so a test that frees it midway sets it back to null;
// otherwise TearDown would free it a second time.
class PatternEditorTest : public TMainFormSessionTest {
protected:
    // The editor goes first, while the main form that owns it and whose tables and link it uses is
    // still there. Only then does the base class's TearDown run.
    void TearDown() override {
        if (Editor != nullptr) Editor->Free();
        Editor = nullptr;
        TMainFormSessionTest::TearDown();
    }
    TfrmMain* F() { return S->Form; }
    // The archive table, with its cursor. The editor's list is bound to the same table, so moving
    // the cursor here with First or Next is the same event for the editor as a user focusing
    // another record.
    TDataSet* Archive() { return F()->GetTables()->tbPm; }
    // An editor made as an opener makes it, shown without a modal run so
    // that the test drives it between its own steps.
    TfrmPattern* Open(const TPatternGrid& Pattern = TPatternGrid()) {
        // Overwrites Editor without looking at it, so a test that opens several editors in a loop
        // has to free the last one first. The test calls AfterConstruction itself, as it also does
        // for a main form made by hand.
        Editor = new TfrmPattern(F());
        Editor->AfterConstruction();
        // The pattern goes in before Show, as with an opener: whatever the archive list does while
        // the window appears must not replace it, and OpeningWithAnArchiveKeepsTheOpenersPattern
        // relies on this order.
        Editor->SetPattern(Pattern);
        Editor->Show();
        Settled();
        return Editor;
    }
    // Lets the effects of a step arrive before they are checked. Several rounds are pumped because
    // handling one message can post another, and the number is fixed so that running timers cannot
    // keep the loop going. Update then paints what is still marked for drawing. It draws no area
    // that nobody invalidated, which the repaint tests depend on.
    void Settled() {
        for (int I = 0; I < 5; ++I)
            Application->ProcessMessages();
        if (Editor != nullptr) Editor->Update();
    }
    // Waits for the detector's exchange to finish. Whatever a reply fills in is compared only
    // after this has returned true.
    bool Done() { return S->Answered(); }
    // Archive records holding the striped patterns of Seeds, in order.
    void FillArchive(std::initializer_list<int> Seeds) {
        // Slot 1 serves as the carrier: each seed's pattern is put there and saved as a new
        // record. Whatever slot 1 held before is lost, so a test that needs a pattern in it sets
        // it after this call.
        for (int Seed : Seeds) {
            Patterns().Slot(1) = StripedPattern(Seed);
            F()->GetCopies()->SavePatternAs(1);
        }
        // Leaves the carrier slot empty, so that later comparisons of the slots do not meet the
        // last seed's pattern in it.
        Patterns().Slot(1).Clear();
    }
    AnsiString RecordPattern() { return Archive()->FieldByName("PATTERN")->GetAsString(); }
    AnsiString Caption(TcxCheckBox* Box) {
        return static_cast<TcxCheckBoxProperties*>(Box->GetProperties())->GetCaption();
    }
    // The point at the middle of grid cell (Col, Row).
    TPoint CellMiddle(Integer Col, Integer Row) {
        // The point is in the grid's client coordinates, as mouse messages need it. For a cell 12
        // pixels wide starting at 24 it is (24 + 36) / 2 = 30, six pixels in and clear of the
        // two-pixel selection outline.
        const TRect R = Editor->gridPattern->CellRect(Col, Row);
        return TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
    }
    // Plays a whole click on the grid's window. The messages are sent, not posted, so the grid has
    // handled each one when the call returns. The button-up belongs to it: without it the grid
    // would still be selecting a range when the next message comes.
    void ClickCell(Integer Col, Integer Row) {
        const TPoint P = CellMiddle(Col, Row);
        const HWND G = Editor->gridPattern->GetHandle();
        SendMessageA(G, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(P.x, P.y));
        SendMessageA(G, WM_LBUTTONUP, 0, MAKELPARAM(P.x, P.y));
        Settled();
    }
    // Sends the key straight to the grid's window, whichever control has the keyboard focus at
    // that moment. The grid then moves its focused cell just as for a typed key.
    void Key(Word VirtualKey) {
        SendMessageA(Editor->gridPattern->GetHandle(), WM_KEYDOWN, VirtualKey, 0);
        SendMessageA(Editor->gridPattern->GetHandle(), WM_KEYUP, VirtualKey, 0);
        Settled();
    }
    // The displayed colour of a point of Control as 0xRRGGBB.
    std::uint32_t PixelOf(TControl* Control, int X, int Y) {
        // Reads one pixel from an image of the whole editor window. The control's point is turned
        // into screen coordinates and then taken relative to the window's corner: with the window
        // at (100, 50) and the point at (130, 90), the pixel is column 30 of row 40, at index 40 *
        // W + 30.
        std::vector<std::uint32_t> Pixels;
        int W = 0, H = 0;
        // The failure value has its top byte set, while a real result is masked to 24 bits. A
        // window that cannot be read, or a point outside it, therefore cannot pass for a colour.
        if (!ReadWindowPixels(Editor->GetHandle(), Pixels, W, H)) return 0xFFFFFFFF;
        RECT R{};
        GetWindowRect(Editor->GetHandle(), &R);
        const TPoint P = Control->ClientToScreen(TPoint{X, Y});
        const int PX = P.x - R.left, PY = P.y - R.top;
        if (PX < 0 || PY < 0 || PX >= W || PY >= H) return 0xFFFFFFFF;
        return Pixels[static_cast<std::size_t>(PY) * W + PX] & 0xFFFFFF;
    }

    // Dir stands before Scope because Scope is built from Dir.Path(), and members are initialised
    // in the order of their declaration. On the way out the order is reversed, so the scope ends
    // before the folder object does.
    TCoreTempDir Dir;
    TProgramDirectoryScope Scope{Dir.Path()};
    // Stands in for the file and message dialogs. It gives back Answer and keeps a record of each
    // question in Asked, which tests use both to check a dialog's settings and to show that none
    // appeared.
    TScriptedDialogs Dialogs;
    TfrmPattern* Editor = nullptr;
};

// Colours as the display shows them (0xRRGGBB).
constexpr std::uint32_t Shown(Integer BGR) {
    // The controls' colour constants hold blue in the high byte and red in the low one, while the
    // pixels read from the screen have it the other way round. Red and blue change places and
    // green stays: 0xF0CAA6 becomes 0xA6CAF0, and the outline's 0x0000FF becomes 0xFF0000.
    return ((BGR & 0xFF) << 16) | (BGR & 0xFF00) | ((BGR >> 16) & 0xFF);
}

// Pattern with cells (C1..C2, R1..R2) set to Value.
TPatternGrid WithBlock(TPatternGrid P, int C1, int R1, int C2, int R2, Integer Value) {
    // Both ends belong to the block, so (1, 1) to (2, 2) sets four cells. P is a copy, which
    // leaves the caller's pattern as it was.
    for (int C = C1; C <= C2; ++C)
        for (int R = R1; R <= R2; ++R)
            P.Set(C, R, Value);
    return P;
}

} // namespace

// The three buttons act on the grid's selection rectangle alone. The area line is checked before
// and after, since it has to be worked out again along with the cells.
TEST_F(PatternEditorTest, RangeButtonsChangeTheSelectionRectangleAndTheArea) {
    TPatternGrid Mixed;
    Mixed.Set(7, 9, 1);
    struct TCase {
        const char* Name;
        TPatternGrid Start;
        TGridRect Selection;
        TJvImgBtn* TfrmPattern::*Button;
        TPatternGrid Expected;
        const char* AreaBefore;
        const char* AreaAfter;
    };
    // The area is the share of the 50 * 35 = 1750 cells that reject. Inverting (7, 9) and (8, 9)
    // turns one cell each way, so one remains rejected: 1 / 1750 = 0.06%. Accepting three cells of
    // a wholly rejected pattern leaves 1747 / 1750 = 99.83%.
    const TCase Cases[] = {
        // Nine cells: 9 / 1750 = 0.51 points.
        {"reject (3,4)-(5,6)", TPatternGrid(), TGridRect{3, 4, 5, 6}, &TfrmPattern::btnReject,
         WithBlock(TPatternGrid(), 3, 4, 5, 6, 1), "Rejected area: 0.00%", "Rejected area: 0.51%"},
        {"invert swaps", Mixed, TGridRect{7, 9, 8, 9}, &TfrmPattern::btnInvert, [] {
             TPatternGrid P;
             P.Set(8, 9, 1);
             return P;
         }(), "Rejected area: 0.06%", "Rejected area: 0.06%"},
        {"accept on all reject", AllRejectPattern(), TGridRect{50, 33, 50, 35}, &TfrmPattern::btnAccept,
         WithBlock(AllRejectPattern(), 50, 33, 50, 35, 0), "Rejected area: 100.00%", "Rejected area: 99.83%"},
    };
    for (const TCase& C : Cases) {
        // Each case works in an editor of its own, so neither the selection nor the pattern
        // carries over from the case before.
        SCOPED_TRACE(C.Name);
        Open(C.Start);
        EXPECT_EQ(C.AreaBefore, Editor->lblDiscrim->GetText());
        // The rectangle is given as left column, top row, right column, bottom row, with both ends
        // inside it. It is set directly, without a mouse, so no automatic tool plays a part here.
        Editor->gridPattern->SetSelection(C.Selection);
        (Editor->*C.Button)->Click();
        EXPECT_EQ(C.Expected, Editor->EditorPattern);
        EXPECT_EQ(C.AreaAfter, Editor->lblDiscrim->GetText());
        // Drawing the grid again changes nothing.
        Editor->gridPattern->Repaint();
        Settled();
        EXPECT_EQ(C.Expected, Editor->EditorPattern);
        Editor->Free();
        // Back to null, so that TearDown does not free the same form again should the next case
        // stop before it has opened one.
        Editor = nullptr;
    }
}

// An automatic tool belongs to the move of the focus and not to the drawing of the focused cell.
// The test therefore mixes clicks and keys with plain repaints and counts on each cell's value
// changing once per move.
TEST_F(PatternEditorTest, TheAutomaticToolsActOncePerFocusChange) {
    Open();
    ASSERT_TRUE(Editor->gridPattern->HandleAllocated());
    // The focused cell's place shows before the focus first moves.
    EXPECT_EQ("01-01", Editor->lblPos->GetText());
    // Reject: a click rejects the cell and shows its row and column.
    Editor->cbAutoReject->SetChecked(true);
    ClickCell(12, 5);
    EXPECT_EQ(1, Editor->EditorPattern.Get(12, 5));
    // The row comes first in this text and the column second, each in two digits: column 12, row 5
    // reads as 05-12. The grid's own calls take the column first.
    EXPECT_EQ("05-12", Editor->lblPos->GetText());
    // One cell in 1750. Had checking the box already acted on cell (1, 1), where the focus stood,
    // two cells would be rejected and the text would say 0.11%.
    EXPECT_EQ("Rejected area: 0.06%", Editor->lblDiscrim->GetText());
    // Invert: one click, one inversion, however often the cell is drawn.
    Editor->cbAutoInvert->SetChecked(true);
    ClickCell(2, 3);
    // An odd number of extra inversions would show as a 0 in the check below, so three repaints
    // are drawn: if each of them inverted the cell, it would end as accept.
    for (int I = 0; I < 3; ++I) {
        Editor->gridPattern->Repaint();
        Settled();
    }
    EXPECT_EQ(1, Editor->EditorPattern.Get(2, 3));
    // A key moves the focus on: the next cell takes the tool once.
    Key(VK_DOWN);
    // The focus goes from (2, 3) to (2, 4), which was accept and becomes reject. Cell (2, 3) is
    // left alone, which the click that follows relies on: it finds a 1 there and turns it into 0.
    EXPECT_EQ(1, Editor->EditorPattern.Get(2, 4));
    EXPECT_EQ("04-02", Editor->lblPos->GetText());
    ClickCell(2, 3);
    EXPECT_EQ(0, Editor->EditorPattern.Get(2, 3)) << "a second click inverts it back";
    // Accept.
    Editor->cbAutoAccept->SetChecked(true);
    ClickCell(12, 5);
    EXPECT_EQ(0, Editor->EditorPattern.Get(12, 5));
    // Without a tool a click only moves the focus.
    Editor->cbAutoAccept->SetChecked(false);
    // Taken once the last tool is off. At this point (2, 4) is still rejected, so the comparison
    // covers a pattern that is not empty.
    const TPatternGrid Before = Editor->EditorPattern;
    ClickCell(30, 30);
    EXPECT_EQ(Before, Editor->EditorPattern);
    EXPECT_EQ("30-30", Editor->lblPos->GetText());
}

// The focused cell's place stands over the grid in large bold type,
// centred in its box both ways.
TEST_F(PatternEditorTest, ThePositionIsLargeAndCentredInItsBox) {
    Open();
    TcxLabel* L = Editor->lblPos;
    TcxEditAlignment* A = L->GetLabelProperties()->GetAlignment();
    EXPECT_EQ(taCenter, A->GetHorz());
    EXPECT_EQ(taVCenter, A->GetVert());
    EXPECT_GE(L->GetStyle()->GetFont()->GetSize(), 12);
    EXPECT_TRUE(L->GetStyle()->GetFont()->GetStyle().Contains(fsBold));
    EXPECT_LE(L->GetTop() + L->GetHeight(), Editor->gridPattern->GetTop()) << "above the grid";
    // Compares the middle of the label with the middle of the grid. Both controls are measured
    // from the same parent, and both halves are rounded down alike.
    EXPECT_EQ(Editor->gridPattern->GetLeft() + Editor->gridPattern->GetWidth() / 2,
              L->GetLeft() + L->GetWidth() / 2);
    // "Fe" on its left and "Co" on its right enclose it, above the grid too.
    auto* Fe = dynamic_cast<TControl*>(Editor->FindComponent("lblFe"));
    auto* Co = dynamic_cast<TControl*>(Editor->FindComponent("lblCo"));
    ASSERT_NE(nullptr, Fe);
    ASSERT_NE(nullptr, Co);
    EXPECT_EQ(L->GetParent(), Fe->GetParent());
    EXPECT_EQ(L->GetParent(), Co->GetParent());
    EXPECT_LE(Fe->GetLeft() + Fe->GetWidth(), L->GetLeft());
    EXPECT_GE(Co->GetLeft(), L->GetLeft() + L->GetWidth());
    for (TControl* Side : {Fe, Co})
        EXPECT_LE(Side->GetTop() + Side->GetHeight(), Editor->gridPattern->GetTop()) << Side->GetName();
    // The text is measured twice, once as it stands at opening and once after a click on the last
    // cell, column 50 and row 35. The first state needs no click, because the focus starts on cell
    // (1, 1).
    for (const char* Cell : {"01-01", "35-50"}) {
        SCOPED_TRACE(Cell);
        if (AnsiString(Cell) != "01-01") ClickCell(50, 35);
        ASSERT_EQ(AnsiString(Cell), L->GetText());
        Settled();
        std::vector<std::uint32_t> Pixels;
        int W = 0, H = 0;
        ASSERT_TRUE(ReadWindowPixels(Editor->GetHandle(), Pixels, W, H));
        RECT R{};
        GetWindowRect(Editor->GetHandle(), &R);
        const TPoint O = L->ClientToScreen(TPoint{0, 0});
        const int X0 = O.x - R.left, Y0 = O.y - R.top;
        // The whole label has to lie inside the captured image. The loops below compute their
        // indices from it without any further check.
        ASSERT_TRUE(X0 >= 0 && Y0 >= 0 && X0 + L->GetWidth() <= W && Y0 + L->GetHeight() <= H);
        // The text's extent: every pixel that is not the black page.
        int Left = INT_MAX, Right = -1, Top = INT_MAX, Bottom = -1;
        // Finds the smallest box around the text. The limits start out inverted, so a label
        // without any text leaves Right at -1, and the assertion after the loop stops the test
        // before those limits are used in a subtraction.
        for (int Y = 0; Y < L->GetHeight(); ++Y)
            for (int X = 0; X < L->GetWidth(); ++X)
                if ((Pixels[static_cast<std::size_t>(Y0 + Y) * W + X0 + X] & 0xFFFFFF) != 0) {
                    Left = std::min(Left, X);
                    Right = std::max(Right, X);
                    Top = std::min(Top, Y);
                    Bottom = std::max(Bottom, Y);
                }
        ASSERT_GE(Right, 0) << "text shown";
        EXPECT_GE(Bottom - Top + 1, 11) << "large type";
        // The free space on the left is Left, and on the right it is the width less 1 less Right.
        // In a label 60 wide with text from 10 to 49 both are 10. A difference of two pixels is
        // let through, and of three for the height, since glyphs do not fill their cells evenly.
        EXPECT_LE(std::abs(Left - (L->GetWidth() - 1 - Right)), 2) << Left << " " << Right;
        EXPECT_LE(std::abs(Top - (L->GetHeight() - 1 - Bottom)), 3) << Top << " " << Bottom;
        // Text that touched the first column or row could have been cut off there, and its
        // measured extent would then say nothing about centring.
        EXPECT_GT(Left, 0);
        EXPECT_GT(Top, 0);
    }
}

// Goes through the six ordered pairs of two different boxes. The second check has to clear the
// first box by itself, since the test does not uncheck it.
TEST_F(PatternEditorTest, CheckingOneAutomaticBoxUnchecksTheOthers) {
    Open();
    TcxCheckBox* Boxes[] = {Editor->cbAutoAccept, Editor->cbAutoReject, Editor->cbAutoInvert};
    const char* Captions[] = {"Auto accept focused", "Auto reject focused", "Auto invert focused"};
    for (int I = 0; I < 3; ++I)
        EXPECT_EQ(Captions[I], Caption(Boxes[I]));
    for (int First = 0; First < 3; ++First)
        for (int Second = 0; Second < 3; ++Second) {
            if (First == Second) continue;
            SCOPED_TRACE(std::string(Captions[First]) + " then " + Captions[Second]);
            Boxes[First]->SetChecked(true);
            Boxes[Second]->SetChecked(true);
            for (int K = 0; K < 3; ++K)
                EXPECT_EQ(K == Second, Boxes[K]->GetChecked()) << Captions[K];
            // Leaves no box checked, so the next pair starts from the same state and the loop's
            // end can be tested as the state without a tool.
            Boxes[Second]->SetChecked(false);
        }
    // Unchecking leaves none checked.
    for (TcxCheckBox* B : Boxes)
        EXPECT_FALSE(B->GetChecked());
}

// Reads single pixels of chosen cells. Cell (4, 5) is rejected and in the middle of the selection,
// so it shows the selected form of the reject colour. Cell (20, 20) is rejected outside it.
TEST_F(PatternEditorTest, CellsAreDrawnInTheirColoursWithTheOutlineInsideTheSelection) {
    TPatternGrid P;
    P.Set(4, 5, 1);
    P.Set(20, 20, 1);
    Open(P);
    Editor->gridPattern->SetSelection(TGridRect{3, 4, 5, 6});
    Editor->gridPattern->Repaint();
    Settled();
    TStringGrid* G = Editor->gridPattern;
    EXPECT_EQ(12, G->CellRect(1, 1).Width());
    EXPECT_EQ(12, G->CellRect(1, 1).Height());
    const TRect Header = G->CellRect(7, 0);
    // The corner pixel is taken because the header's number is drawn in the middle of the cell and
    // would disturb the reading there.
    EXPECT_EQ(Shown(0xC0C0C0), PixelOf(G, Header.Left, Header.Top)) << "the header in silver";
    EXPECT_EQ("07", G->GetCells(7, 0));
    EXPECT_EQ("35", G->GetCells(0, 35));
    EXPECT_EQ("50", G->GetCells(50, 0));
    struct TCase {
        const char* Name;
        Integer Col, Row, DX, DY; // a point of the cell, from its top-left corner
        Integer Colour;
    };
    // The cells are 12 pixels square, so offsets run from 0 to 11 and 6 is the middle. The outline
    // takes offsets 0 and 1 on the left and top and 10 and 11 on the right and bottom. Each edge
    // is read at both of its pixels, and the left and right edges also just inside, at 2 and 9,
    // where the cell's own colour must be back.
    const TCase Cases[] = {
        {"accept outside", 10, 10, 6, 6, 0xC0DCC0},
        {"reject outside", 20, 20, 6, 6, 0x808080},
        {"accept selected, middle", 4, 4, 6, 6, 0xF0CAA6},
        {"reject selected, middle", 4, 5, 6, 6, 0xE39C5B},
        {"the outline's left edge, 2 wide", 3, 5, 0, 6, 0x0000FF},
        {"", 3, 5, 1, 6, 0x0000FF},
        {"inside the left edge", 3, 5, 2, 6, 0xF0CAA6},
        {"the outline's right edge", 5, 5, 11, 6, 0x0000FF},
        {"", 5, 5, 10, 6, 0x0000FF},
        {"inside the right edge", 5, 5, 9, 6, 0xF0CAA6},
        {"the outline's top edge", 4, 4, 6, 0, 0x0000FF},
        {"", 4, 4, 6, 1, 0x0000FF},
        {"the outline's bottom edge", 4, 6, 6, 11, 0x0000FF},
        {"", 4, 6, 6, 10, 0x0000FF},
        {"no outline within", 4, 5, 0, 0, 0xE39C5B},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(std::string(C.Name) + " " + std::to_string(C.Col) + "," + std::to_string(C.Row));
        const TRect R = G->CellRect(C.Col, C.Row);
        EXPECT_EQ(Shown(C.Colour), PixelOf(G, R.Left + C.DX, R.Top + C.DY)) << std::hex;
    }
    // Drawing reads the pattern. With a selection and several repaints behind it, the pattern is
    // still the one that was opened.
    EXPECT_EQ(P, Editor->EditorPattern);
}

// Load and Save need a record to work on. The buttons are followed through the archive's change
// from none to one record and back, all in the same open editor, so a state worked out just once
// at opening would not do.
TEST_F(PatternEditorTest, LoadAndSaveFollowTheArchivesRecords) {
    Open(StripedPattern(9));
    EXPECT_FALSE(Editor->btnLoad->GetEnabled()) << "an empty archive";
    EXPECT_FALSE(Editor->btnSave->GetEnabled());
    Editor->btnSaveAs->Click();
    EXPECT_EQ(1, Archive()->GetRecordCount());
    // The number in a new record's name starts at 0, while the IDX field starts at 1: the fourth
    // record in the next test has IDX 4 and the name ending in 000003.
    EXPECT_EQ("My Pattern #000000", Archive()->FieldByName("NAME")->GetAsString());
    EXPECT_EQ(PatternToText(StripedPattern(9)), RecordPattern());
    EXPECT_TRUE(Editor->btnLoad->GetEnabled());
    EXPECT_TRUE(Editor->btnSave->GetEnabled());
    Archive()->Delete();
    // The buttons are read after the messages have been pumped, which gives the editor the time to
    // follow the deletion.
    Settled();
    EXPECT_FALSE(Editor->btnLoad->GetEnabled());
    EXPECT_FALSE(Editor->btnSave->GetEnabled());
}

TEST_F(PatternEditorTest, TheArchiveListLoadsTheFocusedRecord) {
    FillArchive({1, 2, 3});
    Open(StripedPattern(9));
    // Save As appends without the new record replacing the pattern.
    Editor->btnSaveAs->Click();
    Settled();
    EXPECT_EQ(4, Archive()->FieldByName("IDX")->GetAsInteger());
    EXPECT_EQ("My Pattern #000003", Archive()->FieldByName("NAME")->GetAsString());
    EXPECT_EQ(PatternToText(StripedPattern(9)), RecordPattern());
    EXPECT_EQ(StripedPattern(9), Editor->EditorPattern);

    // Another record focused replaces the grid's pattern.
    for (int Seed : {1, 2, 3}) {
        // Record and seed run together: First goes to the record of seed 1, and each Next to the
        // one after it. Save As had left the cursor on the fourth record, so First is a real move
        // as well.
        SCOPED_TRACE(Seed);
        if (Seed == 1)
            Archive()->First();
        else
            Archive()->Next();
        Settled();
        EXPECT_EQ(StripedPattern(Seed), Editor->EditorPattern);
        EXPECT_EQ(RejectedAreaText(StripedPattern(Seed)), Editor->lblDiscrim->GetText());
    }

    // Save writes the pattern into the current record, Load reads it back.
    Editor->SetPattern(AllRejectPattern());
    // The loop ended on the third record, so Save has to overwrite that one. The name checked
    // below, number 000002, shows that it neither added a record nor touched another.
    Editor->btnSave->Click();
    EXPECT_EQ(PatternToText(AllRejectPattern()), RecordPattern());
    EXPECT_EQ("My Pattern #000002", Archive()->FieldByName("NAME")->GetAsString());
    // Empties the pattern in the editor, so that the rejected cells found after Load can only have
    // come from the record.
    Editor->SetPattern(TPatternGrid());
    Editor->btnLoad->Click();
    EXPECT_EQ(AllRejectPattern(), Editor->EditorPattern);
    EXPECT_EQ("Rejected area: 100.00%", Editor->lblDiscrim->GetText());
}

// The description, a blob field, is listed by its text.
TEST_F(PatternEditorTest, TheListShowsTheDescriptionsText) {
    FillArchive({1});
    EditAndPost(Archive(), [this] { Archive()->FieldByName("DESCRIPT")->SetAsString("Coins by the oak"); });
    Open();
    TcxCustomDataController* D = Editor->ViewPatterns->GetDataController();
    ASSERT_EQ(1, D->GetRecordCount());
    // The arguments are the record and the column, both counted from 0. The columns are date,
    // name, description and author, so 2 is the description and 1 the name.
    EXPECT_EQ("Coins by the oak", D->GetDisplayText(0, 2));
    EXPECT_EQ("My Pattern #000000", D->GetDisplayText(0, 1));
}

// Showing the list focuses a record, and focusing a record normally loads its pattern. During
// opening that must not happen: the pattern given by the opener is what the user came to edit. The
// extra round of messages would bring out a late load.
TEST_F(PatternEditorTest, OpeningWithAnArchiveKeepsTheOpenersPattern) {
    FillArchive({4, 5});
    Open(StripedPattern(6));
    Settled();
    EXPECT_EQ(StripedPattern(6), Editor->EditorPattern);
    EXPECT_EQ(RejectedAreaText(StripedPattern(6)), Editor->lblDiscrim->GetText());
}

TEST_F(PatternEditorTest, DownloadFillsTheEditorAndAReplyAfterCloseIsDropped) {
    // The detector's selector, the box's item and the slot belong together. Item 3 is slot 4,
    // since items count from 0 and slots from 1, and its selector is 0x2B. Items 1 and 2 go with
    // 0x29 and 0x2A in the upload tests.
    Model().SetSlotPattern(0x2B, PackedBytes(StripedPattern(5)));
    // Stands for an existing connection. It comes before Open because the editor looks at the
    // connection while opening and does not follow it afterwards.
    F()->timerConnection->SetEnabled(true);
    Open();
    ASSERT_TRUE(Editor->btnPatternDownload->GetEnabled());
    Editor->cbPatternDownload->SetItemIndex(3); // "My Pattern 2"
    Editor->btnPatternDownload->Click();
    EXPECT_EQ("DownloadPatternE", F()->GetLink()->GetRunningCommand());
    ASSERT_TRUE(Done());
    EXPECT_EQ(0x2B, S->Detector.GetRequests().back().Selector);
    EXPECT_EQ(StripedPattern(5), Editor->EditorPattern);
    EXPECT_EQ(RejectedAreaText(StripedPattern(5)), Editor->lblDiscrim->GetText());
    EXPECT_EQ(TPatternGrid(), Patterns().Slot(4)) << "the slot is not the editor's";

    // Closed before the reply completes: the reply goes nowhere.
    Model().SetSlotPattern(0x2B, PackedBytes(AllRejectPattern()));
    // Holds back the reply, so that the close falls between the request and its answer. The
    // pattern on the detector was changed just before, which makes a reply that still got through
    // visible.
    S->Detector.HoldNextReplyTo(0x2B);
    Editor->btnPatternDownload->Click();
    // Close hides the form and does not free it, so the Editor pointer stays good and its pattern
    // can be read below.
    Editor->Close();
    S->Detector.ReleaseHeldReplies();
    ASSERT_TRUE(Done());
    EXPECT_EQ(StripedPattern(5), Editor->EditorPattern);
    // The late reply must not end up in the main window's arrays either, so each slot is checked
    // and not just the one it was read from.
    for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
        EXPECT_EQ(TPatternGrid(), Patterns().Slot(Slot)) << Slot;
}

TEST_F(PatternEditorTest, UploadSendsTheEditorsPatternToTheChosenSlot) {
    // Upload changes the detector, so its button is enabled only with read-only off and a
    // connection present. Both are set before the editor opens.
    F()->cbReadOnly->SetChecked(false);
    F()->timerConnection->SetEnabled(true);
    Open(StripedPattern(3));
    ASSERT_TRUE(Editor->btnPatternUpload->GetEnabled());
    Editor->cbPatternUpload->SetItemIndex(1); // "QuickMask"
    Editor->btnPatternUpload->Click();
    ASSERT_TRUE(S->Settle());
    EXPECT_EQ(PackedBytes(StripedPattern(3)), Model().GetSlotPattern(0x29));
    // The pattern went from the editor to the detector directly. The main window's own copy of
    // that slot, number 2 for item 1, stays empty.
    EXPECT_EQ(TPatternGrid(), Patterns().Slot(2));
}

TEST_F(PatternEditorTest, TheExchangesFollowTheConnectionAtOpening) {
    struct TCase {
        bool ReadOnly;
        bool Connected;
        bool Download, Upload;
    };
    // Download needs just the connection, and upload needs read-only to be off as well. The third
    // case has read-only off but no connection, and both buttons are disabled.
    for (const TCase C : {TCase{false, true, true, true}, TCase{true, true, true, false},
                          TCase{false, false, false, false}}) {
        SCOPED_TRACE(std::to_string(C.ReadOnly) + " " + std::to_string(C.Connected));
        F()->cbReadOnly->SetChecked(C.ReadOnly);
        F()->timerConnection->SetEnabled(C.Connected);
        Open();
        EXPECT_EQ(C.Download, Editor->btnPatternDownload->GetEnabled());
        EXPECT_EQ(C.Upload, Editor->btnPatternUpload->GetEnabled());
        // Not followed while the editor is open.
        F()->timerConnection->SetEnabled(!C.Connected);
        F()->cbReadOnly->SetChecked(!C.ReadOnly);
        Settled();
        EXPECT_EQ(C.Download, Editor->btnPatternDownload->GetEnabled());
        EXPECT_EQ(C.Upload, Editor->btnPatternUpload->GetEnabled());
        Editor->Free();
        Editor = nullptr;
    }
}

TEST_F(PatternEditorTest, PatternFilesGoThroughTheDialogs) {
    Open(StripedPattern(7));
    const AnsiString Name = Dir / "e.ptrn";
    // This cancelled question is recorded too, as the first entry in Asked. That is why the export
    // that follows is looked up at index 1 and the import at index 2.
    Editor->btnExportClick(nullptr); // cancelled
    EXPECT_FALSE(FileExists(Name));
    Dialogs.Answer = Name;
    Editor->btnExport->Click();
    ASSERT_EQ(2u, Dialogs.Asked.size());
    EXPECT_EQ(dkSaveFile, Dialogs.Asked[1].Kind);
    EXPECT_EQ("ptrn", Dialogs.Asked[1].DefaultExt);
    EXPECT_EQ("E-Trac Pattern files (*.ptrn)|*.ptrn", Dialogs.Asked[1].Filter);
    EXPECT_EQ(BuildPatternFile(StripedPattern(7)), ReadFileBytes(Name));

    // The file now holds a different pattern from the editor's, so the import has a visible
    // effect.
    WriteFileBytes(Name, BuildPatternFile(AllRejectPattern()));
    Editor->btnImport->Click();
    ASSERT_EQ(3u, Dialogs.Asked.size());
    EXPECT_EQ(dkOpenFile, Dialogs.Asked[2].Kind);
    EXPECT_EQ("E-Trac Pattern files (*.ptrn)|*.ptrn", Dialogs.Asked[2].Filter);
    EXPECT_EQ(AllRejectPattern(), Editor->EditorPattern);
    EXPECT_EQ("Rejected area: 100.00%", Editor->lblDiscrim->GetText());
    // Cancelled: nothing changes.
    Dialogs.Answer = "";
    Editor->btnImport->Click();
    EXPECT_EQ(AllRejectPattern(), Editor->EditorPattern);
}

TEST_F(PatternEditorTest, EveryButtonButAcceptClicksWhenTheSoundIsOn) {
    // One record is enough to have Load and Save enabled; their presses are part of the list
    // below.
    FillArchive({1});
    Open();
    TSoundNames Sounds;
    for (bool On : {true, false}) {
        F()->SetSoundOn(On);
        struct TCase {
            const char* Name;
            std::function<void()> Press;
            bool Clicks;
        };
        // The order of the cases counts. Maximize and Restore are two presses of the same button,
        // which brings the window back to its normal size. Accepting closes the editor, so the
        // Exit case shows it again before it presses.
        const TCase Cases[] = {
            {"Accept", [&] { Editor->btnAccept->Click(); }, true},
            {"Reject", [&] { Editor->btnReject->Click(); }, true},
            {"Invert", [&] { Editor->btnInvert->Click(); }, true},
            {"Load", [&] { Editor->btnLoad->Click(); }, true},
            {"Save", [&] { Editor->btnSave->Click(); }, true},
            {"Save As", [&] { Editor->btnSaveAs->Click(); }, true},
            {"Import", [&] { Editor->btnImport->Click(); }, true},
            {"Export", [&] { Editor->btnExport->Click(); }, true},
            {"Show Details", [&] { Editor->btnShowDetails->Click(); }, true},
            {"Show Pattern", [&] { Editor->btnShowPattern->Click(); }, true},
            {"Auto invert", [&] { Editor->cbAutoInvert->SetChecked(!Editor->cbAutoInvert->GetChecked()); }, true},
            {"Maximize", [&] { Editor->btnMaximize->Click(); }, true},
            {"Restore", [&] { Editor->btnMaximize->Click(); }, true},
            {"Accept Changes and Close Editor", [&] { Editor->btnAcceptAndClose->Click(); }, false},
            {"Exit",
             [&] {
                 Editor->Show();
                 Editor->btnExit->Click();
             },
             true},
        };
        for (const TCase& C : Cases) {
            SCOPED_TRACE(std::string(C.Name) + (On ? " on" : " off"));
            // A new recorder for each press, so the names read back belong to that press alone and
            // a second click sound would show as a second entry.
            auto Sink = std::make_shared<TRecordingSoundSink>();
            SetSoundSink(Sink);
            C.Press();
            // Sounds are played apart from the click that starts them. Reading the recorder
            // without this wait could miss one that is still on its way.
            WaitForSoundIdle();
            const std::vector<AnsiString> Expected =
                On && C.Clicks ? std::vector<AnsiString>{"click"} : std::vector<AnsiString>{};
            EXPECT_EQ(Expected, Sounds.Names(*Sink));
        }
        // Exit has just closed the window. It is shown again for the second round, in which the
        // sound is off and the same presses have to stay silent.
        Editor->Show();
    }
    // The sink is a setting of the whole program and not of this fixture, so the recorder is
    // replaced before the test ends.
    SetSoundSink(CreateSilentSoundSink());
}

TEST_F(PatternEditorTest, MaximizeTogglesTheWindowAndItsHint) {
    Open();
    EXPECT_EQ("Maximize", Editor->btnMaximize->GetHint());
    Editor->btnMaximize->Click();
    EXPECT_EQ(wsMaximized, Editor->GetWindowState());
    // The hint names what the next press will do and not the state the window is in. It therefore
    // has to change together with the window state.
    EXPECT_EQ("Restore", Editor->btnMaximize->GetHint());
    Editor->btnMaximize->Click();
    EXPECT_EQ(wsNormal, Editor->GetWindowState());
    EXPECT_EQ("Maximize", Editor->btnMaximize->GetHint());
}

// Border-less, the window moves when dragged by its background (the frame
// bevel lies over all of it) and sizes from its edges; its buttons keep
// their clicks.
TEST_F(PatternEditorTest, HitTestMovesAndSizesTheWindow) {
    Open();
    struct TCase {
        const char* What;
        Integer FromLeft, FromTop; // negative: from the right or the bottom
        LRESULT Expected;
    };
    // Points near the border must give the sizing codes, and the bare background the caption code,
    // which lets Windows move the window as if by its title bar. A corner wins over the two edges
    // that meet in it. The point over the button has to stay an ordinary client point, or the
    // button would get no clicks.
    const TCase Cases[] = {
        {"top left corner", 2, 3, HTTOPLEFT},      {"bottom right corner", -3, -2, HTBOTTOMRIGHT},
        {"left edge", 1, 300, HTLEFT},             {"right edge", -4, 300, HTRIGHT},
        {"top edge", 400, 0, HTTOP},               {"bottom edge", 400, -1, HTBOTTOM},
        {"on the bevel", 400, 10, HTCAPTION},      {"under the pages", 400, 574, HTCAPTION},
        {"over Maximize", -4 - 40, 10, HTCLIENT},
    };
    RECT R{};
    GetWindowRect(Editor->GetHandle(), &R);
    const Integer W = Editor->GetClientWidth(), H = Editor->GetClientHeight();
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        // A negative distance counts back from the far side: with a width of 863, -3 gives 860,
        // and -1 gives the last column, 862.
        const Integer X = C.FromLeft >= 0 ? C.FromLeft : W + C.FromLeft;
        const Integer Y = C.FromTop >= 0 ? C.FromTop : H + C.FromTop;
        // The message carries screen coordinates, 16 bits each, hence the window's corner is added
        // and the sums are cut to words. Adding a client distance to the window's corner works
        // because the window has no border.
        EXPECT_EQ(C.Expected, Editor->Perform(WM_NCHITTEST, 0,
                                              MAKELPARAM(static_cast<WORD>(R.left + X), static_cast<WORD>(R.top + Y))));
    }
}

TEST_F(PatternEditorTest, ThePagesSwitchByTheirButtons) {
    Open();
    EXPECT_TRUE(Editor->pcPattern->GetHideTabs());
    EXPECT_EQ(Editor->tsPattern, Editor->pcPattern->GetActivePage());
    Editor->btnShowDetails->Click();
    EXPECT_EQ(Editor->tsDetails, Editor->pcPattern->GetActivePage());
    Editor->btnShowPattern->Click();
    EXPECT_EQ(Editor->tsPattern, Editor->pcPattern->GetActivePage());
}

// The openers: each runs the editor modally on its pattern; "Exit" leaves
// everything as it was, "Accept Changes and Close Editor" writes back by
// the caller, and into the selected slot when there is one.
TEST_F(PatternEditorTest, OpenersShowTheirPatternAndAcceptWritesBackByCaller) {
    const TPatternGrid Original = StripedPattern(11);
    // The same block that the script rejects in the running editor, worked out here on its own so
    // that it can serve as the expected result.
    const TPatternGrid Edited = WithBlock(Original, 1, 1, 2, 2, 1);
    struct TCase {
        const char* Name;
        Integer Slot;       // the selected slot
        Integer Mode;       // cbMode's item
        bool FromArchive;   // the archive's second record
        // The opener is kept as a pointer to a member, so that one loop can call the button
        // handlers of three different pages.
        void (TfrmMain::*Open)(TObject*);
        // Where the pattern comes from and goes to.
        std::function<TPatternGrid&(TPatternArrays&)> Target;
        const char* Caller;
    };
    // The mode's item chooses the array: item 0 is the current mode's own pattern, and item n is
    // slot 8 + n, so items 1, 2 and 4 lead to slots 9, 10 and 12. In the last two cases the
    // archive is the source, and the selected slot, if there is one, is a second place to write
    // to.
    const TCase Cases[] = {
        {"slot 4", 4, 0, false, &TfrmMain::btnPEditClick,
         [](TPatternArrays& A) -> TPatternGrid& { return A.Slot(4); }, ""},
        {"Current Mode", 0, 0, false, &TfrmMain::btnModeEditPatternClick,
         [](TPatternArrays& A) -> TPatternGrid& { return A.CurrentModePattern; }, "Mode"},
        {"My Mode 1", 0, 1, false, &TfrmMain::btnModeEditPatternClick,
         [](TPatternArrays& A) -> TPatternGrid& { return A.Slot(9); }, "Mode"},
        {"My Mode 2", 0, 2, false, &TfrmMain::btnModeEditPatternClick,
         [](TPatternArrays& A) -> TPatternGrid& { return A.Slot(10); }, "Mode"},
        {"My Mode 4", 0, 4, false, &TfrmMain::btnModeEditPatternClick,
         [](TPatternArrays& A) -> TPatternGrid& { return A.Slot(12); }, "Mode"},
        {"archive, no slot", 0, 0, true, &TfrmMain::btnEditPatternAClick,
         [](TPatternArrays& A) -> TPatternGrid& { return A.ArchivePattern; }, "Archive"},
        {"archive with slot 7", 7, 0, true, &TfrmMain::btnEditPatternAClick,
         [](TPatternArrays& A) -> TPatternGrid& { return A.ArchivePattern; }, "Archive"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Every array and the archive hold something else first.
        for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
            Patterns().Slot(Slot) = StripedPattern(30 + Slot);
        // Gives the current mode a seed of its own, as the loop above does for the slots, so that
        // a pattern written to the wrong place is recognised by its contents.
        Patterns().CurrentModePattern = StripedPattern(50);
        F()->GetTables()->tbPm->EmptyTable();
        // This uses slot 1 as its carrier and leaves it empty. It runs after the slots were filled
        // and before the target is set, and the snapshot below takes slot 1 as it is by then.
        FillArchive({20, 21});
        Patterns().ArchivePattern = StripedPattern(21);
        F()->cbMode->SetItemIndex(C.Mode);
        // Comes after the general filling, which would otherwise overwrite it. Target gives back a
        // reference, so the assignment reaches the real array.
        C.Target(Patterns()) = Original;
        // For the archive cases the record itself has to hold the pattern too, since both the
        // array and the record are compared after the editor has closed.
        if (C.FromArchive) {
            Archive()->Last();
            EditAndPost(Archive(), [&] { Archive()->FieldByName("PATTERN")->SetAsString(PatternToText(Original)); });
        }
        // A copy of the arrays, taken once the preparation is complete. Everything that is not
        // written to is compared with it below.
        const TPatternArrays Before = Patterns();
        const AnsiString RecordBefore = RecordPattern();

        // Exit is tried first because it must leave nothing behind. The accepting round can then
        // start from the same data without preparing it again.
        for (bool Accept : {false, true}) {
            SCOPED_TRACE(Accept ? "accepted" : "exit");
            Patterns().SelectedPatternSlot = C.Slot;
            bool Ran = false;
            // Armed before the opener is called. The opener does not return until the editor has
            // closed, and the script runs from a timer inside that modal run.
            WhenPatternEditorRuns(F(), [&](TfrmPattern* E) {
                Ran = true;
                EXPECT_EQ(Original, E->EditorPattern);
                EXPECT_EQ(RejectedAreaText(Original), E->lblDiscrim->GetText());
                EXPECT_EQ(AnsiString(C.Caller), E->CallerTag);
                EXPECT_EQ(!C.FromArchive, E->gridPatterns->GetVisible()) << "the list, hidden from the archive";
                E->gridPattern->SetSelection(TGridRect{1, 1, 2, 2});
                E->btnReject->Click();
                if (Accept)
                    E->btnAcceptAndClose->Click();
                else
                    E->btnExit->Click();
            });
            (F()->*C.Open)(nullptr);
            // The expectations inside the script count for nothing if it was not run, so that is
            // established before the results are looked at.
            ASSERT_TRUE(Ran);
            EXPECT_EQ(nullptr, ModalPatternEditor());
            if (!Accept) {
                EXPECT_EQ(Original, C.Target(Patterns()));
                EXPECT_EQ(RecordBefore, RecordPattern());
                for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
                    EXPECT_EQ(Before.SlotPattern[Slot], Patterns().Slot(Slot)) << Slot;
                continue;
            }
            EXPECT_EQ(Edited, C.Target(Patterns()));
            for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot) {
                // A slot is written to for one of two reasons: it is the selected one, or it is
                // the target itself, as slot 9 is for item 1 of the modes. The second is found by
                // comparing addresses. Slot 0 means none selected and matches nothing, since the
                // loop starts at 1.
                const bool Written = Slot == C.Slot || &Patterns().Slot(Slot) == &C.Target(Patterns());
                EXPECT_EQ(Written ? Edited : Before.SlotPattern[Slot], Patterns().Slot(Slot)) << Slot;
            }
            EXPECT_EQ(C.FromArchive ? PatternToText(Edited) : RecordBefore, RecordPattern());
            // When the current mode's pattern is the target it has been checked as changed
            // already. In the other cases it has to be as it was.
            if (&C.Target(Patterns()) != &Patterns().CurrentModePattern) {
                EXPECT_EQ(Before.CurrentModePattern, Patterns().CurrentModePattern);
            }
        }
    }
}

TEST_F(PatternEditorTest, OpenersWithoutSomethingToEditDoNothing) {
    bool Ran = false;
    WhenPatternEditorRuns(F(), [&](TfrmPattern*) { Ran = true; });
    Patterns().SelectedPatternSlot = 0;
    F()->btnPEditClick(nullptr);
    F()->btnEditPatternAClick(nullptr); // an empty archive
    // Gives an editor that opened after all the time to show itself. The script would then run and
    // set Ran.
    for (int I = 0; I < 20; ++I)
        Application->ProcessMessages();
    EXPECT_FALSE(Ran);
    EXPECT_EQ(nullptr, ModalPatternEditor());
}

TEST_F(PatternEditorTest, TheModesPageOpensTheEditorByButtonAndDoubleClick) {
    auto* Button = dynamic_cast<TJvImgBtn*>(F()->FindComponent("btnModeEditPattern"));
    ASSERT_NE(nullptr, Button);
    EXPECT_EQ("Edit Pattern", Button->GetText());
    EXPECT_EQ(F()->tsModes, Button->GetParent());
    int Runs = 0;
    // Arms the script again for each run, because its timer switches itself off after the first
    // editor it meets. The script leaves the editor open, and the helper's guard closes it, which
    // lets the opener return.
    auto Expect = [&] {
        WhenPatternEditorRuns(F(), [&](TfrmPattern* E) {
            ++Runs;
            EXPECT_EQ("Mode", E->CallerTag);
        });
    };
    Expect();
    Button->Click();
    EXPECT_EQ(1, Runs);
    Expect();
    // Checks that a handler is assigned before it is called directly on the next line; calling an
    // unassigned one would break off the test instead of failing it.
    ASSERT_TRUE(F()->gridModesPattern->OnDblClick) << "the preview's double click";
    F()->gridModesPattern->OnDblClick(F()->gridModesPattern);
    EXPECT_EQ(2, Runs);
}

TEST_F(PatternEditorTest, TheArchiveLayoutHidesTheListAndMovesTheFileButtons) {
    FillArchive({1});
    Open();
    // The places are noted before the layout changes, because Import and Export are expected to
    // move to exactly where Load and Save were.
    const TRect LoadPlace = Editor->btnLoad->GetBoundsRect(), SavePlace = Editor->btnSave->GetBoundsRect();
    const Integer Height = Editor->GetHeight(), MinHeight = Editor->GetConstraints()->GetMinHeight();
    // The height the window must lose: the panel with the archive's title and the list under it.
    const Integer Hidden = Editor->pnlArchive->GetHeight() + Editor->gridPatterns->GetHeight();
    EXPECT_EQ(732, MinHeight);
    Editor->ShowForArchive();
    for (TControl* C : {static_cast<TControl*>(Editor->pnlArchive), static_cast<TControl*>(Editor->gridPatterns),
                        static_cast<TControl*>(Editor->btnSaveAs), static_cast<TControl*>(Editor->btnLoad),
                        static_cast<TControl*>(Editor->btnSave)})
        EXPECT_FALSE(C->GetVisible()) << C->GetName();
    EXPECT_EQ(LoadPlace.Left, Editor->btnImport->GetLeft());
    EXPECT_EQ(LoadPlace.Top, Editor->btnImport->GetTop());
    EXPECT_EQ(SavePlace.Left, Editor->btnExport->GetLeft());
    EXPECT_EQ(SavePlace.Top, Editor->btnExport->GetTop());
    // The least height has to fall by the same amount as the window's. With 732 still in force the
    // window could not become that much lower.
    EXPECT_EQ(MinHeight - Hidden, Editor->GetConstraints()->GetMinHeight());
    EXPECT_EQ(Height - Hidden, Editor->GetHeight());
    Settled();
    EXPECT_EQ(std::vector<std::string>{}, LayoutFaults(Editor, Editor->pcPattern));
}

// The size kept in "Keldro.ini": written at the editor's close, kept by the
// settings store's flushes at the editor's and the main window's closes,
// and read by the next opening in the next run.
class PatternEditorRestartTest : public TMainWindowTest {
protected:
    // A screen with room for the sizes stored here: sizes are held to it.
    void SetUp() override {
        TMainWindowTest::SetUp();
        // After the base class has set up its window system, and before any form is made, since
        // the work area limits the size a form may take.
        SetScreenSize(1280, 1024);
    }
    void TearDown() override {
        // Puts the usual screen back, so that tests which run afterwards and count on its size are
        // not affected.
        SetScreenSize(1024, 768);
        TMainWindowTest::TearDown();
    }
    TCoreTempDir Dir;
    TProgramDirectoryScope Scope{Dir.Path()};
};

TEST_F(PatternEditorRestartTest, TheSizeSurvivesARestart) {
    {
        // Opened in binary mode, so that the line ends are written exactly as given. The stored
        // 740 by 900 lies above the least size of 732 by 863, so it can be read back unchanged.
        std::FILE* Ini = std::fopen((Dir.OS() + "/Keldro.ini").c_str(), "wb");
        ASSERT_NE(nullptr, Ini);
        std::fputs("[frmMain]\r\nsound=0\r\n[frmPattern]\r\nClientHeight=740\r\nClientWidth=900\r\n", Ini);
        std::fclose(Ini);
    }
    // The first run reads the sizes written by hand and changes them, and the second has to find
    // the changed ones. Each run has a main form of its own, so nothing but the file links the
    // two.
    for (int Run = 0; Run < 2; ++Run) {
        SCOPED_TRACE(Run);
        auto* Main = new TfrmMain(nullptr);
        Main->AfterConstruction();
        // The opener used here edits the selected slot and does nothing without one.
        Main->GetPatterns().SelectedPatternSlot = 1;
        bool Ran = false;
        WhenPatternEditorRuns(Main, [&](TfrmPattern* E) {
            Ran = true;
            if (Run == 0) {
                EXPECT_EQ(740, E->GetClientHeight());
                EXPECT_EQ(900, E->GetClientWidth());
                E->SetClientHeight(760);
                E->SetClientWidth(950);
            } else {
                EXPECT_EQ(760, E->GetClientHeight());
                EXPECT_EQ(950, E->GetClientWidth());
            }
            E->btnExit->Click();
        });
        Main->btnPEditClick(nullptr);
        EXPECT_TRUE(Ran);
        // Read while the main form is still open: the editor's own close has to have brought the
        // size into the file, not just the program's end.
        EXPECT_EQ(760, TIniFile(Dir / "Keldro.ini").ReadInteger("frmPattern", "ClientHeight", 0));
        Main->Close();
        Main->Free();
        // Read once more after the main form has closed and gone. Its own writing of the settings
        // must not put the older size back.
        TIniFile AfterMain(Dir / "Keldro.ini");
        EXPECT_EQ(760, AfterMain.ReadInteger("frmPattern", "ClientHeight", 0));
        EXPECT_EQ(950, AfterMain.ReadInteger("frmPattern", "ClientWidth", 0));
    }
}

TEST_F(PatternEditorTest, TheMinimumSizeHoldsAgainstASmallerStoredSize) {
    // Only the height is stored, and it is below the least one. The width is left to its default,
    // so both ways of arriving at too small a size are covered.
    TIniFile(Dir / "Keldro.ini").WriteInteger("frmPattern", "ClientHeight", 300);
    Open();
    EXPECT_EQ(732, Editor->GetClientHeight());
    EXPECT_EQ(863, Editor->GetClientWidth()) << "the default 800 is below the least";
    EXPECT_EQ(std::vector<std::string>{}, LayoutFaults(Editor, Editor->pcPattern));
}

// The stored size can be anything: the editor is held to the screen's work
// area and its own least size; what is no size or no number gives the
// default (which the least size raises).
TEST_F(PatternEditorTest, StoredSizesAreHeldToTheWorkArea) {
    struct TCase {
        const char* Height;
        const char* Width;
    };
    // The values are texts, so that they can also be something other than whole numbers. They
    // cover sizes beyond the screen, the two ends of the 32-bit range, zero and less, words, an
    // exponent and more digits than 64 bits can hold.
    const TCase Cases[] = {{"16000", "16000"}, {"100000", "100000"}, {"2147483647", "-2147483648"},
                           {"-5", "0"},        {"abc", "1e9"},       {"", "99999999999999999999"}};
    const TRect Area = Screen->GetWorkAreaRect();
    for (const TCase& C : Cases) {
        SCOPED_TRACE(std::string(C.Height) + " x " + C.Width);
        {
            // The inner block closes the file object before the editor opens and reads the same
            // file.
            TIniFile Ini(Dir / "Keldro.ini");
            Ini.WriteString("frmPattern", "ClientHeight", C.Height);
            Ini.WriteString("frmPattern", "ClientWidth", C.Width);
        }
        Open();
        // The upper limit is held against the whole window, and the lower one against its client
        // area. Both can be met only on a work area of at least 863 by 732.
        EXPECT_LE(Editor->GetHeight(), Area.Height());
        EXPECT_LE(Editor->GetWidth(), Area.Width());
        EXPECT_GE(Editor->GetClientHeight(), 732);
        EXPECT_GE(Editor->GetClientWidth(), 863);
        Editor->Free();
        Editor = nullptr;
    }
}

// Every component the design names, on both pages.
TEST_F(PatternEditorTest, ComponentsOfBothPages) {
    Open();
    constexpr const char* P = "tsPattern";
    constexpr const char* D = "tsDetails";
    static constexpr TExpectedComponent Frame[] = {
        {.Name = "btnAcceptAndClose", .Class = "TJvImgBtn", .Parent = "frmPattern",
         .Caption = "Accept Changes and Close Editor"},
        {.Name = "btnMaximize", .Class = "TJvTransparentButton", .Parent = "frmPattern", .Hint = "Maximize"},
        {.Name = "btnExit", .Class = "TJvTransparentButton", .Parent = "frmPattern", .Hint = "Exit"},
        {.Name = "pcPattern", .Class = "TcxPageControl", .Parent = "frmPattern"},
        {.Name = "pnlArchive", .Class = "TPanel", .Parent = "frmPattern", .Caption = "  Patterns Archive"},
        {.Name = "gridPatterns", .Class = "TcxGrid", .Parent = "frmPattern"},
    };
    static constexpr TExpectedComponent PatternPage[] = {
        {.Name = "gridPattern", .Class = "TStringGrid", .Parent = P},
        {.Name = "lblFe", .Class = "TcxLabel", .Parent = P, .Caption = "Fe"},
        {.Name = "lblCo", .Class = "TcxLabel", .Parent = P, .Caption = "Co"},
        {.Name = "lblPos", .Class = "TcxLabel", .Parent = P},
        {.Name = "lblDiscrim", .Class = "TcxLabel", .Parent = P, .Caption = "Rejected area: 0.00%"},
        {.Name = "gbPattern", .Class = "TcxGroupBox", .Parent = P, .Caption = " Pattern"},
        {.Name = "btnPatternDownload", .Class = "TJvImgBtn", .Parent = "gbPattern", .Caption = "Download", .Page = P},
        {.Name = "cbPatternDownload", .Class = "TcxComboBox", .Parent = "gbPattern", .Page = P},
        {.Name = "btnPatternUpload", .Class = "TJvImgBtn", .Parent = "gbPattern", .Caption = "Upload", .Page = P},
        {.Name = "cbPatternUpload", .Class = "TcxComboBox", .Parent = "gbPattern", .Page = P},
        {.Name = "btnLoad", .Class = "TJvImgBtn", .Parent = "gbPattern", .Caption = "Load"},
        {.Name = "btnSave", .Class = "TJvImgBtn", .Parent = "gbPattern", .Caption = "Save"},
        {.Name = "btnSaveAs", .Class = "TJvImgBtn", .Parent = "gbPattern", .Caption = "Save As"},
        {.Name = "btnImport", .Class = "TJvImgBtn", .Parent = "gbPattern", .Caption = "Import"},
        {.Name = "btnExport", .Class = "TJvImgBtn", .Parent = "gbPattern", .Caption = "Export"},
        {.Name = "gbRange", .Class = "TcxGroupBox", .Parent = P, .Caption = " Selected range"},
        {.Name = "btnAccept", .Class = "TJvImgBtn", .Parent = "gbRange", .Caption = "Accept"},
        {.Name = "btnReject", .Class = "TJvImgBtn", .Parent = "gbRange", .Caption = "Reject"},
        {.Name = "btnInvert", .Class = "TJvImgBtn", .Parent = "gbRange", .Caption = "Invert"},
        {.Name = "cbAutoAccept", .Class = "TcxCheckBox", .Parent = "gbRange", .Caption = "Auto accept focused"},
        {.Name = "cbAutoReject", .Class = "TcxCheckBox", .Parent = "gbRange", .Caption = "Auto reject focused"},
        {.Name = "cbAutoInvert", .Class = "TcxCheckBox", .Parent = "gbRange", .Caption = "Auto invert focused"},
        {.Name = "btnShowDetails", .Class = "TJvImgBtn", .Parent = P, .Caption = "Show Details"},
        {.Name = "lblName", .Class = "TcxLabel", .Parent = P, .Caption = " Name"},
        {.Name = "edName", .Class = "TcxDBTextEdit", .Parent = P, .DataSource = "dsP", .DataField = "NAME"},
        {.Name = "lblAuthor", .Class = "TcxLabel", .Parent = P, .Caption = " Author"},
        {.Name = "edAuthor", .Class = "TcxDBTextEdit", .Parent = P, .DataSource = "dsP", .DataField = "AUTHOR"},
        {.Name = "lblDate", .Class = "TcxLabel", .Parent = P, .Caption = " Date"},
        {.Name = "edDate", .Class = "TcxDBDateEdit", .Parent = P, .DataSource = "dsP", .DataField = "DATE"},
    };
    // Builds the two entries that belong to one line of the details page: its caption and the text
    // editor bound to a field of the archive. The eight pairs made with it differ just in their
    // names and fields.
    auto Note = [](const char* Label, const char* LabelCaption, const char* Edit, const char* Field) {
        return std::pair{TExpectedComponent{.Name = Label, .Class = "TcxLabel", .Parent = "tsDetails",
                                            .Caption = LabelCaption},
                         TExpectedComponent{.Name = Edit, .Class = "TcxDBTextEdit", .Parent = "tsDetails",
                                            .DataSource = "dsP", .DataField = Field}};
    };
    std::vector<TExpectedComponent> Details = {
        {.Name = "lblDescription", .Class = "TcxLabel", .Parent = D, .Caption = " Description"},
        {.Name = "memDescription", .Class = "TcxDBMemo", .Parent = D, .DataSource = "dsP", .DataField = "DESCRIPT"},
        {.Name = "gridPreview", .Class = "TStringGrid", .Parent = D},
        {.Name = "btnShowPattern", .Class = "TJvImgBtn", .Parent = D, .Caption = "Show Pattern"},
        {.Name = "gbTargetsAccepted", .Class = "TcxGroupBox", .Parent = D, .Caption = " Targets Accepted"},
        {.Name = "gbTargetsRejected", .Class = "TcxGroupBox", .Parent = D, .Caption = " Targets Rejected"},
        {.Name = "gbSensitivity", .Class = "TcxGroupBox", .Parent = D, .Caption = " Sensitivity"},
        {.Name = "gbAudio", .Class = "TcxGroupBox", .Parent = D, .Caption = " Audio"},
        {.Name = "gbExpert", .Class = "TcxGroupBox", .Parent = D, .Caption = " Expert"},
    };
    for (auto [L, E] : {Note("lblLocation", " Location", "edLocation", "LOCATION"),
                        Note("lblSoilConditions", " Soil Conditions", "edSoilConditions", "SOILCOND"),
                        Note("lblEMI", " EMI", "edEMI", "EMI"), Note("lblTrash", " Trash", "edTrash", "TRASH"),
                        Note("lblIron", " Iron", "edIron", "IRON"),
                        Note("lblAuthorD", " Author", "edAuthorD", "AUTHOR"),
                        Note("lblModes", " User Modes", "edModes", "MODES"),
                        Note("lblDPattern", " Discrimination", "edDPattern", "DPATTERN")}) {
        Details.push_back(L);
        Details.push_back(E);
    }
    struct TBox {
        const char* Group;
        const char* Name;
        const char* Caption;
        const char* Field;
    };
    const TBox Boxes[] = {
        {"gbTargetsAccepted", "cbCladCoins", "Clad Coins", "CLADCOINS"},
        {"gbTargetsAccepted", "cbSilverCoins", "Silver Coins", "AGCOINS"},
        {"gbTargetsAccepted", "cbGoldCoins", "Gold Coins", "AUCOINS"},
        {"gbTargetsAccepted", "cbGoldJewelry", "Gold Jewelry", "AUJEWELRY"},
        {"gbTargetsAccepted", "cbGoldNuggets", "Gold Nuggets", "AUNUGGETS"},
        {"gbTargetsAccepted", "cbSilverJewelry", "Silver Jewelry", "AGJEWELRY"},
        {"gbTargetsAccepted", "cbButtons", "Buttons", "BUTTONS"},
        {"gbTargetsAccepted", "cbBullets", "Bullets", "BULLETS"},
        {"gbTargetsAccepted", "cbBeltPlates", "Belt Plates", "BELTPLAT"},
        {"gbTargetsAccepted", "cbAIron", "Iron", "AIRON"},
        {"gbTargetsAccepted", "cbOther", "Other", "OTHER"},
        {"gbTargetsAccepted", "cbRelics", "Relics", "RELICS"},
        {"gbTargetsRejected", "cbFoils", "Foils", "FOIL"},
        {"gbTargetsRejected", "cbPulltabs", "Pulltabs", "PULLTABS"},
        {"gbTargetsRejected", "cbBeaverTails", "Beaver Tails", "BTAILS"},
        {"gbTargetsRejected", "cbCrownCaps", "Crown Caps", "CROWNCAPS"},
        {"gbTargetsRejected", "cbScrewCaps", "Screw Caps", "SCREWCAPS"},
        {"gbTargetsRejected", "cbNails", "Nails", "NAILS"},
        {"gbTargetsRejected", "cbRIron", "Iron", "RIRON"},
        {"gbTargetsRejected", "cbIronCoins", "Iron Coins", "IRONCOINS"},
        {"gbTargetsRejected", "cbROther", "Other", "ROTHER"},
    };
    // Beside its entry in the table, each check box is looked up for its ImmediatePost setting,
    // with which a tick goes to the record at once and not when the focus leaves the box.
    for (const TBox& B : Boxes) {
        Details.push_back({.Name = B.Name, .Class = "TcxDBCheckBox", .Parent = B.Group, .Caption = B.Caption,
                           .DataSource = "dsP", .DataField = B.Field, .Page = D});
        auto* Box = dynamic_cast<TcxCustomEdit*>(Editor->FindComponent(B.Name));
        ASSERT_NE(nullptr, Box) << B.Name;
        EXPECT_TRUE(Box->GetProperties()->ImmediatePost) << B.Name;
    }
    const TBox Settings[] = {
        {"gbSensitivity", "lblSensitivityMode", "Sensitivity Mode", "SENSMODE"},
        {"gbSensitivity", "lblManualSensitivity", "Manual Sensitivity Level", "MANSENSLVL"},
        {"gbSensitivity", "lblAutoSensitivity", "Auto Sensitivity Level", "AUTSENSLVL"},
        {"gbAudio", "lblTresholdLevel", "Treshold Level", "TRESHVOLVL"},
        {"gbAudio", "lblVolumeLimit", "Volume limit", "VOLLIMIT"},
        {"gbAudio", "lblVolumeGain", "Volume Gain", "VOLUMEGAIN"},
        {"gbAudio", "lblResponse", "Response", "RESPONSE"},
        {"gbAudio", "lblToneIDNoOfTones", "Tone ID No. of Tones", "IDNOTONES"},
        {"gbAudio", "lblToneIDSounds", "Tone ID Sounds", "IDSOUNDS"},
        {"gbAudio", "lblToneIDVariability", "Tonde ID Variability", "IDVARIABIL"},
        {"gbAudio", "lblToneIDLimits", "Tone ID Limits", "IDLIMITS"},
        {"gbAudio", "lblTresholdPitch", "Treshold Pitch", "TRESHPITCH"},
        {"gbExpert", "lblRecoveryDeep", "Recovery Deep", "RECDEEP"},
        {"gbExpert", "lblRecoveryFast", "Recovery Fast", "RECFAST"},
        {"gbExpert", "lblTrashDensity", "Trash Density", "TRASHDENS"},
        {"gbExpert", "lblGround", "Ground", "GROUND"},
        {"gbExpert", "lblNoiseCancel", "Noise Cancel", "NOISECANCL"},
    };
    // Each setting's caption and, beside it, its editor.
    std::vector<std::string> EditNames;
    // The space has to be reserved. The table entries keep pointers to the characters of these
    // strings, and a vector that grew would move the strings, leaving the earlier entries pointing
    // at memory no longer in use.
    EditNames.reserve(std::size(Settings));
    for (const TBox& B : Settings) {
        Details.push_back({.Name = B.Name, .Class = "TcxLabel", .Parent = B.Group, .Caption = B.Caption, .Page = D});
        // The editor's name is the caption's with its first three letters replaced: lblGround
        // becomes edGround. The string goes into EditNames first, because the entry on the next
        // line points into it.
        EditNames.push_back("ed" + std::string(B.Name).substr(3));
        Details.push_back({.Name = EditNames.back().c_str(), .Class = "TcxDBTextEdit", .Parent = B.Group,
                           .DataSource = "dsP", .DataField = B.Field, .Page = D});
    }
    ExpectComponents(Editor, Editor->pcPattern, Frame);
    ExpectComponents(Editor, Editor->pcPattern, PatternPage);
    ExpectComponents(Editor, Editor->pcPattern, Details);

    // The slot boxes list the twelve slots, SmartFind first.
    for (TcxComboBox* Box : {Editor->cbPatternDownload, Editor->cbPatternUpload}) {
        TStrings* Items = static_cast<TcxCustomComboBoxProperties*>(Box->GetProperties())->GetItems();
        ASSERT_EQ(PatternSlotCount, Items->GetCount());
        for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
            EXPECT_EQ(PatternSlotText(Slot), Items->Get(Slot - 1));
        EXPECT_EQ(0, Box->GetItemIndex());
    }
    // The grid: 51 x 36 with one fixed row and column, range selection.
    TStringGrid* G = Editor->gridPattern;
    // Fifty columns and thirty-five rows of pattern, with one more of each for the headers. A grid
    // cell's numbers are therefore the pattern's own, which count from 1.
    EXPECT_EQ(51, G->GetColCount());
    EXPECT_EQ(36, G->GetRowCount());
    EXPECT_EQ(1, G->GetFixedCols());
    EXPECT_EQ(1, G->GetFixedRows());
    EXPECT_TRUE(G->GetOptions().Contains(goRangeSelect));
    // The preview has no headers, so its cells count from 0 and its last one is (49, 34). At three
    // pixels a cell without lines between them that cell starts at 49 * 3 = 147 and 34 * 3 = 102.
    EXPECT_EQ(50, Editor->gridPreview->GetColCount());
    EXPECT_EQ(35, Editor->gridPreview->GetRowCount());
    EXPECT_EQ(Rect(147, 102, 150, 105), Editor->gridPreview->CellRect(49, 34));
    EXPECT_FALSE(Editor->gridPreview->GetEnabled());
    // The archive list on the main window's archive.
    TcxGridDBTableView* V = Editor->ViewPatterns;
    EXPECT_EQ(F()->GetTables()->dsP, V->GetDataController()->GetDataSource());
    const char* Columns[] = {"  Date", " Name", "  Description", "  Author"};
    ASSERT_EQ(4, V->GetColumnCount());
    for (Integer I = 0; I < 4; ++I)
        EXPECT_EQ(Columns[I], V->GetColumn(I)->GetCaption());
    // The list takes no new records and no typing, but deletes a record without asking.
    EXPECT_FALSE(V->GetOptionsData()->GetInserting());
    EXPECT_TRUE(V->GetOptionsData()->GetDeleting());
    EXPECT_FALSE(V->GetOptionsData()->GetDeletingConfirmation());
    EXPECT_FALSE(V->GetOptionsData()->GetEditing());

    EXPECT_EQ(std::vector<std::string>{}, LayoutFaults(Editor, Editor->pcPattern));
}

// The exchanges click like every other button; a download pressed while
// another runs does nothing else, and each exchange is logged.
TEST_F(PatternEditorTest, ExchangesClickAndABusyDownloadIsRefused) {
    Model().SetSlotPattern(0x2B, PackedBytes(StripedPattern(8)));
    F()->cbReadOnly->SetChecked(false);
    F()->timerConnection->SetEnabled(true);
    F()->SetSoundOn(true);
    Open(StripedPattern(2));
    TEventLog* Log = F()->GetEventLog();
    // Counts the log's lines from a given one on that end with the text. Just the end is compared,
    // because what a line begins with is of no interest here. The length is checked first, since
    // the subtraction of the sizes would wrap round for a line shorter than the text.
    auto Logged = [&](Integer From, const char* Text) {
        Integer N = 0;
        for (Integer I = From; I < Log->GetCount(); ++I)
        {
            const std::string Line = Log->GetLine(I), Tail = Text;
            if (Line.size() >= Tail.size() && Line.compare(Line.size() - Tail.size(), Tail.size(), Tail) == 0) ++N;
        }
        return N;
    };
    TSoundNames Sounds;
    // Presses a button with a new recorder in place and gives back the names of the sounds it
    // played, so that each press is judged by itself.
    auto Press = [&](TJvImgBtn* Button) {
        auto Sink = std::make_shared<TRecordingSoundSink>();
        SetSoundSink(Sink);
        Button->Click();
        WaitForSoundIdle();
        return Sounds.Names(*Sink);
    };
    const std::vector<AnsiString> OneClick{"click"};

    // Keeps the first download waiting for its reply, so that the second press surely finds it
    // still running.
    S->Detector.HoldNextReplyTo(0x2B);
    Editor->cbPatternDownload->SetItemIndex(3); // "My Pattern 2"
    Integer LogFrom = Log->GetCount();
    EXPECT_EQ(OneClick, Press(Editor->btnPatternDownload));
    EXPECT_EQ("DownloadPatternE", F()->GetLink()->GetRunningCommand());
    EXPECT_EQ(1, Logged(LogFrom, " COMMAND> Download Pattern"));
    // The request is sent some time after the press. Counting before it had gone out would make
    // the comparison further down see one request too many.
    ASSERT_TRUE(PumpUntil([&] { return !S->Detector.GetRequests().empty(); }));
    const std::size_t Requests = S->Detector.GetRequests().size();

    // Busy: a second press clicks and changes nothing.
    Editor->cbPatternDownload->SetItemIndex(0);
    LogFrom = Log->GetCount();
    EXPECT_EQ(OneClick, Press(Editor->btnPatternDownload));
    EXPECT_EQ("DownloadPatternE", F()->GetLink()->GetRunningCommand());
    EXPECT_EQ(0, Logged(LogFrom, " COMMAND> Download Pattern"));
    S->Detector.ReleaseHeldReplies();
    ASSERT_TRUE(Done());
    EXPECT_EQ(Requests, S->Detector.GetRequests().size());
    EXPECT_EQ(StripedPattern(8), Editor->EditorPattern);

    LogFrom = Log->GetCount();
    Editor->cbPatternUpload->SetItemIndex(2); // "My Pattern 1"
    EXPECT_EQ(OneClick, Press(Editor->btnPatternUpload));
    EXPECT_EQ(1, Logged(LogFrom, " COMMAND> Upload Pattern"));
    ASSERT_TRUE(S->Settle());
    // What arrives is pattern 8, which the download brought into the editor, and not pattern 2,
    // with which it was opened. Item 2 goes to selector 0x2A.
    EXPECT_EQ(PackedBytes(StripedPattern(8)), Model().GetSlotPattern(0x2A));
    SetSoundSink(CreateSilentSoundSink());
}

// Save As stamps the new record with today and the user; Save stamps the
// current one with today and keeps its name and author.
TEST_F(PatternEditorTest, SavedRecordsCarryTodayAndTheAuthor) {
    FillArchive({1});
    EditAndPost(Archive(), [this] {
        // A date counts in days, so this one lies 400 days back. Together with the foreign author
        // it makes clear which of the fields Save renews and which it keeps.
        Archive()->FieldByName("DATE")->SetAsDateTime(Date() - 400);
        Archive()->FieldByName("AUTHOR")->SetAsString("Someone else");
    });
    Open(StripedPattern(4));
    // The date is taken before and after the press, so a save that runs across midnight may carry
    // either of the two days.
    const TDateTime First = Date();
    Editor->btnSave->Click();
    const TDateTime Last = Date();
    auto Today = [&] {
        const TDateTime D = Archive()->FieldByName("DATE")->GetAsDateTime();
        return D >= First && D <= Last;
    };
    EXPECT_TRUE(Today());
    EXPECT_EQ("Someone else", Archive()->FieldByName("AUTHOR")->GetAsString());
    EXPECT_EQ("My Pattern #000000", Archive()->FieldByName("NAME")->GetAsString());
    EXPECT_EQ(PatternToText(StripedPattern(4)), RecordPattern());

    Editor->btnSaveAs->Click();
    EXPECT_EQ(2, Archive()->GetRecordCount());
    // The second record: its IDX is 2, while the number in its name is one less.
    EXPECT_EQ(2, Archive()->FieldByName("IDX")->GetAsInteger());
    EXPECT_EQ("My Pattern #000001", Archive()->FieldByName("NAME")->GetAsString());
    EXPECT_EQ(CurrentUserName(), Archive()->FieldByName("AUTHOR")->GetAsString());
    EXPECT_TRUE(Today());
}

// The list's layout is the editor's own: stored at close beside the
// window's size, restored at the next opening.
TEST_F(PatternEditorTest, TheListsLayoutSurvivesTheNextOpening) {
    FillArchive({1});
    Open();
    TcxGridColumn* Author = Editor->ViewPatterns->GetColumn(3);
    ASSERT_EQ("  Author", Author->GetCaption());
    ASSERT_TRUE(Author->GetVisible());
    Author->SetVisible(false);
    Editor->Close();
    Settled();
    // The layout has to come out of the settings and not out of a form that was merely hidden, so
    // the editor is freed and a new one made.
    Editor->Free();
    Editor = nullptr;
    Open();
    EXPECT_FALSE(Editor->ViewPatterns->GetColumn(3)->GetVisible());
    // Another column is still visible, so it is the one change that was restored and not a list
    // without columns.
    EXPECT_TRUE(Editor->ViewPatterns->GetColumn(1)->GetVisible());
}

// Of the three openers only the modes page's plays a click of its own.
TEST_F(PatternEditorTest, OnlyTheModesOpenerClicks) {
    FillArchive({1});
    F()->SetSoundOn(true);
    TSoundNames Sounds;
    struct TCase {
        const char* Name;
        void (TfrmMain::*Open)(TObject*);
        bool Clicks;
    };
    for (const TCase& C : {TCase{"slot", &TfrmMain::btnPEditClick, false},
                           TCase{"archive", &TfrmMain::btnEditPatternAClick, false},
                           TCase{"mode", &TfrmMain::btnModeEditPatternClick, true}}) {
        SCOPED_TRACE(C.Name);
        // Without a selected slot the first opener would do nothing. The archive's record, made at
        // the start, does the same for the second one.
        Patterns().SelectedPatternSlot = 3;
        bool Ran = false;
        WhenPatternEditorRuns(F(), [&](TfrmPattern* E) {
            Ran = true;
            // Closing by Exit clicks; only the opener's own sound counts here.
            E->Close();
        });
        // In place before the opener runs, so that it also catches a sound played before the
        // editor appears.
        auto Sink = std::make_shared<TRecordingSoundSink>();
        SetSoundSink(Sink);
        (F()->*C.Open)(nullptr);
        WaitForSoundIdle();
        EXPECT_TRUE(Ran);
        EXPECT_EQ(C.Clicks ? std::vector<AnsiString>{"click"} : std::vector<AnsiString>{}, Sounds.Names(*Sink));
    }
    SetSoundSink(CreateSilentSoundSink());
}

// A file that cannot be written raises the run-time input-output error for
// the default exception dialog; a name that is no file is refused by the
// open dialog itself. Either way the pattern stays as it was.
TEST_F(PatternEditorTest, FileErrorsLeaveThePattern) {
    Open(StripedPattern(3));
    // A folder where the file should be.
    ASSERT_TRUE(std::filesystem::create_directory(Dir.OS() + "/folder.ptrn"));
    // The dialog's answer names an existing folder. Export cannot open it for writing, while for
    // Import the open dialog already turns the name down, so no reading is tried and nothing is
    // raised.
    Dialogs.Answer = Dir / "folder.ptrn";
    EXPECT_THROW(Editor->btnExportClick(nullptr), EInOutError);
    EXPECT_NO_THROW(Editor->btnImportClick(nullptr));
    EXPECT_EQ(StripedPattern(3), Editor->EditorPattern);
    EXPECT_EQ(RejectedAreaText(StripedPattern(3)), Editor->lblDiscrim->GetText());
}

// The details page's picture follows the pattern being edited, in the
// editor's colours.
TEST_F(PatternEditorTest, ThePreviewShowsThePatternBeingEdited) {
    TPatternGrid P;
    P.Set(5, 6, 1);
    Open(P);
    TStringGrid* G = Editor->gridPreview;
    // Reads a cell by its pattern numbers, which start at 1, from a grid that counts from 0. With
    // cells three pixels wide, one pixel in is the middle. The details page is brought up first,
    // because a picture on a hidden page is not painted.
    auto ShownCell = [&](Integer Col, Integer Row) {
        Editor->btnShowDetails->Click();
        G->Repaint();
        Settled();
        const TRect R = G->CellRect(Col - 1, Row - 1);
        return PixelOf(G, R.Left + 1, R.Top + 1);
    };
    EXPECT_EQ(Shown(0x808080), ShownCell(5, 6));
    EXPECT_EQ(Shown(0xC0DCC0), ShownCell(1, 1));
    EXPECT_EQ(Shown(0xC0DCC0), ShownCell(50, 35));
    Editor->btnShowPattern->Click();
    // The selection is a single cell, the last one in both directions, so an error of one in the
    // numbering would show at once. The cell beside it, checked at the end, must stay as it was.
    Editor->gridPattern->SetSelection(TGridRect{50, 35, 50, 35});
    Editor->btnReject->Click();
    EXPECT_EQ(Shown(0x808080), ShownCell(50, 35));
    EXPECT_EQ(Shown(0xC0DCC0), ShownCell(49, 35));
}

// Opened from the archive the window is lower by the list it hides; the
// size it keeps is the whole window's, so that openings from the archive
// do not shrink it run by run.
TEST_F(PatternEditorTest, TheArchiveLayoutKeepsTheWholeWindowsSize) {
    // A screen with room for the stored size: sizes are held to it.
    SetScreenSize(1280, 1024);
    // As a guard it puts the screen back on every way out of the test, also when an assertion ends
    // it early.
    ScopeGuard RestoreScreen([] { SetScreenSize(1024, 768); });
    FillArchive({1});
    TIniFile(Dir / "Keldro.ini").WriteInteger("frmPattern", "ClientHeight", 900);
    TIniFile(Dir / "Keldro.ini").WriteInteger("frmPattern", "ClientWidth", 950);
    // One run would not show a slow loss. If the lowered height were stored, each opening would
    // start from the one before it less the hidden list, so the file is checked after each of
    // three.
    for (int Run = 0; Run < 3; ++Run) {
        SCOPED_TRACE(Run);
        // This variable hides the colour function of the same name until the end of the loop's
        // body.
        Integer Shown = 0;
        WhenPatternEditorRuns(F(), [&](TfrmPattern* E) {
            Shown = E->GetClientHeight();
            E->btnExit->Click();
        });
        F()->btnEditPatternAClick(nullptr);
        EXPECT_LT(Shown, 900) << "lower by the hidden list";
        EXPECT_EQ(900, TIniFile(Dir / "Keldro.ini").ReadInteger("frmPattern", "ClientHeight", 0));
        EXPECT_EQ(950, TIniFile(Dir / "Keldro.ini").ReadInteger("frmPattern", "ClientWidth", 0));
    }
    // At last the editor is opened for a slot, with its list visible, and has to come up in the
    // full stored height.
    Patterns().SelectedPatternSlot = 2;
    Integer Height = 0;
    WhenPatternEditorRuns(F(), [&](TfrmPattern* E) {
        Height = E->GetClientHeight();
        E->btnExit->Click();
    });
    F()->btnPEditClick(nullptr);
    EXPECT_EQ(900, Height);
}

// The archive list takes part in the focused-cell highlight: its tag is 1
// while it has the focus, and its cells go through the highlight's drawing.
TEST_F(PatternEditorTest, TheArchiveListsTagFollowsTheFocus) {
    FillArchive({1, 2});
    Open();
    // The tag is checked before, during and after the list has the focus, so both its setting and
    // its taking back are covered.
    EXPECT_EQ(0, Editor->ViewPatterns->GetTag());
    EXPECT_TRUE(Editor->ViewPatterns->OnCustomDrawCell);
    Editor->gridPatterns->SetFocus();
    Settled();
    EXPECT_EQ(1, Editor->ViewPatterns->GetTag());
    Editor->gridPattern->SetFocus();
    Settled();
    EXPECT_EQ(0, Editor->ViewPatterns->GetTag());
}

// Opening from the archive holds the archive's controls only while the
// editor is made: the modal run and the pages after it follow the table.
TEST_F(PatternEditorTest, TheArchiveOpenerReleasesTheTablesControls) {
    FillArchive({1, 2});
    bool Ran = false;
    WhenPatternEditorRuns(F(), [&](TfrmPattern* E) {
        Ran = true;
        // Checked inside the modal run. A table still held there would leave the list and the
        // record's editors without news of the table while the user works with them.
        EXPECT_FALSE(Archive()->ControlsDisabled());
        EXPECT_EQ(2, E->ViewPatterns->GetDataController()->GetRecordCount());
        E->btnExit->Click();
    });
    F()->btnEditPatternAClick(nullptr);
    EXPECT_TRUE(Ran);
    EXPECT_FALSE(Archive()->ControlsDisabled());
}

// Maximize and its way back show their own glyphs; Exit shows its own.
TEST_F(PatternEditorTest, TheFrameButtonsShowTheirGlyphs) {
    Open();
    // Compares a button's picture with a bitmap from the program's resources, point by point. The
    // size comes first, since the loops run over the glyph's points and read the same places in
    // the other bitmap.
    auto Matches = [](TJvTransparentButton* Button, const char* Name) {
        auto Expected =
            std::unique_ptr<TBitmap, void (*)(TBitmap*)>(new TBitmap(), [](TBitmap* B) { B->Free(); });
        if (FindResource(HInstance, Name, RT_BITMAP) == nullptr) return false;
        Expected->LoadFromResourceName(HInstance, Name);
        TBitmap* Glyph = Button->GetGlyph();
        if (Expected->GetWidth() != Glyph->GetWidth() || Expected->GetHeight() != Glyph->GetHeight()) return false;
        for (Integer Y = 0; Y < Glyph->GetHeight(); ++Y)
            for (Integer X = 0; X < Glyph->GetWidth(); ++X)
                if (Expected->GetCanvas()->GetPixel(X, Y) != Glyph->GetCanvas()->GetPixel(X, Y)) return false;
        return true;
    };
    EXPECT_TRUE(Matches(Editor->btnExit, "exit"));
    EXPECT_TRUE(Matches(Editor->btnMaximize, "maximize"));
    Editor->btnMaximize->Click();
    EXPECT_TRUE(Matches(Editor->btnMaximize, "restore"));
    // Shows that the two pictures differ. Otherwise the check before it would say nothing about
    // which of them is shown.
    EXPECT_FALSE(Matches(Editor->btnMaximize, "maximize"));
    Editor->btnMaximize->Click();
    EXPECT_TRUE(Matches(Editor->btnMaximize, "maximize"));
}

// The archive takes records only by "Save As": over an empty archive the
// record's editors take no typing (it would make an unlisted record and lose
// the text); once a record exists, what is typed lands on it.
TEST_F(PatternEditorTest, TheRecordsEditorsWaitForARecord) {
    F()->GetTables()->tbPm->EmptyTable();
    TfrmPattern* E = Open();
    // Types into an editor as a user would. The characters go to the window that really has the
    // focus after SetFocus, because the editor's text may be taken by an inner window and not by
    // the named control.
    const auto Type = [&](const char* Name, const char* Text) {
        auto* Box = dynamic_cast<TcxCustomEdit*>(E->FindComponent(Name));
        ASSERT_NE(nullptr, Box) << Name;
        Box->SetFocus();
        Settled();
        const HWND W = GetFocus();
        for (const char* C = Text; *C; ++C)
            SendMessageA(W, WM_CHAR, static_cast<Byte>(*C), 0);
        Settled();
    };
    for (const char* Name : {"edName", "edAuthor"})
        ASSERT_NO_FATAL_FAILURE(Type(Name, "Alpha"));
    // The next editor is on the details page, which has to be shown before it can take the focus.
    E->btnShowDetails->Click();
    Settled();
    ASSERT_NO_FATAL_FAILURE(Type("edAuthorD", "Alpha"));
    // Browse means that typing has started neither a new record nor an edit.
    EXPECT_EQ(dsBrowse, Archive()->GetState());
    EXPECT_EQ(0, Archive()->GetRecordCount());

    E->btnSaveAs->Click();
    Settled();
    ASSERT_EQ(1, Archive()->GetRecordCount());
    ASSERT_NO_FATAL_FAILURE(Type("edAuthorD", "Bob"));
    // The typed author has not been posted by the test. Closing has to write it, which the browse
    // state and the field below confirm.
    E->Close();
    Settled();
    EXPECT_EQ(dsBrowse, Archive()->GetState());
    ASSERT_EQ(1, Archive()->GetRecordCount());
    // Looks for the typed letters within the field and not for an exact match: Save As had already
    // put the user's name there, and the typing did not replace it.
    EXPECT_NE(AnsiString::npos, Archive()->FieldByName("AUTHOR")->GetAsString().find("Bob"))
        << Archive()->FieldByName("AUTHOR")->GetAsString();
}

// A date that is none, typed into the record's Date box with a name before
// it, when the editor closes: the name is written into the record, and the
// date, left out, is named as the main window's close names a value it
// cannot keep, in a box and in the log.
TEST_F(PatternEditorTest, ARefusedDateAtTheCloseIsNamedAndTheRestKept) {
    TfrmPattern* E = Open();
    E->btnSaveAs->Click();
    Settled();
    ASSERT_EQ(1, Archive()->GetRecordCount());
    const TDateTime Saved = Archive()->FieldByName("DATE")->GetAsDateTime();
    const auto Type = [&](const char* Name, const char* Text) {
        auto* Box = dynamic_cast<TcxCustomEdit*>(E->FindComponent(Name));
        ASSERT_NE(nullptr, Box) << Name;
        Box->SetFocus();
        Settled();
        // Selecting the old text makes the typing replace it, so the name can be compared exactly
        // afterwards.
        Box->SelectAll();
        const HWND W = GetFocus();
        for (const char* C = Text; *C; ++C)
            SendMessageA(W, WM_CHAR, static_cast<Byte>(*C), 0);
        Settled();
    };
    ASSERT_NO_FATAL_FAILURE(Type("edName", "Beach"));
    // Whichever part is read as the month, 31 is none, so the text is no date under either order
    // of day and month.
    ASSERT_NO_FATAL_FAILURE(Type("edDate", "31/31/2026"));
    const std::size_t Before = Dialogs.Asked.size();
    E->Close();
    Settled();
    EXPECT_EQ(dsBrowse, Archive()->GetState());
    EXPECT_EQ("Beach", Archive()->FieldByName("NAME")->GetAsString());
    EXPECT_EQ(static_cast<double>(Saved),
              static_cast<double>(Archive()->FieldByName("DATE")->GetAsDateTime()));
    // Exactly one box, and its place is right after those counted before the close.
    ASSERT_EQ(Before + 1, Dialogs.Asked.size());
    const AnsiString Said =
        "Keldro could not keep a value that was still being typed; the rest of its record "
        "and of its table is saved as usual:\n\npatterns.dbf: \"31/31/2026\" cannot be "
        "kept in \"Date\"";
    // The box's text has to begin with these words; it may go on after them.
    EXPECT_EQ(0u, Dialogs.Asked.back().Text.find(Said)) << Dialogs.Asked.back().Text;
    std::size_t Logged = 0;
    for (const AnsiString& Line : F()->GetEventLog()->GetLines())
        if (Line.find(" WARNING: Keldro could not keep a value that was still being typed") !=
            AnsiString::npos)
            ++Logged;
    EXPECT_EQ(1u, Logged);
}

// The window itself: border-less and black, centred on the desktop inside a
// raised frame, its two pages named and their tabs hidden; with nothing
// stored its size is the least one, and before an opener copies a pattern
// in every cell accepts.
TEST_F(PatternEditorTest, TheWindowStartsBorderlessCentredAndAllAccept) {
    // Made by hand and not through Open, because the pattern has to be seen before SetPattern has
    // given the editor one.
    Editor = new TfrmPattern(F());
    Editor->AfterConstruction();
    int Rejected = 0;
    for (int C = 1; C <= PatternColumns; ++C)
        for (int R = 1; R <= PatternRows; ++R)
            Rejected += Editor->EditorPattern.Get(C, R);
    EXPECT_EQ(0, Rejected) << "every cell accepts";
    Editor->Show();
    Settled();
    EXPECT_EQ(bsNone, Editor->GetBorderStyle());
    EXPECT_EQ(clBlack, Editor->GetColor());
    EXPECT_EQ(poDesktopCenter, Editor->GetPosition());
    EXPECT_EQ(863, Editor->GetClientWidth()) << "no stored size: 800 raised to the least";
    EXPECT_EQ(732, Editor->GetClientHeight()) << "no stored size: 600 raised to the least";
    const TRect Desktop = Screen->GetDesktopRect();
    // Half of the room that is left, rounded down: a window 863 wide on a desktop 1024 wide starts
    // at 161 / 2 = 80.
    EXPECT_EQ(Desktop.Left + (Desktop.Width() - Editor->GetWidth()) / 2, Editor->GetLeft());
    EXPECT_EQ(Desktop.Top + (Desktop.Height() - Editor->GetHeight()) / 2, Editor->GetTop());
    ASSERT_NE(nullptr, Editor->bvlFrame);
    EXPECT_EQ(alClient, Editor->bvlFrame->GetAlign());
    EXPECT_EQ(bsFrame, Editor->bvlFrame->GetShape());
    EXPECT_EQ(bsRaised, Editor->bvlFrame->GetStyle());
    EXPECT_EQ("Pattern", Editor->tsPattern->GetCaption());
    EXPECT_EQ("Details", Editor->tsDetails->GetCaption());
}

// The header cells: silver, their numbers in black 6-point Tahoma inside the
// cell less two pixels all round (the display smooths the black into greys).
TEST_F(PatternEditorTest, TheHeaderCellsShowTheirNumbersInsideAMargin) {
    Open();
    TStringGrid* G = Editor->gridPattern;
    G->Repaint();
    Settled();
    std::vector<std::uint32_t> Pixels;
    int W = 0, H = 0;
    ASSERT_TRUE(ReadWindowPixels(Editor->GetHandle(), Pixels, W, H));
    RECT Window{};
    GetWindowRect(Editor->GetHandle(), &Window);
    // One header of each kind: the number of column 8 in the top row, and the number of row 28 in
    // the left column.
    for (const TGridCoord Cell : {TGridCoord{8, 0}, TGridCoord{0, 28}}) {
        SCOPED_TRACE(std::to_string(Cell.X) + "," + std::to_string(Cell.Y));
        const TRect R = G->CellRect(Cell.X, Cell.Y);
        const TPoint Origin = G->ClientToScreen(TPoint{R.Left, R.Top});
        ASSERT_GE(Origin.x - Window.left, 0);
        ASSERT_LE(Origin.x - Window.left + R.Width(), W);
        ASSERT_LE(Origin.y - Window.top + R.Height(), H);
        int Dark = 0;
        for (int Y = 0; Y < R.Height(); ++Y)
            for (int X = 0; X < R.Width(); ++X) {
                const std::size_t At = static_cast<std::size_t>(Origin.y - Window.top + Y) * W +
                                       static_cast<std::size_t>(Origin.x - Window.left + X);
                const std::uint32_t Pixel = Pixels[At] & 0xFFFFFF;
                // In a cell of 12 pixels the margin is offsets 0, 1, 10 and 11, which leaves a
                // field of 8 by 8 for the number. A margin pixel has to be plain silver, so a
                // number that runs over shows up here.
                const bool Margin = X < 2 || Y < 2 || X >= R.Width() - 2 || Y >= R.Height() - 2;
                if (Margin) {
                    EXPECT_EQ(Shown(0xC0C0C0), Pixel) << std::hex << X << "," << Y;
                    continue;
                }
                const std::uint32_t Red = Pixel >> 16, Green = (Pixel >> 8) & 0xFF, Blue = Pixel & 0xFF;
                // Smoothing in greys keeps the three parts equal and no lighter than the silver
                // behind. A tinted pixel would mean a coloured font or smoothing by colour.
                EXPECT_TRUE(Red == Green && Green == Blue && Red <= 0xC0)
                    << std::hex << Pixel << " at " << X << "," << Y;
                if (Red < 0x30) ++Dark;
            }
        EXPECT_GE(Dark, 3) << "the number is drawn";
        // Calls the drawing handler once more for this cell, because the canvas keeps the font of
        // the last cell drawn. Without it the checks below might find the font of some other cell.
        Editor->gridPatternDrawCell(G, Cell.X, Cell.Y, R, TGridDrawState{gdFixed});
        EXPECT_EQ("Tahoma", G->GetCanvas()->GetFont()->GetName());
        EXPECT_EQ(6, G->GetCanvas()->GetFont()->GetSize());
        EXPECT_EQ(clBlack, G->GetCanvas()->GetFont()->GetColor());
    }
}

// However the pattern being edited is replaced (another archive record
// focused, "Load", "Import" or a download's reply) the grid shows the new
// pattern at once, and so does the details page's picture when shown:
// nothing else draws them again.
TEST_F(PatternEditorTest, AReplacedPatternShowsWithoutARepaint) {
    FillArchive({1, 2, 3});
    Model().SetSlotPattern(0x2B, PackedBytes(StripedPattern(5)));
    const AnsiString File = Dir / "i.ptrn";
    WriteFileBytes(File, BuildPatternFile(StripedPattern(4)));
    F()->timerConnection->SetEnabled(true);
    Open();
    // Starts from the first record. The cases count on it, as they move on from there one record
    // at a time.
    Archive()->First();
    Settled();
    Editor->cbPatternDownload->SetItemIndex(3); // "My Pattern 2"
    struct TCase {
        const char* Name;
        std::function<void()> Replace;
        Integer Seed;
        bool Details;
    };
    // The cases build on each other. Next goes from record 1 to 2, and Load then reads record 2
    // again, so both expect seed 2. The file holds seed 4 and the detector seed 5. The last case
    // moves on to record 3 with the details page in view.
    const TCase Cases[] = {
        {"focused record", [&] { Archive()->Next(); }, 2, false},
        {"Load", [&] { Editor->btnLoad->Click(); }, 2, false},
        {"Import",
         [&] {
             Dialogs.Answer = File;
             Editor->btnImport->Click();
         },
         4, false},
        {"download",
         [&] {
             Editor->btnPatternDownload->Click();
             ASSERT_TRUE(Done());
         },
         5, false},
        {"focused record, details shown",
         [&] {
             Editor->btnShowDetails->Click();
             Settled();
             Archive()->Next();
         },
         3, true},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Every cell shown rejected, without the editor's own ways.
        Editor->EditorPattern = AllRejectPattern();
        // Puts the wholly rejected pattern on the screen. From here on the test asks for no
        // repaint, and Settled paints just what the editor itself has marked, so old cells would
        // remain visible if it marked nothing.
        Editor->gridPattern->Repaint();
        Editor->gridPreview->Repaint();
        Settled();
        C.Replace();
        Settled();
        const TPatternGrid Expected = StripedPattern(C.Seed);
        ASSERT_EQ(Expected, Editor->EditorPattern);
        TStringGrid* Grid = C.Details ? Editor->gridPreview : Editor->gridPattern;
        // The preview has no headers and so lies one cell lower in its numbers than the pattern.
        // The inset finds the middle of a cell, 6 of 12 pixels in the editor's grid and 1 of 3 in
        // the preview.
        const Integer Shift = C.Details ? 1 : 0, Inset = C.Details ? 1 : 6;
        std::vector<std::uint32_t> Pixels;
        int W = 0, H = 0;
        ASSERT_TRUE(ReadWindowPixels(Editor->GetHandle(), Pixels, W, H));
        RECT Window{};
        GetWindowRect(Editor->GetHandle(), &Window);
        int Accepted = 0;
        for (const Integer Row : {1, 20, 35})
            for (Integer Col = 1; Col <= PatternColumns; ++Col) {
                const TRect R = Grid->CellRect(Col - Shift, Row - Shift);
                const TPoint P = Grid->ClientToScreen(TPoint{R.Left + Inset, R.Top + Inset});
                const int X = P.x - Window.left, Y = P.y - Window.top;
                ASSERT_TRUE(X >= 0 && Y >= 0 && X < W && Y < H);
                const bool Reject = Expected.Get(Col, Row) == 1;
                // Counts the sampled cells that accept. The screen was all reject before, so just
                // these prove that something was drawn anew.
                Accepted += Reject ? 0 : 1;
                // The selection, cell (1, 1), has colours of its own.
                if (!C.Details && Col == 1 && Row == 1) continue;
                EXPECT_EQ(Shown(Reject ? 0x808080 : 0xC0DCC0),
                          Pixels[static_cast<std::size_t>(Y) * W + X] & 0xFFFFFF)
                    << Col << "," << Row;
            }
        EXPECT_GT(Accepted, 0) << "some cells to show the change";
    }
}

// While a range is dragged its outline follows the moving corner: the cells
// that were its edge lose their red as the range grows past them.
TEST_F(PatternEditorTest, TheOutlineFollowsARangeAsItIsDragged) {
    Open();
    TStringGrid* G = Editor->gridPattern;
    const HWND W = G->GetHandle();
    // Mouse messages sent by grid cell, with the held button passed in the keys. A move with the
    // left button down is what extends the range.
    const auto Send = [&](UINT Message, WPARAM Keys, Integer Col, Integer Row) {
        const TPoint P = CellMiddle(Col, Row);
        SendMessageA(W, Message, Keys, MAKELPARAM(P.x, P.y));
        Settled();
    };
    // The point two pixels in from the right edge of a cell, and from its bottom.
    const auto RightEdge = [&](Integer Col, Integer Row) {
        // The right side of a cell's rectangle lies outside it, so one less is its last pixel
        // column. The same goes for the bottom in the next helper.
        const TRect R = G->CellRect(Col, Row);
        return PixelOf(G, R.Right - 1, R.Top + 6);
    };
    const auto BottomEdge = [&](Integer Col, Integer Row) {
        const TRect R = G->CellRect(Col, Row);
        return PixelOf(G, R.Left + 6, R.Bottom - 1);
    };
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 3, 4);
    Send(WM_MOUSEMOVE, MK_LBUTTON, 4, 5);
    EXPECT_EQ((TGridRect{3, 4, 4, 5}), G->GetSelection());
    EXPECT_EQ(Shown(0x0000FF), RightEdge(4, 5));
    EXPECT_EQ(Shown(0x0000FF), BottomEdge(4, 5));
    // Growing the range by one cell both ways makes (4, 5) an inner cell. Its red was drawn by the
    // step before, so the grid has to draw this cell again as well as the new ones.
    Send(WM_MOUSEMOVE, MK_LBUTTON, 5, 6);
    EXPECT_EQ((TGridRect{3, 4, 5, 6}), G->GetSelection());
    EXPECT_EQ(Shown(0xF0CAA6), RightEdge(4, 5)) << "no longer the edge";
    EXPECT_EQ(Shown(0xF0CAA6), BottomEdge(4, 5));
    EXPECT_EQ(Shown(0x0000FF), RightEdge(5, 6));
    EXPECT_EQ(Shown(0x0000FF), BottomEdge(5, 6));
    Send(WM_LBUTTONUP, 0, 5, 6);
    EXPECT_EQ((TGridRect{3, 4, 5, 6}), G->GetSelection());
}

// Each opener repaints the grid it opened the editor from: the accepted
// edit shows there without anything else drawing it again.
TEST_F(PatternEditorTest, EachOpenerShowsTheAcceptedEditOnItsGrid) {
    // Leaves slot 1 empty, which is the accepting pattern the first case starts from. The record
    // is then given an all-accept pattern to match.
    FillArchive({1});
    EditAndPost(Archive(),
                [this] { Archive()->FieldByName("PATTERN")->SetAsString(PatternToText(TPatternGrid())); });
    const auto CellShown = [this](TControl* Grid, Integer Col, Integer Row) {
        return ShownGridCell(F(), Grid, Col, Row);
    };
    const auto MainSettled = [this] {
        for (int I = 0; I < 5; ++I)
            Application->ProcessMessages();
        F()->Update();
    };
    struct TCase {
        const char* Name;
        TJvTransparentButton* TfrmMain::*Page;
        Integer Slot;
        void (TfrmMain::*Open)(TObject*);
        TStringGrid* TfrmMain::*Grid;
    };
    // Each row joins a page of the main window, the slot to select, the opener on that page and
    // the grid that has to show the result. Slot 0 in the last two keeps the edit from going into
    // a slot as well.
    const TCase Cases[] = {
        {"slot", &TfrmMain::JvTransparentButton3, 1, &TfrmMain::btnPEditClick, &TfrmMain::gridPSmartfind},
        {"archive", &TfrmMain::JvTransparentButton4, 0, &TfrmMain::btnEditPatternAClick,
         &TfrmMain::gridPatternA},
        {"mode", &TfrmMain::JvTransparentButton2, 0, &TfrmMain::btnModeEditPatternClick,
         &TfrmMain::gridModesPattern},
    };
    F()->Show();
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // The page is brought up first, since the pixels of its grid can be read only while it is
        // in view.
        F()->TabButtonClick(F()->*C.Page);
        MainSettled();
        Patterns().SelectedPatternSlot = C.Slot;
        TStringGrid* Grid = F()->*C.Grid;
        // Starts from an accepted cell. Without this the later check could pass on a cell that was
        // already rejected.
        ASSERT_EQ(0xC0DCC0u, CellShown(Grid, 1, 1));
        bool Ran = false;
        WhenPatternEditorRuns(F(), [&](TfrmPattern* E) {
            Ran = true;
            E->gridPattern->SetSelection(TGridRect{1, 1, 3, 3});
            E->btnReject->Click();
            E->btnAcceptAndClose->Click();
        });
        (F()->*C.Open)(nullptr);
        ASSERT_TRUE(Ran);
        MainSettled();
        EXPECT_EQ(0x646464u, CellShown(Grid, 1, 1)) << std::hex << CellShown(Grid, 1, 1);
        // The numbers fit grids without header cells, counted from 0: (1, 1) is pattern cell (2,
        // 2), within the rejected block of 1 to 3, and (3, 3) is pattern cell (4, 4), just outside
        // it.
        EXPECT_EQ(0xC0DCC0u, CellShown(Grid, 3, 3)) << std::hex << CellShown(Grid, 3, 3);
    }
}

// While the editor's own download waits for its reply, each of its actions
// that reads or changes the pattern being edited (or the archive from it)
// is refused with the main window's word in the status strip, no dialog:
// the pattern, the archive and the selected slot stay as they were, and
// the editor stays open. The reply then fills the pattern, and each action
// works again.
TEST_F(PatternEditorTest, ItsActionsWaitWhileItsDownloadRuns) {
    Model().SetSlotPattern(0x2B, PackedBytes(StripedPattern(5)));
    F()->timerConnection->SetEnabled(true);
    FillArchive({20});
    Patterns().SelectedPatternSlot = 3;
    Patterns().Slot(3) = StripedPattern(30);
    // This local hides the fixture's member of the same name, so the checks on Asked below read
    // this one.
    TScriptedDialogs Dialogs;
    Open(StripedPattern(9));
    Editor->cbAutoReject->SetChecked(true);
    Editor->gridPattern->SetSelection(TGridRect{1, 1, 3, 3});
    struct TAction {
        const char* Name;
        std::function<void()> Click;
    };
    // The row action steps from row r to r + 1, and from row 20 back to 1. It thus always lands on
    // another row, which is what makes the automatic tool act.
    const TAction Actions[] = {
        {"Load", [&] { Editor->btnLoad->Click(); }},
        {"Save", [&] { Editor->btnSave->Click(); }},
        {"Save As", [&] { Editor->btnSaveAs->Click(); }},
        {"Import", [&] { Editor->btnImport->Click(); }},
        {"Export", [&] { Editor->btnExport->Click(); }},
        {"Accept", [&] { Editor->btnAccept->Click(); }},
        {"Reject", [&] { Editor->btnReject->Click(); }},
        {"Invert", [&] { Editor->btnInvert->Click(); }},
        {"a cell taken with Auto Reject", [&] { Editor->gridPattern->SetRow(Editor->gridPattern->GetRow() % 20 + 1); }},
        {"Accept Changes and Close Editor", [&] { Editor->btnAcceptAndClose->Click(); }},
    };
    // Holds back replies until it is switched off again, so the download is still running through
    // the whole list of actions.
    S->Detector.HoldReplies(true);
    Editor->cbPatternDownload->SetItemIndex(3); // "My Pattern 2"
    Editor->btnPatternDownload->Click();
    ASSERT_EQ("DownloadPatternE", F()->GetLink()->GetRunningCommand());
    for (const TAction& A : Actions) {
        SCOPED_TRACE(A.Name);
        // Wiped before each action, so that the word found afterwards was written for this one and
        // is not left from the last.
        F()->lblTransferStatus->SetCaption("");
        A.Click();
        Settled();
        EXPECT_EQ("Click not taken: a download is running", F()->lblTransferStatus->GetCaption());
        EXPECT_EQ(StripedPattern(9), Editor->EditorPattern);
        EXPECT_EQ(1, Archive()->GetRecordCount());
        EXPECT_EQ(PatternToText(StripedPattern(20)), RecordPattern());
        EXPECT_EQ(StripedPattern(30), Patterns().Slot(3));
        EXPECT_TRUE(Editor->GetVisible()) << "still open";
    }
    // The text after the arrows is worked out only when the check fails, that is when Asked has an
    // entry, so front is not called on an empty list.
    EXPECT_TRUE(Dialogs.Asked.empty()) << Dialogs.Asked.front().Text;
    // Holding is ended first, so that replies which come after the release are not caught again.
    S->Detector.HoldReplies(false);
    S->Detector.ReleaseHeldReplies();
    ASSERT_TRUE(Done());
    EXPECT_EQ(StripedPattern(5), Editor->EditorPattern);
    // Afterwards: Save As takes the downloaded pattern, Reject changes the
    // selection's cells, and Accept writes into the selected slot.
    F()->lblTransferStatus->SetCaption("");
    Editor->btnSaveAs->Click();
    EXPECT_EQ(2, Archive()->GetRecordCount());
    Editor->btnReject->Click();
    EXPECT_NE(StripedPattern(5), Editor->EditorPattern);
    // The result of Reject is copied before the editor closes and is then compared with slot 3,
    // the slot selected at the start.
    const TPatternGrid Accepted = Editor->EditorPattern;
    Editor->btnAcceptAndClose->Click();
    EXPECT_EQ(Accepted, Patterns().Slot(3));
    EXPECT_EQ("", F()->lblTransferStatus->GetCaption());
}

// The editor covers the main window's status strip: while its own download
// runs, the editor says so along its top, and a click it refuses is told
// there (in yellow, with the reason in the hint) as the main window tells
// it in its strip. Each automatic tool (Accept, Reject, Invert), with the
// focus taken by a click on a cell the tool would change, and by a key,
// changes nothing while the download runs and is told; nor is a record
// focused in the archive list taken into the editor. Once the reply is in,
// the editor shows no word, the list and each tool work again.
TEST_F(PatternEditorTest, ARefusedClickIsToldInTheEditorItselfAndEveryAutomaticToolWaits) {
    Model().SetSlotPattern(0x2B, PackedBytes(StripedPattern(5)));
    F()->timerConnection->SetEnabled(true);
    FillArchive({20, 21});
    // Puts the cursor on the record of seed 20, so that the Next further down is a move to a
    // record with a different pattern.
    Archive()->First();
    Open(StripedPattern(9));
    // The editor's own line, a control of its own beside the one in the main window. Its text and
    // colour are followed through the whole test: white for a running exchange, yellow for
    // something refused or dropped.
    TStaticText* Told = Editor->lblTransferStatus;
    ASSERT_NE(nullptr, Told);
    EXPECT_EQ(Editor, Told->GetParent());
    EXPECT_EQ("", Told->GetCaption());
    S->Detector.HoldReplies(true);
    Editor->cbPatternDownload->SetItemIndex(3); // "My Pattern 2"
    Editor->btnPatternDownload->Click();
    ASSERT_EQ("DownloadPatternE", F()->GetLink()->GetRunningCommand());
    EXPECT_EQ("Downloading the pattern My Pattern 2", Told->GetCaption());
    EXPECT_EQ(clWhite, Told->GetFont()->GetColor());

    // What each refused action must leave behind: the pattern as opened, the word in yellow, and a
    // hint that names the download in the way.
    const auto ExpectRefusedAndTold = [&] {
        EXPECT_EQ(StripedPattern(9), Editor->EditorPattern);
        EXPECT_EQ("Click not taken: a download is running", Told->GetCaption());
        EXPECT_EQ(clYellow, Told->GetFont()->GetColor());
        EXPECT_NE(AnsiString::npos, Told->GetHint().find("The download of the pattern My Pattern 2"))
            << Told->GetHint();
    };
    // A cell other than the focused one whose value the tool changes.
    const auto CellWith = [&](Integer Value) {
        // Takes a cell whose column and row both differ from the focused one's, so the click is
        // sure to move the focus. If there is none it gives -1, which the callers catch before
        // they click.
        for (Integer C = 2; C <= PatternColumns; ++C)
            for (Integer R = 2; R <= PatternRows; ++R)
                if (Editor->EditorPattern.Get(C, R) == Value && C != Editor->gridPattern->GetCol() &&
                    R != Editor->gridPattern->GetRow())
                    return TGridCoord{C, R};
        return TGridCoord{-1, -1};
    };
    struct TTool {
        const char* Name;
        TcxCheckBox* Box;
        Integer Changes; // the value of a cell the tool changes
    };
    // Accept changes a rejected cell and Reject an accepted one. Invert would change either, and a
    // rejected one is chosen for it.
    const TTool Tools[] = {{"Auto Accept", Editor->cbAutoAccept, 1},
                           {"Auto Reject", Editor->cbAutoReject, 0},
                           {"Auto Invert", Editor->cbAutoInvert, 1}};
    for (const TTool& T : Tools) {
        SCOPED_TRACE(T.Name);
        T.Box->SetChecked(true);
        const TGridCoord Cell = CellWith(T.Changes);
        ASSERT_GT(Cell.X, 0);
        Told->SetCaption("");
        ClickCell(Cell.X, Cell.Y);
        // The refusal concerns the tool and not the grid: the focus goes to the clicked cell all
        // the same.
        EXPECT_EQ(Cell.Y, Editor->gridPattern->GetRow()) << "the focus moves";
        ExpectRefusedAndTold();
    }
    // A key moves the focus on: Invert would change the cell it takes.
    const Integer Below = Editor->gridPattern->GetRow() + 1;
    Told->SetCaption("");
    Key(VK_DOWN);
    EXPECT_EQ(Below, Editor->gridPattern->GetRow());
    ExpectRefusedAndTold();
    Editor->cbAutoInvert->SetChecked(false);
    // The download button is in the list too, so a second download is refused in the same way as
    // the changes to the pattern.
    for (TJvImgBtn* B : {Editor->btnLoad, Editor->btnSave, Editor->btnSaveAs, Editor->btnImport,
                         Editor->btnExport, Editor->btnAccept, Editor->btnReject, Editor->btnInvert,
                         Editor->btnAcceptAndClose, Editor->btnPatternDownload}) {
        SCOPED_TRACE(B->GetName());
        Told->SetCaption("");
        B->Click();
        Settled();
        ExpectRefusedAndTold();
        EXPECT_TRUE(Editor->GetVisible()) << "still open";
    }
    // The archive list's other record focused.
    Told->SetCaption("");
    // Focusing this record would normally load seed 21 into the editor. While the download runs it
    // is told as refused, and the opened pattern stays.
    Archive()->Next();
    Settled();
    ExpectRefusedAndTold();
    // Harmless meanwhile: the window's size, its pages, a tool unchecked.
    for (TJvImgBtn* B : {Editor->btnShowDetails, Editor->btnShowPattern})
        B->Click();
    // Pressed twice, which takes the window to full size and back again.
    Editor->btnMaximize->Click();
    Editor->btnMaximize->Click();
    Editor->cbAutoAccept->SetChecked(false);
    EXPECT_EQ(StripedPattern(9), Editor->EditorPattern);
    EXPECT_EQ("DownloadPatternE", F()->GetLink()->GetRunningCommand());
    EXPECT_TRUE(Dialogs.Asked.empty()) << Dialogs.Asked.front().Text;

    S->Detector.HoldReplies(false);
    S->Detector.ReleaseHeldReplies();
    ASSERT_TRUE(Done());
    EXPECT_EQ(StripedPattern(5), Editor->EditorPattern);
    // The word is not gone as soon as the reply is in. The wait keeps the messages running until
    // it has been taken down and the colour is white again.
    DelayPumping(4000);
    EXPECT_EQ("", Told->GetCaption());
    EXPECT_EQ(clWhite, Told->GetFont()->GetColor());
    // Afterwards each tool changes the cell it takes, and the list loads.
    for (const TTool& T : Tools) {
        SCOPED_TRACE(AnsiString(T.Name) + ", after");
        T.Box->SetChecked(true);
        const TGridCoord Cell = CellWith(T.Changes);
        ASSERT_GT(Cell.X, 0);
        ClickCell(Cell.X, Cell.Y);
        // The tool turns the cell to the opposite value: 1 - 1 = 0 for Accept and Invert, 1 - 0 =
        // 1 for Reject.
        EXPECT_EQ(1 - T.Changes, Editor->EditorPattern.Get(Cell.X, Cell.Y));
    }
    // The cursor was left on the second record by the refused move, so going to the first is a
    // real change of record, and this time it is loaded.
    Archive()->First();
    Settled();
    EXPECT_EQ(StripedPattern(20), Editor->EditorPattern);
    EXPECT_EQ("", Told->GetCaption());
    // An upload takes the link over: the editor's download waiting for its
    // reply is dropped, which the editor tells; the pattern stays as it was
    // and is what the detector now holds.
    S->Detector.HoldReplies(true);
    Editor->btnPatternDownload->Click();
    ASSERT_EQ("DownloadPatternE", F()->GetLink()->GetRunningCommand());
    Editor->cbPatternUpload->SetItemIndex(2); // "My Pattern 1"
    // The handler is called directly and not through the button, so the upload does not depend on
    // whether the button was enabled when the editor opened.
    Editor->btnPatternUploadClick(nullptr);
    EXPECT_EQ("Download dropped: an upload started", Told->GetCaption());
    EXPECT_EQ(clYellow, Told->GetFont()->GetColor());
    S->Detector.HoldReplies(false);
    S->Detector.ReleaseHeldReplies();
    ASSERT_TRUE(Done());
    // Once the word has gone and the detector owes nothing.
    DelayPumping(std::max<Cardinal>(OwedQuiet, 5000));
    // Seed 5 here would mean that the dropped download's reply had been taken after all.
    EXPECT_EQ(StripedPattern(20), Editor->EditorPattern);
    EXPECT_EQ(PackedBytes(StripedPattern(20)), Model().GetSlotPattern(0x2A));
    EXPECT_TRUE(Dialogs.Asked.empty()) << Dialogs.Asked.front().Text;
    EXPECT_EQ("", Told->GetCaption());
    // Freed with the editor: the main window tells no more there.
    Editor->Free();
    Editor = nullptr;
    Patterns().SelectedPatternSlot = 3;
    F()->btnPDownloadClick(nullptr);
    EXPECT_EQ("Downloading the pattern My Pattern 1", F()->lblTransferStatus->GetCaption());
    // Lets the exchange come to its end before TearDown takes the forms away.
    ASSERT_TRUE(Done());
}
