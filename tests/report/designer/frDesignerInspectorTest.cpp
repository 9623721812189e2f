// The designer's side of the inspector: rows from one or several selected
// objects or from the page, and changes applied back under the objects'
// restrictions, with a unique Name and the page's "Type" warning.
#include "report/designer/frDesignerInspector.h"

#include "report/designer/frInspector.h"
#include "report/engine/ReportGlobalsSupport.h"
#include "report/engine/frBandView.h"
#include "report/engine/frControl.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frMemoView.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frPage.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Dialogs.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// An object with many properties, more than a fixed table of 64 rows holds.
class TManyProps : public TfrView {
public:
    // The numbers start at 100 so that each added name, "P100" to "P179", has four characters, the
    // length GetPropValue looks for.
    void DefineProperties() override {
        TfrView::DefineProperties();
        for (int I = 0; I < 80; ++I)
            AddProperty("P" + IntToStr(100 + I), frdtInteger);
    }
    // The value is read back out of the name, so "P179" gives 179 and a row can be checked without
    // storage. A four-character name starting with 'P' must therefore end in digits; other names
    // go to the base class.
    Variant GetPropValue(const AnsiString& Name) override {
        if (Name.size() == 4 && Name[0] == 'P') return Variant(StrToInt(Name.substr(1)));
        return TfrView::GetPropValue(Name);
    }
    void Draw(TCanvas*) override {}
};

// Joins a report of one page to an inspector with no designer window. The callbacks in Site count
// what the designer would be told, and a committed row runs through OnRowChanged into
// frApplyInspectorRow.
class DesignerInspector : public ReportGlobals {
protected:
    void SetUp() override {
        ReportGlobals::SetUp();
        Report = std::make_unique<TfrReport>();
        Pages = new TfrPages(Report.get());
        Report->SetPages(Pages);
        Report->Activate();
        DocMode = 0;
        Page = Pages->GetPage(Pages->Add());
        Insp = std::make_unique<TfrInspForm>(nullptr);
        Site.Page = Page;
        Site.RecordEditUndo = [this] { ++UndoSteps; };
        Site.SetModified = [this] { ++Modified; };
        // Refilling goes through the same Site, so a change to its Units or to the selection takes
        // effect at the next fill.
        Site.ShowPage = [this] { frFillInspector(Insp.get(), Site); };
        Insp->OnRowChanged = [this](Integer I) { frApplyInspectorRow(Insp.get(), Site, I); };
    }
    void TearDown() override {
        // The responder goes first because a test's lambda may hold references to locals that no
        // longer exist here.
        SetDialogResponder(nullptr);
        // The inspector is destroyed before the report, since InspectedObject points at a page or
        // object the report's pages hold.
        Insp.reset();
        Report.reset();
        frFindReportObject = nullptr;
        frFindReportPage = nullptr;
        frPlacementOf = nullptr;
        ReportGlobals::TearDown();
    }
    // The first memo on a page becomes "Memo1" and the next "Memo2"; tests rely on these names and
    // on the width of 80.
    TfrView* AddMemo(Integer Left, Integer Top = 10) {
        TfrView* V = new TfrMemoView();
        Page->Objects.push_back(V);
        V->CreateUniqueName();
        V->SetBounds(Left, Top, 80, 20);
        return V;
    }
    AnsiString Shown(const AnsiString& Name) {
        const Integer I = Insp->IndexOfRow(Name);
        return I < 0 ? AnsiString("<none>") : Insp->Row(I).ValueText;
    }
    // Types Text into the row Name and commits it, as the user does.
    void Enter(const AnsiString& Name, const AnsiString& Text) {
        // The index is looked up on each call because a refill can change the rows. A failed
        // ASSERT leaves Enter alone, not the test that called it.
        const Integer I = Insp->IndexOfRow(Name);
        ASSERT_GE(I, 0) << Name;
        Insp->SetItemIndex(I);
        Insp->Edit1->SetText(Text);
        // No keystroke marks the edit as changed here, so it is done by hand once the text is in
        // place.
        Insp->Edit1->SetModified(true);
        Insp->CommitEdit();
    }
    std::unique_ptr<TfrReport> Report;
    TfrPages* Pages = nullptr;
    TfrPage* Page = nullptr;
    std::unique_ptr<TfrInspForm> Insp;
    TfrInspectorSite Site;
    int UndoSteps = 0, Modified = 0;
};

} // namespace

