/*
 * Stores, copies and publishes the pager's look settings, and gives a list that throws on a bad
 * index. A setter writes its field and calls Changed, which runs the OnChange handler if one is
 * set; outside TGradientBackground and the plain colour slots of TCustomTabAppearance, a value
 * equal to the stored one is dropped first. Changes inside the two owned objects, the font and the
 * row background, climb to the appearance through handlers its constructors install: the font ends
 * in OnFontChange, the background in OnChange. The Assign methods differ in whether and how often
 * they notify, so check the one concerned before relying on OnChange.
 */
#include "controls/pager/AdvOfficePagerAppearance.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TypInfo.h"

// --- TDbgList

Pointer TDbgList::GetItemsEx(Integer Index) const {
    // Valid indices run from 0 to GetCount() - 1: with three items 0, 1 and 2 pass, while -1 and 3
    // throw. An empty list rejects every index.
    if (Index < 0 || Index >= GetCount()) throw Exception("Index out of bounds in list read access");
    return Get(Index);
}

void TDbgList::SetItemsEx(Integer Index, Pointer Value) {
    // An index equal to GetCount() throws too, so this replaces an existing entry and cannot
    // append one.
    if (Index < 0 || Index >= GetCount()) throw Exception("Index out of bounds in list write access");
    Put(Index, Value);
}

// --- TPagerTabSettings

void TPagerTabSettings::Published(TPublisher& P) {
    using S = TPagerTabSettings;
    // The defaults given here repeat the member initialisers in the header, for example 26 for
    // Height in both places. Change the two together, or a new object will no longer hold its
    // published default.
    P.Prop("Alignment", &S::GetAlignment, &S::SetAlignment).Default(taLeftJustify);
    P.Prop("LeftMargin", &S::GetLeftMargin, &S::SetLeftMargin).Default(4);
    P.Prop("RightMargin", &S::GetRightMargin, &S::SetRightMargin).Default(4);
    P.Prop("StartMargin", &S::GetStartMargin, &S::SetStartMargin).Default(4);
    P.Prop("EndMargin", &S::GetEndMargin, &S::SetEndMargin).Default(0);
    P.Prop("Height", &S::GetHeight, &S::SetHeight).Default(26);
    P.Prop("Spacing", &S::GetSpacing, &S::SetSpacing).Default(4);
    P.Prop("Width", &S::GetWidth, &S::SetWidth).Default(0);
    P.Prop("WordWrap", &S::GetWordWrap, &S::SetWordWrap).Default(false);
    P.Prop("ImagePosition", &S::GetImagePosition, &S::SetImagePosition).Default(ipLeft);
    P.Prop("Shape", &S::GetShape, &S::SetShape).Default(tsRectangle);
    P.Prop("Rounding", &S::GetRounding, &S::SetRounding).Default(1);
    P.Prop("Glass", &S::GetGlass, &S::SetGlass).Default(false);
}

// Copies through the setters, so OnChange runs once for each setting that differs and not at all
// when both objects are equal. A handler can therefore see a half-copied object: when Height
// differs, it runs while Spacing and Width still hold their old values.
void TPagerTabSettings::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TPagerTabSettings*>(Source);
    if (!S) {
        // A source of another type, or null, fails the cast and is handed to the base class.
        TPersistent::Assign(Source);
        return;
    }
    SetAlignment(S->FAlignment);
    SetLeftMargin(S->FLeftMargin);
    SetRightMargin(S->FRightMargin);
    SetStartMargin(S->FStartMargin);
    SetEndMargin(S->FEndMargin);
    SetHeight(S->FHeight);
    SetSpacing(S->FSpacing);
    SetWidth(S->FWidth);
    SetWordWrap(S->FWordWrap);
    SetImagePosition(S->FImagePosition);
    SetShape(S->FShape);
    SetRounding(S->FRounding);
    SetGlass(S->FGlass);
}

void TPagerTabSettings::Changed() {
    if (FOnChange) FOnChange(this);
}

// Shared by the margin, height, spacing, width and rounding setters, which pass their own field by
// reference. The early return keeps OnChange silent when the value stays the same.
void TPagerTabSettings::SetInt(Integer& Field, Integer Value) {
    if (Field == Value) return;
    Field = Value;
    Changed();
}

void TPagerTabSettings::SetAlignment(TAlignment Value) {
    if (FAlignment == Value) return;
    FAlignment = Value;
    Changed();
}

void TPagerTabSettings::SetWordWrap(bool Value) {
    if (FWordWrap == Value) return;
    FWordWrap = Value;
    Changed();
}

void TPagerTabSettings::SetImagePosition(TImagePosition Value) {
    if (FImagePosition == Value) return;
    FImagePosition = Value;
    Changed();
}

void TPagerTabSettings::SetShape(TAdvTabShape Value) {
    if (FShape == Value) return;
    FShape = Value;
    Changed();
}

