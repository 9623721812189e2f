/*
 * Brings the report library's globals up before each test and down after it; the editor fixture
 * wraps a designer around that, unhooking frDesigner before freeing the object.
 */
#include "BarcodeChartSupport.h"

#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"

void AddInGlobals::SetUp() {
    InitApplication();
    Globals = std::make_unique<TfrGlobals>();
    frVersion = 25;
    DocMode = 0;
}

void AddInGlobals::TearDown() {
    CurView = nullptr;
    Globals.reset();
}

void AddInEditor::SetUp() {
    AddInGlobals::SetUp();
    Designer = new TStandInDesigner;
    frDesigner = Designer;
}

void AddInEditor::TearDown() {
    SetDialogResponder(nullptr);
    frDesigner = nullptr;
    Designer->Free();
    AddInGlobals::TearDown();
}
