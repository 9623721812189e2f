/*
 * Implements a check box editor whose edit value is one of three configurable variants, read as
 * checked, unchecked or grayed. The properties translate a value into a state and a display text,
 * the view data turns state, style and mouse position into a laid-out view info, and the view info
 * paints itself, with or without a control behind it. In the control, a released click, Space or
 * the accelerator ends in Toggle, which sets a new state; that state is converted back to a
 * variant and stored as the edit value. A change of state then updates the view info, repaints the
 * check and raises the click and change events. An action link keeps caption and check in step
 * with an action for as long as the two agree.
 */
#include "ui/editors/cxCheckBox.h"

#include "platform/rtl/AlignmentTypeInfo.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/TypInfo.h"
#include "platform/rtl/Unicode.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Messages.h"
#include "platform/win/Windows.h"
#include "ui/data/cxVariants.h"
#include "ui/editframework/cxEditDataBinding.h"
#include "ui/editframework/cxEditDefaultValuesProvider.h"
#include "ui/editframework/cxEditPaintUtils.h"
#include "ui/editframework/cxEditRegisteredProperties.h"
#include "ui/editframework/cxEditUtils.h"
#include "ui/editframework/cxTextEditPaintUtils.h"
#include "ui/editors/cxEditPublished.h"
#include "ui/editors/cxExtEditUtils.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxClasses.h"
#include "ui/foundation/cxRegion.h"

#include <algorithm>

// These are the initial display texts. The properties' constructor loads them and the stored tests
// load them again to compare, so a text that still equals its default is not written to the form.
const TResStringRec cxSEditCheckBoxChecked = {0, "cxSEditCheckBoxChecked", "True"};
const TResStringRec cxSEditCheckBoxGrayed = {0, "cxSEditCheckBoxGrayed", ""};
const TResStringRec cxSEditCheckBoxUnchecked = {0, "cxSEditCheckBoxUnchecked", "False"};

namespace {

// The constant exists for its initializer: the lambda runs during static initialization and
// registers the properties class for the edit repository and the control class for form streaming.
const bool CheckBoxRegistered = [] {
    RegisterEditProperties(TcxCheckBoxProperties::ClassRef(), &scxSEditRepositoryCheckBoxItem);
    RegisterClasses({TcxCheckBox::ClassRef()});
    return true;
}();

WideString ResText(PResStringRec R) {
    return AnsiToWide(LoadLibraryResourceString(R));
}

// Same variant type and equal: how the state values tell themselves apart.
bool SameTypeAndEqual(const Variant& A, const Variant& B) {
    // The type counts as well as the content, so boolean true and integer 1 pass as two different
    // values here, whatever VariantsEqual makes of the pair.
    return VarType(A) == VarType(B) && VariantsEqual(A, B);
}

} // namespace

// --- assigned values

void TcxCheckEditPropertiesValues::Assign(TPersistent* Source) {
    TcxCustomEditPropertiesValues::Assign(Source);
    if (auto* S = dynamic_cast<TcxCheckEditPropertiesValues*>(Source)) Caption = S->Caption;
}

void TcxCheckEditPropertiesValues::ResetAssigned() {
    TcxCustomEditPropertiesValues::ResetAssigned();
    // Only the flag is cleared. The caption text lives in the properties, which empty it
    // themselves in RestoreDefaults.
    Caption = false;
}

// --- properties

TcxCustomCheckBoxProperties::TcxCustomCheckBoxProperties(TPersistent* AOwner)
    : TcxCustomEditProperties(AOwner), FDisplayChecked(ResText(&cxSEditCheckBoxChecked)),
      FDisplayGrayed(ResText(&cxSEditCheckBoxGrayed)), FDisplayUnchecked(ResText(&cxSEditCheckBoxUnchecked)),
      FValueChecked(true), FValueGrayed(Null()), FValueUnchecked(false) {}

TcxCustomCheckBoxProperties::~TcxCustomCheckBoxProperties() {
    delete FGlyph;
}

const TComponentMeta* TcxCustomCheckBoxProperties::GetContainerClass() {
    return TcxCheckBox::ClassRef();
}

void TcxCustomCheckBoxProperties::DefineProperties(TFiler* Filer) {
    TcxCustomEditProperties::DefineProperties(Filer);
    // Caption is not in the published list below, so it is streamed by hand. It is written only
    // when it was assigned; a text taken from the action or the component name stays out of the
    // form.
    Filer->DefineProperty("Caption", TReaderProc(this, &TcxCustomCheckBoxProperties::ReadCaption),
                          TWriterProc(this, &TcxCustomCheckBoxProperties::WriteCaption),
                          GetCheckAssignedValues()->Caption);
}

void TcxCustomCheckBoxProperties::ReadCaption(TReader* Reader) {
    // Reading goes through SetCaption so that the caption counts as assigned again after loading,
    // even if the text is the one already held.
    SetCaption(Reader->ReadString());
}

void TcxCustomCheckBoxProperties::WriteCaption(TWriter* Writer) {
    Writer->WriteString(FCaption);
}

void TcxCustomCheckBoxProperties::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TcxCustomCheckBoxProperties*>(Source);
    if (!S) {
        TcxCustomEditProperties::Assign(Source);
        return;
    }
    // The setters below call Changed one after another. The update block holds them together, and
    // the guard closes it even if one of the assignments throws.
    BeginUpdate();
    ScopeGuard End([this] { EndUpdate(); });
    TcxCustomEditProperties::Assign(Source);
    SetAllowGrayed(S->FAllowGrayed);
    // SetCaption would mark the caption as assigned, so it is called only when the source has a
    // caption of its own.
    if (S->GetCheckAssignedValues()->Caption) SetCaption(S->FCaption);
    SetFullFocusRect(S->FFullFocusRect);
    // The field is passed, not GetGlyph, which would create a bitmap in a source that has none. A
    // null pointer removes the glyph here as well.
    SetGlyph(S->FGlyph);
    SetGlyphCount(S->FGlyphCount);
    SetMultiLine(S->FMultiLine);
    SetNullStyle(S->FNullStyle);
    SetDisplayChecked(S->FDisplayChecked);
    SetDisplayGrayed(S->FDisplayGrayed);
    SetDisplayUnchecked(S->FDisplayUnchecked);
    // A consistent triple is copied whole: one by one, the setters would
    // refuse a swap of the checked and unchecked values.
    FValueChecked = S->FValueChecked;
    FValueGrayed = S->FValueGrayed;
    FValueUnchecked = S->FValueUnchecked;
    // The three values were written straight to their fields, past SetValue and its notification,
    // so the change is reported here.
    Changed();
}

