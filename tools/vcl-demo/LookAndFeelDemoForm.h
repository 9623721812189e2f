// The look-and-feel demo's form: side by side for the standard, flat and
// ultra-flat painters, buttons in each state, check boxes and radio
// buttons in each state, arrows, expand buttons, header and footer cells
// and a scroll bar's parts, a page control with three pages and a push
// button per painter. The demo program shows it; the real-display
// test builds the same form and reads its pixels at the places below.
#pragma once

#include "platform/vcl/Forms.h"
#include "platform/win/Gdi.h"
#include "DemoEdit.h"
#include "ui/foundation/cxButtons.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxContainer.h"
#include "ui/foundation/cxControlScrollBar.h"
#include "ui/foundation/cxLookAndFeel.h"
#include "ui/foundation/cxPageControl.h"
#include "ui/foundation/cxPopupWindow.h"
#include "ui/foundation/cxFlatLookAndFeelPainter.h"
#include "ui/foundation/cxStandardLookAndFeelPainter.h"
#include "ui/foundation/cxUltraFlatLookAndFeelPainter.h"

// Two kinds of content share one layout. Paint draws the painters' parts straight on the form,
// while CreateControls makes live controls below them. Both take their places from the static
// rectangle functions, which need no form, so a caller can find a part without repeating its
// coordinates. Move a part only by changing its function, and check its neighbours, as nothing
// here detects an overlap.
class TLookAndFeelDemoForm : public TForm {
    K_CLASS(TLookAndFeelDemoForm, TForm)
public:
    // The distance between the left edges of two painter columns; a column's parts must stay
    // within it.
    static constexpr int ColumnWidth = 240;

    explicit TLookAndFeelDemoForm(TComponent* AOwner = nullptr) : TForm(AOwner) {
        SetCaption("Keldro look and feel");
        SetBorderStyle(bsSingle);
        SetBounds(60, 40, 3 * ColumnWidth + 30, 660);
        // Three columns and a margin of 10: 730 wide.
        SetClientWidth(3 * ColumnWidth + 10);
        SetClientHeight(620);
        SetColor(clBtnFace);
        CreateControls();
    }

    // Containers hosting an edit, one per border style: a row without and a
    // row with hot tracking.
    static TRect ContainerRect(TcxContainerBorderStyle Style, bool HotTrack) {
        // The style's numeric value is the slot: value 2 starts at 10 + 230 = 240 and ends at 345,
        // leaving 10 before the next.
        return Bounds(10 + 115 * Style, HotTrack ? 305 : 275, 105, 24);
    }
    static TRect ScrollBarRect() { return Bounds(10, 345, 200, 17); }
    static TRect ScrollingRect() { return Bounds(240, 340, 160, 100); }
    // The popup opens to the right of this anchor.
    static TRect AnchorRect() { return Bounds(430, 345, 90, 22); }
    static constexpr int PopupWidth = 120, PopupHeight = 60;
    // The page control ("Tabs" style, tabs 60 wide) and a push button per
    // look-and-feel kind (standard, flat, ultra-flat), each with a glyph.
    static TRect PageControlRect() { return Bounds(10, 455, 330, 150); }
    // Column 2 starts at 590 and ends at 695, inside the client width of 730. Column 0 starts 20
    // to the right of the page control, which ends at 340.
    static TRect PushButtonRect(int Column) { return Bounds(360 + 115 * Column, 470, 105, 28); }
    // Each page's colour.
    static TColor PageColor(int Index) {
        // Index is not checked and must be 0 to 2, the pages that CreateControls makes.
        static const TColor Colors[] = {clWindow, clInfoBk, clAqua};
        return Colors[Index];
    }

    // The controls below are owned by the form, or by a container in the case of the inner edits,
    // so these pointers must not be deleted on their own.
    TcxPageControl* PageControl = nullptr;
    TcxTabSheet* Pages[3] = {};
    TcxButton* PushButtons[3] = {};
    // Clicks on the three push buttons together; it does not tell which one was clicked.
    int PushButtonClicks = 0;

