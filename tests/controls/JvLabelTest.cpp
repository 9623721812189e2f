#include "controls/JvLabel.h"

#include "controls/JvHotTrackPersistent.h"
#include "controls/providers/JvDataConsumer.h"
#include "controls/providers/JvDataItems.h"
#include "controls/providers/JvExtensible.h"
#include "controls/providers/TestProviderSupport.h"
#include "platform/os/PlatformOS.h"
#include "platform/os/Shell.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/VclInputSupport.h"
#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

class JvLabelTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatformOS();
        InitApplication();
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 400, 200);
        Form->SetColor(clBlue);
        Form->Show();
    }
    void TearDown() override {
        Form->Free();
        SetShellLauncher(nullptr);
        TestResetWindowSystem();
    }
    TJvLabel* NewLabel(const char* Caption) {
        auto L = new TJvLabel(Form);
        L->SetParent(Form);
        L->SetBounds(10, 10, 65, 17);
        L->SetCaption(Caption);
        return L;
    }
    // An edit on the form's lower half, to take the focus.
    TEdit* NewEdit(int Left) {
        auto* E = new TEdit(Form);
        E->SetParent(Form);
        E->SetBounds(Left, 100, 80, 20);
        return E;
    }
    // How many pixels of the label show Color.
    int Count(TControl* C, COLORREF Color) {
        TestPumpMessages();
        int N = 0;
        for (int Y = 0; Y < C->GetHeight(); ++Y)
            for (int X = 0; X < C->GetWidth(); ++X)
                if (TestWindowPixel(Form->GetHandle(), C->GetLeft() + X, C->GetTop() + Y) == Color) ++N;
        return N;
    }

    TForm* Form = nullptr;
};

TEST_F(JvLabelTest, Defaults) {
    auto L = new TJvLabel(nullptr);
    EXPECT_EQ(65, L->GetWidth());
    EXPECT_EQ(17, L->GetHeight());
    EXPECT_TRUE(L->GetAutoSize());
    EXPECT_EQ(4, L->GetSpacing());
    EXPECT_EQ(clNone, L->GetFrameColor());
    EXPECT_EQ(-1, L->GetImageIndex());
    EXPECT_EQ(clBtnHighlight, L->GetShadowColor());
    EXPECT_EQ(spRightBottom, L->GetShadowPos());
    EXPECT_TRUE(L->GetAutoOpenURL());
    EXPECT_FALSE(L->GetTransparent());
    EXPECT_EQ(TColorOf(0xD2BDB6), L->GetHotTrackOptions()->GetColor());
    EXPECT_EQ(TColorOf(0x6A240A), L->GetHotTrackOptions()->GetFrameColor());
    EXPECT_TRUE(L->GetProvider()->HasAttribute(2));
    L->Free();
}

TEST_F(JvLabelTest, StoredValues) {
    auto L = NewLabel("x");
    struct AngleCase {
        TJvLabelRotateAngle In, Stored;
    };
    for (AngleCase C : {AngleCase{-90, 270}, AngleCase{360, 360}, AngleCase{-360, 0}, AngleCase{45, 45}}) {
        L->SetAngle(C.In);
        EXPECT_EQ(C.Stored, L->GetAngle()) << C.In;
    }
    L->SetAngle(0);
    L->SetAutoSize(false);
    L->SetBounds(10, 10, 65, 20);
    struct FrameCase {
        Integer In, Stored;
    } Frames[] = {{3, 3}, {10, 3}, {9, 9}, {-1, 9}, {0, 0}};
    for (FrameCase C : Frames) {
        L->SetRoundedFrame(C.In);
        EXPECT_EQ(C.Stored, L->GetRoundedFrame()) << C.In;
    }
    for (auto [In, Stored] : {std::pair{-5, 0}, std::pair{3, 3}}) {
        L->SetMargin(In);
        EXPECT_EQ(Stored, L->GetMargin());
    }
}

// A write that changes nothing asks for no repaint; a change does, also a
// word wrap that leaves the label's size as it was.
TEST_F(JvLabelTest, OnlyAChangeAsksForARepaint) {
    auto L = NewLabel("Wrap me");
    L->SetAutoSize(false);
    const auto Pending = [&] {
        RECT R{};
        return GetUpdateRect(Form->GetHandle(), &R, FALSE) != FALSE;
    };
    struct TCase {
        const char* Name;
        std::function<void()> Write;
        bool Repaints;
    } Cases[] = {
        {"Transparent as it is", [&] { L->SetTransparent(L->GetTransparent()); }, false},
        {"Transparent changed", [&] { L->SetTransparent(!L->GetTransparent()); }, true},
        {"WordWrap as it is", [&] { L->SetWordWrap(L->GetWordWrap()); }, false},
        {"WordWrap changed", [&] { L->SetWordWrap(!L->GetWordWrap()); }, true},
    };
    for (const TCase& C : Cases) {
        TestPumpMessages();
        ASSERT_FALSE(Pending()) << C.Name;
        C.Write();
        EXPECT_EQ(C.Repaints, Pending()) << C.Name;
    }
}

TEST_F(JvLabelTest, RotatedTextUsesTenthsOfADegree) {
    auto L = NewLabel("Turn");
    for (auto [Angle, Escapement] : {std::pair{360, 3600}, std::pair{-90, 2700}, std::pair{45, 450}}) {
        L->SetAngle(static_cast<TJvLabelRotateAngle>(Angle));
        L->Invalidate();
        TestPumpMessages();
        LOGFONTA Log{};
        ASSERT_NE(0, GetObjectA(L->GetCanvas()->GetFont()->GetHandle(), sizeof(Log), &Log));
        EXPECT_EQ(Escapement, Log.lfEscapement) << Angle;
        EXPECT_EQ(OUT_TT_ONLY_PRECIS, Log.lfOutPrecision);
    }
}

TEST_F(JvLabelTest, MarginGrowsHeightThreeTimesAndWidthTwice) {
    auto L = NewLabel("Welcome to Keldro v1.08");
    const int W = L->GetWidth(), H = L->GetHeight();
    for (int M : {1, 4}) {
        L->SetMargin(M);
        EXPECT_EQ(W + 2 * M, L->GetWidth()) << M;
        EXPECT_EQ(H + 3 * M, L->GetHeight()) << M;
    }
}

TEST_F(JvLabelTest, EmptyCaptionStillMeasuresOneLine) {
    auto Full = NewLabel("Text");
    auto Empty = NewLabel("x");
    Empty->SetCaption("");
    auto Amp = NewLabel("&");
    EXPECT_EQ(Full->GetHeight(), Empty->GetHeight());
    EXPECT_EQ(Full->GetHeight(), Amp->GetHeight());
    EXPECT_GT(Empty->GetHeight(), 0);
}

TEST_F(JvLabelTest, RightAlignedLabelKeepsItsRightEdge) {
    auto L = NewLabel("ab");
    L->SetAlignment(taRightJustify);
    const int Right = L->GetLeft() + L->GetWidth();
    L->SetCaption("a much longer text");
    EXPECT_EQ(Right, L->GetLeft() + L->GetWidth());
}

TEST_F(JvLabelTest, ProviderTextAndDetaching) {
    auto P = new TTestProvider;
    P->AddItem("Hello", "From the provider");
    P->ServiceClasses = {TJvDataConsumerItemSelect::ClassRef()};
    auto L = NewLabel("Own");
    const int OwnWidth = L->GetWidth();
    L->GetProvider()->SetProvider(P);
    ASSERT_TRUE(L->HasProvider());
    auto Select = dynamic_cast<TJvDataConsumerItemSelect*>(L->GetProvider()->ServiceAt(0));
    ASSERT_NE(nullptr, Select);
    Select->SetItem("Hello");
    // The label measures the item through the list's renderer.
    EXPECT_GT(L->GetWidth(), OwnWidth);
    struct Step {
        std::function<void()> Change;
        bool Detaches;
    } Steps[] = {
        {[&] { L->SetImageIndex(2); }, false}, // no image shown before: stays attached
        {[&] { L->SetCaption("Other"); }, true},
    };
    for (auto& S : Steps) {
        S.Change();
        EXPECT_EQ(!S.Detaches, L->HasProvider());
    }
    L->Free();
    P->Shutdown();
}

