/*
 * Tests the dialogs that choose a band's type and data source, and the text and drawing helpers
 * behind them. Plain tests run the helpers over tables of inputs. Fixture tests build a report
 * with two data sets and one page, then create a form directly or call a designer entry, where the
 * handler registered for the dialog's caption plays the user and returns the modal result. What a
 * dialog stored is read back from the band's DisplayFormatText. Handlers must be registered before
 * the entry is called, and their checks run only if the dialog opens, so the entry's result is
 * checked too.
 */
#include "report/designer/frBandEditorForm.h"

#include "DialogAnswersSupport.h"
#include "report/engine/DialogPictureSupport.h"
#include "ReportGlobalsSupport.h"
#include "report/designer/frDesignerDialogs.h"
#include "report/designer/frDesignerEntries.h"
#include "report/engine/frBandView.h"
#include "report/engine/frComboEdit.h"
#include "report/engine/frDataDictionary.h"
#include "report/engine/frDataset.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frPage.h"
#include "report/engine/frPageList.h"
#include "report/engine/frReport.h"
#include "report/engine/frVariables.h"

#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/VclInputSupport.h"
#include "platform/vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

namespace {

TEST(BandText, RecordCountsAndOfferedTypes) {
    // These rows fit a rule on the first character alone: "9z" passes because it starts with 9,
    // while " 5" fails on its leading blank, and "0" and the empty text fail too.
    const std::pair<const char*, bool> Counts[] = {{"25", true}, {"1", true}, {"0", false}, {"", false},
                                                   {"x5", false}, {"9z", true}, {" 5", false}};
    for (const auto& [Text, Count] : Counts) EXPECT_EQ(frIsRecordCount(Text), Count) << Text;

    // OnPage lists the types the page already holds. A page header, overlay or cross data band is
    // refused the second time, while master data, group headers and children may repeat. On a
    // sub-report page a title is refused even when the page is empty. Type 22 is one past the last
    // offered type, 21.
    const struct {
        const char* Name;
        Byte Type;
        std::vector<Byte> OnPage;
        bool SubReport, Offered;
    } Cases[] = {
        {"page header present", btPageHeader, {btPageHeader, btMasterData}, false, false},
        {"master data again", btMasterData, {btPageHeader, btMasterData}, false, true},
        {"page header absent", btPageHeader, {btMasterData}, false, true},
        {"overlay once", btOverlay, {btOverlay}, false, false},
        {"cross data once", btCrossData, {btCrossData}, false, false},
        {"group header again", btGroupHeader, {btGroupHeader}, false, true},
        {"child again", btChild, {btChild}, false, true},
        {"sub-report: title", btReportTitle, {}, true, false},
        {"sub-report: group header", btGroupHeader, {}, true, false},
        {"sub-report: column footer", btColumnFooter, {}, true, false},
        {"sub-report: master data", btMasterData, {}, true, true},
        {"sub-report: overlay", btOverlay, {}, true, true},
        {"no such type", 22, {}, false, false},
    };
    for (const auto& C : Cases) EXPECT_EQ(frBandTypeOffered(C.Type, C.OnPage, C.SubReport), C.Offered) << C.Name;
}

TEST(BandText, CrossSourcesAreReadByWholeEntries) {
    // Band names match without regard to case. An empty text gives an empty source, but a text
    // that has entries or separators and none for the band gives "0". A text without "=" is the
    // source of whichever band asks.
    const struct {
        const char* Text;
        const char* Band;
        const char* Source;
    } Cases[] = {
        {"MasterData1=Customers;Detail1=7;", "Detail1", "7"},
        {"MasterData1=Customers;Detail1=7;", "masterdata1", "Customers"},
        {"Customers", "MasterData1", "Customers"},             // one source for every band
        {"MasterData1=Customers;", "Detail1", "0"},            // listed elsewhere: none
        {"MasterBand1=Orders;Band1=Items;", "Band1", "Items"}, // not the tail of another name
        {"MasterBand1=Orders;", "Band1", "0"},
        {"Band1=5", "Band1", "5"},                             // the last entry ends at the text's end
        {"A=1;Band1=", "Band1", ""},
        {"", "Band1", ""},
        {";;", "Band1", "0"},
    };
    for (const auto& C : Cases) EXPECT_EQ(frCrossBandSource(C.Text, C.Band), C.Source) << C.Text << " / " << C.Band;
    // Each entry is closed by a semicolon, the last one included, and a band without a source is
    // still written out as "0". The reader above copes with a missing final semicolon as well.
    EXPECT_EQ(frCrossSourcesText({{"MasterData1", "Customers"}, {"Child1", "0"}}), "MasterData1=Customers;Child1=0;");
    EXPECT_EQ(frCrossSourcesText({}), "");
}

// A report whose owner holds the report data sets frDBDataSet1 (shown by
// the alias "Customers") and frDBDataSet2, with one page; dialogs are
// answered by the handler registered for their caption.
class BandDialogs : public ReportGlobals {
protected:
    using Handler = std::function<Integer(TCustomForm*)>;
    // The data sets and the report get Owner as their owner, so deleting that one form frees them
    // all. The base class is set up first and taken down last.
    void SetUp() override {
        ReportGlobals::SetUp();
        Owner = new TForm(Application);
        Owner->SetName("PrintForm");
        (new TfrDBDataSet(Owner))->SetName("frDBDataSet1");
        (new TfrDBDataSet(Owner))->SetName("frDBDataSet2");
        Report = new TfrReport(Owner);
        Report->SetName("Report1");
        // The alias is filed under the data set's name. An empty alias, as on the next line, makes
        // the dialogs show the data set under its own name.
        Report->Dictionary->BandSourceAliases->SetVariable("frDBDataSet1", AnsiString("Customers"));
        Report->Dictionary->BandSourceAliases->SetVariable("frDBDataSet2", AnsiString());
        Report->Activate();
        DocMode = 0;
        Pages = dynamic_cast<TfrPages*>(Report->GetPages());
        Page = Pages->GetPage(Pages->Add());
        frRegisterDesignerDialogs();
        // The installed responder keeps a pointer to Answers, so it must be removed before the
        // fixture is destroyed.
        Answers.Install();
    }
    // The responder goes first, while Answers still exists. CurReport is cleared after the delete
    // so that it cannot point at the report just freed.
    void TearDown() override {
        Answers.Uninstall();
        frDesignerEntries = {};
        delete Owner;
        CurReport = nullptr;
        ReportGlobals::TearDown();
    }
    // Source goes into DisplayFormatText, the field the band editors read and write. The page
    // keeps the raw pointer, so a test that deletes a band itself must take it out of Objects
    // first.
    TfrBandView* AddBand(const char* Name, Byte Type, const AnsiString& Source = "") {
        auto* B = dynamic_cast<TfrBandView*>(CreateReportObject(gtBand, ""));
        B->Name = Name;
        B->SetBandType(Type);
        B->DisplayFormatText = Source;
        Page->Objects.push_back(B);
        return B;
    }
    // Setting the item index from code does not raise OnChange, so the handler is called by hand.
    // An entry that is missing gives index -1 and fails the assertion, which leaves only this
    // function and not the calling test.
    static void Choose(TComboBox* C, const AnsiString& Entry) {
        C->SetItemIndex(C->GetItems()->IndexOf(Entry));
        ASSERT_GE(C->GetItemIndex(), 0) << Entry;
        if (C->OnChange) C->OnChange(C);
    }

