/*
 * Drives the designer's small dialogs and pickers without a user: formats, restrictions, tag,
 * highlight, colour grid, picture editor and about box. A test either builds a form and reads its
 * controls, or puts a handler into Handlers under the dialog's caption and opens the dialog
 * through its entry; the handler then plays the user, and what it returns is the modal result.
 * Values passed to an entry go in and come out: OK writes them back, Cancel leaves them alone. The
 * fixture registers the dialogs and installs the scripted answers before its tests and takes both
 * away afterwards. A handler stays in the map until it is replaced, so a test that opens a dialog
 * twice sets the handler between the openings.
 */
#include "DialogAnswersSupport.h"
#include "report/engine/DialogPictureSupport.h"
#include "report/engine/LargePictureSupport.h"
#include "ReportGlobalsSupport.h"
#include "report/designer/frAboutForm.h"
#include "report/designer/frAttrEditorForm.h"
#include "report/designer/frColorSelector.h"
#include "report/designer/frDesignerDialogs.h"
#include "report/designer/frDesignerEntries.h"
#include "report/designer/frExprForm.h"
#include "report/designer/frFmtForm.h"
#include "report/designer/frGEditorForm.h"
#include "report/designer/frHilightForm.h"
#include "report/engine/frComboEdit.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frPictureView.h"
#include "report/engine/frSpeedButton.h"

#include "platform/os/Shell.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/win/WindowDefs.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Jpeg.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/VclInputSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

// A format code packs four bytes, from the highest down: category, format index, digits,
// separator. {1, 3, 2, '.'} gives 0x0103022E, since '.' is 46, or 0x2E.
TEST(FormatCode, PartsAndClampedDigits) {
    // The last rows guard the byte borders. 256 digits is 0x100, whose extra bit would land in the
    // index byte and turn index 0 into 1, so the count is held at 255; a negative count becomes 0.
    const struct {
        TfrFormatParts Parts;
        std::array<int, 4> Bytes; // from the highest
    } Cases[] = {
        {{1, 3, 2, '.'}, {1, 3, 2, 46}},   // "1 234,50", 2 digits, "."
        {{0, 0, 0, ','}, {0, 0, 0, 44}},   // text
        {{2, 4, 0, ','}, {2, 4, 0, 44}},   // custom date
        {{1, 0, 255, ','}, {1, 0, 255, 44}},
        {{1, 0, 256, ','}, {1, 0, 255, 44}}, // digits never reach the format index
        {{1, 2, 100000, ','}, {1, 2, 255, 44}},
        {{1, 2, -3, ','}, {1, 2, 0, 44}},
    };
    for (const auto& C : Cases) {
        // The shifts are done on an unsigned value, so a top byte of 0x80 or more would come out
        // as it is and not as a negative number.
        const auto U = static_cast<std::uint32_t>(frFormatCode(C.Parts));
        const std::array<int, 4> Bytes = {int(U >> 24), int((U >> 16) & 0xFF), int((U >> 8) & 0xFF), int(U & 0xFF)};
        EXPECT_EQ(Bytes, C.Bytes) << C.Parts.Digits;
    }
    // The way back: 0x0103022E falls apart into 1, 3, 2 and '.'. Adding the character cannot carry
    // into the digits, because the low byte starts at 0.
    const TfrFormatParts P = frSplitFormat(0x01030200 + '.');
    EXPECT_EQ(P.Category, 1);
    EXPECT_EQ(P.Index, 3);
    EXPECT_EQ(P.Digits, 2);
    EXPECT_EQ(P.Separator, '.');
}

// Shared ground for the dialog tests. What it sets is global, the entries and the dialog answers,
// so each test has to leave it as it was found.
class SmallEditors : public ReportGlobals {
protected:
    using Handler = std::function<Integer(TCustomForm*)>;
    void SetUp() override {
        ReportGlobals::SetUp();
        // The tests open dialogs through frDesignerEntries, so registration has to come before the
        // first frCallEntry.
        frRegisterDesignerDialogs();
        Answers.Install();
    }
    void TearDown() override {
        Answers.Uninstall();
        // Emptied so that no registered dialog outlives the test. The steps run in the reverse
        // order of SetUp: answers, entries, then the base class.
        frDesignerEntries = {};
        ReportGlobals::TearDown();
    }
    // Has to stay above the two references: members are initialised in the order of declaration,
    // and both bind to parts of this object.
    TDialogAnswers Answers;
    std::map<AnsiString, Handler>& Handlers = Answers.Handlers;
    // The colour with which the colour dialog is answered; -1 stands for Cancel.
    Integer& ColorAnswer = Answers.ColorAnswer;
};

