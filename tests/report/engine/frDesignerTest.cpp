// The designer interface: designing without a designer, the help file
// around the designer, and a prepared page edited in a test designer
// (kept on No, replaced on Yes, the template unchanged in every case, also
// when the designer raises).
#include "report/engine/frDesigner.h"

#include "ReportGlobalsSupport.h"
#include "report/engine/ReportStream.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frMemoView.h"
#include "report/engine/frPage.h"
#include "report/engine/frPreparedPages.h"
#include "report/engine/frReport.h"
#include "report/engine/frReportFile.h"
#include "report/engine/frView.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// What the test designer does while it is "shown".
std::function<Integer(class TTestDesigner*)> DesignerBody;
std::vector<bool> Instances; // the first-instance flag of each designer made

class TTestDesigner : public TfrReportDesigner {
public:
    using TfrReportDesigner::TfrReportDesigner;
    Integer ShowModal() override { return DesignerBody ? DesignerBody(this) : mrOk; }
    bool GetModified() override { return Modified; }
    void SetModified(bool Value) override { Modified = Value; }
    void BeforeChange() override {}
    void AfterChange() override {}
    void RedrawPage() override {}
    void SelectObject(const AnsiString&) override {}
    AnsiString InsertDBField() override { return ""; }
    AnsiString InsertExpression() override { return ""; }
    bool Modified = false;
};

TfrReportDesigner* MakeTestDesigner(bool FirstInstance) {
    Instances.push_back(FirstInstance);
    return new TTestDesigner(FirstInstance);
}

std::vector<Byte> TemplateBytes(TfrReport& R) {
    TMemoryStream S;
    R.SaveToStream(&S);
    const Byte* P = static_cast<const Byte*>(S.GetMemory());
    return std::vector<Byte>(P, P + S.GetSize() - 8); // without the change date
}

class Designer : public ReportGlobals {
protected:
    void SetUp() override {
        ReportGlobals::SetUp();
        Report.SetName("Report1");
        auto* Pages = static_cast<TfrPages*>(Report.GetPages());
        TfrPage* P = Pages->GetPage(Pages->Add());
        TfrView* M = CreateReportObject(gtMemo, "");
        M->Name = "Template";
        P->Objects.push_back(M);
        // One prepared page: a design page the prepared pages own.
        Prepared = std::make_unique<TfrPage>(9, 0, 0, 0, -1);
        TfrView* Shown = CreateReportObject(gtMemo, "");
        Shown->Name = "Printed";
        Prepared->Objects.push_back(Shown);
        frPreparedPageHooks.Count = [](TfrReport*) { return 1; };
        frPreparedPageHooks.Unpack = [this](TfrReport*, Integer) { return Prepared.get(); };
        frPreparedPageHooks.Pack = [this](TfrReport*, Integer Index) { Packed.push_back(Index); };
        Previous = SetDialogResponder([this](const TDialogRequest& R, TDialogAnswer& A) {
            Asked.push_back(R.Title + "|" + R.Text);
            A = TDialogAnswer(Answer);
            return true;
        });
    }
    void TearDown() override {
        SetDialogResponder(Previous);
        frPreparedPageHooks = {};
        frDesignerClass = nullptr;
        DesignerBody = nullptr;
        Instances.clear();
        ReportGlobals::TearDown();
    }
    TfrReport Report;
    std::unique_ptr<TfrPage> Prepared;
    std::vector<Integer> Packed;
    std::vector<AnsiString> Asked;
    int Answer = IDNO;
    TDialogResponder Previous;
};

TEST_F(Designer, WithoutADesignerClassNothingOpens) {
    TfrReport Empty;
    EXPECT_EQ(Empty.DesignReport(), mrCancel);
    EXPECT_EQ(Empty.GetPages()->GetCount(), 1) << "a report without pages gets one";
    const auto Before = TemplateBytes(Report);
    Report.EditPreparedReport(0);
    EXPECT_EQ(TemplateBytes(Report), Before);
    EXPECT_TRUE(Packed.empty());
    EXPECT_TRUE(Asked.empty());
}

