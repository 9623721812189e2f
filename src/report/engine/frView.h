// Report objects: TfrObject (a named-property list scripts and the inspector
// read) and TfrView, the visual base every printable object derives from,
// with its common record in report and prepared-page streams.
//
// Common record (little-endian; v = frVersion of the stream being read,
// always 25 when written; "string"/"list" as in ReportStream.h, the legacy
// encodings below v 23):
//
//   #   field                        width        read when
//   1   Name                         string       v > 23, or v = 23 in mode 0
//   2   RecordVersion (written 2)    1            v > 23
//   3   RecordRevision               1            v > 23
//   4   Left, Top, Width, Height     4 x int32    always
//   5   Flags, FrameTyp              2 x 16       always
//   6   frame width code             int32        always
//   7   FrameColor                   int32        always
//   8   FrameStyle                   16           always
//   9   FillColor                    int32        always
//   10  DisplayFormat                int32        mode 0
//   11  DisplayFormatText            string       mode 0
//   12  lines (Memo / ExpandedMemo)  list         always, into Memo
//   13  Script                       list         v >= 23 and mode 0
//   14  Visible                      16           v >= 23 and mode 0
//   15  Restrictions                 16           v >= 24
//   16  Tag                          string       v >= 24
//   17  GapX, GapY                   2 x int32    v >= 24
//   18  BandAlign                    1            RecordVersion > 1
//
// Mode is StreamMode: 0 a design record, 1 a prepared-page record. Fields
// 10, 11, 13, 14 are written in mode 0 only.
//
// Frame width code: a whole width of 0..10 is written as itself, any other
// width as Round(w x 1000), a fractional width below 0.011 as 11. A code of
// 10 or less reads as whole pixels; otherwise the width is code / 1000.
#pragma once

#include "report/engine/Forward.h"

#include "platform/rtl/Object.h"
#include "platform/rtl/Types.h"
#include "platform/rtl/Variant.h"
#include "platform/win/DrawDefs.h"

#include <functional>
#include <memory>
#include <vector>

class TCanvas;
class TFont;
class TStream;
class TStrings;
class TStringList;
class TDataSet;
class TList;
class TMenuItem;
class TPopupMenu;

// Inspector type flags of a property.
constexpr Word frdtString = 1, frdtInteger = 2, frdtFloat = 4, frdtBoolean = 8, frdtColor = 16, frdtEnum = 32,
               frdtHasEditor = 64, frdtSize = 128, frdtOneObject = 256;

// Restrictions bits.
constexpr Word frrfDontEditMemo = 1, frrfDontEditScript = 2, frrfDontEditContents = 4, frrfDontModify = 8,
               frrfDontSize = 16, frrfDontMove = 32, frrfDontDelete = 64;

// Flags bits the base knows.
constexpr Word flStretched = 1, flOnePerPage = 0x2000, flDontUndo = 0x4000, flWantHook = 0x8000;

// Frame lines.
constexpr Word frftRight = 1, frftBottom = 2, frftLeft = 4, frftTop = 8;

// Object kinds.
constexpr Byte gtMemo = 0, gtPicture = 1, gtBand = 2, gtSubReport = 3, gtLine = 4, gtAddIn = 10;

enum TfrBandAlign : Byte { baNone, baLeft, baRight, baCenter, baWidth, baBottom, baTop, baRest };

constexpr std::uint32_t clNoColor = 0x1FFFFFFF;
constexpr std::uint32_t clBtnFaceColor = 0xFF00000F;

class TfrObject;
using TfrPropEditor = std::function<void(TObject* Inspected)>;

struct TfrPropRec {
    AnsiString PropName; // at most 32 characters
    Word PropType = 0;
    std::unique_ptr<TStringList> Enum;
    Variant EnumValues;
    TfrPropEditor PropEditor;
    TfrPropRec();
    ~TfrPropRec();
};

class TfrObject : public TObject {
    K_CLASS(TfrObject, TObject)
public:
    TfrObject();
    ~TfrObject() override;

    virtual void SetPropValue(const AnsiString& Name, const Variant& Value);
    virtual Variant GetPropValue(const AnsiString& Name);
    virtual Variant DoMethod(const AnsiString& MethodName, const Variant& Par1, const Variant& Par2,
                             const Variant& Par3);
    virtual void DefineProperties();

    void AddProperty(const AnsiString& PropName, Word PropType, TfrPropEditor PropEditor = {});
    // Names are one text separated by ';'; an empty first value keeps the
    // names as the values.
    void AddEnumProperty(const AnsiString& PropName, const AnsiString& EnumNames,
                         const std::vector<Variant>& EnumValues);
    void DelProperty(const AnsiString& PropName);
    void ClearProperties();
    // Any case; null when missing.
    TfrPropRec* FindPropRec(const AnsiString& PropName) const;
    Integer PropertyCount() const { return static_cast<Integer>(FProperties.size()); }
    TfrPropRec* Property(Integer Index) const { return FProperties.at(size_t(Index)).get(); }

