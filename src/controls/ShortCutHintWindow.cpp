/*
 * Paints a one-line hint as a gradient box with a rounded outline. The colour setters only store
 * and invalidate, so a change shows at the next Paint, which works from back to front: gradient,
 * text, outline. CreateParams takes the system frame away before the window exists, and Resize
 * keeps a minimum width, measured with the same font that Paint uses.
 */
#include "controls/ShortCutHintWindow.h"

#include "controls/GlowButtonDrawing.h"
#include "platform/os/Kernel.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"

namespace {

constexpr DWORD DropShadow = 0x20000;

} // namespace

TShortCutHintWindow::TShortCutHintWindow(TComponent* AOwner) : THintWindow(AOwner) {}

void TShortCutHintWindow::Published(TPublisher& P) {
    P.Prop("Color", &TShortCutHintWindow::GetColor, &TShortCutHintWindow::SetColor).Type(ColorTypeInfo());
    P.Prop("ColorTo", &TShortCutHintWindow::GetColorTo, &TShortCutHintWindow::SetColorTo)
        .Type(ColorTypeInfo());
}

void TShortCutHintWindow::SetColor(TColor Value) {
    FColor = Value;
    Invalidate();
}

void TShortCutHintWindow::SetColorTo(TColor Value) {
    FColorTo = Value;
    Invalidate();
}

void TShortCutHintWindow::CreateParams(TCreateParams& Params) {
    THintWindow::CreateParams(Params);
    Params.Style &= ~WS_BORDER;
    OSVERSIONINFOA Info{};
    Info.dwOSVersionInfoSize = sizeof Info;
    // True from version 5.1 on: 5.0 fails the minor test, while 6.0 passes on the major number
    // alone.
    if (GetVersionExA(&Info) && Info.dwPlatformId == VER_PLATFORM_WIN32_NT &&
        (Info.dwMajorVersion > 5 || (Info.dwMajorVersion == 5 && Info.dwMinorVersion > 0)) &&
        (Params.WindowClass.style & DropShadow))
        Params.WindowClass.style &= ~DropShadow;
}

void TShortCutHintWindow::Paint() {
    TCanvas* C = GetCanvas();
    TRect R = GetClientRect();
    DrawGradient(C, FColor, FColorTo, false, R, 16);
    // Without a clear brush RoundRect would fill its inside over the gradient and the text.
    C->GetBrush()->SetStyle(bsClear);
    C->GetFont()->Assign(GetFont());
    AnsiString Text = GetCaption();
    TRect TR = R;
    DrawTextA(C->GetHandle(), Text.c_str(), static_cast<int>(Text.size()), &TR,
              DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    C->GetPen()->SetColor(clGray);
    C->RoundRect(R.Left, R.Top, R.Right, R.Bottom, 3, 3);
}

void TShortCutHintWindow::Resize() {
    THintWindow::Resize();
    GetCanvas()->GetFont()->Assign(GetFont());
    Integer Wide = GetCanvas()->TextWidth("O") + 8;
    if (GetWidth() < Wide) SetWidth(Wide);
}

void TShortCutHintWindow::WMEraseBkgnd(TMessage& M) {
    // A nonzero result tells Windows that the background is done; Paint covers the whole client
    // area anyway.
    M.Result = 1;
}