void TcxCustomCheckBoxProperties::RestoreDefaults() {
    // The field is emptied directly because SetCaption would mark the caption as assigned, the
    // opposite of a default.
    FCaption.clear();
    TcxCustomEditProperties::RestoreDefaults();
}

void TcxCustomCheckBoxProperties::SetCaption(const AnsiString& Value) {
    // The flag is set before the comparison on purpose: assigning the text already held still
    // makes it the box's own caption, which from then on takes precedence over the action's
    // caption and the component name in GetDefaultCaption.
    GetCheckAssignedValues()->Caption = true;
    if (FCaption == Value) return;
    FCaption = Value;
    Changed();
}

// The bitmap is created on the first request, with its change handler attached so that later
// drawing into it reaches GlyphChanged. Code that only wants to look, such as the layout, asks
// HasGlyph first and so avoids creating an empty one.
TBitmap* TcxCustomCheckBoxProperties::GetGlyph() {
    if (!FGlyph) {
        FGlyph = new TBitmap();
        FGlyph->SetOnChange(TNotifyEvent(this, &TcxCustomCheckBoxProperties::GlyphChanged));
    }
    return FGlyph;
}

void TcxCustomCheckBoxProperties::SetGlyph(TBitmap* Value) {
    if (!Value) {
        delete FGlyph;
        FGlyph = nullptr;
    } else if (Value != FGlyph) {
        // The picture is copied into the bitmap owned here; the caller keeps its own. Passing the
        // owned bitmap itself copies nothing but still reports a change.
        GetGlyph()->Assign(Value);
    }
    Changed();
}

void TcxCustomCheckBoxProperties::SetGlyphCount(int Value) {
    if (FGlyphCount == Value) return;
    FGlyphCount = Value;
    // The count matters only for dividing a glyph, so without one it is stored quietly.
    if (FGlyph) Changed();
}

bool TcxCustomCheckBoxProperties::IsOneOfValues(const Variant& Value) const {
    return SameTypeAndEqual(Value, FValueChecked) || SameTypeAndEqual(Value, FValueGrayed) ||
           SameTypeAndEqual(Value, FValueUnchecked);
}

// Refusal is silent: the field keeps its value and nothing is notified. The test covers the
// field's own value too, so writing the same value twice does nothing. With the defaults, setting
// the checked value to false is ignored because the unchecked state holds it, while "Y" is
// accepted.
void TcxCustomCheckBoxProperties::SetValue(Variant& Field, const Variant& Value, bool AllowNull) {
    // A value another state already holds would make two states one.
    if (IsOneOfValues(Value) || (!AllowNull && VarIsNull(Value))) return;
    Field = Value;
    Changed();
}

// Checked is tested first, then unchecked, and whatever matches neither is grayed. The grayed
// value itself is not compared, so null or a value unknown to the box also shows as grayed. Types
// are not compared separately here, unlike in IsOneOfValues.
TcxCheckBoxState TcxCustomCheckBoxProperties::GetState(const Variant& EditValue) {
    if (VariantsEqual(EditValue, FValueChecked)) return cbsChecked;
    if (VariantsEqual(EditValue, FValueUnchecked)) return cbsUnchecked;
    return cbsGrayed;
}

void TcxCustomCheckBoxProperties::PrepareDisplayValue(const Variant& EditValue, Variant& DisplayValue, bool) {
    // The display value is the state as an integer: 0 unchecked, 1 checked, 2 grayed.
    // ConvertDisplayToEditValue in the control is the way back, so the two must keep the same
    // numbers.
    DisplayValue = Variant(static_cast<int>(GetState(EditValue)));
}

void TcxCustomCheckBoxProperties::GetDisplayText(const Variant& EditValue, WideString& DisplayText, bool) {
    switch (GetState(EditValue)) {
    case cbsChecked:
        DisplayText = FDisplayChecked;
        break;
    case cbsUnchecked:
        DisplayText = FDisplayUnchecked;
        break;
    default:
        DisplayText = FDisplayGrayed;
        break;
    }
}

bool TcxCustomCheckBoxProperties::IsEditValueValid(Variant& EditValue, bool AEditFocused) {
    // The base test runs first and gets the value by reference, so the comparison sees whatever it
    // leaves there. A value that merely shows as grayed because it is unknown fails here.
    return TcxCustomEditProperties::IsEditValueValid(EditValue, AEditFocused) && IsOneOfValues(EditValue);
}

bool TcxCustomCheckBoxProperties::IsValueCheckedStored() const {
    // The type is part of the test: an integer 1 as the checked value differs from the default
    // boolean true and is therefore written to the form.
    return !SameTypeAndEqual(FValueChecked, Variant(true));
}

bool TcxCustomCheckBoxProperties::IsValueUncheckedStored() const {
    return !SameTypeAndEqual(FValueUnchecked, Variant(false));
}

bool TcxCustomCheckBoxProperties::IsDisplayCheckedStored() const {
    return FDisplayChecked != ResText(&cxSEditCheckBoxChecked);
}

bool TcxCustomCheckBoxProperties::IsDisplayGrayedStored() const {
    return FDisplayGrayed != ResText(&cxSEditCheckBoxGrayed);
}

bool TcxCustomCheckBoxProperties::IsDisplayUncheckedStored() const {
    return FDisplayUnchecked != ResText(&cxSEditCheckBoxUnchecked);
}

