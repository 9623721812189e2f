// The settings objects behind the tabbed pager's look: the tab metrics, the
// tab row background, the page background, the tab colours in each state
// and the per-tab progress bar, plus the checked list the styler and the
// pager keep their members in. Each notifies its owner through OnChange.
#pragma once

#include "controls/GlowButtonDrawing.h"
#include "platform/rtl/Alignment.h"
#include "platform/rtl/List.h"
#include "platform/vcl/Graphics.h"

enum TGradientDirection { gdHorizontal, gdVertical };
// Lists the enumerators again in declaration order, so a new value has to be added in both places.
// The same holds for the other enums below.
K_ENUM_INFO(TGradientDirection, gdHorizontal, gdVertical)
enum TImagePosition { ipLeft, ipTop, ipRight, ipBottom };
K_ENUM_INFO(TImagePosition, ipLeft, ipTop, ipRight, ipBottom)
enum TAdvTabShape { tsRectangle, tsLeftRamp, tsRightRamp, tsLeftRightRamp };
K_ENUM_INFO(TAdvTabShape, tsRectangle, tsLeftRamp, tsRightRamp, tsLeftRightRamp)
// Where the tabs sit relative to the page. The foundation's page control
// names its tab positions alike, so these live in a namespace of their own.
namespace AdvOfficePagerTypes {
enum TTabPosition { tpTop, tpBottom, tpLeft, tpRight };
K_ENUM_INFO(TTabPosition, tpTop, tpBottom, tpLeft, tpRight)
} // namespace AdvOfficePagerTypes
// 0..8
using TTabRounding = Integer;

// A list whose indexed access is checked.
class TDbgList : public TList {
    // Repeats the class and its direct base, so both names must follow a rename or a change of
    // base.
    K_CLASS(TDbgList, TList)
public:
    // Raise Exception "Index out of bounds in list read access" (or "write").
    Pointer GetItemsEx(Integer Index) const;
    // Only positions that already hold an entry can be written; the list never grows through this
    // call.
    void SetItemsEx(Integer Index, Pointer Value);
};

// Layout metrics and shape options for the tabs, held as plain values with no owned objects.
// Setters share one pattern: compare, store, notify.
class TPagerTabSettings : public TPersistent {
    K_CLASS(TPagerTabSettings, TPersistent)
public:
    // The starting values come entirely from the member initialisers below.
    TPagerTabSettings() = default;
    static void Published(TPublisher& P);
    // May call OnChange several times during one copy, since it goes through the setters.
    void Assign(TPersistent* Source) override;

    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    Integer GetLeftMargin() const { return FLeftMargin; }
    // The integer setters pass their field by reference to SetInt, which compares, stores and
    // notifies. A new integer setting needs only a field, this one-line form, a Published entry
    // and a line in Assign.
    void SetLeftMargin(Integer Value) { SetInt(FLeftMargin, Value); }
    Integer GetRightMargin() const { return FRightMargin; }
    void SetRightMargin(Integer Value) { SetInt(FRightMargin, Value); }
    Integer GetStartMargin() const { return FStartMargin; }
    void SetStartMargin(Integer Value) { SetInt(FStartMargin, Value); }
    Integer GetEndMargin() const { return FEndMargin; }
    void SetEndMargin(Integer Value) { SetInt(FEndMargin, Value); }
    Integer GetHeight() const { return FHeight; }
    void SetHeight(Integer Value) { SetInt(FHeight, Value); }
    Integer GetSpacing() const { return FSpacing; }
    void SetSpacing(Integer Value) { SetInt(FSpacing, Value); }
    Integer GetWidth() const { return FWidth; }
    void SetWidth(Integer Value) { SetInt(FWidth, Value); }
    bool GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    TImagePosition GetImagePosition() const { return FImagePosition; }
    void SetImagePosition(TImagePosition Value);
    TAdvTabShape GetShape() const { return FShape; }
    void SetShape(TAdvTabShape Value);
    TTabRounding GetRounding() const { return FRounding; }
    // TTabRounding is an alias of Integer, which is what lets the rounding share SetInt with the
    // margins.
    void SetRounding(TTabRounding Value) { SetInt(FRounding, Value); }
    bool GetGlass() const { return FGlass; }
    void SetGlass(bool Value);

