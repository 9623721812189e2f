// One page of the pager: a container that carries everything its tab shows
// and paints its own background in the pager's look.
#include "controls/AdvHintInfo.h"
#include "controls/GDIPicture.h"
#include "controls/ShortCutHintWindow.h"
#include "controls/pager/AdvOfficePager.h"
#include "controls/pager/AdvOfficePagerDrawing.h"
#include "controls/pager/AdvOfficePagerStylers.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/TypInfo.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Menus.h"

using namespace AdvOfficePagerTypes;

using namespace AdvOfficePager;

// The page owns the helper objects made here and frees them in its destructor. All but the hint
// report their changes through a callback, so editing a property of a helper refreshes the page
// just as replacing the whole helper does.
TAdvOfficePage::TAdvOfficePage(TComponent* AOwner) : TCustomControl(AOwner) {
    TControlStyle Style = GetControlStyle();
    Style.Include(csAcceptsControls);
    Style.Exclude(csOpaque);
    SetControlStyle(Style);
    SetDoubleBuffered(true);
    FIPicture = new TGDIPPicture();
    FIPicture->SetOnChange(TNotifyEvent(this, &TAdvOfficePage::PictureChanged));
    FIDisabledPicture = new TGDIPPicture();
    FIDisabledPicture->SetOnChange(TNotifyEvent(this, &TAdvOfficePage::PictureChanged));
    FTabAppearance = new TTabAppearance();
    FTabAppearance->SetOnChange(TNotifyEvent(this, &TAdvOfficePage::TabAppearanceChanged));
    FTabAppearance->SetOnFontChange(TNotifyEvent(this, &TAdvOfficePage::TabAppearanceFontChanged));
    FPageAppearance = new TVistaBackground();
    FPageAppearance->SetOnChange(TNotifyEvent(this, &TAdvOfficePage::PageAppearanceChanged));
    FProgress = new TTabProgress();
    FProgress->SetOnChange(TNotifyEvent(this, &TAdvOfficePage::ProgressChanged));
    FOfficeHint = new TAdvHintInfo();
}

TAdvOfficePage::~TAdvOfficePage() {
    // This has to come first, while the page is still whole: RemovePage reads its name and close
    // button and may hide it and fire its OnHide. A pager that was destroyed earlier has already
    // cleared the pointer, and the step is then skipped.
    if (FAdvOfficePager) FAdvOfficePager->RemovePage(this);
    delete FTimer;
    FTimer = nullptr;
    delete FOfficeHint;
    delete FIPicture;
    delete FIDisabledPicture;
    delete FTabAppearance;
    delete FPageAppearance;
    delete FProgress;
}