    // First index: 0 without hot tracking, 1 with it. Second index: the border style's value.
    TcxContainer* Containers[2][6] = {};
    TcxScrollBar* ScrollBar = nullptr;
    TcxControl* Scrolling = nullptr;
    TcxPopupWindow* PopupWindow = nullptr;

    // Shows the popup beside the anchor.
    void OpenPopup() {
        // The anchor is given in the form's client coordinates, so the form is named as its
        // parent. Both are set before Popup, which places the window by them.
        PopupWindow->SetAnchorParent(this);
        PopupWindow->SetAnchorBounds(AnchorRect());
        PopupWindow->Popup();
    }

    // Column 0 standard, 1 flat, 2 ultra-flat.
    static TcxLookAndFeelPainterClass Painter(int Column) {
        // A column other than 0 or 1 falls through to ultra-flat; there is no range check.
        if (Column == 0) return TcxStandardLookAndFeelPainter::ClassRef();
        if (Column == 1) return TcxFlatLookAndFeelPainter::ClassRef();
        return TcxUltraFlatLookAndFeelPainter::ClassRef();
    }
    // Gives 10, 250 and 490 for the three columns.
    static int Left(int Column) { return 10 + Column * ColumnWidth; }
    // The button of a state (cxbsDefault .. cxbsDisabled).
    static TRect ButtonRect(int Column, TcxButtonState State) { return Bounds(Left(Column) + 45 * State, 30, 42, 22); }
    // Check boxes: a row of unchecked, then a row of checked ones.
    static TRect CheckRect(int Column, TcxButtonState State, bool Checked) {
        // Boxes of 13 at steps of 20 leave 7 between them. Checked ones sit 20 below the unchecked
        // ones of the same state.
        return Bounds(Left(Column) + 20 * State, Checked ? 80 : 60, 13, 13);
    }
    // Radio buttons (cxbsNormal .. cxbsDisabled) to the right of the boxes.
    static TPoint RadioPoint(int Column, TcxButtonState State, bool Checked) {
        // One is taken off because the default state has no radio button, so the state of value 1
        // lands at the column's left edge plus 110, clear of the check boxes.
        return TPoint{Left(Column) + 110 + 20 * (State - 1), Checked ? 80 : 60};
    }
    static TRect ArrowRect(int Column, TcxArrowDirection Direction) {
        // The direction's value picks the slot: value 3 spans 60 to 76 from the column's left
        // edge, before the expand buttons at 90.
        return Bounds(Left(Column) + 20 * Direction, 105, 16, 16);
    }
    // Tree expand buttons collapsed and expanded, a small expand button and
    // a group chevron.
    static TRect ExpandRect(int Column, bool Expanded) {
        // The painter decides the size, so the rectangle may differ between columns; only its top
        // left corner is fixed.
        const int Size = Painter(Column)->GetExpandButtonSize();
        return Bounds(Left(Column) + 90 + (Expanded ? 20 : 0), 105, Size, Size);
    }
    static TRect SmallExpandRect(int Column) { return Bounds(Left(Column) + 135, 106, 9, 9); }
    static TRect ChevronRect(int Column) { return Bounds(Left(Column) + 155, 104, 15, 15); }
    // The second cell starts exactly where the first ends, since the two are drawn as joined
    // neighbours.
    static TRect HeaderRect(int Column, int Index) { return Bounds(Left(Column) + 100 * Index, 135, 100, 22); }
    static TRect FooterRect(int Column) { return Bounds(Left(Column), 170, 200, 22); }
    // The parts of a horizontal scroll bar.
    static TRect ScrollRect(int Column, TcxScrollBarPart Part) {
        // The widths 17, 50, 40, 76 and 17 add up to 200 with no gaps. When one part changes, the
        // offsets of those after it must follow.
        const int L = Left(Column), T = 210, H = 17;
        switch (Part) {
        case sbpLineUp:
            return Bounds(L, T, 17, H);
        case sbpPageUp:
            return Bounds(L + 17, T, 50, H);
        case sbpThumb:
            return Bounds(L + 67, T, 40, H);
        case sbpPageDown:
            return Bounds(L + 107, T, 76, H);
        // Parts without a case of their own get the button at the right end, from 183 to 200.
        default:
            return Bounds(L + 183, T, 17, H);
        }
    }
    // A separate sample of a page area in its pressed state, below the bar whose parts are all
    // drawn normal.
    static TRect PressedPageRect(int Column) { return Bounds(Left(Column), 240, 100, 17); }