void TcxCheckBoxProperties::Published(TPublisher& P) {
    using T = TcxCheckBoxProperties;
    using C = TcxCustomCheckBoxProperties;
    // Default and Stored decide whether a property is written, and do not set it. A default named
    // in this list must equal the value a new object starts with, or an unwritten property would
    // come back different.
    P.Prop("Alignment", &C::GetHorzAlignment, &C::SetHorzAlignment).Stored(&C::IsHorzAlignmentStored);
    P.Prop("AllowGrayed", &C::GetAllowGrayed, &C::SetAllowGrayed).Default(false);
    P.Prop("DisplayChecked", &C::GetDisplayChecked, &C::SetDisplayChecked).Stored(&C::IsDisplayCheckedStored);
    P.Prop("DisplayGrayed", &C::GetDisplayGrayed, &C::SetDisplayGrayed).Stored(&C::IsDisplayGrayedStored);
    P.Prop("DisplayUnchecked", &C::GetDisplayUnchecked, &C::SetDisplayUnchecked)
        .Stored(&C::IsDisplayUncheckedStored);
    P.Prop("FullFocusRect", &C::GetFullFocusRect, &C::SetFullFocusRect).Default(false);
    P.Prop("Glyph", &C::GetGlyph, &C::SetGlyph).Stored(&C::HasGlyph);
    P.Prop("GlyphCount", &C::GetGlyphCount, &C::SetGlyphCount).Default(6);
    P.Prop("ImmediatePost", &T::ImmediatePost, &T::ImmediatePost).Default(false);
    P.Prop("MultiLine", &C::GetMultiLine, &C::SetMultiLine).Default(false);
    P.Prop("NullStyle", &C::GetNullStyle, &C::SetNullStyle).Default(nssGrayedChecked);
    P.Prop("ReadOnly", &C::GetReadOnly, &C::SetReadOnly).Stored(&C::IsReadOnlyStored);
    P.Prop("ValueChecked", &C::GetValueChecked, &C::SetValueChecked).Stored(&C::IsValueCheckedStored);
    P.Prop("ValueGrayed", &C::GetValueGrayed, &C::SetValueGrayed).Stored(&C::IsValueGrayedStored);
    P.Prop("ValueUnchecked", &C::GetValueUnchecked, &C::SetValueUnchecked).Stored(&C::IsValueUncheckedStored);
    P.Prop("OnChange", &T::OnChange, &T::OnChange);
    P.Prop("OnEditValueChanged", &T::OnEditValueChanged, &T::OnEditValueChanged);
}

// --- view info

void TcxCustomCheckBoxViewInfo::Paint(TcxCanvas* ACanvas) {
    DrawCheckBoxLikeEdit(ACanvas, this, CheckInfo);
}

void TcxCustomCheckBoxViewInfo::DrawText(TcxCanvas* ACanvas) {
    DrawCheckCaption(ACanvas, this);
}

void TcxCustomCheckBoxViewInfo::Assign(TcxContainerViewInfo* Source) {
    TcxCustomTextEditViewInfo::Assign(Source);
    if (auto* S = dynamic_cast<TcxCustomCheckBoxViewInfo*>(Source)) {
        // The button state is carried over because the next Calculate reads it as the previous
        // state: without it, a press in progress would be forgotten when the view info is
        // replaced. The layout itself is not copied.
        CheckInfo.Check.ButtonState = S->CheckInfo.Check.ButtonState;
        CheckInfo.Check.NativeCheckState = S->CheckInfo.Check.NativeCheckState;
    }
}

void TcxCustomCheckBoxViewInfo::ShiftBounds(int DX, int DY) {
    TcxCustomTextEditViewInfo::ShiftBounds(DX, DY);
    // Both rectangles are kept in the same absolute coordinates as the bounds, so they have to
    // move by the same distance as the parts the base class shifts.
    OffsetRect(&CheckInfo.Check.CheckRect, DX, DY);
    OffsetRect(&CheckInfo.FocusRect, DX, DY);
}

// --- view data

TAlignment TcxCustomCheckBoxViewData::GetEffectiveAlignment() {
    TcxCustomCheckBoxProperties* P = GetProperties();
    // In a cell the check is centred unless the properties ask for their own alignment; a
    // standalone box uses the alignment as set.
    if (IsInplace && !P->UseOwnAlignmentInplace()) return taCenter;
    return P->GetAlignment()->GetHorz();
}

int TcxCustomCheckBoxViewData::GetCaptionTextFlags(TAlignment AAlignment) {
    // Right alignment places the check on the right and the caption to its left, and the text
    // still starts at the left edge of its area. That is why only centring gets a flag of its own.
    int Flags = AAlignment == taCenter ? ctfAlignHCenter : ctfAlignLeft;
    Flags |= ctfShowPrefix;
    const bool Multi = GetProperties()->GetMultiLine();
    Flags |= Multi ? (ctfWordBreak | ctfDontClip) : ctfSingleLine;
    // A wrapped caption starts at the top in a standalone box. A single line, or any caption in a
    // cell, is centred vertically.
    Flags |= (IsInplace || !Multi) ? ctfAlignVCenter : ctfAlignTop;
    return Flags;
}

void TcxCustomCheckBoxViewData::ValueToDisplay(TcxCanvas* ACanvas, const Variant& AEditValue,
                                               TcxCustomCheckBoxViewInfo* V) {
    Variant D;
    GetProperties()->PrepareDisplayValue(AEditValue, D, Focused);
    V->CheckInfo.Check.CheckState = static_cast<TcxCheckBoxState>(D.AsInteger());
    CalculateCheckTextViewInfo(ACanvas, this, V, V->CheckInfo);
}

