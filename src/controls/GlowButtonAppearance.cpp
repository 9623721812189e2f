/*
 * Gives a glow button's appearance object its starting look, its published properties and its
 * change reporting. The constructor picks a few base colours and derives the down, checked and
 * disabled ones through AdjustColor. Colours and gradient kinds sit in two arrays, each with one
 * indexed setter that stores a value and reports it; the published properties, the named setters
 * and Assign all go through these. The path ends in Changed, which calls the owner's handler when
 * one is set.
 */
#include "controls/GlowButtonAppearance.h"

#include "platform/rtl/TypInfo.h"

// The order of the steps matters: the down colours are computed from hot colours read back out of
// FColors, and the checked ones are read back from the down ones. No handler can be attached yet,
// so the setters' notifications reach nobody.
TGlowButtonAppearance::TGlowButtonAppearance() {
    SetBorderColor(clSilver);
    SetBorderColorHot(clBlue);
    SetBorderColorDown(clNavy);
    SetBorderColorChecked(clBlue);
    SetBorderColorDisabled(clGray);
    SetColor(clWhite);
    SetColorTo(clWhite);
    SetColorMirror(clSilver);
    SetColorMirrorTo(clWhite);
    // A colour holds blue in its high byte, then green, then red in the low one: 0xF5F0E1 is red
    // 225, green 240, blue 245, a pale blue.
    SetColorHot(0xF5F0E1);
    SetColorHotTo(0xF9D2B2);
    SetColorMirrorHot(0xF5C8AD);
    SetColorMirrorHotTo(0xFFF8F4);
    // Down and checked: the hot colours darkened on red and green.
    SetColorDown(AdjustColor(GetColorHot(), -10, -10, 0));
    // For 0xF9D2B2, red 178 becomes 160, green 210 becomes 189 and blue stays 249, which gives
    // 0xF9BDA0.
    SetColorDownTo(AdjustColor(GetColorHotTo(), -10, -10, 0));
    SetColorMirrorDown(AdjustColor(GetColorMirrorHot(), -10, -10, 0));
    SetColorMirrorDownTo(AdjustColor(GetColorMirrorHotTo(), -10, -10, 0));
    // These are copies of the values, not links: changing a down colour later leaves the checked
    // colour as it was.
    SetColorChecked(GetColorDown());
    SetColorCheckedTo(GetColorDownTo());
    SetColorMirrorChecked(GetColorMirrorDown());
    SetColorMirrorCheckedTo(GetColorMirrorDownTo());
    // Disabled: white and silver dimmed.
    SetColorDisabled(AdjustColor(clWhite, -5, -5, -5));
    // Each channel of white goes from 255 to 242.25, rounded to 242, so the result is 0xF2F2F2.
    SetColorDisabledTo(AdjustColor(clWhite, -5, -5, -5));
    SetColorMirrorDisabledTo(AdjustColor(clWhite, -5, -5, -5));
    // Silver's 192 becomes 182.4, rounded to 182, so the lower half starts at 0xB6B6B6 and runs to
    // the dimmed white.
    SetColorMirrorDisabled(AdjustColor(clSilver, -5, -5, -5));
    // Between them the two loops give all ten gradient kinds a value. The values must agree with
    // the defaults declared in Published.
    for (Integer I : {ggGradient, ggGradientMirror, ggGradientMirrorChecked})
        SetGradientValue(I, ggVertical);
    for (Integer I : {ggGradientHot, ggGradientMirrorHot, ggGradientDown, ggGradientMirrorDown,
                      ggGradientChecked, ggGradientDisabled, ggGradientMirrorDisabled})
        SetGradientValue(I, ggRadial);
    // Set directly in the field, since there is nobody to notify; the value matches the default
    // declared for SystemFont.
    FSystemFont = true;
}