// VCL streaming leaves out a property that equals its declared default, so each default here has
// to match the value a new page starts with. Otherwise a stored form comes back different.
void TAdvOfficePage::Published(TPublisher& P) {
    using A = TAdvOfficePage;
    P.Prop("Caption", &A::GetCaption, &A::SetCaption);
    P.Prop("WideCaption", &A::GetWideCaption, &A::SetWideCaption);
    P.Prop("ImageIndex", &A::GetImageIndex, &A::SetImageIndex).Default(-1);
    P.Prop("Picture", &A::GetPicture, &A::SetPicture);
    P.Prop("DisabledPicture", &A::GetDisabledPicture, &A::SetDisabledPicture);
    P.Prop("TabVisible", &A::GetTabVisible, &A::SetTabVisible).Default(true);
    P.Prop("TabEnabled", &A::GetTabEnabled, &A::SetTabEnabled).Default(true);
    P.Prop("TabHint", &A::GetTabHint, &A::SetTabHint);
    P.Prop("ShowClose", &A::GetShowClose, &A::SetShowClose).Default(true);
    P.Prop("ShowCheckBox", &A::GetShowCheckBox, &A::SetShowCheckBox).Default(false);
    P.Prop("Checked", &A::GetChecked, &A::SetChecked).Default(false);
    // The place in the pager's list; the list order is what streams keep.
    P.Prop("PageIndex", &A::GetPageIndex, &A::SetPageIndex).Stored(false);
    P.Prop("TabAppearance", &A::GetTabAppearance, &A::SetTabAppearance);
    P.Prop("UseTabAppearance", &A::GetUseTabAppearance, &A::SetUseTabAppearance).Default(false);
    P.Prop("PageAppearance", &A::GetPageAppearance, &A::SetPageAppearance);
    P.Prop("UsePageAppearance", &A::GetUsePageAppearance, &A::SetUsePageAppearance).Default(false);
    P.Prop("Progress", &A::GetProgress, &A::SetProgress);
    P.Prop("Glow", &A::GetGlow, &A::SetGlow).Default(false);
    // TColor keeps red in its lowest byte, so 0x0000FF is pure red.
    P.Prop("GlowColor", &A::GetGlowColor, &A::SetGlowColor).Type(ColorTypeInfo()).Default(TColor(0x0000FF));
    P.Prop("OfficeHint", &A::GetOfficeHint, &A::SetOfficeHint);
    P.Prop("ShortCutHint", &A::GetShortCutHint, &A::SetShortCutHint);
    P.Prop("ShortCutHintPos", &A::GetShortCutHintPos, &A::SetShortCutHintPos).Default(shpTop);
    P.Prop("OnShow", &A::GetOnShow, &A::SetOnShow);
    P.Prop("OnHide", &A::GetOnHide, &A::SetOnHide);
    // The framework's properties and events the page publishes.
    P.Prop("PopupMenu", &TControl::GetPopupMenu, &TControl::SetPopupMenu);
    P.Prop("OnContextPopup", &TControl::OnContextPopup, &TControl::OnContextPopup);
    P.Prop("OnMouseDown", &TControl::OnMouseDown, &TControl::OnMouseDown);
    P.Prop("OnMouseMove", &TControl::OnMouseMove, &TControl::OnMouseMove);
    P.Prop("OnMouseUp", &TControl::OnMouseUp, &TControl::OnMouseUp);
    P.Prop("OnDragOver", &TControl::OnDragOver, &TControl::OnDragOver);
    P.Prop("OnDragDrop", &TControl::OnDragDrop, &TControl::OnDragDrop);
    P.Prop("OnEndDrag", &TControl::OnEndDrag, &TControl::OnEndDrag);
    P.Prop("OnStartDrag", &TControl::OnStartDrag, &TControl::OnStartDrag);
}

// The tab lies on the pager's surface, outside this page's own window, so a change that shows on
// the tab needs the pager repainted too.
void TAdvOfficePage::InvalidatePager() {
    if (FAdvOfficePager) FAdvOfficePager->Invalidate();
}

// Moves the page between pagers: out of the old list, then under the new window parent, then into
// the new list. A null Value only takes the page out of its list and leaves its window parent as
// it is.
void TAdvOfficePage::SetAdvOfficePager(TAdvOfficePager* Value) {
    if (FAdvOfficePager == Value) return;
    if (FAdvOfficePager) FAdvOfficePager->RemovePage(this);
    FAdvOfficePager = Value;
    if (Value) {
        // The flag sends any nested SetParent on this page straight to the base class. As the
        // parent is set before AddPage, that method finds it right and does not set it again.
        FUpdatingParent = true;
        TCustomControl::SetParent(Value);
        FUpdatingParent = false;
        Value->AddPage(this);
    }
    AppearanceUpdate();
    // The new pager last decided about its glow timer without this page, so it must decide again.
    if (FGlow && FAdvOfficePager) FAdvOfficePager->UpdateGlowTimer();
}

