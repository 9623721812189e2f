// What the bar-code and chart tests share: the report library brought up
// around each test, and a designer standing in for the real one, as the
// object editors see it through its interface.
#pragma once

#include "report/engine/frDesigner.h"
#include "report/engine/frGlobals.h"

#include <gtest/gtest.h>

#include <memory>

class AddInGlobals : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::unique_ptr<TfrGlobals> Globals;
};

// Counts BeforeChange and answers InsertExpression with Expression.
class TStandInDesigner : public TfrReportDesigner {
public:
    TStandInDesigner() : TfrReportDesigner(true) {}
    bool GetModified() override { return false; }
    void SetModified(bool) override {}
    void BeforeChange() override { ++Changes; }
    void AfterChange() override {}
    void RedrawPage() override {}
    void SelectObject(const AnsiString&) override {}
    AnsiString InsertDBField() override { return ""; }
    AnsiString InsertExpression() override { return Expression; }
    int Changes = 0;
    AnsiString Expression;
};

// AddInGlobals with a stand-in designer open.
class AddInEditor : public AddInGlobals {
protected:
    void SetUp() override;
    void TearDown() override;
    TStandInDesigner* Designer = nullptr;
};
