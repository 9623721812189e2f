// The formatting tools on the designer window: every tool's change on a
// mixed selection and its new default, the bars following the selection,
// the colour glyphs, the combos' lists and bad numbers, and the Alignment
// palette's geometry.
#include "report/designer/frDesignerFormat.h"

#include "DesignerSurfaceSupport.h"

#include "report/designer/frColorSelector.h"

#include "report/designer/frDesignerEntries.h"
#include "report/designer/frHilightForm.h"

#include "report/engine/ReportStream.h"
#include "report/engine/frBandView.h"
#include "report/engine/frComboEdit.h"
#include "report/engine/frComboBox.h"
#include "report/engine/frFontComboBox.h"
#include "report/engine/frMemoView.h"
#include "report/engine/frSpeedButton.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/Graphics.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Connects the window's entries to the real formatting functions, so that a button press or combo
// choice runs the whole way: the tool changes the selected objects, takes one undo step, updates
// the defaults for new objects and lets the bars follow. frNewObjectDefaults, SelectedCount,
// AnchorObject, LastColorButton and UpdatingControls are globals these tests read or set directly.
class FormatTools : public DesignerSurface {
protected:
    void SetUp() override {
        DesignerSurface::SetUp();
        frDesignerEntries.SelectionChanged = &frToolBarsFollow;
        frDesignerEntries.FormatCommand = &frRunFormatTool;
        // The entry is given a button's tag while the glyph function wants the button itself, so
        // frColorButton translates between them.
        frDesignerEntries.ColorGlyph = [](TfrDesignerForm* F, Integer Tag, Integer Color) {
            frSetColorGlyph(F, frColorButton(F, Tag), Color);
        };
    }
    // Deletes from the end, which keeps the remaining indexes valid. The selection count and the
    // anchor are reset by hand, as the anchor could otherwise point at a deleted object.
    void ClearPage() {
        while (!Page->Objects.empty()) Page->Delete(Integer(Page->Objects.size()) - 1);
        SelectedCount = 0;
        AnchorObject = nullptr;
    }
    TfrMemoView* Memo(Integer X, Integer Y) { return static_cast<TfrMemoView*>(Add(gtMemo, X, Y, 80, 20)); }
    Integer UndoLength() const { return Form->History.Length(ubUndo); }
    // The report's bit code for a font style: the cases below give 1 for italic, 2 for bold and 4
    // for underline, added together when combined.
    static Word Style(TfrMemoView* M) { return FontStyleToReportCode(M->GetFont()->GetStyle()); }
    // A button pressed as a user presses it: a toggle changes its state
    // first, a button of a group goes down.
    static void Press(TfrSpeedButton* B) {
        // Group 0 marks a plain button without a state, which is just clicked. For the rest the
        // state has to change before the click, because the tools read it: a button whose group
        // allows all up is toggled, another one stays down when pressed again.
        if (B->GetGroupIndex() != 0) B->SetDown(B->GetAllowAllUp() ? !B->GetDown() : true);
        B->Click();
    }
};

