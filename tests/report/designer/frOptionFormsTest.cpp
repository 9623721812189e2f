/*
 * Checks the option dialogs of the report designer by filling forms from a report, page or
 * designer, changing their controls, applying them and comparing what was stored. Some tests drive
 * a form directly through Fill, InvalidField and Apply; others go through a designer entry or menu
 * item and let a handler, looked up by the dialog's caption, play the user. The fixtures build on
 * each other: the base one supplies a report with one page and the answering machinery, and the
 * derived ones add a designer or a temporary template folder. Since the current report, the
 * designer entries and some settings are globals, teardown has to undo them before the objects
 * they refer to are destroyed.
 */
#include "DialogAnswersSupport.h"
#include "report/engine/DialogPictureSupport.h"
#include "ReportGlobalsSupport.h"
#include "report/designer/frBandEditorForm.h"
#include "report/designer/frDesOptionsForm.h"
#include "report/designer/frDesign.h"
#include "report/designer/frDesignerDialogs.h"
#include "report/designer/frDesignerEntries.h"
#include "report/designer/frDocOptForm.h"
#include "report/designer/frPgoptForm.h"
#include "report/designer/frTemplForm.h"
#include "report/engine/frBandView.h"
#include "report/engine/frComboEdit.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frLocale.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frPage.h"
#include "report/engine/frPasswForm.h"
#include "report/engine/frPrinter.h"
#include "report/engine/frReport.h"
#include "report/engine/frSpeedButton.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/VclInputSupport.h"
#include "platform/vcl/Graphics.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>

