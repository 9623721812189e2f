/*
 * Carries out the formatting and alignment commands on the current page's selected objects and
 * makes the tool bars mirror the selection. frBindFormatTools wires the buttons and combos, whose
 * commands run through the designer's RunCommand. A format command is known by its control's tag
 * and reads its new value from the controls, so a colour travels as pixels of a button's glyph.
 * frToolBarsFollow works the other way, from object to controls, and raises UpdatingControls so
 * that its own changes do not run as commands.
 */
#include "report/designer/frDesignerFormat.h"

#include "report/designer/frColorSelector.h"
#include "report/designer/frDesign.h"
#include "report/designer/frDesignerPage.h"
#include "report/designer/frHilightForm.h"

#include "report/engine/ReportStream.h"
#include "report/engine/ReportUtils.h"
#include "report/engine/frComboBox.h"
#include "report/engine/frFontComboBox.h"
#include "report/engine/frMemoView.h"
#include "report/engine/frPage.h"
#include "report/engine/frSpeedButton.h"
#include "report/engine/frView.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Graphics.h"

#include <algorithm>
#include <limits>

// True while frToolBarsFollow writes to the controls; frRunFormatTool returns at once then.
bool UpdatingControls = false;
// The button that a chosen colour belongs to. It is null until a colour button is first pressed,
// and frColorChosen does nothing until then.
TfrSpeedButton* LastColorButton = nullptr;