TEST_F(DesignerInspector, OneObjectShowsItsOwnRows) {
    TfrView* M = AddMemo(18);
    M->Selected = 1;
    // The fill reads the selection as it stands, so Selected has to be set before this call.
    frFillInspector(Insp.get(), Site);
    EXPECT_EQ(Insp->ObjectCaption, "Memo1");
    EXPECT_EQ(Insp->InspectedObject, M);
    EXPECT_EQ(Shown("Name"), "Memo1");
    EXPECT_EQ(Shown("Left"), "18");
    EXPECT_EQ(Shown("Font"), "(Font)") << "a row with an editor shows its name";
    EXPECT_EQ(Shown("Memo"), "") << "a text row with an editor shows its text";
    EXPECT_EQ(Shown("Flags"), "<none>") << "a property of type 0 is never shown";
    EXPECT_EQ(Insp->RowValue(Insp->IndexOfRow("Left")), Variant(18)) << "exactly a size: an integer";
}

TEST_F(DesignerInspector, SeveralObjectsShowTheirCommonRows) {
    TfrView* A = AddMemo(10);
    TfrView* B = AddMemo(20);
    auto* Band = new TfrBandView();
    Page->Objects.push_back(Band);
    A->Selected = B->Selected = 1;
    frFillInspector(Insp.get(), Site);
    EXPECT_EQ(Shown("Left"), "") << "mixed values show empty";
    EXPECT_EQ(Shown("Top"), "10") << "equal values show";
    EXPECT_EQ(Shown("Name"), "<none>") << "Name belongs to one object only";
    EXPECT_EQ(Insp->ObjectCaption, "");
    EXPECT_EQ(Insp->InspectedObject, nullptr);

    // With the band added, the common rows shrink to those that memos and bands share: Left stays,
    // WordWrap goes.
    Band->Selected = 1;
    frFillInspector(Insp.get(), Site);
    EXPECT_EQ(Shown("WordWrap"), "<none>") << "a property only the memos have";
    EXPECT_NE(Shown("Left"), "<none>");
}

TEST_F(DesignerInspector, AChangeReachesEverySelectedObjectUnderItsRestrictions) {
    TfrView* A = AddMemo(10);
    TfrView* B = AddMemo(20);
    TfrView* C = AddMemo(30);
    A->Selected = B->Selected = C->Selected = 1;
    // Each restriction blocks one kind of change on one object: B refuses Left but takes Width,
    // and C does the reverse.
    B->Restrictions = frrfDontMove;
    C->Restrictions = frrfDontSize;
    frFillInspector(Insp.get(), Site);
    Enter("Left", "50");
    EXPECT_EQ(A->Left, 50);
    EXPECT_EQ(B->Left, 20) << "may not move";
    EXPECT_EQ(C->Left, 50);
    Enter("Width", "99");
    EXPECT_EQ(A->Width, 99);
    EXPECT_EQ(B->Width, 99);
    EXPECT_EQ(C->Width, 80) << "may not be sized";
    // An undo step is recorded per change and not per object: two edits over three objects give 2.
    EXPECT_EQ(UndoSteps, 2);
    EXPECT_EQ(Insp->RowName(Insp->GetItemIndex()), "Width") << "the row stays selected by name";
    // The widths are now 99, 99 and 80.
    EXPECT_EQ(Shown("Width"), "") << "refilled: mixed again";
}

TEST_F(DesignerInspector, ANameMustBeUniqueAndNotEmpty) {
    TfrView* A = AddMemo(10);
    AddMemo(20);
    auto* Band = new TfrBandView();
    Page->Objects.push_back(Band);
    Band->Name = "Band1";
    // The reference to the child is kept as a name, so renaming the memo has to update this text
    // as well.
    Band->ChildBand = "Memo1";
    A->Selected = 1;
    frFillInspector(Insp.get(), Site);

    Enter("Name", "memo2");
    EXPECT_EQ(A->Name, "Memo1") << "another object has the name (any case)";
    EXPECT_EQ(Shown("Name"), "Memo1");
    Enter("Name", "");
    EXPECT_EQ(A->Name, "Memo1");
    Enter("Name", "Total");
    EXPECT_EQ(A->Name, "Total");
    EXPECT_EQ(Band->ChildBand, "Total") << "a band's child reference follows the rename";
    EXPECT_EQ(Insp->ObjectCaption, "Total");

    // No refill follows, so the restriction has to be noticed when the change is applied. "Other"
    // is neither empty nor taken, which leaves the restriction as the reason for the refusal.
    A->Restrictions = frrfDontModify;
    Enter("Name", "Other");
    EXPECT_EQ(A->Name, "Total");
}

