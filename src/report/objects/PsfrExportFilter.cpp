/*
 * Collects what the report engine hands over into one list of object records and one of text
 * lines, and looks after the state of the document around them. OnBeginDoc resets everything and
 * hooks OnAfterExport; OnBeginPage empties both lists and reads the page size; OnData and OnText
 * then append records until OnEndPage moves PageIndex on. AfterExport runs last: it offers the
 * files for mailing, drops the records and calls the handler it replaced. Text is measured through
 * TextExtent, whose cache FExtents lives from one document start to that document's end.
 */
#include "report/objects/PsfrExportFilter.h"

#include "report/objects/frCheckBoxView.h"
#include "report/objects/frRichView.h"
#include "report/objects/frRoundRectView.h"

#include "report/engine/frBandView.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frLineView.h"
#include "report/engine/frLocale.h"
#include "report/engine/frMemoView.h"
#include "report/engine/frPreparedPages.h"
#include "report/engine/frReport.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StrUtils.h"
#include "platform/win/Windows.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Jpeg.h"
#include "platform/vcl/Metafile.h"
#include "platform/vcl/StdCtrls.h"

#include <array>
#include <cmath>
#include <limits>
#include <string>

const char* const TPsfrExportFilter::VersionText = "DoVODidoveRedudiv 2.03";

namespace {

// The caption of the library's error boxes.
constexpr Integer ErrorCaption = 55206;
// Memo Flags bits the records copy.
constexpr Word MemoWordWrap = 2, MemoAutoWidth = 8;
// Tested against a memo's Alignment. AlignCodeOf has no case with this bit set, so a rotated memo
// gets align code 0.
constexpr Integer RotatedBit = 4;

// Called after each freed record by ClearObjects and ClearTexts, so that windows keep responding
// while a large page is released. Does nothing when there is no Application.
void ProcessMessages() {
    if (Application) Application->ProcessMessages();
}

// Works on its own copy, so the caller's string keeps its code 1 characters.
AnsiString WithoutCode1(AnsiString S) {
    S.erase(std::remove(S.begin(), S.end(), '\x01'), S.end());
    return S;
}

// Copies the font into plain values, so a record stays valid after the view's font changes or a
// temporary mark font is gone. Style is a bit sum: bold and underlined gives 1 + 4 = 5.
TPsfrFontInfo FontInfo(TFont* Font) {
    TPsfrFontInfo Info;
    Info.Name = Font->GetName();
    Info.Size = std::abs(Font->GetSize());
    Info.Color = std::uint32_t(Font->GetColor());
    const TFontStyles S = Font->GetStyle();
    Info.Style = Byte((S.Contains(fsBold) ? psfsBold : 0) | (S.Contains(fsItalic) ? psfsItalic : 0) |
                      (S.Contains(fsUnderline) ? psfsUnderline : 0) | (S.Contains(fsStrikeOut) ? psfsStrikeOut : 0));
    Info.Charset = Byte(Font->GetCharset());
    return Info;
}

// The symbol font of a checked box's mark, as tall as the box.
std::unique_ptr<TFont> MarkFont(TfrCheckBoxView* Box) {
    auto Font = std::make_unique<TFont>();
    Font->SetName(frCheckMarkFont);
    Font->SetCharset(1);
    Font->SetColor(TColor(Box->CheckColor));
    Font->SetStyle({});
    Font->SetHeight(Box->Height);
    return Font;
}

// The object's own text decides: the export sees it before the box expands
// it for drawing.
bool MemoChecked(TfrCheckBoxView* Box) {
    // Only the first line counts. No memo, no lines, an empty first line or one that starts with
    // '0' all mean unchecked; "1" or "x" means checked.
    if (!Box->Memo || Box->Memo->GetCount() == 0) return false;
    const AnsiString First = Box->Memo->Get(0);
    return !First.empty() && First[0] != '0';
}

char MarkOf(TfrCheckBoxView* Box) {
    return Box->CheckStyle == csCheck ? frCheckMarkCode : frCrossMarkCode;
}

// Translates a memo's Alignment into psal bits. The low two bits pick left, right, center or
// justify; 8 adds the vertical middle, 16 the bottom, and neither means top. For example 10 is 8 +
// 2, so it gives psalMiddle | psalCenter = 64 + 32 = 96. Unlisted values give 0.
Byte AlignCodeOf(Integer Alignment) {
    switch (Alignment) {
    case 0: return 5;
    case 1: return 6;
    case 2: return 36;
    case 3: return 20;
    case 8: return 65;
    case 9: return 66;
    case 10: return 96;
    case 11: return 80;
    case 16: return 9;
    case 17: return 10;
    case 18: return 40;
    case 19: return 24;
    default: return 0;
    }
}

bool IsRotatedMemo(TfrView* View) {
    auto* Memo = dynamic_cast<TfrMemoView*>(View);
    return Memo && (Memo->Alignment & RotatedBit);
}

// Rounds ties to even through PsRound, so 2.5 gives 2, and clamps to the Integer range instead of
// letting the narrowing wrap. NaN and infinities give 0.
Integer RoundInt(Extended V) {
    const Int64 R = PsRound(V);
    return Integer(std::clamp<Int64>(R, std::numeric_limits<Integer>::min(), std::numeric_limits<Integer>::max()));
}

TfrReport* ExportingReport() {
    return MasterReport;
}

} // namespace