    static void SetFontProp(TFont* Font, const AnsiString& Name, const Variant& Value);
    static Variant GetFontProp(TFont* Font, const AnsiString& Name);
    // The script methods of a string-list property named Prefix; Unassigned
    // when MethodName is none of them.
    Variant DoStringListMethod(TStrings* List, const AnsiString& MethodName, const AnsiString& Prefix,
                               const Variant& Par1, const Variant& Par2, const Variant& Par3);

private:
    std::vector<std::unique_ptr<TfrPropRec>> FProperties;
};

void EnsurePropertiesDefined(TfrObject* Object);

// What band alignment needs of the page an object is placed on; the design
// page fills it.
struct TfrPlacement {
    Integer LeftLimit = 0;
    Integer RightLimit = 0;
    std::vector<TfrView*> Objects; // the page's objects in page order
    // The band being printed, in page pixels; the band engine fills it.
    struct {
        bool Present = false;
        TfrView* View = nullptr; // its band object: objects belonging to it
        Integer Left = 0, Top = 0, Width = 0, Height = 0;
        Byte Type = 0;
        bool Stretched = false;
    } Band;
};

// The longest line or string a report stream holds (a 16-bit length).
constexpr size_t frMaxLineLength = 0xFFFF;
// EParserError "Text too long: ..." for an expanded text past Limit; a
// Line from 1 names the memo line whose expansion passed it.
[[noreturn]] void frRaiseTextTooLong(size_t Limit, Integer Line = 0);

class TfrView : public TfrObject {
    K_CLASS(TfrView, TfrObject)
public:
    TfrView();
    ~TfrView() override;

    void SetPropValue(const AnsiString& Name, const Variant& Value) override;
    Variant GetPropValue(const AnsiString& Name) override;
    Variant DoMethod(const AnsiString& MethodName, const Variant& Par1, const Variant& Par2,
                     const Variant& Par3) override;
    void DefineProperties() override;

    virtual void ShowBackground();
    virtual void ShowFrame();
    virtual void GetBlob(TObject* BlobField);
    virtual void OnHook(TfrView* View);
    virtual void AfterLoad();
    virtual void CalcGaps();
    virtual void RestoreCoord();
    virtual void Draw(TCanvas* ACanvas);
    virtual void Print(TStream* Stream);
    virtual void ExportData();
    virtual void LoadFromStream(TStream* Stream);
    virtual void SaveToStream(TStream* Stream);
    virtual void Resized();
    // Enlarged: 10 pixels more on every side. The caller deletes the region.
    virtual HRGN GetClipRgn(bool Enlarged);
    virtual void ShowEditor();
    // Appends the object's own items to the designer's context menu (the
    // base: a separator and "Stretched"); the designer calls it for one
    // selected object, or for several of one kind.
    virtual void DefinePopupMenu(TPopupMenu* Popup);
    // The object's XML element (frXMLExport.h): start and attributes,
    // without the closing "/>".
    virtual void SaveToFR3Stream(TStream* Stream);
    TRect GetClipRect(bool Enlarged) const;

    void Assign(TfrView* Source);
    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight);
    void CreateUniqueName();
    void BeginDraw(TCanvas* ACanvas);
    // The band object under the top-left corner on the page being designed.
    TfrView* FindBandUnder() const;
    // Replaces every bracketed expression by its formatted value. A text
    // that would take Before + its length past Limit characters is refused
    // (frRaiseTextTooLong, naming Line) before it grows; a Cancel seen
    // meanwhile ends it with EAbort.
    void ExpandExpressions(AnsiString& Text, size_t Limit = frMaxLineLength, size_t Before = 0,
                           Integer Line = 0);
    // What frSaneBounds asks of the object beyond the common record.
    virtual bool SaneExtent() const { return true; }

    // Frame width code of the record (see the header comment).
    static Integer FrameWidthCode(Single Width);
    static Single FrameWidthFromCode(Integer Code);

    // Library-wide state lives in frGlobals; these are the object's own.
    Byte Deferred = 0;
    struct TSaved {
        Integer Left = 0, Top = 0, Width = 0, Height = 0, GapX = 0, GapY = 0;
        Single FrameWidth = 1;
    } SavedBounds;
    AnsiString BaseName = "View";
    TCanvas* Canvas = nullptr;
    TRect PaintRect{};
    TStringList* ExpandedMemo = nullptr;
    TDataSet* BlobDataSet = nullptr;
    AnsiString BlobFieldName;
    Byte StreamMode = 0;
    AnsiString Name;
    Byte Kind = gtAddIn;
    Byte RecordVersion = 2;
    Byte RecordRevision = 0;
    Integer ID = 0;
    Byte Selected = 0;
    Integer UnstretchedLeft = 0, UnstretchedTop = 0, UnstretchedWidth = 0, UnstretchedHeight = 0;
    Double ScaleX = 1, ScaleY = 1;
    Integer OffsetX = 0, OffsetY = 0;
    Byte OnPrinter = 0;
    Integer Left = 0, Top = 0, Width = 0, Height = 0;
    Word Flags = flStretched;
    Word FrameTyp = 0;
    Single FrameWidth = 1;
    std::uint32_t FrameColor = 0;
    Word FrameStyle = 0;
    std::uint32_t FillColor = clNoColor;
    Integer DisplayFormat = 0;
    AnsiString DisplayFormatText;
    Word Visible = 0xFFFF;
    Integer GapX = 2, GapY = 1;
    Word Restrictions = 0;
    AnsiString Tag;
    TStringList* Memo = nullptr;
    TStringList* Script = nullptr;
    Byte BandAlign = baNone;
    TfrView* ParentBand = nullptr;
    TObject* ObjectPage = nullptr;

    bool IsBandOrSubReport() const;

