// A report built in code for the band engine's and the prepared pages'
// tests: one design page on the virtual printer's A4, bands and memo objects
// placed by the test, data sets owned by the report's owner, and the
// prepared pages read back as rows of (page, object name, text, position).
#pragma once

#include "ReportGlobalsSupport.h"
#include "report/engine/frBandView.h"
#include "report/engine/frMemoView.h"
#include "report/engine/frPage.h"
#include "report/engine/frReport.h"

#include "platform/rtl/Component.h"

#include <memory>
#include <vector>

struct TPrinted {
    Integer Page;
    AnsiString Name;
    AnsiString Text; // the lines joined by "|"
    Integer Left, Top, Width, Height;
};

class ReportBuild : public ReportGlobals {
protected:
    void SetUp() override;
    void TearDown() override;
    // The report the fixture builds; a descendant report's tests make theirs.
    virtual TfrReport* MakeReport(TComponent* AOwner) { return new TfrReport(AOwner); }

    TfrBandView* AddBand(Byte Type, Integer Top, Integer Height, const AnsiString& Name,
                         const AnsiString& Source = AnsiString(), TfrPage* On = nullptr);
    TfrMemoView* AddMemo(const AnsiString& Name, Integer Left, Integer Top, Integer Width, Integer Height,
                         const AnsiString& Text, TfrPage* On = nullptr);
    TfrPage* AddPage();
    // Prepares without any window; fails the test on a build error.
    void Prepare();
    // Every printed object of every prepared page, in print order.
    std::vector<TPrinted> Printed();
    // The texts of the objects named Name, in print order.
    std::vector<AnsiString> TextsOf(const AnsiString& Name);
    std::vector<TPrinted> Named(const AnsiString& Name);
    Integer PageCount() const;

    std::unique_ptr<TComponent> Owner;
    TfrReport* Report = nullptr; // owned by Owner
    TfrPages* Pages = nullptr;
    TfrPage* Page = nullptr;
};