// One form serves the whole test, so the state left by one step is where the next begins. Show
// loads a stored code and text, the Choose methods act as the user's selection, and ResultCode and
// ResultText read back what OK would store.
TEST_F(SmallEditors, FormatDialogListsAndCodes) {
    TfrFmtForm F(nullptr);
    EXPECT_EQ(F.GetCaption(), "Variable formatting");
    ASSERT_EQ(F.CatLB->GetItems()->GetCount(), 5);
    const char* Categories[5] = {"Text", "Number", "Date", "Time", "Boolean"};
    for (int I = 0; I < 5; ++I) EXPECT_EQ(F.CatLB->GetItems()->Get(I), Categories[I]);
    // The row number is the category and the place in the row is the format index, the same two
    // numbers that the code's upper bytes hold. "1 234,50" is row 1, place 3, hence 0x0103 at the
    // top of its code. "Custom" is at place 4 in the rows that have it.
    const std::vector<std::vector<const char*>> Formats = {
        {"[None]"},
        {"1234,5", "1234,50", "1 234,5", "1 234,50", "Custom"},
        {"11.15.98", "11.15.1998", "15 nov 1998", "15 november 1998", "Custom"},
        {"02:43:35", "2:43:35", "02:43", "2:43", "Custom"},
        {"0;1", "No;Yes", "_;x", "False;True", "Custom"}};
    for (int C = 0; C < 5; ++C) {
        F.ChooseCategory(C);
        ASSERT_EQ(F.TypeLB->GetItems()->GetCount(), Integer(Formats[size_t(C)].size())) << C;
        for (size_t I = 0; I < Formats[size_t(C)].size(); ++I) EXPECT_EQ(F.TypeLB->GetItems()->Get(Integer(I)), Formats[size_t(C)][I]);
        // Choosing a category selects its first format, so an index from the category before
        // cannot point past the end of a shorter list.
        EXPECT_EQ(F.TypeLB->GetItemIndex(), 0);
        // Digits and separator belong to category 1, Number, alone; the other categories keep both
        // fields disabled.
        EXPECT_EQ(F.DecEdit->GetEnabled(), C == 1);
        EXPECT_EQ(F.SplEdit->GetEnabled(), C == 1);
    }

    // "1 234,50" with 2 digits and "." opens as it was stored and gives it back.
    const Integer Code = 0x01030200 + '.';
    F.Show(Code, "keep");
    EXPECT_EQ(F.CatLB->GetItemIndex(), 1);
    EXPECT_EQ(F.TypeLB->GetItemIndex(), 3);
    EXPECT_EQ(F.DecEdit->GetText(), "2");
    EXPECT_EQ(F.SplEdit->GetText(), ".");
    // The text field opens for "Custom" at index 4, and this is index 3. The stored text is still
    // carried along and handed back unchanged.
    EXPECT_FALSE(F.FormatEdit->GetEnabled());
    EXPECT_EQ(F.ResultCode(), Code);
    EXPECT_EQ(F.ResultText(), "keep");

    // Text carries ','; an empty separator stores ','; digits spill no more.
    F.ChooseCategory(0);
    // 44 is ',' with the three upper bytes zero: the 2 digits and the '.' from the code opened
    // before do not leak into Text.
    EXPECT_EQ(static_cast<std::uint32_t>(F.ResultCode()), 44u);
    F.ChooseCategory(1);
    F.SplEdit->SetText("");
    // 300 is held at 255, or 0xFF, so the code is 0x0100FF2C and the index byte stays 0.
    F.DecEdit->SetText("300");
    EXPECT_EQ(static_cast<std::uint32_t>(F.ResultCode()), 0x0100FF00u + ',');
    // Text that is no number counts as 0 digits.
    F.DecEdit->SetText("x");
    EXPECT_EQ(static_cast<std::uint32_t>(F.ResultCode()), 0x01000000u + ',');

    // Custom date: the field takes the text; another date format keeps it.
    F.Show(0x02000000 + ',', "dd/mm");
    // Index 4 is the date row's "Custom", which enables the field and fills it with the text given
    // to Show.
    F.ChooseFormat(4);
    EXPECT_TRUE(F.FormatEdit->GetEnabled());
    EXPECT_EQ(F.FormatEdit->GetText(), "dd/mm");
    F.FormatEdit->SetText("yyyy");
    EXPECT_EQ(F.ResultText(), "yyyy");
    EXPECT_EQ(static_cast<std::uint32_t>(F.ResultCode()), 0x02040000u + ',');
    // Leaving "Custom" drops the typed "yyyy"; the result is again the text that Show received.
    F.ChooseFormat(1);
    EXPECT_EQ(F.ResultText(), "dd/mm");

    // A custom text the field cannot show whole stays whole unless edited.
    const AnsiString WithNul("dd\0mm", 5);
    // The text was built with an explicit length of 5, as a plain literal would end at the NUL. An
    // edit control's text ends there too, so the result cannot simply be read from the field: the
    // stored text has to be kept until the field is edited.
    F.Show(0x02040000 + ',', WithNul);
    EXPECT_EQ(F.ResultText(), WithNul);
    F.FormatEdit->SetText("yy");
    EXPECT_EQ(F.ResultText(), "yy");

    // Entering the separator field selects its character.
    F.Show(0x01030200 + '.', "");
    // The selection is emptied first, so that a selected "." can only come from the OnEnter
    // handler, which is called directly and needs no real focus.
    F.SplEdit->SetSelLength(0);
    F.SplEdit->OnEnter(F.SplEdit);
    EXPECT_EQ(F.SplEdit->GetSelText(), ".");

    // A stored code the dialog does not know opens as text, first format.
    F.Show(0x0F7F0000, "");
    // 0x0F7F0000 means category 15 and index 127, both beyond the lists, so both selections fall
    // back to 0.
    EXPECT_EQ(F.CatLB->GetItemIndex(), 0);
    EXPECT_EQ(F.TypeLB->GetItemIndex(), 0);
}

