/*
 * Gives both picture dialogs, at construction, the filter that GraphicFilter builds from the base
 * class TGraphic.
 */
#include "platform/vcl/ExtDlgs.h"

#include "platform/vcl/Graphics.h"

TOpenPictureDialog::TOpenPictureDialog(TComponent* AOwner) : TOpenDialog(AOwner) {
    SetFilter(GraphicFilter(TGraphic::ClassRef()));
}

TSavePictureDialog::TSavePictureDialog(TComponent* AOwner) : TSaveDialog(AOwner) {
    SetFilter(GraphicFilter(TGraphic::ClassRef()));
}
