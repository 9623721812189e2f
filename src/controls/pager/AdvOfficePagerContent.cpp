// The inside of one tab: where its image and caption go, how the caption is
// shortened and aligned, turned for tabs on the left and right, and the room
// left for a close button and a check box.
#include "controls/GDIPicture.h"
#include "controls/pager/AdvOfficePager.h"
#include "controls/pager/AdvOfficePagerCaption.h"
#include "platform/rtl/Unicode.h"
#include "platform/vcl/ImgList.h"

#include <algorithm>
#include <memory>

using namespace AdvOfficePagerTypes;

using namespace AdvOfficePager;

// What the steps of one tab's content share: the tab's settings, the room left for content and the image.
struct TAdvOfficePager::TTabContent {
    TAdvOfficePage* Page = nullptr;
    // Rotated is set only together with Side. FixedCentred means a fixed width with centred
    // alignment, where image and text take places worked out beforehand.
    bool Side = false, Rotated = false, Active = false, Glass = false, FixedCentred = false;
    // ShowCloseOnTab tells whether the page can have a close button on its tab, Room whether this
    // tab shows it in its present state; both must hold for a button.
    bool ShowCloseOnTab = false, Room = false, CheckBox = false;
    TImagePosition IP{};
    // A value below 1 means that the tab's length is automatic.
    Integer Width = 0;
    TAlignment Al{};
    // TR is the tab without its start ramp. CR begins as TR and shrinks as margins, buttons and
    // the image take their share; what is left goes to the text. FI and FT are the fixed places of
    // image and text, -1 where there is none.
    TRect TR{}, CR{}, FI{}, FT{};
    // At most one of Pic and List is set once PlaceTabImage has run; with both null the tab has no
    // image.
    TGDIPPicture* Pic = nullptr;
    TCustomImageList* List = nullptr;
    bool ListEnabled = true;
    Integer W = 0, H = 0;
    // First set by PlaceTabImage. For a picture, DrawTabPicture may still move it, once the text's
    // box is known.
    TPoint ImgAt{};
};

// Draws nothing: it gathers the settings and takes margin, close button and check box off the
// content rectangle. The later steps rely on its results, so it has to run first.
TAdvOfficePager::TTabContent TAdvOfficePager::PlanTabContent(TAdvOfficePage* Page, Integer Index, TRect TR) {
    TTabContent P;
    P.Page = Page;
    P.TR = TR;
    P.Side = FTabPosition == tpLeft || FTabPosition == tpRight;
    P.Rotated = P.Side && FRotateTabLeftRight;
    P.IP = FTabSettings->GetImagePosition();
    P.Width = FTabSettings->GetWidth();
    P.Al = FTabSettings->GetAlignment();
    P.Active = Index == FActivePageIndex;
    P.Glass = UseGlass();

    // The start ramp is no room for content.
    if (!IsPlainTabShape()) {
        // The ramp lies where reading starts: on the left for top and bottom tabs, at the bottom
        // for turned left tabs, which read upwards, and at the top for turned right tabs. Side
        // tabs that are not turned give up nothing.
        if (!P.Side)
            P.TR.Left += StartRampExtra();
        else if (P.Rotated && FTabPosition == tpLeft)
            P.TR.Bottom -= StartRampExtra();
        else if (P.Rotated)
            P.TR.Top += StartRampExtra();
    }
    // Fixed-width tabs.
    P.FixedCentred = P.Width > 0 && P.Al == taCenter;
    // -1 marks a place that was not worked out; DrawTabText tests FT.Left for it before using it.
    TRect FC{-1, -1, -1, -1};
    P.FI = FC, P.FT = FC;
    if (P.Width > 0) CalcFixedTabContent(Index, FC, P.FI, P.FT);

    // The content rectangle, with the close and check box rooms.
    P.ShowCloseOnTab = FButtonSettings->GetCloseButton() && FCloseOnTab && P.Page->GetShowClose();
    P.Room = FShowCloseOnNonSelectedTabs || P.Active;
    // Centred captions get no room for a close button on the left, even when the button's position
    // says left.
    const bool CloseLeft = FCloseOnTabPos == cpLeft && P.Al != taCenter;
    Integer CloseRoom = 0;
    // When only the active tab shows a button, an inactive tab gives up 11 at its start whichever
    // side the button is on, and the active tab gives up 22 only for a button on the left.
    if (!FShowCloseOnNonSelectedTabs) {
        if (!P.Active && P.ShowCloseOnTab)
            CloseRoom = 11;
        else if (P.Active && P.ShowCloseOnTab && CloseLeft)
            CloseRoom = 22;
    } else if (P.ShowCloseOnTab && CloseLeft) {
        CloseRoom = 22;
    }
    P.CheckBox = P.Page->GetShowCheckBox();
    P.CR = P.TR;
    // Room is taken from the end where reading starts. With a left margin of 4, a close button on
    // the left and a check box, an active top tab's content begins 4 + 22 + 20 = 46 from the left.
    if (!P.Side || (P.Rotated && FTabPosition == tpRight)) {
        if (!P.Side)
            P.CR.Left += FTabSettings->GetLeftMargin() + CloseRoom + (P.CheckBox ? 20 : 0);
        else
            P.CR.Top += FTabSettings->GetLeftMargin() + CloseRoom + (P.CheckBox ? 20 : 0);
    } else if (P.Rotated) {
        // Turned left tabs read upwards, so the same items come off the bottom; the check box
        // takes 25 here instead of 20.
        P.CR.Bottom -= FTabSettings->GetLeftMargin() + CloseRoom + (P.CheckBox ? 25 : 0);
    } else {
        // Side tabs with level text don't use CloseRoom: an inactive tab without a button loses
        // nothing. On the right, margin 4, a left button and a check box add up to 4 + 3 + 23 + 20
        // = 50.
        P.CR.Left += FTabSettings->GetLeftMargin() + (FTabPosition == tpRight ? 3 : 0);
        if (P.ShowCloseOnTab && P.Room && CloseLeft)
            P.CR.Left += FTabPosition == tpRight ? 23 : 22;
        else if (P.ShowCloseOnTab && P.Room && FCloseOnTabPos == cpRight && (P.Width < 1 || !P.FixedCentred))
            P.CR.Right -= 22;
        if (P.CheckBox) P.CR.Left += 20;
    }
    return P;
}

