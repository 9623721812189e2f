// The pager's geometry: where the pages sit, where the tab strip and its
// button area lie, how long each tab is, which tabs show for the scroll
// position, hit testing and the scroller's range. Nothing here paints and
// nothing is cached: every call reads the current settings.
#include "controls/GDIPicture.h"
#include "controls/pager/AdvOfficePager.h"
#include "controls/pager/AdvOfficePagerCaption.h"
#include "controls/pager/AdvOfficePagerHelpers.h"
#include "controls/pager/AdvOfficePagerStylers.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Unicode.h"
#include "platform/vcl/ImgList.h"
#include "platform/win/Gdi.h"

#include <algorithm>

using namespace AdvOfficePagerTypes;

using namespace AdvOfficePager;

namespace {
// The strip starts this far from the outer edge.
constexpr Integer StripInset = 4;
constexpr Integer ButtonAreaThickness = 26;
// Stands for a tab or part that is not shown. Callers test only whether Left is -1.
const TRect NoRect{-1, -1, -1, -1};
bool IsSide(TTabPosition P) {
    return P == tpLeft || P == tpRight;
}
} // namespace

TFont* TAdvOfficePager::TabFont(Integer Index) {
    TAdvOfficePage* Page = GetPage(Index);
    if (Page && Page->GetUseTabAppearance()) return Page->GetTabAppearance()->GetFont();
    return FCurrentStyler->GetTabAppearance()->GetFont();
}

TCanvas* TAdvOfficePager::MeasureCanvas(Integer Index) {
    // A bitmap of one pixel is enough to provide a device context for measuring text. It is made
    // on first use and kept for later calls.
    if (!FMeasure) {
        FMeasure = new TBitmap();
        FMeasure->SetWidth(1);
        FMeasure->SetHeight(1);
    }
    TCanvas* C = FMeasure->GetCanvas();
    // Only a different font is selected again: making a font is the costly
    // part of measuring.
    TFont* Want = TabFont(Index);
    TFont* Have = C->GetFont();
    // Compares only what can change the size of text. A font that differs in something else, such
    // as its colour, is not selected again.
    if (Have->GetName() != Want->GetName() || Have->GetHeight() != Want->GetHeight() ||
        Have->GetStyle() != Want->GetStyle() || Have->GetCharset() != Want->GetCharset() ||
        Have->GetPitch() != Want->GetPitch() || Have->GetOrientation() != Want->GetOrientation())
        C->SetFont(Want);
    return C;
}

// The pages take what the tab row leaves free, less the margin. With a control of 300 by 200, a
// tab height of 26 and a margin of 1, a top row gives 1, 26, 299, 198.
TRect TAdvOfficePager::GetPageRect() {
    const Integer W = GetWidth(), Ht = GetHeight(), H = FTabSettings->GetHeight(), M = FPageMargin;
    switch (FTabPosition) {
    case tpBottom:
        return TRect{M, M + 1, W - M, Ht - H};
    case tpLeft:
        return TRect{H, M + 1, W - M, Ht - M - 1};
    case tpRight:
        return TRect{M, M + 1, W - H, Ht - M - 1};
    default:
        return TRect{M, H, W - M, Ht - M - 1};
    }
}

void TAdvOfficePager::PlacePages() {
    TRect R = GetPageRect();
    for (TAdvOfficePage* Page : FAdvPages)
        Page->SetBoundsRect(R);
}

TRect TAdvOfficePager::GetTabRowRect() {
    const Integer W = GetWidth(), Ht = GetHeight(), H = FTabSettings->GetHeight();
    switch (FTabPosition) {
    case tpBottom:
        return TRect{0, Ht - H, W, Ht};
    case tpLeft:
        return TRect{0, 0, H, Ht};
    case tpRight:
        return TRect{W - H, 0, W, Ht};
    default:
        return TRect{0, 0, W, H};
    }
}

