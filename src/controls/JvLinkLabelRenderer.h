// Draws the link label's node tree: works out the style and colour of every
// text run from the areas around it and feeds runs and breaks to the text
// handler; repaints one link alone in the colour of its state.
#pragma once

#include "controls/JvLinkLabelTextHandler.h"

class TDefaultRenderer : public IStartingPosObserver {
public:
    TDefaultRenderer() = default;
    virtual ~TDefaultRenderer() = default;

    TColor GetLinkColor() const { return FLinkColor; }
    void SetLinkColor(TColor Value) { FLinkColor = Value; }
    TColor GetLinkColorClicked() const { return FLinkColorClicked; }
    void SetLinkColorClicked(TColor Value) { FLinkColorClicked = Value; }
    TColor GetLinkColorHot() const { return FLinkColorHot; }
    void SetLinkColorHot(TColor Value) { FLinkColorHot = Value; }
    TFontStyles GetLinkStyle() const { return FLinkStyle; }
    void SetLinkStyle(TFontStyles Value) { FLinkStyle = Value; }

    void PaintTree(TCanvas* Canvas, const TRect& R, TNodeTree* Tree);
    void PaintNode(TCanvas* Canvas, const TRect& R, TAreaNode* Area);
    Integer LaidOutHeight() const { return FLaidOutHeight; }

    void StartFound(Integer X, Integer Y, TAreaNode* Area) override { Area->StartPos = TPoint{X, Y}; }

protected:
    virtual void PaintArea(TAreaNode* Area, TFontStyles Style, TColor Color);
    // The link-state markers become the link colours.
    virtual TColor TranslateColor(TColor Color);

private:
    TColor FLinkColor = clBlue;
    TColor FLinkColorClicked = clRed;
    TColor FLinkColorHot = clPurple;
    TFontStyles FLinkStyle{fsUnderline};
    TTextHandler* FTextHandler = nullptr;
    Integer FLaidOutHeight = 0;
};
