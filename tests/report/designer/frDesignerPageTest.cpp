// The design surface: where it lies in the scroll box, which object a point
// hits, the selection's bounds and their ties, the order of bands in the
// page's list, drawing with occlusion, the grid, the column frames and the
// handles.
#include "report/designer/frDesignerPage.h"

#include "DesignerSurfaceSupport.h"
#include "report/designer/frDesign.h"

#include "report/engine/frBandView.h"
#include "report/engine/frMemoView.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frView.h"

#include "platform/vcl/Graphics.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Gdi.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// ------------------------------------------------------------- placement

struct PlacementCase {
    Integer ClientWidth, PageWidth, PageHeight, Position;
    bool Unlimited;
    TRect Bounds;
    Integer VertRange, HorzRange;
};

TEST(DesignerSurfacePlacement, FollowsPagePositionUnlessThePageIsTooWide) {
    const PlacementCase Cases[] = {
        // wider than the client width minus 11: at 10 whatever the position
        {700, 690, 1000, 5, false, Bounds(10, 10, 690, 1000), 1020, 10 + 690 - 16 + 10},
        {700, 690, 1000, 4, false, Bounds(10, 10, 690, 1000), 1020, 10 + 690 - 16 + 10},
        // exactly fits: client width - 11 equals the width
        {711, 700, 1000, 4, false, Bounds(0, 10, 700, 1000), 1020, 0 + 700 - 16 + 10},
        {1000, 700, 1000, 5, false, Bounds(150, 10, 700, 1000), 1020, 150 + 700 - 16 + 10},
        {1001, 700, 1000, 5, false, Bounds(150, 10, 700, 1000), 1020, 150 + 700 - 16 + 10},
        {1000, 700, 1000, 4, false, Bounds(289, 10, 700, 1000), 1020, 289 + 700 - 16 + 10},
        {1000, 700, 1000, 3, false, Bounds(10, 10, 700, 1000), 1020, 10 + 700 - 16 + 10},
        {1000, 700, 1000, 5, true, Bounds(150, 10, 700, 3000), 3020, 150 + 700 - 16 + 10},
    };
    for (const auto& C : Cases) {
        const TfrSurfacePlacement P =
            ComputeSurfacePlacement(C.ClientWidth, C.PageWidth, C.PageHeight, C.Position, C.Unlimited, 16);
        EXPECT_EQ(P.Bounds, C.Bounds) << C.ClientWidth << " " << C.Position;
        EXPECT_EQ(P.VertRange, C.VertRange) << C.ClientWidth << " " << C.Position;
        EXPECT_EQ(P.HorzRange, C.HorzRange) << C.ClientWidth << " " << C.Position;
    }
}

// -------------------------------------------------------------- ordering

std::string Order(const std::vector<TfrView*>& L) {
    std::string S;
    for (TfrView* V : L)
        S += std::string(V->Name.c_str()) + " ";
    return S;
}

TEST(DesignerSortBands, BandsFirstOverlayInFrontCrossBandsLast) {
    struct Item {
        const char* Name;
        Byte Kind, Type;
    };
    struct {
        std::vector<Item> Items;
        std::string Expected;
    } Cases[] = {
        {{{"m1", gtMemo, 0}, {"b1", gtBand, 0}, {"m2", gtMemo, 0}, {"b2", gtBand, 3}}, "b1 b2 m1 m2 "},
        {{{"b1", gtBand, 0}, {"o1", gtBand, 13}, {"o2", gtBand, 13}, {"m1", gtMemo, 0}}, "o1 b1 o2 m1 "},
        {{{"c1", gtBand, 18}, {"b1", gtBand, 3}, {"m1", gtLine, 0}, {"c2", gtBand, 20}, {"b2", gtBand, 4}},
         "b1 b2 c1 c2 m1 "},
        {{{"m1", gtMemo, 0}, {"c1", gtBand, 19}, {"o1", gtBand, 13}}, "o1 c1 m1 "},
        {{{"m1", gtMemo, 0}, {"m2", gtPicture, 0}}, "m1 m2 "},
        {{}, ""},
    };
    for (const auto& C : Cases) {
        std::vector<std::unique_ptr<TfrView>> Owned;
        std::vector<TfrView*> L;
        for (const Item& I : C.Items) {
            Owned.push_back(std::make_unique<TfrView>());
            Owned.back()->Name = I.Name;
            Owned.back()->Kind = I.Kind;
            Owned.back()->FrameTyp = I.Type;
            L.push_back(Owned.back().get());
        }
        SortBands(L);
        EXPECT_EQ(Order(L), C.Expected);
    }
}