    TNotifyEvent GetOnChange() const { return FOnChange; }
    // There is room for one handler, so a second call replaces the first. Setting it does not run
    // it.
    void SetOnChange(const TNotifyEvent& Value) { FOnChange = Value; }

private:
    // Field must be a member of this object, because the notification that follows names this
    // object as the sender.
    void SetInt(Integer& Field, Integer Value);
    void Changed();
    // These values and the defaults in Published are two copies of the same set and must agree.
    TAlignment FAlignment = taLeftJustify;
    Integer FLeftMargin = 4;
    Integer FRightMargin = 4;
    Integer FStartMargin = 4;
    Integer FEndMargin = 0;
    Integer FHeight = 26;
    Integer FSpacing = 4;
    Integer FWidth = 0;
    bool FWordWrap = false;
    TImagePosition FImagePosition = ipLeft;
    TAdvTabShape FShape = tsRectangle;
    TTabRounding FRounding = 1;
    bool FGlass = false;
    // Empty until an owner sets it; Changed tests for that, so the settings also work without a
    // listener.
    TNotifyEvent FOnChange;
};

// The tab row's background. Its setters notify even when nothing changed.
class TGradientBackground : public TPersistent {
    // The object keeps no link to its user beyond OnChange.
    K_CLASS(TGradientBackground, TPersistent)
public:
    TGradientBackground() = default;
    static void Published(TPublisher& P);
    // Only from another background, silently; anything else is ignored.
    void Assign(TPersistent* Source) override;

    TColor GetColor() const { return FColor; }
    // Runs OnChange on every call, so a handler must not write the same property back without a
    // guard of its own, or the two would call each other without end.
    void SetColor(TColor Value);
    TColor GetColorTo() const { return FColorTo; }
    void SetColorTo(TColor Value);
    TGradientDirection GetDirection() const { return FDirection; }
    void SetDirection(TGradientDirection Value);
    Integer GetSteps() const { return FSteps; }
    void SetSteps(Integer Value);
    TNotifyEvent GetOnChange() const { return FOnChange; }
    // Replaces the current handler. TTabAppearance installs its own here, and overwriting that one
    // cuts the appearance off from changes to its background.
    void SetOnChange(const TNotifyEvent& Value) { FOnChange = Value; }

private:
    void Changed();
    // Must agree with the defaults in Published.
    TColor FColor = clWhite;
    TColor FColorTo = clBtnFace;
    TGradientDirection FDirection = gdHorizontal;
    Integer FSteps = 64;
    TNotifyEvent FOnChange;
};

// A page's background: two halves and a border.
class TVistaBackground : public TPersistent {
    // Color, ColorTo and Gradient have mirror counterparts, while the border colour and the step
    // count exist once.
    K_CLASS(TVistaBackground, TPersistent)
public:
    TVistaBackground() = default;
    static void Published(TPublisher& P);
    // Notifies only if one of the gradients differs; new colours or steps alone are taken over
    // silently.
    void Assign(TPersistent* Source) override;

    TColor GetBorderColor() const { return FBorderColor; }
    // The five colour setters go through SetCol, so setting an equal colour does not notify.
    void SetBorderColor(TColor Value) { SetCol(FBorderColor, Value); }
    TColor GetColor() const { return FColor; }
    void SetColor(TColor Value) { SetCol(FColor, Value); }
    TColor GetColorTo() const { return FColorTo; }
    void SetColorTo(TColor Value) { SetCol(FColorTo, Value); }
    TColor GetColorMirror() const { return FColorMirror; }
    void SetColorMirror(TColor Value) { SetCol(FColorMirror, Value); }
    TColor GetColorMirrorTo() const { return FColorMirrorTo; }
    void SetColorMirrorTo(TColor Value) { SetCol(FColorMirrorTo, Value); }
    TGDIPGradient GetGradient() const { return FGradient; }
    void SetGradient(TGDIPGradient Value);
    TGDIPGradient GetGradientMirror() const { return FGradientMirror; }
    void SetGradientMirror(TGDIPGradient Value);
    Integer GetSteps() const { return FSteps; }
    // Compares first, unlike the setter of the same name in TGradientBackground.
    void SetSteps(Integer Value);
    TNotifyEvent GetOnChange() const { return FOnChange; }
    void SetOnChange(const TNotifyEvent& Value) { FOnChange = Value; }

private:
    void SetCol(TColor& Field, TColor Value);
    void Changed();
    // Must agree with the defaults in Published.
    TColor FBorderColor = 0x808080;
    TColor FColor = clWhite;
    TColor FColorTo = clWhite;
    TColor FColorMirror = 0xC0C0C0;
    TColor FColorMirrorTo = clWhite;
    TGDIPGradient FGradient = ggVertical;
    TGDIPGradient FGradientMirror = ggVertical;
    Integer FSteps = 64;
    TNotifyEvent FOnChange;
};

