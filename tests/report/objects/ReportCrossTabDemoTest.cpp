// The demonstration's cross-tab report, prepared and shown headless.
#include "report-demo/ReportCrossTabDemo.h"

#include "report/engine/ReportGlobalsSupport.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frPage.h"
#include "report/engine/frPreparedPages.h"
#include "report/engine/frPreview.h"
#include "report/engine/frReport.h"
#include "report/engine/frView.h"

#include "platform/rtl/Conversions.h"

#include "platform/rtl/StringList.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Backend.h"
#include "platform/win/Windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

// The demo's report leaves the library's hooks pointing at it: they go with
// it, as the build fixture clears them.
class CrossTabDemo : public ReportGlobals {
protected:
    void TearDown() override {
        DocMode = 0;
        CurView = nullptr;
        CurPage = nullptr;
        CurBand = nullptr;
        CurReport = nullptr;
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
};

std::vector<AnsiString> Texts(TfrReport* Report, const AnsiString& Prefix) {
    std::vector<AnsiString> Out;
    TfrEMFPages* E = Report->EMFPages;
    for (Integer I = 0; I < E->GetCount(); ++I) {
        E->UnpackPage(I);
        for (TfrView* V : E->GetPageInfo(I).Page->Objects)
            if (V->Name.starts_with(Prefix)) Out.push_back(V->Memo->GetText());
        CurPage = nullptr;
    }
    return Out;
}

TEST_F(CrossTabDemo, PreparesRegionsProductsAndQuarters) {
    TReportCrossTabDemo Demo(false);
    ASSERT_TRUE(Demo.Prepared) << Demo.Report->ErrorText;
    std::vector<AnsiString> Heads = Texts(Demo.Report, "CrossMemo0Cross1");
    // Three regions, each with its products and a total, then the grand total.
    std::vector<AnsiString> Want;
    for (const char* Region : {"North", "South", "West"}) {
        Want.push_back(AnsiString(Region) + "\r\n");
        Want.insert(Want.end(), 2, "");
        Want.push_back("Total\r\n");
    }
    Want.push_back("Grand total\r\n");
    EXPECT_EQ(Heads, Want);
    std::vector<AnsiString> Quarters = Texts(Demo.Report, "CrossMemo_1Cross1");
    EXPECT_EQ(Quarters, (std::vector<AnsiString>{"1\r\n", "2\r\n", "3\r\n", "4\r\n", "Grand total\r\n"}));
    // The last sum printed is the whole table's.
    double Sum = 0;
    for (Integer N = 0; N < 72; ++N)
        Sum += 10 + (N * 37) % 90;
    std::vector<AnsiString> Sums = Texts(Demo.Report, "CrossMemo@0Cross1");
    ASSERT_FALSE(Sums.empty());
    EXPECT_EQ(Sums.back(), FloatToStr(Sum) + "\r\n");
    std::vector<AnsiString> Largest = Texts(Demo.Report, "CrossMemo@1Cross1");
    ASSERT_FALSE(Largest.empty());
    // Sales on one cell add up; the largest is over the cells.
    double Max = 0;
    for (Integer N = 0; N < 72; N += 2)
        Max = std::max(Max, double(10 + (N * 37) % 90 + 10 + ((N + 1) * 37) % 90));
    EXPECT_EQ(Largest.back(), FloatToStr(Max) + "\r\n");
}

TEST_F(CrossTabDemo, ShowsInAPreviewWindow) {
    TReportCrossTabDemo Demo(true);
    ASSERT_NE(Demo.Window, nullptr);
    // KELDRO_CROSSTAB_PNG names a file for looking at the window.
    // Painted: the grand total column's grey fill and the table's black lines.
    UpdateWindow(Demo.Window->GetHandle());
    Application->ProcessMessages();
    std::vector<std::uint32_t> Pixels;
    int W = 0, H = 0;
    ASSERT_TRUE(ReadWindowPixels(Demo.Window->GetHandle(), Pixels, W, H));
    auto Count = [&](std::uint32_t Rgb) {
        return std::count_if(Pixels.begin(), Pixels.end(),
                             [&](std::uint32_t P) { return (P & 0xFFFFFF) == Rgb; });
    };
    EXPECT_GT(Count(0xC0C0C0), 500);
    EXPECT_GT(Count(0x000000), 500);
    if (const char* Path = std::getenv("KELDRO_CROSSTAB_PNG")) {
        EXPECT_TRUE(SaveWindowPng(Demo.Window->GetHandle(), Path));
    }
}

} // namespace