namespace {

// The expected values fix the scale at 3.6 pixels per millimetre: 36 pixels are 10 mm and 12.5 mm
// are 45 pixels. The text form drops trailing zeros and rounds to three decimals, so 20 / 3.6 =
// 5.5555... reads "5.556".
TEST(PageUnits, MillimetresAndPixels) {
    EXPECT_EQ(frPageNumberText(frPixelsToMM(36)), "10");
    EXPECT_EQ(frMMToPixels(12.5), 45);
    EXPECT_EQ(frMMToPixels(10), 36);
    EXPECT_EQ(frPageNumberText(210), "210");
    EXPECT_EQ(frPageNumberText(frPixelsToMM(20)), "5.556");
}

// Base fixture for the dialog tests. A test puts a function into Handlers under a dialog's
// caption; the function receives the form, may work its controls, and returns the modal result the
// caller sees.
class OptionDialogs : public ReportGlobals {
protected:
    using Handler = std::function<Integer(TCustomForm*)>;
    void SetUp() override {
        ReportGlobals::SetUp();
        Report = std::make_unique<TfrReport>();
        // The fixture keeps Pages and Page as plain pointers and never deletes them, so they may
        // be used only while Report is alive.
        Pages = new TfrPages(Report.get());
        Report->SetPages(Pages);
        Page = Pages->GetPage(Pages->Add());
        Report->Activate();
        frRegisterDesignerDialogs();
        // Installed last, so the answering of dialogs begins once the report and the designer
        // entries are in place.
        Answers.Install();
    }
    void TearDown() override {
        // Undone roughly in reverse of SetUp. CurReport is cleared before Report is destroyed,
        // because otherwise the global would point at a dead report while the base fixture tears
        // down.
        Answers.Uninstall();
        frDesignerEntries = {};
        CurReport = nullptr;
        Report.reset();
        ReportGlobals::TearDown();
    }
    std::unique_ptr<TfrReport> Report;
    TfrPages* Pages = nullptr;
    TfrPage* Page = nullptr;
    TDialogAnswers Answers;
    // Shorthand references into Answers. They must be declared after it, since members are
    // initialised in declaration order.
    std::map<AnsiString, Handler>& Handlers = Answers.Handlers;
    std::vector<AnsiString>& Messages = Answers.Messages;
};

// Runs a full round trip: pixels and tenths of a millimetre on the page, millimetres as text in
// the form, and back again. Custom paper is used first because it is the case in which the size
// fields can be edited.
TEST_F(OptionDialogs, PageOptionsShowAndStoreMillimetres) {
    ASSERT_NE(ReportPrinter, nullptr);
    // Paper sizes are given in tenths of a millimetre, so 2100 by 2970 shows as 210 by 297, while
    // margins and the column gap are in pixels: 36 shows as 10 and 18 as 5.
    Page->ChangePaper(frCustomPaper, 2100, 2970, 0, Page->pgBin);
    Page->pgMargins = Rect(36, 36, 36, 36);
    Page->ColumnGap = 18;
    Page->Columns = 2;
    TfrPgoptForm F(nullptr);
    EXPECT_EQ(F.GetCaption(), "Page options");
    const char* Tabs[4] = {"Paper", "Source", "Margins", "Other"};
    for (int I = 0; I < 4; ++I) EXPECT_EQ(F.Tabs[size_t(I)]->GetCaption(), Tabs[I]);
    // The unlimited height flag is not part of the page. Fill takes it as an argument and Apply
    // writes it back into the caller's variable.
    bool Unlimited = true;
    F.Fill(Page, Unlimited);
    EXPECT_EQ(F.E1->GetText(), "210");
    EXPECT_EQ(F.E2->GetText(), "297");
    EXPECT_TRUE(F.E1->GetEnabled());
    EXPECT_TRUE(F.CB2->GetChecked());
    for (TEdit* E : {F.E3, F.E4, F.E5, F.E6}) EXPECT_EQ(E->GetText(), "10");
    EXPECT_EQ(F.E7->GetText(), "5");
    EXPECT_EQ(F.Edit1->GetText(), "2");

    // Twelve and a half with a comma or a point store 45.
    F.E3->SetText("12,5");
    F.E4->SetText("12.5");
    // "100" becomes a stored width of 1000 and "150,5" a height of 1505. The comma must be
    // accepted here just as in the margins.
    F.E1->SetText("100");
    F.E2->SetText("150,5");
    // One click counts the columns up from the 2 shown by Fill to the 3 expected after Apply.
    F.SB1->Click();
    F.CB2->SetChecked(false);
    AnsiString Name;
    // InvalidField is asked before Apply, which is the order to keep: a null result means that
    // every field it checks can be converted.
    EXPECT_EQ(F.InvalidField(Name), nullptr);
    F.Apply(Page, Unlimited);
    EXPECT_EQ(Page->pgMargins.Left, 45);
    EXPECT_EQ(Page->pgMargins.Top, 45);
    EXPECT_EQ(Page->pgMargins.Right, 36);
    EXPECT_EQ(Page->pgSize, frCustomPaper);
    EXPECT_EQ(Page->pgWidth, 1000);
    EXPECT_EQ(Page->pgHeight, 1505);
    EXPECT_EQ(Page->Columns, 3);
    EXPECT_FALSE(Unlimited);

    // A4 turns the size fields off and stores its own size.
    F.Fill(Page, Unlimited);
    // The list position of a paper depends on the printer, so it is looked up from the paper
    // number 9 instead of being written down.
    F.ComB1->SetItemIndex(ReportPrinter->GetPaperSizeIndex(9));
    // Called directly, so that the enabled state of the size fields is brought in line with the
    // index just set from code.
    F.PaperChanged();
    EXPECT_FALSE(F.E1->GetEnabled());
    EXPECT_FALSE(F.E2->GetEnabled());
    F.Apply(Page, Unlimited);
    EXPECT_EQ(Page->pgSize, 9);
}

// Each switch of the page dialog shows the page and goes back into it.
TEST_F(OptionDialogs, PageOptionsShowAndStoreTheSwitches) {
    ASSERT_NE(ReportPrinter, nullptr);
    // The printer's last bin; a printer without bins keeps the page's.
    const Integer LastBin = ReportPrinter->BinCount - 1;
    // With no bins LastBin is -1, the form's list gets no selection, and the page has to keep the
    // 0xFFFF that the row's Set step gave it.
    const Integer WantBin = LastBin >= 0 ? ReportPrinter->BinIDs[size_t(LastBin)] : 0xFFFF;
    // Set prepares the page, Shown tests the filled form, Change acts as the user and Stored tests
    // the page afterwards. Most rows start from the opposite of the value they store, so a form
    // that stored nothing would fail them. The "stretched" and "margins used" rows show that CB5
    // is the inverse of UseMargins: checked stores 0.
    const struct {
        const char* Name;
        std::function<void(TfrPage*)> Set;
        std::function<bool(TfrPgoptForm&)> Shown;
        std::function<void(TfrPgoptForm&)> Change;
        std::function<bool(const TfrPage*)> Stored;
    } Cases[] = {
        {"landscape", [](TfrPage* P) { P->ChangePaper(9, 0, 0, 0, P->pgBin); },
         [](TfrPgoptForm& F) { return F.RB1->GetChecked() && !F.RB2->GetChecked(); },
         [](TfrPgoptForm& F) { F.RB2->SetChecked(true); }, [](const TfrPage* P) { return P->pgOr == 1; }},
        {"portrait", [](TfrPage* P) { P->ChangePaper(9, 0, 0, 1, P->pgBin); },
         [](TfrPgoptForm& F) { return F.RB2->GetChecked(); }, [](TfrPgoptForm& F) { F.RB1->SetChecked(true); },
         [](const TfrPage* P) { return P->pgOr == 0; }},
        {"stretched", [](TfrPage* P) { P->UseMargins = 1; },
         [](TfrPgoptForm& F) { return !F.CB5->GetChecked(); }, [](TfrPgoptForm& F) { F.CB5->SetChecked(true); },
         [](const TfrPage* P) { return P->UseMargins == 0; }},
        {"margins used", [](TfrPage* P) { P->UseMargins = 0; },
         [](TfrPgoptForm& F) { return F.CB5->GetChecked(); }, [](TfrPgoptForm& F) { F.CB5->SetChecked(false); },
         [](const TfrPage* P) { return P->UseMargins != 0; }},
        {"print to previous page", [](TfrPage* P) { P->PrintToPrevPage = 0; },
         [](TfrPgoptForm& F) { return !F.CB1->GetChecked(); }, [](TfrPgoptForm& F) { F.CB1->SetChecked(true); },
         [](const TfrPage* P) { return P->PrintToPrevPage != 0; }},
        {"a standard size shows no width", [](TfrPage* P) { P->ChangePaper(9, 0, 0, 0, P->pgBin); },
         [](TfrPgoptForm& F) { return F.E1->GetText().empty() && F.E2->GetText().empty() && !F.E1->GetEnabled(); },
         [](TfrPgoptForm&) {}, [](const TfrPage* P) { return P->pgSize == 9; }},
        {"the last bin", [](TfrPage* P) { P->ChangePaper(9, 0, 0, 0, 0xFFFF); },
         [](TfrPgoptForm& F) { return F.BinList->GetItemIndex() == (F.BinList->GetCount() > 0 ? 0 : -1); },
         [LastBin](TfrPgoptForm& F) { F.BinList->SetItemIndex(LastBin); },
         [WantBin](const TfrPage* P) { return P->pgBin == WantBin; }},
        {"columns counted down, never below 0", [](TfrPage* P) { P->Columns = 1; },
         [](TfrPgoptForm& F) { return F.Edit1->GetText() == "1"; },
         [](TfrPgoptForm& F) {
             // Starting from one column, the first click reaches 0 and the second must leave it
             // there instead of going to -1.
             F.SB2->Click();
             F.SB2->Click();
         },
         [](const TfrPage* P) { return P->Columns == 0; }},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        // All rows share one page, so a row inherits whatever earlier rows stored and must set
        // everything its own checks depend on.
        C.Set(Page);
        // A new form for each row keeps control states from leaking from one row into the next.
        TfrPgoptForm F(nullptr);
        F.Fill(Page, false);
        EXPECT_EQ(F.ComB1->GetItems()->GetCount(), ReportPrinter->PaperNames->GetCount());
        EXPECT_EQ(F.BinList->GetItems()->GetCount(), ReportPrinter->BinNames->GetCount());
        EXPECT_TRUE(C.Shown(F));
        C.Change(F);
        AnsiString Name;
        // Stops the test on an invalid field, since storing from a form that failed its own check
        // would make the later result meaningless. The field's label is printed to help find it.
        ASSERT_EQ(F.InvalidField(Name), nullptr) << Name;
        bool Unlimited = false;
        F.Apply(Page, Unlimited);
        EXPECT_TRUE(C.Stored(Page));
    }
}

// The orientation picture follows the chosen button: a portrait sheet
// leaves the box's left edge free, a landscape one reaches it.
TEST_F(OptionDialogs, TheOrientationPictureFollowsTheChoice) {
    TfrPgoptForm F(nullptr);
    F.Fill(Page, false);
    F.Show();
    TestPumpMessages();
    HWND Group = F.GroupBox1->GetHandle();
    // The sample point lies one pixel inside the picture's left edge and 21 pixels down. It is
    // measured in the coordinates of the group box, whose window is the one being read. A
    // landscape sheet puts its black outline there and a portrait sheet leaves the button face
    // colour.
    const int X = F.ImgOrientation->GetLeft() + 1, Y = F.ImgOrientation->GetTop() + 21;
    const COLORREF Face = COLORREF(ColorToRGB(clBtnFace)), Ink = COLORREF(ColorToRGB(clBlack));
    // Landscape comes twice so that switching is tested in both directions, not just away from the
    // initial state.
    for (bool Landscape : {true, false, true}) {
        (Landscape ? F.RB2 : F.RB1)->SetChecked(true);
        // The repaint caused by the new choice happens while messages are handled; without this
        // the pixel would still belong to the former picture.
        TestPumpMessages();
        EXPECT_EQ(TestWindowPixel(Group, X, Y), Landscape ? Ink : Face) << Landscape;
    }
    LookAt(&F, "page-options");
    F.Hide();
}

// The paper list drops down 200 pixels wide with the platform's eight rows.
TEST_F(OptionDialogs, ThePaperListDropsDownEightRows) {
    TfrPgoptForm F(nullptr);
    F.Fill(Page, false);
    F.Show();
    TestPumpMessages();
    // With eight papers or fewer the list could be shorter than its limit, and the height below
    // would prove nothing.
    ASSERT_GT(F.ComB1->GetItems()->GetCount(), 8);
    F.ComB1->SetDroppedDown(true);
    TestPumpMessages();
    RECT R{};
    // The dropped list is a window of its own, so its size is taken from the list handle and not
    // from the combo box.
    ASSERT_TRUE(GetWindowRect(F.ComB1->GetListHandle(), &R));
    EXPECT_EQ(R.right - R.left, 200);
    // Eight rows of the current item height plus 2 pixels. Using the item height keeps the check
    // independent of the font.
    EXPECT_EQ(R.bottom - R.top, 8 * F.ComB1->GetItemHeight() + 2);
    F.ComB1->SetDroppedDown(false);
    F.Hide();
}

// Validation must be all or nothing: when one field is wrong, OK reports it, leaves the dialog
// open and stores none of the other fields either.
TEST_F(OptionDialogs, PageOptionsChangeNothingWhileAFieldIsNoNumber) {
    Page->pgMargins = Rect(36, 36, 36, 36);
    Page->ColumnGap = 18;
    Page->Columns = 1;
    struct Case {
        // A pointer to member, so that a row can name a field before the form it belongs to
        // exists.
        TEdit* TfrPgoptForm::*Field;
        const char* Text;
        const char* Named;
    };
    // Rows cover stray letters, empty text, plain words, a fraction where a whole number is
    // needed, and values out of range. A gap of 4552 mm would be about 16387 pixels, just beyond
    // 16383, while the accepted limit of 4550 mm is 16380. Named is searched for within the
    // message, so it may be just the label or the whole sentence.
    const Case Cases[] = {
        {&TfrPgoptForm::E3, "1x", "Left, mm"},
        {&TfrPgoptForm::E6, "", "Bottom, mm"},
        {&TfrPgoptForm::E7, "gap", "Column gap, mm"},
        {&TfrPgoptForm::Edit1, "2.5", "Number"},
        {&TfrPgoptForm::E5, "1e300", "Right, mm"}, // no page holds it
        // More columns than a page may have, a gap beyond the bounds of
        // positions (16,383 pixels are 4,550 mm), or fewer than none.
        {&TfrPgoptForm::Edit1, "16384", "\"Number\" must lie between 0 and 16383."},
        {&TfrPgoptForm::Edit1, "-1", "\"Number\" must lie between 0 and 16383."},
        {&TfrPgoptForm::E7, "4552", "\"Column gap, mm\" must lie between -4550 and 4550."},
    };
    for (const Case& C : Cases) {
        Messages.clear();
        Handlers["Page options"] = [&](TCustomForm* Form) {
            auto* F = dynamic_cast<TfrPgoptForm*>(Form);
            (F->*C.Field)->SetText(C.Text);
            // A valid change beside the bad one. Had anything been stored, the top margin would
            // have become 72 pixels instead of staying at 36.
            F->E4->SetText("20");
            F->OkBtn->Click();
            // The result staying mrNone is what keeps the dialog open. The handler then returns
            // mrCancel itself, as a user would have to in order to leave.
            EXPECT_EQ(F->GetModalResult(), mrNone) << C.Named;
            return Integer(mrCancel);
        };
        TfrPgoptForm F(nullptr);
        F.Fill(Page, false);
        EXPECT_EQ(ShowDialogForm(&F), mrCancel);
        // Exactly one message is expected per attempt, so checking stops at the first bad field.
        // Messages is cleared at the top of the loop for this count to hold.
        ASSERT_EQ(Messages.size(), 1u) << C.Named;
        EXPECT_NE(Messages[0].find(C.Named), AnsiString::npos) << Messages[0];
        EXPECT_EQ(Page->pgMargins.Top, 36) << C.Named;
        EXPECT_EQ(Page->ColumnGap, 18) << C.Named;
    }
    // The most a page may have is taken, and counted up no further.
    {
        TfrPgoptForm F(nullptr);
        F.Fill(Page, false);
        F.Edit1->SetText("16383");
        F.E7->SetText("4550");
        AnsiString Name;
        EXPECT_EQ(F.InvalidField(Name), nullptr) << Name;
        F.SB1->Click();
        EXPECT_EQ(F.Edit1->GetText(), "16383");
    }
    // The user size is checked too.
    Page->ChangePaper(frCustomPaper, 2100, 2970, 0, Page->pgBin);
    TfrPgoptForm F(nullptr);
    F.Fill(Page, false);
    F.E2->SetText("tall");
    AnsiString Name;
    // The returned control is the one at fault, and Name receives its label for the message. The
    // size fields matter here because the page was just given custom paper.
    EXPECT_EQ(F.InvalidField(Name), F.E2);
    EXPECT_EQ(Name, "Height, mm");
}

// Covers how turning on protection asks for a password twice, and that it takes effect only when
// both entries are confirmed and equal.
TEST_F(OptionDialogs, ReportOptionsPasswordMatrix) {
    struct Case {
        const char* Name;
        // One pair of modal result and typed text for each expected prompt. The row cancelled at
        // the first prompt holds a single pair, because no second prompt may follow.
        std::deque<std::pair<Integer, const char*>> Answers; // the password dialog's answers
        bool Protected;
        const char* Password;
        bool Asked;
    };
    const Case Cases[] = {
        {"both equal", {{mrOk, "abc"}, {mrOk, "abc"}}, true, "abc", true},
        {"different", {{mrOk, "abc"}, {mrOk, "abd"}}, false, "", true},
        {"second cancelled", {{mrOk, "abc"}, {mrCancel, "abc"}}, false, "", true},
        {"first cancelled", {{mrCancel, ""}}, false, "", true},
    };
    for (const Case& C : Cases) {
        Report->InfoProtected = 0;
        // An unprotected report is given a leftover password, so the failing rows also show that
        // the old text is replaced by an empty one.
        Report->InfoPassword = "old";
        // A working copy, because the handler removes answers as it uses them. It hides the
        // fixture's member of the same name inside the loop.
        auto Answers = C.Answers;
        std::vector<AnsiString> Prompts;
        Handlers["Password"] = [&](TCustomForm* Form) {
            auto* P = dynamic_cast<TfrPasswForm*>(Form);
            Prompts.push_back(P->L1->GetCaption());
            // The second prompt must start empty, and not show what was typed into the first.
            EXPECT_EQ(P->E1->GetText(), "");
            auto [Result, Text] = Answers.front();
            Answers.pop_front();
            P->E1->SetText(Text);
            return Result;
        };
        TfrDocOptForm F(nullptr);
        F.Fill(Report.get());
        EXPECT_FALSE(F.CB3->GetChecked());
        F.CB3->SetChecked(true);
        F.Apply(Report.get());
        EXPECT_EQ(Report->InfoProtected != 0, C.Protected) << C.Name;
        // When the passwords differ or a prompt is cancelled, Apply also clears the box, so the
        // form agrees with the report it has just written to.
        EXPECT_EQ(F.CB3->GetChecked(), C.Protected) << C.Name;
        EXPECT_EQ(Report->InfoPassword, C.Password) << C.Name;
        // An answer left over would mean that fewer prompts appeared than the row expects.
        EXPECT_TRUE(Answers.empty()) << C.Name;
        if (Prompts.size() == 2) {
            EXPECT_EQ(Prompts[0], "Enter password for opening report");
            EXPECT_EQ(Prompts[1], "Retype password for validate");
        }
    }
    // Unchecking removes the password; a protected report is not asked again.
    Report->InfoProtected = 1;
    Report->InfoPassword = "abc";
    // The handler refers to variables of the finished loop, so it has to go before another form is
    // applied.
    Handlers.erase("Password");
    TfrDocOptForm F(nullptr);
    F.Fill(Report.get());
    F.Apply(Report.get());
    // The box was already checked by Fill, so applying it unchanged keeps "abc" and asks nothing.
    // It is turning the box on that triggers the prompts.
    EXPECT_EQ(Report->InfoPassword, "abc");
    F.CB3->SetChecked(false);
    F.Apply(Report.get());
    EXPECT_EQ(Report->InfoProtected, 0);
    EXPECT_EQ(Report->InfoPassword, "");
}

TEST_F(OptionDialogs, ReportOptionsStoreTheDescription) {
    Report->InfoName = "Backup";
    Report->TwoPass = 1;
    // The printer box has the opposite sense of the field: UseDefaultPrinter 0 shows CB1 checked,
    // and unchecking it stores 1. The two-pass box follows its field directly, so both end up
    // unchecked with 1 and 0 stored.
    Report->UseDefaultPrinter = 0;
    TfrDocOptForm F(nullptr);
    EXPECT_EQ(F.GetCaption(), "Report options");
    F.Fill(Report.get());
    EXPECT_EQ(F.E1->GetText(), "Backup");
    EXPECT_TRUE(F.CB1->GetChecked());
    EXPECT_TRUE(F.CB2->GetChecked());
    EXPECT_EQ(F.LB1->GetItems()->GetCount(), ReportPrinter->Printers->GetCount());
    F.E2->SetText("Me");
    F.Versions[0]->SetText("1");
    // Version parts are text, so a letter is accepted; index 0 is the major part and index 3 the
    // build.
    F.Versions[3]->SetText("x");
    F.M1->SetText("note");
    F.CB1->SetChecked(false);
    F.CB2->SetChecked(false);
    F.Apply(Report.get());
    EXPECT_EQ(Report->InfoAuthor, "Me");
    EXPECT_EQ(Report->InfoVersionMajor, "1");
    EXPECT_EQ(Report->InfoVersionBuild, "x"); // stored as typed
    EXPECT_EQ(Report->InfoComment, "note");
    EXPECT_EQ(Report->UseDefaultPrinter, 1);
    EXPECT_EQ(Report->TwoPass, 0);
}

// The tabs, the dates as text, and the printer list: each printer with its
// picture and its name from x + 24.
TEST_F(OptionDialogs, ReportOptionsShowDatesAndPrinters) {
    Report->InfoCreated = EncodeDate(2026, 3, 4) + EncodeTime(5, 6, 7, 0);
    Report->InfoChanged = EncodeDate(2026, 5, 6);
    TfrDocOptForm F(nullptr);
    EXPECT_EQ(F.Tabs[0]->GetCaption(), "General");
    EXPECT_EQ(F.Tabs[1]->GetCaption(), "Document");
    F.Fill(Report.get());
    // Compared with the library's own conversion, so the check doesn't depend on the date format
    // in force. One date carries a time and the other does not.
    EXPECT_EQ(F.LM1->GetCaption(), DateTimeToStr(Report->InfoCreated));
    EXPECT_EQ(F.LM2->GetCaption(), DateTimeToStr(Report->InfoChanged));
    ASSERT_GT(F.LB1->GetCount(), 0);
    EXPECT_EQ(F.LB1->GetItemIndex(), ReportPrinter->GetPrinterIndex());
    // The selection is removed because a highlighted first row would have a different background,
    // and every pixel of it would count as ink.
    F.LB1->SetItemIndex(-1);
    F.Show();
    TestPumpMessages();
    HWND List = F.LB1->GetHandle();
    const COLORREF Window = COLORREF(ColorToRGB(clWindow));
    const Integer H = F.LB1->GetItemHeight();
    Integer IconInk = 0, FirstText = -1;
    // Scans the first row column by column, so the first hit at or beyond 22 is the leftmost pixel
    // of the name. Ink left of 22 is counted as part of the picture.
    for (Integer X = 0; X < F.LB1->GetClientWidth(); ++X)
        for (Integer Y = 0; Y < H; ++Y) {
            const bool Ink = TestWindowPixel(List, X, Y) != Window;
            if (X < 22) IconInk += Ink;
            if (X >= 22 && Ink && FirstText < 0) FirstText = X;
        }
    EXPECT_GT(IconInk, 40);
    // Text placed at 24 may have its first dark pixel slightly further right, depending on the
    // shape of the letter, so 24 to 27 are accepted.
    EXPECT_GE(FirstText, 24);
    EXPECT_LT(FirstText, 28);
    LookAt(&F, "report-options");
    F.Hide();
}

// Adds an initialised designer environment. Each test creates its own Designer, because some set
// up state before or after it is shown.
class DesignerOptions : public OptionDialogs {
protected:
    void SetUp() override {
        OptionDialogs::SetUp();
        Application->SetTitle("Keldro options test");
        frInitDesigner();
        // Set after the base fixture has made the report, and before any designer form is created.
        CurReport = Report.get();
        frRegisterDesignerDialogs();
    }
    void TearDown() override {
        // These two settings are global and changed by tests here, so they are put back for
        // whichever test runs next.
        frShowBandTitles = true;
        GetReportLocale()->LocalizedPropNames = false;
        frDesignerEntries = {};
        // The form is destroyed before the designer is shut down and before the base fixture
        // destroys the report that CurReport names.
        Designer.reset();
        frDoneDesigner();
        OptionDialogs::TearDown();
    }
    std::unique_ptr<TfrDesignerForm> Designer;
};

// Goes through the registered entry, so filling, checking and storing are tested together.
// frCallEntry returns true when the dialog is accepted and false when it is cancelled.
TEST_F(DesignerOptions, DialogFollowsAndSetsTheOptions) {
    Designer = std::make_unique<TfrDesignerForm>(true);
    Designer->Show();
    // With a grid of 5 none of the three size buttons is checked, and pressing OK in that state
    // stores 18. Opening and accepting the dialog therefore changes such a size.
    Designer->SetGridSizeValue(5); // none of the offered sizes
    Handlers["Options"] = [](TCustomForm* Form) {
        auto* F = dynamic_cast<TfrDesOptionsForm*>(Form);
        EXPECT_FALSE(F->RB1->GetChecked() || F->RB2->GetChecked() || F->RB3->GetChecked());
        EXPECT_TRUE(F->CB1->GetChecked());
        EXPECT_TRUE(F->CB3->GetChecked());
        EXPECT_TRUE(F->RB9->GetChecked());
        EXPECT_TRUE(F->ERB1->GetChecked());
        EXPECT_FALSE(F->TextFontNameCB->GetEnabled());
        EXPECT_EQ(F->TextFontSizeCB->GetComboText(), "10");
        EXPECT_EQ(F->ScriptFontNameCB->GetComboText(), "Courier New");
        F->CB1->SetChecked(false);
        F->RB8->SetChecked(true);
        F->RB11->SetChecked(true);
        F->CB3->SetChecked(false);
        F->CB5->SetChecked(false);
        F->CB6->SetChecked(false);
        F->CB8->SetChecked(true);
        F->CB9->SetChecked(false);
        F->ERB2->SetChecked(true);
        // Choosing the user's own fonts enables the font boxes, which were disabled above while
        // ERB1 was checked.
        EXPECT_TRUE(F->TextFontNameCB->GetEnabled());
        F->TextFontSizeCB->SetComboText("12");
        F->OkBtn->Click();
        return F->GetModalResult();
    };
    EXPECT_TRUE(frCallEntry(frDesignerEntries.DesignerOptions, Designer.get()));
    EXPECT_FALSE(Designer->GridShow);
    EXPECT_EQ(Designer->GridSize, 18); // none checked gives 18
    EXPECT_EQ(Designer->Units, 2);
    EXPECT_EQ(Designer->PagePosition, 4);
    EXPECT_TRUE(Designer->GrayButtons);
    EXPECT_FALSE(frShowBandTitles);
    EXPECT_EQ(Designer->ShowContentsWhileMoving, 0);
    EXPECT_TRUE(Designer->DisableUndo);
    EXPECT_FALSE(Designer->SyntaxHighlight);
    // Turning syntax highlighting off must leave the designer with a plain editor.
    EXPECT_NE(Designer->PlainEditor, nullptr);
    // Font settings are kept apart from the designer form, so they are read back through their own
    // function.
    const TfrEditorFontSettings S = frReadEditorFontSettings();
    EXPECT_FALSE(S.UseDefaultFont);
    EXPECT_EQ(S.TextFontSize, "12");

    // A size that is no whole number keeps the dialog open, naming it.
    Handlers["Options"] = [this](TCustomForm* Form) {
        auto* F = dynamic_cast<TfrDesOptionsForm*>(Form);
        F->ScriptFontSizeCB->SetComboText("ten");
        F->OkBtn->Click();
        EXPECT_EQ(F->GetModalResult(), mrNone);
        // The list was never cleared, so a count of one also shows that the accepted dialog before
        // it raised no message.
        EXPECT_EQ(Messages.size(), 1u);
        return Integer(mrCancel);
    };
    EXPECT_FALSE(frCallEntry(frDesignerEntries.DesignerOptions, Designer.get()));
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_NE(Messages[0].find("Script font"), AnsiString::npos);
    // The rejected "ten" must not reach the stored settings, which still hold the size shown at
    // the start.
    EXPECT_EQ(frReadEditorFontSettings().ScriptFontSize, "10");
}

TEST_F(DesignerOptions, BandEditorsRecordAnUndoStepOfTheirDesigner) {
    Designer = std::make_unique<TfrDesignerForm>(true);
    Designer->Show();
    // The band is built by hand and handed to the page's object list. Selected and SelectedCount
    // are set together because the designer tracks the selection in both.
    auto* Band = dynamic_cast<TfrBandView*>(CreateReportObject(gtBand, ""));
    Band->Name = "MasterData1";
    Band->SetBandType(btMasterData);
    Band->Selected = true;
    Designer->GetCurrentPage()->Objects.push_back(Band);
    SelectedCount = 1;
    Handlers["Select datasource"] = [](TCustomForm* Form) {
        auto* F = dynamic_cast<TfrBandEditorForm*>(Form);
        F->LB1->SetItemIndex(1);
        F->Edit1->SetText("7");
        // Returning mrOk stands for pressing OK; the typed "7" is then expected in
        // DisplayFormatText.
        return Integer(mrOk);
    };
    const Integer Before = Designer->History.Length(ubUndo);
    EXPECT_TRUE(frCallEntry(frDesignerEntries.EditBand, Designer.get(), Band));
    EXPECT_EQ(Band->DisplayFormatText, "7");
    // The change must add exactly one undo step, which is why the length is taken before the call
    // rather than assumed to be zero.
    EXPECT_EQ(Designer->History.Length(ubUndo), Before + 1);
}

// Every box of the designer tab shows its option and sets it on OK.
TEST_F(DesignerOptions, EachBoxFollowsItsOption) {
    Designer = std::make_unique<TfrDesignerForm>(true);
    Designer->Show();
    // Box finds the control in a given form and Option reads the matching setting. The common base
    // type lets check boxes and radio buttons share one table.
    const struct {
        const char* Name;
        std::function<TButtonControl*(TfrDesOptionsForm&)> Box;
        std::function<bool()> Option;
    } Cases[] = {
        {"align to grid", [](TfrDesOptionsForm& F) { return F.CB2; }, [this] { return Designer->GridAlign; }},
        {"editing after insert", [](TfrDesOptionsForm& F) { return F.CB4; },
         [this] { return Designer->EditAfterInsert; }},
        {"localized names", [](TfrDesOptionsForm& F) { return F.CB7; },
         [] { return GetReportLocale()->LocalizedPropNames; }},
        {"grid 4", [](TfrDesOptionsForm& F) { return F.RB1; }, [this] { return Designer->GridSize == 4; }},
        {"grid 8", [](TfrDesOptionsForm& F) { return F.RB2; }, [this] { return Designer->GridSize == 8; }},
        {"millimetres", [](TfrDesOptionsForm& F) { return F.RB7; }, [this] { return Designer->Units == 1; }},
        {"pages at the left", [](TfrDesOptionsForm& F) { return F.RB10; }, [this] { return Designer->PagePosition == 3; }},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        // True comes before false, so every option is switched on and then off again, whatever it
        // was at the start.
        for (bool Want : {true, false}) {
            {
                TfrDesOptionsForm F(nullptr);
                F.Fill(Designer.get(), TfrEditorFontSettings());
                // The two casts below decide how the box is worked. To turn a radio button off
                // another of its own group must be chosen: RB1 gives way to RB2, RB10 to RB9, RB7
                // to RB6, and RB2, which has no entry of its own, to RB1.
                auto* Box = C.Box(F);
                if (auto* B = dynamic_cast<TCheckBox*>(Box)) B->SetChecked(Want);
                // A radio button is turned off by choosing the first other one.
                if (auto* B = dynamic_cast<TRadioButton*>(Box))
                    (Want ? B : B == F.RB1 ? F.RB2 : B == F.RB10 ? F.RB9 : B == F.RB7 ? F.RB6 : F.RB1)
                        ->SetChecked(true);
                F.Apply(Designer.get());
            }
            EXPECT_EQ(C.Option(), Want);
            // A second form is filled from the designer after the first is gone, so what it shows
            // can come only from the stored option.
            TfrDesOptionsForm Shown(nullptr);
            Shown.Fill(Designer.get(), TfrEditorFontSettings());
            auto* Box = C.Box(Shown);
            const auto* Check = dynamic_cast<TCheckBox*>(Box);
            const auto* Radio = dynamic_cast<TRadioButton*>(Box);
            EXPECT_EQ(Check ? Check->GetChecked() : Radio->GetChecked(), Want);
        }
    }
    // The editor tab: the sizes offered, the stored defaults, and samples in
    // the chosen font.
    TfrDesOptionsForm F(nullptr);
    F.Fill(Designer.get(), TfrEditorFontSettings());
    EXPECT_EQ(F.TextFontSizeCB->GetItems()->GetText(), "8\r\n9\r\n10\r\n11\r\n12\r\n14\r\n");
    EXPECT_EQ(F.TextFontNameCB->GetComboText(), "Arial");
    EXPECT_EQ(F.TextSample->GetCaption(), "AaBbCcDdEe");
    EXPECT_EQ(F.TextSample->GetFont()->GetSize(), 10);
    F.ScriptFontSizeCB->SetComboText("14");
    // Called by hand after setting the text from code, so that the sample takes the size 14.
    F.ScriptFontSizeCB->OnChange(F.ScriptFontSizeCB);
    EXPECT_EQ(F.ScriptSample->GetFont()->GetSize(), 14);
    EXPECT_EQ(F.ScriptSample->GetFont()->GetName(), "Courier New");
    EXPECT_EQ(F.Tabs[0]->GetCaption(), "Designer");
    EXPECT_EQ(F.Tabs[1]->GetCaption(), "Editor");
    LookAt(&F, "designer-options");
}

// The menu's option commands open their dialogs; OK in the report and page
// options marks the report modified, Cancel leaves it as it was.
TEST_F(DesignerOptions, TheMenuOpensTheOptionDialogs) {
    Designer = std::make_unique<TfrDesignerForm>(true);
    Designer->Show();
    const struct {
        const char* Name;
        TMenuItem* Item;
        const char* Caption;
        bool ModifiedByOk;
    } Cases[] = {
        {"report options", Designer->N8, "Report options", true},
        {"page options", Designer->N25, "Page options", true},
        {"designer options", Designer->N14, "Options", false},
        {"about", Designer->N34, "About RariDudore", false},
    };
    for (const auto& C : Cases) {
        ASSERT_NE(C.Item, nullptr) << C.Name;
        // Cancel runs before OK, and the mark is cleared before each, so neither answer can hide
        // the effect of the other.
        for (Integer Answer : {Integer(mrCancel), Integer(mrOk)}) {
            SCOPED_TRACE(std::string(C.Name) + (Answer == mrOk ? " OK" : " Cancel"));
            Designer->SetModified(false);
            Answers.Shown.clear();
            Handlers[C.Caption] = [Answer](TCustomForm*) { return Answer; };
            C.Item->Click();
            // Comparing the whole list shows that the command opened this one dialog and no other.
            EXPECT_EQ(Answers.Shown, std::vector<AnsiString>{C.Caption});
            EXPECT_EQ(Designer->GetModified(), Answer == mrOk && C.ModifiedByOk);
        }
    }
}

// The group's button puts the built expression in place of the whole
// condition; a cancelled builder changes nothing.
TEST_F(DesignerOptions, GroupConditionButtonTakesTheBuiltExpression) {
    Designer = std::make_unique<TfrDesignerForm>(true);
    Designer->Show();
    auto* Band = dynamic_cast<TfrBandView*>(CreateReportObject(gtBand, ""));
    Band->Name = "GroupHeader1";
    Band->SetBandType(btGroupHeader);
    // The old condition is in brackets; a builder that added to it instead of replacing it would
    // leave "[Old]" in the text.
    Band->DisplayFormatText = "[Old]";
    Designer->GetCurrentPage()->Objects.push_back(Band);
    AnsiString Built;
    // Stands in for the real expression builder. An empty Built means the user cancelled, so it
    // returns false and leaves the expression untouched.
    frDesignerEntries.ExpressionBuilder = [&](TfrDesignerForm*, AnsiString& Expression) {
        if (Built.empty()) return false;
        Expression = Built;
        return true;
    };
    Handlers["Group"] = [&](TCustomForm* Form) {
        auto* F = dynamic_cast<TfrGroupEditorForm*>(Form);
        F->Show(); // the button gives the edit the focus
        // Hides the form on every way out of the handler.
        ScopeGuard Hide([F] { F->Hide(); });
        const struct {
            const char* Built;
            const char* Shown;
        } Steps[] = {{"", "[Old]"}, {"Total + 1", "[Total + 1]"}, {"[tbBm.\"DEPTH\"]", "[tbBm.\"DEPTH\"]"}};
        for (const auto& S : Steps) {
            Built = S.Built;
            F->Edit1->GetButton()->Click();
            EXPECT_EQ(F->Edit1->GetComboText(), S.Shown) << S.Built;
        }
        return Integer(mrOk);
    };
    EXPECT_TRUE(frCallEntry(frDesignerEntries.EditBand, Designer.get(), Band));
    EXPECT_EQ(Band->DisplayFormatText, "[tbBm.\"DEPTH\"]");
}

// Checks what the designer's own command adds around the dialog: the modified mark, the unlimited
// height kept on the designer, and LastSaveSucceeded telling OK from Cancel.
TEST_F(DesignerOptions, PageOptionsThroughTheDesigner) {
    Designer = std::make_unique<TfrDesignerForm>(true);
    Designer->Show();
    Handlers["Page options"] = [](TCustomForm* Form) {
        auto* F = dynamic_cast<TfrPgoptForm*>(Form);
        F->E3->SetText("12,5");
        F->CB2->SetChecked(true);
        F->OkBtn->Click();
        return F->GetModalResult();
    };
    Designer->PageOptionsCommand();
    EXPECT_TRUE(LastSaveSucceeded);
    EXPECT_TRUE(Designer->GetModified());
    EXPECT_EQ(Designer->GetCurrentPage()->pgMargins.Left, 45);
    EXPECT_TRUE(Designer->UnlimitedHeight);
    // Cleared so that the cancelled call below has to prove it doesn't set the mark again.
    Designer->SetModified(false);
    Handlers["Page options"] = [](TCustomForm*) { return Integer(mrCancel); };
    Designer->PageOptionsCommand();
    EXPECT_FALSE(LastSaveSucceeded);
    EXPECT_FALSE(Designer->GetModified());
}

} // namespace