// The strip is as thick as the tab row but moved inwards by StripInset: at a tab height of 26 a
// top row covers 0 to 26 and its strip 4 to 30. Along the row it ends where the button area
// begins.
TRect TAdvOfficePager::GetTabStripRect() {
    const Integer W = GetWidth(), Ht = GetHeight(), H = FTabSettings->GetHeight();
    const Integer Start = FTabSettings->GetStartMargin() + FPageMargin;
    // This start moves when the scroller becomes visible, so showing the scroll buttons shortens
    // the room for tabs.
    const TRect B = GetButtonsRect();
    switch (FTabPosition) {
    case tpBottom:
        return TRect{Start, Ht - H - StripInset, B.Left, Ht - StripInset};
    case tpLeft:
        return TRect{StripInset, Start, StripInset + H, B.Top};
    case tpRight:
        return TRect{W - H - StripInset, Start, W - StripInset, B.Top};
    default:
        return TRect{Start, StripInset, B.Left, StripInset + H};
    }
}

TRect TAdvOfficePager::GetButtonsRect() {
    const Integer W = GetWidth(), Ht = GetHeight(), H = FTabSettings->GetHeight();
    const TPageButtonSettings* S = FButtonSettings;
    // Previous and next are always counted; the first and last buttons are optional.
    const Integer N = 2 + (S->GetFirstButton() ? 1 : 0) + (S->GetLastButton() ? 1 : 0);
    const Integer E = (IsSide(FTabPosition) ? Ht : W) - FTabSettings->GetEndMargin() - FPageMargin;
    // Works back from the end of the row and takes 20 for each scroll button and 21 for each other
    // one. With a top row 400 wide, no end margin and a page margin of 1, E is 399 and Start 393.
    // Two scroll buttons move it to 353 and a close button to 332, while End stays at 396.
    Integer Start = E - 6;
    if (FTabScroller->GetVisible()) Start -= N * 20;
    if (S->GetPageListButton()) Start -= 21;
    if (S->GetCloseButton() && !FCloseOnTab) Start -= 21;
    if (S->GetClosedListButton() && FClosedPageList->GetCount() > 0) Start -= 21;
    const Integer End = E - 3;
    // On each edge the area lies against the page side of the strip and keeps its fixed thickness,
    // whatever the tab height.
    switch (FTabPosition) {
    case tpBottom:
        return TRect{Start, Ht - H - StripInset, End, Ht - H - StripInset + ButtonAreaThickness};
    case tpLeft:
        return TRect{StripInset + H - ButtonAreaThickness, Start, StripInset + H, End};
    case tpRight:
        return TRect{W - H - StripInset, Start, W - H - StripInset + ButtonAreaThickness, End};
    default:
        return TRect{Start, StripInset + H - ButtonAreaThickness, End, StripInset + H};
    }
}

TRect TAdvOfficePager::GetTabRect(Integer Index) {
    TRect R;
    // Counts from the first page and applies the scroll position, so a tab that is hidden,
    // scrolled out or does not fit comes back as NoRect.
    CalcTabRect(0, Index, R, true);
    return R;
}

bool TAdvOfficePager::IsPlainTabShape() {
    const Integer Rounding = FTabSettings->GetRounding();
    if (FTabSettings->GetShape() == tsRectangle && Rounding == 1) return true;
    // A side tab that is not rotated counts as plain at rounding 1 whatever its shape setting
    // says.
    return IsSide(FTabPosition) && !FRotateTabLeftRight && Rounding == 1;
}

Integer TAdvOfficePager::StartRampExtra() {
    const TAdvTabShape S = FTabSettings->GetShape();
    // Room for a slope is needed only where one is drawn, so plain tabs and side tabs that are not
    // rotated get none. With rounding 3 a ramp adds 11. EndRampExtra follows the same rule for the
    // other end.
    if ((S == tsLeftRamp || S == tsLeftRightRamp) && !IsPlainTabShape() &&
        !(IsSide(FTabPosition) && !FRotateTabLeftRight))
        return FTabSettings->GetRounding() * 2 + 5;
    return 0;
}