namespace {

// Stands for "no colour" between the picker, the glyphs and the objects' colour fields.
constexpr Integer NoColor = 0x1FFFFFFF;
// TColor keeps red in its lowest byte, so this is pure red: the marker pixels in the strip that
// frSetColorGlyph replaces with the colour to show.
constexpr TColor StripRed = 0x0000FF;
// A glyph is two 16 by 16 pictures side by side. The Bar numbers place the colour bar in the left
// one; frSetColorGlyph draws there and frGlyphColor reads there, so both depend on the same
// values.
constexpr int GlyphW = 32, GlyphH = 16, BarLeft = 1, BarRight = 14, BarTop = 13, BarBottom = 14;

constexpr const char* FontSizes[] = {"5",  "6",  "7",  "8",  "9",  "10", "11", "12", "14", "16",
                                     "18", "20", "22", "24", "26", "28", "36", "48", "72"};
// These texts have a decimal comma, so whatever reads the combo must accept a comma under any
// locale.
constexpr const char* FrameWidths[] = {"0,1", "0,5", "1", "1,5", "2", "3", "4",
                                       "5",   "6",   "7", "8",   "9", "10"};

// The report style code's bits of bold, italic and underline.
constexpr Word StyleBold = 2, StyleItalic = 1, StyleUnderline = 4;

// Raises a flag for the length of a scope. It puts back the former value instead of false, so an
// inner guard does not lower the flag of an outer one, and an exception restores it too.
struct TGuard {
    bool& Flag;
    bool Was;
    explicit TGuard(bool& F) : Flag(F), Was(F) { Flag = true; }
    ~TGuard() { Flag = Was; }
};

TfrView* TopSelectedOf(TfrDesignerForm* F) {
    return F ? F->TopSelectedObject() : nullptr;
}

// A copy of the selected objects in the page's order, bands included; empty without a page.
std::vector<TfrView*> Selected(TfrPage* Page) {
    std::vector<TfrView*> R;
    if (Page)
        for (TfrView* V : Page->Objects)
            if (V->Selected) R.push_back(V);
    return R;
}

Word StyleCode(TfrMemoView* M) {
    return FontStyleToReportCode(M->GetFont()->GetStyle());
}

// Goes through the report's style code and back so that the other styles stay. Bold italic is code
// 3; taking bold away leaves 1, italic.
void SetStyleBit(TfrMemoView* M, Word Bit, bool On) {
    const Word Code = On ? Word(StyleCode(M) | Bit) : Word(StyleCode(M) & ~Bit);
    M->GetFont()->SetStyle(ReportCodeToFontStyle(Byte(Code)));
}

void SetDefaultStyleBit(Word Bit, bool On) {
    frNewObjectDefaults.FontStyle =
        On ? (frNewObjectDefaults.FontStyle | Bit) : (frNewObjectDefaults.FontStyle & ~Bit);
}

bool IsDown(TfrSpeedButton* B) {
    return B && B->GetDown();
}

void SetDown(TfrSpeedButton* B, bool Down) {
    if (B && B->GetDown() != Down) B->SetDown(Down);
}

// The text a combo holds: the edit's, else the chosen item's.
AnsiString ComboText(TCustomComboBox* C) {
    return C ? C->GetComboText() : AnsiString();
}

void SetComboText(TCustomComboBox* C, const AnsiString& Text) {
    if (C && C->GetComboText() != Text) C->SetComboText(Text);
}

// The change of a tag to a text object.
void TextChange(TfrDesignerForm* F, TfrMemoView* M, Integer Tag, Integer FontSize, TColor Color) {
    // frRunFormatTool hands every tag to both TextChange and FrameChange, and no tag is handled by
    // both. A tag meant for frames therefore falls through to the default here and changes
    // nothing.
    switch (Tag) {
    case 7:
        M->GetFont()->SetName(ComboText(F->C2));
        break;
    case 8:
        M->GetFont()->SetSize(FontSize);
        break;
    case 9:
        SetStyleBit(M, StyleBold, IsDown(F->FnB1));
        break;
    case 10:
        SetStyleBit(M, StyleItalic, IsDown(F->FnB2));
        break;
    case 18:
        SetStyleBit(M, StyleUnderline, IsDown(F->FnB3));
        break;
    case 11:
    case 12:
    case 13:
        // The low two bits hold the horizontal alignment: tags 11, 12 and 13 store 0, 1 and 2, and
        // tag 22 below stores 3. The other bits are kept.
        M->Alignment = (M->Alignment & ~3) | (Tag == 11 ? 0 : Tag == 12 ? 1 : 2);
        break;
    case 22:
        M->Alignment = (M->Alignment & ~3) | 3;
        break;
    case 14:
        M->Alignment = IsDown(F->AlB4) ? (M->Alignment | frtaVertical) : (M->Alignment & ~frtaVertical);
        break;
    case 15:
        // Both vertical bits are cleared first, so they cannot end up set together. AlB5 is asked
        // before AlB7; with neither down, both bits stay clear.
        M->Alignment = (M->Alignment & ~(frtaMiddle | frtaDown)) | (IsDown(F->AlB5)   ? frtaMiddle
                                                                    : IsDown(F->AlB7) ? frtaDown
                                                                                      : 0);
        break;
    case 17:
        M->GetFont()->SetColor(Color);
        break;
    default:
        break;
    }
}

void FrameChange(TfrDesignerForm* F, TfrView* V, Integer Tag, Single Width, TColor Color) {
    auto Bit = [V](Word B, bool On) { V->FrameTyp = On ? Word(V->FrameTyp | B) : Word(V->FrameTyp & ~B); };
    switch (Tag) {
    case 1:
        Bit(frftTop, IsDown(F->FrB1));
        break;
    case 2:
        Bit(frftLeft, IsDown(F->FrB2));
        break;
    case 3:
        Bit(frftBottom, IsDown(F->FrB3));
        break;
    case 4:
        Bit(frftRight, IsDown(F->FrB4));
        break;
    case 20:
        // Tags 20 and 21 set or clear the low four bits at once without asking the side buttons,
        // which is why frRunFormatTool lets the tool bars follow afterwards.
        V->FrameTyp = Word(V->FrameTyp | 15);
        break;
    case 21:
        V->FrameTyp = Word(V->FrameTyp & ~15);
        break;
    case 5:
        V->FillColor = std::uint32_t(Color);
        break;
    case 19:
        V->FrameColor = std::uint32_t(Color);
        break;
    case 6:
        V->FrameWidth = Width;
        break;
    default:
        // Six tags in a row choose the line style: 25 stores 0, 27 stores 2 and 30 stores 5. Other
        // tags leave the object alone.
        if (Tag >= 25 && Tag <= 30) V->FrameStyle = Word(Tag - 25);
        break;
    }
}

// Last: the last object changed; LastText: the last text object changed.
void DefaultsChange(TfrDesignerForm* F, Integer Tag, TfrView* Last, TfrMemoView* LastText, Single Width,
                    TColor Color) {
    // New objects take over the formatting chosen last. Names, colours and styles come from the
    // controls, while size and alignment are read back from the last text object changed and so
    // stay as they were when there was none. The tags of single frame sides and of line styles do
    // not touch the defaults.
    TfrNewObjectDefaults& D = frNewObjectDefaults;
    switch (Tag) {
    case 7:
        D.FontName = ComboText(F->C2);
        break;
    case 8:
        if (LastText) D.FontSize = LastText->GetFont()->GetSize();
        break;
    case 9:
        SetDefaultStyleBit(StyleBold, IsDown(F->FnB1));
        break;
    case 10:
        SetDefaultStyleBit(StyleItalic, IsDown(F->FnB2));
        break;
    case 18:
        SetDefaultStyleBit(StyleUnderline, IsDown(F->FnB3));
        break;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 22:
        if (LastText) D.Alignment = LastText->Alignment;
        break;
    case 17:
        D.FontColor = Integer(Color);
        break;
    case 20:
        D.FrameLines = 15;
        break;
    case 21:
        D.FrameLines = 0;
        break;
    case 5:
        D.FillColor = Integer(Color);
        break;
    case 19:
        D.FrameColor = Integer(Color);
        break;
    case 6:
        // Lines and frames have separate default widths; the last object decides which one is set.
        // Without any object it is the frame's.
        if (Last && Last->Kind == gtLine)
            D.LineWidth = Width;
        else
            D.FrameWidth = Width;
        break;
    default:
        break;
    }
}

void Redraw(TfrDesignerForm* F) {
    F->SurfaceAfterChange();
    F->InspectorRefresh();
}

// The combos give the focus back: the keys then reach the surface again.
void LeaveCombos(TfrDesignerForm* F) {
    TWinControl* Active = F->GetActiveControl();
    // The focus may sit on a control inside a combo, so the search climbs from the active control
    // through its parents. A combo that does not exist is skipped.
    for (TWinControl* Combo : {static_cast<TWinControl*>(F->C2), static_cast<TWinControl*>(F->C3),
                               static_cast<TWinControl*>(F->C4)})
        for (TWinControl* C = Active; C && Combo; C = C->GetParent())
            if (C == Combo) {
                F->SetActiveControl(nullptr);
                return;
            }
}

} // namespace

