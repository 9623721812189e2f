#include "controls/JvLabel.h"

#include "controls/JvHotTrackPersistent.h"
#include "controls/providers/JvDataConsumer.h"
#include "controls/providers/TestProviderSupport.h"
#include "platform/os/PlatformOS.h"
#include "platform/os/Shell.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/VclInputSupport.h"
#include "platform/win/Gdi.h"

#include <gtest/gtest.h>

#include <memory>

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