TEST_F(FormatTools, EachToolChangesTheSelectionButNotTheRestricted) {
    // One tool and what it must leave behind. Work operates the control, the three predicates
    // judge the result.
    struct Case {
        const char* What;
        std::function<void(TfrDesignerForm*)> Work;
        // Checked on the text object, on the picture and on the defaults.
        std::function<bool(TfrMemoView*)> Text;
        std::function<bool(TfrView*)> Other;
        std::function<bool(const TfrNewObjectDefaults&)> Default;
    };
    // Stands where the picture is not examined for a tool, such as the font and alignment tools;
    // it accepts anything. NoDefault does the same for the defaults.
    auto None = [](TfrView*) { return true; };
    auto NoDefault = [](const TfrNewObjectDefaults&) { return true; };
    const Case Cases[] = {
        {"font name", [](TfrDesignerForm* F) { F->C2->SetComboText("Courier New"); F->C2->OnSelect(F->C2); },
         [](TfrMemoView* M) { return M->GetFont()->GetName() == "Courier New"; }, None,
         [](const TfrNewObjectDefaults& D) { return D.FontName == "Courier New"; }},
        {"font size", [](TfrDesignerForm* F) { F->C3->SetComboText("14"); F->C3->OnSelect(F->C3); },
         [](TfrMemoView* M) { return M->GetFont()->GetSize() == 14; }, None,
         [](const TfrNewObjectDefaults& D) { return D.FontSize == 14; }},
        {"bold", [](TfrDesignerForm* F) { Press(F->FnB1); }, [](TfrMemoView* M) { return Style(M) == 2; }, None,
         [](const TfrNewObjectDefaults& D) { return D.FontStyle == 2; }},
        {"italic", [](TfrDesignerForm* F) { Press(F->FnB2); }, [](TfrMemoView* M) { return Style(M) == 1; }, None,
         [](const TfrNewObjectDefaults& D) { return D.FontStyle == 1; }},
        {"underline", [](TfrDesignerForm* F) { Press(F->FnB3); }, [](TfrMemoView* M) { return Style(M) == 4; }, None,
         [](const TfrNewObjectDefaults& D) { return D.FontStyle == 4; }},
        {"right align", [](TfrDesignerForm* F) { Press(F->AlB2); }, [](TfrMemoView* M) { return M->Alignment == 1; },
         None, [](const TfrNewObjectDefaults& D) { return D.Alignment == 1; }},
        {"center align", [](TfrDesignerForm* F) { Press(F->AlB3); }, [](TfrMemoView* M) { return M->Alignment == 2; },
         None, [](const TfrNewObjectDefaults& D) { return D.Alignment == 2; }},
        {"width align", [](TfrDesignerForm* F) { Press(F->AlB8); }, [](TfrMemoView* M) { return M->Alignment == 3; },
         None, NoDefault},
        {"90 degrees", [](TfrDesignerForm* F) { Press(F->AlB4); }, [](TfrMemoView* M) { return M->Alignment == 4; },
         None, [](const TfrNewObjectDefaults& D) { return D.Alignment == 4; }},
        {"vertical center", [](TfrDesignerForm* F) { Press(F->AlB5); },
         [](TfrMemoView* M) { return M->Alignment == 8; }, None, NoDefault},
        {"bottom align", [](TfrDesignerForm* F) { Press(F->AlB7); }, [](TfrMemoView* M) { return M->Alignment == 16; },
         None, NoDefault},
        {"top frame line", [](TfrDesignerForm* F) { Press(F->FrB1); }, [](TfrMemoView* M) { return M->FrameTyp == 8; },
         [](TfrView* V) { return V->FrameTyp == 8; }, NoDefault},
        {"left frame line", [](TfrDesignerForm* F) { Press(F->FrB2); }, [](TfrMemoView* M) { return M->FrameTyp == 4; },
         [](TfrView* V) { return V->FrameTyp == 4; }, NoDefault},
        {"bottom frame line", [](TfrDesignerForm* F) { Press(F->FrB3); },
         [](TfrMemoView* M) { return M->FrameTyp == 2; }, [](TfrView* V) { return V->FrameTyp == 2; }, NoDefault},
        {"right frame line", [](TfrDesignerForm* F) { Press(F->FrB4); },
         [](TfrMemoView* M) { return M->FrameTyp == 1; }, [](TfrView* V) { return V->FrameTyp == 1; }, NoDefault},
        {"all frame lines", [](TfrDesignerForm* F) { Press(F->FrB5); },
         [](TfrMemoView* M) { return M->FrameTyp == 15; }, [](TfrView* V) { return V->FrameTyp == 15; },
         [](const TfrNewObjectDefaults& D) { return D.FrameLines == 15; }},
        {"frame width", [](TfrDesignerForm* F) { F->C4->SetComboText("1,5"); F->C4->OnSelect(F->C4); },
         [](TfrMemoView* M) { return M->FrameWidth == 1.5f; }, [](TfrView* V) { return V->FrameWidth == 1.5f; },
         [](const TfrNewObjectDefaults& D) { return D.FrameWidth == 1.5; }},
        {"frame width with a point", [](TfrDesignerForm* F) { F->C4->SetComboText("2.5"); F->C4->OnSelect(F->C4); },
         [](TfrMemoView* M) { return M->FrameWidth == 2.5f; }, [](TfrView* V) { return V->FrameWidth == 2.5f; },
         NoDefault},
        {"line style", [](TfrDesignerForm* F) { Press(F->frSpeedButton4); },
         [](TfrMemoView* M) { return M->FrameStyle == 3; }, [](TfrView* V) { return V->FrameStyle == 3; },
         NoDefault},
        {"fill colour", [](TfrDesignerForm* F) { LastColorButton = F->ClB1; frColorChosen(F, 0x0000FF); },
         [](TfrMemoView* M) { return M->FillColor == 0x0000FF; }, [](TfrView* V) { return V->FillColor == 0x0000FF; },
         [](const TfrNewObjectDefaults& D) { return D.FillColor == 0x0000FF; }},
        {"no fill", [](TfrDesignerForm* F) { LastColorButton = F->ClB1; frColorChosen(F, 0x1FFFFFFF); },
         [](TfrMemoView* M) { return M->FillColor == 0x1FFFFFFF; },
         [](TfrView* V) { return V->FillColor == 0x1FFFFFFF; },
         [](const TfrNewObjectDefaults& D) { return D.FillColor == 0x1FFFFFFF; }},
        {"frame colour", [](TfrDesignerForm* F) { LastColorButton = F->ClB3; frColorChosen(F, 0x00FF00); },
         [](TfrMemoView* M) { return M->FrameColor == 0x00FF00; }, [](TfrView* V) { return V->FrameColor == 0x00FF00; },
         [](const TfrNewObjectDefaults& D) { return D.FrameColor == 0x00FF00; }},
        {"font colour", [](TfrDesignerForm* F) { LastColorButton = F->ClB2; frColorChosen(F, 0xFF0000); },
         [](TfrMemoView* M) { return M->GetFont()->GetColor() == 0xFF0000; },
         [](TfrView* V) { return V->FillColor == 0x1FFFFFFF; },
         [](const TfrNewObjectDefaults& D) { return D.FontColor == 0xFF0000; }},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        // Page and defaults start afresh in each round, otherwise a value set by an earlier tool
        // could satisfy a later check.
        ClearPage();
        frNewObjectDefaults = TfrNewObjectDefaults();
        TfrMemoView* Text = Memo(10, 10);
        TfrView* Picture = Add(gtPicture, 10, 50, 40, 40);
        TfrMemoView* Locked = Memo(10, 100);
        Locked->Restrictions = frrfDontModify;
        TfrView* Band = AddBand(btMasterData, 0, 200, 300, 40);
        // The band is left out here; its own frame and fill are noted below and compared
        // afterwards.
        for (TfrView* V : {static_cast<TfrView*>(Text), Picture, static_cast<TfrView*>(Locked)}) {
            V->FrameTyp = 0;
            V->FillColor = 0x1FFFFFFF;
        }
        const Word BandFrame = Band->FrameTyp;
        const std::uint32_t BandFill = Band->FillColor;
        Select({Text, Picture, Locked, Band});
        // Brings the bars in line with several objects, which puts the toggles up. Press then
        // turns a tool on; a button still down from the round before would turn it off instead.
        Form->SelectionFollows();
        // Counted after the set-up, so that just the tool's own step is measured.
        const Integer Undo = UndoLength();
        C.Work(Form);
        EXPECT_TRUE(C.Text(Text));
        EXPECT_TRUE(C.Other(Picture));
        EXPECT_TRUE(C.Default(frNewObjectDefaults));
        EXPECT_EQ(UndoLength(), Undo + 1) << "one undo step";
        // The restricted object and the band keep everything.
        EXPECT_EQ(Locked->FrameTyp, 0);
        EXPECT_EQ(Locked->FillColor, 0x1FFFFFFFu);
        EXPECT_EQ(Locked->Alignment, 0);
        EXPECT_EQ(Style(Locked), 0);
        EXPECT_EQ(Locked->GetFont()->GetSize(), 10);
        EXPECT_EQ(Band->FrameTyp, BandFrame);
        EXPECT_EQ(Band->FillColor, BandFill);
    }
}

