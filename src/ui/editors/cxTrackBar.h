// The track bar: an integer position between Min and Max shown as a thumb
// sliding along a track, with tick marks or numbers, a highlighted
// selection, and keyboard and mouse stepping. The position lives in the
// editor's EditValue; the properties receive the last layout's track,
// thumb, thumb width and scale for the mouse handling.
#pragma once

#include "ui/editframework/cxEdit.h"
#include "ui/editframework/cxEditStyle.h"
#include "ui/editframework/cxEditViewData.h"
#include "ui/editframework/cxTextEditViewInfo.h"
#include "ui/editors/cxExtEditUtils.h"

#include <vector>

enum TcxTrackBarTextOrientation { tbtoHorizontal, tbtoVertical };
K_ENUM_INFO(TcxTrackBarTextOrientation, tbtoHorizontal, tbtoVertical)
enum TcxTrackBarThumbType { cxttNone, cxttRegular, cxttCustom };
K_ENUM_INFO(TcxTrackBarThumbType, cxttNone, cxttRegular, cxttCustom)
enum TcxTrackBarTickType { tbttTicks, tbttNumbers, tbttValueNumber };
K_ENUM_INFO(TcxTrackBarTickType, tbttTicks, tbttNumbers, tbttValueNumber)
enum TcxTrackBarTickMarks { cxtmBoth, cxtmTopLeft, cxtmBottomRight };
K_ENUM_INFO(TcxTrackBarTickMarks, cxtmBoth, cxtmTopLeft, cxtmBottomRight)
enum TcxTrackBarThumbStep { cxtsNormal, cxtsJump };
K_ENUM_INFO(TcxTrackBarThumbStep, cxtsNormal, cxtsJump)

using TcxGetThumbRectEvent = TMethodPtr<void(TObject* Sender, TRect& ARect)>;
using TcxDrawThumbEvent = TMethodPtr<void(TObject* Sender, TcxCanvas* ACanvas, const TRect& ARect)>;

class TcxCustomTrackBarProperties : public TcxCustomEditProperties {
    K_CLASS(TcxCustomTrackBarProperties, TcxCustomEditProperties)
public:
    explicit TcxCustomTrackBarProperties(TPersistent* AOwner = nullptr);
    void Assign(TPersistent* Source) override;
    bool CanCompareEditValue() override { return true; }
    bool IsChangeFiredByInnerEdit() override { return false; }
    const TComponentMeta* GetContainerClass() override;
    // Drawn without an editor: the view data, view info and style of the editor.
    TClass GetViewInfoClass() override;
    TcxCustomEditViewData* CreateEditViewData(TcxCustomEditStyle* AStyle, bool AIsInplace) override;
    TcxCustomEditStyle* CreateStyle(TPersistent* AOwner, bool ADirectAccess) override;
    void GetDisplayText(const Variant& EditValue, WideString& DisplayText, bool FullText) override;
    // One-click editing, filtering, sorting and grouping.
    int GetSpecialFeatures() override { return 133; }
    void PrepareDisplayValue(const Variant& EditValue, Variant& DisplayValue, bool Focused) override;

    // Null, Empty, floats, dates and other texts read as Min.
    int VariantToPosition(const Variant& Value) const;
    int CorrectPosition(int APosition) const;