Integer TAdvOfficePager::EndRampExtra() {
    const TAdvTabShape S = FTabSettings->GetShape();
    if ((S == tsRightRamp || S == tsLeftRightRamp) && !IsPlainTabShape() &&
        !(IsSide(FTabPosition) && !FRotateTabLeftRight))
        return FTabSettings->GetRounding() * 2 + 5;
    return 0;
}

Integer TAdvOfficePager::VisibleTabCount() {
    return static_cast<Integer>(std::count_if(FAdvPages.begin(), FAdvPages.end(),
                                              [](TAdvOfficePage* P) { return P->GetTabVisible(); }));
}

TPoint TAdvOfficePager::GetTabImageSize(Integer Index) {
    TAdvOfficePage* Page = GetPage(Index);
    if (!Page) return {};
    // A disabled page uses its disabled picture only if it has one. Any picture goes before the
    // image lists, and a size of zero means that the tab has no image.
    TGDIPPicture* Pic = (Page->GetEnabled() || Page->GetDisabledPicture()->GetEmpty())
                            ? Page->GetPicture()
                            : Page->GetDisabledPicture();
    if (!Pic->GetEmpty()) return TPoint{Pic->GetWidth(), Pic->GetHeight()};
    if ((FImages || FDisabledImages) && Page->GetImageIndex() >= 0) {
        // The disabled list serves only disabled pages. An enabled page without FImages gets no
        // image, even though the test above let it through.
        TCustomImageList* List = (!Page->GetEnabled() && FDisabledImages) ? FDisabledImages : FImages;
        if (List) return TPoint{List->GetWidth(), List->GetHeight()};
    }
    return {};
}

TSize TAdvOfficePager::GetTabTextSize(Integer Index) {
    TAdvOfficePage* Page = GetPage(Index);
    if (!Page) return {};
    TCanvas* C = MeasureCanvas(Index);
    TRect R{0, 0, 1000, 100};
    const bool Ansi = !Page->GetCaption().empty();
    WideString Text = Ansi ? AnsiToWide(Page->GetCaption()) : Page->GetWideCaption();
    // DT_CALCRECT paints nothing; it changes R to the size of the text.
    DrawTextW(C->GetHandle(), reinterpret_cast<LPCWSTR>(Text.c_str()), static_cast<int>(Text.size()), &R,
              DT_CALCRECT | DT_SINGLELINE);
    TSize S{R.Right - R.Left, R.Bottom - R.Top};
    // Adds slack in these two modes: a third of the character count for a plain caption and one
    // pixel per character for a wide one. Twelve characters add 4 or 12.
    if (FAntiAlias == aaNone || FAntiAlias == aaClearType)
        S.cx +=
            Ansi ? static_cast<Integer>(Page->GetCaption().size()) / 3 : static_cast<Integer>(Text.size());
    return S;
}

