// The label: a display-only editor that shows its caption (or a value as
// text) aligned, optionally wrapped, turned by any angle, with a 3-D effect,
// a raised, lowered or outlined style, and a picture as the letters' texture.
#pragma once

#include "ui/editframework/cxEdit.h"
#include "ui/editframework/cxEditStyle.h"
#include "ui/editframework/cxEditViewData.h"
#include "ui/editframework/cxTextEditViewInfo.h"
#include "ui/editors/cxExtEditUtils.h"

#include <climits>
#include <memory>
#include <vector>

enum TcxLabelEffect { cxleNormal, cxleFun, cxleExtrude, cxleCool };
K_ENUM_INFO(TcxLabelEffect, cxleNormal, cxleFun, cxleExtrude, cxleCool)
enum TcxLabelStyle { cxlsNormal, cxlsRaised, cxlsLowered, cxlsOutLine };
K_ENUM_INFO(TcxLabelStyle, cxlsNormal, cxlsRaised, cxlsLowered, cxlsOutLine)
enum TcxLabelOrientation { cxoLeft, cxoRight, cxoTop, cxoBottom, cxoLeftTop, cxoLeftBottom, cxoRightTop, cxoRightBottom };
K_ENUM_INFO(TcxLabelOrientation, cxoLeft, cxoRight, cxoTop, cxoBottom, cxoLeftTop, cxoLeftBottom, cxoRightTop,
            cxoRightBottom)

class TcxCustomLabelProperties : public TcxCustomEditProperties {
    K_CLASS(TcxCustomLabelProperties, TcxCustomEditProperties)
public:
    explicit TcxCustomLabelProperties(TPersistent* AOwner = nullptr);
    ~TcxCustomLabelProperties() override;
    void Assign(TPersistent* Source) override;
    bool CanCompareEditValue() override { return true; }
    int CanUseDefaultDisplayFormat() override { return 0; }
    bool IsChangeFiredByInnerEdit() override { return true; }
    const TComponentMeta* GetContainerClass() override;
    // Drawn without an editor: the view data, view info and style of the editor.
    TClass GetViewInfoClass() override;
    TcxCustomEditViewData* CreateEditViewData(TcxCustomEditStyle* AStyle, bool AIsInplace) override;
    TcxCustomEditStyle* CreateStyle(TPersistent* AOwner, bool ADirectAccess) override;
    void GetDisplayText(const Variant& EditValue, WideString& DisplayText, bool FullText) override;
    // Automatic row height, filtering, sorting and grouping.
    int GetSpecialFeatures() override { return 134; }
    void PrepareDisplayValue(const Variant& EditValue, Variant& DisplayValue, bool Focused) override;
    int GetEditValueSource(bool Focused) override {
        (void)Focused;
        return 1;
    }
    // The 3-D effect's offset: none for cxleNormal, else Depth on the axes
    // the orientation names.
    TSize GetEffectOffset() const;

    int GetAngle() const { return FAngle; }
    void SetAngle(int Value) { Set(FAngle, Value); }
    Word GetDepth() const { return FDepth; }
    void SetDepth(Word Value) { Set(FDepth, Value); }
    // Made on first read.
    TBitmap* GetGlyph();
    void SetGlyph(TBitmap* Value);
    bool HasGlyph() const;
    TcxLabelEffect GetLabelEffect() const { return FLabelEffect; }
    void SetLabelEffect(TcxLabelEffect Value) { Set(FLabelEffect, Value); }
    TcxLabelStyle GetLabelStyle() const { return FLabelStyle; }
    void SetLabelStyle(TcxLabelStyle Value) { Set(FLabelStyle, Value); }
    TcxLabelOrientation GetOrientation() const { return FOrientation; }
    void SetOrientation(TcxLabelOrientation Value) { Set(FOrientation, Value); }
    int GetPenWidth() const { return FPenWidth; }
    void SetPenWidth(int Value) { Set(FPenWidth, Value); }
    TColor GetShadowedColor() const { return FShadowedColor; }
    void SetShadowedColor(TColor Value) { Set(FShadowedColor, Value); }
    bool GetTransparent() const { return FTransparent; }
    void SetTransparent(bool Value) { Set(FTransparent, Value); }
    bool GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value) { Set(FWordWrap, Value); }
    bool ShowEndEllipsis = false;

