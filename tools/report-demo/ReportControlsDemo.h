// The report library's own controls in one window: a top dock with two tool
// bars of speed buttons (the second also holding the font combo), an empty
// bottom dock to drop a bar into, and the script editor filling the rest.
// The layout is the table in ReportControlsDemo.cpp.
#pragma once

#include "platform/vcl/Forms.h"

class TfrDock;
class TfrToolBar;
class TfrFontComboBox;
class TfrSyntaxMemo;
class TfrTBButton;

class TReportControlsForm : public TForm {
    K_CLASS(TReportControlsForm, TForm)
public:
    explicit TReportControlsForm(TComponent* AOwner = nullptr);

    TfrDock* TopDock = nullptr;
    TfrDock* BottomDock = nullptr;
    TfrToolBar* FileBar = nullptr;
    TfrToolBar* FormatBar = nullptr;
    TfrFontComboBox* FontCombo = nullptr;
    TfrSyntaxMemo* Editor = nullptr;
    TfrTBButton* BoldButton = nullptr;
};