TEST_F(FormatTools, NoFrameAndToolsIgnoredWhileTheBarsFollow) {
    TfrMemoView* Text = Memo(10, 10);
    Text->FrameTyp = 15;
    Select({Text});
    // Removes all the lines at once: 15 becomes 0, and the default for new objects with it.
    Press(Form->FrB6);
    EXPECT_EQ(Text->FrameTyp, 0);
    EXPECT_EQ(frNewObjectDefaults.FrameLines, 0);
    EXPECT_FALSE(Form->FrB1->GetDown()) << "the bars followed";
    // The flag is up while the bars are being filled from the selection. Without this check,
    // setting a control there could run its tool and write the value back into the objects.
    UpdatingControls = true;
    Press(Form->FrB5);
    // Lowered before the expectations, since it is a global and would silence the tools of later
    // tests.
    UpdatingControls = false;
    EXPECT_EQ(Text->FrameTyp, 0) << "a tool does nothing while the bars follow";
}

TEST_F(FormatTools, AllFrameLinesShowPressedForEitherObject) {
    TfrMemoView* Text = Memo(10, 10);
    TfrView* Picture = Add(gtPicture, 10, 50, 40, 40);
    Select({Text, Picture});
    Form->SelectionFollows();
    Press(Form->FrB5);
    for (TfrView* V : {static_cast<TfrView*>(Text), Picture}) {
        // Each object is selected alone, because a mixed selection shows the line buttons up
        // whatever the objects have. 15 holds the bits 8, 4, 2 and 1, so all four buttons must be
        // down.
        Select({V});
        Form->SelectionFollows();
        for (TfrSpeedButton* B : {Form->FrB1, Form->FrB2, Form->FrB3, Form->FrB4}) EXPECT_TRUE(B->GetDown());
    }
}

TEST_F(FormatTools, TheBarsFollowOneObjectAndMany) {
    TfrMemoView* Text = Memo(10, 10);
    Text->GetFont()->SetName("Courier New");
    Text->GetFont()->SetSize(14);
    Text->GetFont()->SetColor(0x00FF00);
    Text->GetFont()->SetStyle(ReportCodeToFontStyle(2 | 4));
    // One value from each part of the alignment: horizontal 2 presses AlB3, frtaVertical presses
    // AlB4 and frtaDown presses AlB7.
    Text->Alignment = 2 | frtaVertical | frtaDown;
    // Top and right without left and bottom, so that two mixed-up line buttons would show.
    Text->FrameTyp = 8 | 1;
    Text->FrameWidth = 2.5f;
    Text->FillColor = 0xFF0000;
    // The value that stands for no colour; it has to come back from the frame button's glyph like
    // an ordinary one.
    Text->FrameColor = 0x1FFFFFFF;
    TfrView* Picture = Add(gtPicture, 10, 50, 40, 40);
    Select({Text});
    Form->SelectionFollows();
    EXPECT_TRUE(Form->FrB1->GetDown());
    EXPECT_FALSE(Form->FrB2->GetDown());
    EXPECT_FALSE(Form->FrB3->GetDown());
    EXPECT_TRUE(Form->FrB4->GetDown());
    // The width is shown with a point, though the combo's own list writes its fractions with a
    // comma. The tool accepts both.
    EXPECT_EQ(Form->C4->GetComboText(), "2.5");
    EXPECT_EQ(frGlyphColor(Form->ClB1), 0xFF0000);
    EXPECT_EQ(frGlyphColor(Form->ClB3), 0x1FFFFFFF);
    EXPECT_EQ(frGlyphColor(Form->ClB2), 0x00FF00);
    EXPECT_EQ(Form->C2->GetComboText(), "Courier New");
    EXPECT_EQ(Form->C3->GetComboText(), "14");
    EXPECT_TRUE(Form->FnB1->GetDown());
    EXPECT_FALSE(Form->FnB2->GetDown());
    EXPECT_TRUE(Form->FnB3->GetDown());
    EXPECT_TRUE(Form->AlB4->GetDown());
    EXPECT_TRUE(Form->AlB7->GetDown());
    EXPECT_FALSE(Form->AlB5->GetDown());
    EXPECT_TRUE(Form->AlB3->GetDown());
    EXPECT_FALSE(Form->AlB1->GetDown());
    // The flag must be down again after the update, or the tools would ignore the user from here
    // on.
    EXPECT_FALSE(UpdatingControls);
    // Several: lines up, fill 0, width "1", the combos empty, left align.
    Select({Text, Picture});
    Form->SelectionFollows();
    for (TfrSpeedButton* B : {Form->FrB1, Form->FrB4, Form->FnB1, Form->FnB3, Form->AlB4, Form->AlB5})
        EXPECT_FALSE(B->GetDown());
    EXPECT_EQ(frGlyphColor(Form->ClB1), 0);
    EXPECT_EQ(Form->C4->GetComboText(), "1");
    EXPECT_EQ(Form->C2->GetComboText(), "");
    EXPECT_EQ(Form->C3->GetComboText(), "");
    EXPECT_TRUE(Form->AlB1->GetDown());
    // Choosing a font then reaches every selected text object.
    TfrMemoView* Other = Memo(100, 10);
    // The combos are empty after a mixed selection. A choice made from that state must still reach
    // both text objects, with the picture between them passed over.
    Select({Text, Picture, Other});
    Form->C2->SetComboText("Arial");
    Form->C2->OnSelect(Form->C2);
    EXPECT_EQ(Text->GetFont()->GetName(), "Arial");
    EXPECT_EQ(Other->GetFont()->GetName(), "Arial");
}

