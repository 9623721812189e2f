/*
 * Shows a live control as a report object by having it paint into a bitmap, which is then drawn on
 * the designer's canvas. Draw sizes the control and calls PaintDesign, which borrows the dialog
 * form as parent when there is none; PlaceControl later moves the same control to its real form
 * and position.
 */
#include "report/engine/frControl.h"

#include "report/engine/frDesigner.h"
#include "report/engine/frGlobals.h"

#include "platform/rtl/StrUtils.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/WindowDefs.h"

#include <memory>

TfrControl::TfrControl() {
    Kind = gtAddIn;
    FillColor = clBtnFaceColor;
    FrameTyp = 0;
}

void TfrControl::SetPropValue(const AnsiString& AName, const Variant& Value) {
    inherited::SetPropValue(AName, Value);
    // The base takes the value first; the name is compared in any case, and an object without a
    // control just skips this step.
    if (UpperCase(AName) == "VISIBLE" && Control) Control->SetVisible(Value.AsBoolean());
}

void TfrControl::DefineProperties() {
    ClearProperties();
    AddProperty("Name", frdtString | frdtOneObject);
    for (const char* P : {"Left", "Top", "Width", "Height"})
        AddProperty(P, frdtSize);
    AddProperty("Visible", frdtBoolean);
    AddProperty("Restrictions", frdtHasEditor, frHookedEditor(&TfrEditorHooks::Restrictions));
}

void TfrControl::Draw(TCanvas* ACanvas) {
    BeginDraw(ACanvas);
    if (Control) Control->SetBounds(Control->GetLeft(), Control->GetTop(), Width, Height);
    CalcGaps();
    PaintDesign();
    RestoreCoord();
}

void TfrControl::PaintDesign() {
    if (!Control || !Canvas) return;
    auto Image = std::make_unique<TBitmap>();
    Image->SetSize(Width + 1, Height + 1);
    TCanvas* C = Image->GetCanvas();
    C->GetBrush()->SetColor(TColor(clBtnFaceColor));
    C->FillRect(TRect{0, 0, Width + 1, Height + 1});
    TForm* Host = TfrGlobals::Instance() ? TfrGlobals::Instance()->DialogForm : nullptr;
    // A windowed control needs a parent before it can have a window to paint from. An existing
    // parent is left alone.
    if (Host && !Control->GetParent()) {
        Control->SetParent(Host);
        if (!Host->GetVisible()) Host->Show();
    }
    // At (0, 0) the control matches the bitmap's origin; PlaceControl sets the real position
    // again.
    Control->SetBounds(0, 0, Width, Height);
    HDC DC = C->GetHandle();
    // A windowed control prints its frame and client area into the given DC. One without a window
    // gets the erase and paint messages with that DC instead.
    if (auto* Windowed = dynamic_cast<TWinControl*>(Control)) {
        Windowed->Perform(WM_PRINT, WPARAM(DC), PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND);
    } else {
        Control->Perform(WM_ERASEBKGND, WPARAM(DC), 0);
        Control->Perform(WM_PAINT, WPARAM(DC), 0);
    }
    Canvas->Draw(Left, Top, Image.get());
}

void TfrControl::PlaceControl(TWinControl* Form) {
    if (!Control) return;
    Control->SetParent(Form);
    Control->SetBounds(Left, Top, Width, Height);
}

void TfrControl::DefinePopupMenu(TPopupMenu*) {}
