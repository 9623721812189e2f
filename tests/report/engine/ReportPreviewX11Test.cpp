// The report demonstration's preview on a real display (for example under
// xvfb-run); skipped without one, and without the XTest extension, which
// types the key chords. Keys go through the display's keyboard and the
// page is read back from the X server.
#include "report-demo/ReportPreviewDemo.h"
#include "report/engine/frPreparedPages.h"
#include "report/engine/frPreview.h"
#include "report/engine/frSpeedButton.h"

#include "platform/rtl/Conversions.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
// The display's headers define names like KeyPress: they come last.
#include "../../platform/vcl/VclDemoX11Support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

#ifdef KELDRO_HAVE_XTEST
// Holds Modifier while Key is pressed and released, through XTest.
bool TypeChord(HWND Wnd, KeySym Modifier, KeySym Key) {
    Display* D = XOpenDisplay(std::getenv("DISPLAY"));
    if (!D) return false;
    const Window Target = GetNativeWindowHandle(Wnd);
    XSetInputFocus(D, Target, RevertToParent, CurrentTime);
    const KeyCode M = XKeysymToKeycode(D, Modifier), K = XKeysymToKeycode(D, Key);
    XTestFakeKeyEvent(D, M, True, CurrentTime);
    XTestFakeKeyEvent(D, K, True, CurrentTime);
    XTestFakeKeyEvent(D, K, False, CurrentTime);
    XTestFakeKeyEvent(D, M, False, CurrentTime);
    XSync(D, False);
    XCloseDisplay(D);
    return true;
}

// The search dialog opens modally from the key handler: a timer, which its
// loop runs, types the text into it once it is on the display.
std::vector<KeySym> PendingKeys;
int Ticks = 0;
void TypeIntoSearchDialog(HWND, UINT, UINT_PTR Id, DWORD) {
    TCustomForm* Active = Screen->GetActiveForm();
    auto* Dialog = dynamic_cast<TfrPreviewSearchForm*>(Active);
    // A dialog the keys never reach must not hold the test for ever.
    if (++Ticks > 400) {
        KillTimer(nullptr, Id);
        if (Dialog) Dialog->SetModalResult(mrCancel);
        return;
    }
    if (!Dialog || !IsOnDisplay(Dialog->GetHandle())) return;
    if (!PendingKeys.empty()) {
        TypeKeys(Dialog->GetHandle(), PendingKeys);
        PendingKeys.clear();
    }
}
#endif

