// Computing and painting a text editor without a window: the view data
// turns a value into the text shown and its text flags, the view info keeps
// the text, its rectangle and rows and paints them. Editors that are not
// text editors (check box, label, track bar ...) reuse the view info.
#pragma once

#include "ui/editframework/cxDrawTextUtils.h"
#include "ui/editframework/cxEditViewData.h"
#include "ui/editframework/cxEditViewInfo.h"
#include "ui/editframework/cxTextEditProperties.h"

class TcxCustomEdit;

class TcxCustomTextEditViewInfo : public TcxCustomEditViewInfo {
    K_CLASS(TcxCustomTextEditViewInfo, TcxCustomEditViewInfo)
public:
    TcxCustomTextEditViewInfo() = default;

    void Paint(TcxCanvas* ACanvas) override;
    void ShiftBounds(int DX, int DY) override;
    void Assign(TcxContainerViewInfo* Source) override;
    // Draws the text (the view info's, in its font, colour and selection).
    virtual void DrawText(TcxCanvas* ACanvas);
    // Changes the font the text is drawn in (a link's underline, say).
    virtual void AdjustTextFont(TFont* AFont) { (void)AFont; }
    // Whether the painted text is cut at P, so that a hint must show all of
    // it; Text, IsMultiLine and TextRect then describe that hint. P and
    // AVisibleBounds are in the coordinates the view info is drawn in.
    virtual bool NeedShowHintAt(TcxCanvas* ACanvas, TPoint P, AnsiString& AText, bool& AIsMultiLine,
                                TRect& ATextRect, const TRect& AVisibleBounds);

    bool UsesComboBoxLook = false;
    bool InvertedSelection = false;
    TcxTextEditingStyle EditingStyle = tesEdit;
    bool PopupOpen = false;
    bool InnerEditShown = false;
    int MaxLineCount = 0;
    int SelStart = 0, SelLength = 0;
    TColor SelTextColor = clHighlightText, SelBackgroundColor = clHighlight;
    AnsiString Text;
    int DrawTextFlags = 0;
    // Valid rows of Text laid out in TextLayoutRect.
    bool TextLaidOut = false;
    TcxTextRows TextRows;
    int TextRowCount = 0;
    // The layout ended because MaxLineCount cut the text.
    bool TextCutByLineCount = false;
    TcxTextParams TextParams;
    TRect TextLayoutRect{};
    TRect TextRect{};
};

class TcxCustomTextEditViewData : public TcxCustomEditViewData {
    K_CLASS(TcxCustomTextEditViewData, TcxCustomEditViewData)
public:
    TcxCustomTextEditViewData(TcxCustomTextEditProperties* AProperties, TcxCustomEditStyle* AStyle,
                              bool AIsInplace);

    TcxCustomTextEditProperties* GetProperties() const {
        return static_cast<TcxCustomTextEditProperties*>(Properties);
    }
    virtual bool NeedsInnerEdit();
    virtual bool UsesComboBoxLook() { return false; }
    virtual void CalculateDrawTextFlags(TcxCanvas* ACanvas, TcxCustomTextEditViewInfo* AViewInfo);
    virtual void DisplayValueToDrawValue(const Variant& ADisplayValue, TcxCustomTextEditViewInfo* AViewInfo);
    virtual void ValueToDisplay(const Variant& AEditValue, TcxCustomTextEditViewInfo* AViewInfo);
    void EditValueToDrawValue(TcxCanvas* ACanvas, const Variant& AEditValue,
                              TcxCustomEditViewInfo* AViewInfo) override;
    virtual int GetDrawTextFlags();
    virtual void GetTextMargins(TRect& AMargins);

    void Calculate(TcxCanvas* ACanvas, const TRect& ABounds, TPoint P, TMouseButton AButton,
                   TShiftState AShift, TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
    void GetContentSize(TcxCanvas* ACanvas, const Variant& AValue, TSize& ASize,
                        const TcxEditSizeProperties& ASizeProperties) override;
    void GetClientExtent(TcxCustomEditViewInfo* AViewInfo, TRect& R) override;

    bool UseProviderFormat = false;
    // The editor the view data computes for; nullptr for a cell.
    TcxCustomEdit* Edit = nullptr;
    int MaxLineCount = 0;
    // The highlighted part of the text (incremental search).
    int SelStart = 0, SelLength = 0;
};
