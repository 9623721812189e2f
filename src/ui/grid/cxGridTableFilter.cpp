/*
 * Lays out the filter bar and its buttons, answers hit tests over them and turns clicks into calls
 * on the filter criteria or the view's filtering. The bar owns the button container and the
 * container owns the buttons; a button goes back through the container to the bar for the criteria
 * and the view parameters. The bar is placed first, then the container lines the visible buttons
 * up inside it. The side widths reserved in the text area use the same gaps as that layout, so the
 * two must change together. No filter state is kept here: visibility, text and checked state are
 * read afresh from the criteria and the options.
 */
#include "ui/grid/cxGridTableFilter.h"

#include "platform/rtl/Arith.h"
#include "ui/data/cxDataFilter.h"
#include "ui/foundation/cxClasses.h"
#include "ui/foundation/cxLookAndFeelPainter.h"
#include "ui/grid/cxGridDataController.h"
#include "ui/grid/cxGridTablePainters.h"
#include "ui/grid/cxGridTableView.h"
#include "ui/grid/cxGridTableViewInfo.h"

#include <algorithm>

const TResStringRec scxGridFilterIsEmpty = {0, "scxGridFilterIsEmpty", "<Filter is Empty>"};
const TResStringRec scxGridFilterCustomizeButtonCaption = {0, "scxGridFilterCustomizeButtonCaption",
                                                           "Customize..."};

namespace {
// Asked from the view on each call and not kept, so the next calculation follows a changed look
// and feel.
TcxLookAndFeelPainterClass PainterOf(TcxCustomGridViewCellViewInfo* ACell) {
    return ACell->GetGridView()->LookAndFeelPainter();
}
} // namespace

// --- buttons ---------------------------------------------------------------------

TcxCustomGridFilterButtonViewInfo::TcxCustomGridFilterButtonViewInfo(
    TcxGridFilterButtonsViewInfo* AButtonsViewInfo)
    : TcxCustomGridViewCellViewInfo(AButtonsViewInfo->GetFilterViewInfo()->GetGridViewInfo()),
      FButtonsViewInfo(AButtonsViewInfo) {}

// The button keeps only its container, which must outlive it; the container deletes its buttons
// itself.
TcxGridFilterViewInfo* TcxCustomGridFilterButtonViewInfo::GetFilterViewInfo() const {
    return FButtonsViewInfo->GetFilterViewInfo();
}

TcxDataFilterCriteria* TcxCustomGridFilterButtonViewInfo::GetFilter() const {
    return GetFilterViewInfo()->GetFilter();
}

void TcxCustomGridFilterButtonViewInfo::GetViewParams(TcxViewParams& AParams) {
    GetFilterViewInfo()->GetViewParams(AParams);
}

// Only the pressed and the normal state touch the capture; in another state it stays as it was.
// The base handles the change last, with the capture already settled.
void TcxCustomGridFilterButtonViewInfo::StateChanged() {
    // The press holds the mouse until the button is back to normal.
    if (GetState() == gcsPressed)
        SetMouseCapture(true);
    else if (GetState() == gcsNone)
        SetMouseCapture(false);
    TcxCustomGridViewCellViewInfo::StateChanged();
}

// The size comes ready from the painter and no text is measured, so the view parameters need not
// be calculated first.
Integer TcxGridFilterCloseButtonViewInfo::CalculateHeight() {
    return PainterOf(this)->GetFilterCloseButtonSize().cy;
}
Integer TcxGridFilterCloseButtonViewInfo::CalculateWidth() {
    return PainterOf(this)->GetFilterCloseButtonSize().cx;
}
// The container leaves hidden buttons out of widths, heights, layout and hit tests, so an empty
// filter leaves no gap here.
bool TcxGridFilterCloseButtonViewInfo::GetVisible() {
    return !GetFilter()->IsEmpty();
}
// Once the criteria are empty, this button and the activate button report themselves hidden, and
// under fvNonEmpty the whole bar does too.
void TcxGridFilterCloseButtonViewInfo::Click() {
    GetFilter()->Clear();
}
TcxCustomGridHitTestClass TcxGridFilterCloseButtonViewInfo::GetHitTestClass() {
    return TcxGridFilterCloseButtonHitTest::ClassRef();
}
TcxCustomGridCellPainterClass TcxGridFilterCloseButtonViewInfo::GetPainterClass() {
    return TcxGridFilterCloseButtonPainter::ClassRef();
}