// Each colour or gradient entry ties a property name to an array index, which is handed to the
// accessor pair shared by the whole array. A declared default must equal what the constructor
// sets: a property at its default is left out of the stream, so on loading it keeps whatever the
// constructor gave it. Change both together.
void TGlowButtonAppearance::Published(TPublisher& P) {
    P.Prop("BorderColor", gcBorderColor, &TGlowButtonAppearance::GetColorValue,
           &TGlowButtonAppearance::SetColorValue)
        .Type(ColorTypeInfo())
        .Default(0xC0C0C0);
    // With red in the low byte, 0xFF0000 is pure blue, the constructor's clBlue; 0x800000 below is
    // likewise clNavy.
    P.Prop("BorderColorHot", gcBorderColorHot, &TGlowButtonAppearance::GetColorValue,
           &TGlowButtonAppearance::SetColorValue)
        .Type(ColorTypeInfo())
        .Default(0xFF0000);
    P.Prop("BorderColorDown", gcBorderColorDown, &TGlowButtonAppearance::GetColorValue,
           &TGlowButtonAppearance::SetColorValue)
        .Type(ColorTypeInfo())
        .Default(0x800000);
    P.Prop("Color", gcColor, &TGlowButtonAppearance::GetColorValue, &TGlowButtonAppearance::SetColorValue)
        .Type(ColorTypeInfo())
        .Default(0xFFFFFF);
    P.Prop("ColorTo", gcColorTo, &TGlowButtonAppearance::GetColorValue, &TGlowButtonAppearance::SetColorValue)
        .Type(ColorTypeInfo())
        .Default(0xFFFFFF);
    // No default is declared for this colour, so it is streamed even when it still has the value
    // the constructor derived.
    P.Prop("ColorDown", gcColorDown, &TGlowButtonAppearance::GetColorValue,
           &TGlowButtonAppearance::SetColorValue)
        .Type(ColorTypeInfo());
    P.Prop("ColorDownTo", gcColorDownTo, &TGlowButtonAppearance::GetColorValue,
           &TGlowButtonAppearance::SetColorValue)
        .Type(ColorTypeInfo());
    P.Prop("ColorHot", gcColorHot, &TGlowButtonAppearance::GetColorValue,
           &TGlowButtonAppearance::SetColorValue)
        .Type(ColorTypeInfo());
    P.Prop("ColorHotTo", gcColorHotTo, &TGlowButtonAppearance::GetColorValue,
           &TGlowButtonAppearance::SetColorValue)
        .Type(ColorTypeInfo());
    P.Prop("ColorCheckedTo", gcColorCheckedTo, &TGlowButtonAppearance::GetColorValue,
           &TGlowButtonAppearance::SetColorValue)
        .Type(ColorTypeInfo());
    P.Prop("BorderColorDisabled", gcBorderColorDisabled, &TGlowButtonAppearance::GetColorValue,
           &TGlowButtonAppearance::SetColorValue)
        .Type(ColorTypeInfo())
        .Default(0x808080);
    P.Prop("BorderColorChecked", gcBorderColorChecked, &TGlowButtonAppearance::GetColorValue,
           &TGlowButtonAppearance::SetColorValue)
        .Type(ColorTypeInfo())
        .Default(0xFF0000);
    P.Prop("ColorDisabled", gcColorDisabled, &TGlowButtonAppearance::GetColorValue,
           &TGlowButtonAppearance::SetColorValue)
        .Type(ColorTypeInfo());
    P.Prop("ColorDisabledTo", gcColorDisabledTo, &TGlowButtonAppearance::GetColorValue,
           &TGlowButtonAppearance::SetColorValue)
        .Type(ColorTypeInfo());
    P.Prop("ColorChecked", gcColorChecked, &TGlowButtonAppearance::GetColorValue,
           &TGlowButtonAppearance::SetColorValue)
        .Type(ColorTypeInfo());
    P.Prop("ColorMirror", gcColorMirror, &TGlowButtonAppearance::GetColorValue,
           &TGlowButtonAppearance::SetColorValue)
        .Type(ColorTypeInfo())
        .Default(0xC0C0C0);
    P.Prop("ColorMirrorTo", gcColorMirrorTo, &TGlowButtonAppearance::GetColorValue,
           &TGlowButtonAppearance::SetColorValue)
        .Type(ColorTypeInfo())
        .Default(0xFFFFFF);
    P.Prop("ColorMirrorHot", gcColorMirrorHot, &TGlowButtonAppearance::GetColorValue,
           &TGlowButtonAppearance::SetColorValue)
        .Type(ColorTypeInfo());
    P.Prop("ColorMirrorHotTo", gcColorMirrorHotTo, &TGlowButtonAppearance::GetColorValue,
           &TGlowButtonAppearance::SetColorValue)
        .Type(ColorTypeInfo());
    P.Prop("ColorMirrorDown", gcColorMirrorDown, &TGlowButtonAppearance::GetColorValue,
           &TGlowButtonAppearance::SetColorValue)
        .Type(ColorTypeInfo());
    P.Prop("ColorMirrorDownTo", gcColorMirrorDownTo, &TGlowButtonAppearance::GetColorValue,
           &TGlowButtonAppearance::SetColorValue)
        .Type(ColorTypeInfo());
    // The gradient entries index FGradients, not FColors, so they need a gg index; a gc index
    // would compile as well but address another slot.
    P.Prop("GradientDown", ggGradientDown, &TGlowButtonAppearance::GetGradientValue,
           &TGlowButtonAppearance::SetGradientValue)
        .Default(ggRadial);
    P.Prop("GradientMirror", ggGradientMirror, &TGlowButtonAppearance::GetGradientValue,
           &TGlowButtonAppearance::SetGradientValue)
        .Default(ggVertical);
    P.Prop("GradientMirrorHot", ggGradientMirrorHot, &TGlowButtonAppearance::GetGradientValue,
           &TGlowButtonAppearance::SetGradientValue)
        .Default(ggRadial);
    P.Prop("Gradient", ggGradient, &TGlowButtonAppearance::GetGradientValue,
           &TGlowButtonAppearance::SetGradientValue)
        .Default(ggVertical);
    P.Prop("GradientMirrorDown", ggGradientMirrorDown, &TGlowButtonAppearance::GetGradientValue,
           &TGlowButtonAppearance::SetGradientValue)
        .Default(ggRadial);
    P.Prop("GradientHot", ggGradientHot, &TGlowButtonAppearance::GetGradientValue,
           &TGlowButtonAppearance::SetGradientValue)
        .Default(ggRadial);
    P.Prop("ColorMirrorDisabledTo", gcColorMirrorDisabledTo, &TGlowButtonAppearance::GetColorValue,
           &TGlowButtonAppearance::SetColorValue)
        .Type(ColorTypeInfo());
    P.Prop("ColorMirrorDisabled", gcColorMirrorDisabled, &TGlowButtonAppearance::GetColorValue,
           &TGlowButtonAppearance::SetColorValue)
        .Type(ColorTypeInfo());
    P.Prop("ColorMirrorCheckedTo", gcColorMirrorCheckedTo, &TGlowButtonAppearance::GetColorValue,
           &TGlowButtonAppearance::SetColorValue)
        .Type(ColorTypeInfo());
    P.Prop("ColorMirrorChecked", gcColorMirrorChecked, &TGlowButtonAppearance::GetColorValue,
           &TGlowButtonAppearance::SetColorValue)
        .Type(ColorTypeInfo());
    P.Prop("GradientChecked", ggGradientChecked, &TGlowButtonAppearance::GetGradientValue,
           &TGlowButtonAppearance::SetGradientValue)
        .Default(ggRadial);
    P.Prop("GradientDisabled", ggGradientDisabled, &TGlowButtonAppearance::GetGradientValue,
           &TGlowButtonAppearance::SetGradientValue)
        .Default(ggRadial);
    // The checked look mixes its kinds: the mirror half is vertical while the upper half is
    // radial, as in the constructor's loops.
    P.Prop("GradientMirrorChecked", ggGradientMirrorChecked, &TGlowButtonAppearance::GetGradientValue,
           &TGlowButtonAppearance::SetGradientValue)
        .Default(ggVertical);
    P.Prop("GradientMirrorDisabled", ggGradientMirrorDisabled, &TGlowButtonAppearance::GetGradientValue,
           &TGlowButtonAppearance::SetGradientValue)
        .Default(ggRadial);
    P.Prop("SystemFont", &TGlowButtonAppearance::GetSystemFont, &TGlowButtonAppearance::SetSystemFont)
        .Default(true);
}