void TPagerTabSettings::SetGlass(bool Value) {
    if (FGlass == Value) return;
    FGlass = Value;
    Changed();
}

// --- TGradientBackground

void TGradientBackground::Published(TPublisher& P) {
    using B = TGradientBackground;
    // ColorTo and Steps, like the other defaults here, must stay equal to the initialisers in the
    // class declaration.
    P.Prop("Color", &B::GetColor, &B::SetColor).Type(ColorTypeInfo()).Default(clWhite);
    P.Prop("ColorTo", &B::GetColorTo, &B::SetColorTo).Type(ColorTypeInfo()).Default(clBtnFace);
    P.Prop("Direction", &B::GetDirection, &B::SetDirection).Default(gdHorizontal);
    P.Prop("Steps", &B::GetSteps, &B::SetSteps).Default(64);
    // The handler itself is published as well. In a background owned by a TTabAppearance it is
    // already taken by the link to that owner.
    P.Prop("OnChange", &B::GetOnChange, &B::SetOnChange);
}

// Writes the fields directly instead of using the setters, which would notify four times. A caller
// that needs OnChange after a copy has to raise it itself.
void TGradientBackground::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TGradientBackground*>(Source);
    if (!S) return;
    FColor = S->FColor;
    FColorTo = S->FColorTo;
    FDirection = S->FDirection;
    FSteps = S->FSteps;
}

void TGradientBackground::Changed() {
    if (FOnChange) FOnChange(this);
}

// There is no comparison with the old value, so writing the same colour twice runs OnChange twice.
// The other three setters of this class work alike.
void TGradientBackground::SetColor(TColor Value) {
    FColor = Value;
    Changed();
}

void TGradientBackground::SetColorTo(TColor Value) {
    FColorTo = Value;
    Changed();
}

void TGradientBackground::SetDirection(TGradientDirection Value) {
    FDirection = Value;
    Changed();
}

void TGradientBackground::SetSteps(Integer Value) {
    FSteps = Value;
    Changed();
}

// --- TVistaBackground

void TVistaBackground::Published(TPublisher& P) {
    using B = TVistaBackground;
    // Border, colour, gradient and step defaults repeat the member initialisers in the header;
    // keep the pairs equal.
    P.Prop("BorderColor", &B::GetBorderColor, &B::SetBorderColor).Type(ColorTypeInfo()).Default(0x808080);
    P.Prop("Color", &B::GetColor, &B::SetColor).Type(ColorTypeInfo()).Default(clWhite);
    P.Prop("ColorTo", &B::GetColorTo, &B::SetColorTo).Type(ColorTypeInfo()).Default(clWhite);
    P.Prop("ColorMirror", &B::GetColorMirror, &B::SetColorMirror).Type(ColorTypeInfo()).Default(0xC0C0C0);
    P.Prop("ColorMirrorTo", &B::GetColorMirrorTo, &B::SetColorMirrorTo)
        .Type(ColorTypeInfo())
        .Default(clWhite);
    P.Prop("Gradient", &B::GetGradient, &B::SetGradient).Default(ggVertical);
    P.Prop("GradientMirror", &B::GetGradientMirror, &B::SetGradientMirror).Default(ggVertical);
    P.Prop("Steps", &B::GetSteps, &B::SetSteps).Default(64);
    P.Prop("OnChange", &B::GetOnChange, &B::SetOnChange);
}

// Steps and colours are copied without notifying, and only the two gradients go through their
// setters. OnChange therefore runs at most twice: a copy that differs just in colours stays
// silent, and one that differs in both gradients notifies two times.
void TVistaBackground::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TVistaBackground*>(Source);
    if (!S) {
        TPersistent::Assign(Source);
        return;
    }
    FSteps = S->FSteps;
    FBorderColor = S->FBorderColor;
    FColor = S->FColor;
    FColorTo = S->FColorTo;
    FColorMirror = S->FColorMirror;
    FColorMirrorTo = S->FColorMirrorTo;
    // Comes after the plain copies, so a handler run from here already reads the new colours and
    // steps. The mirror gradient is still the old one at that moment.
    SetGradient(S->FGradient);
    SetGradientMirror(S->FGradientMirror);
}

void TVistaBackground::Changed() {
    if (FOnChange) FOnChange(this);
}

// Common body of the five colour setters, which hand in their own field by reference.
void TVistaBackground::SetCol(TColor& Field, TColor Value) {
    if (Field == Value) return;
    Field = Value;
    Changed();
}

void TVistaBackground::SetGradient(TGDIPGradient Value) {
    if (FGradient == Value) return;
    FGradient = Value;
    Changed();
}

void TVistaBackground::SetGradientMirror(TGDIPGradient Value) {
    if (FGradientMirror == Value) return;
    FGradientMirror = Value;
    Changed();
}