// The first call fixes the value for the rest of the run. If there is no Screen at that moment it
// is 96, which makes ToScreenUnits return its argument unchanged.
Integer ScreenPixelsPerInch() {
    static const Integer Value = Screen ? Screen->GetPixelsPerInch() : 96;
    return Value;
}

// At 120 pixels per inch, 80 report pixels become 100 screen units. The fraction is kept; callers
// that need whole pixels round the result themselves.
Extended ToScreenUnits(Extended ReportPixels) {
    return ReportPixels * ScreenPixelsPerInch() / 96;
}

// ---- records ----

TPsfrDataRec::TPsfrDataRec() = default;
// Defined here because the header only forward-declares TBitmap and TMemoryStream, and the
// unique_ptr members need the complete types to be destroyed.
TPsfrDataRec::~TPsfrDataRec() = default;

// Every list exists from the start, so an OnEMail handler can add to it without creating it.
// CreatedAt is the moment the record is made, after the export has finished.
TPsFREMailInfo::TPsFREMailInfo()
    : Files(std::make_unique<TStringList>()), Attachments(std::make_unique<TStringList>()),
      CreatedAt(Now()), CarbonCopies(std::make_unique<TStringList>()),
      BlindCopies(std::make_unique<TStringList>()), Headers(std::make_unique<TStringList>()) {}

TPsFREMailInfo::~TPsFREMailInfo() = default;

// ---- filter ----

TPsfrExportFilter::TPsfrExportFilter(TComponent* AOwner)
    : TfrExportFilter(AOwner), Creator(LoadReportString(psCreatorText)), Files(std::make_unique<TStringList>()) {
    ShowDialog = true;
}

// A text's extent on the measuring context is the sum of its characters'
// advances (no kerning, no added spacing) and the font's line height: each
// font met keeps the advance of every character code once measured, so a
// text costs one addition a character and no allocation.
struct TPsfrExportFilter::TExtents {
    // Everything of a font that measuring sees (its colour does not count).
    struct TMeasuredFont {
        // Two fonts that agree in all these values share one cached face. Style packs the flags
        // into one number, so bold italic is 1 + 2 = 3.
        Integer Height = 0, PixelsPerInch = 0, Charset = 0, Pitch = 0, Orientation = 0, Style = 0;
        AnsiString Name;