// ---- Colour buttons

TfrSpeedButton* frColorButton(TfrDesignerForm* F, Integer Tag) {
    // Null for a tag that belongs to no colour button; frRunFormatTool then works with colour 0.
    if (!F) return nullptr;
    for (TfrSpeedButton* B : {F->ClB1, F->ClB2, F->ClB3})
        if (B && B->GetTag() == Tag) return B;
    return nullptr;
}

void frSetColorGlyph(TfrDesignerForm* F, TfrSpeedButton* Button, Integer Color) {
    if (!F || !Button || !F->Image1) return;
    // The strip in Image1 holds one glyph for each colour button, 32 pixels wide. For ClB1, column
    // 1, the copy starts at x = 32.
    const Integer Column = Button == F->ClB2 ? 0 : Button == F->ClB1 ? 1 : 2;
    TBitmap* Strip = F->Image1->GetPicture()->GetBitmap();
    TBitmap Glyph;
    Glyph.SetSize(GlyphW, GlyphH);
    TCanvas* C = Glyph.GetCanvas();
    C->CopyRect(TRect{0, 0, GlyphW, GlyphH}, Strip->GetCanvas(),
                TRect{Column * GlyphW, 0, Column * GlyphW + GlyphW, GlyphH});
    const bool None = Color == NoColor;
    // System colours are turned into real RGB values, because pixels can hold nothing else.
    // Reading the glyph later gives that RGB value, not the system colour's code.
    const TColor Shown = None ? clGray : ColorToRGB(TColor(Color));
    for (int Y = 0; Y < GlyphH; ++Y)
        for (int X = 0; X < GlyphW; ++X)
            if (C->GetPixel(X, Y) == StripRed) C->SetPixel(X, Y, Shown);
    // For "no colour" the bar's upper row gets the button's face colour while the lower row keeps
    // the grey. That difference between the rows is the sign frGlyphColor looks for.
    if (None)
        for (int X = BarLeft; X <= BarRight; ++X)
            C->SetPixel(X, BarTop, ColorToRGB(clBtnFace));
    Button->SetNumGlyphs(2);
    Button->SetGlyph(&Glyph);
}