Integer TcxGridFilterActivateButtonViewInfo::CalculateHeight() {
    return PainterOf(this)->GetFilterActivateButtonSize().cy;
}
Integer TcxGridFilterActivateButtonViewInfo::CalculateWidth() {
    return PainterOf(this)->GetFilterActivateButtonSize().cx;
}
// Tests whether there are criteria, not whether they are active: a filter that is switched off
// must keep the button that switches it on again.
bool TcxGridFilterActivateButtonViewInfo::GetVisible() {
    return !GetFilter()->IsEmpty();
}
bool TcxGridFilterActivateButtonViewInfo::GetChecked() {
    return GetFilter()->GetActive();
}
void TcxGridFilterActivateButtonViewInfo::Click() {
    GetFilter()->SetActive(!GetFilter()->GetActive());
}
TcxCustomGridHitTestClass TcxGridFilterActivateButtonViewInfo::GetHitTestClass() {
    return TcxGridFilterActivateButtonHitTest::ClassRef();
}
TcxCustomGridCellPainterClass TcxGridFilterActivateButtonViewInfo::GetPainterClass() {
    return TcxGridFilterActivateButtonPainter::ClassRef();
}

// Depends on the view's option alone, so a bar with an empty filter can still offer the button.
bool TcxGridFilterCustomizeButtonViewInfo::GetVisible() {
    return static_cast<TcxGridTableView*>(GetGridView())->GetFiltering()->GetCustomizeDialog();
}

AnsiString TcxGridFilterCustomizeButtonViewInfo::GetText() {
    return LoadLibraryResourceString(&scxGridFilterCustomizeButtonCaption);
}

// Takes the normal state's border whatever the current state, so the button keeps its size when it
// becomes hot or pressed.
Integer TcxGridFilterCustomizeButtonViewInfo::GetBorderWidth(TcxBorder) {
    return PainterOf(this)->GetButtonBorderSize(cxbsNormal);
}

// The bar's parameters come first and fill in the rest, such as the font; the two colours are then
// replaced by those of the button's current state. In the other order the bar's colours would win.
void TcxGridFilterCustomizeButtonViewInfo::GetViewParams(TcxViewParams& AParams) {
    GetFilterViewInfo()->GetViewParams(AParams);
    TcxLookAndFeelPainterClass Painter = PainterOf(this);
    AParams.Color = Painter->GetButtonColor(GetButtonState());
    AParams.TextColor = Painter->GetButtonSymbolColor(GetButtonState());
}

// The parameters must be there before the text is measured. With a caption 60 wide, borders of 1
// and a text offset of 2, the width is 60 + 1 + 1 + 4 = 66.
Integer TcxGridFilterCustomizeButtonViewInfo::CalculateWidth() {
    CalculateParamsOnce();
    return GetTextWidth() + GetBorderWidth(bLeft) + GetBorderWidth(bRight) +
           2 * PainterOf(this)->GetButtonTextOffset();
}

// With a text height of 13, borders of 1 and a text offset of 1, the height is 13 + 4 + 1 + 1 + 2
// = 21. Without a canvas the text counts as 0 and only the margins remain.
Integer TcxGridFilterCustomizeButtonViewInfo::CalculateHeight() {
    CalculateParamsOnce();
    TcxCanvas* Canvas = GetCanvas();
    Integer TextHeight = 0;
    if (Canvas) {
        if (Params().Font) Canvas->SetFont(Params().Font);
        TextHeight = Canvas->TextHeight(GetTextField());
    }
    return TextHeight + 4 + GetBorderWidth(bTop) + GetBorderWidth(bBottom) +
           2 * PainterOf(this)->GetButtonTextOffset();
}

void TcxGridFilterCustomizeButtonViewInfo::GetTextAreaBounds(TRect& R) {
    TcxCustomGridFilterButtonViewInfo::GetTextAreaBounds(R);
    // The caption sinks with the pressed face.
    if (PainterOf(this)->GetButtonSymbolState(GetButtonState()) == cxbsPressed) OffsetRect(&R, 1, 1);
}

void TcxGridFilterCustomizeButtonViewInfo::Click() {
    static_cast<TcxGridTableView*>(GetGridView())->GetFiltering()->RunCustomizeDialog();
}