// A dialog control's name must also be free among the dialog form's own
// components; a report object elsewhere is not checked against them.
TEST_F(DesignerInspector, ADialogControlsNameIsFreeOnTheDialogForm) {
    TfrGlobals* G = TfrGlobals::Instance();
    ASSERT_NE(G, nullptr);
    ASSERT_NE(G->DialogForm, nullptr);
    auto* Taken = new TComponent(G->DialogForm);
    Taken->SetName("OkButton");
    auto* C = new TfrControl();
    Page->Objects.push_back(C);
    C->Name = "Control1";
    C->Selected = 1;
    TfrView* M = AddMemo(10);
    frFillInspector(Insp.get(), Site);
    Enter("Name", "OkButton");
    EXPECT_EQ(C->Name, "Control1");
    Enter("Name", "Control2");
    EXPECT_EQ(C->Name, "Control2");

    // The same name that was refused for the control is now tried on a memo.
    C->Selected = 0;
    M->Selected = 1;
    frFillInspector(Insp.get(), Site);
    Enter("Name", "OkButton");
    EXPECT_EQ(M->Name, "OkButton");
    // Deleting the component also takes it off its owner's list, so the name does not stay taken
    // on the form.
    delete Taken;
}

TEST_F(DesignerInspector, ChangingThePageTypeWarnsBeforeItDeletesTheObjects) {
    AddMemo(10);
    // Nothing is selected, so the page itself is inspected.
    frFillInspector(Insp.get(), Site);
    EXPECT_EQ(Insp->ObjectCaption, "Page1");
    EXPECT_EQ(Insp->InspectedObject, Page);
    ASSERT_EQ(Shown("Type"), "ptReport");

    TDialogRequest Asked;
    int Answer = IDNO;
    // Answer is captured by reference, so the same responder says No in the first round and Yes in
    // the second.
    SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
        Asked = R;
        A.Result = Answer;
        return true;
    });
    Enter("Type", "ptDialog");
    EXPECT_EQ(Asked.Title, "Warning");
    EXPECT_EQ(Asked.Text, "This will delete all objects on this page.");
    EXPECT_EQ(Asked.Flags, UINT(MB_YESNO | MB_ICONEXCLAMATION));
    EXPECT_EQ(Page->PageType, ptReport);
    EXPECT_EQ(Page->Objects.size(), 1u);
    EXPECT_EQ(Shown("Type"), "ptReport") << "refilled with the unchanged value";
    EXPECT_EQ(Modified, 0);

    Answer = IDYES;
    Enter("Type", "ptDialog");
    EXPECT_EQ(Page->PageType, ptDialog);
    EXPECT_TRUE(Page->Objects.empty());
    EXPECT_EQ(Modified, 1);
    EXPECT_EQ(Shown("Caption"), "Form") << "a dialog page's rows";
}

TEST_F(DesignerInspector, APagePropertyIsSetWithoutAsking) {
    frFillInspector(Insp.get(), Site);
    SetDialogResponder([](const TDialogRequest&, TDialogAnswer&) { return false; });
    Enter("Columns", "2");
    EXPECT_EQ(Page->Columns, 2);
    EXPECT_EQ(Modified, 1);
    EXPECT_EQ(Insp->RowName(Insp->GetItemIndex()), "Columns");
    Enter("Type", "ptDialog"); // no objects: no question
    EXPECT_EQ(Page->PageType, ptDialog);
}

TEST_F(DesignerInspector, AValueThatFailsToConvertLeavesTheObjectAndRefills) {
    TfrView* A = AddMemo(10);
    A->Selected = 1;
    Site.Units = 0;
    frFillInspector(Insp.get(), Site);
    // The exception passes out through CommitEdit, yet the row must already show "10" again, so
    // the refill has to happen on the failing path too.
    EXPECT_THROW(Enter("Left", "ten"), EConvertError);
    EXPECT_EQ(A->Left, 10);
    EXPECT_EQ(Shown("Left"), "10");
}