Integer frGlyphColor(TfrSpeedButton* Button) {
    TBitmap* G = Button ? Button->GetGlyph() : nullptr;
    // Without a glyph, or with one under 15 pixels in either direction, the two pixels below would
    // lie outside it.
    if (!G || G->GetWidth() < BarRight + 1 || G->GetHeight() < BarBottom + 1) return NoColor;
    // One pixel from each row of the bar: equal ones are the colour, different ones mean "no
    // colour".
    const TColor A = G->GetCanvas()->GetPixel(2, BarBottom), B = G->GetCanvas()->GetPixel(1, BarTop);
    return A == B ? Integer(A) : NoColor;
}

void frColorButtonDown(TfrDesignerForm* F, TfrSpeedButton* Button) {
    if (!F || !Button) return;
    if (F->LinePanel) F->LinePanel->Hide();
    TWinControl* Picker = F->ColorPicker;
    // Set before the picker is looked for, so that the button is remembered even when there is no
    // picker to show.
    LastColorButton = Button;
    if (!Picker) return;
    // The point 26 pixels below the button's top goes through screen coordinates, as the button
    // and the picker can have different parents.
    const TPoint Screen = Button->ClientToScreen(TPoint{0, 26});
    const TPoint At = Picker->GetParent() ? Picker->GetParent()->ScreenToClient(Screen) : Screen;
    // A picker already showing at this very place was opened from the same button, so a second
    // press closes it. One showing under another button is moved here instead.
    if (Picker->GetVisible() && Picker->GetLeft() == At.X && Picker->GetTop() == At.Y) {
        Picker->Hide();
        return;
    }
    Picker->SetBounds(At.X, At.Y, Picker->GetWidth(), Picker->GetHeight());
    if (auto* Selector = dynamic_cast<TColorSelector*>(Picker)) {
        Selector->SetColor(std::uint32_t(frGlyphColor(Button)));
        Selector->OnColorSelected = [F, Selector](TObject*) {
            frColorChosen(F, Integer(Selector->GetColor()));
        };
    }
    Picker->Show();
    Picker->BringToFront();
}

void frColorChosen(TfrDesignerForm* F, Integer Color) {
    if (!F || !LastColorButton) return;
    if (F->ColorPicker) F->ColorPicker->Hide();
    // The glyph must be painted before the tool runs, because frRunFormatTool reads the colour
    // back from it.
    frSetColorGlyph(F, LastColorButton, Color);
    frRunFormatTool(F, LastColorButton->GetTag());
}

void frLineStyleDown(TfrDesignerForm* F) {
    if (!F || !F->LinePanel || !F->StB1) return;
    // The picker and the line panel hide each other, so they do not show together.
    if (F->ColorPicker) F->ColorPicker->Hide();
    if (F->LinePanel->GetVisible()) {
        F->LinePanel->Hide();
        return;
    }
    const TPoint Screen = F->StB1->ClientToScreen(TPoint{0, 26});
    TWinControl* Parent = F->LinePanel->GetParent();
    const TPoint At = Parent ? Parent->ScreenToClient(Screen) : Screen;
    F->LinePanel->SetBounds(At.X, At.Y, F->LinePanel->GetWidth(), F->LinePanel->GetHeight());
    F->LinePanel->Show();
    F->LinePanel->BringToFront();
}

// ---- The tools