// ---------------------------------------------------------- on the page

class OnThePage : public DesignerSurface {};

TEST_F(OnThePage, PlaceFollowsTheWindowsOptions) {
    Form->PagePosition = 3;
    Surface->Place();
    EXPECT_EQ(Surface->GetLeft(), 10);
    EXPECT_EQ(Surface->GetTop(), 10);
    EXPECT_EQ(Surface->GetHeight(), Page->PrnInfo.PageHeight);
    Form->UnlimitedHeight = true;
    Surface->Place();
    EXPECT_EQ(Surface->GetHeight(), 3 * Page->PrnInfo.PageHeight);
    EXPECT_EQ(Surface->VertRange, 10 + 3 * Page->PrnInfo.PageHeight + 10);
    // The scroll box scrolls as far as the ranges say: ten pixels below the
    // page, and never less than the page itself across.
    TScrollBox* Box = Form->ScrollBox1;
    EXPECT_EQ(Box->GetVertRange(), Surface->VertRange);
    EXPECT_EQ(Box->GetHorzRange(), Surface->HorzRange);
    EXPECT_EQ(Box->ContentSize().y, Surface->VertRange);
    EXPECT_GE(Box->ContentSize().x, 10 + Page->PrnInfo.PageWidth);
    Box->SetVertPosition(100000);
    EXPECT_EQ(Box->GetVertPosition(), Surface->VertRange - Box->GetClientHeight());
    EXPECT_EQ(Surface->GetTop() + Surface->GetHeight() + 10, Box->GetClientHeight());
    Box->SetVertPosition(0);
    // Nothing moves while a report is being loaded.
    Surface->DrawingDisabled = true;
    Form->UnlimitedHeight = false;
    Surface->Place();
    EXPECT_EQ(Surface->GetHeight(), 3 * Page->PrnInfo.PageHeight);
}

TEST_F(OnThePage, NothingIsDrawnWhileAReportIsOpened) {
    Add(gtMemo, 100, 100, 50, 20);
    TfrDesigner Designer;
    bool DisabledDuringLoad = false;
    auto* Pages = static_cast<TfrPages*>(Report->GetPages());
    Designer.OnLoadReport = [&](TfrReport*, AnsiString& Name, bool& Opened) {
        Pages->Clear(); // the page the surface showed is gone
        Pages->Add();
        DisabledDuringLoad = Surface->DrawingDisabled;
        // A repaint in the middle of the load, as a message box brings.
        Surface->Draw(10000, nullptr);
        Surface->DrawPositionBox();
        Surface->Place();
        Name = "Loaded.frf";
        Opened = true;
    };
    Form->OpenCommand();
    EXPECT_TRUE(DisabledDuringLoad);
    EXPECT_FALSE(Surface->DrawingDisabled);
    EXPECT_EQ(Form->Page, Pages->GetPage(0));
    EXPECT_TRUE(Form->Page->Objects.empty());
}