private:
    void DrawFrameLine(Integer X1, Integer Y1, Integer X2, Integer Y2, bool Vertical);
    void PlaceByBandAlign();

protected:
    // Print's placement against the band being printed; ClearAlign also
    // drops the alignments it applied.
    void PlaceOnPrintedBand(bool ClearAlign);
    // Writes the placed object as an entry of a prepared page: its kind, an
    // add-in's class name and its record. A place the page reader would
    // refuse (frSaneBounds) is refused first, with EParserError naming it,
    // and nothing is written: every page a build writes reads back.
    void WritePreparedRecord(TStream* Stream);
};

class TfrStretcheable : public TfrView {
    K_CLASS(TfrStretcheable, TfrView)
public:
    Variant DoMethod(const AnsiString& MethodName, const Variant& Par1, const Variant& Par2,
                     const Variant& Par3) override;
    virtual Integer CalcHeight() = 0;
    virtual Integer MinHeight() = 0;
    virtual Integer RemainHeight() = 0;
    Byte PrintPhase = 0;
    // Set by the band split while a part begins at the top of an empty
    // page: the part takes at least one line, clipped, even one no page can
    // hold, so that every page the split starts takes some of the text.
    bool TakeOneLine = false;
    // Set by such a part when the line it took so was the text's last: the
    // object has shown all it holds, however much of its height is left.
    bool TookLastLine = false;
};

// Names once per build, in the output report's notes, a line of View no
// empty page can hold and that was printed clipped on a page of its own;
// Where names the line ("memo line 3").
void frNoteClippedLine(TfrView* View, const AnsiString& Where);
// Names View once per build with Text ("Object: <name>", then Text).
void frNoteClipped(TfrView* View, const AnsiString& Text);

// Positions and sizes a page can hold. A page is a few thousand report
// pixels; anything at or beyond 2^14 (about 4.5 metres) comes only from a
// damaged file, and would overflow sums such as Top + Height or walk lines
// of billions of pixels when drawn. Templates and prepared pages refuse an
// object outside these bounds as they read it.
constexpr Integer frGeometryLimit = 1 << 14;
// Geometry, gaps and frame width within those bounds (and what a kind adds:
// a memo's spacing).
bool frSaneBounds(const TfrView* V);
// A position, size, gap or spacing a script sets, as an integer; refused
// (EParserError) outside the bounds a template read is held to.
Integer frScriptGeometry(const AnsiString& Name, const Variant& Value);

// --- Items of the designer's context menu (DefinePopupMenu) -------------------
// The objects a menu command changes: every selected object of the open
// designer's page whose restrictions have none of the Forbidden bits; with no
// designer open, Self alone (under the same rule).
std::vector<TfrView*> frMenuTargets(TfrView* Self, Word Forbidden);
// Runs Change inside the open designer's change bracket (BeforeChange ..
// AfterChange, also when Change fails); without a designer just Change.
void frInDesignerChange(const std::function<void()>& Change);
void frAddMenuSeparator(TPopupMenu* Popup);
// An item whose click runs Click.
TMenuItem* frAddMenuItem(TPopupMenu* Popup, const AnsiString& Caption, std::function<void()> Click);
// A check item: a click flips the check and hands the new state to Apply
// inside the designer's change bracket.
TMenuItem* frAddMenuCheck(TPopupMenu* Popup, const AnsiString& Caption, bool Checked,
                          std::function<void(bool On)> Apply);
// A check item for one bit of Flags, applied to frMenuTargets(Self,
// don't-modify).
TMenuItem* frAddMenuFlag(TPopupMenu* Popup, TfrView* Self, const AnsiString& Caption, Word Bit);

// The object and property a script's object-dot-property path names.
void ResolveObjectPath(const AnsiString& Path, TfrObject*& Object, AnsiString& PropName);

// --- What the report and its pages answer (installed by the report) --------
// The report's object of that name (any case), or null.
extern std::function<TfrView*(const AnsiString& Name)> frFindReportObject;
// The design page with that 1-based number, or null.
extern std::function<TfrObject*(Integer PageNo)> frFindReportPage;
// The page View is placed on (the active page while printing, the designer's
// current one while designing); false when there is none.
extern std::function<bool(TfrView* View, TfrPlacement& Placement)> frPlacementOf;
// The report's before-print step for View (blob, before-print event).
extern std::function<void(TfrView* View)> frBeforePrint;
// The formatted text of one bracketed reference (the report's
// GetFormattedValue with the active object's display format).
extern std::function<void(const AnsiString& Reference, AnsiString& Text)> frFormatReference;
// Hands View to the current export filter.
extern std::function<void(TfrView* View)> frExportView;
