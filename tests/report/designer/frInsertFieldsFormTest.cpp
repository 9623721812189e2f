// The insert-fields tool: its dialog, the layout of the chosen fields in
// each placement, the fallback width, fitting a row to the printable width,
// the bands and their data source, and one undo step for all of it.
#include "report/designer/frInsertFieldsForm.h"

#include "DesignerSurfaceSupport.h"
#include "platform/db/ArrayDataSetSupport.h"
#include "report/designer/frDesignerDialogs.h"
#include "report/designer/frDesignerEntries.h"
#include "report/engine/frBandView.h"
#include "report/engine/frDataDictionary.h"
#include "report/engine/frDataset.h"
#include "report/engine/frMemoView.h"
#include "report/engine/frVariables.h"

#include "platform/db/FieldDefs.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/StdCtrls.h"

#include "platform/win/Backend.h"
#include "platform/win/Windows.h"

#include "report/engine/DialogPictureSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <algorithm>
#include <set>

namespace {

// Passes the fixture's form to the lookup below, which is a plain function and can't capture it.
TComponent* MainForm = nullptr;
TComponent* FindMainForm(const AnsiString& Name) {
    return MainForm && SameText(Name, MainForm->GetName()) ? MainForm : nullptr;
}

// frmMain holds tbBm (SMANLVL width 4, NAME width 10 labelled "Name", NOTE
// width 300) and the report data set frDBbm over it.
class InsertFields : public DesignerSurface {
protected:
    void SetUp() override {
        DesignerSurface::SetUp();
        Main = new TForm(Application);
        Main->SetName("frmMain");
        Bm = new TArrayDataSet(Main);
        Bm->SetName("tbBm");
        Bm->GetFieldDefs()->Add("SMANLVL", ftInteger);
        Bm->GetFieldDefs()->Add("NAME", ftString, 10);
        Bm->GetFieldDefs()->Add("NOTE", ftString, 20);
        // The field objects exist only once the data set is open, so the display widths and the
        // label have to be set after this.
        Bm->Open();
        Bm->FindField("SMANLVL")->SetDisplayWidth(4);
        Bm->FindField("NAME")->SetDisplayWidth(10);
        Bm->FindField("NAME")->SetDisplayLabel("Name");
        Bm->FindField("NOTE")->SetDisplayWidth(300);
        // The report data set is a component of its own on the same form; a master data band names
        // it as its source, not tbBm.
        Wrapper = new TfrDBDataSet(Main);
        Wrapper->SetName("frDBbm");
        Wrapper->SetDataSet(Bm);
        MainForm = Main;
        RegisterFindGlobalComponentProc(&FindMainForm);
        Previous = SetDialogResponder([this](const TDialogRequest& R, TDialogAnswer& A) {
            // Without an Answer the request is declined and not counted, so Dialogs holds only the
            // forms that a test has answered.
            if (R.Kind != dkForm || !Answer) return false;
            ++Dialogs;
            // The cast is unchecked: a test that sets Answer must open no form but the
            // insert-fields dialog.
            A.Result = Answer(static_cast<TfrInsertFieldsForm*>(R.Form));
            return true;
        });
    }
    // The responder captures this and the lookup leads to Main, so both are withdrawn before
    // anything is destroyed. Main takes its data sets and the wrapper with it.
    void TearDown() override {
        SetDialogResponder(Previous);
        UnregisterFindGlobalComponentProc(&FindMainForm);
        MainForm = nullptr;
        delete Main;
        DesignerSurface::TearDown();
    }
    // Builds by hand what the dialog would deliver, so that the layout can be tested alone.
    // DataSet is the object whose fields are measured, while DataSetText is the name written into
    // the expressions.
    TfrInsertFieldsChoice Choice(std::vector<AnsiString> Fields, bool Horizontal, bool Headers, bool Bands) {
        TfrInsertFieldsChoice C;
        C.DataSet = Bm;
        C.DataSetText = "frmMain.tbBm";
        C.Fields = std::move(Fields);
        C.Horizontal = Horizontal;
        C.Headers = Headers;
        C.Bands = Bands;
        return C;
    }
    // The scratch canvas is only there to measure text, so it may go when the call returns. The
    // returned views are also on the page; the list gives them in their order of creation.
    std::vector<TfrView*> LayOut(const TfrInsertFieldsChoice& C) {
        TBitmap Scratch;
        return frLayOutInsertedFields(Page, C, Form->GridSize, Scratch.GetCanvas(), Report->Dictionary);
    }
    // Text widths as the tool measures them, in Arial 10 (bold or not).
    static Integer TextW(const AnsiString& Text, bool Bold) {
        TBitmap Scratch;
        Scratch.GetCanvas()->GetFont()->SetName("Arial");
        Scratch.GetCanvas()->GetFont()->SetSize(10);
        if (Bold) Scratch.GetCanvas()->GetFont()->SetStyle(TFontStyles{fsBold});
        return Scratch.GetCanvas()->TextWidth(Text);
    }
    // Keeps the views in their order, on which the tests rely when they take headers and data
    // objects by index.
    static std::vector<TfrView*> OfKind(const std::vector<TfrView*>& Views, Byte Kind) {
        std::vector<TfrView*> R;
        std::copy_if(Views.begin(), Views.end(), std::back_inserter(R), [Kind](TfrView* V) { return V->Kind == Kind; });
        return R;
    }
    // Plays the user in the dialog and returns its modal result; empty until a test assigns it.
    std::function<Integer(TfrInsertFieldsForm*)> Answer;
    Integer Dialogs = 0;
    TForm* Main = nullptr;
    TArrayDataSet* Bm = nullptr;
    TfrDBDataSet* Wrapper = nullptr;
    TDialogResponder Previous;
};

TEST_F(InsertFields, ThreeFieldsVerticallyWithoutHeadersStandOneUnderTheOther) {
    const Integer G = Form->GridSize, L = Page->LeftMargin(), T = Page->TopMargin();
    const auto Added = LayOut(Choice({"SMANLVL", "NAME", "NOTE"}, false, false, false));
    ASSERT_EQ(Added.size(), 3u);
    EXPECT_EQ(Page->Objects.size(), 3u);
    const char* Texts[] = {"[frmMain.tbBm.\"SMANLVL\"]", "[frmMain.tbBm.\"NAME\"]", "[frmMain.tbBm.\"NOTE\"]"};
    const Integer Chars[] = {4, 10, 6}; // 300 is no width a text object can use
    Integer Y = T;
    for (size_t I = 0; I < 3; ++I) {
        TfrView* V = Added[I];
        EXPECT_EQ(V->Kind, gtMemo);
        EXPECT_EQ(V->Memo->GetText(), AnsiString(Texts[I]) + "\r\n") << I;
        EXPECT_EQ(V->Left, L) << I;
        EXPECT_EQ(V->Top, Y) << I;
        // The width is that of "=" times the number of characters, cut down to whole grid steps by
        // the integer division: with a grid of 4, 57 pixels become 56.
        EXPECT_EQ(V->Width, G * (TextW("=", false) * Chars[I] / G)) << I;
        EXPECT_TRUE(V->Selected);
        EXPECT_FALSE(static_cast<TfrMemoView*>(V)->GetFont()->GetStyle().Contains(fsBold));
        // One grid step separates an object from the next below it.
        Y += G + V->Height;
    }
    EXPECT_EQ(SelectedCount, 3);
}

TEST_F(InsertFields, PlacementHeadersAndBandsGiveTheirObjects) {
    const Integer G = Form->GridSize, L = Page->LeftMargin(), T = Page->TopMargin();
    // Texts counts headers too: two fields give four text objects with headers and two without. A
    // page header band comes only with horizontal placement, headers and bands together; in
    // vertical placement the headers stand beside their data, so the master data band is enough.
    const struct {
        bool Horizontal, Headers, Bands;
        size_t Texts;
        std::vector<Byte> BandTypes;
    } Cases[] = {
        {true, true, true, 4, {btPageHeader, btMasterData}},
        {true, true, false, 4, {}},
        {true, false, true, 2, {btMasterData}},
        {true, false, false, 2, {}},
        {false, true, true, 4, {btMasterData}},
        {false, true, false, 4, {}},
        {false, false, true, 2, {btMasterData}},
        {false, false, false, 2, {}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Horizontal << C.Headers << C.Bands);
        // The page holds plain pointers, so the views of the preceding case are deleted before the
        // list is cleared.
        for (TfrView* V : Page->Objects) delete V;
        Page->Objects.clear();
        const auto Added = LayOut(Choice({"SMANLVL", "NAME"}, C.Horizontal, C.Headers, C.Bands));
        const auto Texts = OfKind(Added, gtMemo);
        const auto Bands = OfKind(Added, gtBand);
        ASSERT_EQ(Texts.size(), C.Texts);
        ASSERT_EQ(Bands.size(), C.BandTypes.size());
        for (size_t I = 0; I < Bands.size(); ++I) EXPECT_EQ(Bands[I]->FrameTyp, C.BandTypes[I]);
        if (C.Headers) {
            // Headers first (bold, the field's display name), then the data objects.
            auto* H = static_cast<TfrMemoView*>(Texts[0]);
            // With two fields the order is header 1, header 2, data 1, data 2, so index 2 is the
            // first data object.
            TfrView* D = Texts[2];
            EXPECT_TRUE(H->GetFont()->GetStyle().Contains(fsBold));
            EXPECT_EQ(Texts[1]->Memo->GetText(), "Name\r\n");
            EXPECT_EQ(D->Memo->GetText(), "[frmMain.tbBm.\"SMANLVL\"]\r\n");
            // A header is as wide as its title plus three spaces in bold, cut down to whole grid
            // steps.
            EXPECT_EQ(H->Width, G * (TextW("SMANLVL   ", true) / G));
            if (C.Horizontal) {
                EXPECT_EQ(D->Left, L);
                // The data row starts at a fixed distance below the top margin, with or without
                // bands; the master data band starts at the same height.
                EXPECT_EQ(D->Top, T + 72);
            } else {
                // Vertically the data object stands right of its header with two grid steps
                // between them, on the same top.
                EXPECT_EQ(D->Left, L + 2 * G + H->Width);
                EXPECT_EQ(D->Top, T);
                EXPECT_EQ(Texts[1]->Top, T + G + D->Height); // the next row under the data object
            }
        }
        if (!Bands.empty()) {
            // The page header band, if there is one, comes first, so the last band is the master
            // data band in each case.
            TfrView* Master = Bands.back();
            // With headers the band's height follows the last header, otherwise the last data
            // object. Four texts give index 4 / 2 - 1 = 1, the second header.
            TfrView* Last = C.Headers ? Texts[C.Texts / 2 - 1] : Texts.back();
            EXPECT_EQ(Master->DisplayFormatText, "frmMain.frDBbm"); // the report has no owner
            EXPECT_EQ(Master->Height, Last->Top + Last->Height - T);
            EXPECT_EQ(Master->Top, C.Headers && C.Horizontal ? T + 72 : T);
            EXPECT_EQ(Bands.front()->Top, T);
        }
    }
}

TEST_F(InsertFields, AnExistingPageHeaderLeavesOnlyTheMasterDataBand) {
    // These choices would give two bands on an empty page, but the page header already there is
    // used and no second one is added. It is not selected, since the selection goes to the new
    // objects.
    TfrView* Existing = AddBand(btPageHeader, 0, 300, 0, 40);
    const auto Added = LayOut(Choice({"SMANLVL"}, true, true, true));
    const auto Bands = OfKind(Added, gtBand);
    ASSERT_EQ(Bands.size(), 1u);
    EXPECT_EQ(Bands[0]->FrameTyp, btMasterData);
    EXPECT_FALSE(Existing->Selected);
}

TEST_F(InsertFields, UnusableDisplayWidthsBecomeSixCharacters) {
    const Integer G = Form->GridSize;
    const Integer Eq = TextW("=", false);
    // Widths from 1 to 255 are used as they are and 256 already falls back to 6. The row with 0
    // asks for the field GONE, which the data set lacks, so there is no width to read and 6
    // applies as well.
    const struct {
        Integer Width;
        Integer Chars;
    } Cases[] = {{1, 1}, {255, 255}, {256, 6}, {1000, 6}, {0, 6}};
    for (const auto& C : Cases) {
        for (TfrView* V : Page->Objects) delete V;
        Page->Objects.clear();
        if (C.Width > 0) Bm->FindField("NAME")->SetDisplayWidth(C.Width);
        auto Ch = Choice({C.Width > 0 ? "NAME" : "GONE"}, false, false, false);
        const auto Added = LayOut(Ch);
        ASSERT_EQ(Added.size(), 1u);
        EXPECT_EQ(Added[0]->Width, G * (Eq * C.Chars / G)) << C.Width;
    }
}

TEST_F(InsertFields, AWideRowIsScaledToThePrintableWidth) {
    const Integer L = Page->LeftMargin(), P = Page->RightMargin() - L;
    // 200 is still a usable width. NOTE's own 300 would be replaced by 6 characters and the row
    // might then fit without scaling.
    Bm->FindField("NAME")->SetDisplayWidth(200);
    Bm->FindField("NOTE")->SetDisplayWidth(200);
    const auto Added = LayOut(Choice({"SMANLVL", "NAME", "NOTE"}, true, true, false));
    ASSERT_EQ(Added.size(), 6u);
    // With headers included the data widths are expected from the bold "=" as well, unlike in the
    // tests without headers.
    const Integer Eq = TextW("=", true);
    const Integer G = Form->GridSize;
    // Unscaled, the third data object would end here.
    const Integer W1 = 4 * Eq / G * G, W2 = 200 * Eq / G * G, W3 = W2;
    const Integer R = L + W1 + G + W2 + G + W3;
    ASSERT_GT(R, P);
    const double Factor = double(R) / P;
    TfrView* Last = Added[5];
    // nearbyint rounds halves to the even neighbour by default, so 2.5 becomes 2; plain rounding
    // could be one pixel off from the layout.
    EXPECT_EQ(Last->Width, Integer(std::nearbyint(W3 / Factor)));
    // Positions are scaled from the left margin: it is taken off before the division and added
    // back afterwards, so the first column stays at the margin.
    EXPECT_EQ(Last->Left, Integer(std::nearbyint((L + W1 + G + W2 + G - L) / Factor)) + L);
    EXPECT_LE(Last->Left + Last->Width, Page->RightMargin());
    for (size_t I = 0; I < 3; ++I) {
        EXPECT_EQ(Added[I]->Left, Added[I + 3]->Left) << I;
        EXPECT_LE(Added[I]->Width, Added[I + 3]->Width) << I;
    }
}

// A shown alias is measured and titled by the field behind it, in the
// chosen data set only; the expression keeps the names as shown.
TEST_F(InsertFields, AliasesAreMeasuredByTheFieldsBehindThem) {
    const Integer G = Form->GridSize;
    TfrVariables* Aliases = Report->Dictionary->FieldAliases;
    // The variable's name is the real name and its value the alias shown to the user. Fields are
    // entered as data set, dot, field, which ties an alias to one data set.
    Aliases->SetVariable("frmMain.tbBm", "Backup");
    Aliases->SetVariable("frmMain.tbBm.NAME", "Who");
    Aliases->SetVariable("frmMain.tbOther.SMANLVL", "Level"); // another data set's alias
    Aliases->SetVariable("frmMain.tbBm.SMANLVL", "Lvl");
    const struct {
        const char* Shown;
        const char* Header;
        Integer Chars;
    } Cases[] = {
        {"Who", "Name", 10},     // NAME: its display name and width
        {"Lvl", "SMANLVL", 4},   // SMANLVL
        {"Level", "Level", 6},   // no field of this data set: the shown name, 6 wide
        {"NOTE", "NOTE", 6},     // no alias: the field itself (300 is no usable width)
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Shown);
        for (TfrView* V : Page->Objects) delete V;
        Page->Objects.clear();
        auto Ch = Choice({C.Shown}, true, true, false);
        // The expression takes this shown name, while DataSet still points to tbBm, where the
        // field behind the alias is looked up.
        Ch.DataSetText = "Backup";
        const auto Added = LayOut(Ch);
        ASSERT_EQ(Added.size(), 2u);
        EXPECT_EQ(Added[0]->Memo->GetText(), AnsiString(C.Header) + "\r\n");
        EXPECT_EQ(Added[1]->Memo->GetText(), "[Backup.\"" + AnsiString(C.Shown) + "\"]\r\n");
        EXPECT_EQ(Added[1]->Width, C.Chars * TextW("=", true) / G * G);
    }
}