// The colour slots of a tab appearance, in the order they are kept.
enum TTabColor {
    // The first sixteen slots form four groups of four: normal, hot, selected and disabled, each
    // with colour, end colour, mirror and mirror end. tcColorMirrorSelectedTo is thus 2 * 4 + 3 =
    // 11. The values index both FColors and the TabColors table, so a new slot needs a table row
    // at the same position, and its place before or after tcBorderColorHot decides whether it
    // notifies.
    tcColor,
    tcColorTo,
    tcColorMirror,
    tcColorMirrorTo,
    tcColorHot,
    tcColorHotTo,
    tcColorMirrorHot,
    tcColorMirrorHotTo,
    tcColorSelected,
    tcColorSelectedTo,
    tcColorMirrorSelected,
    tcColorMirrorSelectedTo,
    tcColorDisabled,
    tcColorDisabledTo,
    tcColorMirrorDisabled,
    tcColorMirrorDisabledTo,
    tcBorderColor,
    tcBorderColorSelected,
    tcBorderColorDisabled,
    tcBorderColorSelectedHot,
    tcBorderColorDown,
    tcTextColor,
    tcTextColorHot,
    tcTextColorSelected,
    tcTextColorDisabled,
    // Plain fields from here on: no notification.
    tcBorderColorHot,
    tcShadowColor,
    tcHighLightColor,
    tcHighLightColorHot,
    tcHighLightColorSelected,
    tcHighLightColorSelectedHot,
    tcHighLightColorDown,
    // Not a slot but their number, 32, as counting starts at 0. It sizes FColors and the default
    // table and bounds the loops, so it has to stay last.
    tcCount
};
// The boundary SetColorValue tests, currently 25. It follows tcBorderColorHot, so slots inserted
// above move it along without an edit here.
constexpr Integer tcFirstPlain = tcBorderColorHot;

// Pairs of main and mirror gradient in the same state order as the colours:
// tgGradientMirrorSelected is 2 * 2 + 1 = 5. The order must match the TabGradients name table.
enum TTabGradient {
    tgGradient,
    tgGradientMirror,
    tgGradientHot,
    tgGradientMirrorHot,
    tgGradientSelected,
    tgGradientMirrorSelected,
    tgGradientDisabled,
    tgGradientMirrorDisabled,
    // The number of gradients, 8, used for array sizes and loop bounds; keep it last.
    tgCount
};

// Builds a typed getter and setter for one slot by pasting the name: K_TAB_COLOR(ColorHot) gives
// GetColorHot and SetColorHot on tcColorHot. The name must therefore equal the enumerator without
// its tc prefix, or it does not compile. Writes go through SetColorValue, so the notification rule
// lives in one place.
#define K_TAB_COLOR(Name)                                                                                    \
    TColor Get##Name() const {                                                                               \
        return FColors[tc##Name];                                                                            \
    }                                                                                                        \
    void Set##Name(TColor Value) {                                                                           \
        SetColorValue(tc##Name, Value);                                                                      \
    }
// The gradient counterpart, pasting the name after tg and writing through SetGradientValue.
#define K_TAB_GRADIENT(Name)                                                                                 \
    TGDIPGradient Get##Name() const {                                                                        \
        return FGradients[tg##Name];                                                                         \
    }                                                                                                        \
    void Set##Name(TGDIPGradient Value) {                                                                    \
        SetGradientValue(tg##Name, Value);                                                                   \
    }