TEST_F(JvLabelTest, DisabledLabelDrawsAOnePixelHighlightShadow) {
    auto L = NewLabel("WWW");
    L->SetColor(clRed);
    const COLORREF Highlight = ColorToRGB(clBtnHighlight);
    const COLORREF Gray = ColorToRGB(clGrayText);
    EXPECT_EQ(0, Count(L, Highlight)); // size 0: the shadow lies under the text
    L->SetEnabled(false);
    L->Invalidate();
    EXPECT_GT(Count(L, Highlight), 0);
    EXPECT_GT(Count(L, Gray), 0);
}

TEST_F(JvLabelTest, ClickOpensTheURL) {
    std::vector<AnsiString> Opened;
    SetShellLauncher([&](const AnsiString& Target) {
        Opened.push_back(Target);
        return true;
    });
    auto L = NewLabel("site");
    int Clicks = 0;
    L->SetOnClick(TNotifyEvent([&](TObject*) { ++Clicks; }));
    L->Click();
    L->SetURL("https://example.org/");
    L->Click();
    L->SetAutoOpenURL(false);
    L->Click();
    EXPECT_EQ(3, Clicks);
    EXPECT_EQ((std::vector<AnsiString>{"https://example.org/"}), Opened);
}

// Only the mouse entering and leaving is announced: a label that finds its
// hover state changed by looking (disabled under the mouse, enabled again)
// changes it silently, and entering fires the event once.
TEST_F(JvLabelTest, HoverIsAnnouncedOnlyByTheMouseEnteringAndLeaving) {
    auto L = NewLabel("hover");
    int Enters = 0, Leaves = 0;
    L->SetOnMouseEnter(TNotifyEvent([&](TObject*) { ++Enters; }));
    L->SetOnMouseLeave(TNotifyEvent([&](TObject*) { ++Leaves; }));
    const TPoint Over = Form->ClientToScreen(TPoint{20, 15});
    TestMouseMove(Over.X, Over.Y);
    TestPumpMessages();
    ASSERT_TRUE(L->GetMouseOver());
    EXPECT_EQ(Enters, 1);
    L->SetEnabled(false);
    TestPumpMessages();
    EXPECT_FALSE(L->GetMouseOver());
    EXPECT_EQ(Leaves, 0);
    L->SetEnabled(true);
    TestPumpMessages();
    EXPECT_TRUE(L->GetMouseOver());
    EXPECT_EQ(Enters, 1);
    const TPoint Away = Form->ClientToScreen(TPoint{300, 150});
    TestMouseMove(Away.X, Away.Y);
    TestPumpMessages();
    EXPECT_FALSE(L->GetMouseOver());
    EXPECT_EQ(Leaves, 1);
    EXPECT_EQ(Enters, 1);
}

TEST_F(JvLabelTest, HotTrackOptionsAssignInOneUpdate) {
    TJvHotTrackOptions A(nullptr), B(nullptr);
    B.SetEnabled(true);
    B.SetFrameColor(clRed);
    int Changed = 0;
    std::vector<AnsiString> Props;
    A.SetOnChanged(TNotifyEvent([&](TObject*) { ++Changed; }));
    A.SetOnChangedProperty([&](TObject*, const AnsiString& Name) { Props.push_back(Name); });
    A.Assign(&B);
    EXPECT_EQ(1, Changed);
    EXPECT_EQ((std::vector<AnsiString>{"Enabled", "FrameColor"}), Props);
    EXPECT_TRUE(A.GetEnabled());
}

TEST_F(JvLabelTest, RemovedFocusControlIsForgotten) {
    auto L = NewLabel("&Name");
    auto Edit = new TEdit(Form);
    Edit->SetParent(Form);
    L->SetFocusControl(Edit);
    Edit->Free();
    EXPECT_EQ(nullptr, L->GetFocusControl());
}

} // namespace

// A form stream written elsewhere holds the label's text and the framework
// properties it publishes; loading it gives the label that text.
TEST_F(JvLabelTest, AFormStreamLoadsTheCaptionAndTheFrameworkProperties) {
    TMemoryStream Stream;
    {
        TWriter W(&Stream);
        W.WriteSignature();
        W.WriteStr("TJvLabel");
        W.WriteStr("lblDepth");
        W.WritePropName("AutoSize");
        W.WriteBoolean(false);
        W.WritePropName("Caption");
        W.WriteString("Depth 12 cm");
        W.WritePropName("Font.Height");
        W.WriteInteger(-16);
        W.WritePropName("HintColor");
        W.WriteIdent("clYellow");
        W.WritePropName("DragMode");
        W.WriteIdent("dmAutomatic");
        W.WritePropName("ParentBiDiMode");
        W.WriteBoolean(false);
        W.WriteListEnd();
        W.WriteListEnd();
    }
    Stream.SetPosition(0);
    auto* L = new TJvLabel(Form);
    ReadComponentFromStream(&Stream, L);
    EXPECT_EQ(L->GetName(), "lblDepth");
    EXPECT_EQ(L->GetCaption(), "Depth 12 cm");
    EXPECT_FALSE(L->GetAutoSize());
    EXPECT_EQ(L->GetFont()->GetHeight(), -16);
    EXPECT_EQ(L->GetHintColor(), clYellow);
    EXPECT_EQ(L->GetDragMode(), dmAutomatic);
    EXPECT_FALSE(L->GetParentBiDiMode());
    // And the label writes what it read.
    TMemoryStream Again;
    WriteComponentToStream(&Again, L);
    Again.SetPosition(0);
    auto Copy = std::make_unique<TJvLabel>(nullptr);
    ReadComponentFromStream(&Again, Copy.get());
    EXPECT_EQ(Copy->GetCaption(), "Depth 12 cm");
    EXPECT_EQ(Copy->GetFont()->GetHeight(), -16);
}

namespace {

// The label's pixels, row by row, as the form shows them.
struct TLabelShot {
    int W = 0, H = 0;
    std::vector<COLORREF> Px;
    COLORREF At(int X, int Y) const { return Px[static_cast<std::size_t>(Y * W + X)]; }
    int Count(COLORREF Color) const { return static_cast<int>(std::count(Px.begin(), Px.end(), Color)); }
    template <class F> int CountWhere(F Pred) const {
        return static_cast<int>(std::count_if(Px.begin(), Px.end(), Pred));
    }
    // The box around every pixel not of Color.
    TRect InkBox(COLORREF Background) const {
        TRect B{W, H, -1, -1};
        for (int Y = 0; Y < H; ++Y)
            for (int X = 0; X < W; ++X)
                if (At(X, Y) != Background)
                    B = {std::min(B.Left, X), std::min(B.Top, Y), std::max(B.Right, X),
                         std::max(B.Bottom, Y)};
        return B;
    }
};

// Glyphs are smoothed, so text shows as blends with the background; these
// read one channel of a pixel.
int GreenOf(COLORREF C) {
    return static_cast<int>((C >> 8) & 0xFF);
}
int BlueOf(COLORREF C) {
    return static_cast<int>((C >> 16) & 0xFF);
}

TLabelShot ShootLabel(TForm* Form, TControl* C) {
    C->Invalidate();
    TestPumpMessages();
    TLabelShot S;
    S.W = C->GetWidth();
    S.H = C->GetHeight();
    for (int Y = 0; Y < S.H; ++Y)
        for (int X = 0; X < S.W; ++X)
            S.Px.push_back(TestWindowPixel(Form->GetHandle(), C->GetLeft() + X, C->GetTop() + Y) & 0xFFFFFF);
    return S;
}

// A fixed-size label with black text on red.
TJvLabel* PlainLabel(TForm* Form, const char* Caption, int X, int Y, int W, int H) {
    auto* L = new TJvLabel(Form);
    L->SetParent(Form);
    L->SetAutoSize(false);
    L->SetBounds(X, Y, W, H);
    L->SetColor(clRed);
    L->GetFont()->SetColor(clBlack);
    L->SetCaption(Caption);
    return L;
}

void AltKey(WORD Key) {
    TestKey(VK_MENU, true);
    TestKeyPress(Key);
    TestKey(VK_MENU, false);
}

} // namespace