// New texts take the font name and size of the defaults for new objects;
// headers are bold, data objects not, whatever style the defaults have.
TEST_F(InsertFields, NewTextsTakeTheDefaultFont) {
    frNewObjectDefaults.FontName = "Courier New";
    frNewObjectDefaults.FontSize = 14;
    const auto Added = LayOut(Choice({"NAME"}, false, true, false));
    ASSERT_EQ(Added.size(), 2u);
    for (TfrView* V : Added) {
        auto* M = static_cast<TfrMemoView*>(V);
        EXPECT_EQ(M->GetFont()->GetName(), "Courier New");
        EXPECT_EQ(M->GetFont()->GetSize(), 14);
    }
    EXPECT_TRUE(static_cast<TfrMemoView*>(Added[0])->GetFont()->GetStyle().Contains(fsBold));
    EXPECT_FALSE(static_cast<TfrMemoView*>(Added[1])->GetFont()->GetStyle().Contains(fsBold));
    // Measured in that font: the header's width from its bold text.
    TBitmap Scratch;
    // Copies the header's own font, bold included, so that the expected width is measured just as
    // the header is drawn.
    Scratch.GetCanvas()->GetFont()->Assign(static_cast<TfrMemoView*>(Added[0])->GetFont());
    const Integer G = Form->GridSize;
    EXPECT_EQ(Added[0]->Width, G * (Scratch.GetCanvas()->TextWidth("Name   ") / G));
}

