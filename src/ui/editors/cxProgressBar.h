// The progress bar: a display-only editor showing a number between Min and
// Max as a solid, gradient, LED or bitmap bar, with a percentage or value
// text (inverted over the bar), an overload zone and a peak marker; a
// stand-alone control and a cell painter.
#pragma once

#include "ui/editframework/cxEdit.h"
#include "ui/editframework/cxEditStyle.h"
#include "ui/editframework/cxEditViewData.h"
#include "ui/editframework/cxTextEditViewInfo.h"
#include "ui/editors/cxExtEditUtils.h"

#include <memory>

// Keeps the settings of a bar, turns them and a position into rectangles, and paints from those
// rectangles. The properties hold range, colours and styles, and most setters announce a change
// just when the value differs. The view data carries the edit value and fills a view info with the
// layout; the view info holds its own set of properties, so painting works from the state at
// calculation time. The layout therefore has to run before painting, for the control and for a
// cell drawn without one. The peak stands apart from the other settings, since drawing can raise
// it too.
enum TcxProgressBarOrientation { cxorHorizontal, cxorVertical };
// The enumerators are listed a second time here, so a new one has to be added to both the enum and
// this list. The same holds for the other enums below.
K_ENUM_INFO(TcxProgressBarOrientation, cxorHorizontal, cxorVertical)
enum TcxProgressBarTextStyle { cxtsPercent, cxtsPosition };
K_ENUM_INFO(TcxProgressBarTextStyle, cxtsPercent, cxtsPosition)
enum TcxProgressBarBarStyle {
    // The values run in pairs, plain style first and its LED form next: 0 and 1 solid, 2 and 3
    // gradient, 4 and 5 bitmap. A style inserted in the middle would shift the numbers of those
    // behind it.
    cxbsSolid,
    cxbsLEDs,
    cxbsGradient,
    cxbsGradientLEDs,
    cxbsBitmap,
    cxbsBitmapLEDs
};
K_ENUM_INFO(TcxProgressBarBarStyle, cxbsSolid, cxbsLEDs, cxbsGradient, cxbsGradientLEDs, cxbsBitmap,
            cxbsBitmapLEDs)
enum TcxProgressBarBevelOuter { cxbvNone, cxbvLowered, cxbvRaised };
K_ENUM_INFO(TcxProgressBarBevelOuter, cxbvNone, cxbvLowered, cxbvRaised)

using TcxBorderWidth = short;

// Settings shared by the control and the cell painter. The inline setters go through Set, so they
// notify once per real change; KeepPeak writes its field directly and stays silent.
class TcxCustomProgressBarProperties : public TcxCustomEditProperties {
    K_CLASS(TcxCustomProgressBarProperties, TcxCustomEditProperties)
public:
    // Drawn without an editor (grid cells): the view info and view data its editor uses.
    TClass GetViewInfoClass() override;
    TcxCustomEditViewData* CreateEditViewData(TcxCustomEditStyle* AStyle, bool AIsInplace) override;
public:
    explicit TcxCustomProgressBarProperties(TPersistent* AOwner = nullptr);
    ~TcxCustomProgressBarProperties() override;
    void Assign(TPersistent* Source) override;
    bool CanCompareEditValue() override { return true; }
    bool IsChangeFiredByInnerEdit() override { return true; }
    const TComponentMeta* GetContainerClass() override;
    void GetDisplayText(const Variant& EditValue, WideString& DisplayText, bool FullText) override;
    int GetSpecialFeatures() override { return 133; }
    void PrepareDisplayValue(const Variant& EditValue, Variant& DisplayValue, bool Focused) override;

    // Position limited to [Min, Max].
    double ClampPosition(double Position) const;
    // The peak shown for a position; PeakValue follows it up.
    double RealPeak(double Position);
    // A higher peak shown, kept without announcing a change (it follows the drawing).
    void KeepPeak(double Value) {
        // Moves upwards only: with a peak of 40, a value of 55 makes it 55 and a later 30 leaves
        // it there. It bypasses Set on purpose, because Changed called while drawing would
        // announce a settings change from within the paint.
        if (Value > FPeakValue) FPeakValue = Value;
    }
    // The text drawn for a position.
    AnsiString GetBarText(double Position) const;