// The picture or image-list image: its place, and the content room it takes. A picture is drawn after the
// text, which it follows.
void TAdvOfficePager::PlaceTabImage(TCanvas* C, TTabContent& P) {
    const bool Enabled = P.Page->GetEnabled();
    // A disabled page shows its disabled picture only if it has one, otherwise its normal picture.
    P.Pic = (!Enabled && !P.Page->GetDisabledPicture()->GetEmpty()) ? P.Page->GetDisabledPicture()
                                                                    : P.Page->GetPicture();
    // A picture goes before the image lists, which are looked at only when the picture is empty.
    if (P.Pic->GetEmpty()) {
        P.Pic = nullptr;
        if ((FImages || FDisabledImages) && P.Page->GetImageIndex() >= 0) {
            // An enabled page uses only FImages. If just the disabled list is set, List stays null
            // and the tab has no image.
            if (Enabled) {
                P.List = FImages;
                P.ListEnabled = P.Page->GetTabEnabled();
            } else if (FDisabledImages) {
                P.List = FDisabledImages;
            } else {
                // Without a disabled list, the normal list's image is used and drawn in its
                // disabled look.
                P.List = FImages;
                P.ListEnabled = false;
            }
        }
    }
    if (P.Pic)
        P.W = P.Pic->GetWidth(), P.H = P.Pic->GetHeight();
    else if (P.List)
        P.W = P.List->GetWidth(), P.H = P.List->GetHeight();
    // CR is left as it is, so the text gets all of the room.
    if (!P.Pic && !P.List) return;
    // Centred on the tab without its ramp, not on the content rectangle: an image 16 wide in a tab
    // from 0 to 100 starts at 42.
    const Integer XC = P.TR.Left + (P.TR.Right - P.TR.Left - P.W) / 2,
                  YC = P.TR.Top + (P.TR.Bottom - P.TR.Top - P.H) / 2;
    if (!P.Side) {
        switch (P.IP) {
        case ipLeft:
            // A fixed, centred tab takes the image's place from FI, here and in the branches
            // below. Otherwise a picture stands 2 further in than a list image.
            P.ImgAt = {P.FixedCentred ? P.FI.Left : P.CR.Left + (P.Pic ? 2 : 0), YC};
            P.CR.Left += P.W + 2;
            break;
        case ipTop:
            P.ImgAt = {XC, P.CR.Top + FTabSettings->GetStartMargin()};
            P.CR.Top += P.H;
            break;
        case ipRight: {
            Integer X = P.FixedCentred ? P.FI.Left : P.CR.Right - P.W - FTabSettings->GetRightMargin();
            P.CR.Right = X - 2;
            if (P.ShowCloseOnTab && P.Room && FCloseOnTabPos == cpRight && (P.Width < 1 || !P.FixedCentred))
                X -= 18;
            if (P.CheckBox) X -= 25;
            P.ImgAt = {X, YC};
            break;
        }
        case ipBottom:
            P.ImgAt = {XC, P.CR.Bottom - P.H - FTabSettings->GetStartMargin()};
            P.CR.Bottom -= P.H;
            break;
        }
    } else if (P.Rotated && FTabPosition == tpLeft) {
        // The text is turned to read upwards, so the positions turn with it: ipLeft is the bottom
        // of the tab, ipRight its top, ipTop its left edge and ipBottom its right edge. With
        // CR.Bottom at 100 and an image 16 high, ipLeft puts the image at 84 and ends the text
        // room at 82.
        switch (P.IP) {
        case ipLeft:
            P.ImgAt = {XC, P.FixedCentred ? P.FI.Top : P.CR.Bottom - P.H}, P.CR.Bottom = P.ImgAt.Y - 2;
            break;
        case ipTop:
            P.ImgAt = {P.CR.Left, YC}, P.CR.Left += P.W;
            break;
        case ipRight:
            P.ImgAt = {XC, P.FixedCentred ? P.FI.Top : P.CR.Top + FTabSettings->GetRightMargin()};
            P.CR.Top = P.ImgAt.Y + 2;
            break;
        case ipBottom:
            P.ImgAt = {P.CR.Right - P.W, YC}, P.CR.Right -= P.W;
            break;
        }
    } else if (P.Rotated) {
        // Turned the other way: ipLeft is the top of the tab, ipRight its bottom, ipTop its right
        // edge and ipBottom its left edge.
        switch (P.IP) {
        case ipLeft:
            P.ImgAt = {XC, P.FixedCentred ? P.FI.Top : P.CR.Top}, P.CR.Top += P.H + 2;
            break;
        case ipTop:
            P.ImgAt = {P.CR.Right - P.W, YC}, P.CR.Right -= P.W;
            break;
        case ipRight:
            P.ImgAt = {XC, P.FixedCentred ? P.FI.Top : P.CR.Bottom - P.H - FTabSettings->GetRightMargin()};
            P.CR.Bottom = P.ImgAt.Y - 2;
            break;
        case ipBottom:
            P.ImgAt = {P.CR.Left, YC}, P.CR.Left += P.W;
            break;
        }
    } else {
        // The text is level here, so the positions mean what they say on the screen.
        switch (P.IP) {
        case ipLeft:
            P.ImgAt = {P.FixedCentred ? P.FI.Left : P.CR.Left + ((FTabPosition == tpLeft && !P.Pic) ? 2 : 0),
                       YC};
            P.CR.Left += P.W + 2;
            break;
        case ipTop:
            P.ImgAt = {XC, P.CR.Top}, P.CR.Top += P.H;
            break;
        case ipRight:
            P.ImgAt = {(P.FixedCentred && !(P.Pic && FTabPosition == tpRight))
                           ? P.FI.Left
                           : P.CR.Right - P.W - (FTabPosition == tpLeft ? FTabSettings->GetRightMargin() : 0),
                       YC};
            P.CR.Right = P.ImgAt.X - 2;
            break;
        case ipBottom:
            if (FTabPosition == tpLeft && !P.Pic) {
                // Image and text share the tab's length: the image sits
                // half the spare room up from the bottom.
                const Integer Spare = (P.CR.Bottom - P.CR.Top) - C->TextHeight("gh") - P.H;
                P.ImgAt = {XC, P.CR.Bottom - P.H - Spare / 2};
                P.CR.Bottom -= P.H + 4;
            } else {
                P.ImgAt = {XC, P.CR.Bottom - P.H};
                P.CR.Bottom -= P.H;
            }
            break;
        }
    }
    // A list image is painted now, before the text. A picture waits for DrawTabPicture, since its
    // place can depend on the text's box.
    if (P.List) {
        if (P.Glass)
            AdvOfficePager::DrawImageListImage(nullptr, C, P.ImgAt, P.List, P.Page->GetImageIndex(),
                                               P.ListEnabled);
        else
            P.List->Draw(C, P.ImgAt.X, P.ImgAt.Y, P.Page->GetImageIndex(), P.ListEnabled);
    }
}