        explicit TMeasuredFont(TFont* Font) {
            const TFontStyles St = Font->GetStyle();
            Height = Font->GetHeight();
            PixelsPerInch = Font->GetPixelsPerInch();
            Charset = Integer(Font->GetCharset());
            Pitch = Integer(Font->GetPitch());
            Orientation = Font->GetOrientation();
            Style = St.Contains(fsBold) + 2 * St.Contains(fsItalic) + 4 * St.Contains(fsUnderline) +
                    8 * St.Contains(fsStrikeOut);
            Name = Font->GetName();
        }
        bool operator==(const TMeasuredFont& O) const {
            return Height == O.Height && PixelsPerInch == O.PixelsPerInch && Charset == O.Charset &&
                   Pitch == O.Pitch && Orientation == O.Orientation && Style == O.Style && Name == O.Name;
        }
    };
    struct TFace {
        // -1 marks a code that has not been measured yet; 0 cannot serve, as it is a possible
        // advance.
        explicit TFace(TMeasuredFont F) : Font(std::move(F)) { Advance.fill(-1); }
        TMeasuredFont Font;
        Integer Height = -1;
        std::array<Integer, 256> Advance;
    };
    TBitmap Measure;
    // Held by pointer so that Last, OnCanvas and the references FaceOf returns stay valid when the
    // vector grows.
    std::vector<std::unique_ptr<TFace>> Faces;
    TFace* Last = nullptr;    // the face of the last measurement
    TFace* OnCanvas = nullptr; // the face the canvas holds

    // Finds the cached face equal to Font, or adds one. The face of the previous call is tried
    // first, since successive measurements often use the same font; after that the search is
    // linear.
    TFace& FaceOf(TFont* Font) {
        TMeasuredFont Key(Font);
        if (Last && Last->Font == Key) return *Last;
        for (auto& F : Faces)
            if (F->Font == Key) return *(Last = F.get());
        Faces.push_back(std::make_unique<TFace>(std::move(Key)));
        return *(Last = Faces.back().get());
    }
    // Measures one character and stores its advance together with the line height. The canvas font
    // is assigned only when the canvas holds another face, so OnCanvas must be updated with every
    // assignment or advances would be stored under the wrong font.
    void Learn(TFace& Face, TFont* Font, Byte Code) {
        TCanvas* Canvas = Measure.GetCanvas();
        if (OnCanvas != &Face) {
            Canvas->GetFont()->Assign(Font);
            OnCanvas = &Face;
        }
        const TSize One = Canvas->TextExtent(AnsiString(1, char(Code)));
        Face.Advance[Code] = One.cx;
        Face.Height = One.cy;
    }
};

TPsfrExportFilter::~TPsfrExportFilter() = default;

// Adds up cached advances: for "AVA" in a new font, A and V are measured once each and three
// advances are summed. Empty text is 0 by 0 whatever the font, and a null font goes to
// GetTextExtent without caching.
TSize TPsfrExportFilter::TextExtent(TFont* Font, const AnsiString& S) {
    if (S.empty()) return TSize{0, 0};
    if (!Font) return GetTextExtent(nullptr, S);
    if (!FExtents) {
        FExtents = std::make_unique<TExtents>();
        // Nothing is drawn on this bitmap, its canvas only measures, so one pixel is enough.
        FExtents->Measure.SetSize(1, 1);
    }
    TExtents::TFace& Face = FExtents->FaceOf(Font);
    Integer Width = 0;
    for (const char C : S) {
        const Byte Code = Byte(C);
        if (Face.Advance[Code] < 0) FExtents->Learn(Face, Font, Code);
        Width += Face.Advance[Code];
    }
    // Height is valid here because S is not empty: at least one of its codes has been through
    // Learn, now or earlier.
    return TSize{Width, Face.Height};
}

void TPsfrExportFilter::Published(TPublisher& P) {
    using F = TPsfrExportFilter;
    // The defaults given here repeat the member initializers in the class, and the two must be
    // changed together.
    P.Prop("ExportFrames", &F::ExportFrames, &F::ExportFrames).Default(true);
    P.Prop("ExportImages", &F::ExportImages, &F::ExportImages).Default(true);
    P.Prop("ExportRichText", &F::ExportRichText, &F::ExportRichText).Default(true);
    P.Prop("EMailAfterGenerate", &F::EMailAfterGenerate, &F::EMailAfterGenerate).Default(false);
    P.Prop("Version", &F::GetVersion, &F::SetVersion).Stored(false);
    P.Prop("OnEMail", &F::OnEMail, &F::OnEMail);
}

