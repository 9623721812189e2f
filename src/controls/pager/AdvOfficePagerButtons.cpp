// The small glow buttons at the end of the tab strip and on the tabs, their
// settings, their clicks, the page-list and closed-pages menus, and closing
// a page.
#include "controls/GDIPicture.h"
#include "controls/GlowButtonAppearance.h"
#include "controls/pager/AdvOfficePager.h"
#include "controls/pager/AdvOfficePagerHelpers.h"
#include "controls/pager/AdvOfficePagerStylers.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/TypInfo.h"
#include "platform/rtl/Unicode.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"
#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"

#include <algorithm>

using namespace AdvOfficePagerTypes;

// Each strip button's place is worked out from the one before it: scroll buttons first, then
// closed-pages list, page list and close button, so a button that is off closes the gap.
// UpdateButtons is the hub: it reads the settings and scroller state, then creates, places, styles
// or frees the buttons, and it can be called repeatedly. Clicks scroll the strip or change pages
// and then refresh the affected buttons. A close button on a tab can't be deleted while its own
// click runs, so its pointer is posted under the registered message returned here.
UINT OPDESTROYCLOSEBTN() {
    static const UINT Message = RegisterWindowMessageA("OPDESTROYCLOSEBTN");
    return Message;
}

// --- TPageButtonSettings

namespace {
// The caller owns the returned picture; TPageButtonSettings deletes its pictures in the
// destructor.
TGDIPPicture* LoadPicture(const char* Name) {
    auto* P = new TGDIPPicture();
    P->LoadFromResourceName(HInstance, Name);
    return P;
}
} // namespace

// Seven of the eleven pictures get the change handler. The other four (down, up, down-last,
// up-first) are the built-in versions for tabs at the left or right, which UpdateButtons uses
// until the matching horizontal picture has been changed.
TPageButtonSettings::TPageButtonSettings() {
    FCloseButtonPicture = LoadPicture("PGRAOCLOSE");
    FPageListButtonPicture = LoadPicture("PGRAOLIST");
    FClosedListButtonPicture = LoadPicture("PGRAOLIST");
    FScrollButtonPrevPicture = LoadPicture("PGRAOPREV");
    FScrollButtonNextPicture = LoadPicture("PGRAONEXT");
    FScrollButtonFirstPicture = LoadPicture("PGRAOFIRST");
    FScrollButtonLastPicture = LoadPicture("PGRAOLAST");
    FScrollButtonDownPicture = LoadPicture("PGRAODOWN");
    FScrollButtonUpPicture = LoadPicture("PGRAOUP");
    FScrollButtonDownLastPicture = LoadPicture("PGRAODOWNLAST");
    FScrollButtonUpFirstPicture = LoadPicture("PGRAOUPFIRST");
    // Bound after loading, so that a new settings object carries no change flag.
    for (TGDIPPicture* P :
         {FCloseButtonPicture, FPageListButtonPicture, FClosedListButtonPicture, FScrollButtonPrevPicture,
          FScrollButtonNextPicture, FScrollButtonFirstPicture, FScrollButtonLastPicture})
        P->SetOnChange(TNotifyEvent(this, &TPageButtonSettings::PictureChanged));
}

// This list has to match the pictures loaded in the constructor, including the four without a
// change handler; one left out would leak.
TPageButtonSettings::~TPageButtonSettings() {
    for (TGDIPPicture* P : {FCloseButtonPicture, FPageListButtonPicture, FClosedListButtonPicture,
                            FScrollButtonPrevPicture, FScrollButtonNextPicture, FScrollButtonFirstPicture,
                            FScrollButtonLastPicture, FScrollButtonDownPicture, FScrollButtonUpPicture,
                            FScrollButtonDownLastPicture, FScrollButtonUpFirstPicture})
        delete P;
}