TEST_F(InsertFields, TheDialogOffersTheDataSetsAndItsDefaults) {
    // Created without an owner, so the test has to free it at the end.
    auto* D = new TfrInsertFieldsForm(nullptr, Report->Dictionary);
    EXPECT_EQ(D->GetCaption(), "Insert fields");
    EXPECT_EQ(D->HorzRB->GetCaption(), "&Horizontal");
    EXPECT_EQ(D->VertRB->GetCaption(), "&Vertical");
    EXPECT_EQ(D->HeaderCB->GetCaption(), "&Include headers");
    EXPECT_EQ(D->BandCB->GetCaption(), "Include &bands");
    EXPECT_TRUE(D->HorzRB->GetChecked());
    EXPECT_FALSE(D->VertRB->GetChecked());
    EXPECT_TRUE(D->HeaderCB->GetChecked());
    EXPECT_TRUE(D->BandCB->GetChecked());
    EXPECT_TRUE(D->FieldsL->GetMultiSelect());
    EXPECT_EQ(D->DatasetCB->GetItemIndex(), 0);
    EXPECT_EQ(D->DatasetCB->GetItems()->Get(0), "frmMain.tbBm");
    // The first data set is chosen on opening, so the object behind it and its field list are
    // there without a click.
    EXPECT_EQ(D->DataSet, Bm);
    EXPECT_EQ(D->FieldsL->GetItems()->GetText(), "SMANLVL\r\nNAME\r\nNOTE\r\n");
    LookAt(D, "insert-fields");
    D->Free();
}