// The handler is optional, and it receives this appearance as the sender.
void TGlowButtonAppearance::Changed() {
    if (FOnChange) FOnChange(this);
}

// Index must be one of the gc values below gcCount; it is not checked. Setting the value already
// held is silent. Values are compared as stored, so a system colour and the RGB value it currently
// stands for count as different.
void TGlowButtonAppearance::SetColorValue(Integer Index, TColor Value) {
    if (FColors[Index] == Value) return;
    // The value is stored before the notification, so a handler that reads the colour back gets
    // the new one.
    FColors[Index] = Value;
    Changed();
}

// Works as SetColorValue does, on the gradient array, with Index below ggCount.
void TGlowButtonAppearance::SetGradientValue(Integer Index, TGDIPGradient Value) {
    if (FGradients[Index] == Value) return;
    FGradients[Index] = Value;
    Changed();
}

// The same compare, store and notify order as the indexed setters, for the one setting kept
// outside the arrays.
void TGlowButtonAppearance::SetSystemFont(bool Value) {
    if (FSystemFont == Value) return;
    FSystemFont = Value;
    Changed();
}

// Copies the 25 colours, the ten gradient kinds and SystemFont, but not the change handler, so the
// target keeps reporting to its own owner. The handler can run up to 36 times, and until the last
// call it may see a mix of old and new settings. A newly added setting needs a line here too.
void TGlowButtonAppearance::Assign(TPersistent* Source) {
    // The cast also accepts descendants, and it yields null for a null Source, which then takes
    // the base class's path.
    auto* S = dynamic_cast<TGlowButtonAppearance*>(Source);
    if (!S) {
        TPersistent::Assign(Source);
        return;
    }
    // Assigning an object to itself passes through here harmlessly: each setter finds its value
    // unchanged and stays silent.
    SetColor(S->GetColor());
    SetColorTo(S->GetColorTo());
    SetColorMirror(S->GetColorMirror());
    SetColorMirrorTo(S->GetColorMirrorTo());
    SetColorHot(S->GetColorHot());
    SetColorHotTo(S->GetColorHotTo());
    SetColorMirrorHot(S->GetColorMirrorHot());
    SetColorMirrorHotTo(S->GetColorMirrorHotTo());
    SetColorDown(S->GetColorDown());
    SetColorDownTo(S->GetColorDownTo());
    SetColorMirrorDown(S->GetColorMirrorDown());
    SetColorMirrorDownTo(S->GetColorMirrorDownTo());
    SetColorChecked(S->GetColorChecked());
    SetColorCheckedTo(S->GetColorCheckedTo());
    SetColorMirrorChecked(S->GetColorMirrorChecked());
    SetColorMirrorCheckedTo(S->GetColorMirrorCheckedTo());
    SetColorDisabled(S->GetColorDisabled());
    SetColorDisabledTo(S->GetColorDisabledTo());
    SetColorMirrorDisabled(S->GetColorMirrorDisabled());
    SetColorMirrorDisabledTo(S->GetColorMirrorDisabledTo());
    SetBorderColor(S->GetBorderColor());
    SetBorderColorHot(S->GetBorderColorHot());
    SetBorderColorDown(S->GetBorderColorDown());
    SetBorderColorChecked(S->GetBorderColorChecked());
    SetBorderColorDisabled(S->GetBorderColorDisabled());
    SetGradient(S->GetGradient());
    SetGradientMirror(S->GetGradientMirror());
    SetGradientHot(S->GetGradientHot());
    SetGradientMirrorHot(S->GetGradientMirrorHot());
    SetGradientDown(S->GetGradientDown());
    SetGradientMirrorDown(S->GetGradientMirrorDown());
    SetGradientChecked(S->GetGradientChecked());
    SetGradientMirrorChecked(S->GetGradientMirrorChecked());
    SetGradientDisabled(S->GetGradientDisabled());
    SetGradientMirrorDisabled(S->GetGradientMirrorDisabled());
    SetSystemFont(S->GetSystemFont());
}