// Walks the pages up to Index, placing each tab at P and moving P on by its length and the
// spacing. R stays NoRect when the tab is hidden, scrolled out or does not fit. With UseScroll the
// scroller's position decides which tabs are skipped. Without it the call answers a trial question
// for CalcScrollMax: would Index fit if the row began at page Start?
void TAdvOfficePager::CalcTabRect(Integer Start, Integer Index, TRect& R, bool UseScroll) {
    R = NoRect;
    if (Index < 0 || Index >= GetPageCount() || !FAdvPages[Index]->GetTabVisible()) return;
    TRect A = GetTabStripRect();
    // Fixed tabs stay in place while the others scroll. At design time none are fixed.
    const Integer Fixed = IsDesigning() ? 0 : FFixedTabs;
    const bool Side = IsSide(FTabPosition);
    const Integer M = FPageMargin;
    Integer Shown = 0;
    Integer P = Side ? A.Top : A.Left;
    for (Integer I = 0; I <= Index; ++I) {
        TAdvOfficePage* Page = FAdvPages[I];
        const bool FixedTab = I < Fixed;
        // Fixed tabs take up room even when they come before Start.
        if (!Page->GetTabVisible() || !(I >= Start || FixedTab)) continue;
        TCanvas* C = MeasureCanvas(I);
        Integer Length = 0;
        const TImagePosition IP = FTabSettings->GetImagePosition();
        const TPoint Img = GetTabImageSize(I);
        if (!Side) {
            // In spite of its name this flag makes the usable strip longer: the end moves from the
            // start of the button area to its end. The side branch does the same with the bottom.
            if (FShortenedStrip) A.Right = GetTabRowRect().Right - FTabSettings->GetEndMargin() - M - 3;
            TRect Box{};
            DrawTabCaption(C, taLeftJustify, TRect{0, 0, 1000, 100}, Page->GetCaption(),
                           Page->GetWideCaption(), TabFont(I), Page->GetEnabled(), false, FAntiAlias, tpTop,
                           false, FTabSettings->GetWordWrap(), Box);
            // With margins of 4, a text 50 wide and no ramps the length is 4 + 50 + 4 + 3 = 61. An
            // image 16 wide beside the text adds 18 and makes it 79.
            Length = StartRampExtra() + FTabSettings->GetLeftMargin() + Box.Right +
                     FTabSettings->GetRightMargin() + EndRampExtra() + 3;
            if ((IP == ipLeft || IP == ipRight) && Img.X > 0) Length += Img.X + 2;
        } else {
            if (FShortenedStrip) A.Bottom = GetTabRowRect().Bottom - FTabSettings->GetEndMargin() - M - 3;
            TRect Box{0, 0, 1000, 100};
            const bool Ansi = !Page->GetCaption().empty();
            WideString Text = Ansi ? AnsiToWide(Page->GetCaption()) : Page->GetWideCaption();
            DrawTextW(C->GetHandle(), reinterpret_cast<LPCWSTR>(Text.c_str()), static_cast<int>(Text.size()),
                      &Box, DT_CALCRECT | DT_SINGLELINE);
            // Across is the extent at right angles to the text. It becomes the tab's length when a
            // side tab is not rotated, because the text then lies across the tab.
            Integer Across = Box.Bottom - Box.Top;
            Length =
                FTabSettings->GetLeftMargin() + (Box.Right - Box.Left) + 5 + FTabSettings->GetRightMargin();
            if (IP == ipTop || IP == ipBottom) Across += Img.Y + 2;
            if (IP == ipLeft || IP == ipRight) {
                Across = std::max<Integer>(Across, Img.Y);
                Length += Img.X + 2;
            }
            // A text 13 high next to an image 16 high gives 16 + 12 = 28.
            Across += 12;
            if (FRotateTabLeftRight)
                Length += StartRampExtra() + EndRampExtra();
            else
                Length = FTabSettings->GetWidth() > 0 ? FTabSettings->GetWidth() : Across;
        }
        // Close button and check box need room only when the caption runs along the tab. A fixed
        // width replaces the whole sum, so neither one widens such a tab; otherwise they take the
        // 61 from above to 83 and then 103.
        if (!Side || FRotateTabLeftRight) {
            if (FButtonSettings->GetCloseButton() && FCloseOnTab && Page->GetShowClose()) Length += 22;
            if (FTabSettings->GetWidth() >= 1)
                Length = FTabSettings->GetWidth();
            else if (Page->GetShowCheckBox())
                Length += 20;
        }
        const Integer Far = Side ? A.Bottom : A.Right;
        // Decides what happens on overflow. In a trial any tab that does not fit ends the walk.
        // With scrolling only the requested tab is dropped, and not if its index equals the scroll
        // position, so a tab too long for the strip can still be shown there. Fixed tabs are
        // exempt while Start is 0. With P 280, length 61, Far 330 and a margin of 1, 341 exceeds
        // 329 and R stays NoRect.
        if (P + Length > Far - M &&
            (!UseScroll ||
             (FTabScroller->GetVisible() && I == Index && FTabScroller->GetPosition() != Index)) &&
            (I >= Fixed || Start != 0))
            return;
        const bool FixedShown = Fixed > 0 && I < Fixed && Start == 0;
        // Cancels the increment at the end of the loop, so fixed tabs do not use up scroll
        // positions.
        if (FixedShown) --Shown;
        // Tabs before the scroll position are counted but not placed, and P stays where it is.
        // With one fixed tab and position 2, tab 0 is placed, tabs 1 and 2 are skipped and tab 3
        // follows directly after tab 0.
        if (!UseScroll || !FTabScroller->GetVisible() || Shown >= FTabScroller->GetPosition() || FixedShown) {
            TRect T = Side ? TRect{A.Left, P, A.Right, P + Length} : TRect{P, A.Top, P + Length, A.Bottom};
            if (I == Index) R = T;
            P += Length + FTabSettings->GetSpacing();
        }
        ++Shown;
    }
}