// The accelerator focuses the focus control only with Alt, with the letter
// marked by "&", while the label is enabled and shows its accelerator.
TEST_F(JvLabelTest, TheAcceleratorFocusesTheFocusControl) {
    auto* Target = NewEdit(10);
    auto* Other = NewEdit(100);
    auto* L = NewLabel("&Name");
    struct Case {
        const char* Name;
        const char* Caption;
        bool ShowAccelChar, Enabled, WithFocusControl;
        Word Key;
        TShiftState Shift;
        bool Focuses;
    };
    const Case Cases[] = {
        {"Alt and the marked letter", "&Name", true, true, true, 'N', TShiftState{ssAlt}, true},
        {"lower case letter", "&Name", true, true, true, 'n', TShiftState{ssAlt}, true},
        {"marked later in the text", "Na&me", true, true, true, 'M', TShiftState{ssAlt}, true},
        {"without Alt", "&Name", true, true, true, 'N', TShiftState{}, false},
        {"another letter", "&Name", true, true, true, 'A', TShiftState{ssAlt}, false},
        {"a doubled ampersand marks nothing", "&&Name", true, true, true, 'N', TShiftState{ssAlt}, false},
        {"accelerator not shown", "&Name", false, true, true, 'N', TShiftState{ssAlt}, false},
        {"disabled label", "&Name", true, false, true, 'N', TShiftState{ssAlt}, false},
        {"no focus control", "&Name", true, true, false, 'N', TShiftState{ssAlt}, false},
    };
    for (const Case& C : Cases) {
        L->SetCaption(C.Caption);
        L->SetShowAccelChar(C.ShowAccelChar);
        L->SetEnabled(C.Enabled);
        L->SetFocusControl(C.WithFocusControl ? Target : nullptr);
        Other->SetFocus();
        TestPumpMessages();
        ASSERT_EQ(GetFocus(), Other->GetHandle()) << C.Name;
        const LRESULT Handled = Form->Perform(CM_DIALOGCHAR, C.Key, JvShiftToKeyData(C.Shift));
        TestPumpMessages();
        EXPECT_EQ(C.Focuses, GetFocus() == Target->GetHandle()) << C.Name;
        EXPECT_EQ(C.Focuses, Handled != 0) << C.Name;
    }
    // And from the keyboard: Alt+N while the other edit has the focus.
    L->SetCaption("&Name");
    L->SetShowAccelChar(true);
    L->SetEnabled(true);
    L->SetFocusControl(Target);
    Other->SetFocus();
    Application->ProcessMessages();
    AltKey('N');
    Application->ProcessMessages();
    EXPECT_EQ(GetFocus(), Target->GetHandle());
    EXPECT_EQ(Other->GetText(), "") << "the letter is not typed into the other edit";
}

// With the accelerator shown, "&" marks the underlined letter and is not
// drawn; without it the text is drawn as it is.
TEST_F(JvLabelTest, TheAmpersandMarksAnUnderlinedLetterOnlyWhileTheAcceleratorShows) {
    struct Case {
        const char* Name;
        const char* Caption;
        bool ShowAccelChar;
        const char* AsIf; // drawn as this caption with the accelerator shown
        bool Same;        // else: only the underline row differs
    };
    const Case Cases[] = {
        {"not shown: the ampersand drawn", "&Name", false, "&&Name", true},
        {"shown: the letter underlined", "&Name", true, "Name", false},
        {"shown, doubled: one ampersand drawn", "&&Name", true, "&&Name", true},
    };
    for (const Case& C : Cases) {
        auto* L = PlainLabel(Form, C.Caption, 10, 10, 90, 20);
        L->SetShowAccelChar(C.ShowAccelChar);
        auto* Ref = PlainLabel(Form, C.AsIf, 10, 40, 90, 20);
        const TLabelShot Got = ShootLabel(Form, L), Want = ShootLabel(Form, Ref);
        ASSERT_GT(Want.Count(ColorToRGB(clBlack)), 0) << C.Name << ": text drawn";
        std::vector<int> Rows;
        for (int Y = 0; Y < Got.H; ++Y)
            for (int X = 0; X < Got.W; ++X)
                if (Got.At(X, Y) != Want.At(X, Y)) {
                    Rows.push_back(Y);
                    break;
                }
        if (C.Same) {
            EXPECT_TRUE(Rows.empty()) << C.Name;
        } else {
            EXPECT_EQ(1u, Rows.size()) << C.Name << ": the underline alone";
        }
        L->Free();
        Ref->Free();
    }
}

// The focus rectangle goes round the text box, one pixel wider at each side,
// only while the focus control has the focus and ShowFocus is on.
TEST_F(JvLabelTest, AFocusRectangleShowsWhileTheFocusControlHasTheFocus) {
    auto* Target = NewEdit(10);
    auto* Other = NewEdit(100);
    auto* L = PlainLabel(Form, "Name", 10, 10, 90, 20);
    L->SetFocusControl(Target);
    Other->SetFocus();
    const TLabelShot Unfocused = ShootLabel(Form, L);
    struct Case {
        const char* Name;
        bool ShowFocus, FocusTarget, WithFocusControl;
        bool Frame;
    };
    const Case Cases[] = {
        {"focused, shown", true, true, true, true},
        {"focus elsewhere", true, false, true, false},
        {"not shown", false, true, true, false},
        {"no focus control", true, true, false, false},
    };
    for (const Case& C : Cases) {
        L->SetShowFocus(C.ShowFocus);
        L->SetFocusControl(C.WithFocusControl ? Target : nullptr);
        (C.FocusTarget ? static_cast<TWinControl*>(Target) : Other)->SetFocus();
        const TLabelShot Got = ShootLabel(Form, L);
        int Changed = 0, OffFrame = 0;
        bool Top = false, Bottom = false, Right = false;
        for (int Y = 0; Y < Got.H; ++Y)
            for (int X = 0; X < Got.W; ++X) {
                if (Got.At(X, Y) == Unfocused.At(X, Y)) continue;
                ++Changed;
                Top |= Y == 0;
                Bottom |= Y == Got.H - 1;
                Right |= X == Got.W - 1;
                if (Y != 0 && Y != Got.H - 1 && X != Got.W - 1) ++OffFrame;
            }
        if (C.Frame) {
            EXPECT_TRUE(Top && Bottom && Right)
                << C.Name << ": top " << Top << " bottom " << Bottom << " right " << Right;
            EXPECT_EQ(0, OffFrame) << C.Name << ": only the frame changes";
        } else {
            EXPECT_EQ(0, Changed) << C.Name;
        }
        Other->SetFocus();
    }
}