    bool GetAutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value) { Set(FAutoSize, Value); }
    int GetBorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int Value) { Set(FBorderWidth, Value < 0 ? 0 : Value); }
    int GetFrequency() const { return FFrequency; }
    void SetFrequency(int Value) { Set(FFrequency, Value < 0 ? 0 : Value); }
    int GetMin() const { return FMin; }
    // Max follows a Min above it.
    void SetMin(int Value);
    int GetMax() const { return FMax; }
    // Ignored when not above Min.
    void SetMax(int Value);
    TcxTrackBarOrientation GetOrientation() const { return FOrientation; }
    void SetOrientation(TcxTrackBarOrientation Value) { Set(FOrientation, Value); }
    TcxTrackBarTextOrientation GetTextOrientation() const { return FTextOrientation; }
    void SetTextOrientation(TcxTrackBarTextOrientation Value) { Set(FTextOrientation, Value); }
    int GetPageSize() const { return FPageSize; }
    void SetPageSize(int Value) { Set(FPageSize, Value < 1 ? 1 : Value); }
    int GetSelectionStart() const { return FSelectionStart; }
    void SetSelectionStart(int Value) { Set(FSelectionStart, Value); }
    int GetSelectionEnd() const { return FSelectionEnd; }
    void SetSelectionEnd(int Value) { Set(FSelectionEnd, Value); }
    TColor GetSelectionColor() const { return FSelectionColor; }
    void SetSelectionColor(TColor Value) { Set(FSelectionColor, Value); }
    bool GetShowTicks() const { return FShowTicks; }
    void SetShowTicks(bool Value) { Set(FShowTicks, Value); }
    TcxTrackBarThumbType GetThumbType() const { return FThumbType; }
    void SetThumbType(TcxTrackBarThumbType Value) { Set(FThumbType, Value); }
    bool GetShowTrack() const { return FShowTrack; }
    void SetShowTrack(bool Value) { Set(FShowTrack, Value); }
    TColor GetTickColor() const { return FTickColor; }
    void SetTickColor(TColor Value) { Set(FTickColor, Value); }
    TcxTrackBarTickType GetTickType() const { return FTickType; }
    void SetTickType(TcxTrackBarTickType Value) { Set(FTickType, Value); }
    TcxTrackBarTickMarks GetTickMarks() const { return FTickMarks; }
    void SetTickMarks(TcxTrackBarTickMarks Value) { Set(FTickMarks, Value); }
    int GetTickSize() const { return FTickSize; }
    void SetTickSize(int Value) { Set(FTickSize, Value < 1 ? 1 : Value); }
    TColor GetTrackColor() const { return FTrackColor; }
    void SetTrackColor(TColor Value) { Set(FTrackColor, Value); }
    int GetTrackSize() const { return FTrackSize; }
    void SetTrackSize(int Value) { Set(FTrackSize, Value); }
    int GetThumbHeight() const { return FThumbHeight; }
    void SetThumbHeight(int Value) { Set(FThumbHeight, Value); }
    int GetThumbWidth() const { return FThumbWidth; }
    void SetThumbWidth(int Value) { Set(FThumbWidth, Value); }
    TColor GetThumbColor() const { return FThumbColor; }
    void SetThumbColor(TColor Value) { Set(FThumbColor, Value); }
    TColor GetThumbHighlightColor() const { return FThumbHighlightColor; }
    void SetThumbHighlightColor(TColor Value) { Set(FThumbHighlightColor, Value); }
    TcxTrackBarThumbStep GetThumbStep() const { return FThumbStep; }
    void SetThumbStep(TcxTrackBarThumbStep Value) { FThumbStep = Value; }

    TNotifyEvent GetOnChange() const { return OnChange; }
    void SetOnChange(const TNotifyEvent& Value) { OnChange = Value; }
    TcxGetThumbRectEvent OnGetThumbRect;
    TcxDrawThumbEvent OnDrawThumb;

    // What the last layout left for the mouse handling.
    TRect TrackRect{}, ThumbRect{};
    int ThumbLength = 0; // w, along the axis
    double Scale = 0;    // p, pixels per unit