// The caption, shortened to fit and aligned, or turned across a side tab; answers where it went.
TRect TAdvOfficePager::DrawTabText(TCanvas* C, TTabContent& P, TColor TextColor) {
    C->GetBrush()->SetStyle(bsClear);
    // Set before either way of drawing: DrawTabCaption works with this font, and the turned font
    // is copied from it.
    C->GetFont()->SetColor(TextColor);
    const AnsiString& Caption = P.Page->GetCaption();
    const WideString& WideCaption = P.Page->GetWideCaption();
    TRect TextBox{};
    const bool Ellipsis = P.Width >= 1 && !FTabSettings->GetWordWrap();
    // Turned left tabs always go to the TextOut branch. Turned right tabs come through
    // DrawTabCaption only when anti-aliased and of automatic length, as its vertical text exists
    // only in the GDI+ route.
    const bool ThroughCaption =
        !P.Side || !P.Rotated || (FTabPosition == tpRight && FAntiAlias != aaNone && P.Width < 1);
    if (ThroughCaption) {
        TRect TextR = P.CR;
        TAlignment Align = taLeftJustify;
        // Top and bottom tabs and the turned right tabs that draw through
        // the 2-D library (always of automatic length) align alike.
        if (!P.Side || P.Rotated) {
            if (P.Width > 0) {
                if (P.Al == taRightJustify) {
                    Align = taRightJustify;
                    TextR.Right -= EndRampExtra();
                } else if (P.Al == taCenter && P.FT.Left != -1) {
                    // Centring is already contained in FT.Left, so Align stays at the left;
                    // centring again would shift the text.
                    TextR.Left = P.FT.Left;
                }
                if ((P.Active || FShowCloseOnNonSelectedTabs) && P.ShowCloseOnTab &&
                    FCloseOnTabPos == cpRight)
                    TextR.Right -= 22;
            } else if (P.IP == ipTop || P.IP == ipBottom) {
                Align = taCenter;
            } else {
                // On tabs of automatic length the text may run 10 past the content room before it
                // is shortened.
                TextR.Right += 10;
            }
        } else {
            if (P.Width > 0) {
                if (P.Al == taRightJustify)
                    Align = taRightJustify, TextR.Right -= 3;
                else if (P.Al == taCenter)
                    Align = taCenter;
            } else if (P.IP == ipTop || P.IP == ipBottom) {
                Align = taCenter;
                // Left tabs take back the margin that PlanTabContent had removed, so the text is
                // centred over nearly the whole width: with a margin of 4, a room from 4 to 80
                // becomes 0 to 77.
                if (FTabPosition == tpLeft) TextR.Left -= FTabSettings->GetLeftMargin(), TextR.Right -= 3;
            }
        }
        AnsiString A = Caption;
        WideString Wd = WideCaption;
        // Level text on a side tab is treated as on a top tab. Otherwise it would be fitted to the
        // tab's height, and on the right it would be drawn vertically.
        const TTabPosition TP = P.Side && !P.Rotated ? tpTop : FTabPosition;
        // Measured the way the caption is drawn.
        const bool Gdip = FAntiAlias != aaNone;
        std::unique_ptr<TGPGraphics> Graphics;
        std::unique_ptr<TTabFont> Font;
        if (Gdip) {
            Graphics = std::make_unique<TGPGraphics>(C->GetHandle());
            Font = std::make_unique<TTabFont>(C->GetFont());
        }
        TGPFont* GFont = Gdip ? Font->Font.get() : nullptr;
        // Dots are asked for even when Ellipsis is false; only word wrap keeps the caption whole.
        if (!A.empty())
            A = TrimTextToFit(A, TextR, Gdip, FTabSettings->GetWordWrap(), TP, true, GFont, C,
                              Graphics.get());
        else
            Wd = TrimWideTextToFit(Wd, TextR, Gdip, FTabSettings->GetWordWrap(), TP, true, GFont, C,
                                   Graphics.get());
        // This measuring surface is given up before DrawTabCaption opens its own on the same
        // canvas.
        Graphics.reset();
        DrawTabCaption(C, Align, TextR, A, Wd, C->GetFont(), P.Page->GetTabEnabled(), true, FAntiAlias, TP,
                       Ellipsis, FTabSettings->GetWordWrap(), TextBox);
    } else {
        // Turned text, centred across the tab.
        TFont Turned;
        Turned.Assign(C->GetFont());
        // Orientation counts in tenths of a degree: 900 reads upwards, -900 downwards.
        Turned.SetOrientation(FTabPosition == tpLeft ? 900 : -900);
        C->SetFont(&Turned);
        const AnsiString Text = !Caption.empty() ? Caption : WideToAnsi(WideCaption);
        const Integer GH = C->TextHeight("gh");
        // The turned line extends from X to the right on left tabs and to the left on right tabs.
        // In a room from 0 to 30 with text 14 high, X is 8 on the left and 30 - 8 = 22 on the
        // right; both cover 8 to 22.
        const Integer X = FTabPosition == tpLeft ? P.CR.Left + (P.CR.Right - P.CR.Left - GH) / 2
                                                 : P.CR.Right - (P.CR.Right - P.CR.Left - GH) / 2;
        const Integer Y = FTabPosition == tpLeft ? P.CR.Bottom : P.CR.Top;
        C->TextOut(X, Y, Text);
        const Integer TW = C->TextWidth(Text);
        // Upward text ends at Y and downward text starts there, so the box lies above Y on left
        // tabs and below it on right tabs.
        TextBox = FTabPosition == tpLeft ? TRect{X, Y - TW, X + GH, Y} : TRect{X - GH, Y, X, Y + TW};
    }
    return TextBox;
}

