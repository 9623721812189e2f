/*
 * Paints a small picture from a table of shape records, in table order over a filled background,
 * so a later shape covers an earlier one.
 */
#include "report/engine/frGlyphShapes.h"

void frPaintGlyphShapes(TCanvas* C, int Width, int Height, const std::vector<TfrGlyphShape>& Shapes) {
    C->GetBrush()->SetColor(frGlyphBackground);
    C->FillRect(TRect{0, 0, Width, Height});
    for (const TfrGlyphShape& S : Shapes) {
        // Ellipses and lines recolour the pen, so without this reset a following 'r' frame would
        // take their colour.
        C->GetPen()->SetColor(clBlack);
        switch (S.Kind) {
        case 'r':
            C->GetBrush()->SetColor(S.Color);
            C->Rectangle(S.X1, S.Y1, S.X2, S.Y2);
            break;
        case 'f':
            C->GetBrush()->SetColor(S.Color);
            C->FillRect(TRect{S.X1, S.Y1, S.X2, S.Y2});
            break;
        case 'e':
            C->GetBrush()->SetColor(clWhite);
            C->GetPen()->SetColor(S.Color);
            C->Ellipse(S.X1, S.Y1, S.X2, S.Y2);
            break;
        case 'l':
            C->GetPen()->SetColor(S.Color);
            C->MoveTo(S.X1, S.Y1);
            C->LineTo(S.X2, S.Y2);
            break;
        default:
            // A clear brush leaves the picture visible behind the letters; solid must return, or
            // later fills stay hollow.
            C->GetBrush()->SetStyle(bsClear);
            C->GetFont()->SetStyle({fsBold});
            C->GetFont()->SetColor(S.Color);
            C->TextOut(S.X1, S.Y1, S.Text);
            C->GetBrush()->SetStyle(bsSolid);
        }
    }
}