    // Redraws the painted samples in full on each call and keeps no state between calls, so the
    // same rectangles always get the same parts. The live controls draw themselves.
    void Paint() override {
        TcxCanvas Canvas(GetCanvas());
        Canvas.FillRect(TRect{0, 0, GetClientWidth(), GetClientHeight()}, clBtnFace);
        const char* Names[] = {"Standard", "Flat", "Ultra-flat"};
        for (int Column = 0; Column < 3; ++Column) {
            TcxLookAndFeelPainterClass P = Painter(Column);
            // The column's name is written with a clear brush, so no box is filled behind the
            // text; the solid brush is put back before the painters draw.
            Canvas.GetBrush()->SetStyle(bsClear);
            Canvas.GetFont()->SetColor(clBtnText);
            Canvas.DrawText(Names[Column], Bounds(Left(Column), 6, 200, 18), ctfSingleLine | ctfAlignLeft);
            Canvas.GetBrush()->SetStyle(bsSolid);
            // Counts through the states by value, so it relies on them being consecutive from
            // cxbsDefault to cxbsDisabled.
            for (int S = cxbsDefault; S <= cxbsDisabled; ++S) {
                auto State = static_cast<TcxButtonState>(S);
                P->DrawButton(&Canvas, ButtonRect(Column, State), "Go", State);
                P->DrawCheckButton(&Canvas, CheckRect(Column, State, false), State, false);
                P->DrawCheckButton(&Canvas, CheckRect(Column, State, true), State, true);
                // Must stay in step with RadioPoint, which would put the default state 20 to the
                // left of the first radio button's place.
                if (State != cxbsDefault) {
                    TPoint U = RadioPoint(Column, State, false), C = RadioPoint(Column, State, true);
                    P->DrawRadioButton(&Canvas, U.X, U.Y, State, false, false, clBtnFace);
                    P->DrawRadioButton(&Canvas, C.X, C.Y, State, true, false, clBtnFace);
                }
            }
            for (int D = adUp; D <= adRight; ++D)
                P->DrawArrow(&Canvas, ArrowRect(Column, static_cast<TcxArrowDirection>(D)),
                             static_cast<TcxArrowDirection>(D), clBtnText);
            P->DrawTreeExpandButton(&Canvas, ExpandRect(Column, false), false, clDefault);
            P->DrawTreeExpandButton(&Canvas, ExpandRect(Column, true), true, clDefault);
            P->DrawSmallExpandButton(&Canvas, SmallExpandRect(Column), false, clBtnShadow, clWindow);
            P->DrawGroupChevronButton(&Canvas, ChevronRect(Column), true, cxbsNormal);
            // The tree expand buttons leave their rectangles clipped out.
            SelectClipRgn(Canvas.GetHandle(), nullptr);
            // The right neighbour named here and the left one named for the second cell tell the
            // painter which edges meet. The text gets the cell less 3 on each side.
            P->DrawHeader(&Canvas, HeaderRect(Column, 0), cxShrinkRect(HeaderRect(Column, 0), 3), TcxNeighbors{nRight},
                          cxBordersAll, cxbsNormal, taLeftJustify, vaCenter, false, true, "Name", nullptr, clBtnText,
                          P->GetDefaultHeaderColor());
            TRect Second = HeaderRect(Column, 1);
            P->DrawHeader(&Canvas, Second, cxShrinkRect(Second, 3), TcxNeighbors{nLeft}, cxBordersAll, cxbsNormal,
                          taLeftJustify, vaCenter, false, true, "Depth", nullptr, clBtnText,
                          P->GetDefaultHeaderColor());
            // Drawn after the cell, which would otherwise cover it. In column 0 the cell ends at
            // 210, so the mark runs from 190 to 206, and from 139 to 153 downwards.
            P->DrawSortOrderMark(&Canvas, Bounds(Second.Right - 20, Second.Top + 4, 16, Second.Height() - 8), true);
            P->DrawFooterCell(&Canvas, FooterRect(Column), taRightJustify, vaCenter, false, "Sum 42", nullptr,
                              clBtnText, P->GetDefaultFooterColor());
            for (int Part = sbpLineUp; Part <= sbpPageDown; ++Part)
                P->DrawScrollBarPart(&Canvas, true, ScrollRect(Column, static_cast<TcxScrollBarPart>(Part)),
                                     static_cast<TcxScrollBarPart>(Part), cxbsNormal);
            P->DrawScrollBarPart(&Canvas, true, PressedPageRect(Column), sbpPageUp, cxbsPressed);
        }
        // Only a picture of a button, not a control: the popup is opened by OpenPopup, which uses
        // this same rectangle as the anchor.
        TcxStandardLookAndFeelPainter::ClassRef()->DrawButton(&Canvas, AnchorRect(), "Popup", cxbsNormal);
    }

private:
    // A control whose content is larger than itself, scrolled by its own bars.
    class TScrollingDemo : public TcxControl {
    public:
        using TcxControl::TcxControl;
        // How far the content is scrolled, in pixels. Scroll writes them; InitScrollBarsParameters
        // hands them back as the bars' positions. Inside this class, Left means this offset and
        // not the form's column function.
        int Left = 0, Top = 0;