// Both ways into the designer make the library's help file the
// application's while the designer is open, and put the previous one back.
TEST_F(Designer, EveryDesignerIsShownWithTheHelpFileOfTheLibrary) {
    frDesignerClass = MakeTestDesigner;
    const struct {
        const char* Name;
        std::function<void()> Open;
        bool FirstInstance;
    } Cases[] = {
        {"DesignReport", [&] { EXPECT_EQ(Report.DesignReport(), mrOk); }, true},
        {"EditPreparedReport", [&] { Report.EditPreparedReport(0); }, false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Instances.clear();
        Application->SetHelpFile("program.hlp");
        AnsiString HelpInside;
        TObject* OpenInside = nullptr;
        DesignerBody = [&](TTestDesigner* D) {
            HelpInside = Application->GetHelpFile();
            OpenInside = frDesigner;
            return D->FirstInstance ? mrOk : mrAbort;
        };
        C.Open();
        EXPECT_EQ(HelpInside, "DEvuvi.hlp");
        EXPECT_NE(OpenInside, nullptr);
        EXPECT_EQ(frDesigner, nullptr);
        EXPECT_EQ(Application->GetHelpFile(), "program.hlp");
        EXPECT_EQ(Instances, std::vector<bool>{C.FirstInstance});
    }
    Application->SetHelpFile("");
}

// A window that lets the activation go may put back a help file of its own
// (a preview puts back the one it found): the designer's activation takes
// the library's again.
TEST_F(Designer, ADesignerWindowTakesTheLibrarysHelpFileWhenActivated) {
    TTestDesigner D(false);
    D.Show();
    Application->SetHelpFile("");
    D.Perform(WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
    EXPECT_EQ(Application->GetHelpFile(), "");
    D.Perform(WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0);
    EXPECT_EQ(Application->GetHelpFile(), "DEvuvi.hlp");
    D.Hide();
    Application->SetHelpFile("");
}

// A prepared page opened in the designer: only a modified page asks, Yes
// packs it back; the template comes back in every case.
TEST_F(Designer, EditingAPreparedPage) {
    frDesignerClass = MakeTestDesigner;
    struct TCase {
        const char* Name;
        bool Modify;
        int Answer;
        bool Raise;
        size_t Asks, Packs;
    } Cases[] = {
        {"unchanged", false, IDYES, false, 0, 0},
        {"changed, No", true, IDNO, false, 1, 0},
        {"changed, Yes", true, IDYES, false, 1, 1},
        {"the designer raises", true, IDYES, true, 0, 0},
    };
    const auto Before = TemplateBytes(Report);
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Asked.clear();
        Packed.clear();
        Answer = C.Answer;
        std::vector<AnsiString> SeenObjects;
        DesignerBody = [&](TTestDesigner* D) {
            EXPECT_FALSE(D->FirstInstance);
            EXPECT_EQ(D->Page, Prepared.get());
            // The prepared page is the report's only design page meanwhile.
            EXPECT_EQ(Report.GetPages()->GetCount(), 1);
            if (TfrView* V = Report.FindObject("Printed")) SeenObjects.push_back(V->Name);
            D->SetModified(C.Modify);
            if (C.Raise) throw Exception("The designer failed");
            return mrOk;
        };
        if (C.Raise)
            EXPECT_THROW(Report.EditPreparedReport(0), Exception);
        else
            Report.EditPreparedReport(0);
        EXPECT_EQ(SeenObjects, std::vector<AnsiString>{"Printed"});
        EXPECT_EQ(Asked.size(), C.Asks);
        if (C.Asks) {
            EXPECT_EQ(Asked[0], "Confirm|Save changes?");
        }
        EXPECT_EQ(Packed.size(), C.Packs);
        EXPECT_EQ(TemplateBytes(Report), Before);
        EXPECT_NE(Report.FindObject("Template"), nullptr);
        EXPECT_EQ(Prepared->Objects.size(), 1u) << "the prepared page stays the prepared pages'";
        EXPECT_EQ(frDesigner, nullptr);
    }
}

// The hour-glass while the page is unpacked, the normal cursor in the
// designer and after a page that fails to unpack, the template back.
TEST_F(Designer, TheCursorAndAPageThatFailsToUnpack) {
    frDesignerClass = MakeTestDesigner;
    const auto Before = TemplateBytes(Report);
    TCursor WhileUnpacking = crDefault, InDesigner = crHourGlass;
    frPreparedPageHooks.Unpack = [&](TfrReport*, Integer) {
        WhileUnpacking = Screen->GetCursor();
        return Prepared.get();
    };
    DesignerBody = [&](TTestDesigner*) {
        InDesigner = Screen->GetCursor();
        return mrOk;
    };
    Report.EditPreparedReport(0);
    EXPECT_EQ(WhileUnpacking, crHourGlass);
    EXPECT_EQ(InDesigner, crDefault);

    frPreparedPageHooks.Unpack = [](TfrReport*, Integer) -> TfrPage* {
        throw Exception("The page is damaged");
    };
    EXPECT_THROW(Report.EditPreparedReport(0), Exception);
    EXPECT_EQ(Screen->GetCursor(), crDefault);
    EXPECT_EQ(TemplateBytes(Report), Before);
    EXPECT_EQ(frDesigner, nullptr);
}

TEST_F(Designer, TheBaseObjectEditorAnswersOkWithoutShowing) {
    TfrObjEditorForm Editor(nullptr);
    EXPECT_EQ(Editor.ShowEditor(nullptr), mrOk);
    EXPECT_FALSE(Editor.GetVisible());
}

// A designer of the template open while a prepared page is edited: a second
// designer opens and the first gets its page back afterwards.
TEST_F(Designer, TheTemplatesDesignerComesBackAfterAPreparedPage) {
    frDesignerClass = MakeTestDesigner;
    TfrPage* PageAfter = nullptr;
    DesignerBody = [&](TTestDesigner* D) {
        if (D->FirstInstance) {
            D->Page = static_cast<TfrPage*>(Report.GetPages()->GetPage(0));
            Report.EditPreparedReport(0);
            EXPECT_EQ(frDesigner, D);
            PageAfter = D->Page;
        }
        return mrOk;
    };
    Report.DesignReport();
    EXPECT_EQ(Instances, (std::vector<bool>{true, false}));
    ASSERT_NE(PageAfter, nullptr);
    EXPECT_EQ(PageAfter, Report.GetPages()->GetPage(0));
}

// Nothing else holding the hooks, a report's own prepared pages give the
// designer their page and take the edited one back.
TEST_F(Designer, TheReportsOwnPreparedPagesAreEdited) {
    frPreparedPageHooks = {};
    TfrReport Own;
    ASSERT_TRUE(static_cast<bool>(frPreparedPageHooks.Unpack)) << "the prepared pages set the hooks";
    auto* Pages = static_cast<TfrPages*>(Own.GetPages());
    TfrPage* Design = Pages->GetPage(Pages->Add());
    Own.EMFPages->Add(Design);
    TfrMemoView Memo;
    Memo.Name = "Printed";
    Memo.SetBounds(40, 40, 300, 30);
    Memo.StreamMode = 1;
    Memo.ExpandedMemo->SetText("As printed");
    Memo.Memo->Assign(Memo.ExpandedMemo);
    TMemoryStream* S = Own.EMFPages->GetPageInfo(0).Stream.get();
    S->Seek(Int64(0), soEnd);
    WriteStreamByte(S, gtMemo);
    Memo.SaveToStream(S);
    const auto Before = TemplateBytes(Own);
    frDesignerClass = MakeTestDesigner;
    std::vector<AnsiString> Seen;
    DesignerBody = [&](TTestDesigner* D) {
        for (TfrView* V : D->Page->Objects)
            Seen.push_back(V->Name + "=" + V->Memo->Get(0));
        D->Page->Objects.at(0)->Memo->SetText("Edited");
        D->Modified = true;
        return mrOk;
    };
    Answer = IDYES;
    Own.EditPreparedReport(0);
    EXPECT_EQ((std::vector<AnsiString>{"Printed=As printed"}), Seen);
    Own.EMFPages->UnpackPage(0);
    TfrPage* Again = Own.EMFPages->GetPageInfo(0).Page.get();
    ASSERT_EQ(1u, Again->Objects.size());
    EXPECT_EQ("Edited", Again->Objects[0]->Memo->Get(0)) << "packed back";
    EXPECT_EQ(Before, TemplateBytes(Own));
}

} // namespace