// Lets a page that has a pager be dropped on a pager or on another page. Dropping on a page means
// taking that page's place: with A, B, C, calling C's SetParent(A) gives From 2 and To 0, and the
// order becomes C, A, B. Any other parent, or a page that has no pager yet, goes to the base class
// unchanged.
void TAdvOfficePage::SetParent(TWinControl* AParent) {
    auto* TargetPager = dynamic_cast<TAdvOfficePager*>(AParent);
    auto* TargetPage = dynamic_cast<TAdvOfficePage*>(AParent);
    if (!FUpdatingParent && (TargetPager || TargetPage)) {
        if (TargetPage) TargetPager = TargetPage->FAdvOfficePager;
        if (FAdvOfficePager && TargetPager) {
            if (TargetPager != FAdvOfficePager) {
                FUpdatingParent = true;
                // The guard clears the flag even if the move throws; left set, it would make later
                // parent changes skip the handling of pagers and pages.
                ScopeGuard Reset([&] { FUpdatingParent = false; });
                SetAdvOfficePager(TargetPager);
            }
            if (FAdvOfficePager != TargetPager) throw Exception("Invalid Parent");
            // A page that has just come from another pager was appended at the end by AddPage, so
            // this moves it on to the place of the target page.
            if (TargetPage && TargetPage->FAdvOfficePager == FAdvOfficePager) {
                Integer From = FAdvOfficePager->IndexOfPage(this);
                Integer To = FAdvOfficePager->IndexOfPage(TargetPage);
                const Integer Count = FAdvOfficePager->GetPageCount();
                if (From < 0 || From >= Count || To < 0 || To >= Count)
                    throw Exception("Invalid Parent " + std::to_string(From) + ":" + std::to_string(To));
                FAdvOfficePager->MovePage(From, To);
            }
            // The window parent is the pager even when a page was passed in, so pages do not nest
            // this way.
            TCustomControl::SetParent(FAdvOfficePager);
            FAdvOfficePager->Invalidate();
            Invalidate();
            return;
        }
    }
    TCustomControl::SetParent(AParent);
}

void TAdvOfficePage::ReadState(TReader* Reader) {
    // The base class reads the stored state first, so the page joins its pager with its properties
    // in place. Pages join in the order they are read, which gives the list its order.
    TCustomControl::ReadState(Reader);
    if (auto* Pager = dynamic_cast<TAdvOfficePager*>(Reader->GetParent())) SetAdvOfficePager(Pager);
}

// Gives -1 without a pager. The cast is harmless because IndexOfPage only compares the pointer.
Integer TAdvOfficePage::GetPageIndex() const {
    return FAdvOfficePager ? FAdvOfficePager->IndexOfPage(const_cast<TAdvOfficePage*>(this)) : -1;
}

void TAdvOfficePage::SetPageIndex(Integer Value) {
    // An index out of range is ignored, not clamped, and so is any index while the page has no
    // pager.
    if (!FAdvOfficePager || Value < 0 || Value >= FAdvOfficePager->GetPageCount()) return;
    FAdvOfficePager->MovePage(GetPageIndex(), Value);
    FAdvOfficePager->Invalidate();
    Invalidate();
}

void TAdvOfficePage::AdjustClientRect(TRect& Rect) {
    // Keeps child controls off the inner border lines that Paint draws one pixel inside the edge.
    // In a page 100 wide the children get 2 to 98, right end excluded, while the lines stand at x
    // 1 and 98.
    Rect = TRect{Rect.Left + 2, Rect.Top + 2, Rect.Right - 2, Rect.Bottom - 2};
    TCustomControl::AdjustClientRect(Rect);
}

void TAdvOfficePage::SetCaption(const AnsiString& Value) {
    if (FCaption == Value) return;
    FCaption = Value;
    Invalidate();
    if (!FAdvOfficePager) return;
    FAdvOfficePager->Invalidate();
    // With CloseOnTab the button sits on the active tab, so a new caption width moves it only when
    // this page is the active one. The scroller is brought up to date either way, as any tab's
    // width counts there.
    if (FAdvOfficePager->GetCloseOnTab() && FAdvOfficePager->GetActivePage() == this)
        FAdvOfficePager->UpdateButtons();
    FAdvOfficePager->UpdateScroller();
}

