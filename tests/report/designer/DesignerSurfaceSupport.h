// A designer window on one report page for the surface's tests: the report
// library and the designer unit up, the window shown on the report's page
// with grid display and editing after insertion off, the shared selection
// state cleared, the editors, the context menu and the dialogs' entries
// counted; helpers put objects on the page and drive the surface's mouse
// handlers in surface pixels.
#pragma once

#include "report/engine/ReportGlobalsSupport.h"

#include "report/designer/frDesign.h"
#include "report/designer/frDesignerPage.h"

#include "report/engine/frPage.h"
#include "report/engine/frReport.h"

#include "platform/vcl/Controls.h"
#include "platform/vcl/Menus.h"

#include <memory>

class DesignerSurface : public ReportGlobals {
protected:
    void SetUp() override;
    void TearDown() override;

    TfrView* Add(Byte Kind, Integer X, Integer Y, Integer W, Integer H, const AnsiString& Name = "");
    TfrView* AddBand(Byte Type, Integer X, Integer Y, Integer W, Integer H);
    void Select(std::initializer_list<TfrView*> Views);

    void Down(Integer X, Integer Y, TShiftState Shift = {}, TMouseButton Button = mbLeft);
    void Move(Integer X, Integer Y, TShiftState Shift = {});
    void Up(Integer X, Integer Y, TShiftState Shift = {});
    // A hover to (X, Y), then down, moves through Path and up at its end.
    void Drag(Integer X, Integer Y, std::initializer_list<TPoint> Path, TShiftState Shift = {});
    TColor Pixel(Integer X, Integer Y);

    // Undo steps the surface recorded so far.
    Integer UndoSteps() const { return Integer(Form->SurfaceUndoLog.size()); }

    std::unique_ptr<TfrReport> Report;
    Integer EditorsShown = 0, MenusOpened = 0, SelectionChanges = 0;
    TfrPage* Page = nullptr;
    TfrDesignerForm* Form = nullptr;
    TfrDesignerPage* Surface = nullptr;

private:
    TPopupMenuRunner PreviousRunner;
};