// The four built-in pictures for side tabs have no property here, so they can't be replaced by
// name. A replaced prev, next, first or last picture serves for side tabs as well.
void TPageButtonSettings::Published(TPublisher& P) {
    using S = TPageButtonSettings;
    P.Prop("CloseButton", &S::GetCloseButton, &S::SetCloseButton).Default(false);
    P.Prop("PageListButton", &S::GetPageListButton, &S::SetPageListButton).Default(false);
    P.Prop("ClosedListButton", &S::GetClosedListButton, &S::SetClosedListButton).Default(false);
    P.Prop("FirstButton", &S::GetFirstButton, &S::SetFirstButton).Default(false);
    P.Prop("LastButton", &S::GetLastButton, &S::SetLastButton).Default(false);
    P.Prop("ScrollButtonsAlways", &S::GetScrollButtonsAlways, &S::SetScrollButtonsAlways).Default(false);
    P.Prop("CloseButtonPicture", &S::GetCloseButtonPicture, &S::SetCloseButtonPicture);
    P.Prop("PageListButtonPicture", &S::GetPageListButtonPicture, &S::SetPageListButtonPicture);
    P.Prop("ClosedListButtonPicture", &S::GetClosedListButtonPicture, &S::SetClosedListButtonPicture);
    P.Prop("ScrollButtonPrevPicture", &S::GetScrollButtonPrevPicture, &S::SetScrollButtonPrevPicture);
    P.Prop("ScrollButtonNextPicture", &S::GetScrollButtonNextPicture, &S::SetScrollButtonNextPicture);
    P.Prop("ScrollButtonFirstPicture", &S::GetScrollButtonFirstPicture, &S::SetScrollButtonFirstPicture);
    P.Prop("ScrollButtonLastPicture", &S::GetScrollButtonLastPicture, &S::SetScrollButtonLastPicture);
    P.Prop("CloseButtonHint", &S::GetCloseButtonHint, &S::SetCloseButtonHint);
    P.Prop("PageListButtonHint", &S::GetPageListButtonHint, &S::SetPageListButtonHint);
    P.Prop("ClosedListButtonHint", &S::GetClosedListButtonHint, &S::SetClosedListButtonHint);
    P.Prop("ScrollButtonPrevHint", &S::GetScrollButtonPrevHint, &S::SetScrollButtonPrevHint);
    P.Prop("ScrollButtonNextHint", &S::GetScrollButtonNextHint, &S::SetScrollButtonNextHint);
    P.Prop("ScrollButtonFirstHint", &S::GetScrollButtonFirstHint, &S::SetScrollButtonFirstHint);
    P.Prop("ScrollButtonLastHint", &S::GetScrollButtonLastHint, &S::SetScrollButtonLastHint);
    P.Prop("OnChange", &S::GetOnChange, &S::SetOnChange);
}

// Flags and pictures go through their setters, while hints are written straight to the fields and
// report no change themselves. A source of another type, or null, is passed on to
// TPersistent::Assign.
void TPageButtonSettings::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TPageButtonSettings*>(Source);
    if (!S) {
        TPersistent::Assign(Source);
        return;
    }
    SetCloseButton(S->FCloseButton);
    SetPageListButton(S->FPageListButton);
    SetClosedListButton(S->FClosedListButton);
    SetFirstButton(S->FFirstButton);
    SetLastButton(S->FLastButton);
    SetScrollButtonsAlways(S->FScrollButtonsAlways);
    SetCloseButtonPicture(S->FCloseButtonPicture);
    SetPageListButtonPicture(S->FPageListButtonPicture);
    SetClosedListButtonPicture(S->FClosedListButtonPicture);
    SetScrollButtonPrevPicture(S->FScrollButtonPrevPicture);
    SetScrollButtonNextPicture(S->FScrollButtonNextPicture);
    SetScrollButtonFirstPicture(S->FScrollButtonFirstPicture);
    SetScrollButtonLastPicture(S->FScrollButtonLastPicture);
    FCloseButtonHint = S->FCloseButtonHint;
    FPageListButtonHint = S->FPageListButtonHint;
    FClosedListButtonHint = S->FClosedListButtonHint;
    FScrollButtonPrevHint = S->FScrollButtonPrevHint;
    FScrollButtonNextHint = S->FScrollButtonNextHint;
    FScrollButtonFirstHint = S->FScrollButtonFirstHint;
    FScrollButtonLastHint = S->FScrollButtonLastHint;
}

void TPageButtonSettings::Changed() {
    if (FOnChange) FOnChange(this);
}

// An equal value returns early, so the owner's handler, which may rebuild buttons, runs only when
// a flag really flips.
void TPageButtonSettings::SetFlag(bool& Field, bool Value) {
    if (Field == Value) return;
    Field = Value;
    Changed();
}

// The content is assigned into the existing object and the pointer is not swapped. That keeps the
// handler bound in the constructor, and the destructor still deletes the object it created. Unlike
// SetFlag there is no equality test, so each call reports a change.
void TPageButtonSettings::SetPicture(TGDIPPicture* Field, TGDIPPicture* Value) {
    Field->Assign(Value);
    Changed();
}

// The four flags record that a scroll picture is no longer the built-in one, which makes
// UpdateButtons use it for side tabs too. Close and list pictures have no side version, so they
// only pass the change on.
void TPageButtonSettings::PictureChanged(TObject* Sender) {
    if (Sender == FScrollButtonNextPicture) FNextPictureChanged = true;
    if (Sender == FScrollButtonPrevPicture) FPrevPictureChanged = true;
    if (Sender == FScrollButtonFirstPicture) FFirstPictureChanged = true;
    if (Sender == FScrollButtonLastPicture) FLastPictureChanged = true;
    Changed();
}

// --- rectangles

namespace {
// Stands for "no button here". Valid looks only at Left, so a rectangle for a real button must not
// have Left equal to -1.
const TRect NoRect{-1, -1, -1, -1};
bool Valid(const TRect& R) {
    return R.Left != -1;
}
} // namespace

