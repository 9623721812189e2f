// The picture dialogs: the open and save dialogs with the filter of every
// registered picture class. They ask through the dialog requests like the
// plain file dialogs (no preview pane).
#pragma once

#include "platform/vcl/Dialogs.h"

class TOpenPictureDialog : public TOpenDialog {
    K_CLASS(TOpenPictureDialog, TOpenDialog)
public:
    explicit TOpenPictureDialog(TComponent* AOwner = nullptr);
};

class TSavePictureDialog : public TSaveDialog {
    K_CLASS(TSavePictureDialog, TSaveDialog)
public:
    explicit TSavePictureDialog(TComponent* AOwner = nullptr);
};