TEST_F(InsertFields, OneUndoRemovesEverythingTheToolInserted) {
    frRegisterDesignerDialogs();
    Add(gtMemo, 10, 10, 40, 20, "Kept");
    Answer = [](TfrInsertFieldsForm* D) {
        // Fields 0 and 2 leave a gap, so the tool must go by the selection and not by a range.
        D->FieldsL->SetSelected(0, true);
        D->FieldsL->SetSelected(2, true);
        return Integer(mrOk);
    };
    frDesignerEntries.SelectionChanged = [this](TfrDesignerForm*) { ++SelectionChanges; };
    // Adding the first object may already have raised the counter, so only the growth from here on
    // counts.
    const Integer Followed = SelectionChanges;
    frCallEntry(frDesignerEntries.InsertFieldsTool, Form);
    EXPECT_EQ(Dialogs, 1);
    // One object was there before, two fields with headers give four texts, and horizontal
    // placement adds the page header and master data bands.
    EXPECT_EQ(Page->Objects.size(), 1u + 4u + 2u);
    EXPECT_EQ(Page->Objects.front()->Kind, gtBand); // bands sorted first
    EXPECT_GT(SelectionChanges, Followed) << "the tool bars follow the new selection";
    // Each object has a name of its own; texts start at the default height.
    std::set<std::string> Names;
    for (TfrView* V : Page->Objects) {
        // insert reports false for a name already in the set; comparing in upper case makes names
        // that differ only in case count as duplicates.
        EXPECT_TRUE(Names.insert(UpperCase(V->Name)).second) << V->Name;
        if (V->Kind == gtMemo && V->Name != "Kept") {
            EXPECT_EQ(V->Height, frDefaultObjectSize(Form->GridSize).cy);
        }
    }
    // A single undo must take away all six new objects at once and leave the one added before the
    // tool ran.
    Form->PerformUndo(ubUndo);
    ASSERT_EQ(Page->Objects.size(), 1u);
    EXPECT_EQ(Page->Objects[0]->Name, "Kept");
}

