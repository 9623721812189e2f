// TfrShapeView: a figure drawn inside the object's rectangle with its frame
// colour and width as the outline and its fill colour as the inside.
//
// Record after the common one (report/engine/frView.h): ShapeKind, 1 byte.
#pragma once

#include "report/engine/frView.h"

enum TfrShapeKind : Byte {
    skRectangle,
    skRoundRectangle,
    skEllipse,
    skTriangle, // apex at the top centre
    skDiagonal1, // bottom left to top right
    skDiagonal2 // top left to bottom right
};

class TfrShapeView : public TfrView {
    K_CLASS(TfrShapeView, TfrView)
public:
    TfrShapeView();

    void SetPropValue(const AnsiString& Name, const Variant& Value) override;
    Variant GetPropValue(const AnsiString& Name) override;
    void DefineProperties() override;
    // Any other kind (from a file) keeps its value and draws no figure.
    void Draw(TCanvas* ACanvas) override;
    // No items of its own, and none of the base's.
    void DefinePopupMenu(TPopupMenu*) override {}
    void LoadFromStream(TStream* Stream) override;
    void SaveToStream(TStream* Stream) override;
    void SaveToFR3Stream(TStream* Stream) override;

    Byte ShapeKind = skRectangle;
};

void frInitShapeView();
void frDoneShapeView();