// Keeps the tab colours and gradients in two arrays indexed by enum, reachable either by index, as
// publishing does, or by the named accessors generated below. The font is a separate owned object
// with its own event.
class TCustomTabAppearance : public TPersistent {
    K_CLASS(TCustomTabAppearance, TPersistent)
public:
    TCustomTabAppearance();
    // Frees the font, so a pointer obtained from GetFont must not be used after this object is
    // gone.
    ~TCustomTabAppearance() override;
    static void Published(TPublisher& P);
    // Overwrites the contents of the existing font rather than replacing the object, so pointers
    // from GetFont stay valid.
    void Assign(TPersistent* Source) override;

    // Index must lie in 0..tcCount - 1, since the array is read directly; the setter, by contrast,
    // ignores an index outside that range.
    TColor GetColorValue(Integer Index) const { return FColors[Index]; }
    // Slots before tcFirstPlain notify on a change; the others are plain.
    void SetColorValue(Integer Index, TColor Value);
    // Index must lie in 0..tgCount - 1.
    TGDIPGradient GetGradientValue(Integer Index) const { return FGradients[Index]; }
    // Notifies on a change for every gradient; there is no plain range as with the colours. An
    // index out of range does nothing.
    void SetGradientValue(Integer Index, TGDIPGradient Value);

    // One line per slot. Their order is free, because the slot is found by name and not by
    // position.
    K_TAB_COLOR(Color)
    K_TAB_COLOR(ColorTo)
    K_TAB_COLOR(ColorMirror)
    K_TAB_COLOR(ColorMirrorTo)
    K_TAB_COLOR(ColorHot)
    K_TAB_COLOR(ColorHotTo)
    K_TAB_COLOR(ColorMirrorHot)
    K_TAB_COLOR(ColorMirrorHotTo)
    K_TAB_COLOR(ColorSelected)
    K_TAB_COLOR(ColorSelectedTo)
    K_TAB_COLOR(ColorMirrorSelected)
    K_TAB_COLOR(ColorMirrorSelectedTo)
    K_TAB_COLOR(ColorDisabled)
    K_TAB_COLOR(ColorDisabledTo)
    K_TAB_COLOR(ColorMirrorDisabled)
    K_TAB_COLOR(ColorMirrorDisabledTo)
    K_TAB_COLOR(BorderColor)
    K_TAB_COLOR(BorderColorSelected)
    K_TAB_COLOR(BorderColorDisabled)
    K_TAB_COLOR(BorderColorSelectedHot)
    K_TAB_COLOR(BorderColorDown)
    K_TAB_COLOR(TextColor)
    K_TAB_COLOR(TextColorHot)
    K_TAB_COLOR(TextColorSelected)
    K_TAB_COLOR(TextColorDisabled)
    K_TAB_COLOR(BorderColorHot)
    K_TAB_COLOR(ShadowColor)
    K_TAB_COLOR(HighLightColor)
    K_TAB_COLOR(HighLightColorHot)
    K_TAB_COLOR(HighLightColorSelected)
    K_TAB_COLOR(HighLightColorSelectedHot)
    K_TAB_COLOR(HighLightColorDown)
    K_TAB_GRADIENT(Gradient)
    K_TAB_GRADIENT(GradientMirror)
    K_TAB_GRADIENT(GradientHot)
    K_TAB_GRADIENT(GradientMirrorHot)
    K_TAB_GRADIENT(GradientSelected)
    K_TAB_GRADIENT(GradientMirrorSelected)
    K_TAB_GRADIENT(GradientDisabled)
    K_TAB_GRADIENT(GradientMirrorDisabled)

    TFont* GetFont() const { return FFont; }
    // Copies Value into the owned font; the caller keeps its own object.
    void SetFont(TFont* Value) { FFont->Assign(Value); }