// Without a visible scroller the result is NoRect, and the four scroll button rectangles built on
// it become NoRect too.
TRect TAdvOfficePager::GetScrollButtonsRect() {
    if (!FTabScroller->GetVisible()) return NoRect;
    const TRect B = GetButtonsRect();
    // Prev and next are always counted; first and last only when switched on.
    const Integer N =
        2 + (FButtonSettings->GetFirstButton() ? 1 : 0) + (FButtonSettings->GetLastButton() ? 1 : 0);
    // Room for 18-pixel buttons plus 8 pixels for gaps: prev and next alone give 2 * 18 + 8 = 44,
    // and all four give 80.
    const Integer Len = N * 18 + 8;
    // The area is 18 pixels thick and lies 5 pixels from the edge facing the page: the top edge
    // for bottom tabs, the right edge for left tabs, and so on.
    switch (FTabPosition) {
    case tpBottom:
        return TRect{B.Left, B.Top + 5, B.Left + Len, B.Top + 23};
    case tpLeft:
        return TRect{B.Right - 23, B.Top, B.Right - 5, B.Top + Len};
    case tpRight:
        return TRect{B.Left + 5, B.Top, B.Left + 23, B.Top + Len};
    default:
        return TRect{B.Left, B.Bottom - 23, B.Left + Len, B.Bottom - 5};
    }
}

namespace {
// A button Length long from Start along the strip, across as Across.
TRect Along(TTabPosition P, const TRect& Across, Integer Start, Integer Length) {
    // Side tabs run downwards, so Start and Length apply to Y and only the X extent of Across is
    // used; for top and bottom tabs it is the reverse. That is why callers can pass a neighbouring
    // button's rectangle as Across. With top tabs, Start 30 and Length 18 give X from 30 to 48.
    if (P == tpLeft || P == tpRight) return TRect{Across.Left, Start, Across.Right, Start + Length};
    return TRect{Start, Across.Top, Start + Length, Across.Bottom};
}
// StartOf and EndOf read the same axis that Along writes, so positions can be chained without
// asking again which side the tabs are on.
Integer StartOf(TTabPosition P, const TRect& R) {
    return (P == tpLeft || P == tpRight) ? R.Top : R.Left;
}
Integer EndOf(TTabPosition P, const TRect& R) {
    return (P == tpLeft || P == tpRight) ? R.Bottom : R.Right;
}
} // namespace

// The FirstButton setting is not checked here. GetPrevButtonRect asks for this place only when the
// button is on, and UpdateButtons gives a switched-off button zero width.
TRect TAdvOfficePager::GetFirstButtonRect() {
    TRect S = GetScrollButtonsRect();
    if (!Valid(S)) return NoRect;
    return Along(FTabPosition, S, StartOf(FTabPosition, S) + 3, 18);
}

TRect TAdvOfficePager::GetPrevButtonRect() {
    TRect S = GetScrollButtonsRect();
    if (!Valid(S)) return NoRect;
    const Integer Gap = (FTabPosition == tpLeft || FTabPosition == tpRight) ? 3 : 2;
    // In a top strip starting at X 100, the first button takes 103 to 121 and prev follows at 123.
    // Without a first button, prev starts at 102.
    const Integer Start = FButtonSettings->GetFirstButton() ? EndOf(FTabPosition, GetFirstButtonRect()) + Gap
                                                            : StartOf(FTabPosition, S) + Gap;
    return Along(FTabPosition, S, Start, 18);
}

TRect TAdvOfficePager::GetNextButtonRect() {
    TRect S = GetScrollButtonsRect();
    if (!Valid(S)) return NoRect;
    return Along(FTabPosition, S, EndOf(FTabPosition, GetPrevButtonRect()) + 2, 18);
}

// With the last button off this returns the next button's place, so the list and close buttons can
// treat the result as the end of the scroll group in both cases.
TRect TAdvOfficePager::GetLastButtonRect() {
    TRect S = GetScrollButtonsRect();
    if (!Valid(S)) return NoRect;
    if (!FButtonSettings->GetLastButton()) return GetNextButtonRect();
    return Along(FTabPosition, S, EndOf(FTabPosition, GetNextButtonRect()) + 2, 18);
}

namespace {
// The scroll area's extent across the strip, also where there is no scroller.
TRect ScrollAcross(TTabPosition P, const TRect& B) {
    // These offsets must stay equal to those in GetScrollButtonsRect; otherwise the buttons would
    // shift across the strip when the scroller appears or disappears.
    switch (P) {
    case tpBottom:
        return TRect{B.Left, B.Top + 5, B.Right, B.Top + 23};
    case tpLeft:
        return TRect{B.Right - 23, B.Top, B.Right - 5, B.Bottom};
    case tpRight:
        return TRect{B.Left + 5, B.Top, B.Left + 23, B.Bottom};
    default:
        return TRect{B.Left, B.Bottom - 23, B.Right, B.Bottom - 5};
    }
}
} // namespace

// An empty list gives NoRect even when the button is on, so the page-list and close buttons move
// up into its place.
TRect TAdvOfficePager::GetClosedListButtonRect() {
    if (!FButtonSettings->GetClosedListButton() || FClosedPageList->GetCount() == 0) return NoRect;
    const TRect B = GetButtonsRect();
    // If the next button ends the scroll group at X 140, this button starts at 143. Without a
    // scroller and with the strip starting at 100, it starts at 103.
    if (FTabScroller->GetVisible())
        return Along(FTabPosition, GetLastButtonRect(), EndOf(FTabPosition, GetLastButtonRect()) + 3, 18);
    return Along(FTabPosition, ScrollAcross(FTabPosition, B), StartOf(FTabPosition, B) + 3, 18);
}