TEST_F(FormatTools, ColourGlyphsAreReadBackFromTwoPixels) {
    // Black, white and the button face are the awkward ones: they may equal the glyph's outline or
    // its background and must still not be taken for 0x1FFFFFFF, which is no colour at all.
    const Integer Colors[] = {0x0000FF, 0x000000, 0xFFFFFF, 0x123456, Integer(ColorToRGB(clBtnFace)), 0x1FFFFFFF};
    for (TfrSpeedButton* B : {Form->ClB1, Form->ClB2, Form->ClB3})
        for (Integer Color : Colors) {
            frSetColorGlyph(Form, B, Color);
            TBitmap* G = B->GetGlyph();
            ASSERT_EQ(G->GetWidth(), 32);
            ASSERT_EQ(G->GetHeight(), 16);
            EXPECT_EQ(frGlyphColor(B), Color) << B->GetName();
            // This pair of pixels tells the two kinds apart: they are equal for a real colour and
            // differ for 0x1FFFFFFF. A change to the glyph's drawing has to keep that difference,
            // or the button's colour can't be read back.
            const bool Same = G->GetCanvas()->GetPixel(2, 14) == G->GetCanvas()->GetPixel(1, 13);
            EXPECT_EQ(Same, Color != 0x1FFFFFFF);
            if (Color != 0x1FFFFFFF) {
                // Inside the bar the pixel carries the colour itself, with no rounding or mapping.
                EXPECT_EQ(Integer(G->GetCanvas()->GetPixel(8, 13)), Color);
            }
        }
    // The glyphs keep the strip's picture above the bar: the fill button's frame.
    frSetColorGlyph(Form, Form->ClB1, 0x0000FF);
    EXPECT_EQ(Form->ClB1->GetGlyph()->GetCanvas()->GetPixel(2, 1), TColor(0));
}

TEST_F(FormatTools, CombosOfferTheirListsAndBadNumbersChangeNothing) {
    std::vector<AnsiString> Sizes, Widths;
    for (Integer I = 0; I < Form->C3->GetItems()->GetCount(); ++I) Sizes.push_back(Form->C3->GetItems()->Get(I));
    for (Integer I = 0; I < Form->C4->GetItems()->GetCount(); ++I) Widths.push_back(Form->C4->GetItems()->Get(I));
    EXPECT_EQ(Sizes, (std::vector<AnsiString>{"5", "6", "7", "8", "9", "10", "11", "12", "14", "16", "18", "20",
                                              "22", "24", "26", "28", "36", "48", "72"}));
    EXPECT_EQ(Widths, (std::vector<AnsiString>{"0,1", "0,5", "1", "1,5", "2", "3", "4", "5", "6", "7", "8", "9",
                                               "10"}));
    TfrMemoView* Text = Memo(10, 10);
    Select({Text});
    const Integer Undo = UndoLength();
    // The empty text is no invented case: the bars leave the size combo empty when several objects
    // are selected. "1x" makes sure that a number with something behind it is refused as a whole.
    for (const char* Bad : {"", "twelve", "1x"}) {
        Form->C3->SetComboText(Bad);
        // The tool is run directly, so that the exception reaches this check. The conversion has
        // to fail before an object is touched or an undo step is taken, as the last three
        // expectations demand.
        EXPECT_THROW(frRunFormatTool(Form, Form->C3->GetTag()), EConvertError) << Bad;
        Form->C4->SetComboText(Bad);
        EXPECT_THROW(frRunFormatTool(Form, Form->C4->GetTag()), EConvertError) << Bad;
    }
    EXPECT_EQ(Text->GetFont()->GetSize(), 10);
    EXPECT_EQ(Text->FrameWidth, 1.0f);
    EXPECT_EQ(UndoLength(), Undo) << "nothing changed, nothing to undo";
}

TEST_F(FormatTools, CtrlDigitSetsTheFrameWidthAndItsDefault) {
    TfrMemoView* Text = Memo(10, 10);
    Select({Text});
    // The key is the character code; the digit it stands for is the width, so '3' gives 3.0.
    Word Key = '3';
    Form->CommandKeyDown(Key, TShiftState{ssCtrl});
    EXPECT_EQ(Text->FrameWidth, 3.0f);
    EXPECT_EQ(frNewObjectDefaults.FrameWidth, 3.0);
    // A line object's width becomes the default line width instead.
    TfrView* Line = Add(gtLine, 10, 100, 100, 0);
    Select({Line});
    Key = '5';
    Form->CommandKeyDown(Key, TShiftState{ssCtrl});
    EXPECT_EQ(Line->FrameWidth, 5.0f);
    EXPECT_EQ(frNewObjectDefaults.LineWidth, 5.0);
    EXPECT_EQ(frNewObjectDefaults.FrameWidth, 3.0);
}

