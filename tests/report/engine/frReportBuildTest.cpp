// The report's build run: its passes reach the build through the report's
// own operation, so a descendant report can build its own way.
#include "ReportBuildSupport.h"

#include "report/engine/frBandEngine.h"
#include "report/engine/frPreparedPages.h"

#include "platform/rtl/Conversions.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records every build run it is asked for, and may leave the inherited
// build out.
class TPassRecordingReport : public TfrReport {
public:
    using TfrReport::TfrReport;
    std::vector<bool> FinalPasses;    // FinalPass at each run
    std::vector<Integer> PagesBefore; // prepared pages when each run began
    bool SkipInherited = false;
    void DoBuildReport() override {
        FinalPasses.push_back(FinalPass);
        PagesBefore.push_back(EMFPages->GetCount());
        if (!SkipInherited) TfrReport::DoBuildReport();
    }
};

class ReportBuildRun : public ReportBuild {
protected:
    TfrReport* MakeReport(TComponent* AOwner) override { return new TPassRecordingReport(AOwner); }
    TPassRecordingReport* Recording() { return static_cast<TPassRecordingReport*>(Report); }
};

} // namespace

// Every pass, with the progress window or without, runs the descendant's
// build; the inherited build then prints as ever (a two-pass footer counts
// the final pages), and a descendant that leaves it out prepares nothing.
TEST_F(ReportBuildRun, EveryPassRunsTheDescendantsBuild) {
    AddBand(btMasterData, 40, 400, "Master", "5");
    AddMemo("M", 0, 40, 100, 18, "[LINE#]");
    TfrBandView* F = AddBand(btPageFooter, 700, 20, "Footer");
    F->Flags |= flBandOnFirstPage | flBandOnLastPage;
    AddMemo("F", 0, 700, 100, 18, "[PAGE#]/[TOTALPAGES]");
    const struct {
        bool TwoPass, Window, Skip;
        std::vector<bool> Passes;
    } Cases[] = {
        {false, false, false, {true}},      {true, false, false, {false, true}}, {false, true, false, {true}},
        {true, true, false, {false, true}}, {true, true, true, {false, true}},   {false, false, true, {true}},
    };
    Integer Pages = 0;
    for (const auto& C : Cases) {
        SCOPED_TRACE(std::to_string(C.TwoPass) + " window " + std::to_string(C.Window) + " skip " +
                     std::to_string(C.Skip));
        Report->TwoPass = C.TwoPass;
        Report->ShowProgress = C.Window;
        Recording()->SkipInherited = C.Skip;
        Recording()->FinalPasses.clear();
        Recording()->PagesBefore.clear();
        Prepare();
        EXPECT_EQ(Recording()->FinalPasses, C.Passes);
        // Each pass starts from no prepared pages: the first pass's go
        // before the final one.
        EXPECT_EQ(Recording()->PagesBefore, std::vector<Integer>(C.Passes.size(), 0));
        if (C.Skip) {
            EXPECT_EQ(PageCount(), 0);
            continue;
        }
        if (!Pages) Pages = PageCount();
        ASSERT_GE(Pages, 2);
        EXPECT_EQ(PageCount(), Pages);
        std::vector<AnsiString> Footers;
        for (Integer I = 1; I <= Pages; ++I)
            Footers.push_back(IntToStr(I) + "/" + (C.TwoPass ? IntToStr(Pages) : AnsiString("0")));
        EXPECT_EQ(TextsOf("F"), Footers);
        EXPECT_EQ(TextsOf("M").size(), 5u);
    }
}
