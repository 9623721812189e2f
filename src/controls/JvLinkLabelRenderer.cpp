/*
 * Draws a node tree, or one area of it, through a TTextHandler that does the layout. PaintTree
 * starts at the root and has the link rectangles collected afterwards, while PaintNode sets up the
 * handler and PaintArea walks the children. Style and colour pass down by value, so a tag affects
 * just its own content.
 */
#include "controls/JvLinkLabelRenderer.h"

#include "platform/vcl/Graphics.h"

void TDefaultRenderer::PaintTree(TCanvas* Canvas, const TRect& R, TNodeTree* Tree) {
    TRootNode* Root = Tree->GetRoot();
    Root->StartPos = TPoint{R.Left, R.Top};
    PaintNode(Canvas, R, Root);
    Root->CollectLinkRects();
}

void TDefaultRenderer::PaintNode(TCanvas* Canvas, const TRect& R, TAreaNode* Area) {
    TTextHandler Handler(R, Area->StartPos.X, Area->StartPos.Y, Canvas);
    // Points to a local object, so it is reset on the exception path too.
    FTextHandler = &Handler;
    try {
        PaintArea(Area, Area->GetStyles(), Area->GetColor());
        // Text still buffered has to be put out before the height is read.
        Handler.EmptyBuffer();
    } catch (...) {
        FTextHandler = nullptr;
        throw;
    }
    FLaidOutHeight = Handler.LaidOutHeight();
    FTextHandler = nullptr;
}

void TDefaultRenderer::PaintArea(TAreaNode* Area, TFontStyles Style, TColor Color) {
    // While text is still buffered, the start of this area isn't settled, so the handler is asked
    // to observe it.
    if (FTextHandler->IsBufferEmpty())
        Area->StartPos = TPoint{FTextHandler->GetCurrentX(), FTextHandler->GetCurrentY()};
    else
        FTextHandler->ObserveStart(this, Area);
    Area->Styles = Style;
    Area->Color = TranslateColor(Color);
    for (TNode* Child : Area->Children) {
        TFontStyles ChildStyle = Style;
        TColor ChildColor = TranslateColor(Color);
        if (auto S = dynamic_cast<TStyleNode*>(Child)) {
            ChildStyle.Include(S->Style);
        } else if (auto C = dynamic_cast<TColorNode*>(Child)) {
            ChildColor = C->Color;
        } else if (dynamic_cast<TLinkNode*>(Child)) {
            // The link style is added to the inherited one: an underlined link inside a bold tag
            // is both.
            ChildStyle = ChildStyle + FLinkStyle;
            ChildColor = FLinkColor;
        } else if (auto Run = dynamic_cast<TStringNode*>(Child)) {
            FTextHandler->AddText(Run, ChildStyle, ChildColor);
        } else if (auto Action = dynamic_cast<TActionNode*>(Child)) {
            if (Action->Action == atLineBreak)
                FTextHandler->AddLineBreak();
            else
                FTextHandler->AddParagraphBreak();
        }
        if (auto ChildArea = dynamic_cast<TAreaNode*>(Child)) PaintArea(ChildArea, ChildStyle, ChildColor);
    }
}

// Resolves the three link colour constants at paint time, so new settings need no new parse; other
// colours pass unchanged.
TColor TDefaultRenderer::TranslateColor(TColor Color) {
    if (Color == clLinkNormal) return FLinkColor;
    if (Color == clLinkClicked) return FLinkColorClicked;
    if (Color == clLinkHot) return FLinkColorHot;
    return Color;
}
