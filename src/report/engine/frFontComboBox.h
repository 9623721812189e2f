// TfrFontComboBox: the installed font families with a TrueType mark, the
// five most recently chosen fonts at the top (kept in the registry of the
// current user under MRURegKey as "Font0".."Font4" and "FontType0".."4",
// position 0 the most recent), and TfrFontPreview: the highlighted font's
// name written in that font in a small window beside the open list.
#pragma once

#include "report/engine/frComboBox.h"

#include "platform/vcl/ExtCtrls.h"

class TBitmap;
class TfrFontComboBox;

class TfrFontPreview : public TWinControl {
    K_CLASS(TfrFontPreview, TWinControl)
public:
    explicit TfrFontPreview(TfrFontComboBox* Combo);
    TPanel* GetPanel() const { return FPanel; }

protected:
    void CreateParams(TCreateParams& Params) override;

private:
    TPanel* FPanel;
};

class TfrFontComboBox : public TfrCustomComboBox {
    K_CLASS(TfrFontComboBox, TfrCustomComboBox)
public:
    explicit TfrFontComboBox(TComponent* AOwner = nullptr);
    ~TfrFontComboBox() override;
    static void Published(TPublisher& P);
    void Loaded() override;
    void WndProc(TMessage& Message) override;

    void PopulateList();
    void Reset();
    bool GetShowMRU() const { return FShowMRU; }
    void SetShowMRU(bool Value) { FShowMRU = Value; }
    const AnsiString& GetMRURegKey() const { return FMRURegKey; }
    void SetMRURegKey(const AnsiString& Value);
    Integer GetRecentCount() const { return FRecentCount; }
    TfrFontPreview* GetPreview() const { return FPreview; }
    TBitmap* GetTrueTypeMark() const { return FTrueTypeMark; }

    void DrawItem(Integer Index, TRect Rect, TOwnerDrawState State) override;

protected:
    void Click() override;
    void DropDown() override;
    void CloseUp() override;
    void PaintPicture(TCanvas* Canvas, const TRect& R) override;
    Integer FontItemHeight() override;

private:
    void WriteRecent();
    TfrFontPreview* FPreview = nullptr;
    TBitmap* FTrueTypeMark = nullptr;
    bool FShowMRU = true;
    AnsiString FMRURegKey;
    Integer FRecentCount = -1;
    bool FUpdating = false;
};

// The registry key the font combo keeps its recent fonts under by default.
extern const char* const frDefaultMRURegKey;
// The 15 x 12 TrueType mark (a new bitmap; the caller owns it).
TBitmap* frCreateTrueTypeMark();
