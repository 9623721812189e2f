/*
 * Builds a small report in code, runs it and reads the result back as plain rows that a test can
 * compare. SetUp makes an owner component, a report under it and one first design page; AddBand
 * and AddMemo then append objects to that page or to another one given. Prepare must run before
 * the reading calls, since Printed walks the prepared pages, not the design. Named filters
 * Printed, and TextsOf filters Named.
 */
#include "ReportBuildSupport.h"

#include "report/engine/frGlobals.h"
#include "report/engine/frPreparedPages.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Graphics.h"

void ReportBuild::SetUp() {
    ReportGlobals::SetUp();
    frVersion = 25;
    Owner = std::make_unique<TComponent>(nullptr);
    Report = MakeReport(Owner.get());
    Report->SetName("Report1");
    Pages = new TfrPages(Report);
    Report->SetPages(Pages);
    Report->Activate();
    Page = AddPage();
}

// The owner goes first, so the report dies while the library globals still exist. The global
// pointers and handlers are then cleared, so the next test finds none of this one's.
void ReportBuild::TearDown() {
    Owner.reset();
    DocMode = 0;
    frVersion = 25;
    CurView = nullptr;
    CurPage = nullptr;
    CurBand = nullptr;
    frFindReportObject = nullptr;
    frFindReportPage = nullptr;
    frBeforePrint = nullptr;
    frFormatReference = nullptr;
    ReportAssignValue = nullptr;
    frBuildValue = nullptr;
    frBuildProcedure = nullptr;
    AggregateHandler = nullptr;
    DefaultDataSet = nullptr;
    ReportGlobals::TearDown();
}

TfrPage* ReportBuild::AddPage() {
    TfrPage* P = Pages->GetPage(Pages->Add());
    P->Name = "Page" + IntToStr(Pages->GetCount());
    return P;
}

TfrBandView* ReportBuild::AddBand(Byte Type, Integer Top, Integer Height, const AnsiString& Name,
                                  const AnsiString& Source, TfrPage* On) {
    TfrPage* P = On ? On : Page;
    auto* B = new TfrBandView;
    B->SetBandType(Type);
    B->Name = Name;
    B->SetBounds(0, Top, 700, Height);
    B->DisplayFormatText = Source;
    B->ObjectPage = P;
    P->Objects.push_back(B);
    return B;
}

TfrMemoView* ReportBuild::AddMemo(const AnsiString& Name, Integer Left, Integer Top, Integer Width,
                                  Integer Height, const AnsiString& Text, TfrPage* On) {
    TfrPage* P = On ? On : Page;
    auto* M = new TfrMemoView;
    M->Name = Name;
    M->SetBounds(Left, Top, Width, Height);
    M->Memo->SetText(Text);
    M->Flags = 0;
    M->ObjectPage = P;
    P->Objects.push_back(M);
    return M;
}

// Pointers got from AddPage, AddBand or AddMemo before this call must not be used after it; only
// Page is fetched again.
void ReportBuild::Prepare() {
    const bool Ok = Report->PrepareReportPages();
    // The build reloads the design from its saved template: the pages and
    // their objects are new ones.
    if (Pages->GetCount() > 0) Page = Pages->GetPage(0);
    // A false result passes when no page was produced, so an empty report is no failure by itself;
    // the error text must be empty either way.
    ASSERT_TRUE(Ok || Report->EMFPages->GetCount() == 0) << Report->ErrorText;
    ASSERT_TRUE(Report->ErrorText.empty()) << Report->ErrorText;
}

Integer ReportBuild::PageCount() const {
    return Report->EMFPages->GetCount();
}

std::vector<TPrinted> ReportBuild::Printed() {
    std::vector<TPrinted> Rows;
    TfrEMFPages* E = Report->EMFPages;
    for (Integer I = 0; I < E->GetCount(); ++I) {
        // A page's objects are read only after it is unpacked.
        E->UnpackPage(I);
        for (TfrView* V : E->GetPageInfo(I).Page->Objects) {
            AnsiString Text;
            // Lines "a" and "b" give "a|b"; the first line gets no bar before it.
            for (Integer L = 0; L < V->Memo->GetCount(); ++L)
                Text += (L ? "|" : "") + V->Memo->Get(L);
            Rows.push_back({I, V->Name, Text, V->Left, V->Top, V->Width, V->Height});
        }
    }
    CurPage = nullptr;
    return Rows;
}

std::vector<TPrinted> ReportBuild::Named(const AnsiString& Name) {
    std::vector<TPrinted> Rows;
    for (const TPrinted& R : Printed())
        if (R.Name == Name) Rows.push_back(R);
    return Rows;
}

std::vector<AnsiString> ReportBuild::TextsOf(const AnsiString& Name) {
    std::vector<AnsiString> Texts;
    for (const TPrinted& R : Named(Name))
        Texts.push_back(R.Text);
    return Texts;
}