// While hot the label paints the hot-track options: their fill, their frame
// (plain or with cut corners) and the hot-track font; with the options off
// only the font changes, and without HotTrack nothing does.
TEST_F(JvLabelTest, HotTrackingPaintsTheHotOptions) {
    const COLORREF Red = ColorToRGB(clRed), Hot = 0x00FF00, Frame = 0x00FFFF, HotText = 0xFF00FF;
    struct Case {
        const char* Name;
        bool HotTrack, OptionsEnabled, FrameVisible;
        int Rounded;
        COLORREF Corner, Side, Inside; // (0, 0), (0, H / 2), clear of the text
        bool HotFont;
    };
    constexpr COLORREF Any = 0xFFFFFFFF;
    const Case Cases[] = {
        {"no hot tracking", false, true, true, 0, Red, Red, Red, false},
        {"options off: only the font", true, false, false, 0, Any, Any, Any, true},
        {"filled", true, true, false, 0, Hot, Hot, Hot, true},
        {"filled and framed", true, true, true, 0, Frame, Frame, Hot, true},
        {"framed with cut corners", true, true, true, 4, Any, Frame, Hot, true},
    };
    Form->SetColor(clBlack);
    for (const Case& C : Cases) {
        const TPoint Away = Form->ClientToScreen(TPoint{300, 150});
        TestMouseMove(Away.X, Away.Y);
        TestPumpMessages();
        auto* L = PlainLabel(Form, "hot", 10, 10, 80, 24);
        L->SetHotTrack(C.HotTrack);
        L->GetHotTrackFont()->SetColor(static_cast<TColor>(HotText));
        L->SetRoundedFrame(C.Rounded);
        L->GetHotTrackOptions()->SetEnabled(C.OptionsEnabled);
        L->GetHotTrackOptions()->SetColor(static_cast<TColor>(Hot));
        L->GetHotTrackOptions()->SetFrameVisible(C.FrameVisible);
        L->GetHotTrackOptions()->SetFrameColor(static_cast<TColor>(Frame));
        ShootLabel(Form, L); // the normal look first
        const TPoint Over = Form->ClientToScreen(TPoint{10 + 70, 10 + 12});
        TestMouseMove(Over.X, Over.Y);
        TestPumpMessages();
        ASSERT_TRUE(L->GetMouseOver()) << C.Name;
        const TLabelShot S = ShootLabel(Form, L);
        const COLORREF Corner = S.At(0, 0), Side = S.At(0, S.H / 2), Inside = S.At(70, S.H / 2);
        if (C.Corner != Any) {
            EXPECT_EQ(C.Corner, Corner) << C.Name << std::hex << " corner " << Corner;
        }
        if (C.Side != Any) {
            EXPECT_EQ(C.Side, Side) << C.Name << std::hex << " side " << Side;
        }
        if (C.Inside != Any) {
            EXPECT_EQ(C.Inside, Inside) << C.Name << std::hex << " inside " << Inside;
        }
        // Only the hot-track font's colour brings blue (the form is black here).
        EXPECT_EQ(C.HotFont, S.CountWhere([](COLORREF P) { return BlueOf(P) > 0x80; }) > 10) << C.Name;
        if (!C.OptionsEnabled) {
            EXPECT_EQ(0, S.Count(Hot)) << C.Name << ": nothing painted behind the text";
        }
        if (C.Rounded > 0) {
            // The cut corner is left as it was: neither frame nor fill.
            for (TPoint P : {TPoint{0, 0}, TPoint{1, 1}}) {
                EXPECT_NE(Frame, S.At(P.X, P.Y)) << C.Name << ": the corner is cut";
                EXPECT_NE(Hot, S.At(P.X, P.Y)) << C.Name << ": the corner is cut";
            }
            EXPECT_EQ(Frame, S.At(C.Rounded, 0)) << C.Name << ": the top edge starts after the cut";
        }
        L->Free();
    }
}

// The shadow is drawn ShadowSize pixels towards its position, under the
// text; an auto-sized label grows by the shadow on its right and bottom.
TEST_F(JvLabelTest, TheShadowLiesTowardsItsPosition) {
    const COLORREF Background = ColorToRGB(clRed);
    struct Case {
        TShadowPosition Pos;
        int DX, DY;       // the shadow's offset from the text
        int GrowW, GrowH; // what the shadow adds to an auto-sized label
    };
    const Case Cases[] = {
        {spLeftTop, -2, -2, 0, 0},
        {spLeftBottom, -2, 2, 0, 2},
        {spRightBottom, 2, 2, 2, 2},
        {spRightTop, 2, -2, 2, 0},
    };
    // Black text on red, the shadow yellow: only the shadow brings green.
    auto Yellowish = [](COLORREF C) { return GreenOf(C) > 0x80; };
    for (const Case& C : Cases) {
        auto* L = PlainLabel(Form, "Shadow", 10, 10, 120, 40);
        auto* Ref = PlainLabel(Form, "Shadow", 10, 60, 120, 40);
        for (TJvLabel* Each : {L, Ref}) {
            Each->SetMargin(6);
            Each->SetShadowColor(clYellow);
            Each->SetShadowPos(C.Pos);
        }
        L->SetShadowSize(2);
        const TLabelShot S = ShootLabel(Form, L), R = ShootLabel(Form, Ref);
        EXPECT_EQ(0, R.CountWhere(Yellowish)) << C.Pos << ": at size 0 the shadow lies under the text";
        EXPECT_GT(S.CountWhere(Yellowish), 10) << C.Pos << ": the shadow in its colour";
        // The ink of text and shadow together: the text's, stretched by the offset.
        const TRect Text = R.InkBox(Background), Both = S.InkBox(Background);
        ASSERT_LE(Text.Left, Text.Right) << C.Pos;
        EXPECT_EQ(Text.Left + std::min(C.DX, 0), Both.Left) << C.Pos;
        EXPECT_EQ(Text.Right + std::max(C.DX, 0), Both.Right) << C.Pos;
        EXPECT_EQ(Text.Top + std::min(C.DY, 0), Both.Top) << C.Pos;
        EXPECT_EQ(Text.Bottom + std::max(C.DY, 0), Both.Bottom) << C.Pos;
        L->Free();
        Ref->Free();
        auto* A = NewLabel("Shadow");
        A->SetShadowPos(C.Pos);
        const int W = A->GetWidth(), H = A->GetHeight();
        A->SetShadowSize(2);
        EXPECT_EQ(W + C.GrowW, A->GetWidth()) << C.Pos;
        EXPECT_EQ(H + C.GrowH, A->GetHeight()) << C.Pos;
        A->Free();
    }
}

// A text too wide for the label is shortened with "..." as its ellipsis
// asks: at any letter, at a word, or inside a path keeping the file name.
TEST_F(JvLabelTest, TheEllipsisShortensTextThatDoesNotFit) {
    struct Case {
        TJvTextEllipsis Ellipsis;
        const char* Caption;
        const char* Shown;
        const char* Fits; // the width the text box is given
    };
    const Case Cases[] = {
        {teEndEllipsis, "alpha beta gamma delta", "alpha beta gam...", "alpha beta gam..."},
        {teWordEllipsis, "alpha beta gamma delta", "alpha beta...", "alpha beta gam..."},
        {tePathEllipsis, "C:\\data\\backups\\detector.glb", "C:\\data\\ba...\\detector.glb",
         "C:\\data\\ba...\\detector.glb"},
        {teNone, "alpha beta gamma delta", "alpha beta gamma delta", "alpha beta gam..."},
    };
    for (const Case& C : Cases) {
        auto* L = PlainLabel(Form, C.Caption, 10, 10, 60, 20);
        TBitmap Measure;
        Measure.GetCanvas()->SetFont(L->GetFont());
        // The text box is the client less one pixel at the right.
        const int W = Measure.GetCanvas()->TextWidth(C.Fits) + 1;
        ASSERT_LT(W, Measure.GetCanvas()->TextWidth(C.Caption)) << C.Caption;
        L->SetWidth(W);
        L->SetTextEllipsis(C.Ellipsis);
        auto* Ref = PlainLabel(Form, C.Shown, 10, 40, W, 20);
        const TLabelShot Got = ShootLabel(Form, L), Want = ShootLabel(Form, Ref);
        ASSERT_GT(Want.Count(ColorToRGB(clBlack)), 0);
        EXPECT_TRUE(Got.Px == Want.Px) << C.Ellipsis << ": drawn as \"" << C.Shown << "\"";
        L->Free();
        Ref->Free();
    }
}

namespace {

// An image list of Count images, each Size pixels square.
TImageList* NewImages(TComponent* Owner, int Size, int Count) {
    auto* List = new TImageList(Owner);
    List->SetWidth(Size);
    List->SetHeight(Size);
    TBitmap Image;
    Image.SetWidth(Size);
    Image.SetHeight(Size);
    for (int I = 0; I < Count; ++I)
        List->Add(&Image, nullptr);
    return List;
}

bool RepaintPending(TForm* Form) {
    RECT R{};
    return GetUpdateRect(Form->GetHandle(), &R, FALSE) != FALSE;
}

} // namespace