void TcxCustomCheckBoxViewData::Calculate(TcxCanvas* ACanvas, const TRect& ABounds, TPoint P,
                                          TMouseButton AButton, TShiftState AShift,
                                          TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
    // The base calculation has to come first: the client rectangle and the hot state used below
    // are read from the view info and are not set in this method.
    TcxCustomEditViewData::Calculate(ACanvas, ABounds, P, AButton, AShift, AViewInfo, AIsMouseEvent);
    // Size queries calculate on a plain view info: only ours is laid out.
    auto* V = dynamic_cast<TcxCustomCheckBoxViewInfo*>(AViewInfo);
    if (!V) return;
    TcxCustomCheckBoxProperties* Props = GetProperties();
    TcxCheckTextInfo& C = V->CheckInfo;
    TcxCheckBoxDrawInfo& I = C.Check;
    const TAlignment A = GetEffectiveAlignment();
    V->Font = Style->GetFont();
    V->DrawTextFlags = GetCaptionTextFlags(A);
    // With a control behind it, the caption is the one InitializeViewData worked out, which may
    // come from an action or the name. Without one, the properties' text is used.
    V->Text = HasEdit ? Caption : Props->GetCaption();
    C.Alignment = A;
    // Hot or focused, the check's border is drawn raised.
    const TcxEditBorderStyle B = Style->GetBorderStyle();
    if (V->HotState == 2) {
        // The table is indexed by the resting border style, so its entries must follow the order
        // of TcxEditBorderStyle and cover each of its values.
        static const TcxEditBorderStyle Active[] = {ebsFlat, ebsThick, ebsThick, ebs3D, ebs3D, ebsUltraFlat};
        I.CheckBorderStyle = Active[B];
    } else
        I.CheckBorderStyle = B;
    TBitmap* Glyph = Props->HasGlyph() ? Props->GetGlyph() : nullptr;
    // A glyph counts only if it exists, holds a picture and is divided into at least one part.
    // Otherwise the check is measured and drawn as if none had been set.
    V->GlyphUsable = Props->GetGlyphCount() >= 1 && Glyph && !Glyph->GetEmpty();
    I.Glyph = V->GlyphUsable ? Glyph : nullptr;
    I.GlyphCount = V->GlyphUsable ? Props->GetGlyphCount() : 0;
    C.FullFocusRect = Props->GetFullFocusRect();
    I.NullStyle = Props->GetNullStyle();
    I.GrayedShown = I.NullStyle != nssUnchecked;
    I.NativeStyle = NativeStyle;
    I.Focused = Focused;

    TSize Size{};
    GetCheckGlyphSize(ACanvas, NativeStyle, I.Glyph, Size, I.GlyphCount);
    TRect CheckArea = V->ClientRect, CaptionArea = V->ClientRect;
    if (!IsInplace)
        InflateRect(&CaptionArea, -2, -2);
    else if (A == taLeftJustify)
        CaptionArea.Right -= 2;
    else if (A == taRightJustify)
        CaptionArea.Left += 2;
    if (!IsInplace && !NativeStyle) InflateRect(&CheckArea, -2, -2);
    TRect R = CheckArea;
    // A check lower than its area is centred: 13 pixels in an area of 17 start 2 pixels down. A
    // taller one is limited to the area.
    if (Size.cy < RectHeight(CheckArea)) {
        R.Top = CheckArea.Top + (RectHeight(CheckArea) - Size.cy) / 2;
        R.Bottom = R.Top + Size.cy;
    }
    // Take a standalone box without native style, a client area from 0 to 100 and a check 13 wide.
    // Both areas are inset to 2..98. Left-aligned, the check takes 2..15 and the caption starts at
    // 18, after a gap of 3; right-aligned, the check takes 85..98 and the caption ends at 82. If
    // the check fills the whole width or more, the caption area collapses to nothing.
    if (Size.cx < RectWidth(CheckArea)) {
        if (A == taCenter)
            R.Left = CheckArea.Left + (RectWidth(CheckArea) - Size.cx) / 2;
        else if (A == taRightJustify) {
            R.Left = CheckArea.Right - Size.cx;
            CaptionArea.Right = R.Left - 3;
        } else {
            R.Left = CheckArea.Left;
            CaptionArea.Left = R.Left + Size.cx + 3;
        }
        R.Right = R.Left + Size.cx;
    } else
        CaptionArea = TRect{CaptionArea.Left, CaptionArea.Top, CaptionArea.Left, CaptionArea.Top};
    if (!Enabled) {
        ++CaptionArea.Right;
        ++CaptionArea.Bottom;
    }
    I.CheckRect = R;
    V->TextRect = CaptionArea;

    // The check button: pressed while Space is held or while the left
    // button that went down over it stays down over it.
    const int Previous = I.ButtonState;
    int State = cxCheckButtonNormal;
    // The order sets the precedence: disabled wins over a held Space, and Space over the mouse.
    // While Space is down, moving the mouse away does not release the check.
    if (!Enabled)
        State = cxCheckButtonDisabled;
    else if (SpaceHeld)
        State = cxCheckButtonPressed;
    else if (!IsDesigning && PtInRect(&ABounds, P)) {
        TShiftState Held = AShift;
        // The double-click mark is dropped so that the second press of a quick pair counts like
        // the first. Other keys or buttons stay in the set, so a press with Shift held matches
        // neither case below and leaves the state normal.
        Held.Exclude(ssDouble);
        if (Held.Empty())
            State = cxCheckButtonHot;
        else if (Held == TShiftState{ssLeft} &&
                 ((AIsMouseEvent && AButton == mbLeft) || Previous == cxCheckButtonPressed))
            State = cxCheckButtonPressed;
    }
    I.ButtonState = State;
    I.Hot = State == cxCheckButtonHot;
    if (B == ebsSingle && !Style->GetAssignedValue(csvBorderColor))
        I.BorderColor = clBtnShadow;
    else
        I.BorderColor = Style->GetBorderColor();
    ValueToDisplay(ACanvas, EditValue, V);
    // In a cell, a single border does not keep the colour chosen above: it is highlighted while
    // hot, or at design time unless disabled, and otherwise drawn in the shadow colour.
    if (IsInplace && I.CheckBorderStyle == ebsSingle)
        I.BorderColor =
            (I.Hot || (IsDesigning && State != cxCheckButtonDisabled)) ? clHighlight : clBtnShadow;
}