// The constructor fills Creator with this same text, so only a value that differs from it needs
// storing.
bool TPsfrExportFilter::IsCreatorStored() const {
    return Creator != LoadReportString(psCreatorText);
}

void TPsfrExportFilter::OnBeginDoc() {
    FExtents.reset();
    ClearObjects();
    ClearTexts();
    ObjectNames.clear();
    Files->Clear();
    // The output file itself is the first entry, so it is mailed, and deleted if asked, along with
    // any name added later.
    Files->Add(FileName);
    PageIndex = 0;
    const TAfterExportEvent Hook(this, &TPsfrExportFilter::AfterExport);
    // The hook stays installed after an export. Without this comparison a second export would save
    // the filter's own hook as the replaced handler, and AfterExport would call itself without
    // end. A handler the application sets between two exports differs from the hook and is picked
    // up.
    if (!(OnAfterExport == Hook)) {
        SavedAfterExport = OnAfterExport;
        OnAfterExport = Hook;
    }
}

// The page size stays 0 by 0 when there is no report, no prepared pages, or PageIndex lies outside
// them.
void TPsfrExportFilter::OnBeginPage() {
    ClearObjects();
    ClearTexts();
    PageWidth = PageHeight = 0;
    TfrReport* Report = ExportingReport();
    if (Report && Report->EMFPages && PageIndex >= 0 && PageIndex < Report->EMFPages->GetCount()) {
        const TfrPageMetrics& M = Report->EMFPages->GetPageInfo(PageIndex).PrnInfo;
        PageWidth = ToScreenUnits(M.PageWidth);
        PageHeight = ToScreenUnits(M.PageHeight);
    }
}

// Leaves Objects and Texts filled, so a descendant can still write them at this point; the next
// OnBeginPage empties them. OnBeginPage finds its page by this counter, so an override has to keep
// it advancing.
void TPsfrExportFilter::OnEndPage() {
    ++PageIndex;
}

// SplitTextLines passes a record that lives only for the length of the call, so an override must
// copy whatever it wants to keep.
void TPsfrExportFilter::WriteTextLine(TPsfrTextRec*) {}

// Frees the records one at a time with messages handled in between. Until the final clear the list
// keeps its length with null in the freed places, which code run by those messages can meet.
void TPsfrExportFilter::ClearObjects() {
    for (auto& Rec : Objects) {
        Rec.reset();
        ProcessMessages();
    }
    Objects.clear();
}

void TPsfrExportFilter::ClearTexts() {
    for (auto& Rec : Texts) {
        Rec.reset();
        ProcessMessages();
    }
    Texts.clear();
}

Integer TPsfrExportFilter::FileCount() const {
    return Files->GetCount();
}

void TPsfrExportFilter::PrepareEMailInfo() {
    MailInfo = std::make_unique<TPsFREMailInfo>();
    // Copies the names into the record's own list, so a handler that edits it does not change what
    // DeleteGeneratedFiles removes.
    MailInfo->Files->Assign(Files.get());
}

// DeleteFileIfExists swallows failures, so one file that cannot be deleted does not keep the
// others from being tried.
void TPsfrExportFilter::DeleteGeneratedFiles() {
    for (Integer I = 0; I < Files->GetCount(); ++I) DeleteFileIfExists(Files->Get(I));
}

void TPsfrExportFilter::ShowErrorMessage(const AnsiString& Msg) {
    if (Application) Application->MessageBox(Msg, LoadReportString(ErrorCaption), MB_ICONERROR | MB_OK);
}

// The order matters: mailing needs the files, deletion follows it, and the replaced handler comes
// last. That handler may therefore find the files already deleted and the record lists empty.
void TPsfrExportFilter::AfterExport(const AnsiString& AFileName) {
    if (EMailAfterGenerate) {
        PrepareEMailInfo();
        // The handler is asked once, and again for as long as it leaves Continue true; StopAsking
        // ends the loop regardless. Continue and MailInfo carry over from round to round, so a
        // handler sees what it set before.
        bool Continue = false;
        do {
            if (OnEMail) OnEMail(this, MailInfo.get(), Continue);
            if (MailInfo->StopAsking) Continue = false;
        } while (Continue);
        if (MailInfo->DeleteFilesAfter) DeleteGeneratedFiles();
    }
    ClearObjects();
    ClearTexts();
    ObjectNames.clear();
    FExtents.reset();
    if (SavedAfterExport) SavedAfterExport(AFileName);
}