    TColor GetBeginColor() const { return FBeginColor; }
    void SetBeginColor(TColor Value) { Set(FBeginColor, Value); }
    TcxProgressBarBevelOuter GetBarBevelOuter() const { return FBarBevelOuter; }
    void SetBarBevelOuter(TcxProgressBarBevelOuter Value) { Set(FBarBevelOuter, Value); }
    TColor GetEndColor() const { return FEndColor; }
    void SetEndColor(TColor Value) { Set(FEndColor, Value); }
    TBitmap* GetForegroundImage();
    void SetForegroundImage(TBitmap* Value);
    bool IsForegroundImageEmpty() const;
    double GetMin() const { return FMin; }
    void SetMin(double Value);
    // The literal has to equal the initial value of FMin. If one is altered without the other, a
    // value that differs from the default could be reported as not needing storage. The same
    // pairing binds the tests for Max, OverloadValue and PeakValue to their fields.
    bool IsMinStored() const { return FMin != 0; }
    double GetMax() const { return FMax; }
    void SetMax(double Value);
    bool IsMaxStored() const { return FMax != 100; }
    TcxProgressBarOrientation GetOrientation() const { return FOrientation; }
    void SetOrientation(TcxProgressBarOrientation Value) { Set(FOrientation, Value); }
    bool GetShowText() const { return FShowText; }
    void SetShowText(bool Value) { Set(FShowText, Value); }
    TcxProgressBarTextStyle GetShowTextStyle() const { return FShowTextStyle; }
    void SetShowTextStyle(TcxProgressBarTextStyle Value) { Set(FShowTextStyle, Value); }
    TcxProgressBarOrientation GetTextOrientation() const { return FTextOrientation; }
    // Independent of the bar's own orientation, so a vertical bar can carry horizontal text and
    // the reverse.
    void SetTextOrientation(TcxProgressBarOrientation Value) { Set(FTextOrientation, Value); }
    bool GetSolidTextColor() const { return FSolidTextColor; }
    void SetSolidTextColor(bool Value) { Set(FSolidTextColor, Value); }
    TcxProgressBarBarStyle GetBarStyle() const { return FBarStyle; }
    void SetBarStyle(TcxProgressBarBarStyle Value) { Set(FBarStyle, Value); }
    bool GetTransparentImage() const { return FTransparentImage; }
    void SetTransparentImage(bool Value) { Set(FTransparentImage, Value); }
    TcxBorderWidth GetBorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(TcxBorderWidth Value) { Set(FBorderWidth, Value); }
    double GetOverloadValue() const { return FOverloadValue; }
    void SetOverloadValue(double Value);
    bool IsOverloadValueStored() const { return FOverloadValue != 80; }
    bool GetShowOverload() const { return FShowOverload; }
    void SetShowOverload(bool Value) { Set(FShowOverload, Value); }
    TColor GetOverloadBeginColor() const { return FOverloadBeginColor; }
    void SetOverloadBeginColor(TColor Value) { Set(FOverloadBeginColor, Value); }
    TColor GetOverloadEndColor() const { return FOverloadEndColor; }
    void SetOverloadEndColor(TColor Value) { Set(FOverloadEndColor, Value); }
    double GetPeakValue() const { return FPeakValue; }
    // Stores the value as given, lower ones included, so this is the way to bring a peak back
    // down; KeepPeak cannot do it.
    void SetPeakValue(double Value) { Set(FPeakValue, Value); }
    bool IsPeakValueStored() const { return FPeakValue != 0; }
    bool GetShowPeak() const { return FShowPeak; }
    void SetShowPeak(bool Value) { Set(FShowPeak, Value); }
    TColor GetPeakColor() const { return FPeakColor; }
    void SetPeakColor(TColor Value) { Set(FPeakColor, Value); }
    int GetPeakSize() const { return FPeakSize; }
    // The lower bound is applied before the comparison. Passing 0 while the size is 2 stores 1 and
    // notifies; passing 0 again then compares 1 with 1 and does nothing.
    void SetPeakSize(int Value) { Set(FPeakSize, Value < 1 ? 1 : Value); }
    bool GetTransparent() const { return FTransparent; }
    void SetTransparent(bool Value);

private:
    // The field is written before Changed runs, so whoever reacts to the notification already
    // reads the new value. Leaving early on an equal value spares needless recalculation and ends
    // a chain of handlers that set the same value again. Both arguments deduce T, so they must
    // have exactly the same type.
    template <class T> void Set(T& Field, T Value) {
        if (Field == Value) return;
        Field = Value;
        Changed();
    }
    void ImageChanged(TObject* Sender);
    // OverloadValue into [Min, Max], PeakValue too.
    void KeepInRange();