TEST_F(FormatTools, HighlightGoesToTheSelection) {
    TfrMemoView* A = Memo(10, 10);
    TfrMemoView* B = Memo(10, 40);
    B->HighlightCondition = "Value > 0";
    // 2 | 8 is 10. The dialog is told of the 2 alone and the 8 is dropped.
    B->HighlightFontStyle = 2 | 8;
    // Selected in the order B, A but listed on the page as A, B. The dialog must start from B, so
    // the order of selecting does not count.
    Select({B, A});
    TfrHighlight Seen;
    // The earlier responder is kept and put back after the press, because this one refers to
    // locals of the test.
    TDialogResponder Previous = SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
        auto* H = dynamic_cast<TfrHilightForm*>(R.Form);
        if (R.Kind != dkForm || !H) return false;
        // Taken before the controls are changed, so it holds what the dialog was filled with.
        Seen = H->Result();
        H->Edit1->SetComboText("Value < 0");
        // Turning CB1 off removes the 2; CB2 and CB3 together give 5, which both objects get in
        // place of their old styles.
        H->CB1->SetChecked(false);
        H->CB2->SetChecked(true);
        H->CB3->SetChecked(true);
        A.Result = mrOk;
        return true;
    });
    Press(Form->HlB1);
    SetDialogResponder(Previous);
    EXPECT_EQ(Seen.Condition, "Value > 0") << "filled from the last selected in the page's list";
    EXPECT_EQ(Seen.FontStyle, 2);
    for (TfrMemoView* M : {A, B}) {
        EXPECT_EQ(M->HighlightCondition, "Value < 0");
        // The colour was not touched in the dialog. It came from B and is handed on to A with the
        // rest.
        EXPECT_EQ(M->HighlightFontColor, B->HighlightFontColor);
        EXPECT_EQ(M->HighlightFontStyle, 5) << "bit 8 cleared";
    }
}

// The alignment buttons set their bits and keep the others; the bars then
// press the buttons of the object's alignment.
TEST_F(FormatTools, AlignmentButtonsSetTheirBitsAndTheBarsShowThem) {
    TfrMemoView* Text = Memo(10, 10);
    // The two low bits hold the horizontal alignment, 0 to 3; frtaVertical is 4, frtaMiddle 8 and
    // frtaDown 16. A button replaces its own part and keeps the others: vertical center turns 2 |
    // 16 = 18 into 2 | 8 = 10, and normal text turns 1 | 4 | 8 = 13 into 9.
    const struct {
        const char* What;
        Integer Before;
        TfrSpeedButton* TfrDesignerForm::*Button;
        Integer After;
    } Cases[] = {
        {"left", 2 | frtaMiddle, &TfrDesignerForm::AlB1, frtaMiddle},
        {"right", 3 | frtaDown, &TfrDesignerForm::AlB2, 1 | frtaDown},
        {"center", frtaVertical, &TfrDesignerForm::AlB3, 2 | frtaVertical},
        {"width", 1, &TfrDesignerForm::AlB8, 3},
        {"top", 1 | frtaDown, &TfrDesignerForm::AlB6, 1},
        {"vertical center", 2 | frtaDown, &TfrDesignerForm::AlB5, 2 | frtaMiddle},
        {"bottom", 3 | frtaMiddle, &TfrDesignerForm::AlB7, 3 | frtaDown},
        {"normal text", 1 | frtaVertical | frtaMiddle, &TfrDesignerForm::AlB4, 1 | frtaMiddle},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        Text->Alignment = C.Before;
        Select({Text});
        // Sets the buttons to the starting alignment. The normal text case depends on it: AlB4
        // must be down already, so that the press releases it and the bit is cleared.
        Form->SelectionFollows();
        const Integer Undo = UndoLength();
        Press(Form->*C.Button);
        EXPECT_EQ(Text->Alignment, C.After);
        // The default takes the object's whole new alignment, including the parts this button did
        // not change.
        EXPECT_EQ(frNewObjectDefaults.Alignment, C.After);
        EXPECT_EQ(UndoLength(), Undo + 1);
    }
    // The bars: one button of each group for the object's alignment.
    const struct {
        Integer Alignment;
        TfrSpeedButton* TfrDesignerForm::*Horizontal;
        TfrSpeedButton* TfrDesignerForm::*Vertical;
        bool Rotated;
    } Shown[] = {
        {0, &TfrDesignerForm::AlB1, &TfrDesignerForm::AlB6, false},
        {1 | frtaMiddle, &TfrDesignerForm::AlB2, &TfrDesignerForm::AlB5, false},
        {2 | frtaDown | frtaVertical, &TfrDesignerForm::AlB3, &TfrDesignerForm::AlB7, true},
        {3, &TfrDesignerForm::AlB8, &TfrDesignerForm::AlB6, false},
    };
    TfrSpeedButton* TfrDesignerForm::*Horizontals[] = {&TfrDesignerForm::AlB1, &TfrDesignerForm::AlB2,
                                                        &TfrDesignerForm::AlB3, &TfrDesignerForm::AlB8};
    TfrSpeedButton* TfrDesignerForm::*Verticals[] = {&TfrDesignerForm::AlB5, &TfrDesignerForm::AlB6,
                                                      &TfrDesignerForm::AlB7};
    for (const auto& S : Shown) {
        SCOPED_TRACE(S.Alignment);
        Text->Alignment = S.Alignment;
        Select({Text});
        Form->SelectionFollows();
        // Checks the buttons that should be up as well as the one that should be down, so two
        // pressed in one group would fail.
        for (auto B : Horizontals) EXPECT_EQ((Form->*B)->GetDown(), B == S.Horizontal) << (Form->*B)->GetName();
        for (auto B : Verticals) EXPECT_EQ((Form->*B)->GetDown(), B == S.Vertical) << (Form->*B)->GetName();
        EXPECT_EQ(Form->AlB4->GetDown(), S.Rotated);
    }
}