void TVistaBackground::SetSteps(Integer Value) {
    if (FSteps == Value) return;
    FSteps = Value;
    Changed();
}

// --- TCustomTabAppearance

namespace {
// One row per colour slot: the published property name and the colour a new appearance starts
// with. Both the constructor and Published read this table, so the two cannot drift apart.
struct TTabColorInfo {
    const char* Name;
    TColor Default;
};
// In slot order.
const TTabColorInfo TabColors[tcCount] = {
    {"Color", clBtnFace},
    {"ColorTo", clWhite},
    {"ColorMirror", clWhite},
    {"ColorMirrorTo", clWhite},
    {"ColorHot", 0x00FFFF},
    {"ColorHotTo", clNone},
    {"ColorMirrorHot", clNone},
    {"ColorMirrorHotTo", clNone},
    {"ColorSelected", clWhite},
    {"ColorSelectedTo", clBtnFace},
    {"ColorMirrorSelected", clWhite},
    {"ColorMirrorSelectedTo", clWhite},
    {"ColorDisabled", clNone},
    {"ColorDisabledTo", clNone},
    {"ColorMirrorDisabled", clNone},
    {"ColorMirrorDisabledTo", clNone},
    {"BorderColor", clBtnFace},
    {"BorderColorSelected", clBtnFace},
    {"BorderColorDisabled", clNone},
    {"BorderColorSelectedHot", clNone},
    {"BorderColorDown", clNone},
    {"TextColor", 0xFF0000},
    {"TextColorHot", 0xFF0000},
    {"TextColorSelected", 0xFF0000},
    {"TextColorDisabled", clWhite},
    {"BorderColorHot", 0xFF0000},
    {"ShadowColor", 0xE8C7AE},
    {"HighLightColor", 0xFFFABF},
    {"HighLightColorHot", 0xFDF4ED},
    {"HighLightColorSelected", 0x63CCF8},
    {"HighLightColorSelectedHot", 0xBDFFFF},
    {"HighLightColorDown", 0xFFFBD0},
};
// Indexed by TTabGradient, so the names must keep the order of that enum.
const char* const TabGradients[tgCount] = {
    "Gradient",         "GradientMirror",         "GradientHot",      "GradientMirrorHot",
    "GradientSelected", "GradientMirrorSelected", "GradientDisabled", "GradientMirrorDisabled"};

} // namespace

// Fills the colours from the table, sets the gradients to vertical and creates the font this
// object owns.
TCustomTabAppearance::TCustomTabAppearance() {
    for (Integer I = 0; I < tcCount; ++I)
        FColors[I] = TabColors[I].Default;
    for (auto& G : FGradients)
        G = ggVertical;
    FFont = new TFont();
    FFont->SetName("Tahoma");
    FFont->SetSize(8);
    // Connected last, so setting the default name and size does not pass through FontChanged.
    FFont->SetOnChange(TNotifyEvent(this, &TCustomTabAppearance::FontChanged));
}

TCustomTabAppearance::~TCustomTabAppearance() {
    delete FFont;
}

// Registers the colours and gradients in loops, passing the slot number along with one shared
// getter and setter pair. For I = 4 the name is "ColorHot" and the accessors receive index 4,
// which is tcColorHot.
void TCustomTabAppearance::Published(TPublisher& P) {
    using A = TCustomTabAppearance;
    for (Integer I = 0; I < tcCount; ++I)
        P.Prop(TabColors[I].Name, I, &A::GetColorValue, &A::SetColorValue)
            .Type(ColorTypeInfo())
            .Default(TabColors[I].Default);
    for (Integer I = 0; I < tgCount; ++I)
        P.Prop(TabGradients[I], I, &A::GetGradientValue, &A::SetGradientValue).Default(ggVertical);
    P.Prop("Font", &TCustomTabAppearance::GetFont, &TCustomTabAppearance::SetFont);
}

// Copies another appearance and keeps this object's own font object, which takes over the contents
// of the source's font. OnChange runs at most twice, once for each of the two text colours that
// differs; other colours and the gradients do not trigger it.
void TCustomTabAppearance::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TCustomTabAppearance*>(Source);
    if (!S) {
        TPersistent::Assign(Source);
        return;
    }
    // Everything directly but the normal and hot text colours, which notify.
    for (Integer I = 0; I < tcCount; ++I)
        if (I != tcTextColor && I != tcTextColorHot) FColors[I] = S->FColors[I];
    for (Integer I = 0; I < tgCount; ++I)
        FGradients[I] = S->FGradients[I];
    FFont->Assign(S->FFont);
    // The text colours come last, so a handler started here finds the remaining colours, the
    // gradients and the font already copied.
    SetTextColor(S->GetTextColor());
    SetTextColorHot(S->GetTextColorHot());
}

