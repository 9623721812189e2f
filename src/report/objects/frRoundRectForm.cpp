/*
 * Lets the user edit a rounded rectangle's text, colours and shadow or gradient in a modal dialog.
 * frEditRoundRect copies the object into the controls with Fill, shows the window, and copies back
 * with Store when it ends in OK, so a cancelled edit leaves the object untouched. Between the two,
 * the controls and the two colour fields hold the working state, and each change of a setting
 * repaints the sample from them. Store writes no separate gradient flag: that choice travels in
 * the shadow width's text, and the gradient's style takes the place of the corner size.
 */
#include "report/objects/frRoundRectForm.h"

#include "report/objects/frObjects.h"
#include "report/objects/frRoundRectView.h"

#include "report/engine/frDesigner.h"
#include "report/engine/frFormLayout.h"
#include "report/engine/frLocale.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"

namespace {

constexpr Integer CaptionText = 53420, SampleText = 53421,
                  ExprText = 53422, FieldText = 53423, GradientText = 53424, ShadowWidthText = 53425,
                  ColorText = 53426, CurveText = 53427, EndColorText = 53428, BeginColorText = 53429,
                  StyleText = 53430, StyleNamesText = 53431, SwatchHintText = 53432;

// Places are left, top, width, height. The right-hand column ends 8 short of the client's edge:
// Cancel runs from 329 to 329 + 75 = 404 of 412.
constexpr int ClientW = 412, ClientH = 263;
constexpr TfrFormLayout MemoPlace{"M1", 8, 8, 280, 112};
constexpr TfrFormLayout ExprPlace{"B3", 296, 8, 108, 25};
constexpr TfrFormLayout FieldPlace{"B4", 296, 38, 108, 25};
constexpr TfrFormLayout GradientPlace{"CB1", 8, 128, 160, 17};
// This panel and the next share one rectangle, which works because ShowPanels makes exactly one of
// them visible.
constexpr TfrFormLayout ShadowPanelPlace{"Panel1", 8, 150, 280, 74};
constexpr TfrFormLayout GradientPanelPlace{"Panel2", 8, 150, 280, 74};
constexpr TfrFormLayout SamplePlace{"Label1", 296, 130, 108, 13};
constexpr TfrFormLayout PicturePlace{"PaintBox1", 296, 148, 108, 76};
constexpr TfrFormLayout OkPlace{"B1", 248, 232, 75, 25};
constexpr TfrFormLayout CancelPlace{"B2", 329, 232, 75, 25};
// Inside the panels: a label column and a control column.
constexpr TfrFormLayout ShadowLabelPlace{"Label2", 8, 6, 92, 13};
constexpr TfrFormLayout ShadowEditPlace{"E1", 104, 2, 50, 21};
constexpr TfrFormLayout ColorLabelPlace{"Label3", 8, 30, 92, 13};
constexpr TfrFormLayout ShadowSwatchPlace{"SB1", 104, 26, 50, 21};
constexpr TfrFormLayout CurvePlace{"CB2", 8, 52, 92, 17};
constexpr TfrFormLayout CurveEditPlace{"E2", 104, 50, 50, 21};
constexpr TfrFormLayout BeginLabelPlace{"Label4", 8, 6, 92, 13};
constexpr TfrFormLayout BeginSwatchPlace{"SB2", 104, 2, 50, 21};
constexpr TfrFormLayout EndLabelPlace{"Label5", 8, 30, 92, 13};
constexpr TfrFormLayout EndSwatchPlace{"SB3", 104, 26, 50, 21};
constexpr TfrFormLayout StyleLabelPlace{"Label6", 8, 54, 92, 13};
constexpr TfrFormLayout StylePlace{"CB3", 104, 50, 168, 21};

// Used for both the shadow width and the corner size: when the gradient box is cleared, and when
// the sample meets text that is not a number.
constexpr Integer DefaultNumber = 10;

// The form stays the owner, and so frees the control, while Parent decides where it shows: L's
// left and top then count from the panel's corner, not the form's.
template <class T> T* PlaceOn(TWinControl* Parent, TForm* Owner, const TfrFormLayout& L) {
    T* C = PlaceOnForm<T>(Owner, L);
    C->SetParent(Parent);
    return C;
}

TLabel* Caption(TWinControl* Parent, TForm* Owner, const TfrFormLayout& L, Integer Text) {
    auto* Label = PlaceOn<TLabel>(Parent, Owner, L);
    Label->SetCaption(LoadReportString(Text));
    return Label;
}

// A panel serves as the colour button: its face shows the colour, and its Tag tells ColorChosen
// which of the two colours a click changes.
TPanel* Swatch(TWinControl* Parent, TForm* Owner, const TfrFormLayout& L, Integer Tag) {
    auto* S = PlaceOn<TPanel>(Parent, Owner, L);
    S->SetBevelOuter(bvLowered);
    S->SetCaption("");
    S->SetTag(Tag);
    S->SetHint(LoadReportString(SwatchHintText));
    S->SetShowHint(true);
    return S;
}

// Blanks around the number are accepted: " 12 " gives 12, while an empty text or "abc" gives
// Otherwise. The range is not checked here.
Integer NumberOr(const AnsiString& Text, Integer Otherwise) {
    Integer N = 0;
    return TryStrToInt(Trim(Text), N) ? N : Otherwise;
}

} // namespace