TSize TcxCustomCheckBoxViewData::GetCheckAndCaptionSize(TcxCanvas* ACanvas) {
    TcxCustomCheckBoxProperties* Props = GetProperties();
    TBitmap* Glyph = Props->HasGlyph() ? Props->GetGlyph() : nullptr;
    // This is the same test as in Calculate, so that the size asked for belongs to the check that
    // will be drawn.
    const bool Usable = Props->GetGlyphCount() >= 1 && Glyph && !Glyph->GetEmpty();
    TSize Check{};
    GetCheckGlyphSize(ACanvas, NativeStyle, Usable ? Glyph : nullptr, Check, Props->GetGlyphCount());
    // These 4 pixels are the inset of 2 on each side that Calculate takes off the check area in
    // the same case.
    if (!IsInplace && !NativeStyle) {
        Check.cx += 4;
        Check.cy += 4;
    }
    const TAlignment A = GetEffectiveAlignment();
    // A centred check or one in a cell is measured with this sample text, which gives a line
    // height independent of the caption. Otherwise the real caption is measured without its
    // accelerator marks, which take no width when drawn.
    AnsiString Text = "Gg";
    if (A != taCenter && !IsInplace) StripAccelChars(HasEdit ? Caption : Props->GetCaption(), Text);
    ACanvas->GetFont()->Assign(Style->GetFont());
    const TSize T{ACanvas->TextWidth(Text), ACanvas->TextHeight(Text)};
    // The 3 is the gap between check and caption used in Calculate. A check of 17 by 17, inset
    // included, with a caption of 60 by 13 gives 80 by 17.
    return TSize{Check.cx + T.cx + 3, std::max(Check.cy, T.cy)};
}

void TcxCustomCheckBoxViewData::GetEditContentSize(TcxCanvas* ACanvas, const Variant&, TSize& ASize,
                                                   const TcxEditSizeProperties&) {
    ASize = GetCheckAndCaptionSize(ACanvas);
}

// --- the control

TcxCustomCheckBox::TcxCustomCheckBox(TComponent* AOwner)
    : TcxCustomEdit(AOwner, TcxCheckBoxProperties::ClassRef()) {
    // The view info is replaced before the rest of the set-up because the control's methods reach
    // the check's state through this type.
    ReplaceViewInfo(new TcxCustomCheckBoxViewInfo());
    auto* Style = new TcxCheckBoxStyle(this, false);
    Style->NotPublishedValues = [this] { return GetNotPublishedStyleValues(); };
    ReplaceStyle(Style);
    TControlStyle S = GetControlStyle();
    S.Exclude(csAcceptsControls);
    // Without this style the second press of a double click arrives as an ordinary press, so two
    // quick clicks toggle twice.
    S.Exclude(csDoubleClicks);
    // The mouse-up click of the control library would come a second time.
    S.Exclude(csClickEvents);
    SetControlStyle(S);
    SetParentColor(!GetIsInplace());
    SetBounds(GetLeft(), GetTop(), 121, 21);
    // A new box starts with the unchecked value. Left at null, it would show as grayed.
    StoreEditValue(GetProperties()->GetValueUnchecked());
}

TcxCustomEditViewData* TcxCustomCheckBox::CreateViewData() {
    return new TcxCustomCheckBoxViewData(GetActiveProperties(), GetStyle(), GetIsInplace());
}

void TcxCustomCheckBox::InitializeViewData(TcxCustomEditViewData* AViewData) {
    TcxCustomEdit::InitializeViewData(AViewData);
    // The cast relies on CreateViewData above returning this class. The held Space is handed over
    // too, so that a recalculation in the middle of a key press keeps the check pressed.
    auto* D = static_cast<TcxCustomCheckBoxViewData*>(AViewData);
    D->HasEdit = true;
    D->Caption = GetDefaultCaption(true);
    D->EditValue = GetEditValue();
    D->SpaceHeld = FSpaceHeld;
}

TcxCheckBoxState TcxCustomCheckBox::GetState() {
    TcxCustomCheckBoxProperties* P = GetProperties();
    // While the component is being written and uses a repository item, the state is judged by the
    // item's values, not by those of the box's own properties.
    if (IsWriting() && GetRepositoryItem())
        P = static_cast<TcxCustomCheckBoxProperties*>(GetRepositoryItem()->GetProperties());
    Variant D;
    P->PrepareDisplayValue(GetEditValue(), D, IsEditFocused());
    return static_cast<TcxCheckBoxState>(D.AsInteger());
}

void TcxCustomCheckBox::SetState(TcxCheckBoxState Value) {
    // During loading the values that define the states may not have been read yet, so the state is
    // only remembered; Loaded applies it.
    if (IsLoading()) {
        FLoadingState = Value;
        FLoadingStateAssigned = true;
        return;
    }
    // Setting the current state does nothing. An unknown edit value already counts as grayed, so
    // setting grayed leaves that value in place.
    if (Value == GetState()) return;
    Variant V;
    ConvertDisplayToEditValue(Variant(static_cast<int>(Value)), V, IsEditFocused());
    SetInternalEditValue(V);
}

// Without an action, anything but unchecked is stored. With a checkable action the state is stored
// only where the action cannot supply it: when grayed, or when the two differ. With any other kind
// of action it is not stored.
bool TcxCustomCheckBox::IsStateStored() {
    auto* Action = dynamic_cast<TCustomAction*>(GetAction());
    if (!GetAction()) return GetState() != cbsUnchecked;
    if (Action) return GetState() == cbsGrayed || GetChecked() != Action->GetChecked();
    return false;
}

void TcxCustomCheckBox::ConvertDisplayToEditValue(const Variant& DisplayValue, Variant& AEditValue, bool) {
    TcxCustomCheckBoxProperties* P = GetProperties();
    switch (DisplayValue.AsInteger()) {
    case 0:
        AEditValue = P->GetValueUnchecked();
        break;
    case 1:
        AEditValue = P->GetValueChecked();
        break;
    case 2:
        AEditValue = P->GetValueGrayed();
        break;
    // An integer outside 0 to 2 leaves the result as the caller passed it.
    default:
        break;
    }
}