// Moves a picture next to the text as it was really placed. Positions not named here keep the
// point from PlaceTabImage.
void TAdvOfficePager::DrawTabPicture(TCanvas* C, TTabContent& P, const TRect& TextBox) {
    if (!P.Pic) return;
    if (!P.Side || !P.Rotated) {
        // The picture ends 2 above the text but starts no higher than 4: with the text's top at 30
        // and a height of 16 it starts at 12, with the top at 15 it starts at 4.
        if (P.IP == ipTop) P.ImgAt.Y = std::max<Integer>(TextBox.Top - P.H - 2, 4);
        // PlaceTabImage has already raised CR.Bottom by the picture's height, so this limit keeps
        // the picture inside the former content room on top and bottom tabs.
        if (P.IP == ipBottom)
            P.ImgAt.Y = !P.Side ? std::min<Integer>(TextBox.Bottom + 2, P.CR.Bottom)
                                : std::max<Integer>(TextBox.Bottom + 2, 4);
        if (P.Side && P.IP == ipRight) P.ImgAt.X = TextBox.Right + 4;
    } else if (FTabPosition == tpLeft) {
        // On turned left tabs the top of the letters faces left, so "above" the text is a smaller
        // X; on turned right tabs it is a larger one.
        if (P.IP == ipTop) P.ImgAt.X = std::max<Integer>(TextBox.Left - P.W - 2, 4);
        if (P.IP == ipBottom) P.ImgAt.X = std::max<Integer>(TextBox.Right + 2, 4);
    } else {
        if (P.IP == ipTop) P.ImgAt.X = std::max<Integer>(TextBox.Right + 2, 4);
        if (P.IP == ipBottom) P.ImgAt.X = std::max<Integer>(TextBox.Left - P.W - 2, 4);
    }
    if (P.Glass)
        DrawGraphicImage(nullptr, C, P.ImgAt, P.Pic, true);
    else
        C->Draw(P.ImgAt.X, P.ImgAt.Y, P.Pic);
}

// The order matters: the plan sets the room, the image takes its part, the text fills the rest and
// a picture is then placed by the text's box. P carries the results from step to step.
void TAdvOfficePager::DrawTabContent(Integer Index, TRect TR, TColor TextColor) {
    TAdvOfficePage* Page = GetPage(Index);
    if (!Page) return;
    TCanvas* C = GetCanvas();
    TTabContent P = PlanTabContent(Page, Index, TR);
    PlaceTabImage(C, P);
    const TRect TextBox = DrawTabText(C, P, TextColor);
    DrawTabPicture(C, P, TextBox);
}
