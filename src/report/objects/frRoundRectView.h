// TfrRoundRectView: a text object whose background is a rectangle with
// optionally rounded corners and a drop shadow, or a two-colour gradient
// (ShadowWidth -99; RoundSize then holds the gradient's style, FillColor is
// the start colour and ShadowColor the end colour).
//
// Record after the text object's (report/engine/frMemoView.h), 14 bytes:
//   ShadowColor int32, ShadowWidth int32, FrameShown 1 byte, RoundRect
//   1 byte, RoundSize int32.
#pragma once

#include "report/engine/frMemoView.h"

#include "platform/vcl/Graphics.h"


// Gradient styles (the value in RoundSize).
enum TfrGradientStyle : Integer {
    gsHorizontal, // vertical bands, left to right
    gsVertical, // horizontal bands, top to bottom
    gsElliptic,
    gsRectangle,
    gsVertCenter, // one-pixel rows from top and bottom to the middle
    gsHorizCenter // one-pixel columns from left and right to the middle
};

constexpr Integer frGradientMode = -99;

// Fills Rect from StartColor to EndColor in Style's pattern; any other
// style fills nothing.
void FillGradient(TCanvas* Canvas, const TRect& Rect, Integer Style, TColor StartColor, TColor EndColor);

class TfrRoundRectView : public TfrMemoView {
    K_CLASS(TfrRoundRectView, TfrMemoView)
public:
    TfrRoundRectView();

    void SetPropValue(const AnsiString& Name, const Variant& Value) override;
    Variant GetPropValue(const AnsiString& Name) override;
    void DefineProperties() override;
    void LoadFromStream(TStream* Stream) override;
    void SaveToStream(TStream* Stream) override;
    void ShowEditor() override;
    // The text keeps clear of the corners and, outside gradient mode, of
    // the shadow.
    void CalcGaps() override;
    void ShowBackground() override;
    void ShowFrame() override;

    bool IsGradient() const { return ShadowWidth == frGradientMode; }

    std::uint32_t ShadowColor = 0x808080;
    Integer ShadowWidth = 6;
    Byte FrameShown = 1;
    bool RoundRect = true;
    Integer RoundSize = 10;
};

void frInitRoundRectView();
void frDoneRoundRectView();