void TcxCustomCheckBox::GetDisplayText(AnsiString& Text) {
    WideString W;
    GetProperties()->GetDisplayText(GetEditValue(), W, false);
    Text = WideToAnsi(W);
}

// The first source that applies wins: a caption assigned in the properties, then the action's
// caption if asked for, then the component name.
AnsiString TcxCustomCheckBox::GetDefaultCaption(bool UseAction) {
    TcxCustomCheckBoxProperties* P = GetProperties();
    if (P->GetCheckAssignedValues()->Caption) return P->GetCaption();
    if (UseAction)
        if (auto* A = dynamic_cast<TCustomAction*>(GetAction())) return A->GetCaption();
    return GetName();
}

void TcxCustomCheckBox::UpdateCaption() {
    // The flag stops recursion: PropertiesChanged calls this method, and the notifications sent
    // from here may lead back to it.
    if (IsDestroying() || FCaptionUpdating) return;
    FCaptionUpdating = true;
    ScopeGuard Done([this] { FCaptionUpdating = false; });
    const AnsiString Text = GetDefaultCaption(true);
    TcxCustomCheckBoxProperties* P = GetProperties();
    // The fallback text is put only into properties of the box's own. A repository item can serve
    // several editors, and one box's name has no place in it.
    if (!GetRepositoryItem() && !P->GetCheckAssignedValues()->Caption) P->SetCaptionSilently(Text);
    if (Text != GetCheckViewInfo()->Text) {
        GetCheckViewInfo()->Text = Text;
        // The base version is called by name, because this class's override would begin by
        // updating the caption again.
        TcxCustomEdit::PropertiesChanged(P);
    }
}

void TcxCustomCheckBox::SetName(const TComponentName& NewName) {
    TcxCustomEdit::SetName(NewName);
    UpdateCaption();
}

// The cycle is unchecked, grayed, checked, unchecked if graying is allowed, else just unchecked
// and checked. A grayed box goes to checked in both cases, so a null from the data can be left by
// one click but not reached again without AllowGrayed.
void TcxCustomCheckBox::Toggle() {
    LockChangeEvents(true);
    ScopeGuard Unlock([this] { LockChangeEvents(false); });
    {
        // The new state is set as the user's doing. The inner block restores the old mark before
        // the value is posted below, while the change events remain locked until the method ends.
        const bool Saved = GetUserAction();
        SetUserAction(true);
        ScopeGuard Restore([&] { SetUserAction(Saved); });
        switch (GetState()) {
        case cbsUnchecked:
            SetState(GetProperties()->GetAllowGrayed() ? cbsGrayed : cbsChecked);
            break;
        case cbsChecked:
            SetState(cbsUnchecked);
            break;
        case cbsGrayed:
            SetState(cbsChecked);
            break;
        }
    }
    if (GetProperties()->ImmediatePost && GetModified() && !IsDesigning() && ValidateEdit(true))
        WriteEditValue(false);
}

void TcxCustomCheckBox::ActivateByMouse(TShiftState Shift, int X, int Y, TcxCustomEditData*& AEditData) {
    TcxCustomEdit::ActivateByMouse(Shift, X, Y, AEditData);
    // A press whose button was already up again when the box opened in the
    // cell was a whole click: its release went to the cell, which had the
    // mouse then, so the box takes it here and the one click toggles it.
    if (!Shift.Contains(ssLeft) || (GetAsyncKeyState(VK_LBUTTON) & 0x8000) || !HandleAllocated()) return;
    // The point comes in the parent's client coordinates, while the message needs the box's own,
    // so it goes through screen coordinates.
    TPoint P{X, Y};
    if (GetParent()) P = ScreenToClient(GetParent()->ClientToScreen(P));
    TShiftState Up = Shift;
    Up.Exclude(ssLeft);
    // The left button is taken out of the shift state so that the layout sees no button held and
    // goes from pressed to hot, the step on which RefreshContainer toggles. The casts keep the low
    // 16 bits of each coordinate, which preserves negative ones: -3 travels as 0xFFFD.
    SendMessage(
        GetHandle(), WM_LBUTTONUP, ShiftStateToMouseKeys(Up),
        MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(P.X)), static_cast<WORD>(static_cast<SHORT>(P.Y))));
}

void TcxCustomCheckBox::InternalSetEditValue(const Variant& Value, bool AValidateEditValue) {
    const TcxCheckBoxState Before = GetState();
    TcxCustomEdit::InternalSetEditValue(Value, AValidateEditValue);
    // Events follow the state, not the value: going from null to another value that also shows as
    // grayed raises nothing here.
    if (GetState() == Before) return;
    // The view info gets the new state before the events are raised, so a handler that repaints
    // the box finds it up to date.
    GetCheckViewInfo()->CheckInfo.Check.CheckState = GetState();
    InvalidateCheck();
    Click();
    DoChange();
    UpdateStateAtCursor(false);
}

void TcxCustomCheckBox::PropertiesChanged(TObject* Sender) {
    UpdateCaption();
    TcxCustomCheckBoxViewInfo* V = GetCheckViewInfo();
    const TcxCheckBoxState S = GetState();
    // New properties can change the state while the edit value stays the same: a value of "Y" is
    // grayed under the default values and becomes checked once the checked value is "Y". The view
    // info holds the state last shown and so reveals the difference.
    if (V->CheckInfo.Check.CheckState != S) {
        V->CheckInfo.Check.CheckState = S;
        InvalidateCheck();
        Click();
        DoChange();
    }
    TcxCustomEdit::PropertiesChanged(Sender);
}

bool TcxCustomCheckBox::CanClickWhileLoading() {
    TcxCustomEditDefaultValuesProvider* D =
        GetDataBinding() ? GetDataBinding()->GetDefaultValuesProvider() : nullptr;
    // Loaded asks this before falling back to unchecked: a box bound to data gets its value from
    // there and must not be overwritten.
    return D && D->IsDataBound();
}

