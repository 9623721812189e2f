// TPsfrExportFilter: the common base of the RTF and the workbook export
// filters. It writes nothing itself: for each prepared page it turns what
// the export pipeline hands over into two plain lists, one record per report
// object (TPsfrDataRec) and one per text line (TPsfrTextRec), positions and
// sizes in screen units (report pixels x ScreenPixelsPerInch / 96), fonts,
// frames, fills and rendered pictures worked out; the descendants write
// their format from those lists when a page ends.
//
// After the output file is closed the filter's own OnAfterExport hook may
// hand the generated files to OnEMail, then calls the application's handler
// it replaced.
#pragma once

#include "report/objects/PsfrExportText.h"

#include "report/engine/frExportFilter.h"

#include "platform/rtl/Types.h"
#include "platform/vcl/Graphics.h"

#include <memory>
#include <vector>

class TBitmap;
class TFont;
class TGraphic;
class TMemoryStream;
class TStringList;
class TStrings;

// Its own scope: the picture formats of the controls' drawing layer use the
// names ifGIF and ifBMP too, and the program sees both.
namespace PsFR_E {
enum TPsfrImageFormat { ifGIF, ifJPG, ifBMP };
K_ENUM_INFO(TPsfrImageFormat, ifGIF, ifJPG, ifBMP)
} // namespace PsFR_E
using PsFR_E::TPsfrImageFormat;

// Bits of TPsfrFontInfo::Style.
constexpr Byte psfsBold = 1, psfsItalic = 2, psfsUnderline = 4, psfsStrikeOut = 8;
// Bits of TPsfrDataRec::AlignCode.
constexpr Byte psalLeft = 1, psalRight = 2, psalTop = 4, psalBottom = 8, psalJustify = 16, psalCenter = 32,
               psalMiddle = 64;
// FillColor of an object without fill.
constexpr std::uint32_t psNoFill = 0x1FFFFFFF;

struct TPsfrFontInfo {
    AnsiString Name;
    Integer Size = 0; // points, never negative
    std::uint32_t Color = 0;
    Byte Style = 0;
    Byte Charset = 0;
};

// One report object of the page.
struct TPsfrDataRec {
    TPsfrDataRec();
    ~TPsfrDataRec();
    TPsfrDataRec(const TPsfrDataRec&) = delete;
    TPsfrDataRec& operator=(const TPsfrDataRec&) = delete;

    Extended X = 0, Y = 0;
    Extended Width = 0, Height = 0;
    AnsiString Text;       // memo text, or the check mark of a check box
    Integer TextWidth = 0; // screen pixels the text needs
    Byte AlignCode = 0;
    TPsfrFontInfo Font;
    Byte FrameTyp = 0; // 1 right, 2 bottom, 4 left, 8 top
    Single FrameWidth = 0;
    std::uint32_t FrameColor = 0;
    Word FrameStyle = 0;
    std::uint32_t FillColor = 0;
    // The object's fill whether frames are exported or not (psNoFill: none):
    // what the texts standing on it are seen against.
    std::uint32_t BackColor = psNoFill;
    AnsiString Name;
    Integer ObjectNameIndex = 0;
    AnsiString ClassName;
    bool AutoWidth = false;
    bool WordWrap = false;
    std::unique_ptr<TBitmap> Picture;
    Integer PictureWidth = 0, PictureHeight = 0;
    bool Rotated = false;
    bool Stretched = false;
    std::unique_ptr<TMemoryStream> RichStream; // a rich-text object's output record
    AnsiString RichPlainText;
};

// One text line of the page.
struct TPsfrTextRec {
    Extended X = 0, Y = 0;
    AnsiString Text;
    Integer Width = 0, Height = 0; // screen pixels of the text
    TPsfrFontInfo Font;
    TRect DrawRect{};
};

// What the filter hands to OnEMail: it fills Files and CreatedAt and reads
// StopAsking and DeleteFilesAfter; every other field is the handler's.
class TPsFREMailInfo : public TObject {
    K_CLASS(TPsFREMailInfo, TObject)
public:
    TPsFREMailInfo();
    ~TPsFREMailInfo() override;

    bool StopAsking = false;
    bool DeleteFilesAfter = false;
    AnsiString Recipient, Subject, Body;
    std::unique_ptr<TStringList> Files;
    std::unique_ptr<TStringList> Attachments;
    Integer Priority = 0;
    TDateTime CreatedAt = 0;
    AnsiString SenderName, SenderAddress, ReplyTo, Organization;
    std::unique_ptr<TStringList> CarbonCopies;
    std::unique_ptr<TStringList> BlindCopies;
    std::unique_ptr<TStringList> Headers;
};