// A bitmap is compressed directly; any other graphic is first drawn on a bitmap of its own size.
// Graphic must not be null. Quality is clamped, so 0 becomes 1 and 150 becomes 100.
std::unique_ptr<TMemoryStream> TPsfrExportFilter::GraphicToJPEGStream(TGraphic* Graphic, Integer Quality) {
    auto Result = std::make_unique<TMemoryStream>();
    TJPEGImage Jpeg;
    if (auto* Bitmap = dynamic_cast<TBitmap*>(Graphic)) {
        Jpeg.Assign(Bitmap);
    } else {
        TBitmap Drawn;
        Drawn.SetSize(Graphic->GetWidth(), Graphic->GetHeight());
        Drawn.GetCanvas()->Draw(0, 0, Graphic);
        Jpeg.Assign(&Drawn);
    }
    // Has to precede JPEGNeeded, which does the compression with the quality set at that time.
    Jpeg.SetCompressionQuality(std::clamp(Quality, 1, 100));
    Jpeg.JPEGNeeded();
    Jpeg.SaveToStream(Result.get());
    return Result;
}

void TPsfrExportFilter::SplitTextLines(TPsfrDataRec* Rec) {
    if (Rec->RichPlainText.empty()) return;
    TStringList Lines;
    Lines.SetText(Rec->RichPlainText);
    TFont Font;
    Font.SetName("Arial");
    Font.SetSize(10);
    Extended RunningY = Rec->Y;
    for (Integer I = 0; I < Lines.GetCount(); ++I) {
        TPsfrTextRec Line;
        Line.X = Rec->X;
        Line.Y = RunningY;
        Line.Text = Lines.Get(I);
        // The added "W" leaves some spare width and gives a blank line its height. Without it an
        // empty line would measure 0 by 0 and the next line would land on top of it.
        const TSize Extent = TextExtent(&Font, Line.Text + "W");
        Line.Width = Extent.cx;
        Line.Height = Extent.cy;
        Line.Font = FontInfo(&Font);
        WriteTextLine(&Line);
        RunningY += Line.Height;
    }
}

// ---- OnData ----

bool TPsfrExportFilter::RenderPicture(TPsfrDataRec& Rec, TfrView* View, Integer X, Integer Y) {
    // The view is first recorded into a metafile and then drawn on a bitmap at the wanted
    // resolution. A false result means there is nothing to show, and OnData then drops the whole
    // object.
    TMetafile Metafile;
    Metafile.SetWidth(View->Width);
    Metafile.SetHeight(View->Height);
    {
        // The view is drawn at the origin with its band alignment off. The guard puts the
        // alignment and the position back even if Draw throws, but keeps whatever width and height
        // the drawing left.
        const Byte SavedAlign = View->BandAlign;
        View->BandAlign = baNone;
        ScopeGuard Back([&] {
            View->BandAlign = SavedAlign;
            View->SetBounds(X, Y, View->Width, View->Height);
        });
        View->SetBounds(0, 0, View->Width, View->Height);
        // The metafile gets its contents when this canvas is destroyed, so the block must close
        // before Metafile is drawn below.
        TMetafileCanvas Canvas(&Metafile, nullptr);
        View->Draw(&Canvas);
    }
    auto Bitmap = std::make_unique<TBitmap>();
    // A custom format cannot be made: the dialog offers it, so it stands
    // for the device's rather than failing the export.
    Bitmap->SetPixelFormat(ImagePixelFormat == pfCustom ? pfDevice : ImagePixelFormat);
    if (ImageDPI == -1) {
        Bitmap->SetSize(Metafile.GetWidth(), Metafile.GetHeight());
        if (Bitmap->GetWidth() > 0 && Bitmap->GetHeight() > 0) Bitmap->GetCanvas()->Draw(0, 0, &Metafile);
    } else {
        // Sizes are taken as 96 per inch: a view 480 wide at ImageDPI 150 gives 480 / 96 * 150 =
        // 750 pixels. A size that rounds to 0 leaves the bitmap empty, and the check below rejects
        // it.
        const Integer W = RoundInt(Extended(Metafile.GetWidth()) / 96 * ImageDPI);
        const Integer H = RoundInt(Extended(Metafile.GetHeight()) / 96 * ImageDPI);
        if (W > 0 && H > 0) {
            TMetafile Stretched;
            StretchMetafile(&Metafile, &Stretched, W, H);
            Bitmap->SetSize(W, H);
            Bitmap->GetCanvas()->Draw(0, 0, &Stretched);
        }
    }
    // This is the size the picture takes on the page, in screen units, and does not depend on
    // ImageDPI. The 750 pixel bitmap of a 480 wide view still reports 480 on a 96 pixel screen.
    Rec.PictureWidth = RoundInt(Rec.Width);
    Rec.PictureHeight = RoundInt(Rec.Height);
    if (Rec.PictureWidth == 0 || Rec.PictureHeight == 0 || Bitmap->GetWidth() <= 0 || Bitmap->GetHeight() <= 0)
        return false;
    Rec.Picture = std::move(Bitmap);
    return true;
}