TRect TAdvOfficePager::GetPageListButtonRect() {
    if (!FButtonSettings->GetPageListButton()) return NoRect;
    // Looks for the nearest button before it: closed list, then the end of the scroll group, then
    // the start of the strip.
    TRect C = GetClosedListButtonRect();
    if (Valid(C)) return Along(FTabPosition, C, EndOf(FTabPosition, C) + 3, 18);
    if (FTabScroller->GetVisible())
        return Along(FTabPosition, GetLastButtonRect(), EndOf(FTabPosition, GetLastButtonRect()) + 3, 18);
    const TRect B = GetButtonsRect();
    return Along(FTabPosition, ScrollAcross(FTabPosition, B), StartOf(FTabPosition, B) + 3, 18);
}

// With FCloseOnTab set, an index of 0 or more asks for the place on that tab. An index of -1 asks
// for the single button in the strip.
TRect TAdvOfficePager::GetCloseButtonRect(Integer Index) {
    if (!FButtonSettings->GetCloseButton()) return NoRect;
    if (FCloseOnTab && Index >= 0) {
        if (!(FShowCloseOnNonSelectedTabs || Index == FActivePageIndex)) return NoRect;
        TRect T = GetTabRect(Index);
        if (!Valid(T)) return NoRect;
        // Centred content in fixed-width tabs is laid out by CalcFixedTabContent, and the button
        // takes its place from FC. For other tabs the three rectangles stay zero and are not used.
        const bool Fixed = FTabSettings->GetWidth() > 0 && FTabSettings->GetAlignment() == taCenter;
        TRect FC{}, FI{}, FT{};
        if (Fixed) CalcFixedTabContent(Index, FC, FI, FT);
        const bool Left = FCloseOnTabPos == cpLeft;
        switch (FTabPosition) {
        case tpTop:
        case tpBottom: {
            // Ramp extras keep the button off the slanted tab ends. With T.Right at 200 and no
            // extra, a right-hand button runs from 178 to 196, leaving 4 pixels.
            Integer X = Fixed  ? FC.Left
                        : Left ? T.Left + StartRampExtra() + 4
                               : T.Right - EndRampExtra() - 22;
            Integer Y = FTabPosition == tpTop ? T.Bottom - 23 : T.Top + 5;
            return TRect{X, Y, X + 18, Y + 18};
        }
        case tpLeft:
        case tpRight:
            if (FRotateTabLeftRight) {
                Integer X = FTabPosition == tpLeft ? T.Right - 23 : T.Left + 5;
                // Along a rotated tab, cpLeft means the lower end for left tabs and the upper end
                // for right tabs. Without ramp extras, a left tab ending at Y 300 puts it at 278,
                // and a right tab starting at Y 100 puts it at 104.
                Integer Y;
                if (FTabPosition == tpLeft)
                    Y = Fixed ? FC.Top : Left ? T.Bottom - StartRampExtra() - 22 : T.Top + EndRampExtra() + 4;
                else
                    Y = (Fixed  ? FC.Bottom
                         : Left ? T.Top + StartRampExtra() + 22
                                : T.Bottom - EndRampExtra() - 4) -
                        18;
                return TRect{X, Y, X + 18, Y + 18};
            } else {
                // Centres the 18-pixel button on an unrotated side tab: a tab 30 high leaves 6
                // pixels above it.
                Integer Y = T.Top + (T.Bottom - T.Top - 18) / 2;
                Integer X = Fixed  ? FC.Left
                            : Left ? T.Left + (FTabPosition == tpLeft ? 4 : 5)
                                   : T.Right - (FTabPosition == tpLeft ? 23 : 21);
                return TRect{X, Y, X + 18, Y + 18};
            }
        }
        return NoRect;
    }
    // The single button comes last in the strip, after whichever of page list, closed list or
    // scroll group is the last one present, or at the strip's start when there is none.
    TRect P = GetPageListButtonRect();
    if (Valid(P)) return Along(FTabPosition, P, EndOf(FTabPosition, P) + 2, 18);
    TRect C = GetClosedListButtonRect();
    if (Valid(C)) return Along(FTabPosition, C, EndOf(FTabPosition, C) + 2, 18);
    if (FTabScroller->GetVisible())
        return Along(FTabPosition, GetLastButtonRect(), EndOf(FTabPosition, GetLastButtonRect()) + 3, 18);
    const TRect B = GetButtonsRect();
    return Along(FTabPosition, ScrollAcross(FTabPosition, B), StartOf(FTabPosition, B) + 3, 18);
}

// --- buttons

TAdvGlowButton* TAdvOfficePager::MakeButton(TNotifyEvent OnClick) {
    // The pager is both owner and parent, so bounds given to the button are in the pager's client
    // coordinates, the same ones the rectangle methods return.
    auto* B = new TAdvGlowButton(this);
    B->SetParent(this);
    B->OnClick = OnClick;
    return B;
}

// Taking the pointer by reference lets it be cleared here; UpdateButtons relies on null to know
// that a button must be created again. A null button is accepted.
void TAdvOfficePager::FreeButton(TAdvGlowButton*& Button) {
    delete Button;
    Button = nullptr;
}

