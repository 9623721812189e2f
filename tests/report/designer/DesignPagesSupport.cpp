/*
 * Gives each test a fresh report with two pages and puts the shared report globals back
 * afterwards. SetUp hands the page list to the report and activates it before adding the pages.
 * The Add helpers append to a page's Objects, and Names and IDs read that same list back in its
 * order, so a test can check ordering by comparing one string.
 */
#include "DesignPagesSupport.h"

#include "report/engine/frBandView.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frView.h"

void DesignPages::SetUp() {
    ReportGlobals::SetUp();
    Report = std::make_unique<TfrReport>();
    Pages = new TfrPages(Report.get());
    Report->SetPages(Pages);
    Report->Activate();
    DocMode = 0;
    Pages->Add();
    Pages->Add();
}

// The report is destroyed while the base fixture's globals still stand, and the hooks are nulled
// so that none set by one test is called in the next.
void DesignPages::TearDown() {
    Report.reset();
    frVersion = 25;
    frFindReportObject = nullptr;
    frFindReportPage = nullptr;
    frPlacementOf = nullptr;
    frBeforePrint = nullptr;
    ReportAssignValue = nullptr;
    ReportGlobals::TearDown();
}

TfrView* DesignPages::Add(TfrPage* P, const char* Name, Integer X, Integer Y, Integer W, Integer H) {
    TfrView* V = CreateReportObject(gtMemo, "");
    V->Name = Name;
    V->SetBounds(X, Y, W, H);
    P->Objects.push_back(V);
    return V;
}

TfrBandView* DesignPages::AddBand(TfrPage* P, const char* Name, Byte Type, Integer Y, Integer H) {
    auto* B = dynamic_cast<TfrBandView*>(CreateReportObject(gtBand, ""));
    B->Name = Name;
    B->SetBandType(Type);
    B->SetBounds(0, Y, 700, H);
    P->Objects.push_back(B);
    return B;
}

std::string DesignPages::Names(const TfrPage* P) {
    std::string S;
    for (TfrView* V : P->Objects)
        S += V->Name;
    return S;
}

std::vector<Integer> DesignPages::IDs(const TfrPage* P) {
    std::vector<Integer> Result;
    for (TfrView* V : P->Objects)
        Result.push_back(V->ID);
    return Result;
}

void DesignPages::Select(TfrPage* P, const std::string& Which) {
    // Matching is by substring: "AC" selects A and C and deselects B.
    for (TfrView* V : P->Objects)
        V->Selected = Which.find(V->Name) != std::string::npos;
}