void TcxCustomCheckBox::InvalidateCheck() {
    // The handle is tested first because asking a control for its handle creates the window.
    if (HandleAllocated())
        ::InvalidateRect(GetHandle(), &GetCheckViewInfo()->CheckInfo.Check.CheckRect, FALSE);
}

void TcxCustomCheckBox::SetButtonState(int Value) {
    GetCheckViewInfo()->CheckInfo.Check.ButtonState = Value;
    InvalidateCheck();
}

bool TcxCustomCheckBox::RefreshContainer(TPoint P, int Button, TShiftState Shift, bool IsMouseEvent) {
    // A click is recognised by comparing the button state before and after the base class
    // recalculates it. Pressed to hot on a mouse event means a release over the box; dragging out
    // gives pressed to normal, so a release outside does not toggle.
    const int Old = GetCheckViewInfo()->CheckInfo.Check.ButtonState;
    const bool Result = TcxCustomEdit::RefreshContainer(P, Button, Shift, IsMouseEvent);
    const int New = GetCheckViewInfo()->CheckInfo.Check.ButtonState;
    if (Old != New) {
        InvalidateCheck();
        // The left button went up over the editor.
        if (IsMouseEvent && Old == cxCheckButtonPressed && New == cxCheckButtonHot) Toggle();
    }
    return Result;
}

void TcxCustomCheckBox::DoEditKeyDown(Word& Key, TShiftState Shift) {
    TcxCustomEdit::DoEditKeyDown(Key, Shift);
    // The key is tested after the base class has had it and may have used it up. The state test
    // ignores the repeated key-downs that arrive while Space is held.
    if (Key != VK_SPACE || GetCheckViewInfo()->CheckInfo.Check.ButtonState >= cxCheckButtonPressed) return;
    // The flag must be set before the state at the cursor is updated: that recalculation would
    // otherwise replace the pressed state with one judged by the mouse alone.
    FSpaceHeld = true;
    SetButtonState(cxCheckButtonPressed);
    UpdateStateAtCursor(false);
    Key = 0;
}

void TcxCustomCheckBox::DoEditKeyUp(Word& Key, TShiftState Shift) {
    TcxCustomEdit::DoEditKeyUp(Key, Shift);
    // Only a press that is still showing is completed. The flag and the button are released before
    // Toggle, so its event handlers see the key as let go.
    if (Key != VK_SPACE || GetCheckViewInfo()->CheckInfo.Check.ButtonState != cxCheckButtonPressed) return;
    FSpaceHeld = false;
    SetButtonState(cxCheckButtonNormal);
    Toggle();
}

void TcxCustomCheckBox::DoEditKeyPress(char& Key) {
    TcxCustomEdit::DoEditKeyPress(Key);
    // This serves a Space whose key-down did not reach the box, such as the one that opened the
    // editor in its cell. After a key-down of its own the button is pressed, not normal, and the
    // toggle is left to the key-up.
    if (GetIsInplace() && Key == ' ' &&
        GetCheckViewInfo()->CheckInfo.Check.ButtonState == cxCheckButtonNormal) {
        Toggle();
        Key = 0;
    }
}

void TcxCustomCheckBox::DoExit() {
    // Once the focus is gone the key-up goes to another control, so a held Space is forgotten here
    // and cannot keep the check pressed.
    FSpaceHeld = false;
    TcxCustomEdit::DoExit();
}

void TcxCustomCheckBox::CMDialogChar(TMessage& M) {
    if (IsAccel(static_cast<Word>(M.WParam), GetDefaultCaption(true)) && CanFocus()) {
        SetFocus();
        // SetFocus may fail, for instance when the control being left refuses to let go, so the
        // box toggles only if it really has the focus. The key counts as handled either way.
        if (Focused()) Toggle();
        M.Result = 1;
        return;
    }
    TcxCustomEdit::CMDialogChar(M);
}

void TcxCustomCheckBox::GetEditSizeProperties(TcxEditSizeProperties& P) {
    P.MaxLineCount = GetProperties()->GetMultiLine() ? 0 : 1;
    P.Width = GetWidth();
}

bool TcxCustomCheckBox::CanResize(int& NewWidth, int& NewHeight) {
    if (!TcxCustomEdit::CanResize(NewWidth, NewHeight)) return false;
    // With automatic size the width stays as requested and the height is replaced by the measured
    // one. During loading the streamed size is kept.
    if (!GetAutoSize() || IsLoading()) return true;
    std::unique_ptr<TcxCustomEditViewData> D(CreateViewData());
    InitializeViewData(D.get());
    TcxEditSizeProperties SP;
    GetEditSizeProperties(SP);
    TSize Size{};
    // A null value will do for measuring, since the content size depends on check, caption and
    // font, not on the value.
    D->GetEditSize(GetCanvas(), Null(), Size, SP);
    NewHeight = Size.cy;
    return true;
}

void TcxCustomCheckBox::Loaded() {
    // Settling the state after loading must not look like a user's click, so clicks and change
    // events are locked. The guard undoes the steps in reverse order.
    LockChangeEvents(true, false);
    LockClickEvent(true);
    FInLoaded = true;
    ScopeGuard Done([this] {
        FInLoaded = false;
        LockClickEvent(false);
        LockChangeEvents(false, false);
    });
    TcxCustomEdit::Loaded();
    // A streamed state is applied now that the values are known. Without one, an unbound box is
    // set to unchecked explicitly: if the form gave "N" as the unchecked value, the false stored
    // by the constructor would otherwise show as grayed.
    if (FLoadingStateAssigned)
        SetState(FLoadingState);
    else if (!CanClickWhileLoading())
        SetState(cbsUnchecked);
}

TcxCustomCheckBox::~TcxCustomCheckBox() {
    // The link must let go of the box first, or its destructor would call back into a control that
    // is already being destroyed.
    if (auto* L = dynamic_cast<TcxCheckBoxActionLink*>(GetActionLink())) L->ClientDestroyed();
}