TcxCustomGridHitTestClass TcxGridFilterCustomizeButtonViewInfo::GetHitTestClass() {
    return TcxGridFilterCustomizeButtonHitTest::ClassRef();
}
TcxCustomGridCellPainterClass TcxGridFilterCustomizeButtonViewInfo::GetPainterClass() {
    return TcxGridFilterCustomizeButtonPainter::ClassRef();
}

// --- the buttons' container -----------------------------------------------------------

TcxGridFilterButtonsViewInfo::TcxGridFilterButtonsViewInfo(TcxGridFilterViewInfo* AFilterViewInfo)
    : FFilterViewInfo(AFilterViewInfo) {
    // The buttons' constructors ask this container for its bar, so FFilterViewInfo has to be set
    // before they are created.
    CreateButtons();
}

TcxGridFilterButtonsViewInfo::~TcxGridFilterButtonsViewInfo() {
    for (TcxCustomGridFilterButtonViewInfo* Item : FItems)
        delete Item;
}

void TcxGridFilterButtonsViewInfo::AddButton(TcxCustomGridFilterButtonViewInfoClass AClass) {
    FItems.push_back(AClass->Create(this));
}

// The order is also the layout order: of the left buttons the first stands outermost, and
// right-aligned ones run from the right end inwards.
void TcxGridFilterButtonsViewInfo::CreateButtons() {
    AddButton(TcxGridFilterCloseButtonViewInfo::ClassRef());
    AddButton(TcxGridFilterActivateButtonViewInfo::ClassRef());
    AddButton(TcxGridFilterCustomizeButtonViewInfo::ClassRef());
}

// Visible left buttons of 16 and 13 give 16 + 4 + 13 + 4 = 37, plus the leading 4 makes 41, which
// is where Calculate would start a next button. A side without visible buttons takes 0, not 4.
Integer TcxGridFilterButtonsViewInfo::GetSideWidth(bool ARightAligned) {
    Integer Result = 0;
    for (TcxCustomGridFilterButtonViewInfo* Item : FItems)
        if (Item->GetVisible() && Item->IsRightAligned() == ARightAligned)
            Result += Item->CalculateWidth() + 4;
    return Result ? Result + 4 : 0;
}

Integer TcxGridFilterButtonsViewInfo::GetMaxHeight() {
    Integer Result = 0;
    for (TcxCustomGridFilterButtonViewInfo* Item : FItems)
        if (Item->GetVisible()) Result = std::max(Result, Item->CalculateHeight());
    return Result;
}

// Left and Right are the free edges of the two sides and move inwards by a button's width plus 4.
// In a bar from 0 to 200, a right-aligned button 60 wide lies from 136 to 196, and the next one
// would end at 132.
void TcxGridFilterButtonsViewInfo::Calculate(const TRect& R) {
    Integer Left = R.Left + 4, Right = R.Right - 4;
    for (TcxCustomGridFilterButtonViewInfo* Item : FItems) {
        if (!Item->GetVisible()) continue;
        const Integer W = Item->CalculateWidth(), H = Item->CalculateHeight();
        // Centres the button vertically: between 100 and 124 a button 16 high starts at (100 + 124
        // - 16) / 2 = 104.
        const Integer Top = MulDiv(R.Top + R.Bottom - H, 1, 2);
        if (Item->IsRightAligned()) {
            Item->Calculate(Right - W, Top, W, H);
            Right -= W + 4;
        } else {
            Item->Calculate(Left, Top, W, H);
            Left += W + 4;
        }
    }
}

// A button that has not been calculated has no valid place yet and is passed over. With nullptr
// the bar goes on to test itself.
TcxCustomGridHitTest* TcxGridFilterButtonsViewInfo::GetHitTest(TPoint P) {
    for (TcxCustomGridFilterButtonViewInfo* Item : FItems)
        if (Item->GetVisible() && Item->GetCalculated())
            if (TcxCustomGridHitTest* Result = Item->GetHitTest(P)) return Result;
    return nullptr;
}

// --- the bar ---------------------------------------------------------------------

TcxGridFilterViewInfo::TcxGridFilterViewInfo(TcxGridTableViewInfo* AGridViewInfo)
    : TcxCustomGridPartViewInfo(AGridViewInfo) {
    // Created in the body, when the base is complete: the buttons' constructors ask this bar for
    // its grid view info.
    FButtonsViewInfo = GetButtonsViewInfoClass()->Create(this);
}