void TCustomTabAppearance::Changed() {
    if (FOnChange) FOnChange(this);
}

// Forwards to OnFontChange and not to Changed, so an owner that listens only to OnChange does not
// hear of font edits.
void TCustomTabAppearance::FontChanged(TObject*) {
    if (FOnFontChange) FOnFontChange(this);
}

// An index outside 0..31 is ignored. Slot 24, tcTextColorDisabled, is compared and notifies when
// it changes, while slot 25, tcBorderColorHot, is stored at once without either step.
void TCustomTabAppearance::SetColorValue(Integer Index, TColor Value) {
    if (Index < 0 || Index >= tcCount) return;
    if (Index >= tcFirstPlain) {
        FColors[Index] = Value;
        return;
    }
    if (FColors[Index] == Value) return;
    FColors[Index] = Value;
    Changed();
}

void TCustomTabAppearance::SetGradientValue(Integer Index, TGDIPGradient Value) {
    // The range tests must stay in front of the comparison: short-circuit evaluation then keeps a
    // bad index from reading past FGradients.
    if (Index < 0 || Index >= tgCount || FGradients[Index] == Value) return;
    FGradients[Index] = Value;
    Changed();
}

// --- TTabAppearance

TTabAppearance::TTabAppearance() {
    // Created here and owned by this object. The handler ties background edits to this appearance,
    // so BackGround->SetSteps runs BackGroundChanged and then this object's OnChange.
    FBackGround = new TGradientBackground();
    FBackGround->SetOnChange(TNotifyEvent(this, &TTabAppearance::BackGroundChanged));
}

TTabAppearance::~TTabAppearance() {
    delete FBackGround;
}

// Adds only the background; the colours, gradients and font are registered by the base class's own
// Published.
void TTabAppearance::Published(TPublisher& P) {
    P.Prop("BackGround", &TTabAppearance::GetBackGround, &TTabAppearance::SetBackGround);
}

// The base call copies the shared part and also deals with a source of a foreign type. The
// background is copied only when the source is a TTabAppearance too; from a plain
// TCustomTabAppearance it stays as it was.
void TTabAppearance::Assign(TPersistent* Source) {
    TCustomTabAppearance::Assign(Source);
    if (auto* S = dynamic_cast<TTabAppearance*>(Source)) FBackGround->Assign(S->FBackGround);
}

void TTabAppearance::BackGroundChanged(TObject*) {
    Changed();
}

// --- TTabProgress

void TTabProgress::Published(TPublisher& P) {
    using T = TTabProgress;
    // The defaults match the member initialisers in the header, such as Position 50 within 0 to
    // 100, and have to be changed together with them.
    P.Prop("Color", &T::GetColor, &T::SetColor).Type(ColorTypeInfo()).Default(clWhite);
    P.Prop("ColorTo", &T::GetColorTo, &T::SetColorTo).Type(ColorTypeInfo()).Default(0xC0C0C0);
    P.Prop("CompleteColor", &T::GetCompleteColor, &T::SetCompleteColor)
        .Type(ColorTypeInfo())
        .Default(clWhite);
    P.Prop("CompleteColorTo", &T::GetCompleteColorTo, &T::SetCompleteColorTo)
        .Type(ColorTypeInfo())
        .Default(0x0000FF);
    P.Prop("Min", &T::GetMin, &T::SetMin).Default(0);
    P.Prop("Max", &T::GetMax, &T::SetMax).Default(100);
    P.Prop("Position", &T::GetPosition, &T::SetPosition).Default(50);
    P.Prop("Visible", &T::GetVisible, &T::SetVisible).Default(false);
}

// Copies the fields directly and notifies once at the end, even when nothing differed. The handler
// therefore sees a complete copy, unlike with the setters, which would notify field by field.
void TTabProgress::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TTabProgress*>(Source);
    if (!S) {
        TPersistent::Assign(Source);
        return;
    }
    FColor = S->FColor;
    FColorTo = S->FColorTo;
    FCompleteColor = S->FCompleteColor;
    FCompleteColorTo = S->FCompleteColorTo;
    FMin = S->FMin;
    FMax = S->FMax;
    FPosition = S->FPosition;
    FVisible = S->FVisible;
    Changed();
}

void TTabProgress::Changed() {
    if (FOnChange) FOnChange(this);
}

void TTabProgress::SetCol(TColor& Field, TColor Value) {
    if (Field == Value) return;
    Field = Value;
    Changed();
}

// Min, Max and Position share this body. It touches only the field passed in, so changing Max
// leaves Position as it is.
void TTabProgress::SetInt(Integer& Field, Integer Value) {
    if (Field == Value) return;
    Field = Value;
    Changed();
}

void TTabProgress::SetVisible(bool Value) {
    if (FVisible == Value) return;
    FVisible = Value;
    Changed();
}