void TPsfrExportFilter::RecordMemo(TPsfrDataRec& Rec, TfrView* View) {
    // The cast relies on OnData, which calls this only after a dynamic_cast to TfrMemoView has
    // succeeded.
    auto* Memo = static_cast<TfrMemoView*>(View);
    const Integer X = View->Left, Y = View->Top;
    // The record takes the memo's size as drawing gives it; its text is
    // laid out once, by the text pass that follows.
    if (TfrGlobals* G = TfrGlobals::Instance()) {
        // Only the position goes back; the width and height stay as PlaceForDraw leaves them.
        ScopeGuard Back([&] { View->SetBounds(X, Y, View->Width, View->Height); });
        View->SetBounds(0, 0, View->Width, View->Height);
        Memo->PlaceForDraw(G->ScratchBitmap->GetCanvas());
    }
    View->CalcGaps();
    // Pairs with CalcGaps and runs on every way out, so the view does not keep its adjusted
    // coordinates.
    ScopeGuard Restore([&] { View->RestoreCoord(); });
    TFont* Font = Memo->GetFont();
    TStrings* Lines = View->Memo;
    Rec.Text = WithoutCode1(Lines->GetText());
    // Extent is in screen pixels and View->Width in report pixels, so the extent is converted
    // first. At 120 pixels per inch an extent of 250 is 200 report pixels; a 40 character line in
    // a memo 100 wide keeps 100 * 40 / 200 = 20 characters.
    const auto Cut = [&](const AnsiString& Line, Integer Extent) {
        return FitTextToWidth(Line, View->Width, RoundInt(Extended(Extent) / ScreenPixelsPerInch() * 96));
    };
    const auto CutLine = [&](const AnsiString& Line) { return Cut(Line, TextExtent(Font, Line).cx); };
    // A lone line is cut by the share the object holds of the line with a
    // spare "W", the very extent that found it too wide.
    if (Lines->GetCount() == 1) {
        const Integer Extent = TextExtent(Font, Lines->Get(0) + "W").cx;
        if (Extent > View->Width) Rec.Text = Cut(WithoutCode1(Lines->Get(0)), Extent) + "\r\n";
    }
    Rec.Font = FontInfo(Font);
    Rec.TextWidth = RoundInt(Rec.Width) + 1;
    Rec.AutoWidth = View->Flags & MemoAutoWidth;
    Rec.WordWrap = View->Flags & MemoWordWrap;
    // Without word wrap the text built above is replaced: each line is cut on its own and ended
    // with CR LF. TextWidth starts at the object's width plus 1 and grows to the widest cut line
    // with a spare "W".
    if (!Rec.WordWrap) {
        Rec.Text.clear();
        for (Integer I = 0; I < Lines->GetCount(); ++I) {
            const AnsiString Cut = CutLine(WithoutCode1(Lines->Get(I)));
            Rec.TextWidth = std::max(Rec.TextWidth, Integer(TextExtent(Font, Cut + "W").cx));
            Rec.Text += Cut + "\r\n";
        }
    }
    Rec.Stretched = View->Flags & flStretched;
    // A memo counts as stretched only if its band stretches too; with no parent band its own flag
    // decides.
    if (View->ParentBand && !(View->ParentBand->Flags & flStretched)) Rec.Stretched = false;
    Rec.AlignCode = AlignCodeOf(Memo->Alignment);
}