TcxGridFilterViewInfo::~TcxGridFilterViewInfo() {
    delete FButtonsViewInfo;
}

TcxGridFilterButtonsViewInfoClass TcxGridFilterViewInfo::GetButtonsViewInfoClass() {
    return TcxGridFilterButtonsViewInfo::ClassRef();
}

TcxDataFilterCriteria* TcxGridFilterViewInfo::GetFilter() const {
    return GetGridView()->GetDataController()->GetFilter();
}

// The final return covers a value outside the three options, for which the bar stays hidden.
bool TcxGridFilterViewInfo::GetVisible() {
    switch (static_cast<TcxGridTableView*>(GetGridView())->GetFiltering()->GetVisible()) {
    case fvNever:
        return false;
    case fvNonEmpty:
        return !GetFilter()->IsEmpty();
    case fvAlways:
        return true;
    }
    return false;
}

// An empty caption is replaced by the fixed text, so a bar kept visible by fvAlways is not blank.
AnsiString TcxGridFilterViewInfo::GetText() {
    AnsiString Result = GetFilter()->GetFilterCaption();
    return Result.empty() ? LoadLibraryResourceString(&scxGridFilterIsEmpty) : Result;
}

void TcxGridFilterViewInfo::GetViewParams(TcxViewParams& AParams) {
    static_cast<TcxGridTableView*>(GetGridView())
        ->GetStyles()
        ->GetViewParams(TcxGridTableViewStyles::vsFilterBox, nullptr, nullptr, AParams);
}

TBitmap* TcxGridFilterViewInfo::GetBackgroundBitmap() {
    return static_cast<TcxGridTableView*>(GetGridView())
        ->GetBackgroundBitmaps()
        ->GetBitmap(TcxGridTableBackgroundBitmaps::bbFilterBox);
}

Integer TcxGridFilterViewInfo::CalculateWidth() {
    return GetGridViewInfo()->GetClientWidth();
}

// Takes the taller of text and buttons, each with its own margins: text of 13 needs 23, a button
// of 16 needs 24, so the bar is 24 high. Without visible buttons their margin of 8 is dropped as
// well.
Integer TcxGridFilterViewInfo::CalculateHeight() {
    CalculateParamsOnce();
    Integer TextHeight = 0;
    if (TcxCanvas* Canvas = GetCanvas()) {
        if (Params().Font) Canvas->SetFont(Params().Font);
        TextHeight = Canvas->TextHeight(GetTextField());
    }
    const Integer ButtonHeight = FButtonsViewInfo->GetMaxHeight();
    return std::max(TextHeight + 4 + 6, ButtonHeight ? ButtonHeight + 8 : 0);
}

// The text gets what the buttons leave. In a bar from 0 to 300 with 41 taken on the left and 68 on
// the right, it runs from 2 + 41 + 3 = 46 to 298 - 71 = 227.
void TcxGridFilterViewInfo::GetTextAreaBounds(TRect& R) {
    R = Bounds();
    InflateRect(&R, -2, -2);
    R.Left += FButtonsViewInfo->GetSideWidth(false) + 3;
    R.Right -= FButtonsViewInfo->GetSideWidth(true) + 3;
}

// The base goes first, since the buttons are placed in the bounds it leaves.
void TcxGridFilterViewInfo::Calculate(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
    TcxCustomGridPartViewInfo::Calculate(ALeft, ATop, AWidth, AHeight);
    TRect R;
    GetButtonsBounds(R);
    FButtonsViewInfo->Calculate(R);
}

// The buttons lie inside the bar, so they are asked first; otherwise the bar would answer for
// their area too.
TcxCustomGridHitTest* TcxGridFilterViewInfo::GetHitTest(TPoint P) {
    if (TcxCustomGridHitTest* Result = FButtonsViewInfo->GetHitTest(P)) return Result;
    return TcxCustomGridPartViewInfo::GetHitTest(P);
}

TcxCustomGridHitTestClass TcxGridFilterViewInfo::GetHitTestClass() {
    return TcxGridFilterHitTest::ClassRef();
}

TcxCustomGridCellPainterClass TcxGridFilterViewInfo::GetPainterClass() {
    return TcxGridFilterPainter::ClassRef();
}