    protected:
        // Describes content of 400 by 300, positions 0 to 399 and 0 to 299, with the visible size
        // as the page. The step is 8.
        void InitScrollBarsParameters() override {
            const TRect R = GetClientBounds();
            SetScrollBarInfo(sbHorizontal, 0, 399, 8, R.Width(), Left, true, true);
            SetScrollBarInfo(sbVertical, 0, 299, 8, R.Height(), Top, true, true);
        }
        // The scroll code is ignored: whatever the kind of movement, the new position is stored as
        // it comes, and the repaint shows it.
        void Scroll(TScrollBarKind Kind, TScrollCode, Integer& Pos) override {
            (Kind == sbHorizontal ? Left : Top) = Pos;
            Invalidate();
        }
        void Paint() override {
            TcxCanvas* C = GetCanvas();
            const TRect R = GetClientBounds();
            C->FillRect(R, clWindow);
            // Lines stand every 20 pixels of content and are shifted back by the offset. With Left
            // at 30, the line at 40 shows at 10, and the one at 0 falls outside at -30.
            for (int X = 0; X < 400; X += 20) C->FillRect(Bounds(X - Left, 0, 1, R.Height()), clBtnShadow);
        }
    };

    class TPopupDemo : public TcxPopupWindow {
    public:
        using TcxPopupWindow::TcxPopupWindow;

    protected:
        void Paint() override {
            // The fill covers the whole window, so the frame has to be drawn after it.
            GetcxCanvas()->FillRect(TRect{0, 0, GetWidth(), GetHeight()}, clInfoBk);
            DrawFrame();
        }
    };