TEST_F(OnThePage, HitTestGrowsThinObjectsByThreePixels) {
    TfrView* Box = Add(gtMemo, 200, 200, 50, 50);
    TfrView* Line = Add(gtLine, 50, 100, 100, 0);
    struct {
        Integer X, Y;
        TfrView* Hit;
    } Cases[] = {
        {100, 97, Line}, {100, 102, Line},   {100, 103, nullptr}, {100, 96, nullptr},
        {47, 100, Line}, {46, 100, nullptr}, {152, 100, Line},    {153, 100, nullptr},
        {200, 200, Box}, {250, 250, Box},    {251, 251, nullptr}, {199, 220, nullptr},
    };
    for (const auto& C : Cases) {
        const Integer I = Surface->HitTest(C.X, C.Y);
        EXPECT_EQ(I < 0 ? nullptr : Page->Objects[size_t(I)], C.Hit) << C.X << "," << C.Y;
    }
    // The topmost of two overlapping objects wins.
    TfrView* Over = Add(gtMemo, 220, 220, 50, 50);
    EXPECT_EQ(Page->Objects[size_t(Surface->HitTest(230, 230))], Over);
}

TEST_F(OnThePage, SelectionBoundsTakeTheRightmostThenLowestThenEarliest) {
    TfrView* A = Add(gtMemo, 10, 40, 90, 20); // right 100, bottom 60
    TfrView* B = Add(gtMemo, 50, 10, 50, 70); // right 100, bottom 80
    TfrView* C = Add(gtMemo, 30, 5, 40, 200); // right 70, bottom 205
    TfrView* D = Add(gtMemo, 60, 60, 40, 20); // right 100, bottom 80: a full tie with B
    struct {
        std::initializer_list<TfrView*> Selected;
        Integer Index;
        TRect Frame;
    } Cases[] = {
        {{A, C}, 0, Rect(10, 5, 100, 60)},  {{A, B}, 1, Rect(10, 10, 100, 80)},
        {{B, D}, 1, Rect(50, 10, 100, 80)}, {{A, B, C, D}, 1, Rect(10, 5, 100, 80)},
        {{C, D}, 3, Rect(30, 5, 100, 80)},
    };
    for (const auto& Case : Cases) {
        Select(Case.Selected);
        EXPECT_TRUE(SelectionBoundsValid);
        EXPECT_EQ(Surface->BottomRightIndex, Case.Index);
        EXPECT_EQ(FrameRectangle, Case.Frame);
        EXPECT_EQ(SavedRect, Case.Frame);
        EXPECT_EQ(Surface->SelectionTopLeft, (TPoint{Case.Frame.Left, Case.Frame.Top}));
    }
    // One selected object has no group bounds.
    Select({A});
    EXPECT_FALSE(SelectionBoundsValid);
    EXPECT_EQ(Surface->BottomRightIndex, -1);
    EXPECT_EQ(Surface->SelectionTopLeft, (TPoint{10000, 10000}));
    EXPECT_EQ(Surface->TopSelected(), 0);
    Select({});
    EXPECT_EQ(Surface->TopSelected(), 3);
}

TEST_F(OnThePage, SnapToGridTruncatesOnlyWithAlignment) {
    Form->GridSize = 8;
    Integer X = 15, Y = 17;
    Surface->SnapToGrid(X, Y);
    EXPECT_EQ(X, 8);
    EXPECT_EQ(Y, 16);
    Form->GridAlign = false;
    X = 15;
    Surface->SnapToGrid(X, Y);
    EXPECT_EQ(X, 15);
}

// An object that notes each time it is drawn, with the canvas's clip box;
// filled unless said otherwise, so that it covers what lies beneath it.
struct TDrawNote {
    AnsiString Name;
    TRect Clip;
    bool Sees(Integer X, Integer Y) const { return PtInRegion(Rgn.get(), X, Y); }
    std::shared_ptr<std::remove_pointer_t<HRGN>> Rgn;
};
std::vector<TDrawNote> Notes;

class TRecordingView : public TfrView {
public:
    explicit TRecordingView(std::uint32_t Fill = 0xFFFFFF) {
        Kind = gtMemo;
        FillColor = Fill;
    }
    void Draw(TCanvas* C) override {
        TRect Box;
        HRGN R = CreateRectRgn(0, 0, 0, 0);
        if (::GetClipRgn(C->GetHandle(), R) == 1) GetRgnBox(R, &Box);
        Notes.push_back({Name, Box, {R, [](HRGN H) { DeleteObject(H); }}});
    }
};