// After this call the button belongs to the posted message, so the caller must clear its own
// pointer at once, as UpdateButtons and CloseButtonClick do.
void TAdvOfficePager::PostCloseButtonDestroy(TAdvGlowButton* Button) {
    if (!Button) return;
    // Hidden at once; freed by the posted message, never inside its own click.
    Button->SetVisible(false);
    // The message carries the button's address in WPARAM. Without a window handle there is nowhere
    // to post it, so the button is deleted directly.
    if (HandleAllocated())
        PostMessage(GetHandle(), OPDESTROYCLOSEBTN(), reinterpret_cast<WPARAM>(Button), 0);
    else
        delete Button;
}

// Applied again on each update, so existing buttons pick up a new style, picture or hint. Without
// a styler the button keeps the appearance it has.
void TAdvOfficePager::SetButtonLook(TAdvGlowButton* Button, TGDIPPicture* Picture, const AnsiString& Hint) {
    if (FCurrentStyler) Button->SetAppearance(FCurrentStyler->GetGlowButtonAppearance());
    Button->SetPicture(Picture);
    Button->SetHint(Hint);
    Button->SetShowHint(true);
}

void TAdvOfficePager::PlaceButton(TAdvGlowButton* Button, const TRect& R) {
    // For NoRect the old bounds stay, so a caller whose button has no place must hide it itself.
    if (Valid(R)) Button->SetBounds(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top);
}

// With the close button on, a missing active page or one that allows closing is enough. Otherwise
// the answer is yes only if non-selected tabs show close buttons and there is at least one page.
bool TAdvOfficePager::CloseButtonEnabled() {
    if (FButtonSettings->GetCloseButton()) {
        TAdvOfficePage* Active = GetActivePage();
        if (!Active || Active->GetShowClose()) return true;
    }
    return FShowCloseOnNonSelectedTabs && GetPageCount() > 0;
}

// Close buttons on the tabs take no room in the strip, so they don't count. The closed list counts
// only while it has entries, matching GetClosedListButtonRect.
bool TAdvOfficePager::AnyButton() {
    return FTabScroller->GetVisible() || FButtonSettings->GetPageListButton() ||
           (FButtonSettings->GetClosedListButton() && FClosedPageList->GetCount() > 0) ||
           (FButtonSettings->GetCloseButton() && !FCloseOnTab);
}

