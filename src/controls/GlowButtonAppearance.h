// The colour set of a glow button: for each of the looks normal, hot, down,
// checked and disabled an upper gradient (Color to ColorTo), a lower mirror
// gradient (ColorMirror to ColorMirrorTo), their gradient kinds and a border
// colour. Every change fires the change notification its owner sets. Only
// the hot, down, checked and disabled colours are always streamed; the
// others, the gradients and SystemFont are left out at their defaults.
#pragma once

#include "controls/GlowButtonDrawing.h"

// The colours, in the order they are kept.
enum TGlowColor {
    // The first enumerator is 0, so each one serves directly as an index into FColors. Published
    // registers the colours in this same order.
    gcBorderColor,
    gcBorderColorHot,
    gcBorderColorDown,
    gcColor,
    gcColorTo,
    gcColorDown,
    gcColorDownTo,
    gcColorHot,
    gcColorHotTo,
    // The checked end colour stands apart from its start colour, gcColorChecked, further down, so
    // an end colour cannot be found by adding one to the index of its start colour.
    gcColorCheckedTo,
    gcBorderColorDisabled,
    gcBorderColorChecked,
    gcColorDisabled,
    gcColorDisabledTo,
    gcColorChecked,
    gcColorMirror,
    gcColorMirrorTo,
    gcColorMirrorHot,
    gcColorMirrorHotTo,
    gcColorMirrorDown,
    gcColorMirrorDownTo,
    // Here the end colour comes before its start colour, the reverse of the mirror pairs above;
    // the checked mirror pair below does the same.
    gcColorMirrorDisabledTo,
    gcColorMirrorDisabled,
    gcColorMirrorCheckedTo,
    gcColorMirrorChecked,
    // Not a colour but the number of them, 25, which sizes FColors. It has to stay last.
    gcCount
};

// The slots of FGradients, one for the upper and one for the mirror half of each of the five
// looks. The numbering starts again at 0, so these values overlap the gc ones and the two sets
// must not be mixed up.
enum TGlowGradient {
    ggGradientDown,
    ggGradientMirror,
    ggGradientMirrorHot,
    ggGradient,
    ggGradientMirrorDown,
    ggGradientHot,
    ggGradientChecked,
    ggGradientDisabled,
    ggGradientMirrorChecked,
    ggGradientMirrorDisabled,
    // The number of gradient slots, ten, which sizes FGradients; new kinds go above it.
    ggCount
};

// Apart from the handler, the whole state is two arrays and a flag. After construction they change
// only through SetColorValue, SetGradientValue and SetSystemFont, and that is what makes the
// change notification dependable. A new colour needs an enumerator, a starting value in the
// constructor, an entry in Published and a line in Assign.
class TGlowButtonAppearance : public TPersistent {
    K_CLASS(TGlowButtonAppearance, TPersistent)
public:
    TGlowButtonAppearance();
    static void Published(TPublisher& P);
    // From another appearance through the setters (each difference notifies);
    // anything else raises the assign error.
    void Assign(TPersistent* Source) override;

    // Reads the array without a range check, so Index must lie from 0 to gcCount - 1. The colour
    // comes back as it was set, with system colours unresolved.
    TColor GetColorValue(Integer Index) const { return FColors[Index]; }
    void SetColorValue(Integer Index, TColor Value);
    // Index must lie from 0 to ggCount - 1, again unchecked.
    TGDIPGradient GetGradientValue(Integer Index) const { return FGradients[Index]; }
    void SetGradientValue(Integer Index, TGDIPGradient Value);
    bool GetSystemFont() const { return FSystemFont; }
    void SetSystemFont(bool Value);

