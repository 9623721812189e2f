#include "support/JvControlUtils.h"

#include "platform/os/PlatformOS.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"

#include <gtest/gtest.h>

void ResetWindowSystem();

namespace {

TFont* MakeFont(const char* Name, Integer Height, TColor Color, TFontStyles Style, TFontCharset Charset,
                TFontPitch Pitch) {
    auto* F = new TFont();
    F->SetName(Name);
    F->SetHeight(Height);
    F->SetColor(Color);
    F->SetStyle(Style);
    F->SetCharset(Charset);
    F->SetPitch(Pitch);
    return F;
}

} // namespace

TEST(JvControlUtils, DefaultOptionsAreStoredAs69) {
    EXPECT_EQ(69u, DefaultTrackFontOptions.ToInt());
}

TEST(JvControlUtils, SyncHotTrackFontCopiesWhatIsNotPreserved) {
    struct Case {
        const char* Name;
        TJvTrackFontOptions Options;
        bool CharSet, Color, Height, FontName, Pitch, Style; // copied from the font
    };
    const Case Cases[] = {
        {"without follow nothing moves", TJvTrackFontOptions{hoPreserveColor}, false, false, false, false,
         false, false},
        {"the controls' default", DefaultTrackFontOptions, true, false, true, true, true, false},
        {"follow everything", TJvTrackFontOptions{hoFollowFont}, true, true, true, true, true, true},
        {"keep all", TJvTrackFontOptions::FromInt(0x7F), false, false, false, false, false, false},
        {"keep height and name", TJvTrackFontOptions{hoFollowFont, hoPreserveHeight, hoPreserveName}, true,
         true, false, false, true, true},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TFont* Font = MakeFont("Arial", -13, clRed, TFontStyles{fsBold}, 2, fpFixed);
        TFont* Hot = MakeFont("Courier", -20, clBlue, TFontStyles{fsUnderline}, 0, fpVariable);
        SyncHotTrackFont(Hot, Font, C.Options);
        EXPECT_EQ(C.CharSet ? 2 : 0, Hot->GetCharset());
        EXPECT_EQ(C.Color ? clRed : clBlue, Hot->GetColor());
        EXPECT_EQ(C.Height ? -13 : -20, Hot->GetHeight());
        EXPECT_EQ(C.FontName ? "Arial" : "Courier", Hot->GetName());
        EXPECT_EQ(C.Pitch ? fpFixed : fpVariable, Hot->GetPitch());
        EXPECT_EQ(C.Style ? TFontStyles{fsBold} : TFontStyles{fsUnderline}, Hot->GetStyle());
        Font->Free();
        Hot->Free();
    }
}

namespace {

class TWatcher : public TComponent {
    K_CLASS(TWatcher, TComponent)
public:
    using TComponent::TComponent;
    TComponent* Ref = nullptr;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        if (Operation == opRemove && AComponent == Ref) Ref = nullptr;
    }
};

} // namespace

TEST(JvControlUtils, ReplaceComponentReferenceKeepsFreeNotifications) {
    auto* Owner = new TWatcher(nullptr);
    auto* A = new TComponent(nullptr);
    auto* B = new TComponent(nullptr);
    EXPECT_FALSE(ReplaceComponentReference(nullptr, A, Owner->Ref)); // no owner: nothing stored
    EXPECT_EQ(nullptr, Owner->Ref);
    EXPECT_TRUE(ReplaceComponentReference(Owner, A, Owner->Ref));
    EXPECT_EQ(A, Owner->Ref);
    EXPECT_FALSE(ReplaceComponentReference(Owner, A, Owner->Ref)); // same value
    EXPECT_TRUE(ReplaceComponentReference(Owner, B, Owner->Ref));
    A->Free(); // no longer watched: the reference to B stays
    EXPECT_EQ(B, Owner->Ref);
    B->Free(); // watched: the owner hears of it
    EXPECT_EQ(nullptr, Owner->Ref);
    Owner->Free();
}

namespace {

TBitmap* NewBitmap(int W, int H, TColor Fill) {
    auto* B = new TBitmap();
    B->SetWidth(W);
    B->SetHeight(H);
    B->GetCanvas()->GetBrush()->SetColor(Fill);
    TRect R{0, 0, W, H};
    B->GetCanvas()->FillRect(R);
    return B;
}

} // namespace