void TAdvOfficePager::UpdateButtons() {
    // Until the properties are loaded, settings and pages may be incomplete, so nothing is built.
    // In the designer the buttons are updated regardless.
    if (!FPropertiesLoaded && !IsDesigning()) return;
    if (IsDestroying()) return;
    TPageButtonSettings* S = FButtonSettings;
    const bool Side = FTabPosition == tpLeft || FTabPosition == tpRight;
    // 1. Close buttons.
    if (!S->GetCloseButton()) {
        // Tab close buttons go through the posted message because this update may have been
        // reached from one of their clicks.
        for (TAdvOfficePage* Page : FAdvPages) {
            PostCloseButtonDestroy(Page->FCloseButton);
            Page->FCloseButton = nullptr;
        }
        FreeButton(FCloseButtonGlobal);
    } else if (FCloseOnTab) {
        // The button of the other mode is shrunk to zero width and kept, so switching modes again
        // can reuse it. The branch for the single button does the same to the tab buttons.
        if (FCloseButtonGlobal) FCloseButtonGlobal->SetWidth(0);
        for (Integer I = 0; I < GetPageCount(); ++I) {
            TAdvOfficePage* Page = FAdvPages[I];
            if (!Page->GetShowClose()) {
                if (Page->FCloseButton) Page->FCloseButton->SetVisible(false);
                continue;
            }
            if (!Page->FCloseButton) {
                Page->FCloseButton = MakeButton(nullptr);
                // The tab button acts on mouse up and not on OnClick, which is why MakeButton gets
                // no handler here.
                Page->FCloseButton->OnMouseUp = TMouseEvent(this, &TAdvOfficePager::CloseButtonMouseUp);
            }
            TAdvGlowButton* B = Page->FCloseButton;
            PlaceButton(B, GetCloseButtonRect(I));
            // CloseButtonClick reads the page index from this tag. It must be renewed on each
            // update, because a page's index changes when one before it is removed or moved.
            B->SetTag(I);
            SetButtonLook(B, S->GetCloseButtonPicture(), S->GetCloseButtonHint());
            B->SetEnabled(VisibleTabCount() > 0);
            const bool Show = FShowCloseOnNonSelectedTabs || I == FActivePageIndex;
            B->SetVisible(Show);
            // PlaceButton restores the width once the tab qualifies again.
            if (!Show) B->SetWidth(0);
        }
    } else {
        for (TAdvOfficePage* Page : FAdvPages)
            if (Page->FCloseButton) Page->FCloseButton->SetWidth(0);
        if (!FCloseButtonGlobal)
            FCloseButtonGlobal = MakeButton(TNotifyEvent(this, &TAdvOfficePager::CloseButtonClick));
        // The index -1 skips the per-tab placement and asks for the place in the strip.
        PlaceButton(FCloseButtonGlobal, GetCloseButtonRect(-1));
        SetButtonLook(FCloseButtonGlobal, S->GetCloseButtonPicture(), S->GetCloseButtonHint());
        FCloseButtonGlobal->SetEnabled(VisibleTabCount() > 0 && CloseButtonEnabled());
    }
    // 2. Closed pages.
    UpdateClosedListButton();
    // 3. Page list.
    if (S->GetPageListButton()) {
        if (!FPageListButton)
            FPageListButton = MakeButton(TNotifyEvent(this, &TAdvOfficePager::PageListButtonClick));
        PlaceButton(FPageListButton, GetPageListButtonRect());
        SetButtonLook(FPageListButton, S->GetPageListButtonPicture(), S->GetPageListButtonHint());
        FPageListButton->SetEnabled(VisibleTabCount() > 0);
    } else {
        FreeButton(FPageListButton);
    }
    // 4. Scroll buttons.
    if (!FTabScroller->GetVisible()) {
        // Null pointers left by FreeButton make the Scroll helper below build fresh buttons when
        // the scroller returns.
        FreeButton(FButtonFirst);
        FreeButton(FButtonPrev);
        FreeButton(FButtonNext);
        FreeButton(FButtonLast);
        return;
    }
    // Creates a missing scroll button and refreshes an existing one, so all four follow the same
    // rules.
    auto Scroll = [&](TAdvGlowButton*& B, void (TAdvOfficePager::*Click)(TObject*), const TRect& R,
                      TGDIPPicture* Picture, TGDIPPicture* SidePicture, bool Changed, const AnsiString& Hint,
                      bool Enabled, bool Visible) {
        if (!B) B = MakeButton(TNotifyEvent(this, Click));
        PlaceButton(B, R);
        // Side tabs use the built-in up or down picture only while the horizontal one is
        // unchanged; a custom picture is used on every side.
        SetButtonLook(B, (!Side || Changed) ? Picture : SidePicture, Hint);
        B->SetRepeatClick(true);
        B->SetEnabled(Enabled);
        B->SetVisible(Visible);
        if (!Visible) B->SetWidth(0);
    };
    // First and last are created even when switched off, then hidden with zero width. The order of
    // these four calls does not affect the layout, since each place comes from its own rectangle
    // method.
    Scroll(FButtonFirst, &TAdvOfficePager::FirstButtonClick, GetFirstButtonRect(),
           S->GetScrollButtonFirstPicture(), S->GetScrollButtonUpFirstPicture(), S->GetFirstPictureChanged(),
           S->GetScrollButtonFirstHint(), FTabScroller->CanGoBack(), S->GetFirstButton());
    Scroll(FButtonLast, &TAdvOfficePager::LastButtonClick, GetLastButtonRect(),
           S->GetScrollButtonLastPicture(), S->GetScrollButtonDownLastPicture(), S->GetLastPictureChanged(),
           S->GetScrollButtonLastHint(), FTabScroller->CanGoForward(), S->GetLastButton());
    Scroll(FButtonPrev, &TAdvOfficePager::PrevButtonClick, GetPrevButtonRect(),
           S->GetScrollButtonPrevPicture(), S->GetScrollButtonUpPicture(), S->GetPrevPictureChanged(),
           S->GetScrollButtonPrevHint(), FTabScroller->CanGoBack(), true);
    Scroll(FButtonNext, &TAdvOfficePager::NextButtonClick, GetNextButtonRect(),
           S->GetScrollButtonNextPicture(), S->GetScrollButtonDownPicture(), S->GetNextPictureChanged(),
           S->GetScrollButtonNextHint(), FTabScroller->CanGoForward(), true);
}

// Does not create the button; ButtonSettingsChanged does that, outside the designer. Until then
// this returns at once.
void TAdvOfficePager::UpdateClosedListButton() {
    if (!FClosedListButton) return;
    const bool Show = FClosedPageList->GetCount() > 0;
    FClosedListButton->SetBounds(FClosedListButton->GetLeft(), FClosedListButton->GetTop(), 18, 18);
    FClosedListButton->SetVisible(Show);
    if (!Show) return;
    SetButtonLook(FClosedListButton, FButtonSettings->GetClosedListButtonPicture(),
                  FButtonSettings->GetClosedListButtonHint());
    TRect R = GetClosedListButtonRect();
    if (Valid(R)) FClosedListButton->SetBounds(R.Left, R.Top, 18, 18);
}

void TAdvOfficePager::ButtonSettingsChanged(TObject*) {
    // The button has to exist before UpdateClosedListButton is called, as that method does nothing
    // for a null pointer.
    if (FButtonSettings->GetClosedListButton() && !IsDesigning()) {
        if (!FClosedListButton)
            FClosedListButton = MakeButton(TNotifyEvent(this, &TAdvOfficePager::ClosedListButtonClick));
        UpdateClosedListButton();
    }
    UpdateScroller();
    Invalidate();
    if (TAdvOfficePage* Active = GetActivePage()) Active->Invalidate();
}

// --- clicks

void TAdvOfficePager::PrevButtonClick(TObject* Sender) {
    ScrollPrev();
    // Scrolling can reach or leave an end, so the enabled states from CanGoBack and CanGoForward
    // must be read again.
    UpdateButtons();
    if (OnPrevClick) OnPrevClick(Sender);
}