// A colour button drops the picker 26 pixels below itself, told the
// button's colour; pressed again it closes it. The line-style button does
// the same with its panel, and each closes the other.
TEST_F(FormatTools, ThePickerAndTheLineStylePanelOpenBelowTheirButtons) {
    // The window becomes the picker's owner and frees it; the test keeps a plain pointer. It
    // starts hidden, as the first press has to open it.
    auto* Picker = new TColorSelector(Form);
    Picker->SetParent(Form);
    Picker->Hide();
    Form->ColorPicker = Picker;
    TfrMemoView* Text = Memo(10, 10);
    Text->FillColor = 0x00FF00;
    Text->FrameColor = 0x0000FF;
    Select({Text});
    Form->SelectionFollows();
    // The button and the dropped control may have different parents, so the point 26 pixels below
    // the button's top goes through screen coordinates into those of the dropped control's parent
    // before it is compared.
    auto Below = [](TControl* Button, TControl* Dropped) {
        const TPoint At = Dropped->GetParent()->ScreenToClient(Button->ClientToScreen(TPoint{0, 26}));
        return Dropped->GetLeft() == At.X && Dropped->GetTop() == At.Y;
    };
    // Opened first, so that the press on a colour button has a panel to close.
    Form->LinePanel->Show();
    Press(Form->ClB1);
    EXPECT_TRUE(Picker->GetVisible());
    EXPECT_FALSE(Form->LinePanel->GetVisible());
    EXPECT_TRUE(Below(Form->ClB1, Picker));
    // Remembers for which button the picker is open. A chosen colour goes to that button's
    // attribute, so it must be set before the choice.
    EXPECT_EQ(LastColorButton, Form->ClB1);
    EXPECT_EQ(Picker->GetColor(), 0x00FF00u);
    Press(Form->ClB1);
    EXPECT_FALSE(Picker->GetVisible()) << "the same button closes it";
    // Another button moves it under itself with its own colour.
    Press(Form->ClB1);
    // The picker is still open for the fill button here. A different button moves it and doesn't
    // close it as the same one would.
    Press(Form->ClB3);
    EXPECT_TRUE(Picker->GetVisible());
    EXPECT_TRUE(Below(Form->ClB3, Picker));
    EXPECT_EQ(LastColorButton, Form->ClB3);
    EXPECT_EQ(Picker->GetColor(), 0x0000FFu);
    // A colour chosen there goes to the frame and closes the picker.
    const Integer Undo = UndoLength();
    Picker->Choose(0xFF0000);
    EXPECT_FALSE(Picker->GetVisible());
    EXPECT_EQ(Text->FrameColor, 0xFF0000u);
    // The fill was shown in the picker earlier and must not receive the colour chosen for the
    // frame.
    EXPECT_EQ(Text->FillColor, 0x00FF00u);
    EXPECT_EQ(frGlyphColor(Form->ClB3), 0xFF0000);
    EXPECT_EQ(UndoLength(), Undo + 1);
    // The line styles.
    Press(Form->ClB2);
    ASSERT_TRUE(Picker->GetVisible());
    Press(Form->StB1);
    EXPECT_FALSE(Picker->GetVisible());
    EXPECT_TRUE(Form->LinePanel->GetVisible());
    EXPECT_TRUE(Below(Form->StB1, Form->LinePanel));
    Press(Form->StB1);
    EXPECT_FALSE(Form->LinePanel->GetVisible());
    Press(Form->StB1);
    // Choosing a style closes the panel and sets FrameStyle; this button stands for 2.
    Press(Form->frSpeedButton3);
    EXPECT_FALSE(Form->LinePanel->GetVisible());
    EXPECT_EQ(Text->FrameStyle, 2);
    // The bars following a new selection close both.
    Press(Form->StB1);
    ASSERT_TRUE(Form->LinePanel->GetVisible());
    // Called with the same selection, which is enough: following closes an open panel even when
    // nothing else has changed.
    Form->SelectionFollows();
    EXPECT_FALSE(Form->LinePanel->GetVisible());
    Press(Form->ClB1);
    ASSERT_TRUE(Picker->GetVisible());
    Form->SelectionFollows();
    EXPECT_FALSE(Picker->GetVisible());
}

// A tool run from a combo takes the focus from it, so that keys reach the
// surface again.
TEST_F(FormatTools, AToolLeavesNoComboFocused) {
    TfrMemoView* Text = Memo(10, 10);
    Select({Text});
    Form->SelectionFollows();
    // Walks up from the focused control, because the focus may sit on a control inside the combo
    // and not on the combo itself.
    auto InCombo = [&] {
        for (TWinControl* C = Form->GetActiveControl(); C; C = C->GetParent())
            if (C == Form->C3) return true;
        return false;
    };
    Form->C3->SetFocus();
    // Makes sure that the combo did have the focus, otherwise the last expectation would prove
    // nothing.
    ASSERT_TRUE(InCombo());
    Form->C3->SetComboText("12");
    frRunFormatTool(Form, Form->C3->GetTag());
    EXPECT_EQ(Text->GetFont()->GetSize(), 12);
    EXPECT_FALSE(InCombo());
}