// Right and bottom edges are excluded, so a point belongs to one tab at most when they touch. The
// gap between tabs gives -1.
Integer TAdvOfficePager::TabAtPos(Integer X, Integer Y) {
    for (Integer I = 0; I < GetPageCount(); ++I) {
        TRect R = GetTabRect(I);
        if (R.Left != -1 && X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom) return I;
    }
    return -1;
}

// Finds the highest useful scroll position by trying later and later starts until the last visible
// tab fits. With five equal tabs and room for three, starts 0 and 1 fail and start 2 fits, so the
// result is 2. Fits stays false when no start works, and also when no page after the first has a
// visible tab.
Integer TAdvOfficePager::CalcScrollMax(bool& Fits) {
    Fits = false;
    Integer Last = 0;
    for (Integer I = 0; I < GetPageCount(); ++I)
        if (FAdvPages[I]->GetTabVisible()) Last = I;
    if (Last <= 0) return 0;
    Integer Skipped = 0;
    for (Integer Start = 0; Start < GetPageCount(); ++Start) {
        TRect R;
        CalcTabRect(Start, Last, R, false);
        if (R.Left != -1) {
            Fits = true;
            // The count includes the fixed tabs that the trial start passed, but these do not
            // scroll. With one fixed tab in the same example start 3 is the first to fit, and 3 -
            // 1 = 2 positions remain.
            if (FFixedTabs > 0 && !IsDesigning() && Skipped > 0) return Skipped - FFixedTabs;
            return Skipped;
        }
        if (FAdvPages[Start]->GetTabVisible()) ++Skipped;
        // A failed try means that scroll buttons are needed. Showing them now shrinks the strip,
        // so the next tries measure with the room that is really left.
        FTabScroller->SetVisible(true);
    }
    return 0;
}