TEST_F(SmallEditors, FormatEntryAnswersOkAndCancel) {
    // Makes the choices that add up to 0x0103022E: Number, fourth format, 2 digits, '.'.
    Handlers["Variable formatting"] = [](TCustomForm* Form) {
        auto* F = dynamic_cast<TfrFmtForm*>(Form);
        F->ChooseCategory(1);
        F->ChooseFormat(3);
        F->DecEdit->SetText("2");
        F->SplEdit->SetText(".");
        return Integer(mrOk);
    };
    Integer Code = 0;
    AnsiString Text = "t";
    EXPECT_TRUE(frCallEntry(frDesignerEntries.EditDisplayFormat, nullptr, Code, Text));
    EXPECT_EQ(Code, 0x01030200 + '.');
    Handlers["Variable formatting"] = [](TCustomForm*) { return Integer(mrCancel); };
    // 7 is a marker: it still being there afterwards shows that Cancel did not write to the
    // variable.
    Code = 7;
    EXPECT_FALSE(frCallEntry(frDesignerEntries.EditDisplayFormat, nullptr, Code, Text));
    EXPECT_EQ(Code, 7);
}

// Both dialogs are tried through their entries; the restrictions form is also built directly, to
// check the link between boxes and bits.
TEST_F(SmallEditors, RestrictionsAndTag) {
    TfrRestrictionsForm R(nullptr);
    EXPECT_EQ(R.GetCaption(), "Object's restrictions");
    for (Integer I = 0; I < frRestrictionCount; ++I) EXPECT_EQ(R.Boxes[size_t(I)]->GetCaption(), frRestrictionTexts[size_t(I)]);
    EXPECT_EQ(R.Boxes[0]->GetCaption(), "Don't edit memo");
    EXPECT_EQ(R.Boxes[6]->GetCaption(), "Don't delete");
    const std::pair<Word, std::array<bool, 7>> Cases[] = {
        {0, {}}, {1, {true}}, {8 + 64, {false, false, false, true, false, false, true}}, {127, {1, 1, 1, 1, 1, 1, 1}}};
    for (const auto& [Bits, Boxes] : Cases) {
        R.Show(Bits);
        for (size_t I = 0; I < 7; ++I) EXPECT_EQ(R.Boxes[I]->GetChecked(), Boxes[I]) << Bits;
        // Read back without a change, the boxes have to give the same bits they were set from.
        EXPECT_EQ(R.Bits(), Bits);
    }
    Handlers["Object's restrictions"] = [](TCustomForm* Form) {
        for (TCheckBox* B : dynamic_cast<TfrRestrictionsForm*>(Form)->Boxes) B->SetChecked(false);
        return Integer(mrOk);
    };
    // Starts with every bit set, so the 0 afterwards has to come from the cleared boxes.
    Word Bits = 127;
    EXPECT_TRUE(frCallEntry(frDesignerEntries.EditRestrictions, nullptr, Bits));
    EXPECT_EQ(Bits, 0);

    Handlers["Object tag"] = [](TCustomForm* Form) {
        auto* F = dynamic_cast<TfrAttrEditorForm*>(Form);
        // Checked inside the handler because the form exists only while the entry runs; this shows
        // that the caller's tag reached the edit.
        EXPECT_EQ(F->Edit1->GetComboText(), "old");
        EXPECT_EQ(F->Edit1->GetButtonHint(), "Insert expression");
        F->Edit1->SetComboText("[Total]");
        return Integer(mrOk);
    };
    AnsiString Tag = "old";
    EXPECT_TRUE(frCallEntry(frDesignerEntries.EditTag, nullptr, Tag));
    EXPECT_EQ(Tag, "[Total]");
}

TEST_F(SmallEditors, HighlightColoursAndStyles) {
    TfrHighlight H;
    H.Condition = "Value > 0";
    // Colours hold red in the lowest byte: 0x0000FF is red, 0x00FF00 green and 0xFF0000 blue.
    H.FontColor = 0x0000FF;
    H.Color = 0x00FF00;
    // The form has no way to keep the 8. 2 opens with CB1 ticked, ticking CB3 adds 4, and 2 + 8
    // therefore returns as 2 + 4.
    H.FontStyle = 2 + 8; // bold, strike-out
    Handlers["Conditional highlightning"] = [](TCustomForm* Form) {
        auto* F = dynamic_cast<TfrHilightForm*>(Form);
        // The stored background is a real colour, so the form opens on RB2 with its colour button
        // enabled; switching to RB1 disables that button and returns frTransparentColor.
        EXPECT_TRUE(F->RB2->GetChecked());
        EXPECT_TRUE(F->SB2->GetEnabled());
        EXPECT_TRUE(F->CB1->GetChecked());
        EXPECT_FALSE(F->CB2->GetChecked());
        F->CB3->SetChecked(true);
        F->RB1->SetChecked(true); // transparent
        EXPECT_FALSE(F->SB2->GetEnabled());
        return Integer(mrOk);
    };
    EXPECT_TRUE(frShowHilightForm(nullptr, H));
    EXPECT_EQ(H.Color, frTransparentColor);
    EXPECT_EQ(H.FontStyle, 2 + 4); // strike-out cleared
    EXPECT_EQ(H.Condition, "Value > 0");

    // The background colour comes from the colour dialog.
    ColorAnswer = 0xFF0000;
    // The second opening works on the same H, now transparent, so it has to start on RB1. RB2 is
    // chosen before the colour is asked for, as the colour counts only with it.
    Handlers["Conditional highlightning"] = [](TCustomForm* Form) {
        auto* F = dynamic_cast<TfrHilightForm*>(Form);
        EXPECT_TRUE(F->RB1->GetChecked());
        F->RB2->SetChecked(true);
        F->ChooseBackColor();
        return Integer(mrOk);
    };
    EXPECT_TRUE(frShowHilightForm(nullptr, H));
    EXPECT_EQ(H.Color, 0xFF0000u);

    // The glyph's colour bar shows the colour; transparent a face line.
    auto Red = frColorButtonGlyph(0x0000FF);
    EXPECT_EQ(Red->GetCanvas()->GetPixel(2, 14), TColor(0x0000FF));
    EXPECT_EQ(Red->GetCanvas()->GetPixel(1, 13), TColor(0x0000FF));
    auto None = frColorButtonGlyph(frTransparentColor);
    EXPECT_EQ(None->GetCanvas()->GetPixel(5, 13), ColorToRGB(clBtnFace));
}