void TcxCustomCheckBox::SetCheckedFromAction(bool Value) {
    // The change comes from the action, so no click is raised: a click could run the action again.
    LockClickEvent(true);
    LockChangeEvents(true, false);
    ScopeGuard Unlock([this] {
        LockChangeEvents(false, false);
        LockClickEvent(false);
    });
    SetChecked(Value);
}

void TcxCustomCheckBox::ActionLinkDestroyed() {
    UpdateCaption();
}

void TcxCustomCheckBox::ActionChange(TObject* Sender, bool CheckDefaults) {
    TcxCustomEdit::ActionChange(Sender, CheckDefaults);
    // A state read from the form takes precedence over the action's until loading is complete.
    if (FLoadingStateAssigned && (IsLoading() || FInLoaded)) return;
    auto* A = dynamic_cast<TCustomAction*>(Sender);
    if (!A) return;
    // When only defaults may be replaced, a box that is already checked keeps its state; an
    // unchecked one still has the default and takes over the action's.
    if (!CheckDefaults || !GetChecked()) SetCheckedFromAction(A->GetChecked());
    UpdateCaption();
}

TControlActionLinkClass TcxCustomCheckBox::GetActionLinkClass() {
    return TcxCheckBoxActionLink::ClassRef();
}

TcxCheckBoxActionLink::TcxCheckBoxActionLink(TObject* AClient) : TWinControlActionLink(AClient) {
    // During the base constructor a virtual call does not reach this class, so the assignment is
    // repeated here to fill in FCheckBox.
    TcxCheckBoxActionLink::AssignClient(AClient);
}

TcxCheckBoxActionLink::~TcxCheckBoxActionLink() {
    // The client is told after it let go of the link, so that its caption
    // no longer comes from the action.
    if (FCheckBox) {
        TcxCustomCheckBox* Client = FCheckBox;
        FCheckBox = nullptr;
        Client->ActionLinkDestroyed();
    }
}

void TcxCheckBoxActionLink::AssignClient(TObject* AClient) {
    TWinControlActionLink::AssignClient(AClient);
    FCheckBox = dynamic_cast<TcxCustomCheckBox*>(AClient);
}

bool TcxCheckBoxActionLink::IsCaptionLinked() {
    // A caption assigned in the properties breaks the link, so later changes of the action's
    // caption leave it alone.
    return FCheckBox && !FCheckBox->GetProperties()->GetCheckAssignedValues()->Caption &&
           TWinControlActionLink::IsCaptionLinked();
}

bool TcxCheckBoxActionLink::IsCheckedLinked() {
    auto* A = dynamic_cast<TCustomAction*>(FAction);
    // The check is linked only while both sides agree. An action knows just two states, so a
    // grayed box is not linked, and neither is one that was set differently from its action.
    return TWinControlActionLink::IsCheckedLinked() && FCheckBox && A && FCheckBox->GetState() != cbsGrayed &&
           FCheckBox->GetChecked() == A->GetChecked();
}

void TcxCheckBoxActionLink::SetChecked(bool Value) {
    if (IsCheckedLinked()) FCheckBox->SetCheckedFromAction(Value);
}

void TcxCheckBoxStyle::RestoreDefaults() {
    TcxEditStyle::RestoreDefaults();
    RestoreParentColorDefault(this);
}

void PublishCheckBoxControl(TPublisher& P) {
    using C = TcxCustomCheckBox;
    P.Prop("Action", &TControl::GetAction, &TControl::SetAction);
    PublishEditControl(P, epAutoSize | epFontAndHint | epClick | epDrag | epEditing | epMouseEnterLeave);
    // Checked is not written because State covers it and can express grayed as well.
    P.Prop("Checked", &C::GetChecked, &C::SetChecked).Stored(false);
    P.Prop("ParentBackground", &C::GetParentBackground, &C::SetParentBackground).Default(true);
    P.Prop("Properties", &C::GetCheckBoxProperties, &C::SetCheckBoxProperties);
    P.Prop("State", &C::GetState, &C::SetState).Stored(&C::IsStateStored);
}

void TcxCheckBox::Published(TPublisher& P) {
    PublishCheckBoxControl(P);
}

// --- drawn without an editor ----------------------------------------------------------

TClass TcxCustomCheckBoxProperties::GetViewInfoClass() {
    return TcxCustomCheckBoxViewInfo::ClassRef();
}

TcxCustomEditViewData* TcxCustomCheckBoxProperties::CreateEditViewData(TcxCustomEditStyle* AStyle,
                                                                       bool AIsInplace) {
    return new TcxCustomCheckBoxViewData(this, AStyle, AIsInplace);
}

TcxCustomEditStyle* TcxCustomCheckBoxProperties::CreateStyle(TPersistent* AOwner, bool ADirectAccess) {
    return new TcxCheckBoxStyle(AOwner, ADirectAccess);
}

// The layout reads the state from EditValue.
void TcxCustomCheckBoxViewData::EditValueToDrawValue(TcxCanvas*, const Variant& AEditValue,
                                                     TcxCustomEditViewInfo*) {
    EditValue = AEditValue;
}

TcxRegion* TcxCustomCheckBoxViewInfo::GetRepaintRegion(TcxContainerViewInfo* OldViewInfo) {
    TcxRegion* R = TcxCustomTextEditViewInfo::GetRepaintRegion(OldViewInfo);
    auto* Old = dynamic_cast<TcxCustomCheckBoxViewInfo*>(OldViewInfo);
    const TcxCheckBoxDrawInfo& New = CheckInfo.Check;
    // If button, state and position of the check are unchanged, the base class's region is enough.
    // Otherwise the check's new rectangle is added, and the old one too, so that a check that
    // moved is wiped from its former place.
    if (Old && Old->CheckInfo.Check.ButtonState == New.ButtonState &&
        Old->CheckInfo.Check.CheckState == New.CheckState && Old->CheckInfo.Check.CheckRect == New.CheckRect)
        return R;
    R->Combine(TcxRegion::CreateFromRect(New.CheckRect), rcmUnion);
    if (Old) R->Combine(TcxRegion::CreateFromRect(Old->CheckInfo.Check.CheckRect), rcmUnion);
    return R;
}
