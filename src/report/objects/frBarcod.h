// TfrBarcode: turns a text into the bars and spaces of one of 23 linear
// symbologies and draws them, rotated, on a canvas.
//
// Module string (the encoding stage's output), one character per element:
//   "0".."3"  space of width w0..w3
//   "5".."8"  bar of full height, width w0..w3
//   "A".."D"  bar of 2/5 height, width w0..w3
// Widths, recomputed on every encoding: w0 = Modul, w1 = Round(Modul x
// Ratio) (halves to even), w2 = 3 x w1 / 2 (truncated), w3 = 2 x w1.
// A pattern written as width digits "1".."4" (bar first) maps bars to
// "5".."8" and spaces to "0".."3".
#pragma once

#include "report/objects/Forward.h"

#include "platform/rtl/Component.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Types.h"

class TCanvas;

enum TfrBarcodeType : Byte {
    bcCode_2_5_interleaved,
    bcCode_2_5_industrial,
    bcCode_2_5_matrix,
    bcCode39,
    bcCode39Extended,
    bcCode128A,
    bcCode128B,
    bcCode128C,
    bcCode93,
    bcCode93Extended,
    bcCodeMSI,
    bcCodePostNet,
    bcCodeCodabar,
    bcCodeEAN8,
    bcCodeEAN13,
    bcCodeUPC_A,
    bcCodeUPC_E0,
    bcCodeUPC_E1,
    bcCodeUPC_Supp2,
    bcCodeUPC_Supp5,
    bcCodeEAN128A,
    bcCodeEAN128B,
    bcCodeEAN128C,
};
constexpr Integer frBarcodeTypeCount = 23;

enum TfrCheckSumMethod : Byte { csmNone, csmModulo10 };

struct TfrBarcodeTypeInfo {
    const char* DisplayName;
    bool Numeric;
};
// By ordinal; the editor's type list shows the display names.
const TfrBarcodeTypeInfo& frBarcodeTypeInfo(TfrBarcodeType Typ);

class TfrBarcode : public TComponent {
    K_CLASS(TfrBarcode, TComponent)
public:
    explicit TfrBarcode(TComponent* AOwner = nullptr);

    Integer GetHeight() const { return FHeight; }
    void SetHeight(Integer Value);
    const AnsiString& GetText() const { return FText; }
    void SetText(const AnsiString& Value);
    Integer GetTop() const { return FTop; }
    void SetTop(Integer Value);
    Integer GetLeft() const { return FLeft; }
    void SetLeft(Integer Value);
    Integer GetModul() const { return FModul; }
    // Only 1..49; other values are ignored.
    void SetModul(Integer Value);
    Double GetRatio() const { return FRatio; }
    void SetRatio(Double Value);
    TfrBarcodeType GetTyp() const { return FTyp; }
    void SetTyp(TfrBarcodeType Value);
    bool GetChecksum() const { return FCheckSum; }
    void SetChecksum(bool Value);
    TfrCheckSumMethod GetCheckSumMethod() const { return FCheckSumMethod; }
    void SetCheckSumMethod(TfrCheckSumMethod Value);
    Double GetAngle() const { return FAngle; }
    void SetAngle(Double Value);
    std::uint32_t GetColor() const { return FColor; }
    void SetColor(std::uint32_t Value);
    std::uint32_t GetColorBar() const { return FColorBar; }
    void SetColorBar(std::uint32_t Value);

    // Encodes and adds up the module widths.
    Integer GetWidth();
    // Scales Modul so that the symbol comes near Value pixels.
    void SetWidth(Integer Value);

    // The module string of Text (may rewrite Text: trimmed, padded, check
    // digit). Raises Exception with the encoder's texts.
    AnsiString MakeData();
    // Width in pixels of one module code; raises "%s: internal Error" for a
    // character outside the alphabet.
    Integer ModuleWidth(char Code) const;

    void DrawBarcode(TCanvas* Canvas);

    TNotifyEvent OnChange;

    // Check characters by the published rules (digits only; others count 0).
    static char CheckSumModulo10(const AnsiString& Digits);
    static char CheckSumSupp5(const AnsiString& Digits);
    static char CheckSumMSI(const AnsiString& Digits);

private:
    void Changed();
    void ClampRatio();
    void MakeModules();
    AnsiString Code_2_5_interleaved();
    AnsiString Code_2_5_industrial();
    AnsiString Code_2_5_matrix();
    AnsiString Code_39();
    AnsiString Code_39Extended();
    AnsiString Code_128();
    AnsiString Code_93();
    AnsiString Code_93Extended();
    AnsiString Code_MSI();
    AnsiString Code_PostNet();
    AnsiString Code_Codabar();
    AnsiString Code_EAN8();
    AnsiString Code_EAN13();
    AnsiString Code_UPC_A();
    AnsiString Code_UPC_E();
    AnsiString Code_Supp2();
    AnsiString Code_Supp5();
    [[noreturn]] void BadData(const char* Symbology) const;

    Integer FHeight = 0;
    AnsiString FText;
    Integer FTop = 0, FLeft = 0;
    Integer FModul = 1;
    Double FRatio = 2.0;
    TfrBarcodeType FTyp = bcCodeEAN13;
    bool FCheckSum = false;
    TfrCheckSumMethod FCheckSumMethod = csmModulo10;
    Double FAngle = 0;
    std::uint32_t FColor = 0xFFFFFF;
    std::uint32_t FColorBar = 0;
    Integer FModules[4] = {1, 2, 3, 4};
};