// The condition buttons open the expression builder: the highlight's with
// the condition, whose answer replaces it; the tag's empty, whose answer
// replaces only the selected part of the tag.
TEST_F(SmallEditors, ConditionAndTagButtonsUseTheExpressionBuilder) {
    // Collects the text that the expression builder held at each opening, in order.
    std::vector<AnsiString> Opened;
    AnsiString Answer;
    Handlers["Expression builder"] = [&](TCustomForm* Form) {
        auto* F = dynamic_cast<TfrExprForm*>(Form);
        Opened.push_back(F->ExprMemo->GetText());
        F->ExprMemo->SetText(Answer);
        // Answer has two roles: a text is typed and confirmed, while an empty one makes the
        // builder cancel. It is captured by reference, so it can be changed between two clicks.
        return Integer(Answer.empty() ? mrCancel : mrOk);
    };
    TfrHighlight H;
    H.Condition = "Value > 0";
    H.FontColor = 0;
    H.Color = frTransparentColor;
    Handlers["Conditional highlightning"] = [&](TCustomForm* Form) {
        auto* F = dynamic_cast<TfrHilightForm*>(Form);
        Form->Show(); // the button gives the edit the focus
        // Hides the form on every way out of the handler, before its modal result is returned.
        ScopeGuard Hide([Form] { Form->Hide(); });
        // Answer is still empty, so the builder cancels and the condition must stay. The click
        // runs the builder's handler while this one is still active.
        F->Edit1->GetButton()->Click(); // cancelled
        EXPECT_EQ(F->Edit1->GetComboText(), "Value > 0");
        Answer = "Value < 0";
        F->Edit1->GetButton()->Click();
        EXPECT_EQ(F->Edit1->GetComboText(), "Value < 0");
        // The font colour comes from the colour dialog, and its glyph shows it.
        ColorAnswer = 0x00FF00;
        F->SB1->Click();
        EXPECT_EQ(F->SB1->GetGlyph()->GetCanvas()->GetPixel(2, 14), TColor(0x00FF00));
        return Integer(mrOk);
    };
    EXPECT_TRUE(frShowHilightForm(nullptr, H));
    // Both openings began with the old condition: the first changed nothing, and the second was
    // opened before its answer replaced the text.
    EXPECT_EQ(Opened, (std::vector<AnsiString>{"Value > 0", "Value > 0"}));
    EXPECT_EQ(H.Condition, "Value < 0");
    EXPECT_EQ(H.FontColor, 0x00FF00u);

    Opened.clear();
    Answer = "[Total]";
    Handlers["Object tag"] = [](TCustomForm* Form) {
        auto* F = dynamic_cast<TfrAttrEditorForm*>(Form);
        F->Show();
        TComboBoxEdit* E = F->Edit1->GetEdit();
        // ASSERT_NE cannot be used here, as it returns without a value and this lambda returns an
        // Integer. The check is therefore repeated by hand, and the form is cancelled when there
        // is no edit.
        EXPECT_NE(E, nullptr);
        if (!E) return Integer(mrCancel);
        // In "tag old end" the characters 4 to 6 are "old". Only they give way to "[Total]", which
        // makes "tag [Total] end".
        E->SetSelStart(4);
        E->SetSelLength(3); // "old"
        F->Edit1->GetButton()->Click();
        F->Hide();
        return Integer(mrOk);
    };
    AnsiString Tag = "tag old end";
    EXPECT_TRUE(frCallEntry(frDesignerEntries.EditTag, nullptr, Tag));
    EXPECT_EQ(Opened, std::vector<AnsiString>{""});
    EXPECT_EQ(Tag, "tag [Total] end");
}