TEST_F(InsertFields, NothingHappensWithoutFieldsOrOnCancelOrOnADialogPage) {
    frRegisterDesignerDialogs();
    Answer = [](TfrInsertFieldsForm*) { return Integer(mrOk); }; // nothing selected
    frCallEntry(frDesignerEntries.InsertFieldsTool, Form);
    Answer = [](TfrInsertFieldsForm* D) {
        D->FieldsL->SetSelected(0, true);
        return Integer(mrCancel);
    };
    frCallEntry(frDesignerEntries.InsertFieldsTool, Form);
    // Both runs did show the dialog, so the empty page results from the missing selection and from
    // the cancel. On a dialog page the tool stops before showing anything, and the count stays at
    // 2.
    EXPECT_EQ(Dialogs, 2);
    EXPECT_TRUE(Page->Objects.empty());
    Page->PageType = ptDialog;
    frCallEntry(frDesignerEntries.InsertFieldsTool, Form);
    EXPECT_EQ(Dialogs, 2);
    Page->PageType = ptReport;
}

TEST_F(InsertFields, TheBandsSourceNamesTheWrappingReportDataSet) {
    // The second argument is the owner the name is seen from: on the same form the bare name is
    // enough, while without an owner the form's name is put in front.
    EXPECT_EQ(frWrappingDataSetName(Bm, Main), "frDBbm");
    EXPECT_EQ(frWrappingDataSetName(Bm, nullptr), "frmMain.frDBbm");
    auto* Other = new TArrayDataSet(Main);
    // No report data set wraps this one, so there is no name to give; a null data set gives the
    // same empty result.
    EXPECT_EQ(frWrappingDataSetName(Other, Main), "");
    EXPECT_EQ(frWrappingDataSetName(nullptr, Main), "");
    auto* Empty = new TfrDBDataSet(Main); // wraps nothing: passed over
    Empty->SetName("frDBnone");
    EXPECT_EQ(frWrappingDataSetName(Bm, Main), "frDBbm");
}

} // namespace