TEST_F(FormatTools, HighlightCancelledChangesNothing) {
    TfrMemoView* A = Memo(10, 10);
    A->HighlightCondition = "Value > 0";
    // Bit 8 is cleared by an OK but must survive a cancel, which shows that the object isn't
    // written at all.
    A->HighlightFontStyle = 8;
    Select({A});
    TDialogResponder Previous = SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& Answer) {
        auto* H = dynamic_cast<TfrHilightForm*>(R.Form);
        if (R.Kind != dkForm || !H) return false;
        H->Edit1->SetComboText("Value < 0");
        H->CB1->SetChecked(true);
        // The controls were changed before this, so there is an edited state for the cancel to
        // discard.
        Answer.Result = mrCancel;
        return true;
    });
    const Integer Undo = UndoLength();
    Press(Form->HlB1);
    SetDialogResponder(Previous);
    EXPECT_EQ(A->HighlightCondition, "Value > 0");
    EXPECT_EQ(A->HighlightFontStyle, 8);
    EXPECT_EQ(UndoLength(), Undo);
}

// Each palette command is one undo step and leaves objects restricted from
// moving where they are.
TEST_F(FormatTools, EachPaletteCommandIsOneUndoStepAndSkipsTheFixed) {
    TfrMemoView* A = Memo(10, 10);
    TfrMemoView* B = Memo(100, 50);
    TfrMemoView* Fixed = Memo(200, 90);
    Fixed->Restrictions = frrfDontMove;
    // All ten commands run with three selected objects, the fewest that the spacing commands 4 and
    // 9 act on; with two they would record no step.
    for (Integer Index = 1; Index <= 10; ++Index) {
        SCOPED_TRACE(Index);
        // Every command starts from the same places, as the one before has moved A or B.
        A->SetBounds(10, 10, 80, 20);
        B->SetBounds(100, 50, 40, 30);
        Fixed->SetBounds(200, 90, 60, 20);
        Select({A, B, Fixed});
        AnchorObject = A;
        const Integer Undo = UndoLength();
        frAlignCommand(Form, Index);
        EXPECT_EQ(UndoLength(), Undo + 1);
        EXPECT_EQ(Fixed->Left, 200);
        EXPECT_EQ(Fixed->Top, 90);
    }
    // Without an anchor the reference is the selected object last in the
    // page's list.
    A->SetBounds(10, 10, 80, 20);
    B->SetBounds(100, 50, 40, 30);
    Select({A, B});
    AnchorObject = nullptr;
    // Command 6 brings the tops to the reference. B is later in the list, so A moves to 50 and B
    // stays.
    frAlignCommand(Form, 6);
    EXPECT_EQ(A->Top, B->Top);
    EXPECT_EQ(B->Top, 50);
    // Too few objects: no step at all.
    Select({A, B});
    const Integer Undo = UndoLength();
    // Two objects have nothing between them to space out. The command must find that out before it
    // records a step.
    frAlignCommand(Form, 4);
    EXPECT_EQ(UndoLength(), Undo);
}

// By the coordinate's value: negative and five-digit coordinates in their
// places; the later of equal ones first.
TEST(FormatOrder, ByValueWithTheLaterOfEqualsFirst) {
    // Owns the views for the length of the test; the vectors below hold plain pointers into it.
    std::vector<std::unique_ptr<TfrView>> Owned;
    std::vector<TfrView*> Views;
    // Ordered as text, -5 and 10000 would land in the wrong places. By value the lefts run -20,
    // -5, 5, 900, 900, 10000.
    for (Integer X : {10000, -5, 900, 900, -20, 5}) {
        Owned.push_back(std::make_unique<TfrMemoView>());
        Owned.back()->Left = X;
        // The tops mirror the lefts, so ordering by top reverses the list except for the equal
        // pair: index 3 stands before index 2 both times.
        Owned.back()->Top = -X;
        Views.push_back(Owned.back().get());
    }
    const std::vector<TfrView*> ByX = frOrderedBy(Views, false);
    EXPECT_EQ(ByX, (std::vector<TfrView*>{Views[4], Views[1], Views[5], Views[3], Views[2], Views[0]}));
    const std::vector<TfrView*> ByY = frOrderedBy(Views, true);
    EXPECT_EQ(ByY, (std::vector<TfrView*>{Views[0], Views[3], Views[2], Views[5], Views[1], Views[4]}));
}

