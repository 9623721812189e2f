// A designer for tests that counts its change brackets and otherwise stays
// still; what the insert commands hand out is the deriving test's.
#pragma once

#include "report/engine/frDesigner.h"

class TCountingDesigner : public TfrReportDesigner {
public:
    TCountingDesigner() : TfrReportDesigner(true) {}
    bool GetModified() override { return false; }
    void SetModified(bool) override {}
    void BeforeChange() override { ++Changes; }
    void AfterChange() override {}
    void RedrawPage() override {}
    void SelectObject(const AnsiString&) override {}
    Integer Changes = 0;
};