TEST_F(OnThePage, DrawsFromTheTopDownEachObjectOnlyWhereNothingCoversIt) {
    auto Put = [this](const char* Name, Integer X, Integer Y, Integer W, Integer H) {
        auto* V = new TRecordingView;
        V->Name = Name;
        V->SetBounds(X, Y, W, H);
        Page->Objects.push_back(V);
        return V;
    };
    TfrView* Under = Put("Under", 0, 0, 100, 100);
    Put("Over", 0, 50, 100, 100);
    TfrView* Far = Put("Far", 400, 400, 50, 50);
    Notes.clear();
    Surface->Draw(10000, nullptr);
    ASSERT_EQ(Notes.size(), 3u);
    EXPECT_EQ(Notes[0].Name, "Far");
    EXPECT_EQ(Notes[1].Name, "Over");
    EXPECT_EQ(Notes[2].Name, "Under");
    // What "Over" covers (its rectangle and the pixel past its edges) is
    // clipped away from "Under", and "Far" sees all of itself.
    EXPECT_TRUE(Notes[2].Sees(50, 49));
    EXPECT_FALSE(Notes[2].Sees(50, 50));
    EXPECT_FALSE(Notes[2].Sees(100, 75));
    EXPECT_TRUE(Notes[2].Sees(101, 25));
    EXPECT_FALSE(Notes[2].Sees(420, 420));
    EXPECT_TRUE(Notes[1].Sees(50, 75));
    EXPECT_TRUE(Notes[0].Sees(420, 420));
    // Repaint of a region that only touches "Under": "Far" is not drawn ...
    HRGN U = CreateRectRgn(0, 0, 20, 20);
    Notes.clear();
    Surface->Draw(10000, U);
    ASSERT_EQ(Notes.size(), 1u);
    EXPECT_EQ(Notes[0].Name, "Under");
    EXPECT_EQ(Notes[0].Clip, Rect(0, 0, 20, 20));
    // ... unless it is selected; and objects past the last index are left
    // out but still cover those below.
    Far->Selected = 1;
    SelectedCount = 1;
    Notes.clear();
    Surface->Draw(1, nullptr);
    ASSERT_EQ(Notes.size(), 2u);
    EXPECT_EQ(Notes[0].Name, "Over");
    EXPECT_EQ(Notes[1].Name, "Under");
    EXPECT_FALSE(Notes[1].Sees(420, 420));
    Notes.clear();
    Surface->Draw(10000, U);
    ASSERT_EQ(Notes.size(), 2u);
    EXPECT_EQ(Notes[0].Name, "Far");
    EXPECT_EQ(Notes[1].Name, "Under");
    DeleteObject(U);
    EXPECT_EQ(Under->Name, "Under");
    Notes.clear();
}

// Objects without fill are drawn after what lies beneath them, bottom up,
// each clipped only by the filled objects above it; they are drawn again
// when what lies beneath them is, even past the last index.
TEST_F(OnThePage, ObjectsWithoutFillAreDrawnOverWhatLiesBeneath) {
    auto Put = [this](const char* Name, Integer X, Integer Y, Integer W, Integer H, std::uint32_t Fill) {
        auto* V = new TRecordingView(Fill);
        V->Name = Name;
        V->SetBounds(X, Y, W, H);
        Page->Objects.push_back(V);
        return V;
    };
    TfrView* Box = Put("Box", 0, 0, 200, 60, 0x2E4A3A);
    Put("Title", 20, 10, 100, 30, clNoColor);
    Put("Cover", 100, 0, 50, 60, 0xFFFFFF);
    Put("Frame", 0, 0, 300, 300, clNoColor);
    Notes.clear();
    Surface->Draw(10000, nullptr);
    ASSERT_EQ(Notes.size(), 4u);
    EXPECT_EQ(Notes[0].Name, "Cover");
    EXPECT_EQ(Notes[1].Name, "Box");
    EXPECT_EQ(Notes[2].Name, "Title");
    EXPECT_EQ(Notes[3].Name, "Frame");
    // The box is not clipped by the title nor the frame lying over it, only
    // by the filled cover; the title is clipped by the cover too.
    EXPECT_TRUE(Notes[1].Sees(50, 20));
    EXPECT_FALSE(Notes[1].Sees(110, 20));
    EXPECT_TRUE(Notes[2].Sees(50, 20));
    EXPECT_FALSE(Notes[2].Sees(110, 20));
    EXPECT_TRUE(Notes[3].Sees(250, 250));
    // The box redrawn alone (a change to it): the title and the frame over
    // it are drawn again after it.
    Select({Box});
    Notes.clear();
    Surface->Draw(0, nullptr);
    ASSERT_EQ(Notes.size(), 3u);
    EXPECT_EQ(Notes[0].Name, "Box");
    EXPECT_EQ(Notes[1].Name, "Title");
    EXPECT_EQ(Notes[2].Name, "Frame");
    Notes.clear();
}