// A new label holds every property's default and draws opaque.
TEST_F(JvLabelTest, ANewLabelHoldsEveryDefault) {
    auto L = std::make_unique<TJvLabel>(nullptr);
    EXPECT_TRUE(L->GetControlStyle().Contains(csOpaque));
    EXPECT_TRUE(L->GetControlStyle().Contains(csReplicatable));
    EXPECT_EQ(taLeftJustify, L->GetAlignment());
    EXPECT_EQ(0, L->GetAngle());
    EXPECT_EQ(nullptr, L->GetFocusControl());
    EXPECT_FALSE(L->GetHotTrack());
    EXPECT_NE(nullptr, L->GetHotTrackFont());
    EXPECT_TRUE(L->GetHotTrackFontOptions() == DefaultTrackFontOptions);
    EXPECT_EQ(nullptr, L->GetImages());
    EXPECT_EQ(tlTop, L->GetLayout());
    EXPECT_EQ(0, L->GetMargin());
    EXPECT_EQ(0, L->GetRoundedFrame());
    EXPECT_EQ(0, L->GetShadowSize());
    EXPECT_TRUE(L->GetShowAccelChar());
    EXPECT_FALSE(L->GetShowFocus());
    EXPECT_EQ(teNone, L->GetTextEllipsis());
    EXPECT_EQ("", L->GetURL());
    EXPECT_FALSE(L->GetWordWrap());
    EXPECT_FALSE(L->GetHotTrackOptions()->GetEnabled());
    EXPECT_FALSE(L->GetHotTrackOptions()->GetFrameVisible());
    EXPECT_EQ(L.get(), L->GetHotTrackOptions()->GetOwner());
}

// Every property write asks for the repaint its property needs, a write of
// the value already held asks for none, and the settings the label only
// remembers never repaint. The cases run in order on one label.
TEST_F(JvLabelTest, EachWriteRepaintsAsItsPropertyAsks) {
    auto* Images = NewImages(Form, 16, 2);
    auto* Target = NewEdit(10);
    auto* L = PlainLabel(Form, "Name", 10, 10, 120, 30);
    struct Case {
        const char* Name;
        std::function<void()> Write;
        bool Repaints, AgainRepaints; // the first write, the same write again
    };
    const Case Cases[] = {
        {"Alignment", [&] { L->SetAlignment(taCenter); }, true, false},
        {"Angle, written again as its negative", [&] { L->SetAngle(L->GetAngle() ? -270 : 90); }, true,
         false},
        {"FrameColor", [&] { L->SetFrameColor(clYellow); }, true, false},
        {"Layout", [&] { L->SetLayout(tlCenter); }, true, false},
        {"Margin", [&] { L->SetMargin(3); }, true, false},
        {"RoundedFrame", [&] { L->SetRoundedFrame(5); }, true, false},
        {"ShadowColor", [&] { L->SetShadowColor(clYellow); }, true, false},
        {"ShadowPos", [&] { L->SetShadowPos(spLeftTop); }, true, false},
        {"ShadowSize", [&] { L->SetShadowSize(2); }, true, false},
        {"ShowAccelChar", [&] { L->SetShowAccelChar(false); }, true, false},
        {"TextEllipsis", [&] { L->SetTextEllipsis(teEndEllipsis); }, true, false},
        {"Images", [&] { L->SetImages(Images); }, true, false},
        {"ImageIndex", [&] { L->SetImageIndex(1); }, true, false},
        {"Spacing", [&] { L->SetSpacing(8); }, true, false},
        {"FocusControl without ShowFocus", [&] { L->SetFocusControl(Target); }, false, false},
        {"ShowFocus", [&] { L->SetShowFocus(true); }, true, false},
        {"FocusControl with ShowFocus: always", [&] { L->SetFocusControl(nullptr); }, true, true},
        {"HotTrack: remembered only", [&] { L->SetHotTrack(true); }, false, false},
        {"AutoOpenURL: remembered only", [&] { L->SetAutoOpenURL(false); }, false, false},
        {"URL: remembered only", [&] { L->SetURL("https://example.org/"); }, false, false},
        {"Caption", [&] { L->SetCaption("Other"); }, true, false},
        {"HotTrackFontOptions, the mouse elsewhere", [&] { L->SetHotTrackFontOptions({hoFollowFont}); },
         false, false},
        {"the hot-track options are not listened to", [&] { L->GetHotTrackOptions()->SetColor(clLime); },
         false, false},
    };
    for (const Case& C : Cases) {
        TestPumpMessages();
        ASSERT_FALSE(RepaintPending(Form)) << C.Name;
        C.Write();
        EXPECT_EQ(C.Repaints, RepaintPending(Form)) << C.Name;
        TestPumpMessages();
        C.Write();
        EXPECT_EQ(C.AgainRepaints, RepaintPending(Form)) << C.Name << ", again";
    }
    EXPECT_EQ(90, L->GetAngle());
    EXPECT_EQ(8, L->GetSpacing());
    EXPECT_EQ("https://example.org/", L->GetURL());
}

// A write that changes what an auto-sized label shows fits its bounds at
// once: the label ends as large as one given the same settings before its
// caption.
TEST_F(JvLabelTest, AnAutoSizedLabelFitsEachChangeAtOnce) {
    auto* Images = NewImages(Form, 24, 2);
    struct Case {
        const char* Name;
        std::function<void(TJvLabel*)> Before, Change;
    };
    const auto Nothing = [](TJvLabel*) {};
    const Case Cases[] = {
        {"Angle", Nothing, [](TJvLabel* L) { L->SetAngle(90); }},
        {"Images", [](TJvLabel* L) { L->SetImageIndex(0); }, [&](TJvLabel* L) { L->SetImages(Images); }},
        {"ImageIndex", [&](TJvLabel* L) { L->SetImages(Images); }, [](TJvLabel* L) { L->SetImageIndex(1); }},
        {"Spacing",
         [&](TJvLabel* L) {
             L->SetImages(Images);
             L->SetImageIndex(0);
         },
         [](TJvLabel* L) { L->SetSpacing(20); }},
        {"Font", Nothing, [](TJvLabel* L) { L->GetFont()->SetHeight(-30); }},
        {"AutoSize turned on",
         [](TJvLabel* L) {
             L->SetAutoSize(false);
             L->SetBounds(10, 10, 300, 90);
         },
         [](TJvLabel* L) { L->SetAutoSize(true); }},
        {"AutoSize written again", [](TJvLabel* L) { L->SetBounds(10, 10, 300, 90); },
         [](TJvLabel* L) { L->SetAutoSize(true); }},
    };
    for (const Case& C : Cases) {
        auto* L = NewLabel("Fit me");
        C.Before(L);
        const TRect Was = L->GetBoundsRect();
        C.Change(L);
        auto* Ref = new TJvLabel(Form);
        Ref->SetParent(Form);
        Ref->SetBounds(10, 10, 65, 17);
        C.Before(Ref);
        C.Change(Ref);
        Ref->SetCaption("Fit me");
        EXPECT_NE(Was, L->GetBoundsRect()) << C.Name << ": the change shows in the size";
        EXPECT_EQ(Ref->GetWidth(), L->GetWidth()) << C.Name;
        EXPECT_EQ(Ref->GetHeight(), L->GetHeight()) << C.Name;
        L->Free();
        Ref->Free();
    }
}

namespace {

// Keeps the size a label has when the whole form has been read.
class TLoadProbeLabel : public TJvLabel {
public:
    using TJvLabel::TJvLabel;
    TRect BeforeLoaded;

protected:
    void Loaded() override {
        BeforeLoaded = GetBoundsRect();
        TJvLabel::Loaded();
    }
};

} // namespace

// A label read from a form stream keeps the stream's size while it is read
// and fits its content once the whole form is read.
TEST_F(JvLabelTest, ALoadedLabelFitsItsTextOnceLoaded) {
    TMemoryStream Stream;
    {
        TWriter W(&Stream);
        W.WriteSignature();
        W.WriteStr("TJvLabel");
        W.WriteStr("lblFit");
        W.WritePropName("Left");
        W.WriteInteger(10);
        W.WritePropName("Top");
        W.WriteInteger(10);
        W.WritePropName("Width");
        W.WriteInteger(300);
        W.WritePropName("Height");
        W.WriteInteger(90);
        W.WritePropName("Caption");
        W.WriteString("Fit me");
        W.WritePropName("Margin");
        W.WriteInteger(2);
        // A label following its parent's font is fitted again by the font.
        W.WritePropName("ParentFont");
        W.WriteBoolean(false);
        W.WriteListEnd();
        W.WriteListEnd();
    }
    Stream.SetPosition(0);
    auto* L = new TLoadProbeLabel(Form);
    L->SetParent(Form);
    ReadComponentFromStream(&Stream, L);
    EXPECT_EQ((TRect{10, 10, 310, 100}), L->BeforeLoaded) << "no fit while the stream is read";
    auto* Ref = NewLabel("Fit me");
    Ref->SetParentFont(false);
    Ref->SetMargin(2);
    EXPECT_EQ(Ref->GetWidth(), L->GetWidth());
    EXPECT_EQ(Ref->GetHeight(), L->GetHeight());
}

