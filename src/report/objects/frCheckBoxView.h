// TfrCheckBoxView: a check mark or a cross, shown when the expression in the
// first line of the object's text is true (non-zero).
//
// Record after the common one (report/engine/frView.h), read only from
// streams of format version above 23 (older ones keep the defaults):
//   CheckStyle  1 byte
//   CheckColor  int32
#pragma once

#include "report/engine/frView.h"

enum TfrCheckStyle : Byte { csCross, csCheck };

class TfrCheckBoxView : public TfrView {
    K_CLASS(TfrCheckBoxView, TfrView)
public:
    TfrCheckBoxView();

    void SetPropValue(const AnsiString& Name, const Variant& Value) override;
    Variant GetPropValue(const AnsiString& Name) override;
    void DefineProperties() override;
    // The mark is drawn while designing whatever the expression says.
    void Draw(TCanvas* ACanvas) override;
    // No items of its own, and none of the base's.
    void DefinePopupMenu(TPopupMenu*) override {}
    // The prepared page gets the expression's value, truncated, as the
    // first line: "-1" for a true comparison, "0" for a false one.
    void Print(TStream* Stream) override;
    // The export filter gets "X" for a checked box, "" otherwise.
    void ExportData() override;
    void LoadFromStream(TStream* Stream) override;
    void SaveToStream(TStream* Stream) override;

    // A first line that exists, is not empty and does not begin with "0".
    bool IsChecked() const;

    Byte CheckStyle = csCross;
    std::uint32_t CheckColor = 0;

private:
    void DrawMark();
};

// The symbol face's codes of the two marks.
constexpr char frCheckMarkCode = '\xFC', frCrossMarkCode = '\xFB';
constexpr const char* frCheckMarkFont = "Wingdings";

void frInitCheckBoxView();
void frDoneCheckBoxView();