// A white text without fill on a dark box reads white on dark in the
// designer, as on paper: the box's fill goes on under the text's rectangle
// and the text's own pixels are white there; the page stays white where
// only an unfilled object lies, with no grid beneath it.
TEST_F(OnThePage, AWhiteTextWithoutFillShowsOnTheDarkBoxBeneathIt) {
    Form->GridShow = true;
    Form->GridSize = 4;
    Page->UseMargins = 0;
    const TColor Dark = TColor(0x2E4A3A);
    TfrView* Box = Add(gtMemo, 40, 40, 300, 40);
    Box->FillColor = Dark;
    auto* Title = static_cast<TfrMemoView*>(Add(gtMemo, 60, 40, 200, 40));
    Title->Memo->Add("My Backup #001");
    Title->GetFont()->SetColor(clWhite);
    Title->GetFont()->SetSize(14);
    Title->GetFont()->SetStyle(TFontStyles{fsBold});
    Add(gtMemo, 400, 40, 100, 100);
    for (bool Selected : {false, true}) {
        Select(Selected ? std::initializer_list<TfrView*>{Box} : std::initializer_list<TfrView*>{});
        Surface->Draw(Selected ? 0 : 10000, nullptr);
        Integer White = 0, Fill = 0;
        for (Integer Y = Title->Top + 2; Y < Title->Top + Title->Height - 2; ++Y)
            for (Integer X = Title->Left + 2; X < Title->Left + Title->Width - 2; ++X) {
                const TColor C = Pixel(X, Y);
                White += C == clWhite;
                Fill += C == Dark;
            }
        EXPECT_GT(White, 20) << "the title's letters, selected: " << Selected;
        EXPECT_GT(Fill, 2000) << "the box's fill under the title, selected: " << Selected;
        EXPECT_EQ(Pixel(420, 120), clWhite) << "no grid under an unfilled object";
    }
}

TEST_F(OnThePage, OccludedPixelsAreNotPaintedOver) {
    // The lower object is filled red, the upper blue: where they overlap the
    // blue stays, and neither is drawn over by the background.
    TfrView* Lower = Add(gtMemo, 100, 100, 100, 100);
    Lower->FillColor = 0x0000FF;
    TfrView* Upper = Add(gtMemo, 150, 150, 100, 100);
    Upper->FillColor = 0xFF0000;
    Surface->Draw(10000, nullptr);
    EXPECT_EQ(Pixel(120, 120), TColor(0x0000FF));
    EXPECT_EQ(Pixel(175, 175), TColor(0xFF0000));
    EXPECT_EQ(Pixel(230, 230), TColor(0xFF0000));
    EXPECT_EQ(Pixel(300, 300), clWhite);
}