// Covers the grid's layout, the button shown as pressed for a given colour, and the colour and
// event that follow a click.
TEST_F(SmallEditors, ColorGridPressesTheButtonOfItsColour) {
    TColorSelector S(nullptr);
    EXPECT_EQ(S.GetWidth(), 96);
    EXPECT_EQ(S.GetHeight(), 132);
    for (Integer I = 0; I < frGridColorCount; ++I) {
        const TfrSpeedButton* B = S.ColorButtons[size_t(I)];
        // Four columns of 22 pixels with a margin of 4: button 10 is in column 2 of row 2, at 48,
        // 48. The width of 96 is 4 + 4 * 22 + 4.
        EXPECT_EQ(B->GetLeft(), 4 + 22 * (I % 4));
        EXPECT_EQ(B->GetTop(), 4 + 22 * (I / 4));
        EXPECT_EQ(B->GetWidth(), 22);
    }
    EXPECT_EQ(S.TransparentBtn->GetCaption(), "Transparent");
    // 92 is 4 + 4 * 22, directly below a fourth row of colours.
    EXPECT_EQ(S.TransparentBtn->GetTop(), 92);
    EXPECT_EQ(S.OtherBtn->GetCaption(), "Other...");
    EXPECT_EQ(S.OtherBtn->GetTop(), 110);

    const Integer RedIndex = 10; // white, black, maroon, green, olive, navy, purple, teal, gray, silver, red
    ASSERT_EQ(frColorValue(RedIndex), 0x0000FFu);
    S.SetColor(0x0000FF);
    for (Integer I = 0; I < frGridColorCount; ++I) EXPECT_EQ(S.ColorButtons[size_t(I)]->GetDown(), I == RedIndex);
    // A colour that the grid has is shown by its own button, so "Other..." carries no swatch.
    EXPECT_TRUE(S.OtherBtn->GetGlyph()->GetEmpty());

    S.SetColor(0x123456);
    // 0x123456 is not in the grid: no button may stay pressed from the red before, and "Other..."
    // shows the colour as a 12 x 13 swatch instead.
    for (TfrSpeedButton* B : S.ColorButtons) EXPECT_FALSE(B->GetDown());
    EXPECT_FALSE(S.TransparentBtn->GetDown());
    ASSERT_EQ(S.OtherBtn->GetGlyph()->GetWidth(), 12);
    EXPECT_EQ(S.OtherBtn->GetGlyph()->GetHeight(), 13);
    EXPECT_EQ(S.OtherBtn->GetGlyph()->GetCanvas()->GetPixel(5, 5), TColor(0x123456));

    S.SetColor(frTransparentColor);
    EXPECT_TRUE(S.TransparentBtn->GetDown());

    // A click chooses and tells; "Other..." asks the colour dialog.
    std::vector<std::uint32_t> Chosen;
    // Reads the colour from the selector, so the list is right only if the colour is set before
    // the event is raised.
    S.OnColorSelected = [&](TObject*) { Chosen.push_back(S.GetColor()); };
    S.ColorButtons[size_t(RedIndex)]->Click();
    S.TransparentBtn->Click();
    ColorAnswer = 0x00AA00;
    S.OtherBtn->Click();
    ColorAnswer = -1;
    S.OtherBtn->Click(); // cancelled: nothing chosen
    // Four clicks, three entries: the cancelled dialog neither raised the event nor changed the
    // colour, which is still 0x00AA00.
    EXPECT_EQ(Chosen, (std::vector<std::uint32_t>{0x0000FF, frTransparentColor, 0x00AA00}));
    EXPECT_EQ(S.GetColor(), 0x00AA00u);
    // A choice hides the grid; each colour button shows its colour in a
    // square outlined in the button shadow.
    S.Show();
    // The grid was shown just before, so its being hidden now is the work of this click.
    S.ColorButtons[size_t(RedIndex)]->Click();
    EXPECT_FALSE(S.GetVisible());
    TBitmap* Glyph = S.ColorButtons[size_t(RedIndex)]->GetGlyph();
    ASSERT_EQ(Glyph->GetWidth(), 16);
    // The glyph is 16 pixels wide: 8 lies in the middle of the square, 0 and 15 on its left and
    // right outline.
    EXPECT_EQ(Glyph->GetCanvas()->GetPixel(8, 8), TColor(0x0000FF));
    EXPECT_EQ(Glyph->GetCanvas()->GetPixel(0, 8), ColorToRGB(clBtnShadow));
    EXPECT_EQ(Glyph->GetCanvas()->GetPixel(15, 8), ColorToRGB(clBtnShadow));
}

// Shift+Insert and Ctrl+V take the clipboard's picture; the preview shows
// "[None]" for no picture and stretches a large one over the box.
TEST_F(SmallEditors, PictureFromTheClipboardAndItsPreview) {
    TfrGEditorForm F(nullptr);
    F.Show();
    // Painting happens as messages are handled, so they have to be pumped before any pixel is
    // read.
    TestPumpMessages();
    HWND Box = F.Panel1->GetHandle();
    const COLORREF Window = COLORREF(ColorToRGB(clWindow));
    // Counts the pixels that differ from the window colour; the comparison adds 0 or 1. X1 and Y1
    // are not included. The coordinates are those of the panel's window, which is why the callers
    // add the paint box's position.
    auto InkIn = [&](int X0, int Y0, int X1, int Y1) {
        Integer Ink = 0;
        for (int X = X0; X < X1; ++X)
            for (int Y = Y0; Y < Y1; ++Y) Ink += TestWindowPixel(Box, X, Y) != Window;
        return Ink;
    };
    const int PX = F.PB1->GetLeft(), PY = F.PB1->GetTop(), W = F.PB1->GetWidth();
    EXPECT_GT(InkIn(PX + W / 2 - 30, PY + 100, PX + W / 2 + 30, PY + 114), 10); // "[None]" centred at y 100
    // The upper left corner is blank as long as there is no picture, so red found there later
    // comes from the pasted one.
    EXPECT_EQ(InkIn(PX, PY, PX + 60, PY + 90), 0);

    // The two sizes differ, so a width left over from the first key cannot pass for the second
    // paste. Both are larger than the box, which makes the preview stretch.
    const struct {
        WORD Key, Modifier;
        int Size;
    } Keys[] = {{VK_INSERT, VK_SHIFT, 1000}, {'V', VK_CONTROL, 600}};
    for (const auto& K : Keys) {
        TBitmap Red;
        Red.SetWidth(K.Size);
        Red.SetHeight(K.Size);
        Red.GetCanvas()->GetBrush()->SetColor(clRed);
        Red.GetCanvas()->FillRect(Rect(0, 0, K.Size, K.Size));
        Clipboard()->Assign(&Red);
        // The keys go to the focused control; with the focus on the OK button, the paste has to
        // work from there too.
        F.OkBtn->SetFocus();
        // The modifier goes down before the key and up after it. Left down, it would also apply to
        // the next round's key.
        TestKey(K.Modifier, true);
        TestKeyPress(K.Key);
        TestKey(K.Modifier, false);
        TestPumpMessages();
        EXPECT_EQ(F.Picture->GetWidth(), K.Size);
        EXPECT_EQ(TestWindowPixel(Box, PX + 2, PY + 2), COLORREF(ColorToRGB(clRed))) << "stretched over the box";
        // Empties the form, so that the next round has to bring its own picture.
        F.ClearPicture();
    }
    F.Hide();
}