TfrRoundRectForm::TfrRoundRectForm(TComponent* AOwner) : TForm(AOwner) {
    frSetUpDialog(this, ClientW, ClientH, LoadReportString(CaptionText));

    M1 = PlaceOnForm<TMemo>(this, MemoPlace);
    M1->SetScrollBars(ssBoth);
    M1->SetWordWrap(false);
    // Shift+Insert is left to the memo, where it pastes. Ctrl+Enter accepts the dialog because
    // plain Enter has to add a line to the text. Setting Key to 0 keeps the memo from acting on
    // the key as well.
    M1->OnKeyDown = [this](TObject*, Word& Key, TShiftState Shift) {
        if (Key == VK_INSERT && !Shift.Contains(ssShift)) {
            InsertExpression();
            Key = 0;
        } else if (Key == VK_ESCAPE) {
            SetModalResult(mrCancel);
        } else if (Key == VK_RETURN && Shift.Contains(ssCtrl)) {
            SetModalResult(mrOk);
            Key = 0;
        }
    };
    ExprButton = PlaceOnForm<TButton>(this, ExprPlace);
    ExprButton->SetCaption(LoadReportString(ExprText));
    ExprButton->OnClick = [this](TObject*) { InsertExpression(); };
    FieldButton = PlaceOnForm<TButton>(this, FieldPlace);
    FieldButton->SetCaption(LoadReportString(FieldText));
    FieldButton->OnClick = [this](TObject*) { InsertExpression(); };

    GradientBox = PlaceOnForm<TCheckBox>(this, GradientPlace);
    GradientBox->SetCaption(LoadReportString(GradientText));

    ShadowPanel = PlaceOnForm<TPanel>(this, ShadowPanelPlace);
    ShadowPanel->SetBevelOuter(bvNone);
    ShadowPanel->SetCaption("");
    Caption(ShadowPanel, this, ShadowLabelPlace, ShadowWidthText);
    ShadowEdit = PlaceOn<TEdit>(ShadowPanel, this, ShadowEditPlace);
    Caption(ShadowPanel, this, ColorLabelPlace, ColorText);
    ShadowSwatch = Swatch(ShadowPanel, this, ShadowSwatchPlace, 0);
    CurveBox = PlaceOn<TCheckBox>(ShadowPanel, this, CurvePlace);
    CurveBox->SetCaption(LoadReportString(CurveText));
    CurveEdit = PlaceOn<TEdit>(ShadowPanel, this, CurveEditPlace);

    GradientPanel = PlaceOnForm<TPanel>(this, GradientPanelPlace);
    GradientPanel->SetBevelOuter(bvNone);
    GradientPanel->SetCaption("");
    Caption(GradientPanel, this, BeginLabelPlace, BeginColorText);
    BeginSwatch = Swatch(GradientPanel, this, BeginSwatchPlace, 1);
    Caption(GradientPanel, this, EndLabelPlace, EndColorText);
    EndSwatch = Swatch(GradientPanel, this, EndSwatchPlace, 0);
    Caption(GradientPanel, this, StyleLabelPlace, StyleText);
    StyleBox = PlaceOn<TComboBox>(GradientPanel, this, StylePlace);
    StyleBox->SetStyle(csDropDownList);
    {
        TStringList Names;
        // Comma text also splits at blanks, so a name of several words carries underscores that
        // become spaces here: "Two_words,Other" gives two items, "Two words" and "Other". The
        // order of the names matters, since an item's index is what Store saves as the style.
        Names.SetCommaText(LoadReportString(StyleNamesText));
        for (Integer I = 0; I < Names.GetCount(); ++I)
            StyleBox->GetItems()->Add(StringReplace(Names.Get(I), "_", " ", rfReplaceAll));
    }

    SampleLabel = Caption(this, this, SamplePlace, SampleText);
    Sample = PlaceOnForm<TPaintBox>(this, PicturePlace);
    Sample->OnPaint = [this](TObject*) { DrawSample(Sample->GetCanvas(), Sample->GetClientRect()); };

    OkButton = frPlaceOkButton(this, OkPlace);
    CancelButton = frPlaceCancelButton(this, CancelPlace);

    // Handlers are attached once the controls they reach exist: a click or change goes through to
    // the panels, the swatches and the sample.
    GradientBox->OnClick = [this](TObject*) { GradientClick(); };
    for (TPanel* S : {ShadowSwatch, BeginSwatch, EndSwatch})
        S->OnClick = [this, S](TObject*) { SwatchClick(S); };
    const TNotifyEvent Changed = [this](TObject*) { SettingsChanged(); };
    ShadowEdit->OnChange = Changed;
    CurveEdit->OnChange = Changed;
    CurveBox->OnClick = Changed;
    StyleBox->OnChange = Changed;
    ShowPanels();
    SetActiveControl(M1);
}