void TPsfrExportFilter::RecordCheckBox(TPsfrDataRec& Rec, TfrView* View) {
    auto* Box = static_cast<TfrCheckBoxView*>(View);
    View->CalcGaps();
    ScopeGuard Restore([&] { View->RestoreCoord(); });
    // An unchecked box keeps empty text, but OnData still adds its record, so its frame and fill
    // are not lost.
    if (!MemoChecked(Box)) return;
    const auto Font = MarkFont(Box);
    Rec.Text = AnsiString(1, MarkOf(Box));
    Rec.TextWidth = TextExtent(Font.get(), Rec.Text).cx;
    Rec.AlignCode = psalCenter | psalTop;
    Rec.Font = FontInfo(Font.get());
}

// Builds the record for one object; bands and subreports get none. Rotated has to be set before
// the picture test that reads it, and the record joins Objects only at the end, so an early return
// leaves no trace in the lists.
void TPsfrExportFilter::OnData(Integer X, Integer Y, TfrView* View) {
    if (!View || View->IsBandOrSubReport()) return;
    auto Rec = std::make_unique<TPsfrDataRec>();
    Rec->X = ToScreenUnits(X);
    Rec->Y = ToScreenUnits(Y);
    Rec->Width = ToScreenUnits(View->Width);
    Rec->Height = ToScreenUnits(View->Height);
    Rec->Rotated = IsRotatedMemo(View);
    const AnsiString Class = View->ClassName();
    if (auto* Rich = dynamic_cast<TfrRichView*>(View)) {
        Rec->RichStream = std::make_unique<TMemoryStream>();
        const Integer L = View->Left, T = View->Top, W = View->Width, H = View->Height;
        // Print and the calls after it may change the view's bounds; the guard restores the ones
        // saved here, which RenderPicture and the memo branch then start from.
        ScopeGuard Back([&] { View->SetBounds(L, T, W, H); });
        Rich->Print(Rec->RichStream.get());
        Rich->RichEdit->SetBounds(0, 0, W, H);
        Rec->RichPlainText = Rich->RichEdit->GetLines()->GetText();
    }
    // Class names are compared exactly, so a class derived from TfrMemoView gets a picture here
    // and, through the dynamic_cast below, its text as well. Plain memos, check boxes and lines
    // are not rendered; a rotated memo is.
    if (ExportImages && Class != "TfrCheckBoxView" && (Class != "TfrMemoView" || Rec->Rotated) &&
        Class != "TfrLineView") {
        if (!RenderPicture(*Rec, View, X, Y)) return;
    }
    if (dynamic_cast<TfrMemoView*>(View))
        RecordMemo(*Rec, View);
    else if (dynamic_cast<TfrCheckBoxView*>(View))
        RecordCheckBox(*Rec, View);
    if (ExportFrames) {
        Rec->FillColor = View->FillColor;
        Rec->FrameColor = View->FrameColor;
        Rec->FrameStyle = View->FrameStyle;
        // Only the four side bits are kept, and a round rectangle is recorded without side lines.
        Rec->FrameTyp = dynamic_cast<TfrRoundRectView*>(View) ? 0 : Byte(View->FrameTyp & 15);
        Rec->FrameWidth = View->FrameWidth;
    }
    Rec->BackColor = View->FillColor;
    Rec->Name = View->Name;
    // Names are numbered from 0 in order of first appearance: A, B, A gives 0, 1, 0. The list
    // lasts for the whole document, so an object repeated on later pages keeps its index.
    auto At = std::find(ObjectNames.begin(), ObjectNames.end(), Rec->Name);
    if (At == ObjectNames.end()) At = ObjectNames.insert(ObjectNames.end(), Rec->Name);
    Rec->ObjectNameIndex = Integer(At - ObjectNames.begin());
    Rec->ClassName = Class;
    Objects.push_back(std::move(Rec));
}