// "&Load..." offers the picture files and loads the chosen one; a file
// that is no picture says so and leaves the working copy.
TEST_F(SmallEditors, PictureLoadsTheChosenFile) {
    // A writable array and not a pointer to a literal, because mkdtemp replaces the X characters
    // in place.
    char Dir[] = "/tmp/keldro-picture-XXXXXX";
    ASSERT_NE(mkdtemp(Dir), nullptr);
    // The same folder under two names: "/tmp/a" becomes "C:\tmp\a". The picture classes take the
    // second form, while the standard library calls below use the first.
    const AnsiString Folder = AnsiString("C:") + StringReplace(Dir, "/", "\\", rfReplaceAll);
    ScopeGuard Remove([&] { std::filesystem::remove_all(Dir); });
    TBitmap Bmp;
    Bmp.SetWidth(30);
    Bmp.SetHeight(40);
    Bmp.SaveToFile(Folder + "\\finds.bmp");
    // The temporary stream is closed at the end of the statement, so the text is in the file
    // before the dialog loads it.
    std::ofstream(std::string(Dir) + "/notes.bmp") << "no picture";
    AnsiString Chosen;
    std::vector<AnsiString> Filters;
    std::vector<TDialogKind> Kinds;
    // The call returns the responder that was active before, which is kept so that it can be put
    // back. The new one returns true for a request it has answered and false for one it leaves
    // alone.
    TDialogResponder Outer = SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
        Kinds.push_back(R.Kind);
        if (R.Kind == dkMessageBox) {
            A = TDialogAnswer(IDOK);
            return true;
        }
        if (R.Kind != dkOpenFile) return false;
        Filters.push_back(R.Filter);
        // Chosen is read when the dialog opens, so assigning to it between two clicks picks
        // another file.
        A = TDialogAnswer(IDOK, Chosen);
        return true;
    });
    // Declared after the variables that the responder refers to, so it runs before they are
    // destroyed.
    ScopeGuard Restore([&] { SetDialogResponder(Outer); });
    TfrGEditorForm F(nullptr);
    Chosen = Folder + "\\finds.bmp";
    F.LoadBtn->Click();
    EXPECT_EQ(Filters, std::vector<AnsiString>{frPictureFileFilter()});
    EXPECT_EQ(F.Picture->GetWidth(), 30);
    EXPECT_EQ(F.Picture->GetHeight(), 40);
    Chosen = Folder + "\\notes.bmp";
    F.LoadBtn->Click();
    // The message box comes third, after the second file dialog: the good file loaded without a
    // word, and only notes.bmp was reported.
    EXPECT_EQ(Kinds, (std::vector<TDialogKind>{dkOpenFile, dkOpenFile, dkMessageBox}));
    // 30 is the width of finds.bmp, which the failed load left in place.
    EXPECT_EQ(F.Picture->GetWidth(), 30);
}