    // TearDown deletes only Owner; the other pointers are not deleted by the fixture.
    TForm* Owner = nullptr;
    TfrReport* Report = nullptr;
    TfrPages* Pages = nullptr;
    TfrPage* Page = nullptr;
    TDialogAnswers Answers;
    // Short names for the members of Answers, which is declared first so that it exists when these
    // references are bound.
    std::map<AnsiString, Handler>& Handlers = Answers.Handlers;
    std::vector<AnsiString>& Shown = Answers.Shown;
};

TEST_F(BandDialogs, NewBandOffersTypesByWhatThePageHolds) {
    AddBand("PageHeader1", btPageHeader);
    TfrBandTypesForm Form(nullptr, Page, false);
    EXPECT_EQ(Form.GetCaption(), "New band");
    EXPECT_EQ(Form.GroupBox1->GetCaption(), "Band type");
    // A button's index is its band type, which is why the bt constants can index Buttons in these
    // tests.
    for (Integer T = 0; T < frOfferedBandTypes; ++T) EXPECT_EQ(Form.Buttons[size_t(T)]->GetCaption(), frBandNames[size_t(T)]);
    EXPECT_EQ(Form.Buttons[0]->GetCaption(), "Report title");
    EXPECT_EQ(Form.Buttons[21]->GetCaption(), "Child");
    EXPECT_FALSE(Form.Buttons[btPageHeader]->GetEnabled());
    EXPECT_TRUE(Form.Buttons[btMasterData]->GetEnabled());
    // The first enabled type is chosen; a click chooses another.
    EXPECT_TRUE(Form.Buttons[0]->GetChecked());
    EXPECT_EQ(Form.SelectedType, btReportTitle);
    // Checking a radio button from code also raises its click, so SelectedType follows without a
    // handler being called here.
    Form.Buttons[btMasterData]->SetChecked(true);
    EXPECT_EQ(Form.SelectedType, btMasterData);
    // Two columns of eleven, 20 pixels apart; the group fits both.
    EXPECT_EQ(Form.Buttons[0]->GetLeft(), 12);
    EXPECT_EQ(Form.Buttons[0]->GetTop(), 20);
    // The eleventh button closes the first column at 20 + 10 * 20 = 220; the twelfth starts again
    // at the top.
    EXPECT_EQ(Form.Buttons[10]->GetTop(), 220);
    EXPECT_EQ(Form.Buttons[11]->GetTop(), 20);
    // Works the column's text width back from the second column's left edge, so the check does not
    // depend on the font. With a width of 100 that edge is at 162 and the group is 2 * 120 + 54 =
    // 294 wide.
    const int Widest = Form.Buttons[11]->GetLeft() - 62;
    EXPECT_EQ(Form.GroupBox1->GetWidth(), 2 * (Widest + 20) + 54);
    EXPECT_LE(Form.Buttons[11]->GetLeft() + Form.Buttons[11]->GetWidth(), Form.GroupBox1->GetWidth());
    EXPECT_EQ(Form.CancelBtn->GetLeft() + Form.CancelBtn->GetWidth(), Form.GroupBox1->GetLeft() + Form.GroupBox1->GetWidth());
}

TEST_F(BandDialogs, NewBandOnASubReportPageAndThroughTheDesigner) {
    {
        TfrBandTypesForm Form(nullptr, Page, true);
        EXPECT_FALSE(Form.Buttons[btReportTitle]->GetEnabled());
        EXPECT_FALSE(Form.Buttons[btGroupHeader]->GetEnabled());
        EXPECT_EQ(Form.SelectedType, btMasterHeader); // the first one left
    }
    Handlers["New band"] = [](TCustomForm* F) {
        auto* Form = dynamic_cast<TfrBandTypesForm*>(F);
        Form->Buttons[btMasterData]->SetChecked(true);
        return Integer(mrOk);
    };
    Byte Type = 0;
    // Type is passed by reference and receives the form's selection when the handler returns mrOk.
    EXPECT_TRUE(frCallEntry(frDesignerEntries.BandTypes, nullptr, false, Type));
    EXPECT_EQ(Type, btMasterData);
    Handlers["New band"] = [](TCustomForm*) { return Integer(mrCancel); };
    // Type still holds master data from the accepted run, so it is reset before the cancelled one.
    Type = 0;
    EXPECT_FALSE(frCallEntry(frDesignerEntries.BandTypes, nullptr, false, Type));
    EXPECT_EQ(Type, 0);
}

TEST_F(BandDialogs, DataBandShowsAndStoresItsSource) {
    // Stored is the band's text before the dialog, Shown the list entry selected on opening, Count
    // the text of the count edit, and Result the band's text after OK. The count reads "1" when
    // the source is not a count. A name that matches no data set shows as "[None]" and is stored
    // so on OK.
    const struct {
        const char* Name;
        const char* Stored;
        const char* Shown;
        const char* Count;
        std::function<void(TfrBandEditorForm*)> Work;
        const char* Result;
    } Cases[] = {
        {"record count kept", "25", "Virtual Dataset", "25", nullptr, "25"},
        {"alias shown, path stored", "frDBDataSet1", "Customers", "1", nullptr, "frDBDataSet1"},
        {"own name", "frDBDataSet2", "frDBDataSet2", "1", nullptr, "frDBDataSet2"},
        {"unknown", "Nowhere", "[None]", "1", nullptr, "[None]"},
        {"count typed", "", "[None]", "1",
         [](TfrBandEditorForm* F) {
             // Selecting an entry from code raises no click, so OnClick is called to let the form
             // react as it would to the user.
             F->LB1->SetItemIndex(1);
             F->LB1->OnClick(F->LB1);
             F->Edit1->SetText("x7");
         },
         "x7"},
        {"data set chosen by alias", "25", "Virtual Dataset", "25",
         [](TfrBandEditorForm* F) {
             F->LB1->SetItemIndex(F->LB1->GetItems()->IndexOf("Customers"));
             F->LB1->OnClick(F->LB1);
         },
         "frDBDataSet1"},
    };
    for (const auto& C : Cases) {
        // Master, detail and subdetail data bands share the editor.
        const Byte Types[] = {btMasterData, btDetailData, btSubDetailData};
        // The case's index comes from its address, so C must stay a reference. Six cases modulo 3
        // use each type twice: case 4 gets detail data, for example.
        const Byte Type = Types[size_t(&C - Cases) % 3];
        TfrBandView* Band = AddBand("Data1", Type, C.Stored);
        // Captures the loop's variables by reference, so it is valid only within this pass; the
        // next pass replaces it.
        Handlers["Select datasource"] = [&](TCustomForm* Form) {
            auto* F = dynamic_cast<TfrBandEditorForm*>(Form);
            EXPECT_EQ(F->LB1->GetItems()->Get(0), "[None]");
            EXPECT_EQ(F->LB1->GetItems()->Get(1), "Virtual Dataset");
            // Two fixed entries and the fixture's two data sets.
            EXPECT_EQ(F->LB1->GetItems()->GetCount(), 4) << C.Name;
            EXPECT_EQ(F->LB1->GetItems()->Get(F->LB1->GetItemIndex()), C.Shown) << C.Name;
            EXPECT_EQ(F->Edit1->GetText(), C.Count) << C.Name;
            // The AnsiString makes this a comparison of text; two plain character pointers would
            // be compared by address.
            EXPECT_EQ(F->Edit1->GetEnabled(), AnsiString(C.Shown) == "Virtual Dataset") << C.Name;
            if (C.Work) C.Work(F);
            return Integer(mrOk);
        };
        EXPECT_TRUE(frCallEntry(frDesignerEntries.EditBand, nullptr, Band)) << C.Name;
        EXPECT_EQ(Band->DisplayFormatText, C.Result) << C.Name;
        // Relies on AddBand having appended this band last. Without the removal the page would
        // keep a pointer to the deleted band.
        Page->Objects.pop_back();
        delete Band;
    }
}

TEST_F(BandDialogs, CrossBandSourcesPerHorizontalBand) {
    AddBand("PageHeader1", btPageHeader);
    AddBand("MasterData1", btMasterData);
    AddBand("Child1", btChild);
    // A single source without a band name, so both listed bands start with "Customers".
    TfrBandView* Cross = AddBand("CrossData1", btCrossData, "frDBDataSet1");
    Handlers["Select datasource"] = [](TCustomForm* Form) {
        auto* F = dynamic_cast<TfrVBandEditorForm*>(Form);
        // Of the four bands on the page, only the master data and child bands are listed; the page
        // header and the cross band itself are left out.
        EXPECT_EQ(F->LB1->GetItems()->GetCount(), 2);
        EXPECT_EQ(F->LB1->GetItems()->Get(0), "MasterData1: Master data");
        EXPECT_EQ(F->LB1->GetItems()->Get(1), "Child1: Child");
        EXPECT_EQ(F->CB1->GetItems()->Get(F->CB1->GetItemIndex()), "Customers");
        // The second band gets 12 records.
        F->LB1->SetItemIndex(1);
        F->LB1->OnClick(F->LB1);
        EXPECT_EQ(F->CB1->GetItems()->Get(F->CB1->GetItemIndex()), "Customers");
        Choose(F->CB1, "Virtual Dataset");
        EXPECT_TRUE(F->Edit1->GetEnabled());
        F->Edit1->SetText("12");
        return Integer(mrOk);
    };
    EXPECT_TRUE(frCallEntry(frDesignerEntries.EditBand, nullptr, Cross));
    // OK turns the single source into one entry per listed band, written with the data set's name
    // and not its alias.
    EXPECT_EQ(Cross->DisplayFormatText, "MasterData1=frDBDataSet1;Child1=12;");

    // Opened again, each band shows its own source.
    Handlers["Select datasource"] = [](TCustomForm* Form) {
        auto* F = dynamic_cast<TfrVBandEditorForm*>(Form);
        EXPECT_EQ(F->CB1->GetItems()->Get(F->CB1->GetItemIndex()), "Customers");
        F->LB1->SetItemIndex(1);
        F->LB1->OnClick(F->LB1);
        EXPECT_EQ(F->CB1->GetItems()->Get(F->CB1->GetItemIndex()), "Virtual Dataset");
        EXPECT_EQ(F->Edit1->GetText(), "12");
        // Changes the second band before cancelling, so the check below shows that the edit is
        // dropped.
        Choose(F->CB1, "[None]");
        return Integer(mrCancel);
    };
    EXPECT_FALSE(frCallEntry(frDesignerEntries.EditBand, nullptr, Cross));
    EXPECT_EQ(Cross->DisplayFormatText, "MasterData1=frDBDataSet1;Child1=12;");
}

// Every item: its picture in the 18 pixels after x + 2 (none for "[None]"),
// its text from x + 20 on.
TEST(BandText, ListItemsDrawTheirPictureAtTwoAndTextAtTwenty) {
    const struct {
        TfrBandListIcon Icon;
        bool Selected, Inked;
    } Cases[] = {{TfrBandListIcon::Source, false, true},
                 {TfrBandListIcon::Source, true, true},
                 {TfrBandListIcon::Band, false, true},
                 {TfrBandListIcon::None, false, false}};
    for (const auto& C : Cases) {
        TBitmap B;
        B.SetWidth(120);
        B.SetHeight(18);
        frDrawBandListItem(B.GetCanvas(), TRect{0, 0, 120, 18}, "WWW", C.Icon, C.Selected);
        // Ink is a pixel that differs from the background, which is the highlight colour for a
        // selected item.
        const COLORREF Back = ColorToRGB(C.Selected ? clHighlight : clWindow);
        Integer IconInk = 0, BeforeIcon = 0, FirstText = -1;
        for (Integer X = 0; X < 120; ++X)
            for (Integer Y = 0; Y < 18; ++Y) {
                const bool Ink = ColorToRGB(B.GetCanvas()->GetPixel(X, Y)) != Back;
                if (X < 2) BeforeIcon += Ink;
                if (X >= 2 && X < 20) IconInk += Ink;
                // Columns are scanned from left to right, so the first hit is the text's left
                // edge. It stays -1 when no text is drawn, which fails the check for at least 20.
                if (X >= 20 && Ink && FirstText < 0) FirstText = X;
            }
        SCOPED_TRACE(int(C.Icon));
        EXPECT_EQ(BeforeIcon, 0);
        EXPECT_EQ(IconInk > 20, C.Inked) << IconInk;
        EXPECT_GE(FirstText, 20);
        EXPECT_LT(FirstText, 24);
    }
}

// The cross band editor's open source list shows the pictures as the data
// band's list does; its band list has them too.
TEST_F(BandDialogs, CrossBandListsShowTheirPictures) {
    AddBand("MasterData1", btMasterData);
    TfrVBandEditorForm F(nullptr);
    // The form is prepared and shown directly, not through the designer entry, because its windows
    // must stay open while their pixels are read.
    ASSERT_TRUE(F.Prepare(Page, "frDBDataSet1"));
    F.Show();
    TestPumpMessages();
    // Index 2 follows "[None]" and "Virtual Dataset".
    ASSERT_EQ(F.CB1->GetItemIndex(), 2); // "Customers"
    EXPECT_EQ(F.CB1->GetItemHeight(), 18);
    F.CB1->SetDroppedDown(true);
    TestPumpMessages();
    HWND List = F.CB1->GetListHandle();
    ASSERT_NE(List, nullptr);
    const COLORREF Window = COLORREF(ColorToRGB(clWindow));
    // Counts the picture pixels of one 18 pixel row, leaving out its top and bottom lines: row 3
    // covers y from 55 to 70. It compares with the plain window colour, so it suits unselected
    // rows only; row 2, the selected one, is not measured below.
    auto PictureInk = [&](HWND Wnd, Integer Row) {
        Integer Ink = 0;
        for (Integer X = 2; X < 20; ++X)
            for (Integer Y = 18 * Row + 1; Y < 18 * Row + 17; ++Y) Ink += TestWindowPixel(Wnd, X, Y) != Window;
        return Ink;
    };
    EXPECT_EQ(PictureInk(List, 0), 0);   // "[None]"
    EXPECT_GT(PictureInk(List, 1), 20);  // "Virtual Dataset"
    EXPECT_GT(PictureInk(List, 3), 20);  // "frDBDataSet2"
    F.CB1->SetDroppedDown(false);
    TestPumpMessages();
    // Without a selection the first row is drawn on the window colour, as PictureInk needs; the
    // messages are pumped so the repaint is done before the pixels are read.
    F.LB1->SetItemIndex(-1);
    F.LB1->Invalidate();
    TestPumpMessages();
    EXPECT_GT(PictureInk(F.LB1->GetHandle(), 0), 20);
    LookAt(&F, "cross-band-sources");
    F.Hide();
}

// A double-click on an entry is OK; on no entry it does nothing.
TEST_F(BandDialogs, DoubleClickingASourceIsOk) {
    TfrBandView* Band = AddBand("MasterData1", btMasterData, "frDBDataSet2");
    Handlers["Select datasource"] = [](TCustomForm* Form) {
        auto* F = dynamic_cast<TfrBandEditorForm*>(Form);
        F->LB1->SetItemIndex(-1);
        F->LB1->OnDblClick(F->LB1);
        EXPECT_EQ(F->GetModalResult(), mrNone);
        F->LB1->SetItemIndex(F->LB1->GetItems()->IndexOf("Customers"));
        F->LB1->OnDblClick(F->LB1);
        // Returns the result the form set itself, so the entry succeeds only if the double-click
        // meant OK.
        return F->GetModalResult();
    };
    EXPECT_TRUE(frCallEntry(frDesignerEntries.EditBand, nullptr, Band));
    EXPECT_EQ(Band->DisplayFormatText, "frDBDataSet1");
}

// Leaving the count edit, as leaving the combo, keeps the choice for the
// band shown: another band chosen after it finds its own source again.
TEST_F(BandDialogs, LeavingTheCountKeepsItForTheBand) {
    AddBand("MasterData1", btMasterData);
    AddBand("Child1", btChild);
    TfrVBandEditorForm F(nullptr);
    ASSERT_TRUE(F.Prepare(Page, "MasterData1=frDBDataSet1;Child1=3;"));
    F.Show();
    F.LB1->SetItemIndex(1);
    F.LB1->OnClick(F.LB1);
    EXPECT_EQ(F.Edit1->GetText(), "3");
    // The edit must have the focus before it can lose it, since leaving it is what stores the
    // count. The form is shown for this reason.
    F.Edit1->SetFocus();
    F.Edit1->SetText("40");
    F.LB1->SetFocus(); // the edit's exit stores it
    // Sources follows the order of the band list, so index 1 is Child1.
    EXPECT_EQ(F.Sources[1].second, "40");
    F.LB1->SetItemIndex(0);
    F.LB1->OnClick(F.LB1);
    EXPECT_EQ(F.CB1->GetItems()->Get(F.CB1->GetItemIndex()), "Customers");
    // A data set is chosen for this band, so the count cannot be edited.
    EXPECT_FALSE(F.Edit1->GetEnabled());
    F.CB1->SetFocus();
    Choose(F.CB1, "frDBDataSet2");
    F.LB1->SetFocus();
    EXPECT_EQ(F.Result(), "MasterData1=frDBDataSet2;Child1=40;");
    F.Hide();
}

TEST_F(BandDialogs, CrossBandWithoutHorizontalBandsIsCancelledUnseen) {
    AddBand("PageHeader1", btPageHeader);
    AddBand("CrossHeader1", btCrossHeader);
    TfrBandView* Cross = AddBand("CrossData1", btCrossData, "frDBDataSet1");
    EXPECT_FALSE(frCallEntry(frDesignerEntries.EditBand, nullptr, Cross));
    // The responder records a form's caption before it looks for a handler, so an empty list means
    // that no dialog was opened at all.
    EXPECT_TRUE(Shown.empty());
    EXPECT_EQ(Cross->DisplayFormatText, "frDBDataSet1");
}

TEST_F(BandDialogs, GroupConditionIsStoredAsTyped) {
    TfrBandView* Group = AddBand("GroupHeader1", btGroupHeader, "[tbBm.\"NAME\"]");
    Handlers["Group"] = [](TCustomForm* Form) {
        auto* F = dynamic_cast<TfrGroupEditorForm*>(Form);
        EXPECT_EQ(F->GroupBox1->GetCaption(), "&Condition");
        EXPECT_EQ(F->Edit1->GetButtonHint(), "Insert data field");
        EXPECT_EQ(F->Edit1->GetComboText(), "[tbBm.\"NAME\"]");
        // An empty condition is accepted and replaces the old one.
        F->Edit1->SetComboText("");
        return Integer(mrOk);
    };
    EXPECT_TRUE(frCallEntry(frDesignerEntries.EditBand, nullptr, Group));
    EXPECT_EQ(Group->DisplayFormatText, "");
    Handlers["Group"] = [](TCustomForm* Form) {
        dynamic_cast<TfrGroupEditorForm*>(Form)->Edit1->SetComboText("changed");
        return Integer(mrCancel);
    };
    EXPECT_FALSE(frCallEntry(frDesignerEntries.EditBand, nullptr, Group));
    EXPECT_EQ(Group->DisplayFormatText, "");
}

} // namespace