// ---- OnText ----

void TPsfrExportFilter::OnText(const TRect& DrawRect, Integer X, Integer Y, const AnsiString& Text, Integer,
                               TfrView* View) {
    if (!View) return;
    // With images on, the picture made in OnData already contains this text, so a record would
    // show it twice.
    if (ExportImages && dynamic_cast<TfrRoundRectView*>(View)) return;
    auto* Memo = dynamic_cast<TfrMemoView*>(View);
    auto* Box = dynamic_cast<TfrCheckBoxView*>(View);
    if (!Memo && !Box) return;
    if (Memo && (Memo->Alignment & RotatedBit)) return;
    auto Rec = std::make_unique<TPsfrTextRec>();
    Rec->X = ToScreenUnits(X);
    Rec->Y = ToScreenUnits(Y);
    Rec->DrawRect = DrawRect;
    Rec->Text = Text;
    if (Memo) {
        TFont* Font = Memo->GetFont();
        TSize Extent = TextExtent(Font, Text);
        Rec->Width = Extent.cx;
        Rec->Height = Extent.cy;
        if (DrawRect.Top > Y + 0.5 * Rec->Height || DrawRect.Bottom < Y + 0.8 * Rec->Height) return;
        Rec->Font = FontInfo(Font);
        // The measured width is converted to report pixels to match View->Width. Only a line that
        // was really shortened is measured again.
        Rec->Text = FitTextToWidth(Text, View->Width, RoundInt(Extended(Rec->Width) / ScreenPixelsPerInch() * 96));
        if (Rec->Text != Text) Rec->Width = TextExtent(Font, Rec->Text).cx;
    } else {
        if (!MemoChecked(Box)) return;
        const auto Font = MarkFont(Box);
        Rec->Text = AnsiString(1, MarkOf(Box));
        const TSize Extent = TextExtent(Font.get(), Rec->Text);
        Rec->Width = Extent.cx;
        Rec->Height = Extent.cy;
        Rec->Font = FontInfo(Font.get());
        // Centers the mark across the box and sets it on the bottom edge. With a box 40 by 20 and
        // a mark 16 by 18, X moves by 12 and Y by 2.
        Rec->X += (ToScreenUnits(View->Width) - Rec->Width) / 2;
        Rec->Y += ToScreenUnits(View->Height) - Rec->Height;
    }
    Texts.push_back(std::move(Rec));
}

// ---- routines ----

TSize GetTextExtent(TFont* Font, const AnsiString& S) {
    if (S.empty()) return TSize{0, 0};
    // A memory context of the screen's kind; made per call, as the window
    // system it belongs to may be brought down and up between exports.
    TBitmap Measure;
    Measure.SetSize(1, 1);
    TCanvas* Canvas = Measure.GetCanvas();
    // With a null font the canvas measures with the font it already has.
    if (Font) Canvas->GetFont()->Assign(Font);
    return Canvas->TextExtent(S);
}

void DeleteFileIfExists(const AnsiString& FileName) {
    try {
        if (FileExists(FileName)) DeleteFile(FileName);
    } catch (...) {
        // A file that cannot go stays: the export itself succeeded.
    }
}

// Works through all nested children but leaves Container itself alone. Edits and combo boxes also
// change colour, so that a disabled field looks disabled.
void EnableControls(TWinControl* Container, bool Enabled) {
    for (Integer I = 0; I < Container->GetControlCount(); ++I) {
        TControl* Child = Container->GetControl(I);
        auto* Windowed = dynamic_cast<TWinControl*>(Child);
        if (Windowed && Windowed->GetControlCount() > 0) EnableControls(Windowed, Enabled);
        if (dynamic_cast<TCustomEdit*>(Child) || dynamic_cast<TCustomComboBox*>(Child))
            static_cast<TWinControl*>(Child)->SetColor(Enabled ? clWindow : clInactiveBorder);
        Child->SetEnabled(Enabled);
    }
}
