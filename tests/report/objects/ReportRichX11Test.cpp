// The rich-text part of the report demonstration on a real display (for
// example under xvfb-run); skipped without one, and without the XTest
// extension. The keyboard types a word into the editor, selects it, and the
// pointer presses Bold, Center align and OK; the object's RTF then carries
// both, and the preview shows the word on its page, read back from the X
// server.
#include "report-demo/ReportRichDemo.h"
#include "report/engine/frPage.h"
#include "report/engine/frPreparedPages.h"
#include "report/engine/frPreview.h"
#include "report/engine/frReport.h"
#include "report/engine/frSpeedButton.h"
#include "report/objects/frRichForm.h"
#include "report/objects/frRichView.h"

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
// The display's headers define names like KeyPress: they come last.
#include "../../platform/vcl/VclDemoX11Support.h"

#include <gtest/gtest.h>

namespace {

#ifdef KELDRO_HAVE_XTEST
bool TypeChord(HWND Wnd, KeySym Modifier, KeySym Key) {
    Display* D = XOpenDisplay(std::getenv("DISPLAY"));
    if (!D) return false;
    XSetInputFocus(D, GetNativeWindowHandle(Wnd), RevertToParent, CurrentTime);
    const KeyCode M = XKeysymToKeycode(D, Modifier), K = XKeysymToKeycode(D, Key);
    XTestFakeKeyEvent(D, M, True, CurrentTime);
    XTestFakeKeyEvent(D, K, True, CurrentTime);
    XTestFakeKeyEvent(D, K, False, CurrentTime);
    XTestFakeKeyEvent(D, M, False, CurrentTime);
    XSync(D, False);
    XCloseDisplay(D);
    return true;
}

// The editor runs modally: a timer, which its loop runs, drives it one step
// at a time, each once the last one has shown its effect.
int Step = 0, Ticks = 0;
bool Click(TfrSpeedButton* B) {
    TfrRichForm* F = frRichForm();
    // A point of the top-level window's client area.
    return ClickOnDisplay(F->GetHandle(), F->ToolBar->GetLeft() + B->GetLeft() + B->GetWidth() / 2,
                          F->ToolBar->GetTop() + B->GetTop() + B->GetHeight() / 2, 1);
}
void DriveEditor(HWND, UINT, UINT_PTR Id, DWORD) {
    TfrRichForm* F = frRichForm();
    if (++Ticks > 600) {
        SaveWindowPng(F->GetHandle(), "/tmp/addins-a-richform.png");
        KillTimer(nullptr, Id);
        F->SetModalResult(mrCancel);
        return;
    }
    const TRichDocument& D = F->RichEdit1->GetDocument();
    switch (Step) {
    case 0:
        if (!IsOnDisplay(F->GetHandle())) return;
        if (TypeKeys(F->RichEdit1->GetHandle(), {XK_H, XK_e, XK_l, XK_l, XK_o})) Step = 1;
        return;
    case 1:
        if (D.Text() != u"Hello") return;
        if (TypeChord(F->RichEdit1->GetHandle(), XK_Shift_L, XK_Home)) Step = 2;
        return;
    case 2:
        if (F->RichEdit1->GetSelLength() != 5) return;
        if (Click(F->BoldButton)) Step = 3;
        return;
    case 3:
        if (!D.CharFormat(0).Bold) return;
        if (Click(F->CenterAlign)) Step = 4;
        return;
    case 4:
        if (D.ParaFormat(0).Align != TRichAlign::Center) return;
        if (Click(F->OkButton)) Step = 5;
        return;
    default: KillTimer(nullptr, Id); return;
    }
}
#endif

class ReportRichX11Test : public TX11DemoTest {};

TEST_F(ReportRichX11Test, TypeSelectBoldCentreAndPreview) {
#ifndef KELDRO_HAVE_XTEST
    GTEST_SKIP() << "no XTest";
#else
    std::vector<AnsiString> Errors;
    Application->OnException = [&](TObject*, Exception& E) { Errors.push_back(E.GetMessage()); };
    TReportRichDemo Demo;
    Step = Ticks = 0;
    SetTimer(nullptr, 0, 50, &DriveEditor);
    Demo.EditRich();
    EXPECT_EQ(Step, 5) << "the editor went through every step; bold down " << frRichForm()->BoldButton->GetDown() << " ticks " << Ticks;
    const AnsiString Rtf = Demo.Rich->RichEdit->SaveRtf();
    EXPECT_NE(Rtf.find("\\qc"), AnsiString::npos) << Rtf;
    bool Bold = false;
    for (std::size_t I = Rtf.find("\\b"); I != AnsiString::npos; I = Rtf.find("\\b", I + 1))
        if (I + 2 < Rtf.size() && (Rtf[I + 2] == ' ' || Rtf[I + 2] == '\\')) Bold = true;
    EXPECT_TRUE(Bold) << Rtf;
    EXPECT_EQ(Demo.Rich->RichEdit->GetDocument().Text(), WideString(u"Hello"));
    // The editor's own text is cleared after every use.
    EXPECT_EQ(frRichForm()->RichEdit1->GetTextLen(), 0);

    TfrPreviewForm* P = Demo.ShowPreview();
    ASSERT_NE(P, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(P->GetHandle()); })) << "the preview reaches the display";
    // The prepared page (the preview holds them now) has the word in the
    // object's record.
    TfrEMFPages* E = P->EMFPages;
    ASSERT_NE(E, nullptr);
    ASSERT_GE(E->GetCount(), 1);
    E->UnpackPage(0);
    bool Printed = false;
    for (TfrView* V : E->GetPageInfo(0).Page->Objects)
        if (auto* R = dynamic_cast<TfrRichView*>(V)) Printed = R->RichEdit->GetDocument().Text() == u"Hello";
    EXPECT_TRUE(Printed);
    // And the page on the display shows it: dark pixels of the word on the
    // white page, where nothing else is printed.
    int Dark = 0;
    ASSERT_TRUE(PumpUntil([&] {
        if (!Grab(P)) return false;
        const TPoint Box = P->PBox->ClientToScreen(TPoint{0, 0});
        const TPoint Form = P->ClientToScreen(TPoint{0, 0});
        Dark = 0;
        // Inside the page: clear of its frame and shadow by 20 pixels.
        for (int Y = 20; Y < P->PBox->GetHeight() - 20; ++Y)
            for (int X = 20; X < P->PBox->GetWidth() - 20; ++X) {
                const std::uint32_t C = At(X + Box.X - Form.X, Y + Box.Y - Form.Y);
                if (C != 0xFF000000u && (C & 0xFF) < 0x40 && (C >> 8 & 0xFF) < 0x40 && (C >> 16) < 0x40) ++Dark;
            }
        return Dark > 20;
    })) << Dark;
    if (const char* Shot = std::getenv("KELDRO_RICH_SNAPSHOT")) SaveWindowPng(P->GetHandle(), Shot);
    EXPECT_TRUE(Errors.empty()) << (Errors.empty() ? "" : Errors.front());
#endif
}

} // namespace