    TColor FBeginColor = clNavy;
    TcxProgressBarBevelOuter FBarBevelOuter = cxbvNone;
    TColor FEndColor = clWhite;
    // Owned by the properties and freed with them; callers of GetForegroundImage get a plain
    // pointer that must not be deleted.
    std::unique_ptr<TBitmap> FForegroundImage;
    // The defaults agree with one another: the overload value 80 and the peak 0 both lie within 0
    // to 100, so a fresh object already meets the rule KeepInRange stands for.
    double FMin = 0, FMax = 100;
    TcxProgressBarOrientation FOrientation = cxorHorizontal;
    bool FShowText = true;
    TcxProgressBarTextStyle FShowTextStyle = cxtsPercent;
    TcxProgressBarOrientation FTextOrientation = cxorHorizontal;
    bool FSolidTextColor = false;
    TcxProgressBarBarStyle FBarStyle = cxbsSolid;
    bool FTransparentImage = true;
    TcxBorderWidth FBorderWidth = 0;
    double FOverloadValue = 80;
    bool FShowOverload = false;
    // A TColor holds blue, green and red from the high byte to the low one, so this is red 255
    // with green and blue at 128, a light red.
    TColor FOverloadBeginColor = static_cast<TColor>(0x8080FF);
    TColor FOverloadEndColor = clFuchsia;
    double FPeakValue = 0;
    bool FShowPeak = false;
    TColor FPeakColor = clRed;
    int FPeakSize = 2;
    bool FTransparent = false;
};

// Adds no state of its own, only the published list, so the settings and their behaviour belong in
// the base class.
class TcxProgressBarProperties : public TcxCustomProgressBarProperties {
    K_CLASS(TcxProgressBarProperties, TcxCustomProgressBarProperties)
public:
    // The null default owner lets the view info hold one of these by value, as a plain member
    // without an owner.
    explicit TcxProgressBarProperties(TPersistent* AOwner = nullptr)
        : TcxCustomProgressBarProperties(AOwner) {}
    static void Published(TPublisher& P);
};

// The gradient colour i of n steps from ABegin to AEnd, per component.
TColor ProgressBarGradientColor(TColor ABegin, TColor AEnd, int I, int N);

// The result of a layout: everything the painting needs, gathered in one object. The view data
// fills the public fields; the private helpers draw from them.
class TcxCustomProgressBarViewInfo : public TcxCustomTextEditViewInfo {
    K_CLASS(TcxCustomProgressBarViewInfo, TcxCustomTextEditViewInfo)
public:
    TcxCustomProgressBarViewInfo();
    ~TcxCustomProgressBarViewInfo() override;
    void Paint(TcxCanvas* ACanvas) override;
    // Left empty because the text is part of the bar drawing, where it can be inverted over the
    // filled part. The inherited text drawing would put a second text on top.
    void DrawText(TcxCanvas* ACanvas) override { (void)ACanvas; }
    // The bar, its text and peak on a canvas in bitmap coordinates (Bounds at Origin).
    void DrawBar(TcxCanvas* ACanvas);

    // The properties as they were when calculated.
    TcxProgressBarProperties Properties;
    double Position = 0;
    // Add Origin to get from these coordinates to the target canvas: with Origin at (10, 5), the
    // point (3, 2) lands on (13, 7).
    TRect BarBounds{}; // the area painted ("Bounds"), in bitmap coordinates
    // Zeroed at construction, so until a layout has run these are empty rectangles.
    TRect BarRect{}, OverloadRect{}, PeakRect{};
    bool OverloadActive = false, PeakVisible = false;
    bool Themed = false;
    bool UsedTransparent = false;
    TRect FocusRect{};
    // Where the bitmap's (0, 0) lies on the target canvas.
    TPoint Origin{};
    HWND Window = nullptr;
    // The foreground image, flattened when drawn transparently.
    std::unique_ptr<TBitmap> Image;

private:
    void Fill(TcxCanvas* C, const TRect& R, TColor Color, bool Bevel);
    void FillImage(TcxCanvas* C, const TRect& R);
    void DrawBevel(TcxCanvas* C, const TRect& R);
    void DrawSolid(TcxCanvas* C, const TRect& F);
    void DrawGradient(TcxCanvas* C, const TRect& F);
    void DrawLEDs(TcxCanvas* C, const TRect& F, bool Gradient);
    void DrawBitmapLEDs(TcxCanvas* C, const TRect& F);
    void DrawBarText(TcxCanvas* C, const TRect& F);
    TColor BlockColor(int At, const TRect& F, bool Gradient, int Thickness);
};

