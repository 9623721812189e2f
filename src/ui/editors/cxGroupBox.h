// The group box: an editor-derived container that frames its child
// controls with a caption on any side (rotated on the left and right), or
// in the middle with the frame unbroken. In place it paints only its
// background.
#pragma once

#include "ui/editframework/cxEdit.h"
#include "ui/editframework/cxEditStyle.h"
#include "ui/editframework/cxEditViewData.h"
#include "ui/editframework/cxTextEditViewInfo.h"

class TcxCustomGroupBox;

enum TcxCaptionAlignment {
    alTopLeft,
    alTopCenter,
    alTopRight,
    alBottomLeft,
    alBottomCenter,
    alBottomRight,
    alLeftTop,
    alLeftCenter,
    alLeftBottom,
    alRightTop,
    alRightCenter,
    alRightBottom,
    alCenterCenter
};
K_ENUM_INFO(TcxCaptionAlignment, alTopLeft, alTopCenter, alTopRight, alBottomLeft, alBottomCenter,
            alBottomRight, alLeftTop, alLeftCenter, alLeftBottom, alRightTop, alRightCenter, alRightBottom,
            alCenterCenter)

inline bool IsVerticalCaptionAlignment(TcxCaptionAlignment A) {
    return A >= alLeftTop && A <= alRightBottom;
}
// Tenths of a degree: 900 reads upward on the left, 2700 downward on the right.
int GroupBoxCaptionEscapement(TcxCaptionAlignment A);
// Where a vertical caption w long and h thick stands in a W x H control
// (M: the shadow's 3 pixels or 0), and the origin its text is written from.
void GroupBoxVerticalCaptionRect(TcxCaptionAlignment A, int W, int H, int M, int w, int h, TRect& R,
                                 TPoint& Origin);

// The theme's group-box part, its enabled and disabled states and the
// text colour property of its caption.
constexpr int GroupBoxThemePart = 4, GroupBoxThemeEnabled = 1, GroupBoxThemeDisabled = 2,
              GroupBoxThemeTextColor = 3803;

class TcxGroupBoxStyle : public TcxCustomEditStyle {
    K_CLASS(TcxGroupBoxStyle, TcxCustomEditStyle)
public:
    TcxGroupBoxStyle(TPersistent* AOwner, bool ADirectAccess) : TcxCustomEditStyle(AOwner, ADirectAccess) {}
    // The box takes its parent's colour again, unless its controller gives one.
    void RestoreDefaults() override;
};

class TcxCustomGroupBoxProperties : public TcxCustomEditProperties {
    K_CLASS(TcxCustomGroupBoxProperties, TcxCustomEditProperties)
public:
    explicit TcxCustomGroupBoxProperties(TPersistent* AOwner = nullptr) : TcxCustomEditProperties(AOwner) {}
    const TComponentMeta* GetContainerClass() override;
    TcxCustomEditStyle* CreateStyle(TPersistent* AOwner, bool ADirectAccess) override;
};

class TcxGroupBoxViewInfo : public TcxCustomTextEditViewInfo {
    K_CLASS(TcxGroupBoxViewInfo, TcxCustomTextEditViewInfo)
public:
    TcxGroupBoxViewInfo() = default;
    void Paint(TcxCanvas* ACanvas) override;
    // 1: the item buttons' glyph at their left, the caption right of it.
    Byte GlyphSide = 0;
    bool IsDesigning2 = false;
    // The group box being painted (none for a cell).
    TcxCustomGroupBox* GroupBox = nullptr;
};

class TcxGroupBoxViewData : public TcxCustomEditViewData {
    K_CLASS(TcxGroupBoxViewData, TcxCustomEditViewData)
public:
    TcxGroupBoxViewData(TcxCustomEditProperties* AProperties, TcxCustomEditStyle* AStyle, bool AIsInplace)
        : TcxCustomEditViewData(AProperties, AStyle, AIsInplace) {}
    // ebsFlat stays flat when hot.
    TcxEditBorderStyle GetEffectiveBorderStyle(int AHotState) override;
    void Calculate(TcxCanvas* ACanvas, const TRect& ABounds, TPoint P, TMouseButton AButton,
                   TShiftState AShift, TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
    void GetBorderExtent(TRect& R) override;
    void GetClientExtent(TcxCustomEditViewInfo* AViewInfo, TRect& R) override;
    // Never with the caption at the bottom or on the right.
    bool HasShadow() override;

    TcxCaptionAlignment Alignment = alTopLeft;
    // The height of "Qq" in the caption font.
    int CaptionTextHeight = 13;
    TcxCustomGroupBox* GroupBox = nullptr;
};

class TcxCustomGroupBox : public TcxCustomEdit {
    K_CLASS(TcxCustomGroupBox, TcxCustomEdit)
public:
    explicit TcxCustomGroupBox(TComponent* AOwner = nullptr);
    TcxCustomGroupBox(TComponent* AOwner, const TcxCustomEditPropertiesMeta* APropertiesClass);
    ~TcxCustomGroupBox() override;

    TcxCustomEditViewData* CreateViewData() override;
    // The view data of the class, before the group box fills it in.
    virtual TcxGroupBoxViewData* NewViewData();
    void AdjustClientRect(TRect& Rect) override;
    void AdjustInnerControl() override {}
    bool IsVerticalCaption() const { return IsVerticalCaptionAlignment(FAlignment); }
    void UpdateVisibleCaption();
    void UpdateCaptionFont();

    TcxCaptionAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TcxCaptionAlignment Value);
    TFont* GetCaptionFont() const { return FCaptionFont; }
    const AnsiString& GetVisibleCaption() const { return FVisibleCaption; }
    // The height of "Qq" in the caption font.
    int GetCaptionTextHeight();

    void ContainerStyleChanged(TObject* Sender) override;
    // Frame and caption look different in another look: all of it repaints.
    void LookAndFeelChanged(TcxLookAndFeel* Sender, TcxLookAndFeelValues ChangedValues) override;
    // A click does not focus the group box.
    bool CanFocusOnClick() override { return false; }
    // The focus and the tab order go to the child controls.
    bool IsContainerClass() override { return true; }
    bool GetIsAccelCharHandling() const { return FIsAccelCharHandling; }

protected:
    void WndProc(TMessage& Message) override;
    void Paint() override;
    void CMTextChanged(TMessage& M) override;

private:
    void Initialize();
    // The view info's client rectangle in the style's colour.
    void FillClientBackground(HDC DC);
    TcxCaptionAlignment FAlignment = alTopLeft;
    TFont* FCaptionFont = nullptr;
    AnsiString FVisibleCaption;
    bool FIsAccelCharHandling = false;
};

class TcxGroupBox : public TcxCustomGroupBox {
    K_CLASS(TcxGroupBox, TcxCustomGroupBox)
public:
    explicit TcxGroupBox(TComponent* AOwner = nullptr) : TcxCustomGroupBox(AOwner) {}
};