void TAdvOfficePager::NextButtonClick(TObject* Sender) {
    ScrollNext();
    UpdateButtons();
    if (OnNextClick) OnNextClick(Sender);
}

void TAdvOfficePager::FirstButtonClick(TObject* Sender) {
    if (OnFirstClick) OnFirstClick(Sender);
    ScrollFirst();
    UpdateButtons();
}

void TAdvOfficePager::LastButtonClick(TObject* Sender) {
    if (OnLastClick) OnLastClick(Sender);
    ScrollLast();
    UpdateButtons();
}

void TAdvOfficePager::CloseButtonClick(TObject* Sender) {
    // The single button closes the active page. A button on a tab closes the page named by its
    // tag, which may not be the active one.
    Integer Index = FActivePageIndex;
    if (FCloseOnTab)
        if (auto* B = dynamic_cast<TAdvGlowButton*>(Sender)) Index = B->GetTag();
    // FClosing stops a second close from starting while a handler called from here is still
    // running, for example one that shows a message box.
    if (Index < 0 || Index >= GetPageCount() || FClosing) return;
    FClosing = true;
    bool Allow = true;
    // Allow starts as true, so pages close when no handler is set; a handler that clears it keeps
    // the page and its timer untouched.
    if (OnClosePage) OnClosePage(this, Index, Allow);
    if (Allow) {
        TAdvOfficePage* Page = FAdvPages[Index];
        // The page's timer goes first, so it can't fire for a page that is being hidden or
        // deleted.
        delete Page->FTimer;
        Page->FTimer = nullptr;
        // Selection moves on while the page is still present. Closing a page that is not active
        // leaves the selection alone.
        if (Page == GetActivePage()) SelectNextPage(true);
        TAdvOfficePage* NewActive = GetActivePage();
        InvalidateTabRow();
        if (FFreeOnClose) {
            // This click may come from that very button, so it is handed to the posted message and
            // unlinked before the page is deleted.
            PostCloseButtonDestroy(Page->FCloseButton);
            Page->FCloseButton = nullptr;
            delete Page;
            FActivePageIndex = -1;
            SetActivePage(NewActive);
        } else {
            // Without FFreeOnClose the page object stays alive and only its tab and body are
            // hidden, which lets ReopenPage bring it back with its content.
            Page->SetTabVisible(false);
            Page->SetVisible(false);
            // The only visible page leaves no active page behind.
            if (NewActive == Page) FActivePageIndex = -1;
            if (FCloseOnTab && Page->FCloseButton) Page->FCloseButton->SetVisible(false);
            UpdateClosedListButton();
        }
        UpdateScroller();
        if (TAdvOfficePage* Active = GetActivePage())
            Active->Invalidate();
        else
            Invalidate();
        // Index is the position the page had before closing. With FFreeOnClose the page no longer
        // exists when the handler runs.
        if (OnClosedPage) OnClosedPage(this, Index);
    }
    FClosing = false;
}

void TAdvOfficePager::CloseButtonMouseUp(TObject* Sender, TMouseButton Button, TShiftState, int, int) {
    // Right and middle clicks on a tab's close button are ignored. Sender is passed on because its
    // tag names the page.
    if (Button == mbLeft) CloseButtonClick(Sender);
}

// Returns false and changes nothing for a page that is not in the closed list. A reopened page
// becomes active only if its tab is the sole visible one; otherwise the user's current page stays
// selected.
bool TAdvOfficePager::ReopenPage(TAdvOfficePage* Page) {
    if (FClosedPageList->IndexOfObject(Page) < 0) return false;
    Page->SetTabVisible(true);
    if (VisibleTabCount() == 1) SetActivePage(Page);
    UpdateClosedListButton();
    return true;
}

namespace {
TPoint MenuPoint(TAdvOfficePager* Pager, TAdvGlowButton* Button, bool CornerRight) {
    // The button's bounds are relative to the pager, so the pager converts the corner to the
    // screen coordinates a popup needs.
    TRect R = Button->GetBoundsRect();
    TPoint P = CornerRight ? TPoint{R.Right, R.Top} : TPoint{R.Left, R.Bottom};
    return Pager->ClientToScreen(P);
}

// Below tabs at the bottom a menu that would run off the screen opens above
// its button.
void KeepMenuOnScreen(TPoint& P, TAdvGlowButton* Button, TTabPosition Position, Integer Items) {
    if (Position != tpBottom || !Button) return;
    // The height is an estimate of one menu line per item. With lines of 20, 10 items and P.Y at
    // 900 on a screen 1080 high, 900 + 200 + 10 is too low, so an 18-pixel button moves P.Y to 900
    // - 222 = 678, 4 pixels clear of the button.
    const Integer MenuHeight = GetSystemMetrics(SM_CYMENU) * Items;
    if (P.Y + MenuHeight + 10 > GetSystemMetrics(SM_CYSCREEN)) P.Y -= MenuHeight + Button->GetHeight() + 4;
}
} // namespace