    // Runs once, from the constructor, and fills every pointer and array declared above. OpenPopup
    // relies on that, as it uses PopupWindow without a check.
    void CreateControls() {
        for (int Hot = 0; Hot < 2; ++Hot)
            for (int Style = cbsNone; Style <= cbsUltraFlat; ++Style) {
                auto* C = new TcxContainer(this);
                C->SetParent(this);
                C->SetBoundsRect(ContainerRect(static_cast<TcxContainerBorderStyle>(Style), Hot != 0));
                C->GetStyle()->SetBorderStyle(static_cast<TcxContainerBorderStyle>(Style));
                C->GetStyle()->SetHotTrack(Hot != 0);
                // The edit is owned by its container, not by the form, and so goes with it.
                C->SetInnerControl(CreateDemoEdit(C, "Edit"));
                C->ShortRefresh(false);
                Containers[Hot][Style] = C;
            }
        ScrollBar = new TcxScrollBar(this);
        ScrollBar->SetParent(this);
        ScrollBar->SetBoundsRect(ScrollBarRect());
        ScrollBar->GetLookAndFeel()->SetKind(lfStandard);
        ScrollBar->SetScrollParams(0, 100, 30, 20);
        Scrolling = new TScrollingDemo(this);
        Scrolling->GetLookAndFeel()->SetKind(lfStandard);
        Scrolling->SetParent(this);
        Scrolling->SetBoundsRect(ScrollingRect());
        PageControl = new TcxPageControl(this);
        PageControl->SetParent(this);
        PageControl->SetBoundsRect(PageControlRect());
        PageControl->SetStyle(cxPCTabsStyle);
        PageControl->SetTabWidth(60);
        for (int I = 0; I < 3; ++I) {
            Pages[I] = new TcxTabSheet(this);
            Pages[I]->SetCaption("Page " + std::to_string(I + 1));
            Pages[I]->SetColor(PageColor(I));
            // The pages join in this order, captioned "Page 1" to "Page 3", so a page's place in
            // Pages matches its caption less one.
            Pages[I]->SetPageControl(PageControl);
        }
        // Must keep the order of Painter's columns, so that push button 0 has the look drawn in
        // column 0, and so on.
        const TcxLookAndFeelKind Kinds[] = {lfStandard, lfFlat, lfUltraFlat};
        for (int Column = 0; Column < 3; ++Column) {
            auto* B = new TcxButton(this);
            B->SetParent(this);
            B->SetBoundsRect(PushButtonRect(Column));
            B->SetCaption("Push");
            B->GetLookAndFeel()->SetKind(Kinds[Column]);
            TBitmap Glyph(16, 16);
            // A green square on olive, the colour glyphs leave transparent.
            Glyph.GetCanvas()->GetBrush()->SetColor(clOlive);
            // Fills all 16 by 16 first; the green then covers the middle 12 by 12 and leaves a rim
            // of 2 in olive.
            Glyph.GetCanvas()->FillRect(TRect{0, 0, 16, 16});
            Glyph.GetCanvas()->GetBrush()->SetColor(clGreen);
            Glyph.GetCanvas()->FillRect(TRect{2, 2, 14, 14});
            B->SetGlyph(&Glyph);
            // The handler holds only the form, so all three buttons add to the one count.
            B->OnClick = [this](TObject*) { ++PushButtonClicks; };
            PushButtons[Column] = B;
        }
        PopupWindow = new TPopupDemo(this);
        PopupWindow->SetFrameStyle(pfkSingle);
        PopupWindow->SetAutoFit(false);
        PopupWindow->SetPopupDirection(pdkHorizontal);
        PopupWindow->SetHorzAlign(phaRight);
        PopupWindow->SetVertAlign(pvaTop);
        // Only a size is chosen here, 120 by 60; the position of 0, 0 is a placeholder until the
        // popup opens at its anchor.
        PopupWindow->SetBounds(0, 0, PopupWidth, PopupHeight);
    }

    // R is a copy, so the caller's rectangle stays as it was. A header cell of 100 by 22 shrunk by
    // 3 gives 94 by 16.
    static TRect cxShrinkRect(TRect R, int By) {
        InflateRect(&R, -By, -By);
        return R;
    }
};