void TAdvOfficePage::SetWideCaption(const WideString& Value) {
    if (FWideCaption == Value) return;
    FWideCaption = Value;
    Invalidate();
    // The wide caption matters to the tab only while the plain caption is empty; otherwise the
    // pager's layout stays untouched.
    if (!FAdvOfficePager || !FCaption.empty()) return;
    FAdvOfficePager->Invalidate();
    if (FAdvOfficePager->GetCloseOnTab() && FAdvOfficePager->GetActivePage() == this)
        FAdvOfficePager->UpdateButtons();
    FAdvOfficePager->UpdateScroller();
}

void TAdvOfficePage::SetImageIndex(Integer Value) {
    FImageIndex = Value;
    // While a form loads, the layout work is left to the pager's Loaded, which does it once for
    // all pages. There is no test for an equal value, so setting the same index still repaints.
    if (FAdvOfficePager && !IsLoading() && !IsDesigning()) {
        FAdvOfficePager->UpdateButtons();
        FAdvOfficePager->UpdateScroller();
    }
    InvalidatePager();
}

void TAdvOfficePage::SetPicture(TGDIPPicture* Value) {
    // Value is assigned into the page's own object, not adopted: the caller keeps Value, and the
    // change callback set in the constructor stays attached.
    FIPicture->Assign(Value);
    InvalidatePager();
    Invalidate();
}

void TAdvOfficePage::SetDisabledPicture(TGDIPPicture* Value) {
    FIDisabledPicture->Assign(Value);
    InvalidatePager();
    Invalidate();
}

// Shows or hides the tab and keeps the pager's closed list in step: a hidden page is listed there
// by name with its pointer, a visible one is not. No other page is made active here, so a caller
// that hides the active page's tab has to choose the next one itself.
void TAdvOfficePage::SetTabVisible(bool Value) {
    if (FTabVisible == Value) return;
    if (FAdvOfficePager) {
        TStringList* Closed = FAdvOfficePager->GetClosedList();
        if (Value) {
            // Looked up by pointer, since the name may have changed after the page was listed.
            Integer I = Closed->IndexOfObject(this);
            if (I >= 0) Closed->Delete(I);
        } else {
            Closed->AddObject(GetName(), this);
        }
        FAdvOfficePager->UpdateClosedListButton();
    }
    FTabVisible = Value;
    if (FAdvOfficePager) {
        if (FAdvOfficePager->GetCloseOnTab()) FAdvOfficePager->UpdateButtons();
        if (TAdvOfficePage* Active = FAdvOfficePager->GetActivePage()) Active->Invalidate();
        FAdvOfficePager->Invalidate();
        FAdvOfficePager->UpdateScroller();
    }
    Invalidate();
}

// A disabled tab is passed over by SelectNextPage, but SetActivePage can still select its page.
void TAdvOfficePage::SetTabEnabled(bool Value) {
    if (FTabEnabled == Value) return;
    FTabEnabled = Value;
    Invalidate();
    InvalidatePager();
}

void TAdvOfficePage::SetShowClose(bool Value) {
    if (FShowClose == Value) return;
    FShowClose = Value;
    if (!Value && FCloseButton) {
        delete FCloseButton;
        // The pointer is cleared before UpdateButtons runs, so the pager does not meet a button
        // that is already freed.
        FCloseButton = nullptr;
    }
    if (FAdvOfficePager) {
        FAdvOfficePager->UpdateButtons();
        FAdvOfficePager->Invalidate();
    }
    Invalidate();
}

void TAdvOfficePage::SetShowCheckBox(bool Value) {
    if (FShowCheckBox == Value) return;
    FShowCheckBox = Value;
    if (FAdvOfficePager) FAdvOfficePager->UpdateButtons();
    InvalidatePager();
    Invalidate();
}

void TAdvOfficePage::SetChecked(bool Value) {
    if (FChecked == Value) return;
    FChecked = Value;
    InvalidatePager();
    Invalidate();
}