TEST(JvControlUtils, TransparentStretchKeepsTheBackgroundWhereTheSourceIsTransparent) {
    struct Case {
        const char* Name;
        TColor Transparent;
        TColor ExpectedWhereGreen;
    } Cases[] = {
        {"bottom-left pixel", clDefault, clBlue},
        {"named colour", clLime, clBlue},
        {"nothing transparent", clNone, clLime},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Source 2 x 2: red on the top row, green (lime) on the bottom row.
        TBitmap* Src = NewBitmap(2, 2, clLime);
        Src->GetCanvas()->SetPixel(0, 0, clRed);
        Src->GetCanvas()->SetPixel(1, 0, clRed);
        TBitmap* Dst = NewBitmap(4, 4, clBlue);
        // Size 0 x 0: drawn at the bitmap's own size; then stretched to 4 x 4.
        DrawBitmapTransparentStretched(Dst->GetCanvas(), Src, C.Transparent, 0, 0, 0, 0, 0, 0, 0, 0);
        EXPECT_EQ(clRed, Dst->GetCanvas()->GetPixel(1, 0));
        EXPECT_EQ(C.ExpectedWhereGreen, Dst->GetCanvas()->GetPixel(0, 1));
        EXPECT_EQ(clBlue, Dst->GetCanvas()->GetPixel(2, 2)); // outside the drawn 2 x 2
        DrawBitmapTransparentStretched(Dst->GetCanvas(), Src, C.Transparent, 0, 0, 4, 4, 0, 0, 2, 2);
        EXPECT_EQ(clRed, Dst->GetCanvas()->GetPixel(3, 1));
        EXPECT_EQ(C.ExpectedWhereGreen, Dst->GetCanvas()->GetPixel(3, 3));
        Src->Free();
        Dst->Free();
    }
}

TEST(JvControlUtils, PaletteRelativeColor) {
    EXPECT_EQ(0x020000FFu, PaletteRelativeColor(clRed));
    EXPECT_EQ(0x02000000u | static_cast<COLORREF>(ColorToRGB(clBtnFace)), PaletteRelativeColor(clBtnFace));
}

// The drag code finds the stock drag cursors in slots 368 to 371.
TEST(JvControlUtils, StartUpFillsTheDragCursorSlots) {
    InitPlatformOS();
    InitApplication();
    auto MakeCursor = [] {
        HBITMAP Mask = CreateBitmap(16, 32, 1, 1, nullptr);
        ICONINFO Info{};
        Info.fIcon = FALSE;
        Info.hbmMask = Mask;
        HCURSOR H = CreateIconIndirect(&Info);
        DeleteObject(Mask);
        return H;
    };
    // Cursors of their own, so that each slot shows which one it took.
    const HCURSOR Drag = MakeCursor(), MultiDrag = MakeCursor();
    Screen->SetCursors(crDrag, Drag);
    Screen->SetCursors(crMultiDrag, MultiDrag);
    InitializeControlUtils();
    const struct {
        Integer Slot;
        HCURSOR Cursor;
    } Slots[] = {{368, MultiDrag}, {369, Drag}, {370, MultiDrag}, {371, MultiDrag}};
    for (const auto& S : Slots)
        EXPECT_EQ(Screen->GetCursors(S.Slot), S.Cursor) << S.Slot;
    for (Integer Slot : {368, 369, 370, 371, Integer(crDrag), Integer(crMultiDrag)})
        Screen->SetCursors(Slot, nullptr);
    ResetWindowSystem();
}

namespace {

class TWndOwner {
public:
    void WndProc(TMessage& Message) {
        ++Calls;
        Message.Result = LRESULT(Message.WParam) * 2;
    }
    int Calls = 0;
};

} // namespace

TEST(JvControlUtils, MethodInstanceServesAWindowUntilFreed) {
    TWndOwner Owner;
    WNDPROC Proc = MakeMethodInstance(TWndMethod(&Owner, &TWndOwner::WndProc));
    ASSERT_NE(nullptr, Proc);
    HWND W = AllocateHWnd(nullptr);
    ASSERT_NE(nullptr, W);
    const LONG_PTR Previous = SetWindowLongPtr(W, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(Proc));
    EXPECT_EQ(42, SendMessageA(W, WM_USER, 21, 0));
    EXPECT_EQ(1, Owner.Calls);
    SetWindowLongPtr(W, GWL_WNDPROC, Previous);
    DeallocateHWnd(W);
    FreeMethodInstance(nullptr); // nothing to give back
    EXPECT_EQ(6, Proc(nullptr, WM_USER, 3, 0)) << "the instance outlives a null free";
    FreeMethodInstance(Proc);
    EXPECT_EQ(0, Proc(nullptr, WM_USER, 3, 0));
    EXPECT_EQ(2, Owner.Calls) << "a freed instance no longer calls the method";
}