TEST_F(FormatTools, AlignmentPaletteGeometry) {
    TfrMemoView* A = Memo(10, 10);  // 80 x 20
    TfrMemoView* B = Memo(100, 50);
    B->Width = 40;
    B->Height = 30;
    struct Case {
        Integer Index;
        Integer AX, AY, BX, BY;
    };
    // The reference is the anchor, A.
    const Case Cases[] = {
        {1, 10, 10, 10, 50},  {5, 10, 10, 50, 50},  {2, 10, 10, 30, 50},
        {6, 10, 10, 100, 10}, {7, 10, 10, 100, 5},  {10, 10, 10, 100, 0},
    };
    for (const Case& C : Cases) {
        // Both are put back for each case, so the expected numbers don't build on one another.
        A->SetBounds(10, 10, 80, 20);
        B->SetBounds(100, 50, 40, 30);
        Select({A, B});
        AnchorObject = A;
        frAlignCommand(Form, C.Index);
        EXPECT_EQ(A->Left, C.AX) << C.Index;
        EXPECT_EQ(A->Top, C.AY) << C.Index;
        EXPECT_EQ(B->Left, C.BX) << C.Index;
        EXPECT_EQ(B->Top, C.BY) << C.Index;
    }
    // Centred in the window: the selection's middle on the surface's.
    A->SetBounds(10, 10, 80, 20);
    B->SetBounds(100, 50, 40, 30);
    B->Restrictions = frrfDontMove;
    frAlignCommand(Form, 3);
    const Integer W = Form->SurfaceControl()->GetWidth();
    // The selection reaches from 10 to 140, B included although it can't move. With a surface 630
    // wide the offset is 10 + (130 - 630) / 2 = -240, so A goes to 250, and a block 130 wide would
    // then have its middle at 315.
    EXPECT_EQ(A->Left, 10 - (10 + (140 - 10 - W) / 2));
    EXPECT_EQ(B->Left, 100) << "not moved: restricted";
    B->Restrictions = 0;
    frAlignCommand(Form, 8);
    const Integer H = Form->SurfaceControl()->GetHeight();
    // The same downwards, with the selection between 10 and 80. B is free again and moves.
    EXPECT_EQ(B->Top, 50 - (10 + (80 - 10 - H) / 2));
    // One object alone aligns nowhere but centres.
    Select({A});
    A->SetBounds(10, 10, 80, 20);
    // The object would be lined up with itself, so neither its left nor its top changes.
    frAlignCommand(Form, 1);
    frAlignCommand(Form, 6);
    EXPECT_EQ(A->Left, 10);
    EXPECT_EQ(A->Top, 10);
}

TEST_F(FormatTools, SpacingEquallyKeepsTheOuterObjects) {
    // The gap is measured between left edges, not between an object's end and the next one's
    // start. For 10, 20, 100 and 400 it is (400 - 10) / 3 = 130, so 20 goes to 140 and 100 to 270.
    // In the last row it is 10050 / 3 = 3350, counted from -50.
    const struct {
        std::vector<Integer> Xs;
        std::vector<Integer> After;
    } Cases[] = {
        {{10, 100}, {10, 100}},                   // two: nothing
        {{10, 37, 100}, {10, 55, 100}},
        {{100, 10, 400, 20}, {10 + 2 * 130, 10, 400, 140}},  // sorted by x first
        {{-50, 10000, 20, 5}, {-50, 10000, -50 + 2 * 3350, -50 + 3350}},
    };
    for (const auto& C : Cases) {
        ClearPage();
        std::vector<TfrView*> Views;
        for (Integer X : C.Xs) Views.push_back(Add(gtMemo, X, 300 - X / 10, 30, 20));
        // The selection is made by hand here. The flags and SelectedCount have to agree, because
        // the commands go by the count as well.
        for (TfrView* V : Page->Objects) V->Selected = 1;
        SelectedCount = Integer(Views.size());
        frAlignCommand(Form, 4);
        std::vector<Integer> Xs;
        for (TfrView* V : Views) Xs.push_back(V->Left);
        EXPECT_EQ(Xs, C.After);
    }
    // Vertically the same with the tops.
    ClearPage();
    TfrView* P = Add(gtMemo, 0, 0, 30, 20);
    TfrView* Q = Add(gtMemo, 0, 90, 30, 20);
    TfrView* R = Add(gtMemo, 0, 10, 30, 20);
    Select({P, Q, R});
    frAlignCommand(Form, 9);
    // Tops of 0, 10 and 90 put the middle one at 90 / 2 = 45. R was added last, so its place comes
    // from its top and not from the list.
    EXPECT_EQ(R->Top, 45);
}

TEST_F(FormatTools, ABandArrangesEverythingInsideItSideBySide) {
    TfrView* Band = AddBand(btMasterData, 0, 100, 600, 60);
    TfrMemoView* A = Memo(300, 110);
    TfrMemoView* B = Memo(50, 120); // not selected, inside
    TfrMemoView* C = Memo(200, 130);
    C->Restrictions = frrfDontMove;
    TfrMemoView* Out = Memo(20, 300); // outside the band
    // Narrowed to 40 after they are created, which makes the offsets from the margins below
    // multiples of 40.
    for (TfrMemoView* M : {A, B, C, Out}) M->Width = 40;
    // A selected band changes what command 1 does: it takes in the objects lying inside the band,
    // here 100 to 160 down, whether they are selected or not. B is therefore moved and Out is not.
    Select({Band, A});
    frAlignCommand(Form, 1);
    const Integer L = Page->LeftMargin();
    // By x: B, C, A; C keeps its place but its width still counts.
    EXPECT_EQ(B->Left, L);
    EXPECT_EQ(C->Left, 200);
    // B and C come first, each 40 wide, so A starts 80 from the margin even though C did not take
    // its place there.
    EXPECT_EQ(A->Left, L + 80);
    // Each takes the top of the selected object with the smallest left edge (the band).
    EXPECT_EQ(B->Top, 100);
    EXPECT_EQ(A->Top, 100);
    // An object that may not move keeps its top as well as its left edge.
    EXPECT_EQ(C->Top, 130);
    EXPECT_EQ(Out->Left, 20);
    // To the right margin, from the largest x down: now C, A, B.
    frAlignCommand(Form, 5);
    const Integer Rm = Page->RightMargin();
    EXPECT_EQ(C->Left, 200);
    EXPECT_EQ(A->Left, Rm - 80) << "C's width still counts";
    // The widths of C and A and its own are taken off the right margin: 3 * 40 = 120.
    EXPECT_EQ(B->Left, Rm - 120);
}

} // namespace