void TAdvOfficePage::SetUseTabAppearance(bool Value) {
    if (FUseTabAppearance == Value) return;
    FUseTabAppearance = Value;
    // AppearanceUpdate returns at once when the option has just been switched off, so the repaints
    // below are needed for that direction.
    AppearanceUpdate();
    InvalidatePager();
    Invalidate();
}

void TAdvOfficePage::SetUsePageAppearance(bool Value) {
    if (FUsePageAppearance == Value) return;
    FUsePageAppearance = Value;
    Invalidate();
}

void TAdvOfficePage::SetGlow(bool Value) {
    if (FGlow == Value) return;
    FGlow = Value;
    if (FAdvOfficePager) {
        // Whether the timer is needed depends on the pages' glow flags, so the pager works it out
        // again after each change.
        FAdvOfficePager->UpdateGlowTimer();
        FAdvOfficePager->Invalidate();
    }
}

void TAdvOfficePage::SetOfficeHint(TAdvHintInfo* Value) {
    FOfficeHint->Assign(Value);
}

// Serves both the normal and the disabled picture. A new picture can change the tab's width, hence
// the layout calls; during loading they are skipped because the pager's Loaded makes them.
void TAdvOfficePage::PictureChanged(TObject*) {
    InvalidatePager();
    if (!IsLoading() && FAdvOfficePager) {
        if (FAdvOfficePager->GetCloseOnTab() && FAdvOfficePager->GetActivePage() == this)
            FAdvOfficePager->UpdateButtons();
        FAdvOfficePager->UpdateScroller();
    }
    Invalidate();
}

void TAdvOfficePage::TabAppearanceChanged(TObject*) {
    InvalidatePager();
    Invalidate();
}

// A font changes the width of the tab's text, so this takes the path with the layout update, while
// other appearance changes only repaint.
void TAdvOfficePage::TabAppearanceFontChanged(TObject*) {
    AppearanceUpdate();
}

void TAdvOfficePage::PageAppearanceChanged(TObject*) {
    Invalidate();
}

void TAdvOfficePage::ProgressChanged(TObject*) {
    InvalidatePager();
    Invalidate();
}

// Refreshes tab and layout after a change to the page's own tab look. It does nothing while that
// look is not in use, as the tab then does not depend on it.
void TAdvOfficePage::AppearanceUpdate() {
    if (!FUseTabAppearance) return;
    Invalidate();
    if (!FAdvOfficePager) return;
    FAdvOfficePager->Invalidate();
    if (FAdvOfficePager->GetCloseOnTab() && FAdvOfficePager->GetActivePage() == this)
        FAdvOfficePager->UpdateButtons();
    FAdvOfficePager->UpdateScroller();
}

void TAdvOfficePage::CMShowingChanged(TMessage& M) {
    TCustomControl::CMShowingChanged(M);
    // Covers a page that appears for a reason other than a switch, such as its hidden pager being
    // shown again. During a switch SwitchToPageIndex has emptied FOnShow, so the event is not
    // fired twice.
    if (GetShowing() && FOnShow) FOnShow(this);
}

void TAdvOfficePage::CMEnabledChanged(TMessage& M) {
    TCustomControl::CMEnabledChanged(M);
    InvalidatePager();
    Invalidate();
}