TEST_F(DesignerInspector, SizesAreShownAndTakenInTheDesignersUnits) {
    TfrView* A = AddMemo(36);
    A->Selected = 1;
    Site.Units = 1; // millimetres
    frFillInspector(Insp.get(), Site);
    // 18 pixels make 5 mm, so 36 pixels show as 10.00, and 5 mm typed below gives 18.
    EXPECT_EQ(Shown("Left"), "10.00");
    Enter("Left", "5");
    EXPECT_EQ(A->Left, 18);
    Site.Units = 2; // inches
    frFillInspector(Insp.get(), Site);
    Enter("Left", "1");
    EXPECT_EQ(A->Left, 91) << "25.4 mm / 5 x 18 = 91.44 pixels";

    // Beyond an integer's range in pixels a value is refused, as it is when
    // typed in pixels.
    Site.Units = 1;
    frFillInspector(Insp.get(), Site);
    // 1e10 mm would be 3.6e10 pixels, and 1e999 is beyond even a double. After each refusal the 91
    // pixels show as 91 x 5 / 18 = 25.28.
    for (const char* Typed : {"1e10", "-1e10", "1e999"}) {
        EXPECT_THROW(Enter("Left", Typed), EConvertError) << Typed;
        EXPECT_EQ(A->Left, 91) << Typed;
        EXPECT_EQ(Shown("Left"), "25.28") << Typed;
    }

    // A frame width of a fraction of a pixel is shown in the units too, and
    // its shown value taken back gives the same width.
    A->FrameWidth = 1.5f;
    Site.Units = 1;
    frFillInspector(Insp.get(), Site);
    // 1.5 x 5 / 18 = 0.4167, shown as 0.42; taken back, 0.42 x 18 / 5 = 1.512. Unlike Left, the
    // frame width keeps its fraction and is not rounded to a whole pixel.
    EXPECT_EQ(Shown("FrameWidth"), "0.42");
    Enter("FrameWidth", "0.42");
    EXPECT_NEAR(A->FrameWidth, 1.512, 1e-4);
    A->FrameWidth = 18;
    frFillInspector(Insp.get(), Site);
    EXPECT_EQ(Shown("FrameWidth"), "5.00");

    // A dialog page is laid out in pixels whatever the units.
    Page->PageType = ptDialog;
    // The type was set directly on the page, so no warning ran and the memo is still there. Units
    // is still 1, yet Left shows its 91 pixels.
    frFillInspector(Insp.get(), Site);
    EXPECT_EQ(Shown("Left"), "91");
    Enter("Left", "40");
    EXPECT_EQ(A->Left, 40);
}

// A whole-pixel size typed in millimetres or inches takes the nearest pixel.
TEST_F(DesignerInspector, SizesTypedInUnitsRoundToTheNearestPixel) {
    TfrView* A = AddMemo(36);
    A->Selected = 1;
    const struct {
        Byte Units;
        const char* Typed;
        Integer Pixels;
    } Cases[] = {
        {1, "4.9", 18},  // 17.64
        {1, "1.3", 5},   // 4.68
        {1, "1.2", 4},   // 4.32
        {1, "-4.9", -18}, // -17.64
        {2, "0.5", 46},  // 45.72
        {2, "2", 183},   // 182.88
        {2, "0.1", 9},   // 9.144
    };
    for (const auto& C : Cases) {
        // Units is cast to int because a Byte would be printed as a character.
        SCOPED_TRACE(testing::Message() << int(C.Units) << " " << C.Typed);
        Site.Units = C.Units;
        // The refill makes the rows follow the units of this case. The negative case, -17.64 to
        // -18, tells true rounding from adding a half and cutting off, which would give -17.
        frFillInspector(Insp.get(), Site);
        Enter("Left", C.Typed);
        EXPECT_EQ(A->Left, C.Pixels);
    }
}

TEST_F(DesignerInspector, MoreRowsThanAFixedTableHeldAreAllShown) {
    auto* V = new TManyProps();
    Page->Objects.push_back(V);
    V->Name = "Many1";
    V->Selected = 1;
    frFillInspector(Insp.get(), Site);
    // The 80 added rows come on top of the inherited ones. P179, the last added, lies well past
    // the 64th row.
    EXPECT_GT(Insp->RowCount(), 80);
    EXPECT_EQ(Shown("P179"), "179");
    EXPECT_EQ(Shown("P100"), "100");
}

TEST_F(DesignerInspector, TheObjectListNamesTheObjectsThenThePages) {
    AddMemo(1);
    AddMemo(2);
    TStringList Items;
    // The page names come from the count passed in: the report here has one page, and 2 still
    // lists "Page2".
    frListInspectorObjects(Page, 2, &Items);
    ASSERT_EQ(Items.GetCount(), 4);
    EXPECT_EQ(Items.Get(0), "Memo1");
    EXPECT_EQ(Items.Get(1), "Memo2");
    EXPECT_EQ(Items.Get(2), "Page1");
    EXPECT_EQ(Items.Get(3), "Page2");
}