// Brings panels and swatches in line with the gradient box and the two colours; call it after
// changing any of these. The shadow and end swatches both show Color1, so a colour picked in one
// panel carries over to the other.
void TfrRoundRectForm::ShowPanels() {
    const bool Gradient = GradientBox->GetChecked();
    GradientPanel->SetVisible(Gradient);
    ShadowPanel->SetVisible(!Gradient);
    ShadowSwatch->SetColor(Color1);
    EndSwatch->SetColor(Color1);
    BeginSwatch->SetColor(Color2);
}

// Only marks the sample as stale. The later paint reads the controls afresh, so several changes in
// a row, as in GradientClick, need no particular order.
void TfrRoundRectForm::SettingsChanged() {
    Sample->Invalidate();
}

void TfrRoundRectForm::GradientClick() {
    if (GradientBox->GetChecked()) {
        // The shadow panel is hidden in this state, but its text still matters: Store reads it
        // into ShadowWidth, and this is how the gradient choice reaches the object.
        ShadowEdit->SetText(IntToStr(frGradientMode));
        CurveEdit->SetText("0");
        StyleBox->SetItemIndex(0);
    } else {
        // Clearing the box replaces the gradient marker with an ordinary width. Sizes typed before
        // the box was ticked do not come back.
        ShadowEdit->SetText(IntToStr(DefaultNumber));
        CurveEdit->SetText(IntToStr(DefaultNumber));
    }
    ShowPanels();
    SettingsChanged();
}

void TfrRoundRectForm::ColorChosen(Integer Tag, TColor Color) {
    if (Tag == 1)
        Color2 = Color;
    else
        Color1 = Color;
    ShowPanels();
    SettingsChanged();
}

void TfrRoundRectForm::SwatchClick(TPanel* Swatch) {
    TColorDialog Dialog;
    Dialog.SetColor(Color1);
    if (Dialog.Execute()) ColorChosen(Swatch->GetTag(), Dialog.GetColor());
}

void TfrRoundRectForm::InsertExpression() {
    TfrReportDesigner* Designer = frOpenDesigner();
    // Without an open designer there is nothing to ask for an expression, so the button does
    // nothing. An empty answer leaves the memo's selection alone; any other replaces it.
    if (!Designer) return;
    const AnsiString Expression = Designer->InsertExpression();
    if (!Expression.empty()) M1->SetSelText(Expression);
}

