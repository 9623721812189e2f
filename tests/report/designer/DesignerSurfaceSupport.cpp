/*
 * Puts a one-page report in a real designer window and replaces the designer's entries and menu
 * runner with counters, so that tests can observe what the surface asks for. The mouse helpers
 * call the surface's handlers directly, without going through the display. The selection state
 * lives in globals shared with the designer, so SetUp resets it and Select keeps it consistent.
 */
#include "DesignerSurfaceSupport.h"

#include "report/designer/frDesignerEntries.h"

#include "report/engine/frBandView.h"
#include "report/engine/frObjectRegistry.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/Gdi.h"

void DesignerSurface::SetUp() {
    ReportGlobals::SetUp();
    Report = std::make_unique<TfrReport>(nullptr);
    Report->SetName("Report1");
    Report->Activate();
    auto* Pages = static_cast<TfrPages*>(Report->GetPages());
    Page = Pages->GetPage(Pages->Add());
    frInitDesigner();
    frDesignerEntries = TfrDesignerEntries();
    frDesignerEntries.EditText = [this](TfrDesignerForm*, TfrView*) {
        ++EditorsShown;
        return false;
    };
    frDesignerEntries.SelectionChanged = [this](TfrDesignerForm*) { ++SelectionChanges; };
    // Returning null means that no item was chosen, so a test never waits on an open menu.
    PreviousRunner = SetPopupMenuRunner([this](TPopupMenu*, TPoint) -> TMenuItem* {
        ++MenusOpened;
        return nullptr;
    });
    Form = new TfrDesignerForm(true);
    Form->Show();
    Form->SetCurrentPage(0);
    Surface = Form->Surface;
    Form->GridShow = false;
    Form->EditAfterInsert = false;
    // These globals outlive the form, so an earlier test's values could remain. They are cleared
    // after the page is made current, so that nothing left by opening the window survives either.
    SelectedCount = 0;
    AnchorObject = nullptr;
    SelectionBoundsValid = false;
    FrameRectangle = SavedRect = TRect{};
    ShowFrame = KeepInsertTool = UndoPending = false;
    frNewObjectDefaults = TfrNewObjectDefaults();
    Form->Show();
    Application->ProcessMessages();
}

void DesignerSurface::TearDown() {
    // The form goes while the report, its page and the counting entries still exist.
    delete Form;
    SetPopupMenuRunner(PreviousRunner);
    frDesignerEntries = TfrDesignerEntries();
    frDoneDesigner();
    Report.reset();
    if (SelectionRegion) DeleteObject(SelectionRegion);
    SelectionRegion = nullptr;
    ReportGlobals::TearDown();
}

TfrView* DesignerSurface::Add(Byte Kind, Integer X, Integer Y, Integer W, Integer H, const AnsiString& Name) {
    TfrView* V = CreateReportObject(Kind, "");
    V->SetBounds(X, Y, W, H);
    Page->Objects.push_back(V);
    // The object is already on the page when a name is generated for it.
    if (Name.empty())
        V->CreateUniqueName();
    else
        V->Name = Name;
    return V;
}

TfrView* DesignerSurface::AddBand(Byte Type, Integer X, Integer Y, Integer W, Integer H) {
    TfrView* V = Add(gtBand, X, Y, W, H);
    static_cast<TfrBandView*>(V)->SetBandType(Type);
    return V;
}

void DesignerSurface::Select(std::initializer_list<TfrView*> Views) {
    for (TfrView* V : Page->Objects)
        V->Selected = 0;
    SelectedCount = 0;
    // Each view should be listed once: a duplicate would raise SelectedCount above the number of
    // selected objects.
    for (TfrView* V : Views) {
        V->Selected = 1;
        ++SelectedCount;
    }
    Surface->ComputeSelectionBounds();
}

void DesignerSurface::Down(Integer X, Integer Y, TShiftState Shift, TMouseButton Button) {
    Surface->MouseDown(Button, Shift, X, Y);
}

void DesignerSurface::Move(Integer X, Integer Y, TShiftState Shift) {
    // A held button shows up in the shift state of a real move, so it is added here for callers.
    if (Surface->ButtonDown) Shift.Include(ssLeft);
    Surface->MouseMove(Shift, X, Y);
}

void DesignerSurface::Up(Integer X, Integer Y, TShiftState Shift) {
    Surface->MouseUp(mbLeft, Shift, X, Y);
}

void DesignerSurface::Drag(Integer X, Integer Y, std::initializer_list<TPoint> Path, TShiftState Shift) {
    // With an empty Path the button is released where it was pressed. For start (10, 10) and path
    // (20, 10), (30, 15), the release comes at (30, 15).
    Move(X, Y, Shift);
    Down(X, Y, Shift);
    TPoint Last{X, Y};
    for (const TPoint& P : Path) {
        Move(P.X, P.Y, Shift);
        Last = P;
    }
    Up(Last.X, Last.Y, Shift);
}

TColor DesignerSurface::Pixel(Integer X, Integer Y) {
    return Surface->GetCanvas()->GetPixel(X, Y);
}
