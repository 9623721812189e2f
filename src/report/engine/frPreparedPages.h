// TfrEMFPages: the prepared pages of a report. Each page is a page-info
// record (the paper of the design page it came from, the printer's metrics
// for it) and a stream the band engine prints the page's objects into; the
// objects are unpacked into a scratch design page only while the page is
// drawn, exported, hit-tested or edited.
//
// Page stream: version byte 25, then per object in print order its kind
// byte, for kind 10 its class name (string), and its prepared-page record
// (StreamMode 1, frView.h).
//
// Prepared-report file (".frp"), little-endian:
//   version 1 (25) | compression 1 | printer name string | page count int32 |
//   per page: end offset int32 (absolute, just after the page's data) |
//     paper size 16 | width, height int32 | orientation 1 | bin int32 |
//     use margins 1 | margins 4 x int32 | the page stream up to the end offset |
//   generator 1.
// Older files: a first byte outside 24..31 means no version byte (read as
// version 0); up to version 23 the records carry no bin (-1) and no margins.
// A compression byte of 2..254 marks the metafile format: a legacy string
// list whose first line is the printer name, the page count, and per page
// end offset int32 | paper size 16 | width, height int32 | orientation 1 |
// use margins 1 | a metafile, which becomes one picture covering the page.
//
// Reading refuses with EReadError, pages read so far kept: a page count
// that the bytes left cannot hold, an end offset outside (record start,
// stream size] or not increasing, and a compressed file (no decompressor
// exists here). Unpacking refuses a page whose object lies, reaches or keeps
// its text gaps beyond 2^14 report pixels (about 4.5 metres), which only a
// damaged file holds.
#pragma once

#include "report/engine/frPrinter.h"
#include "report/engine/frReportFile.h"

#include "platform/rtl/Object.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Controls.h"

#include <memory>
#include <vector>

class TBitmap;
class TCanvas;
class TMemoryStream;
class TStream;
class TfrPage;
class TfrReport;
class TfrView;

struct TfrPageInfo {
    TfrPageInfo();
    ~TfrPageInfo();
    TRect R{0, 0, 0, 0}; // where the preview last placed the page
    Integer pgSize = 0;
    Integer pgWidth = 0, pgHeight = 0;
    Byte pgOr = 0;
    Integer pgBin = 0;
    bool UseMargins = false;
    TRect pgMargins{0, 0, 0, 0};
    TfrPageMetrics PrnInfo;
    bool Visible = false;
    std::unique_ptr<TMemoryStream> Stream;
    std::unique_ptr<TfrPage> Page; // unpacked objects, or null
    // The preview's drawing of the page as last shown (frame, shadow and
    // objects), of the part DrawnPart of the page box, in unscrolled
    // coordinates, at zoom DrawnZoom with the page at DrawnAt; or null.
    std::unique_ptr<TBitmap> Drawn;
    TRect DrawnPart{0, 0, 0, 0};
    TRect DrawnAt{0, 0, 0, 0};
    Double DrawnZoom = 0;
};

class TfrEMFPages : public TObject {
    K_CLASS(TfrEMFPages, TObject)
public:
    explicit TfrEMFPages(TfrReport* AReport);
    ~TfrEMFPages() override;

    Integer GetCount() const { return Integer(FPages.size()); }
    // Requires 0 <= Index < GetCount().
    TfrPageInfo& GetPageInfo(Integer Index) const;
    void Clear();
    // A record for Page at Index (appended when Index >= GetCount()); returns
    // the design page's use-margins flag.
    bool Insert(Integer Index, TfrPage* Page);
    // Appends a record for Page and tells the report a page began.
    void Add(TfrPage* Page);
    void Delete(Integer Index);
    void UnpackPage(Integer Index);
    void PackPage(Integer Index);
    // Draws the page's objects into DrawRect, unpacking them first when
    // needed; a page whose visible flag is false frees its objects instead.
    // With SkipCovered (a screen drawn afresh) a picture wholly under the
    // opaque picture of a later one is not drawn, and false comes back when
    // such a later picture could not be drawn after all: the caller draws
    // the page again on a clean canvas, where that picture hides nothing.
    bool Draw(Integer Index, TCanvas* Canvas, const TRect& DrawRect, bool SkipCovered = false);
    void ExportPage(Integer Index);
    // Whether the page holds a JPEG picture, which drawing may have to
    // decode; unpacks the page's objects when needed.
    bool HoldsJpegPictures(Integer Index);
    // Pt in page coordinates. True when an event or a "URL" object answered.
    bool DoClick(Integer Index, const TPoint& Pt, bool Click, AnsiString& Hint, TCursor& Cursor);
    void SaveToStream(TStream* Stream);
    void LoadFromStream(TStream* Stream);

    TfrReport* GetReport() const { return FReport; }

    // Pictures too large to draw are noted by name as drawing meets them;
    // this says those not yet told in one message, each name once for as
    // long as these pages live. Drawing itself never asks: it runs inside a
    // paint or a print job.
    bool HasUntoldPictures() const { return !FUntoldPictures.empty(); }
    void TellPicturesNotDrawn();

private:
    void LoadMetafilePages(TStream* Stream);
    void NotePictureNotDrawn(const AnsiString& Name);
    TfrReport* FReport;
    std::vector<AnsiString> FUntoldPictures, FToldPictures;
    std::vector<std::unique_ptr<TfrPageInfo>> FPages;
};

// True for a target a click may hand to the shell: an http:, https: or ftp:
// address (a prepared file's object tags are outside input).
bool IsOpenableLink(const AnsiString& Target);
