// TfrBandView (kind 2): a band's strip on the design page. The band type
// lives in FrameTyp, the data source (data bands) or group condition (group
// headers) in DisplayFormatText.
//
// Band Flags bits: 1 Stretched, 2 FormNewPage, 4 PrintIfSubsetEmpty,
// 8 Breaked, 16 OnFirstPage, 32 OnLastPage, 64 RepeatHeader,
// 128 PrintChildIfInvisible.
//
// Band record, after the common record (frView.h; v = frVersion):
//   v > 23: ChildBand string | Columns, ColumnWidth, ColumnGap,
//   NewColumnAfter 4 x int32 | then, when RecordVersion x 10 +
//   RecordRevision > 20, Master string. Writing sets RecordRevision to 1.
#pragma once

#include "report/engine/frView.h"

constexpr Word flBandNewPageAfter = 2, flBandPrintIfSubsetEmpty = 4, flBandBreaked = 8,
               flBandOnFirstPage = 16, flBandOnLastPage = 32, flBandRepeatHeader = 64,
               flBandPrintChildIfInvisible = 128;

// Band types.
enum TfrBandType : Byte {
    btReportTitle,
    btReportSummary,
    btPageHeader,
    btPageFooter,
    btMasterHeader,
    btMasterData,
    btMasterFooter,
    btDetailHeader,
    btDetailData,
    btDetailFooter,
    btSubDetailHeader,
    btSubDetailData,
    btSubDetailFooter,
    btOverlay,
    btColumnHeader,
    btColumnFooter,
    btGroupHeader,
    btGroupFooter,
    btCrossHeader,
    btCrossData,
    btCrossFooter,
    btChild,
    btNone
};

// Whether the designer draws band titles (on until the designer turns them off).
extern bool frShowBandTitles;

class TfrBandView : public TfrView {
    K_CLASS(TfrBandView, TfrView)
public:
    TfrBandView();

    void DefineProperties() override;
    void SetPropValue(const AnsiString& Name, const Variant& Value) override;
    Variant GetPropValue(const AnsiString& Name) override;
    // While printing NEXT, PRIOR and FIRST move the band's data set.
    Variant DoMethod(const AnsiString& MethodName, const Variant& Par1, const Variant& Par2,
                     const Variant& Par3) override;
    void Draw(TCanvas* ACanvas) override;
    HRGN GetClipRgn(bool Enlarged) override;
    void DefinePopupMenu(TPopupMenu* Popup) override;
    void LoadFromStream(TStream* Stream) override;
    void SaveToStream(TStream* Stream) override;
    void SaveToFR3Stream(TStream* Stream) override;

    Byte GetBandType() const { return Byte(FrameTyp); }
    void SetBandType(Byte Value) { FrameTyp = Value & 127; }
    bool IsCross() const;
    // Width of the title tab: the type's name in Arial 8 plus 8, at least 100.
    Integer TitleWidth() const;

    AnsiString ChildBand;
    AnsiString Master;
    Integer Columns = 1;
    Integer ColumnWidth = 200;
    Integer ColumnGap = 20;
    Integer NewColumnAfter = 1;
};