class ReportPreviewX11Test : public TX11DemoTest {
protected:
    // The preview window takes its place from the user's settings: the
    // test's own folder holds none.
    void SetUp() override {
        char Dir[] = "/tmp/keldro-preview-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(Dir));
        ConfigDir = Dir;
        const char* Old = std::getenv("XDG_CONFIG_HOME");
        HadConfig = Old != nullptr;
        if (HadConfig) OldConfig = Old;
        setenv("XDG_CONFIG_HOME", Dir, 1);
        TX11DemoTest::SetUp();
    }
    void TearDown() override {
        TX11DemoTest::TearDown();
        if (HadConfig)
            setenv("XDG_CONFIG_HOME", OldConfig.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        std::filesystem::remove_all(ConfigDir);
    }
    std::string ConfigDir, OldConfig;
    bool HadConfig = false;
    // White pixels along the row through the middle of the first page's
    // upper margin, as the display shows the page box.
    int WhiteRun(TfrPreviewForm* F) {
        if (!Grab(F)) return -1;
        const TPoint Box = F->PBox->ClientToScreen(TPoint{0, 0});
        const TPoint Form = F->ClientToScreen(TPoint{0, 0});
        TRect R = F->EMFPages->GetPageInfo(F->CurPage - 1).R;
        OffsetRect(&R, F->OfsX + Box.X - Form.X, F->OfsY + Box.Y - Form.Y);
        const int Y = R.Top + 4;
        int Run = 0;
        for (int X = R.Left; X < R.Right; ++X)
            if (At(X, Y) == 0xFFFFFF) ++Run;
        return Run;
    }
    // The found text's mark as the display shows it, 0xRRGGBB per pixel.
    std::vector<std::uint32_t> Mark(TfrPreviewForm* F) {
        std::vector<std::uint32_t> Pixels;
        if (!Grab(F)) return Pixels;
        TRect M = F->FoundMarkRect();
        const TPoint Box = F->PBox->ClientToScreen(TPoint{0, 0});
        const TPoint Form = F->ClientToScreen(TPoint{0, 0});
        OffsetRect(&M, Box.X - Form.X, Box.Y - Form.Y);
        for (int Y = M.Top; Y < M.Bottom; ++Y)
            for (int X = M.Left; X < M.Right; ++X)
                Pixels.push_back(At(X, Y));
        return Pixels;
    }
    // The share of the marked pixels that are the inverse of the page as
    // painted again without the mark.
    double InvertedShare(TfrPreviewForm* F, const std::vector<std::uint32_t>& Marked) {
        F->PBox->Invalidate();
        PumpUntil([&] { return !GetUpdateRect(F->PBox->GetHandle(), nullptr, false); });
        const std::vector<std::uint32_t> Plain = Mark(F);
        if (Plain.size() != Marked.size() || Plain.empty()) return 0;
        size_t Inverted = 0;
        for (size_t I = 0; I < Plain.size(); ++I)
            if ((Plain[I] ^ 0xFFFFFF) == Marked[I]) ++Inverted;
        return double(Inverted) / Plain.size();
    }
};

TEST_F(ReportPreviewX11Test, ZoomPagesAndSearchByKeys) {
#ifndef KELDRO_HAVE_XTEST
    GTEST_SKIP() << "no XTest";
#else
    frRememberedZoom = 1;
    frRememberedZoomMode = pzDefault;
    // An error inside a handler fails the test instead of waiting in a
    // message box.
    std::vector<AnsiString> Errors;
    Application->OnException = [&](TObject*, Exception& E) { Errors.push_back(E.GetMessage()); };
    TReportPreviewDemo Demo;
    TfrPreviewForm* F = Demo.Window;
    ASSERT_NE(F, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(F->GetHandle()); })) << "the preview reaches the display";
    const Integer Pages = F->GetPageCount();
    ASSERT_GE(Pages, 3);
    const AnsiString Last = "Page " + IntToStr(Pages) + "/" + IntToStr(Pages);
    EXPECT_EQ(F->Label1->GetCaption(), "Page 1/" + IntToStr(Pages));

    // Ctrl+PgDn and Ctrl+End change the page and its label.
    ASSERT_TRUE(TypeChord(F->GetHandle(), XK_Control_L, XK_Next));
    EXPECT_TRUE(PumpUntil([&] { return F->Label1->GetCaption() == "Page 2/" + IntToStr(Pages); }))
        << F->Label1->GetCaption();
    ASSERT_TRUE(TypeChord(F->GetHandle(), XK_Control_L, XK_End));
    EXPECT_TRUE(PumpUntil([&] { return F->Label1->GetCaption() == Last; })) << F->Label1->GetCaption();
    EXPECT_EQ(F->CurPage, Pages);

    // Ctrl+F, a word and Enter find and invert its first run; F3 the next.
    PendingKeys = {XK_f, XK_i, XK_n, XK_d, XK_Return};
    SetTimer(nullptr, 0, 50, &TypeIntoSearchDialog);
    ASSERT_TRUE(TypeChord(F->GetHandle(), XK_Control_L, XK_f));
    ASSERT_TRUE(PumpUntil([&] { return F->StrFound; })) << "the search finds the word";
    EXPECT_EQ(F->CurPage, 1);
    EXPECT_EQ(F->FindStr, "FIND");
    const TRect First = F->StrBounds;
    EXPECT_GT(InvertedShare(F, Mark(F)), 0.9);
    ASSERT_TRUE(TypeKeys(F->GetHandle(), {XK_F3}));
    ASSERT_TRUE(PumpUntil([&] { return F->StrFound && F->StrBounds.Top > First.Top; }))
        << F->StrBounds.Top << " after " << First.Top;
    EXPECT_GT(InvertedShare(F, Mark(F)), 0.9);
    // Space opens the zoom menu; the fifth item is 50%, which halves the page.
    int Full = -1;
    ASSERT_TRUE(PumpUntil([&] { return (Full = WhiteRun(F)) > 100; })) << Full;
    ASSERT_TRUE(TypeKeys(F->GetHandle(), {XK_space, XK_Down, XK_Down, XK_Down, XK_Down, XK_Down, XK_Return}));
    ASSERT_TRUE(PumpUntil([&] { return F->Zoom == 0.5; })) << F->Zoom;
    EXPECT_TRUE(F->N501->GetChecked());
    int Half = -1;
    EXPECT_TRUE(PumpUntil([&] { return std::abs(2 * (Half = WhiteRun(F)) - Full) <= 6; }))
        << Full << " then " << Half;
    EXPECT_EQ(F->ZoomBtn->GetCaption(), "50%");

    for (const AnsiString& E : Errors)
        ADD_FAILURE() << E;
#endif
}

} // namespace