// The label answers for its hot-track settings as an interface that does
// not govern its lifetime, and copies them from another label's.
TEST_F(JvLabelTest, HotTrackSettingsCopyFromAnotherLabel) {
    EXPECT_EQ("{8F1B40FB-D8E3-46FE-A7A3-21CE4B199A8F}", GUIDToString(IJvHotTrackSettings::IID()));
    auto* From = NewLabel("from");
    auto* To = NewLabel("to");
    void* Got = nullptr;
    ASSERT_EQ(S_OK, To->QueryInterface(IJvHotTrackSettings::IID(), &Got));
    auto* Settings = static_cast<IJvHotTrackSettings*>(Got);
    EXPECT_EQ(static_cast<IJvHotTrackSettings*>(To), Settings);
    EXPECT_EQ(-1, Settings->_AddRef());
    EXPECT_EQ(-1, Settings->_Release());
    From->SetHotTrack(true);
    From->GetHotTrackFont()->SetColor(clLime);
    From->GetHotTrackFont()->SetHeight(-20);
    From->SetHotTrackFontOptions({hoFollowFont, hoPreserveColor, hoPreserveHeight});
    From->GetHotTrackOptions()->SetEnabled(true);
    From->GetHotTrackOptions()->SetFrameColor(clRed);
    struct Case {
        const char* Name;
        IJvHotTrackSettings* Source;
        bool Copies;
    };
    const Case Cases[] = {
        {"nil", nullptr, false},
        {"itself", Settings, false},
        {"another label", From, true},
    };
    for (const Case& C : Cases) {
        Settings->AssignHotTrack(C.Source);
        EXPECT_EQ(C.Copies, To->GetHotTrack()) << C.Name;
        EXPECT_EQ(C.Copies, To->GetHotTrackFont()->GetColor() == clLime) << C.Name;
        EXPECT_EQ(C.Copies, To->GetHotTrackFont()->GetHeight() == -20) << C.Name;
        EXPECT_EQ(C.Copies, To->GetHotTrackFontOptions() == From->GetHotTrackFontOptions()) << C.Name;
        EXPECT_EQ(C.Copies, To->GetHotTrackOptions()->GetEnabled()) << C.Name;
        EXPECT_EQ(C.Copies, To->GetHotTrackOptions()->GetFrameColor() == clRed) << C.Name;
    }
    // The options stay the label's own object.
    EXPECT_NE(From->GetHotTrackOptions(), To->GetHotTrackOptions());
}

// Each hot-track option announces itself as changing, by name, stores,
// announces itself changed, by name, and then the change; an unchanged
// value announces nothing. Only another options object can be assigned.
TEST_F(JvLabelTest, EachHotTrackOptionAnnouncesItsChangeInOrder) {
    TJvHotTrackOptions O(nullptr);
    std::vector<AnsiString> Log;
    const auto Value = [&](const AnsiString& Name) -> AnsiString {
        if (Name == "Enabled") return O.GetEnabled() ? "on" : "off";
        if (Name == "FrameVisible") return O.GetFrameVisible() ? "on" : "off";
        return IntToStr(static_cast<Integer>(Name == "Color" ? O.GetColor() : O.GetFrameColor()));
    };
    O.SetOnChanging(TNotifyEvent([&](TObject*) { Log.push_back("changing"); }));
    O.SetOnChangingProperty(
        [&](TObject*, const AnsiString& N) { Log.push_back("changing " + N + " " + Value(N)); });
    O.SetOnChangedProperty(
        [&](TObject*, const AnsiString& N) { Log.push_back("changed " + N + " " + Value(N)); });
    O.SetOnChanged(TNotifyEvent([&](TObject*) { Log.push_back("changed"); }));
    struct Case {
        const char* Name;
        std::function<void()> Write;
        const char *Was, *Now;
    };
    const Case Cases[] = {
        {"Enabled", [&] { O.SetEnabled(true); }, "off", "on"},
        {"Color", [&] { O.SetColor(TColorOf(0x0000FF)); }, "13811126", "255"},
        {"FrameVisible", [&] { O.SetFrameVisible(true); }, "off", "on"},
        {"FrameColor", [&] { O.SetFrameColor(TColorOf(0x00FF00)); }, "6956042", "65280"},
    };
    for (const Case& C : Cases) {
        Log.clear();
        C.Write();
        EXPECT_EQ((std::vector<AnsiString>{"changing", AnsiString("changing ") + C.Name + " " + C.Was,
                                           AnsiString("changed ") + C.Name + " " + C.Now, "changed"}),
                  Log)
            << C.Name;
        Log.clear();
        C.Write();
        EXPECT_TRUE(Log.empty()) << C.Name << ": unchanged";
    }
    TFont NotOptions;
    EXPECT_THROW(O.Assign(&NotOptions), EConvertError);
}

// Images that show, or new images, leave the provider's item for the
// label's own caption and image.
TEST_F(JvLabelTest, ShowingAnImageDetachesTheProvider) {
    auto* Images = NewImages(Form, 16, 2);
    auto P = new TTestProvider;
    P->AddItem("Hello", "From the provider");
    P->ServiceClasses = {TJvDataConsumerItemSelect::ClassRef()};
    auto* L = NewLabel("Own");
    struct Step {
        const char* Name;
        std::function<void()> Change;
        bool Detaches;
    } Steps[] = {
        {"new images", [&] { L->SetImages(Images); }, true},
        {"an index while none shows", [&] { L->SetImageIndex(0); }, false},
        {"another index while one shows", [&] { L->SetImageIndex(1); }, true},
    };
    for (const Step& S : Steps) {
        L->GetProvider()->SetProvider(P);
        ASSERT_TRUE(L->HasProvider()) << S.Name;
        S.Change();
        EXPECT_EQ(!S.Detaches, L->HasProvider()) << S.Name;
    }
    L->Free();
    P->Shutdown();
}

// An image list freed while the label shows it leaves the label without
// images and without a dangling reference.
TEST_F(JvLabelTest, RemovedImageListIsForgotten) {
    auto* Images = NewImages(Form, 16, 1);
    auto* L = NewLabel("Image");
    L->SetImages(Images);
    L->SetImageIndex(0);
    const int WithImage = L->GetWidth();
    Images->Free();
    EXPECT_EQ(nullptr, L->GetImages());
    EXPECT_FALSE(L->HasImage());
    EXPECT_LT(L->GetWidth(), WithImage);
    L->Invalidate();
    TestPumpMessages();
}

// The hot-track font follows the label's font in every attribute its
// options do not preserve, when the font changes and when the options do.
TEST_F(JvLabelTest, TheHotTrackFontFollowsTheFont) {
    auto* L = NewLabel("Follow");
    TFont* Hot = L->GetHotTrackFont();
    Hot->SetColor(clLime);
    Hot->SetStyle(TFontStyles{fsItalic});
    L->GetFont()->SetHeight(-20);
    L->GetFont()->SetName("Courier New");
    L->GetFont()->SetColor(clNavy);
    L->GetFont()->SetStyle(TFontStyles{fsBold});
    // The defaults preserve colour and style.
    EXPECT_EQ(-20, Hot->GetHeight());
    EXPECT_EQ("Courier New", Hot->GetName());
    EXPECT_EQ(clLime, Hot->GetColor());
    EXPECT_TRUE(Hot->GetStyle() == TFontStyles{fsItalic});
    L->SetHotTrackFontOptions({hoFollowFont, hoPreserveStyle});
    EXPECT_EQ(clNavy, Hot->GetColor());
    EXPECT_TRUE(Hot->GetStyle() == TFontStyles{fsItalic});
    L->SetHotTrackFontOptions({});
    L->GetFont()->SetHeight(-30);
    EXPECT_EQ(-20, Hot->GetHeight()) << "without hoFollowFont the hot-track font keeps its own";
}