namespace {

// Gives each test a fresh folder on disk, so the templates listed are exactly those the test
// saved.
class TemplateDialogs : public OptionDialogs {
protected:
    void SetUp() override {
        OptionDialogs::SetUp();
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char Dir[] = "/tmp/keldro-templates-XXXXXX";
        ASSERT_NE(mkdtemp(Dir), nullptr);
        Folder = Dir;
    }
    void TearDown() override {
        std::filesystem::remove_all(Folder);
        OptionDialogs::TearDown();
    }
    // The folder as the library names it.
    AnsiString Lib() const { return "C:" + StringReplace(Folder, "/", "\\", rfReplaceAll); }
    std::string Folder;
};

TEST_F(TemplateDialogs, NewReportListsTheFolderTemplates) {
    // An empty name means the program's own folder. Otherwise the result ends in exactly one
    // backslash, whether or not the setting had one, so file names can be appended directly.
    EXPECT_EQ(frTemplateFolder(""), ExtractFilePath(ParamStr(0)));
    EXPECT_EQ(frTemplateFolder("C:\\t"), "C:\\t\\");
    EXPECT_EQ(frTemplateFolder("C:\\t\\"), "C:\\t\\");

    TfrTemplForm F(nullptr);
    EXPECT_EQ(F.GetCaption(), "New report");
    F.Prepare(Lib());
    EXPECT_EQ(F.LV1->GetCount(), 0); // no templates: nothing to choose
    EXPECT_FALSE(F.OkBtn->GetEnabled());

    TStringList Desc;
    Desc.Add("Finds by depth");
    // Saved out of alphabetical order to show that the list is sorted, and with the description on
    // one template only.
    Report->SaveTemplate(Lib() + "\\Depths.frt", &Desc, nullptr);
    Report->SaveTemplate(Lib() + "\\Areas.frt", nullptr, nullptr);
    // Neither a directory whose name ends like a template nor a file of another kind may be
    // listed, which is why the count stays at 2.
    std::filesystem::create_directory(Folder + "/Folder.frt");
    std::ofstream(Folder + "/notes.txt") << "x";
    F.Prepare(Lib());
    ASSERT_EQ(F.LV1->GetCount(), 2);
    EXPECT_EQ(F.LV1->GetItem(0).Caption, "Areas");
    EXPECT_EQ(F.LV1->GetItem(1).Caption, "Depths");
    EXPECT_FALSE(F.OkBtn->GetEnabled());
    F.LV1->SetItemIndex(1);
    EXPECT_TRUE(F.OkBtn->GetEnabled());
    EXPECT_EQ(F.Memo1->GetLines()->GetCount(), 1);
    EXPECT_EQ(F.Memo1->GetLines()->Get(0), "Finds by depth");
    EXPECT_EQ(F.TemplateFileName(), Lib() + "\\Depths.frt");
}

// A template's picture shows with its description; a double-click is OK
// only once a template is chosen.
TEST_F(TemplateDialogs, PictureAndDoubleClick) {
    TBitmap Icon;
    // Width and height differ, so mixing them up would be noticed.
    Icon.SetWidth(32);
    Icon.SetHeight(24);
    Report->SaveTemplate(Lib() + "\\Pictured.frt", nullptr, &Icon);
    TfrTemplForm F(nullptr);
    F.Prepare(Lib());
    ASSERT_EQ(F.LV1->GetCount(), 1);
    // Nothing is chosen yet, so a double-click must not close the dialog with OK.
    F.LV1->OnDblClick(F.LV1);
    EXPECT_EQ(F.GetModalResult(), mrNone);
    F.LV1->SetItemIndex(0);
    EXPECT_EQ(F.Image1->GetPicture()->GetWidth(), 32);
    EXPECT_EQ(F.Image1->GetPicture()->GetHeight(), 24);
    F.LV1->OnDblClick(F.LV1);
    EXPECT_EQ(F.GetModalResult(), mrOk);
    // Preparing again clears the description and the choice.
    F.SetModalResult(mrNone);
    F.Prepare(Lib());
    EXPECT_EQ(F.Image1->GetPicture()->GetWidth(), 0);
    EXPECT_FALSE(F.OkBtn->GetEnabled());
}

// "&File..." offers bitmap files and shows the chosen one as the icon.
TEST_F(TemplateDialogs, TheTemplateIconComesFromABitmapFile) {
    TBitmap Icon;
    Icon.SetWidth(20);
    Icon.SetHeight(10);
    Icon.SaveToFile(Lib() + "\\icon.bmp");
    std::vector<AnsiString> Filters;
    // Replaces the current responder and keeps the previous one. It answers open-file requests
    // alone and returns false for the rest.
    TDialogResponder Outer = SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
        if (R.Kind != dkOpenFile) return false;
        Filters.push_back(R.Filter);
        A = TDialogAnswer(IDOK, Lib() + "\\icon.bmp");
        return true;
    });
    // Declared after Filters, so it runs first on leaving and puts the former responder back
    // before the captured list is destroyed.
    ScopeGuard Restore([&] { SetDialogResponder(Outer); });
    TfrTemplNewForm F(nullptr);
    EXPECT_EQ(F.GetCaption(), "New report template");
    F.Prepare();
    F.FileBtn->Click();
    EXPECT_EQ(Filters, std::vector<AnsiString>{"Bitmap file (*.bmp)|*.bmp"});
    EXPECT_EQ(F.Image1->GetPicture()->GetWidth(), 20);
    EXPECT_EQ(F.Image1->GetPicture()->GetHeight(), 10);
    F.Memo1->SetText("left over");
    F.Prepare(); // a new save starts empty
    EXPECT_EQ(F.Image1->GetPicture()->GetWidth(), 0);
    EXPECT_EQ(F.Memo1->GetText(), "");
}