void frRunFormatTool(TfrDesignerForm* F, Integer Tag) {
    if (UpdatingControls || !F || !F->GetCurrentPage()) return;
    // The highlight button shares the click handler of the format buttons but has a dialog of its
    // own, which calls BeforeChange itself once confirmed.
    if (F->HlB1 && Tag == F->HlB1->GetTag()) {
        frHighlightCommand(F);
        return;
    }
    // The numbers first: a text that is none changes nothing at all.
    Integer FontSize = 0;
    Single Width = 0;
    if (Tag == 8) FontSize = StrToInt(Trim(ComboText(F->C3)));
    if (Tag == 6) Width = Single(StrToFloatAnySeparator(Trim(ComboText(F->C4))));
    TfrSpeedButton* ColorButton = frColorButton(F, Tag);
    const TColor Color = TColor(ColorButton ? frGlyphColor(ColorButton) : 0);
    // Comes after the numbers are read, as a bad text ends the command there, and before the first
    // object is touched.
    F->BeforeChange();
    TfrView* Last = nullptr;
    TfrMemoView* LastText = nullptr;
    for (TfrView* V : F->GetCurrentPage()->Objects) {
        // Bands and objects that may not be modified are passed over. They do not count as the
        // last object changed either.
        if (!V->Selected || V->Kind == gtBand || (V->Restrictions & frrfDontModify)) continue;
        if (auto* M = dynamic_cast<TfrMemoView*>(V)) {
            TextChange(F, M, Tag, FontSize, Color);
            LastText = M;
        }
        FrameChange(F, V, Tag, Width, Color);
        Last = V;
    }
    // When no object was changed, the top selected one still decides between the line and frame
    // width defaults. With nothing selected, the command sets just the defaults.
    if (!Last) Last = TopSelectedOf(F);
    DefaultsChange(F, Tag, Last, LastText, Width, Color);
    Redraw(F);
    LeaveCombos(F);
    if (Tag == 20 || Tag == 21) frToolBarsFollow(F);
}

void frToolBarsFollow(TfrDesignerForm* F) {
    if (!F || !F->FrB1) return;
    // Changing a button or combo below could call its handler; while the guard lives,
    // frRunFormatTool ignores such calls.
    TGuard Updating(UpdatingControls);
    if (F->ColorPicker) F->ColorPicker->Hide();
    if (F->LinePanel) F->LinePanel->Hide();
    TfrView* V = TopSelectedOf(F);
    // A single object that is no band shows its own values. With nothing or one band selected,
    // neither branch runs and the controls keep what they showed last.
    if (SelectedCount == 1 && V && V->Kind != gtBand) {
        SetDown(F->FrB1, V->FrameTyp & frftTop);
        SetDown(F->FrB2, V->FrameTyp & frftLeft);
        SetDown(F->FrB3, V->FrameTyp & frftBottom);
        SetDown(F->FrB4, V->FrameTyp & frftRight);
        SetComboText(F->C4, FloatToStrF(V->FrameWidth, ffGeneral, 2, 0));
        frSetColorGlyph(F, F->ClB1, Integer(V->FillColor));
        frSetColorGlyph(F, F->ClB3, Integer(V->FrameColor));
        if (auto* M = dynamic_cast<TfrMemoView*>(V)) {
            frSetColorGlyph(F, F->ClB2, Integer(M->GetFont()->GetColor()));
            SetComboText(F->C2, M->GetFont()->GetName());
            SetComboText(F->C3, IntToStr(M->GetFont()->GetSize()));
            const Word Code = StyleCode(M);
            SetDown(F->FnB1, Code & StyleBold);
            SetDown(F->FnB2, Code & StyleItalic);
            SetDown(F->FnB3, Code & StyleUnderline);
            SetDown(F->AlB4, M->Alignment & frtaVertical);
            const Integer Vertical = M->Alignment & (frtaMiddle | frtaDown);
            // AlB6 stands for neither bit being set. An object with both bits set equals neither
            // constant and shows as AlB6 too.
            SetDown(Vertical == frtaMiddle ? F->AlB5 : Vertical == frtaDown ? F->AlB7 : F->AlB6, true);
            // The order matches the values 0 to 3 of the alignment's low two bits, and the mask
            // keeps the index inside the array.
            TfrSpeedButton* Horizontal[] = {F->AlB1, F->AlB2, F->AlB3, F->AlB8};
            SetDown(Horizontal[M->Alignment & 3], true);
        }
    } else if (SelectedCount > 1) {
        // Several objects may differ, so the controls go to a neutral state instead of showing one
        // object's values: buttons up, font name and size empty, width 1.
        for (TfrSpeedButton* B :
             {F->FrB1, F->FrB2, F->FrB3, F->FrB4, F->FnB1, F->FnB2, F->FnB3, F->AlB4, F->AlB5})
            SetDown(B, false);
        frSetColorGlyph(F, F->ClB1, 0);
        SetComboText(F->C4, "1");
        SetComboText(F->C2, "");
        SetComboText(F->C3, "");
        SetDown(F->AlB1, true);
    }
    LeaveCombos(F);
}