// Computes the layout. The view info arrives as the base type, while CalculateBar needs the
// progress bar one, so the class named by the properties' GetViewInfoClass has to be
// TcxCustomProgressBarViewInfo or derive from it.
class TcxCustomProgressBarViewData : public TcxCustomEditViewData {
    K_CLASS(TcxCustomProgressBarViewData, TcxCustomEditViewData)
public:
    using TcxCustomEditViewData::TcxCustomEditViewData;
    void Calculate(TcxCanvas* ACanvas, const TRect& ABounds, TPoint P, TMouseButton AButton,
                   TShiftState AShift, TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
    void GetEditContentSize(TcxCanvas* ACanvas, const Variant& AValue, TSize& ASize,
                            const TcxEditSizeProperties& ASizeProperties) override;
    // Fills the bar layout of V for the bounds; BarRect and the rest.
    void CalculateBar(TcxCustomProgressBarViewInfo* V, const TRect& ABounds, const TRect& AClient);
    // The layout reads the position from EditValue.
    void EditValueToDrawValue(TcxCanvas* ACanvas, const Variant& AEditValue,
                              TcxCustomEditViewInfo* AViewInfo) override;

    // Held here as well as passed to EditValueToDrawValue, because the layout takes the position
    // from this field; it has to be set before the layout is calculated.
    Variant EditValue;
    HWND Window = nullptr;

private:
    // Lives as long as this view data object, so a new one starts again from an empty rectangle.
    TRect FLastBarRect{};
};

class TcxCustomProgressBar : public TcxCustomEdit {
    K_CLASS(TcxCustomProgressBar, TcxCustomEdit)
public:
    explicit TcxCustomProgressBar(TComponent* AOwner = nullptr);
    // Hides the base method of the same name and returns the active properties, the ones in
    // effect, instead of the control's own. The cast is unchecked and relies on them being
    // progress bar properties.
    TcxCustomProgressBarProperties* GetProperties() {
        return static_cast<TcxCustomProgressBarProperties*>(GetActiveProperties());
    }
    TcxProgressBarProperties* GetProgressBarProperties() {
        // The base class has to be named here. An unqualified call would find the method above and
        // quietly return the active properties, and the cast would still compile.
        return static_cast<TcxProgressBarProperties*>(TcxCustomEdit::GetProperties());
    }
    void SetProgressBarProperties(TcxProgressBarProperties* Value) { SetProperties(Value); }
    TcxCustomProgressBarViewInfo* GetProgressBarViewInfo() const {
        // Unchecked as well: it relies on GetViewInfoClass naming a progress bar view info.
        return static_cast<TcxCustomProgressBarViewInfo*>(GetViewInfo());
    }
    double GetPosition();
    void SetPosition(double Value);
    // Compared with 0, not with Min: in a range from 20 to 100, a bar resting at 20 still counts
    // as having a position to store.
    bool IsPositionStored() { return GetPosition() != 0; }

    TcxContainerStyleValues GetNotPublishedStyleValues() override;
    TcxCustomEditViewData* CreateViewData() override;
    void InitializeViewData(TcxCustomEditViewData* AViewData) override;
    void SynchronizeDisplayValue() override;
    void PropertiesChanged(TObject* Sender) override;
    // The size stays as the user or the form sets it and does not follow the content.
    bool CanAutoSize() override { return false; }
    bool CanFocus() override;
    int GetAutoHeight();

protected:
    bool CanResize(int& NewWidth, int& NewHeight) override;
    void WMEraseBkgnd(TMessage& M) override;

private:
    // The view info's position limited to the range, a transparent bar repainted.
    void ClampShownPosition();
};

// Like its properties class, it adds just the published list; behaviour goes into the custom base.
class TcxProgressBar : public TcxCustomProgressBar {
    K_CLASS(TcxProgressBar, TcxCustomProgressBar)
public:
    explicit TcxProgressBar(TComponent* AOwner = nullptr) : TcxCustomProgressBar(AOwner) {}
    static void Published(TPublisher& P);
};
