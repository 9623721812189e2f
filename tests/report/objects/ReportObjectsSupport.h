// The add-in objects' fixture: the report library and the add-in units up
// and down around each test, as the program's start-up and shut-down bring
// them, and the helpers every object's tests use.
#pragma once

#include "report/engine/CountingDesignerSupport.h"
#include "report/engine/ReportGlobalsSupport.h"
#include "report/engine/frDesigner.h"
#include "report/engine/frView.h"

#include "platform/vcl/Graphics.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class ReportObjects : public ReportGlobals {
protected:
    void SetUp() override;
    void TearDown() override;

public:
    // Object's record as the report file writes it (format 25, design mode).
    static std::vector<Byte> Record(TfrView* View, Byte Mode = 0);
    // Reads a record into View at format Version; exceptions pass through.
    static void Load(TfrView* View, const std::vector<Byte>& Bytes, Integer Version = 25, Byte Mode = 0);
    // A white bitmap to draw on.
    static std::unique_ptr<TBitmap> Sheet(Integer Width, Integer Height);

private:
    Integer SavedDocMode = 0;
    Integer SavedVersion = 0;
};

// The designer as the objects' editors see it: it counts change brackets and
// hands out one field and the expression a test sets; open while it lives.
class TStandInDesigner : public TCountingDesigner {
public:
    TStandInDesigner();
    ~TStandInDesigner() override;
    AnsiString InsertDBField() override { return "[Field]"; }
    AnsiString InsertExpression() override { return Expression; }
    AnsiString Expression = "[Expr]";
};

// ReportObjects with a stand-in designer open around each test.
class ReportObjectEditor : public ReportObjects {
protected:
    void SetUp() override;
    void TearDown() override;
    std::unique_ptr<TStandInDesigner> Designer;
};