void frHighlightCommand(TfrDesignerForm* F) {
    if (!F || !F->GetCurrentPage()) return;
    if (auto* Top = dynamic_cast<TfrMemoView*>(TopSelectedOf(F))) {
        // The dialog edits a copy taken from the top selected object, which must be a text object.
        // Cancelling leaves the objects unchanged; confirming gives all selected text objects the
        // same highlight.
        TfrHighlight H;
        H.FontColor = Top->HighlightFontColor;
        H.Color = Top->HighlightColor;
        H.FontStyle = Word(Top->HighlightFontStyle & 7);
        H.Condition = Top->HighlightCondition;
        if (frShowHilightForm(F, H)) {
            F->BeforeChange();
            for (TfrView* V : Selected(F->GetCurrentPage()))
                if (auto* M = dynamic_cast<TfrMemoView*>(V)) {
                    M->HighlightCondition = H.Condition;
                    M->HighlightFontColor = H.FontColor;
                    M->HighlightColor = H.Color;
                    // Bold, italic and underline from the dialog; strike-out off.
                    M->HighlightFontStyle = Word((M->HighlightFontStyle & ~15) | (H.FontStyle & 7));
                }
        }
    }
    F->RedrawPage();
}

// ---- Alignment palette

std::vector<TfrView*> frOrderedBy(const std::vector<TfrView*>& Objects, bool ByY) {
    // Reversed first, so that the stable sort puts the later of equals first.
    std::vector<TfrView*> R(Objects.rbegin(), Objects.rend());
    // With two objects A and B, in page order, both at Left 10, the result is B, A. frAlignCommand
    // relies on this order for packing and spacing.
    std::stable_sort(R.begin(), R.end(), [ByY](const TfrView* A, const TfrView* B) {
        return ByY ? A->Top < B->Top : A->Left < B->Left;
    });
    return R;
}