private:
    template <class T> void Set(T& Field, T Value) {
        if (Field == Value) return;
        Field = Value;
        Changed();
    }
    void GlyphChanged(TObject*) { Changed(); }

    int FAngle = 0;
    Word FDepth = 0;
    TBitmap* FGlyph = nullptr;
    TcxLabelEffect FLabelEffect = cxleNormal;
    TcxLabelStyle FLabelStyle = cxlsNormal;
    TcxLabelOrientation FOrientation = cxoRightBottom;
    int FPenWidth = 1;
    TColor FShadowedColor = clGrayText;
    bool FTransparent = false;
    bool FWordWrap = false;
};

class TcxLabelProperties : public TcxCustomLabelProperties {
    K_CLASS(TcxLabelProperties, TcxCustomLabelProperties)
public:
    explicit TcxLabelProperties(TPersistent* AOwner = nullptr) : TcxCustomLabelProperties(AOwner) {}
    static void Published(TPublisher& P);
};

// One text copy as painting puts it: where and in which colour.
struct TcxLabelTextCopy {
    TPoint Origin;
    TColor Color;
};

class TcxCustomLabelViewInfo : public TcxCustomTextEditViewInfo {
    K_CLASS(TcxCustomLabelViewInfo, TcxCustomTextEditViewInfo)
public:
    TcxCustomLabelViewInfo() = default;
    void Paint(TcxCanvas* ACanvas) override;
    void DrawText(TcxCanvas* ACanvas) override { (void)ACanvas; }
    void SetBackgroundColor(TColor Value) override;
    // Moves the content, bounds and focus rectangles; a transparent label
    // then shows something else behind it.
    void ShiftBounds(int DX, int DY) override;
    // Redraws the cached picture when needed and copies it onto the target;
    // a transparent label painted as part of its parent's image draws
    // straight onto the target instead.
    virtual void DrawLabel(TcxCanvas* ACanvas);
    // Where the label's text goes: the content rectangle, or outside in-place
    // use with the theme, the theme's edit content area of the bounds.
    TRect GetDrawingRect() const;
    // The picture of the last paint (null before the first).
    TBitmap* GetCachedBitmap() const { return FBitmap.get(); }
    // The style shift s: 1 or 2 for raised and lowered (by font size), else 0.
    int StyleShift() const;
    // Where text of AWidth by AHeight turned by AAngle degrees starts so that
    // it is centred in ARect; each coordinate rounded half to even.
    static TPoint RotatedTextOrigin(const TRect& ARect, int AWidth, int AHeight, int AAngle);

    TcxCustomLabelProperties* Properties = nullptr;
    TSize EffectOffset{};
    TRect ContentRect{}, FocusRect{};
    // Where the last paint put its copies (effect copies, then the text).
    std::vector<TcxLabelTextCopy> Copies;
    int EffectiveAngle = 0;
    // The control painted; a transparent one shows its parent behind it.
    TControl* Control = nullptr;
    // The cached picture must be drawn again.
    bool Dirty = true;

private:
    // Background, effect and text into R; AOrigin is the label's point that
    // lies at the canvas's (0, 0); AFont the font when the view has none.
    void DrawLabelContent(TcxCanvas* ACanvas, TRect R, TPoint AOrigin, bool ABackground, TFont* AFont);
    void DrawCopy(TcxCanvas* ACanvas, const TRect& R, TPoint Origin, TColor Color, bool Last);
    void OutputText(TcxCanvas* ACanvas, const TRect& R, TPoint Origin);
    // False when there is no parent window to paint.
    bool PaintBehind(TcxCanvas* ACanvas, const TRect& R, TPoint AOrigin);

    std::unique_ptr<TBitmap> FBitmap;
    TPoint FLastPaintOffset{INT_MAX, INT_MAX};
};

