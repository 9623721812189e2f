// A report of two design pages, active as the designer's report is, with
// helpers that place memo and band objects and read the page's list back as
// a string of one-letter names.
#pragma once

#include "report/engine/ReportGlobalsSupport.h"
#include "report/engine/frPage.h"
#include "report/engine/frReport.h"

#include <memory>
#include <string>
#include <vector>

class TfrBandView;

class DesignPages : public ReportGlobals {
protected:
    void SetUp() override;
    void TearDown() override;
    TfrPage* Page(Integer I) { return Pages->GetPage(I); }
    TfrView* Add(TfrPage* P, const char* Name, Integer X, Integer Y = 10, Integer W = 40, Integer H = 20);
    TfrBandView* AddBand(TfrPage* P, const char* Name, Byte Type, Integer Y, Integer H = 40);
    static std::string Names(const TfrPage* P);
    static std::vector<Integer> IDs(const TfrPage* P);
    static void Select(TfrPage* P, const std::string& Which);

    std::unique_ptr<TfrReport> Report;
    TfrPages* Pages = nullptr;
};