// Indexes 1, 2 and 5 align left edges, centres and right edges across; 6, 7 and 10 do the same for
// top, middle and bottom. 3 and 8 centre the selection on the surface, 4 and 9 space it evenly.
// With a band selected, 1 and 5 pack the band's objects against a page margin instead.
void frAlignCommand(TfrDesignerForm* F, Integer Index) {
    TfrPage* Page = F ? F->GetCurrentPage() : nullptr;
    if (!Page || Index < 1 || Index > 10) return;
    const std::vector<TfrView*> Sel = Selected(Page);
    TfrView* Band = nullptr;
    for (TfrView* V : Sel)
        if (V->Kind == gtBand) {
            Band = V;
            break;
        }
    const Integer Count = Integer(Sel.size());
    const bool Arrange = (Index == 1 || Index == 5) && Band;
    // Centring works with one object and aligning needs two. Spacing needs three, since the outer
    // two stay in place, and this also keeps its divisor, Count - 1, above zero.
    const Integer Needs = Index == 3 || Index == 8 ? 1 : Index == 4 || Index == 9 ? 3 : 2;
    if (!Arrange && Count < Needs) return;
    // The anchor object is the one the others align to; without it, the top selected object
    // serves.
    TfrView* Ref = AnchorObject ? AnchorObject : TopSelectedOf(F);
    if (!Ref && !Arrange) return;
    F->BeforeChange();
    auto Movable = [](const TfrView* V) { return !(V->Restrictions & frrfDontMove); };
    if (Arrange) {
        // Every object inside the band, selected or not, side by side.
        std::vector<TfrView*> Inside;
        // An object counts as inside when its whole height lies within the band; its horizontal
        // position is not tested.
        for (TfrView* V : Page->Objects)
            if (V->Kind != gtBand && V->Top >= Band->Top && V->Top + V->Height <= Band->Top + Band->Height)
                Inside.push_back(V);
        TfrView* Edge = nullptr;
        // Finds the leftmost selected object, or for index 5 the one reaching furthest right. Its
        // top becomes the top of the whole row. The band is part of the selection and can be the
        // one found.
        for (TfrView* V : Sel)
            if (!Edge || (Index == 1 ? V->Left < Edge->Left : V->Left + V->Width > Edge->Left + Edge->Width))
                Edge = V;
        const Integer Top = Edge ? Edge->Top : Band->Top;
        std::vector<TfrView*> Order = frOrderedBy(Inside, false);
        if (Index == 1) {
            Integer X = Page->LeftMargin();
            for (TfrView* V : Order) {
                if (Movable(V)) {
                    V->Left = X;
                    V->Top = Top;
                }
                // X moves on for an object that may not be moved as well, so its width stays
                // reserved in the row. From a margin of 20, widths 50 and 30 give lefts 20 and 70.
                X += V->Width;
            }
        } else {
            Integer X = Page->RightMargin();
            // Runs from the rightmost object backwards, so the objects keep their order. With the
            // right margin at 500, a last object 30 wide goes to 470, and one 50 wide before it to
            // 420.
            for (auto It = Order.rbegin(); It != Order.rend(); ++It) {
                TfrView* V = *It;
                X -= V->Width;
                if (Movable(V)) {
                    V->Left = X;
                    V->Top = Top;
                }
            }
        }
        F->SurfaceComputeBounds();
        F->RedrawPage();
        return;
    }
    switch (Index) {
    case 1:
    case 2:
    case 5:
    case 6:
    case 7:
    case 10:
        for (TfrView* V : Sel) {
            if (!Movable(V)) continue;
            if (Index == 1) V->Left = Ref->Left;
            if (Index == 5) V->Left = Ref->Left + Ref->Width - V->Width;
            // With Ref at left 100 and 80 wide, an object 30 wide goes to 100 + 40 - 15 = 125.
            // Each half is rounded down by itself, so odd widths can be a pixel off centre.
            if (Index == 2) V->Left = Ref->Left + Ref->Width / 2 - V->Width / 2;
            if (Index == 6) V->Top = Ref->Top;
            if (Index == 7) V->Top = Ref->Top + Ref->Height / 2 - V->Height / 2;
            if (Index == 10) V->Top = Ref->Top + Ref->Height - V->Height;
        }
        break;
    case 3:
    case 8: {
        const bool Vertical = Index == 8;
        // The extreme starting values let the first object set both ends.
        Integer Low = std::numeric_limits<Integer>::max(), High = std::numeric_limits<Integer>::min();
        for (TfrView* V : Sel) {
            Low = std::min(Low, Vertical ? V->Top : V->Left);
            High = std::max(High, Vertical ? V->Top + V->Height : V->Left + V->Width);
        }
        TControl* S = F->SurfaceControl();
        const Integer Size = S ? (Vertical ? S->GetHeight() : S->GetWidth()) : 0;
        // A span from 100 to 200 on a surface 500 wide gives 100 + (100 - 500) / 2 = -100.
        // Subtracting that moves it to 200 to 300, in the middle. One shift for all keeps the
        // distances between the objects that move.
        const Integer Shift = Low + (High - Low - Size) / 2;
        for (TfrView* V : Sel)
            if (Movable(V)) (Vertical ? V->Top : V->Left) -= Shift;
        break;
    }
    case 4:
    case 9: {
        const bool Vertical = Index == 9;
        std::vector<TfrView*> Order = frOrderedBy(Sel, Vertical);
        // Answers a reference, so the same helper both reads and sets the position.
        auto Pos = [Vertical](TfrView* V) -> Integer& { return Vertical ? V->Top : V->Left; };
        // Spaces starting edges, not the gaps between objects. Lefts 10, 20 and 100 give a step of
        // 45 and put the middle one at 55. The division drops any remainder, which ends up before
        // the last object.
        const Integer Step = (Pos(Order.back()) - Pos(Order.front())) / (Count - 1);
        for (Integer I = 1; I + 1 < Count; ++I) {
            TfrView* V = Order[size_t(I)];
            // Measured from where the previous object now stands, so after one that may not be
            // moved the steps go on from its own position.
            if (Movable(V)) Pos(V) = Pos(Order[size_t(I - 1)]) + Step;
        }
        break;
    }
    default:
        break;
    }
    F->SurfaceComputeBounds();
    F->InspectorRefresh();
    F->UpdateStatus();
    F->RedrawPage();
}