TEST_F(OnThePage, GridDotsFollowTheGridSizeAndOnlyWhereNoObjectLies) {
    Form->GridShow = true;
    Page->UseMargins = 0;
    TfrView* Cover = Add(gtMemo, 160, 160, 80, 80);
    Cover->FillColor = 0xFFFFFF;
    struct {
        Integer Size;
        std::vector<TPoint> Dots, Blank;
    } Cases[] = {
        {4, {{0, 0}, {4, 0}, {0, 4}, {4, 4}, {8, 8}, {100, 36}}, {{2, 0}, {1, 1}, {6, 4}, {180, 180}}},
        {8, {{0, 0}, {8, 0}, {8, 8}, {96, 40}}, {{4, 0}, {0, 4}, {4, 4}, {184, 184}}},
        {18, {{0, 0}, {18, 0}, {18, 18}, {90, 36}}, {{8, 0}, {16, 16}, {4, 4}, {180, 180}}},
    };
    for (const auto& C : Cases) {
        Form->GridSize = C.Size;
        Surface->Draw(10000, nullptr);
        for (const TPoint& P : C.Dots)
            EXPECT_EQ(Pixel(P.X, P.Y), clBlack) << C.Size << ": " << P.X << "," << P.Y;
        for (const TPoint& P : C.Blank)
            EXPECT_EQ(Pixel(P.X, P.Y), clWhite) << C.Size << ": " << P.X << "," << P.Y;
    }
    Form->GridShow = false;
    Surface->Draw(10000, nullptr);
    EXPECT_EQ(Pixel(8, 8), clWhite);
}