using TPsFREMailEvent = TMethodPtr<void(TfrExportFilter* Sender, TPsFREMailInfo* EMailInfo, bool& Continue)>;

class TPsfrExportFilter : public TfrExportFilter {
    K_CLASS(TPsfrExportFilter, TfrExportFilter)
public:
    explicit TPsfrExportFilter(TComponent* AOwner = nullptr);
    ~TPsfrExportFilter() override;
    static void Published(TPublisher& P);

    void OnBeginDoc() override;
    void OnEndDoc() override {}
    void OnBeginPage() override;
    void OnEndPage() override;
    void OnData(Integer X, Integer Y, TfrView* View) override;
    void OnText(const TRect& DrawRect, Integer X, Integer Y, const AnsiString& Text, Integer FrameTyp,
                TfrView* View) override;
    // One single-line text record; the workbook filter writes it.
    virtual void WriteTextLine(TPsfrTextRec* Rec);
    virtual void PrepareEMailInfo();
    virtual void DeleteGeneratedFiles();
    virtual void ShowErrorMessage(const AnsiString& Msg);

    void ClearObjects();
    void ClearTexts();
    // A new memory stream holding Graphic as JPEG of Quality, positioned at
    // its end; the caller's to free.
    static std::unique_ptr<TMemoryStream> GraphicToJPEGStream(TGraphic* Graphic, Integer Quality);
    // Hands a rich-text record's plain text line by line to WriteTextLine.
    void SplitTextLines(TPsfrDataRec* Rec);
    Integer FileCount() const;

    static const char* const VersionText; // "DoVODidoveRedudiv 2.03"
    AnsiString GetVersion() const { return VersionText; }
    void SetVersion(const AnsiString&) {}

    bool ExportFrames = true;
    bool ExportImages = true;
    bool ExportRichText = true;
    bool EMailAfterGenerate = false;
    TPsFREMailEvent OnEMail;

    // Published by the descendants.
    AnsiString Author;
    AnsiString Creator;
    AnsiString Keywords;
    AnsiString Subject;
    AnsiString Title;
    TPixelFormat ImagePixelFormat = pf24bit;
    Integer ImageDPI = -1; // -1: the screen's resolution
    Integer JPEGQuality = 100;
    TPsfrImageFormat ExportImageFormat = PsFR_E::ifJPG;
    bool IsCreatorStored() const;

    // The state of a document being exported (read by the descendants and
    // the tests).
    std::unique_ptr<TStringList> Files;
    std::vector<AnsiString> ObjectNames;
    std::vector<std::unique_ptr<TPsfrDataRec>> Objects;
    std::vector<std::unique_ptr<TPsfrTextRec>> Texts;
    Integer PageIndex = 0;
    Extended PageWidth = 0, PageHeight = 0;
    TAfterExportEvent SavedAfterExport;
    // The last hand-over record; the filter's, freed before the next and
    // with the filter.
    std::unique_ptr<TPsFREMailInfo> MailInfo;

    // The hook installed as OnAfterExport.
    void AfterExport(const AnsiString& FileName);

    // GetTextExtent for the document being exported: one memory context
    // serves every measurement, and each character code is measured once
    // per font.
    TSize TextExtent(TFont* Font, const AnsiString& S);

private:
    struct TExtents;
    std::unique_ptr<TExtents> FExtents;
    void RecordMemo(TPsfrDataRec& Rec, TfrView* View);
    void RecordCheckBox(TPsfrDataRec& Rec, TfrView* View);
    bool RenderPicture(TPsfrDataRec& Rec, TfrView* View, Integer X, Integer Y);
};

// Screen pixels per inch, read once from the screen.
Integer ScreenPixelsPerInch();
// Report pixels to screen units.
Extended ToScreenUnits(Extended ReportPixels);

// The filters' text and control routines.
TSize GetTextExtent(TFont* Font, const AnsiString& S);
void DeleteFileIfExists(const AnsiString& FileName);
class TWinControl;
void EnableControls(TWinControl* Container, bool Enabled);

// The filters' texts (LoadReportString), in a range of their own (57000 up),
// outside the report library's.
constexpr Integer psCreatorText = 57000, psExportOptions = 57001, psExportFrames = 57002,
                  psExportRichText = 57003, psRichTextEncoding = 57004, psImageDPI = 57005,
                  psImagePixelFormat = 57006, psExportImages = 57007, psExportImageFormat = 57008,
                  psJPEGQuality = 57009, psAuthor = 57010, psKeywords = 57011, psOK = 57012, psCancel = 57013,
                  psTitle = 57014, psSubject = 57015, psRTFFilter = 57016, psRTFExportOptions = 57017,
                  psGraphicDataInBinary = 57018, psExcelFilter = 57019, psExcelExportOptions = 57020;