// A change of the hot-track font repaints the label while the mouse is over
// it, and only then.
TEST_F(JvLabelTest, AHotTrackFontChangeRepaintsOnlyUnderTheMouse) {
    auto* L = NewLabel("hover");
    L->SetHotTrack(true);
    struct Case {
        const char* Name;
        TPoint At;
        bool Over;
    };
    const Case Cases[] = {{"under the mouse", {20, 15}, true}, {"the mouse elsewhere", {300, 150}, false}};
    TColor Colour = clLime;
    for (const Case& C : Cases) {
        const TPoint P = Form->ClientToScreen(C.At);
        TestMouseMove(P.X, P.Y);
        TestPumpMessages();
        ASSERT_EQ(C.Over, L->GetMouseOver()) << C.Name;
        ASSERT_FALSE(RepaintPending(Form)) << C.Name;
        Colour = Colour == clLime ? clFuchsia : clLime;
        L->GetHotTrackFont()->SetColor(Colour);
        EXPECT_EQ(C.Over, RepaintPending(Form)) << C.Name;
    }
}

namespace {

// An item's click handling: counts the clicks and answers as told.
class TTestItemClick : public TJvDataItemAggregatedObject, public IJvDataItemClick {
    K_CLASS(TTestItemClick, TJvDataItemAggregatedObject)
public:
    using TJvDataItemAggregatedObject::TJvDataItemAggregatedObject;
    bool HandleClick(TObject* Sender) override {
        Senders.push_back(Sender);
        return Handles;
    }
    bool Handles = false;
    std::vector<TObject*> Senders;
};

// A provider with one item, "Hello", selected in Label's consumer.
TTestProvider* AttachHello(TJvLabel* Label, const AnsiString& Text, TJvBaseDataItem** Item = nullptr) {
    auto P = new TTestProvider;
    TJvBaseDataItem* Hello = P->AddItem("Hello", Text);
    if (Item) *Item = Hello;
    P->ServiceClasses = {TJvDataConsumerItemSelect::ClassRef()};
    Label->GetProvider()->SetProvider(P);
    dynamic_cast<TJvDataConsumerItemSelect*>(Label->GetProvider()->ServiceAt(0))->SetItem("Hello");
    return P;
}

} // namespace

// The provider's item decides a click first: a click it handles neither
// fires OnClick nor opens the URL.
TEST_F(JvLabelTest, TheProvidersItemHandlesAClickFirst) {
    std::vector<AnsiString> Opened;
    SetShellLauncher([&](const AnsiString& Target) {
        Opened.push_back(Target);
        return true;
    });
    auto* L = NewLabel("Own");
    TJvBaseDataItem* Item = nullptr;
    auto* P = AttachHello(L, "From the provider", &Item);
    auto* ItemClick = CreateExtension<TTestItemClick>(Item);
    L->SetURL("https://example.org/");
    int Clicks = 0;
    L->SetOnClick(TNotifyEvent([&](TObject*) { ++Clicks; }));
    struct Case {
        const char* Name;
        bool Handles;
        int Clicks;
        std::size_t Opened;
    };
    const Case Cases[] = {{"handled by the item", true, 0, 0}, {"left to the label", false, 1, 1}};
    for (const Case& C : Cases) {
        Clicks = 0;
        Opened.clear();
        ItemClick->Senders.clear();
        ItemClick->Handles = C.Handles;
        L->Click();
        EXPECT_EQ((std::vector<TObject*>{L}), ItemClick->Senders) << C.Name;
        EXPECT_EQ(C.Clicks, Clicks) << C.Name;
        EXPECT_EQ(C.Opened, Opened.size()) << C.Name;
    }
    L->Free();
    P->Shutdown();
}

// With a provider the label's text is its item's: the accelerator is the
// item's marked letter, not the caption's.
TEST_F(JvLabelTest, TheProvidersItemGivesTheAcceleratorText) {
    auto* Target = NewEdit(10);
    auto* Other = NewEdit(100);
    auto* L = NewLabel("&Own");
    L->SetFocusControl(Target);
    auto* P = AttachHello(L, "&Provided");
    for (auto [Key, Focuses] : {std::pair{'P', true}, std::pair{'O', false}}) {
        Other->SetFocus();
        TestPumpMessages();
        Form->Perform(CM_DIALOGCHAR, static_cast<WPARAM>(Key), JvShiftToKeyData(TShiftState{ssAlt}));
        TestPumpMessages();
        EXPECT_EQ(Focuses, GetFocus() == Target->GetHandle()) << Key;
    }
    L->Free();
    P->Shutdown();
}

// Leaving the provider fits the label to its own caption again.
TEST_F(JvLabelTest, LeavingTheProviderFitsTheOwnCaptionAgain) {
    auto* L = NewLabel("Own");
    const int OwnWidth = L->GetWidth();
    auto* P = AttachHello(L, "From the provider");
    ASSERT_GT(L->GetWidth(), OwnWidth);
    L->GetProvider()->SetProvider(nullptr);
    EXPECT_EQ(OwnWidth, L->GetWidth());
    L->Free();
    P->Shutdown();
}

// A change inside the label's image list repaints the label.
TEST_F(JvLabelTest, AChangedImageListRepaintsTheLabel) {
    auto* Images = NewImages(Form, 16, 1);
    auto* L = PlainLabel(Form, "Image", 10, 10, 120, 30);
    L->SetImages(Images);
    L->SetImageIndex(0);
    TestPumpMessages();
    ASSERT_FALSE(RepaintPending(Form));
    TBitmap More;
    More.SetWidth(16);
    More.SetHeight(16);
    Images->Add(&More, nullptr);
    EXPECT_TRUE(RepaintPending(Form));
}

// Transparent is the absence of csOpaque, both ways.
TEST_F(JvLabelTest, TransparentIsTheAbsenceOfOpaque) {
    auto* L = NewLabel("see through");
    for (bool Value : {true, false, true}) {
        L->SetTransparent(Value);
        EXPECT_EQ(!Value, L->GetControlStyle().Contains(csOpaque)) << Value;
        EXPECT_EQ(Value, L->GetTransparent()) << Value;
    }
    TControlStyle Style = L->GetControlStyle();
    Style.Include(csOpaque);
    L->SetControlStyle(Style);
    EXPECT_FALSE(L->GetTransparent());
}

// A disabled label takes no notice of the mouse entering it, and a hot one
// turns hot only while enabled.
TEST_F(JvLabelTest, ADisabledLabelIgnoresTheMouseEntering) {
    auto* L = NewLabel("hover");
    L->SetHotTrack(true);
    int Enters = 0;
    L->SetOnMouseEnter(TNotifyEvent([&](TObject*) { ++Enters; }));
    L->SetEnabled(false);
    const TPoint Over = Form->ClientToScreen(TPoint{20, 15});
    TestMouseMove(Over.X, Over.Y);
    TestPumpMessages();
    EXPECT_FALSE(L->GetMouseOver());
    EXPECT_EQ(0, Enters);
    // Told directly that the mouse came in, it still takes no notice.
    L->Perform(CM_MOUSEENTER, 0, 0);
    TestPumpMessages();
    EXPECT_FALSE(L->GetMouseOver());
    EXPECT_EQ(0, Enters);
}

namespace {

// An item that draws itself: a fixed size, and a record of each paint.
class TTestItemRenderer : public TJvDataItemAggregatedObject, public IJvDataItemRenderer {
    K_CLASS(TTestItemRenderer, TJvDataItemAggregatedObject)
public:
    using TJvDataItemAggregatedObject::TJvDataItemAggregatedObject;
    struct TPaint {
        TProviderDrawStates State;
        TColor Font, Brush;
    };
    void PaintSelf(TCanvas* Canvas, TRect, TProviderDrawStates State) override {
        Paints.push_back({State, Canvas->GetFont()->GetColor(), Canvas->GetBrush()->GetColor()});
    }
    TSize SizeSelf(TCanvas*) override { return TSize{50, 20}; }
    std::vector<TPaint> Paints;
};

} // namespace