// A report page shows its margins as a grey solid frame one pixel wide,
// from the left to the right margin and the top to the bottom one, with
// nothing filled inside it; a page without margins shows none.
TEST_F(OnThePage, TheMarginsShowAsAGreyFrame) {
    const TColor Grey = TColor(0x808080);
    const struct {
        const char* What;
        SmallInt UseMargins;
        TRect Margins;
    } Cases[] = {
        {"the printer's offsets", -1, TRect{0, 0, 0, 0}},
        {"margins of its own", -1, TRect{40, 30, 60, 50}},
        {"no margins", 0, TRect{40, 30, 60, 50}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        Page->UseMargins = C.UseMargins;
        Page->pgMargins = C.Margins;
        Surface->Draw(10000, nullptr);
        const Integer L = Page->LeftMargin(), T = Page->TopMargin(), R = Page->RightMargin(),
                      B = Page->BottomMargin();
        if (!C.UseMargins) {
            Integer Greys = 0;
            for (Integer X = 0; X < 200; ++X)
                for (Integer Y : {0, 1, 30, 31, 100})
                    Greys += Pixel(X, Y) == Grey;
            EXPECT_EQ(Greys, 0);
            EXPECT_EQ(Pixel(40, 100), clWhite);
            continue;
        }
        ASSERT_GT(L, 1);
        ASSERT_GT(T, 1);
        ASSERT_GT(R - L, 100);
        ASSERT_GT(B - T, 100);
        // The page is taller than the work area: its lower part is looked
        // at scrolled into view.
        TScrollBox* Box = Form->ScrollBox1;
        for (Integer Scroll : {0, B}) {
            Box->SetVertPosition(Scroll);
            Surface->Draw(10000, nullptr);
            const auto Shown = [&](Integer Y) { return Pixel(L, Y) != TColor(CLR_INVALID); };
            Integer Checked = 0;
            for (Integer X = L; X < R; X += 3) {
                if (Shown(T + 1)) {
                    EXPECT_EQ(Pixel(X, T), Grey) << X;
                    EXPECT_EQ(Pixel(X, T - 1), clWhite) << X;
                    if (X > L && X < R - 1) {
                        EXPECT_EQ(Pixel(X, T + 1), clWhite) << X << " one pixel wide";
                    }
                    ++Checked;
                }
                if (Shown(B)) {
                    EXPECT_EQ(Pixel(X, B - 1), Grey) << X;
                    EXPECT_EQ(Pixel(X, B), clWhite) << X;
                    if (X > L && X < R - 1) {
                        EXPECT_EQ(Pixel(X, B - 2), clWhite) << X;
                    }
                    ++Checked;
                }
            }
            for (Integer Y = T; Y < B; Y += 3)
                if (Shown(Y)) {
                    EXPECT_EQ(Pixel(L, Y), Grey) << Y;
                    EXPECT_EQ(Pixel(R - 1, Y), Grey) << Y;
                    EXPECT_EQ(Pixel(L - 1, Y), clWhite) << Y;
                    if (Y > T && Y < B - 1) {
                        EXPECT_EQ(Pixel(L + 1, Y), clWhite) << Y;
                    }
                    EXPECT_EQ(Pixel(R, Y), clWhite) << Y;
                    ++Checked;
                }
            EXPECT_GT(Checked, 100) << "scrolled " << Scroll;
            if (Shown((T + B) / 2)) {
                EXPECT_EQ(Pixel((L + R) / 2, (T + B) / 2), clWhite) << "nothing filled";
            }
        }
        Box->SetVertPosition(0);
    }
}

TEST_F(OnThePage, TwoPageColumnsShowTwoDottedFrames) {
    Page->Columns = 2;
    Page->ColumnGap = 20;
    Surface->Draw(10000, nullptr);
    const Integer L = Page->LeftMargin(), R = Page->RightMargin();
    const Integer W = (R - L - 20) / 2;
    EXPECT_EQ(Page->ColumnWidth, W);
    // Each frame's left and right edge runs down the page, dotted: among any
    // two neighbouring pixels one is grey.
    for (Integer X : {L + W, L + W + 20, L + W + 20 + W}) {
        Integer Grey = 0;
        for (Integer Y = 300; Y < 310; ++Y)
            Grey += Pixel(X, Y) == TColor(0x808080);
        EXPECT_GE(Grey, 2) << X;
        EXPECT_LE(Grey, 8) << X;
    }
    EXPECT_EQ(Pixel(L + W + 10, 305), clWhite);
}

TEST_F(OnThePage, HandlesShowCornersForGroupsAndMidPointsForOneObject) {
    TfrView* A = Add(gtMemo, 100, 100, 40, 20);
    TfrView* B = Add(gtMemo, 200, 100, 40, 20);
    Select({A, B});
    Surface->Draw(10000, nullptr);
    // White dots XOR white give black; the group's corner 0x808000 gives 0x7F7FFF.
    EXPECT_EQ(Pixel(98, 98), clBlack);
    EXPECT_EQ(Pixel(240 + 2, 120 + 2), TColor(0x7F7FFF));
    EXPECT_EQ(Pixel(140 + 2, 120 + 2), clBlack);
    EXPECT_EQ(Pixel(120, 98), clWhite);
    Select({A});
    Surface->Draw(10000, nullptr);
    EXPECT_EQ(Pixel(120, 98), clBlack);
    EXPECT_EQ(Pixel(142, 110), clBlack);
    EXPECT_EQ(Pixel(142, 122), clBlack);
    // Toggling them again takes them away.
    Surface->DrawMarks(1);
    EXPECT_EQ(Pixel(120, 98), clWhite);
    // An object of zero height has its two end dots only.
    TfrView* Line = Add(gtLine, 300, 300, 60, 0);
    Select({Line, A});
    Surface->Draw(10000, nullptr);
    EXPECT_EQ(Pixel(298, 298), clBlack);
    EXPECT_EQ(Pixel(362, 302), TColor(0x7F7FFF));
}

TEST_F(OnThePage, PositionBoxShowsTheGroupScaleRoundedToEven) {
    struct {
        TRect Frame, Saved;
        Integer Units;
        AnsiString Expected;
    } Cases[] = {
        {Rect(0, 0, 25, 10), Rect(0, 0, 10, 10), 0, "% 250,100"},
        {Rect(0, 0, 7, 15), Rect(0, 0, 2, 10), 0, "% 350,150"},
        {Rect(0, 0, 1, 1), Rect(0, 0, 8, 8), 0, "% 12,12"},
        {Rect(0, 0, 20, 5), Rect(0, 0, 10, 0), 0, "% 200,0"},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(GroupScaleText(C.Frame, C.Saved), C.Expected);
    EXPECT_EQ(PositionText(36, 18, 0), "36;18");
    EXPECT_EQ(PositionText(36, 18, 1), "10.00; 5.00");
    EXPECT_EQ(PositionText(254, 0, 2), "2.78; 0.00");
}

} // namespace