    TNotifyEvent GetOnChange() const { return FOnChange; }
    void SetOnChange(const TNotifyEvent& Value) { FOnChange = Value; }
    TNotifyEvent GetOnFontChange() const { return FOnFontChange; }
    // A separate event from OnChange, so an owner that must follow all notified changes has to set
    // both.
    void SetOnFontChange(const TNotifyEvent& Value) { FOnFontChange = Value; }

protected:
    // Protected so that TTabAppearance can report background changes through the same OnChange.
    void Changed();

private:
    // Bound to the owned font in the constructor. The sender passed on is this appearance, not the
    // font.
    void FontChanged(TObject* Sender);
    // Zeroed at first, then filled from the default table in the constructor.
    TColor FColors[tcCount] = {};
    TGDIPGradient FGradients[tgCount] = {};
    // Created in the constructor and deleted in the destructor; the pointer itself does not change
    // in between.
    TFont* FFont = nullptr;
    TNotifyEvent FOnChange;
    TNotifyEvent FOnFontChange;
};

#undef K_TAB_COLOR
#undef K_TAB_GRADIENT

// Adds an owned row background to the shared tab appearance. Edits to the background arrive at the
// listener as changes of this object.
class TTabAppearance : public TCustomTabAppearance {
    K_CLASS(TTabAppearance, TCustomTabAppearance)
public:
    TTabAppearance();
    ~TTabAppearance() override;
    static void Published(TPublisher& P);
    // Takes any tab appearance as source, but needs a TTabAppearance to copy the background as
    // well.
    void Assign(TPersistent* Source) override;

    TGradientBackground* GetBackGround() const { return FBackGround; }
    // Copies the values and keeps the owned object, with its handler still pointing here. As that
    // copy is silent, OnChange does not run, whereas editing through GetBackGround does run it.
    void SetBackGround(TGradientBackground* Value) { FBackGround->Assign(Value); }

private:
    void BackGroundChanged(TObject* Sender);
    // Owned, and deleted before the base class destructor frees the font.
    TGradientBackground* FBackGround = nullptr;
};

// Colours, range, position and visibility of a tab's progress bar. It only stores the values;
// nothing here computes a filled share.
class TTabProgress : public TPersistent {
    K_CLASS(TTabProgress, TPersistent)
public:
    TTabProgress() = default;
    static void Published(TPublisher& P);
    // Always ends in exactly one OnChange when the source is another TTabProgress.
    void Assign(TPersistent* Source) override;

    TColor GetColor() const { return FColor; }
    void SetColor(TColor Value) { SetCol(FColor, Value); }
    TColor GetColorTo() const { return FColorTo; }
    void SetColorTo(TColor Value) { SetCol(FColorTo, Value); }
    TColor GetCompleteColor() const { return FCompleteColor; }
    void SetCompleteColor(TColor Value) { SetCol(FCompleteColor, Value); }
    TColor GetCompleteColorTo() const { return FCompleteColorTo; }
    void SetCompleteColorTo(TColor Value) { SetCol(FCompleteColorTo, Value); }
    Integer GetMin() const { return FMin; }
    // Min, Max and Position are independent fields, so they can be set in any order; several calls
    // that change values notify several times.
    void SetMin(Integer Value) { SetInt(FMin, Value); }
    Integer GetMax() const { return FMax; }
    void SetMax(Integer Value) { SetInt(FMax, Value); }
    Integer GetPosition() const { return FPosition; }
    void SetPosition(Integer Value) { SetInt(FPosition, Value); }
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool Value);
    TNotifyEvent GetOnChange() const { return FOnChange; }
    void SetOnChange(const TNotifyEvent& Value) { FOnChange = Value; }

private:
    // Works on the four colours as SetInt does on the numbers.
    void SetCol(TColor& Field, TColor Value);
    void SetInt(Integer& Field, Integer Value);
    void Changed();
    // Must agree with the defaults in Published.
    TColor FColor = clWhite;
    TColor FColorTo = 0xC0C0C0;
    TColor FCompleteColor = clWhite;
    TColor FCompleteColorTo = 0x0000FF;
    Integer FMin = 0;
    Integer FMax = 100;
    Integer FPosition = 50;
    // Off at the start, so a new object holds position 50 without asking to be shown.
    bool FVisible = false;
    TNotifyEvent FOnChange;
};