// A picture refused for its size (a 10,000 x 10,000 JPEG) shows in the
// picture editor as the designer shows it, the placeholder, with the words
// the rest of the program says, naming its size; loading one says so once,
// naming the object. No codec error number reaches the user, and OK keeps
// the picture.
TEST_F(SmallEditors, APictureTooLargeToDrawSaysSoInThePictureEditor) {
    // 10,000 is above the limit of 8,192 in both directions, so the picture counts as too large to
    // draw.
    const std::unique_ptr<TJPEGImage> Huge = NewJpegClaiming(10000, 10000);
    char Dir[] = "/tmp/keldro-picture-XXXXXX";
    ASSERT_NE(mkdtemp(Dir), nullptr);
    ScopeGuard Remove([&] { std::filesystem::remove_all(Dir); });
    const AnsiString Folder = AnsiString("C:") + StringReplace(Dir, "/", "\\", rfReplaceAll);
    Huge->SaveToFile(Folder + "\\huge.jpg");
    // The lambda refers to Answering, the very variable this call fills. That works because it is
    // captured by reference and read only when a dialog opens. Requests other than for a file go
    // on to the fixture's responder, which still has to run the "Picture" handler and collect the
    // messages.
    TDialogResponder Answering = SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
        if (R.Kind != dkOpenFile) return Answering && Answering(R, A);
        A = TDialogAnswer(IDOK, Folder + "\\huge.jpg");
        return true;
    });
    ScopeGuard Restore([&] { SetDialogResponder(Answering); });
    const AnsiString Said = "The picture Scan (10,000 x 10,000 pixels) is larger than 8,192 x 8,192 pixels and "
                            "cannot be drawn.";
    std::unique_ptr<TfrView> View(CreateReportObject(gtPicture, ""));
    // The message names the object, so this has to agree with the "Scan" in Said.
    View->Name = "Scan";
    auto* P = dynamic_cast<TfrPictureView*>(View.get());
    P->Picture->SetGraphic(Huge.get());
    // A reference, so the handler sees each message as soon as it is added.
    std::vector<AnsiString>& Messages = Answers.Messages;
    Handlers["Picture"] = [&](TCustomForm* Form) {
        auto* F = dynamic_cast<TfrGEditorForm*>(Form);
        F->Show();
        ScopeGuard Hide([F] { F->Hide(); });
        HWND Box = F->Panel1->GetHandle();
        const COLORREF Window = COLORREF(ColorToRGB(clWindow));
        const int PX = F->PB1->GetLeft(), PY = F->PB1->GetTop(), W = F->PB1->GetWidth();
        // Unlike in the clipboard test, the paint box's position is added here, so callers count
        // from the corner of the box.
        auto InkIn = [&](int X0, int Y0, int X1, int Y1) {
            Integer Ink = 0;
            for (int X = X0; X < X1; ++X)
                for (int Y = Y0; Y < Y1; ++Y)
                    Ink += TestWindowPixel(Box, PX + X, PY + Y) != Window;
            return Ink;
        };
        // Forces a fresh paint and looks for ink in three places: the small picture at the upper
        // left, the text beside it and the words below. It runs after opening and again after
        // loading, and When tells the two apart in a failure.
        auto Shown = [&](const char* When) {
            SCOPED_TRACE(When);
            F->PB1->Invalidate();
            TestPumpMessages();
            EXPECT_GT(InkIn(1, 2, 18, 18), 0) << "the placeholder's picture";
            EXPECT_GT(InkIn(20, 2, 120, 16), 0) << "the placeholder's text";
            EXPECT_GT(InkIn(8, 40, W - 8, 80), 20) << "the words under it";
        };
        Shown("opened on it");
        EXPECT_EQ(Messages, std::vector<AnsiString>{}) << "the box's words say it; nothing opens";
        // Cleared first, so that the width of 10000 below has to come from the loaded file and not
        // from the object's picture.
        F->ClearPicture();
        F->LoadBtn->Click();
        EXPECT_EQ(F->Picture->GetWidth(), 10000);
        EXPECT_EQ(Messages, std::vector<AnsiString>{Said}) << "loaded: said once, naming the object";
        Shown("loaded");
        // Shown has just repainted the box, and the count is still 1: the message belongs to
        // loading, not to painting.
        EXPECT_EQ(Messages.size(), 1u) << "a repaint says nothing again";
        return Integer(mrOk);
    };
    EXPECT_TRUE(frCallEntry(frDesignerEntries.EditPicture, nullptr, View.get()));
    EXPECT_EQ(P->Picture->GetWidth(), 10000);
    for (const AnsiString& M : Messages)
        EXPECT_EQ(M.find("JPEG error"), AnsiString::npos) << M;
}

TEST_F(SmallEditors, PicturePreviewAndEditor) {
    // In a box of 378 x 208, 100 x 50 is centred at (378 - 100) / 2 = 139 and (208 - 50) / 2 = 79.
    // 400 x 10 is too wide but not too high, and still fills the whole box: one side over the
    // limit is enough, and the proportions are not kept. At exactly the box's size both rules give
    // the same rectangle.
    const struct {
        int W, H;
        TRect Want;
    } Cases[] = {
        {1000, 1000, Rect(0, 0, 378, 208)}, // larger: stretched over the box
        {400, 10, Rect(0, 0, 378, 208)},
        {100, 50, Rect(139, 79, 239, 129)}, // smaller: centred at its size
        {378, 208, Rect(0, 0, 378, 208)},
    };
    for (const auto& C : Cases) {
        const TRect R = frPicturePreviewRect(C.W, C.H, 378, 208);
        EXPECT_EQ(R.Left, C.Want.Left) << C.W;
        EXPECT_EQ(R.Top, C.Want.Top) << C.W;
        EXPECT_EQ(R.Right, C.Want.Right) << C.W;
        EXPECT_EQ(R.Bottom, C.Want.Bottom) << C.W;
    }
    EXPECT_EQ(frPictureFileFilter(),
              "Picture file (*.bmp *.jpg *.ico *.wmf *.emf)|*.bmp;*.jpg;*.ico;*.wmf;*.emf|All files|*.*");

    std::unique_ptr<TfrView> View(CreateReportObject(gtPicture, ""));
    auto* P = dynamic_cast<TfrPictureView*>(View.get());
    TBitmap Big;
    Big.SetWidth(1000);
    Big.SetHeight(1000);
    P->Picture->Assign(&Big);
    // Clears the picture and then cancels. The object keeps its 1000 pixels because the form
    // changes a copy of its own, which is written back on OK.
    Handlers["Picture"] = [](TCustomForm* Form) {
        auto* F = dynamic_cast<TfrGEditorForm*>(Form);
        EXPECT_EQ(F->Picture->GetWidth(), 1000);
        F->ClearPicture();
        return Integer(mrCancel);
    };
    EXPECT_FALSE(frCallEntry(frDesignerEntries.EditPicture, nullptr, View.get()));
    EXPECT_EQ(P->Picture->GetWidth(), 1000); // Cancel keeps the object's picture
    Handlers["Picture"] = [](TCustomForm* Form) {
        dynamic_cast<TfrGEditorForm*>(Form)->ClearPicture();
        return Integer(mrOk);
    };
    EXPECT_TRUE(frCallEntry(frDesignerEntries.EditPicture, nullptr, View.get()));
    // An empty picture confirmed with OK is a valid answer and removes the object's picture.
    EXPECT_EQ(P->Picture->GetWidth(), 0);
}

} // namespace