// Paints from back to front: glass background, inner border lines, the joint with the selected
// tab, then the corners. The order matters, since each later step overwrites pixels of the earlier
// ones. Without a pager or a styler there is no look to take, and nothing is painted.
void TAdvOfficePage::Paint() {
    TAdvOfficePager* Pager = FAdvOfficePager;
    if (!Pager || !Pager->GetCurrentStyler()) return;
    TCustomAdvOfficePagerStyler* Styler = Pager->GetCurrentStyler();
    TVistaBackground* A = FUsePageAppearance ? FPageAppearance : Styler->GetPageAppearance();
    // SetColor can invalidate the page, so without this test every paint could ask for another
    // one.
    if (GetColor() != A->GetColor()) SetColor(A->GetColor());
    TCanvas* C = GetCanvas();
    TRect R = GetClientRect();
    // The caption is empty and the picture null because only the background of this routine is
    // wanted here.
    DrawGlassTab(C, R, A->GetColor(), A->GetColorTo(), A->GetColorMirror(), A->GetColorMirrorTo(),
                 A->GetBorderColor(), A->GetGradient(), A->GetGradientMirror(), "", GetFont(),
                 Pager->GetTabSettings()->GetImagePosition(), GetEnabled(), false, Pager->GetAntiAlias(),
                 Styler->GetRoundEdges(), true, nullptr, Pager->GetTabPosition());

    const Integer L = R.Left, T = R.Top, Rt = R.Right, B = R.Bottom;
    auto Line = [C](Integer X1, Integer Y1, Integer X2, Integer Y2) {
        C->MoveTo(X1, Y1);
        C->LineTo(X2, Y2);
    };
    if (A->GetBorderColor() != clNone) {
        C->GetPen()->SetColor(MixColor(clWhite, A->GetBorderColor(), Styler->GetBlendFactor()));
        // The side facing the tabs gets no inner line, and the two lines beside it start E pixels
        // in to clear the corner. For rounded tabs on top of a page 100 by 50, the left line
        // covers y 3 to 47 at x 1, the right one the same at x 98, and the bottom one x 2 to 97 at
        // y 48.
        const Integer E = Styler->GetRoundEdges() ? 3 : 2;
        // Each line stops one pixel short of its end point, so the closed
        // corners join diagonally; the line across starts one pixel in from
        // the side it meets, as it ends one pixel short of the other, or its
        // first corner would show a gap.
        switch (Pager->GetTabPosition()) {
        case tpTop:
            Line(L + 1, T + E, L + 1, B - 2);
            Line(Rt - 2, T + E, Rt - 2, B - 2);
            Line(L + 2, B - 2, Rt - 2, B - 2);
            break;
        case tpBottom:
            Line(L + 1, T + 2, L + 1, B - E);
            Line(Rt - 2, T + 2, Rt - 2, B - E);
            Line(L + 2, T + 1, Rt - 2, T + 1);
            break;
        case tpLeft:
            Line(L + E, T + 1, Rt - 2, T + 1);
            Line(L + E, B - 2, Rt - 2, B - 2);
            Line(Rt - 2, T + 2, Rt - 2, B - 2);
            break;
        case tpRight:
            Line(L + 2, T + 1, Rt - E, T + 1);
            Line(L + 2, B - 2, Rt - E, B - 2);
            Line(L + 1, T + 2, L + 1, B - 2);
            break;
        }
    }

    // The joint: the selected tab and its page read as one shape.
    if (Pager->GetActivePage() == this && Pager->GetTabSettings()->GetHeight() > 0) {
        TRect Tab = Pager->GetTabRect(Pager->GetActivePageIndex());
        // A left edge of -1 marks a tab that has no place in the row at the moment, for instance
        // one scrolled out, so there is nothing to join.
        if (Tab.Left != -1) {
            const Integer M = Pager->GetPageMargin();
            TRect Buttons = Pager->GetButtonsRect();
            const bool Across = Pager->GetTabPosition() == tpTop || Pager->GetTabPosition() == tpBottom;
            // S1 and S2 are the ends of the joint along the tab side, turned from pager into page
            // coordinates by taking off the margin. The far end stops where the buttons begin:
            // with margin 1, a tab from 11 to 71 and buttons at 60, the joint runs from 10 to 60.
            Integer S1 = Across ? Tab.Left - M : Tab.Top - M;
            Integer S2 = Across ? std::min<Integer>(Tab.Right - M, Buttons.Left)
                                : std::min<Integer>(Tab.Bottom - M, Buttons.Top);
            if (!Pager->IsPlainTabShape()) {
                // Sloping or rounded tab ends meet the page further in, so the joint shrinks by
                // about half the rounding there. With rounding 8 and tabs on top, Rr is 4: a left
                // ramp moves S1 by 6, a right ramp takes 5 off S2, and the last branch does both,
                // turning 10 to 60 into 16 to 55.
                const Integer Rr = Pager->GetTabSettings()->GetRounding() / 2;
                const TAdvTabShape Shape = Pager->GetTabSettings()->GetShape();
                switch (Pager->GetTabPosition()) {
                case tpTop:
                    if (Shape == tsRectangle)
                        S1 += 1;
                    else if (Shape == tsLeftRamp)
                        S1 += Rr + 2;
                    else if (Shape == tsRightRamp)
                        S1 += 1, S2 -= Rr + 1;
                    else
                        S1 += Rr + 2, S2 -= Rr + 1;
                    break;
                case tpBottom:
                    if (Shape == tsRectangle)
                        S1 += 1;
                    else if (Shape == tsLeftRamp)
                        S1 += Rr + 2;
                    else if (Shape == tsRightRamp)
                        S1 += 1, S2 -= Rr;
                    else
                        S1 += Rr + 1, S2 -= Rr;
                    break;
                // On the left side the ends trade places: a left ramp shortens the lower end and a
                // right ramp the upper one. On the right side they are assigned as on top.
                case tpLeft:
                    if (Shape == tsRectangle)
                        S1 += 1;
                    else if (Shape == tsLeftRamp)
                        S1 += 1, S2 -= Rr + 1;
                    else if (Shape == tsRightRamp)
                        S1 += Rr + 2;
                    else
                        S1 += Rr + 2, S2 -= Rr + 1;
                    break;
                case tpRight:
                    if (Shape == tsRectangle)
                        S1 += 1;
                    else if (Shape == tsLeftRamp)
                        S1 += Rr + 1;
                    else
                        S1 += (Shape == tsRightRamp ? 1 : Rr + 2), S2 -= Rr + 1;
                    break;
                }
            }
            // Drawn in the page's own colour over the outermost pixel row, this wipes out the
            // border between tab and page, so it must follow the background.
            C->GetPen()->SetColor(A->GetColor());
            switch (Pager->GetTabPosition()) {
            case tpTop:
                Line(S1, 0, S2, 0);
                break;
            case tpBottom:
                Line(S1, GetHeight() - 1, S2, GetHeight() - 1);
                break;
            case tpLeft:
                Line(0, S1 - 1, 0, S2 - 1);
                break;
            case tpRight:
                Line(GetWidth() - 1, S1 - 1, GetWidth() - 1, S2 - 1);
                break;
            }
        }
    }

    // Corners: the pager's pixels just outside the page show through.
    if (!Pager->UseGlass() && Styler->GetRoundEdges() && Pager->GetPageMargin() >= 1) {
        // Three pixels per corner are replaced by what the pager shows beside the page, which
        // makes the square window look rounded. A margin of at least 1 is needed, or there would
        // be no pager pixel outside the page to read. The top left corner samples each pixel
        // separately, while the others repeat one sample.
        TCanvas* PC = Pager->GetCanvas();
        const Integer W = GetWidth(), H = GetHeight(), PL = GetLeft(), PT = GetTop();
        C->SetPixel(0, 0, PC->GetPixel(PL - 1, PT - 1));
        C->SetPixel(1, 0, PC->GetPixel(PL + 1, PT - 1));
        C->SetPixel(0, 1, PC->GetPixel(PL - 1, PT));
        TColor TR = PC->GetPixel(PL + W, PT);
        C->SetPixel(W - 1, 0, TR);
        C->SetPixel(W - 2, 0, TR);
        C->SetPixel(W - 1, 1, TR);
        TColor BL = PC->GetPixel(PL - 1, PT + H);
        C->SetPixel(0, H - 1, BL);
        C->SetPixel(1, H - 1, BL);
        C->SetPixel(0, H - 2, BL);
        TColor BR = PC->GetPixel(PL + W, PT + H);
        C->SetPixel(W - 1, H - 1, BR);
        C->SetPixel(W - 2, H - 1, BR);
        C->SetPixel(W - 1, H - 2, BR);
    }
}