// Works out the scroll range, the position and whether the scroll buttons show. The order matters,
// because each measurement depends on the scroller's visibility and on FShortenedStrip as set
// before it.
void TAdvOfficePager::UpdateScroller() {
    FShortenedStrip = false;
    const bool Always = FButtonSettings->GetScrollButtonsAlways();
    // Hidden first, so the first try in CalcScrollMax measures the strip without scroll buttons.
    if (!Always) FTabScroller->SetVisible(false);
    FTabScroller->SetMin(0);
    bool Fits = false;
    FTabScroller->SetMax(CalcScrollMax(Fits));
    Integer Max = FTabScroller->GetMax();
    // A Max of 0 alone is ambiguous: with Fits everything is visible without scrolling, without it
    // no start made the last tab fit.
    if (Max != 0 || Fits) {
        if (Fits) FTabScroller->SetPosition(std::min(FTabScroller->GetPosition(), Max));
        const Integer Position = FTabScroller->GetPosition();
        // K is the page index that belongs to the scroll position. With fixed tabs it is found by
        // counting visible tabs after them: with one fixed tab and position 2, pages 1 and 2 are
        // counted and K is 2.
        Integer K = Position;
        if (FFixedTabs > 0 && !IsDesigning()) {
            Integer Count = 0;
            for (Integer I = 0; I < GetPageCount() && Count < Position; ++I)
                if (FAdvPages[I]->GetTabVisible() && I >= FFixedTabs && ++Count == Position) K = I;
        }
        // The tab at the scroll position got no room. With no end margin set, the layout may then
        // run on to the end of the button area and the range is worked out again; if nothing is
        // left to scroll, the flag is taken back.
        if (GetTabRect(K).Left == -1 && Position > 0 && FTabSettings->GetEndMargin() == 0) {
            FShortenedStrip = true;
            FTabScroller->SetMax(CalcScrollMax(Fits));
            if (FTabScroller->GetMax() == 0) FShortenedStrip = false;
        }
    } else if (FFixedTabs < 1 || IsDesigning()) {
        FShortenedStrip = true;
        FTabScroller->SetMax(CalcScrollMax(Fits));
        // Even the longer strip did not help, so scrolling may go on until one tab is left: five
        // visible tabs give a Max of 4.
        if (FTabScroller->GetMax() == 0) FTabScroller->SetMax(std::max<Integer>(0, VisibleTabCount() - 1));
    } else {
        FTabScroller->SetMax(std::max<Integer>(0, VisibleTabCount() - FFixedTabs));
    }
    FTabScroller->SetVisible(FTabScroller->GetMin() < FTabScroller->GetMax() || Always);
    // Limited only now, because Max may have changed several times above. The buttons are updated
    // last, when range, position and visibility are final.
    FTabScroller->SetPosition(std::min(FTabScroller->GetPosition(), FTabScroller->GetMax()));
    UpdateButtons();
}

// Like the three methods after it, does nothing while the scroller is hidden or already at its
// end. Otherwise it repaints the row and the active page.
void TAdvOfficePager::ScrollFirst() {
    if (!FTabScroller->GetVisible() || !FTabScroller->CanGoBack()) return;
    FTabScroller->SetPosition(FTabScroller->GetMin());
    InvalidateTabRow();
    if (TAdvOfficePage* Active = GetActivePage()) Active->Invalidate();
}

void TAdvOfficePager::ScrollLast() {
    if (!FTabScroller->GetVisible() || !FTabScroller->CanGoForward()) return;
    FTabScroller->SetPosition(FTabScroller->GetMax());
    InvalidateTabRow();
    if (TAdvOfficePage* Active = GetActivePage()) Active->Invalidate();
}

void TAdvOfficePager::ScrollPrev() {
    if (!FTabScroller->GetVisible() || !FTabScroller->CanGoBack()) return;
    // SetPosition checks no limits, so the CanGoBack test above is what keeps the position from
    // falling below Min.
    FTabScroller->SetPosition(FTabScroller->GetPosition() - 1);
    InvalidateTabRow();
    if (TAdvOfficePage* Active = GetActivePage()) Active->Invalidate();
}

void TAdvOfficePager::ScrollNext() {
    if (!FTabScroller->GetVisible() || !FTabScroller->CanGoForward()) return;
    FTabScroller->SetPosition(FTabScroller->GetPosition() + 1);
    InvalidateTabRow();
    if (TAdvOfficePage* Active = GetActivePage()) Active->Invalidate();
}

TRect TAdvOfficePager::GetCheckBoxRect(Integer Index) {
    TRect T = GetTabRect(Index);
    Integer CW = 0, CH = 0;
    TAdvOfficePage* Page = GetPage(Index);
    // A close button at the start of the tab pushes the check box along by its size. It counts
    // only if this tab actually shows one.
    if (Page && FCloseOnTab && FCloseOnTabPos == cpLeft && Page->GetShowClose() &&
        (FShowCloseOnNonSelectedTabs || Index == FActivePageIndex)) {
        TRect C = GetCloseButtonRect(Index);
        if (C.Left != -1) CW = C.Right - C.Left, CH = C.Bottom - C.Top;
    }
    TRect R;
    switch (FTabPosition) {
    case tpLeft:
        R.Left = T.Left + (T.Right - T.Left - 15) / 2;
        // The content of a left tab starts at the bottom, so the box lies there: 15 for the box
        // and 5 for the gap.
        R.Top = T.Bottom - CH - 20;
        break;
    case tpRight:
        R.Left = T.Left + (T.Right - T.Left - 15) / 2;
        R.Top = T.Top + 5 + CH;
        break;
    default:
        // For a top tab of 80 by 26 at the origin the box starts at 5, 5. A close button 18 wide
        // in front of it moves it to 23.
        R.Left = T.Left + CW + 5;
        R.Top = T.Top + (T.Bottom - T.Top - 15) / 2;
        break;
    }
    R.Right = R.Left + 15;
    R.Bottom = R.Top + 15;
    return R;
}