void TfrRoundRectForm::Fill(TfrRoundRectView* View) {
    M1->GetLines()->Assign(View->Memo);
    // The frame's colour and presence are taken for the sample alone; Store does not write them
    // back.
    FFrameColor = TColor(View->FrameColor);
    FFramed = View->FrameTyp != 0;
    // Filled with the handler off: the gradient box's own texts are for a
    // user's click.
    const TNotifyEvent Click = GradientBox->OnClick;
    GradientBox->OnClick = nullptr;
    Color1 = TColor(View->ShadowColor);
    if (View->IsGradient()) {
        GradientBox->SetChecked(true);
        Color2 = TColor(View->FillColor);
        // A gradient's RoundSize is its style index. One outside the list falls back to the first
        // style: with 6 names, 0 to 5 are kept and 10 becomes 0.
        StyleBox->SetItemIndex(View->RoundSize >= 0 && View->RoundSize < StyleBox->GetItems()->GetCount()
                                   ? View->RoundSize
                                   : 0);
    } else {
        GradientBox->SetChecked(false);
        // A rectangle without a fill is shown as white, giving the swatch and the sample a real
        // colour to paint.
        Color2 = View->FillColor == clNoColor ? clWhite : TColor(View->FillColor);
        CurveBox->SetChecked(View->RoundRect);
    }
    ShadowEdit->SetText(IntToStr(View->ShadowWidth));
    CurveEdit->SetText(IntToStr(View->RoundSize));
    GradientBox->OnClick = Click;
    // Needed here because GradientClick, which would have switched the panels, was detached while
    // the box was set.
    ShowPanels();
}

void TfrRoundRectForm::Store(TfrRoundRectView* View) {
    // Comes before the first assignment, so the designer hears of the change while the object
    // still has its old values. With no designer open the values are stored all the same.
    if (TfrReportDesigner* Designer = frOpenDesigner()) Designer->BeforeChange();
    View->Memo->Assign(M1->GetLines());
    View->ShadowColor = std::uint32_t(Color1);
    View->FillColor = std::uint32_t(Color2);
    View->RoundRect = CurveBox->GetChecked();
    View->ShadowWidth = NumberOr(ShadowEdit->GetText(), 6);
    View->RoundSize = NumberOr(CurveEdit->GetText(), DefaultNumber);
    // Must follow the line above, whose value it replaces: for a gradient, RoundSize holds the
    // style's index and not the corner size.
    if (GradientBox->GetChecked()) View->RoundSize = StyleBox->GetItemIndex();
}

void TfrRoundRectForm::DrawSample(TCanvas* Canvas, const TRect& Rect) {
    TBrush* Brush = Canvas->GetBrush();
    TPen* Pen = Canvas->GetPen();
    if (GradientBox->GetChecked()) {
        // No selection gives an index of -1, drawn as the first style.
        const Integer Style = StyleBox->GetItemIndex() < 0 ? 0 : StyleBox->GetItemIndex();
        FillGradient(Canvas, Rect, Style, Color2, Color1);
        return;
    }
    Brush->SetStyle(bsSolid);
    Brush->SetColor(clBtnFace);
    Canvas->FillRect(Rect);
    // Typed sizes stay in range, so the boxes' sums cannot overflow.
    const Integer S = frCoord(NumberOr(ShadowEdit->GetText(), DefaultNumber));
    const Integer C = frCoord(NumberOr(CurveEdit->GetText(), DefaultNumber));
    const bool Round = CurveBox->GetChecked();
    // The body's box keeps a margin from the sample's edges.
    const Integer M = 8;
    // The shadow's offset is taken off the right and bottom, so body and shadow together keep the
    // margin. In a 108 x 76 sample with S = 10 the body is 8, 8, 90, 58 and the shadow 18, 18,
    // 100, 68, leaving 8 on each side.
    const TRect Body{Rect.Left + M, Rect.Top + M, Rect.Right - M - S, Rect.Bottom - M - S};
    auto Shape = [&](const TRect& R) {
        if (Round)
            Canvas->RoundRect(R.Left, R.Top, R.Right, R.Bottom, C, C);
        else
            Canvas->Rectangle(R);
    };
    Pen->SetStyle(psSolid);
    Pen->SetWidth(1);
    // The shadow is drawn first so that the body covers the part they share. Pen and brush have
    // the same colour, so it shows no outline.
    Pen->SetColor(Color1);
    Brush->SetColor(Color1);
    Shape(TRect{Body.Left + S, Body.Top + S, Body.Right + S, Body.Bottom + S});
    // Without a frame the outline takes the fill's colour and blends into the body.
    Pen->SetColor(FFramed ? FFrameColor : Color2);
    Brush->SetColor(Color2);
    Shape(Body);
}

void frEditRoundRect(TfrRoundRectView* View) {
    auto* Form = new TfrRoundRectForm(nullptr);
    // Set up before Fill, so the form is also freed if filling, showing or storing throws.
    ScopeGuard Free([Form] { Form->Free(); });
    Form->Fill(View);
    if (ShowDialogForm(Form) == mrOk) Form->Store(View);
}