// The provider's item measures and paints itself: the label is as wide as
// the item says (and the text box's pixel), the brush is the label's colour,
// the font the hot-track font while the mouse is over the label, and a
// disabled label asks for the disabled look.
TEST_F(JvLabelTest, TheProvidersItemDrawsItselfInTheLabelsState) {
    auto* L = NewLabel("Own");
    L->SetColor(clYellow);
    L->GetFont()->SetColor(clNavy);
    L->GetHotTrackFont()->SetColor(clLime);
    // While hot the label fills with the hot colour first.
    L->SetHotTrack(true);
    L->GetHotTrackOptions()->SetEnabled(true);
    L->GetHotTrackOptions()->SetColor(clAqua);
    TJvBaseDataItem* Item = nullptr;
    auto* P = AttachHello(L, "From the provider", &Item);
    auto* Renderer = CreateExtension<TTestItemRenderer>(Item);
    L->GetProvider()->SetProvider(nullptr);
    L->GetProvider()->SetProvider(P);
    dynamic_cast<TJvDataConsumerItemSelect*>(L->GetProvider()->ServiceAt(0))->SetItem("Hello");
    EXPECT_EQ(51, L->GetWidth());
    EXPECT_EQ(20, L->GetHeight());
    struct Case {
        const char* Name;
        bool Enabled;
        TPoint Mouse;
        TProviderDrawStates State;
        TColor Font;
    };
    const Case Cases[] = {
        {"enabled", true, {300, 150}, pdsNormal, clNavy},
        {"under the mouse", true, {20, 15}, pdsNormal, clLime},
        {"disabled", false, {300, 150}, pdsDisabled, clNavy},
    };
    for (const Case& C : Cases) {
        L->SetEnabled(C.Enabled);
        const TPoint At = Form->ClientToScreen(C.Mouse);
        TestMouseMove(At.X, At.Y);
        TestPumpMessages();
        Renderer->Paints.clear();
        L->Invalidate();
        TestPumpMessages();
        ASSERT_FALSE(Renderer->Paints.empty()) << C.Name;
        const TTestItemRenderer::TPaint& Got = Renderer->Paints.back();
        EXPECT_EQ(C.State, Got.State) << C.Name;
        EXPECT_EQ(C.Font, Got.Font) << C.Name;
        EXPECT_EQ(clYellow, Got.Brush) << C.Name;
    }
    L->Free();
    P->Shutdown();
}

// With a provider but no item chosen the label shows its own caption.
TEST_F(JvLabelTest, WithoutAChosenItemTheLabelShowsItsCaption) {
    auto* L = PlainLabel(Form, "Name", 10, 10, 90, 20);
    auto* Ref = PlainLabel(Form, "Name", 10, 40, 90, 20);
    auto* P = new TTestProvider;
    P->AddItem("Hello", "From the provider");
    P->ServiceClasses = {TJvDataConsumerItemSelect::ClassRef()};
    L->GetProvider()->SetProvider(P);
    ASSERT_TRUE(L->HasProvider());
    const TLabelShot Got = ShootLabel(Form, L), Want = ShootLabel(Form, Ref);
    ASSERT_GT(Want.Count(ColorToRGB(clBlack)), 0);
    EXPECT_TRUE(Got.Px == Want.Px);
    L->Free();
    P->Shutdown();
}

// While the left button is held the label is not hot; releasing it over the
// label makes it hot again.
TEST_F(JvLabelTest, AHeldLeftButtonKeepsTheLabelFromHovering) {
    auto* L = NewLabel("hover");
    L->SetHotTrack(true);
    const TPoint Over = Form->ClientToScreen(TPoint{20, 15});
    TestMouseMove(Over.X, Over.Y);
    TestPumpMessages();
    ASSERT_TRUE(L->GetMouseOver());
    TestMouseButton(true, true, Over.X, Over.Y);
    TestPumpMessages();
    // Looking again while the button is down.
    L->SetEnabled(false);
    L->SetEnabled(true);
    TestPumpMessages();
    EXPECT_FALSE(L->GetMouseOver()) << "the button is down";
    TestMouseButton(true, false, Over.X, Over.Y);
    TestPumpMessages();
    EXPECT_TRUE(L->GetMouseOver()) << "released over the label";
}

// An assignment stopped by a raising listener still closes its update: the
// next change is announced.
TEST_F(JvLabelTest, AnInterruptedHotTrackAssignmentClosesItsUpdate) {
    TJvHotTrackOptions A(nullptr), B(nullptr);
    B.SetEnabled(true);
    B.SetColor(clRed);
    bool Raise = true;
    int Changed = 0;
    A.SetOnChangedProperty([&](TObject*, const AnsiString&) {
        if (Raise) throw Exception("stopped");
    });
    A.SetOnChanged(TNotifyEvent([&](TObject*) { ++Changed; }));
    EXPECT_THROW(A.Assign(&B), Exception);
    EXPECT_TRUE(A.GetEnabled()) << "the first setting was stored";
    EXPECT_NE(clRed, A.GetColor()) << "the rest was not reached";
    Raise = false;
    Changed = 0;
    A.SetFrameVisible(true);
    EXPECT_EQ(1, Changed);
}

// The mouse coming or going repaints an opaque hot-tracking label even when
// a look at the pointer finds its hover state unchanged: told it entered
// with the pointer elsewhere, or told it was left with the pointer on it.
TEST_F(JvLabelTest, EnteringAndLeavingRepaintAHotTrackingOpaqueLabel) {
    struct Case {
        const char* Name;
        bool Enter, HotTrack, Transparent, PressBegan;
        bool Repaints;
    };
    const Case Cases[] = {
        {"enter, hot tracking", true, true, false, false, true},
        {"enter, no hot tracking", true, false, false, false, false},
        {"enter, transparent", true, true, true, false, false},
        {"enter, a press began on the label", true, true, false, true, false},
        {"leave, hot tracking", false, true, false, false, true},
        {"leave, no hot tracking", false, false, false, false, false},
        {"leave, transparent", false, true, true, false, false},
        {"leave, a press began on the label", false, true, false, true, true},
    };
    for (const Case& C : Cases) {
        auto* L = NewLabel("hover");
        L->SetHotTrack(C.HotTrack);
        L->SetTransparent(C.Transparent);
        // Entering: the pointer elsewhere; leaving: the pointer on the label.
        const TPoint At = Form->ClientToScreen(C.Enter ? TPoint{300, 150} : TPoint{20, 15});
        TestMouseMove(At.X, At.Y);
        TestPumpMessages();
        ASSERT_EQ(!C.Enter, L->GetMouseOver()) << C.Name;
        if (C.PressBegan) L->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        ASSERT_FALSE(RepaintPending(Form)) << C.Name;
        L->Perform(C.Enter ? CM_MOUSEENTER : CM_MOUSELEAVE, 0, 0);
        EXPECT_EQ(C.Enter, L->GetMouseOver()) << C.Name;
        EXPECT_EQ(C.Repaints, RepaintPending(Form)) << C.Name;
        L->Free();
        TestPumpMessages();
    }
}

// An auto-sized label with an image grows by the image's width and the
// spacing, and is at least as high as the image; with a provider attached
// the image takes no room.
TEST_F(JvLabelTest, AnImageWidensTheLabelByItsWidthAndTheSpacing) {
    auto* Images = NewImages(Form, 24, 1);
    auto* L = NewLabel("Fit me");
    const int W = L->GetWidth(), H = L->GetHeight();
    ASSERT_LT(H, 24);
    L->SetImages(Images);
    L->SetImageIndex(0);
    EXPECT_EQ(W + 24 + 4, L->GetWidth());
    EXPECT_EQ(24, L->GetHeight());
    L->SetSpacing(10);
    EXPECT_EQ(W + 24 + 10, L->GetWidth());
    auto* P = new TTestProvider;
    P->AddItem("Hello", "Fit me");
    P->ServiceClasses = {TJvDataConsumerItemSelect::ClassRef()};
    L->GetProvider()->SetProvider(P);
    dynamic_cast<TJvDataConsumerItemSelect*>(L->GetProvider()->ServiceAt(0))->SetItem("Hello");
    EXPECT_LT(L->GetWidth(), W + 24) << "the provider's item alone";
    EXPECT_LT(L->GetHeight(), 24) << "the provider's item alone";
    L->Free();
    P->Shutdown();
}
