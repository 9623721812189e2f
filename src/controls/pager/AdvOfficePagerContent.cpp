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

void TAdvOfficePager::DrawTabContent(Integer Index, TRect TR, TColor TextColor) {
    TAdvOfficePage* Page = GetPage(Index);
    if (!Page) return;
    TCanvas* C = GetCanvas();
    const bool Side = FTabPosition == tpLeft || FTabPosition == tpRight;
    const bool Rotated = Side && FRotateTabLeftRight;
    const TImagePosition IP = FTabSettings->GetImagePosition();
    const Integer Width = FTabSettings->GetWidth();
    const TAlignment Al = FTabSettings->GetAlignment();
    const bool Active = Index == FActivePageIndex;
    const bool Glass = UseGlass();

    // 1. The start ramp is no room for content.
    if (!IsPlainTabShape()) {
        if (!Side)
            TR.Left += StartRampExtra();
        else if (Rotated && FTabPosition == tpLeft)
            TR.Bottom -= StartRampExtra();
        else if (Rotated)
            TR.Top += StartRampExtra();
    }
    // 2. Fixed-width tabs.
    const bool FixedCentred = Width > 0 && Al == taCenter;
    TRect FC{-1, -1, -1, -1}, FI = FC, FT = FC;
    if (Width > 0) CalcFixedTabContent(Index, FC, FI, FT);

    // 3. Content rectangle with the close and check box rooms.
    const bool ShowCloseOnTab = FButtonSettings->GetCloseButton() && FCloseOnTab && Page->GetShowClose();
    const bool Room = FShowCloseOnNonSelectedTabs || Active;
    const bool CloseLeft = FCloseOnTabPos == cpLeft && Al != taCenter;
    Integer CloseRoom = 0;
    if (!FShowCloseOnNonSelectedTabs) {
        if (!Active && ShowCloseOnTab)
            CloseRoom = 11;
        else if (Active && ShowCloseOnTab && CloseLeft)
            CloseRoom = 22;
    } else if (ShowCloseOnTab && CloseLeft) {
        CloseRoom = 22;
    }
    const bool CheckBox = Page->GetShowCheckBox();
    TRect CR = TR;
    if (!Side || (Rotated && FTabPosition == tpRight)) {
        if (!Side)
            CR.Left += FTabSettings->GetLeftMargin() + CloseRoom + (CheckBox ? 20 : 0);
        else
            CR.Top += FTabSettings->GetLeftMargin() + CloseRoom + (CheckBox ? 20 : 0);
    } else if (Rotated) {
        CR.Bottom -= FTabSettings->GetLeftMargin() + CloseRoom + (CheckBox ? 25 : 0);
    } else {
        CR.Left += FTabSettings->GetLeftMargin() + (FTabPosition == tpRight ? 3 : 0);
        if (ShowCloseOnTab && Room && CloseLeft)
            CR.Left += FTabPosition == tpRight ? 23 : 22;
        else if (ShowCloseOnTab && Room && FCloseOnTabPos == cpRight && (Width < 1 || !FixedCentred))
            CR.Right -= 22;
        if (CheckBox) CR.Left += 20;
    }

    // 4. Image.
    const bool Enabled = Page->GetEnabled();
    TGDIPPicture* Pic = (!Enabled && !Page->GetDisabledPicture()->GetEmpty()) ? Page->GetDisabledPicture()
                                                                              : Page->GetPicture();
    TCustomImageList* List = nullptr;
    bool ListEnabled = true;
    if (Pic->GetEmpty()) {
        Pic = nullptr;
        if ((FImages || FDisabledImages) && Page->GetImageIndex() >= 0) {
            if (Enabled) {
                List = FImages;
                ListEnabled = Page->GetTabEnabled();
            } else if (FDisabledImages) {
                List = FDisabledImages;
            } else {
                List = FImages;
                ListEnabled = false;
            }
        }
    }
    Integer W = 0, H = 0;
    if (Pic)
        W = Pic->GetWidth(), H = Pic->GetHeight();
    else if (List)
        W = List->GetWidth(), H = List->GetHeight();
    TPoint ImgAt{};
    const bool HasImage = Pic || List;
    if (HasImage) {
        const Integer XC = TR.Left + (TR.Right - TR.Left - W) / 2, YC = TR.Top + (TR.Bottom - TR.Top - H) / 2;
        if (!Side) {
            switch (IP) {
            case ipLeft:
                ImgAt = {FixedCentred ? FI.Left : CR.Left + (Pic ? 2 : 0), YC};
                CR.Left += W + 2;
                break;
            case ipTop:
                ImgAt = {XC, CR.Top + FTabSettings->GetStartMargin()};
                CR.Top += H;
                break;
            case ipRight: {
                Integer X = FixedCentred ? FI.Left : CR.Right - W - FTabSettings->GetRightMargin();
                CR.Right = X - 2;
                if (ShowCloseOnTab && Room && FCloseOnTabPos == cpRight && (Width < 1 || !FixedCentred))
                    X -= 18;
                if (CheckBox) X -= 25;
                ImgAt = {X, YC};
                break;
            }
            case ipBottom:
                ImgAt = {XC, CR.Bottom - H - FTabSettings->GetStartMargin()};
                CR.Bottom -= H;
                break;
            }
        } else if (Rotated && FTabPosition == tpLeft) {
            switch (IP) {
            case ipLeft:
                ImgAt = {XC, FixedCentred ? FI.Top : CR.Bottom - H}, CR.Bottom = ImgAt.Y - 2;
                break;
            case ipTop:
                ImgAt = {CR.Left, YC}, CR.Left += W;
                break;
            case ipRight:
                ImgAt = {XC, FixedCentred ? FI.Top : CR.Top + FTabSettings->GetRightMargin()};
                CR.Top = ImgAt.Y + 2;
                break;
            case ipBottom:
                ImgAt = {CR.Right - W, YC}, CR.Right -= W;
                break;
            }
        } else if (Rotated) {
            switch (IP) {
            case ipLeft:
                ImgAt = {XC, FixedCentred ? FI.Top : CR.Top}, CR.Top += H + 2;
                break;
            case ipTop:
                ImgAt = {CR.Right - W, YC}, CR.Right -= W;
                break;
            case ipRight:
                ImgAt = {XC, FixedCentred ? FI.Top : CR.Bottom - H - FTabSettings->GetRightMargin()};
                CR.Bottom = ImgAt.Y - 2;
                break;
            case ipBottom:
                ImgAt = {CR.Left, YC}, CR.Left += W;
                break;
            }
        } else {
            switch (IP) {
            case ipLeft:
                ImgAt = {FixedCentred ? FI.Left : CR.Left + ((FTabPosition == tpLeft && !Pic) ? 2 : 0), YC};
                CR.Left += W + 2;
                break;
            case ipTop:
                ImgAt = {XC, CR.Top}, CR.Top += H;
                break;
            case ipRight:
                ImgAt = {(FixedCentred && !(Pic && FTabPosition == tpRight))
                             ? FI.Left
                             : CR.Right - W - (FTabPosition == tpLeft ? FTabSettings->GetRightMargin() : 0),
                         YC};
                CR.Right = ImgAt.X - 2;
                break;
            case ipBottom:
                if (FTabPosition == tpLeft && !Pic) {
                    // Image and text share the tab's length: the image sits
                    // half the spare room up from the bottom.
                    const Integer Spare = (CR.Bottom - CR.Top) - C->TextHeight("gh") - H;
                    ImgAt = {XC, CR.Bottom - H - Spare / 2};
                    CR.Bottom -= H + 4;
                } else {
                    ImgAt = {XC, CR.Bottom - H};
                    CR.Bottom -= H;
                }
                break;
            }
        }
        if (List) {
            if (Glass)
                AdvOfficePager::DrawImageListImage(nullptr, C, ImgAt, List, Page->GetImageIndex(),
                                                   ListEnabled);
            else
                List->Draw(C, ImgAt.X, ImgAt.Y, Page->GetImageIndex(), ListEnabled);
        }
    }

    // 5. Text.
    C->GetBrush()->SetStyle(bsClear);
    C->GetFont()->SetColor(TextColor);
    const AnsiString& Caption = Page->GetCaption();
    const WideString& WideCaption = Page->GetWideCaption();
    TRect TextBox{};
    const bool Ellipsis = Width >= 1 && !FTabSettings->GetWordWrap();
    const bool ThroughCaption =
        !Side || !Rotated || (FTabPosition == tpRight && FAntiAlias != aaNone && Width < 1);
    if (ThroughCaption) {
        TRect TextR = CR;
        TAlignment Align = taLeftJustify;
        // Top and bottom tabs and the turned right tabs that draw through
        // the 2-D library (always of automatic length) align alike.
        if (!Side || Rotated) {
            if (Width > 0) {
                if (Al == taRightJustify) {
                    Align = taRightJustify;
                    TextR.Right -= EndRampExtra();
                } else if (Al == taCenter && FT.Left != -1) {
                    TextR.Left = FT.Left;
                }
                if ((Active || FShowCloseOnNonSelectedTabs) && ShowCloseOnTab && FCloseOnTabPos == cpRight)
                    TextR.Right -= 22;
            } else if (IP == ipTop || IP == ipBottom) {
                Align = taCenter;
            } else {
                TextR.Right += 10;
            }
        } else {
            if (Width > 0) {
                if (Al == taRightJustify)
                    Align = taRightJustify, TextR.Right -= 3;
                else if (Al == taCenter)
                    Align = taCenter;
            } else if (IP == ipTop || IP == ipBottom) {
                Align = taCenter;
                if (FTabPosition == tpLeft) TextR.Left -= FTabSettings->GetLeftMargin(), TextR.Right -= 3;
            }
        }
        AnsiString A = Caption;
        WideString Wd = WideCaption;
        const TTabPosition TP = Side && !Rotated ? tpTop : FTabPosition;
        // Measured the way the caption is drawn.
        const bool Gdip = FAntiAlias != aaNone;
        std::unique_ptr<TGPGraphics> Graphics;
        std::unique_ptr<TTabFont> Font;
        if (Gdip) {
            Graphics = std::make_unique<TGPGraphics>(C->GetHandle());
            Font = std::make_unique<TTabFont>(C->GetFont());
        }
        TGPFont* GFont = Gdip ? Font->Font.get() : nullptr;
        if (!A.empty())
            A = TrimTextToFit(A, TextR, Gdip, FTabSettings->GetWordWrap(), TP, true, GFont, C,
                              Graphics.get());
        else
            Wd = TrimWideTextToFit(Wd, TextR, Gdip, FTabSettings->GetWordWrap(), TP, true, GFont, C,
                                   Graphics.get());
        Graphics.reset();
        DrawTabCaption(C, Align, TextR, A, Wd, C->GetFont(), Page->GetTabEnabled(), true, FAntiAlias, TP,
                       Ellipsis, FTabSettings->GetWordWrap(), TextBox);
    } else {
        // Turned text, centred across the tab.
        TFont Turned;
        Turned.Assign(C->GetFont());
        Turned.SetOrientation(FTabPosition == tpLeft ? 900 : -900);
        C->SetFont(&Turned);
        const AnsiString Text = !Caption.empty() ? Caption : WideToAnsi(WideCaption);
        const Integer GH = C->TextHeight("gh");
        const Integer X = FTabPosition == tpLeft ? CR.Left + (CR.Right - CR.Left - GH) / 2
                                                 : CR.Right - (CR.Right - CR.Left - GH) / 2;
        const Integer Y = FTabPosition == tpLeft ? CR.Bottom : CR.Top;
        C->TextOut(X, Y, Text);
        const Integer TW = C->TextWidth(Text);
        TextBox = FTabPosition == tpLeft ? TRect{X, Y - TW, X + GH, Y} : TRect{X - GH, Y, X, Y + TW};
    }

    // Pictures follow the text.
    if (Pic) {
        if (!Side || !Rotated) {
            if (IP == ipTop) ImgAt.Y = std::max<Integer>(TextBox.Top - H - 2, 4);
            if (IP == ipBottom)
                ImgAt.Y = !Side ? std::min<Integer>(TextBox.Bottom + 2, CR.Bottom)
                                : std::max<Integer>(TextBox.Bottom + 2, 4);
            if (Side && IP == ipRight) ImgAt.X = TextBox.Right + 4;
        } else if (FTabPosition == tpLeft) {
            if (IP == ipTop) ImgAt.X = std::max<Integer>(TextBox.Left - W - 2, 4);
            if (IP == ipBottom) ImgAt.X = std::max<Integer>(TextBox.Right + 2, 4);
        } else {
            if (IP == ipTop) ImgAt.X = std::max<Integer>(TextBox.Right + 2, 4);
            if (IP == ipBottom) ImgAt.X = std::max<Integer>(TextBox.Left - W - 2, 4);
        }
        if (Glass)
            DrawGraphicImage(nullptr, C, ImgAt, Pic, true);
        else
            C->Draw(ImgAt.X, ImgAt.Y, Pic);
    }
}