namespace {

// Clicks every line and the image, then compares what was handed to the shell with the two mail
// links; after that it tries the hover and press effects.
TEST_F(SmallEditors, AboutBoxOpensOnlyItsMailLinks) {
    std::vector<std::pair<AnsiString, AnsiString>> Opened;
    // The launcher only reports success, so no mail program starts during the test, while the
    // recorder notes the verb and the target.
    SetShellLauncher([](const AnsiString&) { return true; });
    SetShellExecuteRecorder([&](const AnsiString& Verb, const AnsiString& File, INT) { Opened.emplace_back(Verb, File); });
    // Takes both hooks out however the test ends, as they are global and would otherwise reach
    // into later tests.
    ScopeGuard Restore([] {
        SetShellExecuteRecorder(nullptr);
        SetShellLauncher(nullptr);
    });
    TfrAboutForm F(nullptr);
    EXPECT_EQ(F.GetCaption(), "About RariDudore");
    const struct {
        const char* Caption;
        bool Link;
    } Lines[4] = {{"www:", false}, {"e-mail:", true}, {"sales:", true}, {"support:", false}};
    for (int I = 0; I < 4; ++I) {
        SCOPED_TRACE(Lines[I].Caption);
        TLabel* L = F.Links[size_t(I)];
        EXPECT_EQ(F.Captions[size_t(I)]->GetCaption(), Lines[I].Caption);
        EXPECT_EQ(TfrAboutForm::IsLink(I), Lines[I].Link);
        // No line names a web address: a link is an e-mail address, the
        // rest plain text in the window's text colour.
        const AnsiString Text = L->GetCaption();
        EXPECT_EQ(Text.find("://"), AnsiString::npos);
        EXPECT_EQ(LowerCase(Text).find("www"), AnsiString::npos);
        EXPECT_EQ(Text.find('@') != AnsiString::npos, Lines[I].Link);
        // A plain line may not even contain a dot, which rules out a bare host name as well.
        EXPECT_TRUE(Lines[I].Link || Text.find('.') == AnsiString::npos);
        EXPECT_EQ(L->GetFont()->GetColor() == clBlue, Lines[I].Link);
        EXPECT_EQ(L->GetCursor() == crHandPoint, Lines[I].Link);
        // Plain lines are clicked too; they must add nothing to Opened.
        L->Click();
    }
    F.Image1->Click();
    const std::vector<std::pair<AnsiString, AnsiString>> Want = {
        {"open", AnsiString("mailto:") + frAboutLinks[1]}, {"open", AnsiString("mailto:") + frAboutLinks[2]}};
    // Exactly two openings in the order of the lines: neither the plain lines nor the image added
    // one.
    EXPECT_EQ(Opened, Want);
    for (const auto& [Verb, Target] : Opened) EXPECT_TRUE(IsShellOpenTarget(Verb, Target)) << Target;

    // One link underlined at a time, a plain line never; the panel clears them.
    for (int Over : {2, 0, 3}) {
        F.Links[size_t(Over)]->OnMouseMove(F.Links[size_t(Over)], TShiftState(), 1, 1);
        for (int I = 0; I < 4; ++I)
            EXPECT_EQ(F.Links[size_t(I)]->GetFont()->GetStyle().Contains(fsUnderline), I == Over && Lines[Over].Link)
                << Over << " " << I;
    }
    // Underlines a link first, so that the panel's handler has something to clear.
    F.Underline(1);
    F.Panel1->OnMouseMove(F.Panel1, TShiftState(), 1, 1);
    for (TLabel* L : F.Links) EXPECT_FALSE(L->GetFont()->GetStyle().Contains(fsUnderline));
    // A pressed link shifts by one pixel and comes back; plain text stays.
    TLabel* L = F.Links[1];
    const int X = L->GetLeft(), Y = L->GetTop();
    L->OnMouseDown(L, mbLeft, TShiftState(), 1, 1);
    EXPECT_EQ(L->GetLeft(), X + 1);
    EXPECT_EQ(L->GetTop(), Y + 1);
    L->OnMouseUp(L, mbLeft, TShiftState(), 1, 1);
    EXPECT_EQ(L->GetLeft(), X);
    EXPECT_EQ(L->GetTop(), Y);
    // Plain lines have no handlers at all, so calling one directly, as was done with the link
    // above, is not possible for them.
    EXPECT_FALSE(bool(F.Links[0]->OnMouseDown));
    EXPECT_FALSE(bool(F.Links[0]->OnClick));
    LookAt(&F, "about");
    // The client area answers as the caption: the window drags from it.
    const TPoint P = F.ClientToScreen(TPoint{150, 160});
    // WM_NCHITTEST carries screen coordinates packed into its second parameter, so the client
    // point is converted first.
    EXPECT_EQ(F.Perform(WM_NCHITTEST, 0, MAKELPARAM(P.x, P.y)), HTCAPTION);
}

} // namespace
