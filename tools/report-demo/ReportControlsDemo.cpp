/*
 * Lays out a window of report controls from a table: two docks, a script editor and two tool bars
 * with their buttons, separators and a font combo. The constructor creates the docks and the
 * editor first, then the empty bars, then walks the table to fill them, and only at the end docks
 * the bars. One running left position serves both bars and the combo, so the order of the table is
 * the order on screen. The form is passed as owner to each control, and the public members are
 * plain pointers to them.
 */
#include "report-demo/ReportControlsDemo.h"

#include "report/engine/frDock.h"
#include "report/engine/frFontComboBox.h"
#include "report/engine/frSyntaxMemo.h"
#include "report/engine/frTBButton.h"

#include "platform/rtl/StringList.h"
#include "platform/vcl/Graphics.h"

#include <memory>
#include <string>

namespace {

enum TKind { kButton, kSeparator };

// The bars' contents, left to right: kind, name, hint, glyph colour,
// group (0: none).
struct TBarItem {
    // Compared by text with "FileBar"; an entry with another text here lands on the format bar.
    const char* Bar;
    TKind Kind;
    const char* Name;
    const char* Hint;
    TColor Colour;
    int Group;
};

// Items get left positions 30 apart, starting at 100 and counting on across the bars: the file
// bar's five take 100 to 220, the format bar's four 250 to 340. Within a bar only the order
// matters for reading the table, so a new entry belongs among those of its own bar.
const TBarItem BarItems[] = {
    {"FileBar", kButton, "NewButton", "New", clWhite, 0},
    {"FileBar", kButton, "OpenButton", "Open", clYellow, 0},
    {"FileBar", kButton, "SaveButton", "Save", clBlue, 0},
    {"FileBar", kSeparator, "FileSep", "", clNone, 0},
    {"FileBar", kButton, "CutButton", "Cut", clRed, 0},
    {"FormatBar", kButton, "BoldButton", "Bold", clBlack, 0},
    {"FormatBar", kButton, "LeftButton", "Align left", clGreen, 1},
    {"FormatBar", kButton, "CenterButton", "Center", clGreen, 1},
    {"FormatBar", kSeparator, "FormatSep", "", clNone, 0},
};

const char* const Script[] = {
    "begin",  "  if [DemoTable.AMOUNT] > 100 then", "    Memo1.Font.Style := 2",
    "  else", "    Memo1.Font.Style := 0;",         "end",
};

// A 16 x 16 glyph: a square of Colour with a dark outline on the
// transparent olive ground.
TBitmap* MakeGlyph(TColor Colour) {
    // The caller owns the returned bitmap. The three fills go from large to small, each covering
    // the middle of the one before: 16 x 16 ground, 12 x 12 grey, 10 x 10 colour, which leaves a
    // grey outline one pixel wide.
    auto* B = new TBitmap(16, 16);
    TCanvas* C = B->GetCanvas();
    // A TColor holds blue, green, red from the high byte down, so this is red 80 and green 80 in
    // hex with no blue.
    C->GetBrush()->SetColor(static_cast<TColor>(0x008080));
    C->FillRect(TRect{0, 0, 16, 16});
    C->GetBrush()->SetColor(clGray);
    C->FillRect(TRect{2, 2, 14, 14});
    C->GetBrush()->SetColor(Colour);
    C->FillRect(TRect{3, 3, 13, 13});
    return B;
}

} // namespace

TReportControlsForm::TReportControlsForm(TComponent* AOwner) : TForm(AOwner) {
    SetName("ReportControlsForm");
    SetCaption("Report controls");
    SetBounds(40, 40, 520, 360);
    TopDock = new TfrDock(this);
    TopDock->SetName("TopDock");
    TopDock->SetParent(this);
    TopDock->SetAlign(alTop);
    BottomDock = new TfrDock(this);
    BottomDock->SetName("BottomDock");
    BottomDock->SetParent(this);
    BottomDock->SetAlign(alBottom);
    Editor = new TfrSyntaxMemo(this);
    Editor->SetName("Editor");
    Editor->SetAlign(alClient);
    TStringList Lines;
    for (const char* S : Script)
        Lines.Add(S);
    Editor->SetLines(&Lines);

    // Walks the addresses of the two members, so that the loop can store each new bar in the form
    // and tell by the address which name to give it.
    for (TfrToolBar** Bar : {&FileBar, &FormatBar}) {
        *Bar = new TfrToolBar(this);
        (*Bar)->SetName(Bar == &FileBar ? "FileBar" : "FormatBar");
        (*Bar)->SetBounds(0, 0, 200, 26);
    }
    int Left = 100;
    for (const TBarItem& Item : BarItems) {
        // Wrapped in std::string to compare the characters; == on two const char pointers would
        // compare addresses.
        TfrToolBar* Bar = std::string(Item.Bar) == "FileBar" ? FileBar : FormatBar;
        if (Item.Kind == kSeparator) {
            auto* S = new TfrTBSeparator(this);
            S->SetName(Item.Name);
            S->SetParent(Bar);
            S->SetLeft(Left);
        } else {
            auto* B = new TfrTBButton(this);
            B->SetName(Item.Name);
            B->SetParent(Bar);
            B->SetBounds(Left, 0, 22, 22);
            B->SetHint(Item.Hint);
            B->SetShowHint(true);
            // G keeps ownership and frees the bitmap at the end of this branch.
            std::unique_ptr<TBitmap> G(MakeGlyph(Item.Colour));
            B->SetGlyph(G.get());
            if (Item.Group != 0) {
                // Speed buttons with the same nonzero group release each other when one is
                // pressed; AllowAllUp also lets the pressed one be released, so neither alignment
                // need be chosen.
                B->SetGroupIndex(Item.Group);
                B->SetAllowAllUp(true);
            }
            // Found by its name in the table; if that entry is renamed, BoldButton stays null.
            if (std::string(Item.Name) == "BoldButton") BoldButton = B;
        }
        Left += 30;
    }
    FontCombo = new TfrFontComboBox(this);
    FontCombo->SetName("FontCombo");
    FontCombo->SetParent(FormatBar);
    // Left has passed the last item by now, 100 + 9 x 30 = 370, which puts the combo after the
    // format bar's separator.
    FontCombo->SetBounds(Left, 0, 150, 21);
    FontCombo->SetAlign(alLeft);
    FontCombo->Reset();
    // The bars go into the dock only when they are filled: each docking
    // places them by the dock's rows as they are then.
    TopDock->AdjustBounds();
    FileBar->AdjustBounds();
    FileBar->DockToNewRow(TopDock);
    FormatBar->AdjustBounds();
    // Starts two pixels to the right of the file bar in the same dock, so the file bar must have
    // its final width before this line.
    FormatBar->DockTo(TopDock, FileBar->GetWidth() + 2, 0);
    BottomDock->AdjustBounds();
}