TEST_F(TemplateDialogs, AnEmptyFolderNameListsTheTemplatesBesideTheProgram) {
    const AnsiString Beside = ExtractFilePath(ParamStr(0)) + "KeldroTestTemplate.frt";
    // This template is written beside the test program and not into the temporary folder, so the
    // guard below has to delete it even when a check fails.
    Report->SaveTemplate(Beside, nullptr, nullptr);
    ScopeGuard Remove([&] { DeleteFile(Beside); });
    TfrTemplForm F(nullptr);
    F.Prepare("");
    bool Listed = false;
    // Searches by name instead of checking the count, because that folder may hold other
    // templates.
    for (Integer I = 0; I < F.LV1->GetCount(); ++I) Listed |= F.LV1->GetItem(I).Caption == "KeldroTestTemplate";
    EXPECT_TRUE(Listed);
}

// Saves a template through one entry and picks it through the other, with the description typed in
// the first dialog read back in the second.
TEST_F(TemplateDialogs, SaveAsTemplateAndNewFromIt) {
    // This fixture doesn't derive from the one with a designer, so the test starts the designer
    // itself and shuts it down at the end.
    frInitDesigner();
    CurReport = Report.get();
    frRegisterDesignerDialogs();
    auto Designer = std::make_unique<TfrDesignerForm>(true);
    Designer->Show();
    // Gives the save its target file, while TemplateDir further down tells the other dialog where
    // to look.
    Designer->TemplateFileName = Lib() + "\\Mine.frt";
    Handlers["New report template"] = [](TCustomForm* Form) {
        auto* F = dynamic_cast<TfrTemplNewForm*>(Form);
        EXPECT_EQ(F->Memo1->GetText(), "");
        F->Memo1->SetText("Mine, for tests");
        return Integer(mrOk);
    };
    EXPECT_TRUE(frCallEntry(frDesignerEntries.SaveAsTemplate, Designer.get()));
    ASSERT_TRUE(std::filesystem::exists(Folder + "/Mine.frt"));

    Designer->TemplateDir = Lib();
    Handlers["New report"] = [](TCustomForm* Form) {
        auto* F = dynamic_cast<TfrTemplForm*>(Form);
        EXPECT_EQ(F->LV1->GetCount(), 1);
        F->LV1->SetItemIndex(0);
        EXPECT_EQ(F->Memo1->GetLines()->Get(0), "Mine, for tests");
        return Integer(mrOk);
    };
    // Filled by the entry when a template is accepted; the return value tells whether one was.
    AnsiString Name;
    EXPECT_TRUE(frCallEntry(frDesignerEntries.NewFromTemplate, Designer.get(), Name));
    EXPECT_EQ(Name, Lib() + "\\Mine.frt");
    Handlers["New report"] = [](TCustomForm*) { return Integer(mrCancel); };
    EXPECT_FALSE(frCallEntry(frDesignerEntries.NewFromTemplate, Designer.get(), Name));
    // The form must be gone before the designer is shut down, the same order as in the designer
    // fixture.
    Designer.reset();
    frDoneDesigner();
}

} // namespace