bool TAdvOfficePager::PtInCheckBox(Integer Index, Integer X, Integer Y) {
    TAdvOfficePage* Page = GetPage(Index);
    if (!Page || !Page->GetShowCheckBox()) return false;
    TRect R = GetCheckBoxRect(Index);
    return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom;
}

// Places close button, image and text when the tabs have a fixed width, since spare room then has
// to be shared out by alignment. Any part left as NoRect was not placed here. The sizes run along
// the tab, which means downwards or upwards for rotated side tabs.
void TAdvOfficePager::CalcFixedTabContent(Integer Index, TRect& CloseRect, TRect& ImageRect,
                                          TRect& TextRect) {
    CloseRect = ImageRect = TextRect = NoRect;
    if (FTabSettings->GetWidth() < 1 || FTabSettings->GetHeight() < 1) return;
    TRect T = GetTabRect(Index);
    if (T.Left == -1) return;
    const TImagePosition IP = FTabSettings->GetImagePosition();
    TPoint Img = GetTabImageSize(Index);
    Integer IW = Img.X, IH = Img.Y;
    // An image above or below the text takes no room along the tab.
    if (IP == ipTop || IP == ipBottom) IW = 0;
    const Integer TW = GetTabTextSize(Index).cx;
    const Integer Close = FCloseOnTab ? 18 : 0;
    const bool Active = Index == FActivePageIndex;
    const TAlignment Al = FTabSettings->GetAlignment();
    const TAdvTabShape Shape = FTabSettings->GetShape();
    const Integer Rounding = FTabSettings->GetRounding();
    // The close button takes 18 and a gap of 4, and only the active tab reserves the room.
    const Integer CloseRoom = (Close > 0 && Active) ? Close + 4 : 0;
    const Integer ImageRoom = IW > 0 ? IW + 2 : 0;
    const bool CloseHere = FCloseOnTab && Active;
    if (!IsSide(FTabPosition) || !FRotateTabLeftRight) {
        if (Al != taCenter) return;
        Integer RightEnd = T.Right - ((Shape == tsRightRamp || Shape == tsLeftRightRamp) ? Rounding : 0);
        // In a tab 120 wide at 0 with a text of 50, an image 16 wide on the left and a close
        // button on the left, Free is 120 - 22 - 18 - 50 = 30. X starts at 15, the button covers
        // 15 to 33, the image 37 to 53 and the text 55 to 105, which leaves 15 on the right too.
        Integer Free = (T.Right - T.Left) - CloseRoom - ImageRoom - TW;
        // When the content is longer than the tab Free is negative; the content then starts at the
        // tab's edge and not before it.
        Integer X = std::max<Integer>(T.Left + Free / 2, T.Left);
        if (CloseHere && FCloseOnTabPos == cpLeft) {
            CloseRect = TRect{X, T.Top, X + 18, T.Bottom};
            X += 22;
        }
        if (IP == ipLeft) {
            ImageRect = TRect{X, T.Top, X + IW, T.Top + IH};
            X += IW + 2;
        }
        TextRect = TRect{X, T.Top, X + TW, T.Bottom};
        // A text that is too long would push the parts after it out of the tab, so they are placed
        // from RightEnd at the latest.
        X = std::min(X + TW, RightEnd);
        if (IP == ipRight) {
            ImageRect = TRect{X + 2, T.Top, X + 2 + IW, T.Top + IH};
            X += IW + 2;
        }
        if (CloseHere && FCloseOnTabPos == cpRight) CloseRect = TRect{X + 4, T.Top, X + 22, T.Bottom};
        return;
    }
    if (Al == taLeftJustify) return;
    const Integer TopP = T.Top + ((Shape == tsRightRamp || Shape == tsLeftRightRamp) ? Rounding : 0);
    Integer BottomP = T.Bottom - ((Shape == tsLeftRamp || Shape == tsLeftRightRamp) ? Rounding : 0);
    const Integer Free = (T.Bottom - T.Top) - CloseRoom - ImageRoom - TW;
    auto Span = [&](Integer A, Integer B) { return TRect{T.Left, A, T.Right, B}; };
    const bool Left = FTabPosition == tpLeft;
    // Left tabs read upwards and right tabs downwards. Content is laid out from the top when it is
    // aligned to the end of a left tab or centred in a right one, and from the bottom in the other
    // two cases.
    if ((Left && Al == taRightJustify) || (!Left && Al == taCenter)) {
        // Going down.
        TImagePosition First = Left ? ipRight : ipLeft, Second = Left ? ipLeft : ipRight;
        // Going down a left tab meets the end of the caption first, so the parts set to the right
        // come before the text. On a right tab the order is the natural one.
        TCloseOnTabPos CloseFirst = Left ? cpRight : cpLeft, CloseLast = Left ? cpLeft : cpRight;
        Integer Y;
        if (Left) {
            // A left tab starts at the top here, so Free lowers only the limit for the parts after
            // the text.
            BottomP = std::min(BottomP - Free / 2, BottomP);
            Y = TopP;
        } else {
            Y = std::min(TopP + Free / 2, BottomP);
        }
        if (CloseHere && FCloseOnTabPos == CloseFirst) {
            CloseRect = Span(Y, Y + 18);
            Y += 22;
        }
        if (IP == First) {
            ImageRect = TRect{T.Left, Y, T.Left + Img.X, Y + IH};
            Y += IH + 2;
        }
        TextRect = Span(Y, Y + TW);
        Y = std::min(Y + TW, BottomP);
        if (IP == Second) {
            ImageRect = TRect{T.Left, Y + 2, T.Left + Img.X, Y + 2 + IH};
            Y += IH + 2;
        }
        if (CloseHere && FCloseOnTabPos == CloseLast) CloseRect = Span(Y + 4, Y + 22);
    } else {
        // Going up.
        TImagePosition First = Left ? ipLeft : ipRight, Second = Left ? ipRight : ipLeft;
        TCloseOnTabPos CloseFirst = Left ? cpLeft : cpRight, CloseLast = Left ? cpRight : cpLeft;
        // A centred left tab starts half the free room above its bottom: with a tab from 0 to 120
        // and only a text of 50, Free is 70, Y is 85 and the text covers 35 to 85. A right tab
        // aligned to its end starts at the bottom itself.
        Integer Y = Left ? std::min(BottomP - Free / 2, BottomP) : BottomP;
        if (CloseHere && FCloseOnTabPos == CloseFirst) {
            // The same steps as in the other branch with the sign turned: each part ends at Y, and
            // Y then moves up by the part's size and gap.
            CloseRect = Span(Y - 18, Y);
            Y -= 22;
        }
        if (IP == First) {
            ImageRect = TRect{T.Left, Y - IH, T.Left + Img.X, Y};
            Y -= IH + 2;
        }
        TextRect = Span(Y - TW, Y);
        // The limit is now the top, so a long text cannot push the last parts past TopP before
        // their own size is taken off.
        Y = std::max(Y - TW, TopP);
        if (IP == Second) {
            ImageRect = TRect{T.Left, Y - IH - 2, T.Left + Img.X, Y - 2};
            Y -= IH + 2;
        }
        if (CloseHere && FCloseOnTabPos == CloseLast) CloseRect = Span(Y - 22, Y - 4);
    }
}