private:
    template <class T> void Set(T& Field, T Value) {
        if (Field == Value) return;
        Field = Value;
        Changed();
    }

    bool FAutoSize = true;
    int FBorderWidth = 0, FFrequency = 1, FMin = 0, FMax = 10;
    TcxTrackBarOrientation FOrientation = tboHorizontal;
    TcxTrackBarTextOrientation FTextOrientation = tbtoHorizontal;
    int FPageSize = 1, FSelectionStart = 0, FSelectionEnd = 0;
    TColor FSelectionColor = clHighlight;
    bool FShowTicks = true;
    TcxTrackBarThumbType FThumbType = cxttRegular;
    bool FShowTrack = true;
    TColor FTickColor = clWindowText;
    TcxTrackBarTickType FTickType = tbttTicks;
    TcxTrackBarTickMarks FTickMarks = cxtmBottomRight;
    int FTickSize = 3;
    TColor FTrackColor = clWindow;
    int FTrackSize = 5, FThumbHeight = 12, FThumbWidth = 7;
    TColor FThumbColor = clBtnFace, FThumbHighlightColor = clSilver;
    TcxTrackBarThumbStep FThumbStep = cxtsNormal;
};

class TcxTrackBarProperties : public TcxCustomTrackBarProperties {
    K_CLASS(TcxTrackBarProperties, TcxCustomTrackBarProperties)
public:
    explicit TcxTrackBarProperties(TPersistent* AOwner = nullptr) : TcxCustomTrackBarProperties(AOwner) {}
    static void Published(TPublisher& P);
};

// Mouse state bits of the view info.
constexpr int tbmsInside = 1, tbmsHot = 2, tbmsPressed = 4;

class TcxCustomTrackBarViewInfo : public TcxCustomTextEditViewInfo {
    K_CLASS(TcxCustomTrackBarViewInfo, TcxCustomTextEditViewInfo)
public:
    TcxCustomTrackBarViewInfo() = default;
    void Paint(TcxCanvas* ACanvas) override;
    void DrawText(TcxCanvas* ACanvas) override { (void)ACanvas; }
    virtual void DrawTrack(TcxCanvas* ACanvas);
    virtual void DrawSelection(TcxCanvas* ACanvas);
    virtual void DrawTicks(TcxCanvas* ACanvas);
    virtual void DrawThumb(TcxCanvas* ACanvas);
    // Track, selection, ticks and thumb, in the working rectangle's coordinates.
    virtual void DrawTrackBar(TcxCanvas* ACanvas);
    // The values that get a mark: Min, Max and the multiples of Frequency
    // between them, in order; as many as are drawn, however wide the range.
    std::vector<int> MarkedValues() const;

    TcxCustomTrackBarProperties* Properties = nullptr;
    TcxLookAndFeelKind Kind = lfStandard;
    int Position = 0;
    TRect WorkRect{}, ThumbZone{}, TrackRect{}, ThumbRect{}, SelectionRect{};
    bool ShowSelection = false;
    int ThumbWidth = 0, ThumbHeight = 0; // w along the axis, h across it
    double Scale = 0;
    bool IsPointer = false;
    // Track and thumb drawn by the theme's track-bar parts.
    bool Themed = false;
    int ThumbState = 1;
    int MouseState = 0;
    TColor TickColor = clWindowText;
    TRect FocusRect{};
    // The control's window: a transparent stand-alone bar shows the screen
    // behind it.
    HWND Window = nullptr;
};