void TAdvOfficePager::PageListButtonClick(TObject*) {
    if (!FButtonSettings->GetPageListButton()) return;
    if (FPageListMenu) {
        // Rebuilt on each click so that captions, check mark and indexes match the current pages;
        // entries placed in this menu by other code are lost.
        FPageListMenu->GetItems()->Clear();
        FPageListMenu->SetImages(FImages);
        for (Integer I = 0; I < GetPageCount(); ++I) {
            TAdvOfficePage* Page = FAdvPages[I];
            if (!Page->GetTabVisible()) continue;
            auto* Item = new TMenuItem(this);
            Item->SetCaption(!Page->GetCaption().empty() ? Page->GetCaption()
                                                         : WideToAnsi(Page->GetWideCaption()));
            Item->SetRadioItem(true);
            Item->SetChecked(I == FActivePageIndex);
            // The tag holds the page index, not the menu position, because hidden pages are
            // skipped: with page 1 of 0 to 2 hidden, the second entry carries tag 2.
            Item->SetTag(I);
            Item->SetImageIndex(Page->GetImageIndex());
            Item->SetOnClick(TNotifyEvent(this, &TAdvOfficePager::PageListItemClick));
            FPageListMenu->GetItems()->Add(Item);
        }
    }
    TPoint P{};
    if (FPageListButton)
        P = MenuPoint(this, FPageListButton, FTabPosition == tpLeft || FTabPosition == tpRight);
    if (FPageListMenu)
        KeepMenuOnScreen(P, FPageListButton, FTabPosition, FPageListMenu->GetItems()->GetCount());
    // A handler replaces the popup. The menu is already filled and the position worked out by
    // then, so the handler can show it itself.
    if (OnPageListClick)
        OnPageListClick(this, P.X, P.Y);
    else if (FPageListMenu)
        FPageListMenu->Popup(P.X, P.Y);
}

void TAdvOfficePager::PageListItemClick(TObject* Sender) {
    auto* Item = dynamic_cast<TMenuItem*>(Sender);
    // Pages may have been removed since the menu was filled, so the stored index is checked
    // against the current count.
    if (Item && Item->GetTag() >= 0 && Item->GetTag() < GetPageCount()) SelectPageByIndex(Item->GetTag());
}

void TAdvOfficePager::ClosedListButtonClick(TObject*) {
    if (FClosedPageList->GetCount() == 0 || IsDesigning()) return;
    TPopupMenu* Menu = FClosedListMenu;
    // A menu assigned to the pager takes precedence. Otherwise one internal menu is created at the
    // first click and reused, with the pager as its owner.
    if (!Menu) {
        if (!FClosedListMenuInternal) FClosedListMenuInternal = new TPopupMenu(this);
        Menu = FClosedListMenuInternal;
    }
    Menu->GetItems()->Clear();
    Menu->SetImages(FImages);
    for (Integer I = 0; I < FClosedPageList->GetCount(); ++I) {
        auto* Page = dynamic_cast<TAdvOfficePage*>(FClosedPageList->GetObject(I));
        if (!Page) continue;
        auto* Item = new TMenuItem(this);
        Item->SetCaption(Page->GetCaption());
        // This is the index in the closed list, so entries skipped above don't upset the lookup in
        // ClosedListItemClick.
        Item->SetTag(I);
        Item->SetImageIndex(Page->GetImageIndex());
        Item->SetOnClick(TNotifyEvent(this, &TAdvOfficePager::ClosedListItemClick));
        Menu->GetItems()->Add(Item);
    }
    TPoint P{};
    if (FClosedListButton) {
        if (FTabPosition == tpRight) {
            // At the pager's right edge, level with the button's bottom.
            TWinControl* Parent = GetParent();
            // GetLeft and GetTop are relative to the parent, so the parent converts this corner.
            // For a pager at 50, 40 with width 300 and a button at top 10 and height 18, it is
            // 350, 68; without a parent the pager's own coordinates 300, 28 are used.
            TPoint Corner{GetLeft() + GetWidth(),
                          GetTop() + FClosedListButton->GetTop() + FClosedListButton->GetHeight()};
            P = Parent ? Parent->ClientToScreen(Corner)
                       : ClientToScreen(TPoint{GetWidth(), Corner.Y - GetTop()});
        } else {
            TRect R = FClosedListButton->GetBoundsRect();
            P = ClientToScreen(FTabPosition == tpLeft ? TPoint{R.Right, R.Bottom} : TPoint{R.Left, R.Bottom});
        }
        KeepMenuOnScreen(P, FClosedListButton, FTabPosition, Menu->GetItems()->GetCount());
    }
    if (OnClosedListClick)
        OnClosedListClick(this, P.X, P.Y);
    else
        Menu->Popup(P.X, P.Y);
}

void TAdvOfficePager::ClosedListItemClick(TObject* Sender) {
    auto* Item = dynamic_cast<TMenuItem*>(Sender);
    // The list may have become shorter since the menu was filled, so the index is checked before
    // the page is looked up.
    if (!Item || Item->GetTag() < 0 || Item->GetTag() >= FClosedPageList->GetCount()) return;
    if (auto* Page = dynamic_cast<TAdvOfficePage*>(FClosedPageList->GetObject(Item->GetTag())))
        ReopenPage(Page);
}