// ---- Binding

void frBindFormatTools(TfrDesignerForm* F) {
    // A missing FrB1 is taken to mean that the tool bars are not there; frToolBarsFollow uses the
    // same test.
    if (!F || !F->FrB1) return;
    // The tag is read when the button is clicked, not when it is bound, so a tag changed later
    // still counts.
    auto Run = [F](TfrSpeedButton* B) {
        if (B) B->OnClick = [F, B](TObject*) { F->RunCommand([F, B] { frRunFormatTool(F, B->GetTag()); }); };
    };
    for (TfrSpeedButton* B :
         {F->FnB1, F->FnB2, F->FnB3, F->AlB1, F->AlB2, F->AlB3, F->AlB8, F->AlB4, F->AlB5, F->AlB6, F->AlB7,
          F->FrB1, F->FrB2, F->FrB3, F->FrB4, F->FrB5, F->FrB6, F->HlB1})
        Run(B);
    // Opening the picker changes no object, so it does not go through RunCommand; that path begins
    // when a colour is chosen.
    for (TfrSpeedButton* B : {F->ClB1, F->ClB2, F->ClB3})
        if (B) B->OnClick = [F, B](TObject*) { frColorButtonDown(F, B); };
    if (F->StB1) F->StB1->OnClick = [F](TObject*) { frLineStyleDown(F); };
    for (TfrSpeedButton* B : {F->frSpeedButton1, F->frSpeedButton2, F->frSpeedButton3, F->frSpeedButton4,
                              F->frSpeedButton5, F->frSpeedButton6})
        if (B)
            B->OnClick = [F, B](TObject*) {
                if (F->LinePanel) F->LinePanel->Hide();
                F->RunCommand([F, B] { frRunFormatTool(F, B->GetTag()); });
            };
    TfrSpeedButton* Palette[] = {F->Align1, F->Align2, F->Align3, F->Align4, F->Align5,
                                 F->Align6, F->Align7, F->Align8, F->Align9, F->Align10};
    // The palette's array counts from 0 and frAlignCommand from 1, hence I + 1.
    for (Integer I = 0; I < 10; ++I)
        if (Palette[I])
            Palette[I]->OnClick = [F, I](TObject*) { F->RunCommand([F, I] { frAlignCommand(F, I + 1); }); };
    // Lists that already have items are left alone, so binding a second time does not double them.
    if (F->C3 && F->C3->GetItems()->GetCount() == 0)
        for (const char* S : FontSizes)
            F->C3->GetItems()->Add(S);
    if (F->C4 && F->C4->GetItems()->GetCount() == 0)
        for (const char* S : FrameWidths)
            F->C4->GetItems()->Add(S);
    // Choosing from a list is the click of the combo.
    if (F->C2)
        F->C2->OnSelect = [F](TObject*) { F->RunCommand([F] { frRunFormatTool(F, F->C2->GetTag()); }); };
    if (F->C3)
        F->C3->OnSelect = [F](TObject*) { F->RunCommand([F] { frRunFormatTool(F, F->C3->GetTag()); }); };
    if (F->C4)
        F->C4->OnSelect = [F](TObject*) { F->RunCommand([F] { frRunFormatTool(F, F->C4->GetTag()); }); };
    if (F->C2)
        F->C2->OnDblClick = [F](TObject*) {
            // A double click on the font name combo opens the font dialog for the top selected
            // object; with nothing selected it does nothing.
            if (TfrView* V = F->TopSelectedObject()) F->EditFontHook(V);
        };
}