class TcxCustomTrackBarViewData : public TcxCustomEditViewData {
    K_CLASS(TcxCustomTrackBarViewData, TcxCustomEditViewData)
public:
    using TcxCustomEditViewData::TcxCustomEditViewData;
    void EditValueToDrawValue(TcxCanvas* ACanvas, const Variant& AEditValue,
                              TcxCustomEditViewInfo* AViewInfo) override;
    void Calculate(TcxCanvas* ACanvas, const TRect& ABounds, TPoint P, TMouseButton AButton, TShiftState AShift,
                   TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
    // Steps 2 to 8 of the layout on a view info that holds the position.
    void CalculateTrackBarLayout(TcxCanvas* ACanvas, TcxCustomTrackBarViewInfo* V, const TRect& AContent);
    // Space reserved for marks before (top/left) and after (bottom/right) the zone.
    void GetTickMarksExtent(TcxCanvas* ACanvas, int& ABefore, int& AAfter);
    // The track as last laid out, its frame unless themed, and room for "Wg".
    void GetEditContentSize(TcxCanvas* ACanvas, const Variant& AValue, TSize& ASize,
                            const TcxEditSizeProperties& ASizeProperties) override;
    // Asked for by the look and feel, and the theme's track-bar class opens.
    bool IsThemed();

    Variant EditValue;
    int MouseState = 0;
    int BorderWidth = 0;
    bool Transparent = false;
    HWND Window = nullptr;
};

// No border, the button face, no hot tracking unless set.
class TcxTrackBarStyle : public TcxEditStyle {
    K_CLASS(TcxTrackBarStyle, TcxEditStyle)
public:
    TcxTrackBarStyle(TPersistent* AOwner, bool ADirectAccess) : TcxEditStyle(AOwner, ADirectAccess) {}
    TcxContainerBorderStyle DefaultBorderStyle() override { return cbsNone; }
    TColor DefaultColor() override { return clBtnFace; }
    bool DefaultHotTrack() override { return false; }
};

class TcxCustomTrackBar : public TcxCustomEdit {
    K_CLASS(TcxCustomTrackBar, TcxCustomEdit)
public:
    explicit TcxCustomTrackBar(TComponent* AOwner = nullptr);
    TcxCustomTrackBarProperties* GetProperties() {
        return static_cast<TcxCustomTrackBarProperties*>(GetActiveProperties());
    }
    TcxCustomTrackBarViewInfo* GetTrackBarViewInfo() const {
        return static_cast<TcxCustomTrackBarViewInfo*>(GetViewInfo());
    }
    int GetPosition();
    void SetPosition(int Value);
    int GetPositionAtPoint(TPoint P);
    void SetSelectionFromAnchor(int APosition);
    bool GetSelectionMode() const { return FSelectionMode; }
    int GetMouseState() const { return FMouseState; }
    // Without a background of its own: what lies behind shows through.
    bool GetTransparent() const { return FTransparent; }
    void SetTransparent(bool Value);

    TcxCustomEditViewData* CreateViewData() override;
    void InitializeViewData(TcxCustomEditViewData* AViewData) override;
    void SynchronizeDisplayValue() override;
    void PropertiesChanged(TObject* Sender) override;
    bool CanAutoSize() override { return false; }
    void GetDisplayText(AnsiString& Text) override;
    // The width offered to the size query is the text rectangle's.
    void GetEditSizeProperties(TcxEditSizeProperties& P) override;
    // The height AutoSize gives: the size query's for no value.
    int GetAutoHeight();

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseEnter(TControl* AControl) override;
    void MouseLeave(TControl* AControl) override;
    void WndProc(TMessage& Message) override;
    bool CanResize(int& NewWidth, int& NewHeight) override;
    // A transparent bar has its parent drawn under it.
    void WMEraseBkgnd(TMessage& M) override;

private:
    void SetMouseState(int Value);
    bool IsVertical() { return GetProperties()->GetOrientation() == tboVertical; }

    bool FSelectionMode = false;
    bool FTransparent = false;
    int FAnchor = 0;
    int FMouseState = 0;
};

class TcxTrackBar : public TcxCustomTrackBar {
    K_CLASS(TcxTrackBar, TcxCustomTrackBar)
public:
    explicit TcxTrackBar(TComponent* AOwner = nullptr) : TcxCustomTrackBar(AOwner) {}
    static void Published(TPublisher& P);
    TcxTrackBarProperties* GetTrackBarProperties() {
        return static_cast<TcxTrackBarProperties*>(TcxCustomEdit::GetProperties());
    }
    void SetTrackBarProperties(TcxTrackBarProperties* Value) { SetProperties(Value); }
};