    // The named accessors from here on wrap the arrays: getters read the slot, and setters go
    // through the indexed setter, so both ways of writing behave alike and notify alike.
    TColor GetBorderColor() const { return FColors[gcBorderColor]; }
    void SetBorderColor(TColor Value) { SetColorValue(gcBorderColor, Value); }
    TColor GetBorderColorHot() const { return FColors[gcBorderColorHot]; }
    void SetBorderColorHot(TColor Value) { SetColorValue(gcBorderColorHot, Value); }
    TColor GetBorderColorDown() const { return FColors[gcBorderColorDown]; }
    void SetBorderColorDown(TColor Value) { SetColorValue(gcBorderColorDown, Value); }
    TColor GetColor() const { return FColors[gcColor]; }
    void SetColor(TColor Value) { SetColorValue(gcColor, Value); }
    TColor GetColorTo() const { return FColors[gcColorTo]; }
    void SetColorTo(TColor Value) { SetColorValue(gcColorTo, Value); }
    TColor GetColorDown() const { return FColors[gcColorDown]; }
    void SetColorDown(TColor Value) { SetColorValue(gcColorDown, Value); }
    TColor GetColorDownTo() const { return FColors[gcColorDownTo]; }
    void SetColorDownTo(TColor Value) { SetColorValue(gcColorDownTo, Value); }
    TColor GetColorHot() const { return FColors[gcColorHot]; }
    void SetColorHot(TColor Value) { SetColorValue(gcColorHot, Value); }
    TColor GetColorHotTo() const { return FColors[gcColorHotTo]; }
    void SetColorHotTo(TColor Value) { SetColorValue(gcColorHotTo, Value); }
    TColor GetColorCheckedTo() const { return FColors[gcColorCheckedTo]; }
    void SetColorCheckedTo(TColor Value) { SetColorValue(gcColorCheckedTo, Value); }
    TColor GetBorderColorDisabled() const { return FColors[gcBorderColorDisabled]; }
    void SetBorderColorDisabled(TColor Value) { SetColorValue(gcBorderColorDisabled, Value); }
    TColor GetBorderColorChecked() const { return FColors[gcBorderColorChecked]; }
    void SetBorderColorChecked(TColor Value) { SetColorValue(gcBorderColorChecked, Value); }
    TColor GetColorDisabled() const { return FColors[gcColorDisabled]; }
    void SetColorDisabled(TColor Value) { SetColorValue(gcColorDisabled, Value); }
    TColor GetColorDisabledTo() const { return FColors[gcColorDisabledTo]; }
    void SetColorDisabledTo(TColor Value) { SetColorValue(gcColorDisabledTo, Value); }
    TColor GetColorChecked() const { return FColors[gcColorChecked]; }
    void SetColorChecked(TColor Value) { SetColorValue(gcColorChecked, Value); }
    TColor GetColorMirror() const { return FColors[gcColorMirror]; }
    void SetColorMirror(TColor Value) { SetColorValue(gcColorMirror, Value); }
    TColor GetColorMirrorTo() const { return FColors[gcColorMirrorTo]; }
    void SetColorMirrorTo(TColor Value) { SetColorValue(gcColorMirrorTo, Value); }
    TColor GetColorMirrorHot() const { return FColors[gcColorMirrorHot]; }
    void SetColorMirrorHot(TColor Value) { SetColorValue(gcColorMirrorHot, Value); }
    TColor GetColorMirrorHotTo() const { return FColors[gcColorMirrorHotTo]; }
    void SetColorMirrorHotTo(TColor Value) { SetColorValue(gcColorMirrorHotTo, Value); }
    TColor GetColorMirrorDown() const { return FColors[gcColorMirrorDown]; }
    void SetColorMirrorDown(TColor Value) { SetColorValue(gcColorMirrorDown, Value); }
    TColor GetColorMirrorDownTo() const { return FColors[gcColorMirrorDownTo]; }
    void SetColorMirrorDownTo(TColor Value) { SetColorValue(gcColorMirrorDownTo, Value); }
    TColor GetColorMirrorDisabledTo() const { return FColors[gcColorMirrorDisabledTo]; }
    void SetColorMirrorDisabledTo(TColor Value) { SetColorValue(gcColorMirrorDisabledTo, Value); }
    TColor GetColorMirrorDisabled() const { return FColors[gcColorMirrorDisabled]; }
    void SetColorMirrorDisabled(TColor Value) { SetColorValue(gcColorMirrorDisabled, Value); }
    TColor GetColorMirrorCheckedTo() const { return FColors[gcColorMirrorCheckedTo]; }
    void SetColorMirrorCheckedTo(TColor Value) { SetColorValue(gcColorMirrorCheckedTo, Value); }
    TColor GetColorMirrorChecked() const { return FColors[gcColorMirrorChecked]; }
    void SetColorMirrorChecked(TColor Value) { SetColorValue(gcColorMirrorChecked, Value); }
    // The gradient accessors follow the same pattern on FGradients.
    TGDIPGradient GetGradientDown() const { return FGradients[ggGradientDown]; }
    void SetGradientDown(TGDIPGradient Value) { SetGradientValue(ggGradientDown, Value); }
    TGDIPGradient GetGradientMirror() const { return FGradients[ggGradientMirror]; }
    void SetGradientMirror(TGDIPGradient Value) { SetGradientValue(ggGradientMirror, Value); }
    TGDIPGradient GetGradientMirrorHot() const { return FGradients[ggGradientMirrorHot]; }
    void SetGradientMirrorHot(TGDIPGradient Value) { SetGradientValue(ggGradientMirrorHot, Value); }
    TGDIPGradient GetGradient() const { return FGradients[ggGradient]; }
    void SetGradient(TGDIPGradient Value) { SetGradientValue(ggGradient, Value); }
    TGDIPGradient GetGradientMirrorDown() const { return FGradients[ggGradientMirrorDown]; }
    void SetGradientMirrorDown(TGDIPGradient Value) { SetGradientValue(ggGradientMirrorDown, Value); }
    TGDIPGradient GetGradientHot() const { return FGradients[ggGradientHot]; }
    void SetGradientHot(TGDIPGradient Value) { SetGradientValue(ggGradientHot, Value); }
    TGDIPGradient GetGradientChecked() const { return FGradients[ggGradientChecked]; }
    void SetGradientChecked(TGDIPGradient Value) { SetGradientValue(ggGradientChecked, Value); }
    TGDIPGradient GetGradientDisabled() const { return FGradients[ggGradientDisabled]; }
    void SetGradientDisabled(TGDIPGradient Value) { SetGradientValue(ggGradientDisabled, Value); }
    TGDIPGradient GetGradientMirrorChecked() const { return FGradients[ggGradientMirrorChecked]; }
    void SetGradientMirrorChecked(TGDIPGradient Value) { SetGradientValue(ggGradientMirrorChecked, Value); }
    TGDIPGradient GetGradientMirrorDisabled() const { return FGradients[ggGradientMirrorDisabled]; }
    void SetGradientMirrorDisabled(TGDIPGradient Value) { SetGradientValue(ggGradientMirrorDisabled, Value); }

    TNotifyEvent GetOnChange() const { return FOnChange; }
    // Replacing the handler does not call it, so an owner that attaches late must read the current
    // settings itself.
    void SetOnChange(const TNotifyEvent& Value) { FOnChange = Value; }

private:
    // Called by the three setters after a real change; code that writes a field directly has to
    // call it itself.
    void Changed();
    // Empty until an owner sets it, and Changed tests for that before calling.
    TNotifyEvent FOnChange;
    // Zeroed first because SetColorValue compares with the old content, even for the constructor's
    // first assignments.
    TColor FColors[gcCount] = {};
    // Zeroed for the same reason, as SetGradientValue also reads a slot before writing it.
    TGDIPGradient FGradients[ggCount] = {};
    // False only until the constructor's last step turns it on.
    bool FSystemFont = false;
};