class TcxCustomLabelViewData : public TcxCustomEditViewData {
    K_CLASS(TcxCustomLabelViewData, TcxCustomEditViewData)
public:
    using TcxCustomEditViewData::TcxCustomEditViewData;
    void EditValueToDrawValue(TcxCanvas* ACanvas, const Variant& AEditValue,
                              TcxCustomEditViewInfo* AViewInfo) override;
    void Calculate(TcxCanvas* ACanvas, const TRect& ABounds, TPoint P, TMouseButton AButton, TShiftState AShift,
                   TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
    void GetEditContentSize(TcxCanvas* ACanvas, const Variant& AValue, TSize& ASize,
                            const TcxEditSizeProperties& ASizeProperties) override;
    UINT GetDrawTextFlags();

    AnsiString Caption;
    bool UseCaption = false;
    TControl* Control = nullptr;
};

// No border, the button face, no hot tracking unless set.
class TcxLabelEditStyle : public TcxEditStyle {
    K_CLASS(TcxLabelEditStyle, TcxEditStyle)
public:
    TcxLabelEditStyle(TPersistent* AOwner, bool ADirectAccess) : TcxEditStyle(AOwner, ADirectAccess) {}
    TcxContainerBorderStyle DefaultBorderStyle() override { return cbsNone; }
    TColor DefaultColor() override { return clBtnFace; }
    bool DefaultHotTrack() override { return false; }
    // The label takes its parent's colour again, unless its controller gives one.
    void RestoreDefaults() override;
};

class TcxCustomLabel : public TcxCustomEdit {
    K_CLASS(TcxCustomLabel, TcxCustomEdit)
public:
    explicit TcxCustomLabel(TComponent* AOwner = nullptr);
    TcxCustomLabelProperties* GetProperties() {
        return static_cast<TcxCustomLabelProperties*>(GetActiveProperties());
    }
    TcxCustomLabelViewInfo* GetLabelViewInfo() const {
        return static_cast<TcxCustomLabelViewInfo*>(GetViewInfo());
    }
    TWinControl* GetFocusControl() const { return FFocusControl; }
    void SetFocusControl(TWinControl* Value);
    // The size the label needs for its caption (AutoSize) when given AWidth
    // (the current width by default): a wrapping label wraps within it.
    // Sizing and painting both go by this measure.
    TSize GetNeededSize();
    TSize GetNeededSize(int AWidth);

    TcxCustomEditViewData* CreateViewData() override;
    void InitializeViewData(TcxCustomEditViewData* AViewData) override;
    void SetEditValue(const Variant& Value) override;
    void InternalSetEditValue(const Variant& Value, bool AValidateEditValue) override;
    void SynchronizeDisplayValue() override;
    void PropertiesChanged(TObject* Sender) override;
    void GetDisplayText(AnsiString& Text) override;
    bool CanAutoSize() override { return true; }
    // A label that sizes itself takes the whole size its caption needs, by
    // the same rule as for new bounds (CanResize), not only a new height.
    void AdjustInnerControl() override;
    // Only a label in a cell takes the focus at all: on a form, Tab passes
    // over it as over a standard label.
    bool CanFocus() override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void WndProc(TMessage& Message) override;
    bool CanResize(int& NewWidth, int& NewHeight) override;
    // Only a label in a cell takes the focus on a click.
    bool CanFocusOnClick() override;

private:
    void CaptionToEditValue();

    TWinControl* FFocusControl = nullptr;
    bool FLockCaption = false;
    bool FSizingToCaption = false;
};

class TcxLabel : public TcxCustomLabel {
    K_CLASS(TcxLabel, TcxCustomLabel)
public:
    explicit TcxLabel(TComponent* AOwner = nullptr) : TcxCustomLabel(AOwner) {}
    static void Published(TPublisher& P);
    TcxLabelProperties* GetLabelProperties() {
        return static_cast<TcxLabelProperties*>(TcxCustomEdit::GetProperties());
    }
    void SetLabelProperties(TcxLabelProperties* Value) { SetProperties(Value); }
};
