// TfrBarCodeView: the add-in report object that prints a bar code. Its first
// memo line is the code (text or a bracketed expression evaluated when the
// report is built); a TfrBarcode draws it into a metafile stretched over the
// object, with the code as text beside the bars when ShowText is set.
//
// Record, after the common record (report/engine/frView.h), 24 bytes as the
// fields lie:
//   0 CheckSum 1 | 1 ShowText 1 | 2 reserved 1 | 3 BarType 1 (0..22) |
//   4 BarRecordVersion 1 (2; a block of version 1 has its Zoom halved) |
//   5 reserved 3 (carried as read) | 8 Zoom double | 16 Angle double
//   (read as the nearest quarter turn: 0, 90, 180 or 270)
// (little-endian IEEE doubles).
#pragma once

#include "report/objects/frBarcod.h"

#include "report/engine/frView.h"

#include <array>
#include <functional>

class TfrBarCodeView : public TfrView {
    K_CLASS(TfrBarCodeView, TfrView)
public:
    TfrBarCodeView();
    ~TfrBarCodeView() override;

    void DefineProperties() override;
    void Draw(TCanvas* ACanvas) override;
    // No items of its own, and none of the base's.
    void DefinePopupMenu(TPopupMenu*) override {}
    void Print(TStream* Stream) override;
    void LoadFromStream(TStream* Stream) override;
    void SaveToStream(TStream* Stream) override;
    void SaveToFR3Stream(TStream* Stream) override;
    void ShowEditor() override;

    TfrBarcode* Barcode = nullptr;
    Byte CheckSum = 1;
    Byte ShowText = 1;
    Byte Reserved0 = 0;
    Byte BarType = bcCode39;
    Byte BarRecordVersion = 2;
    std::array<Byte, 3> Reserved{};
    Double Zoom = 1.0;
    Double Angle = 0;

    // The code drawn in the designer for a memo that is empty or an
    // expression, and for a numeric symbology's non-numeric code.
    static constexpr const char* SampleCode = "12345678";
    static constexpr Integer BlockSize = 24;
};

// The editor dialog (TfrBarCodeForm) runs through this entry; null: the
// object has no editor in this program.
extern std::function<void(TfrBarCodeView* View)> frBarCodeEditor;

// Unit initialisation and finalisation (frObjects.cpp runs them).
void frBarCodeViewInit();
void frBarCodeViewDone();
