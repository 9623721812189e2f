// Prepared pages and prepared-report files (see frPreparedPages.h).
#include "report/engine/frPreparedPages.h"

#include "report/engine/ReportStream.h"
#include "report/engine/frCompressor.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frLocale.h"
#include "report/engine/frMemoView.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frPage.h"
#include "report/engine/frPictureView.h"
#include "report/engine/frReport.h"
#include "report/engine/frView.h"

#include "platform/os/Shell.h"
#include "platform/rtl/Arith.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Jpeg.h"
#include "platform/vcl/Metafile.h"
#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

const char* const ReadErrorText = "Stream read error";

// The scratch page holding a record's objects: its paper applied through the
// report printer, the record's margins.
std::unique_ptr<TfrPage> MakeScratchPage(const TfrPageInfo& Info) {
    // The record keeps UseMargins as a bool while the page holds a number, so true becomes -1 here
    // and Insert turns any nonzero value back into true.
    auto Page = std::make_unique<TfrPage>(Info.pgSize, Info.pgWidth, Info.pgHeight, Info.pgOr, Info.pgBin);
    Page->pgMargins = Info.pgMargins;
    Page->UseMargins = Info.UseMargins ? -1 : 0;
    return Page;
}

// Fills the record's metrics for its paper the way a design page takes them.
void ApplyPaper(TfrPageInfo& Info) {
    // The page is built only so that its constructor works out PrnInfo, and it is dropped at the
    // end. Prepared files do not store these metrics, so both loaders call this for every page
    // they read.
    TfrPage Page(Info.pgSize, Info.pgWidth, Info.pgHeight, Info.pgOr, Info.pgBin);
    Info.PrnInfo = Page.PrnInfo;
}

// Destroys the unpacked objects but keeps the record's stream, so UnpackPage can build them again.
// CurPage and CurView are cleared first, because they would otherwise point into the destroyed
// page. The search for CurView has to run while the object list still exists. A record that is not
// unpacked is left as it is.
void FreePage(TfrPageInfo& Info) {
    if (Info.Page && CurPage == Info.Page.get()) CurPage = nullptr;
    if (Info.Page && CurView) {
        for (TfrView* V : Info.Page->Objects)
            if (CurView == V) CurView = nullptr;
    }
    Info.Page.reset();
}

// The field order must match what LoadFromStream reads after the end position. With the bin the
// head takes 2 + 4 + 4 + 1 + 4 + 1 = 16 bytes, without it 12.
void WriteRecordHead(TStream* S, const TfrPageInfo& I, bool WithBin) {
    WriteStreamWord(S, Word(I.pgSize));
    WriteStreamInteger(S, I.pgWidth);
    WriteStreamInteger(S, I.pgHeight);
    WriteStreamByte(S, I.pgOr);
    if (WithBin) WriteStreamInteger(S, I.pgBin);
    WriteStreamByte(S, I.UseMargins ? 1 : 0);
}

// Converting a double outside the Integer range is undefined, so the value is clamped first: 1e12
// gives 2147483647. Infinity and NaN give 0.
Integer RoundInt(Double X) {
    if (!std::isfinite(X)) return 0;
    return Integer(Round(std::clamp(X, -2147483648.0, 2147483647.0)));
}

// Where another program's document in a prepared page ends: the page's
// entries store no end, so it is the first position from which the rest of
// the page reads as whole entries, each read by its own object, up to the
// page's last byte; or the page's end itself (the document its last object)
// when nothing after the document's start even begins like an entry. One
// entry that happens to read is not taken for that: the whole rest is.
// Records name their objects from version 24 on; older pages tell nothing.
class TPageTail {
public:
    // The size is taken once, so the stream must not change while this object is in use. A page of
    // 1,000 bytes gets a budget of 4,064 steps, shared by all later questions and not refilled
    // between them.
    explicit TPageTail(TMemoryStream* Stream) : FStream(Stream), FSize(Stream->GetSize()) {
        // Every position is judged once; the work stays in proportion to
        // the page's size even where a crafted one is full of near-misses.
        FBudget = 64 + 4 * FSize;
    }

    // Returns the start of the first entry from which the page reads through to its end, FSize
    // when nothing after From looks like an entry, or -1 when it cannot tell. The answer -1 covers
    // old versions, a spent budget, and heads that were found but led nowhere. frVersion must
    // still be the page's own version, as UnpackPage sets it.
    Int64 FirstFrom(Int64 From) {
        if (frVersion <= 23) return -1;
        bool Begun = false; // something after From begins like an entry
        for (Int64 P = std::max<Int64>(From, 0); P < FSize; ++P) {
            if (--FBudget < 0) return -1;
            if (!Head(P)) continue;
            Begun = true;
            if (ReadsWhole(P)) return P;
            if (FBudget < 0) return -1;
        }
        return Begun ? -1 : FSize;
    }

private:
    const Byte* Bytes() const { return static_cast<const Byte*>(FStream->GetMemory()); }
    // Compares At with FSize - Count instead of adding At and Count, so a huge count cannot
    // overflow the sum.
    bool Has(Int64 At, Int64 Count) const { return At >= 0 && Count >= 0 && At <= FSize - Count; }
    // Copies the bytes because a position within the page need not be aligned for an Integer. The
    // caller must have checked with Has that four bytes are there.
    Integer Int32(Int64 At) const {
        std::uint32_t V = 0;
        std::memcpy(&V, Bytes() + At, 4);
        return Integer(V);
    }
    // A string as the writer leaves it: length, bytes and a 0 byte.
    bool SkipString(Int64& At, AnsiString* Text = nullptr) const {
        // At moves only when the whole string fits and ends in its 0 byte, so a failed try leaves
        // it alone. "Memo1" is stored as 5, 0, the five letters and 0, which moves At by 8. The
        // length's low byte comes first.
        if (!Has(At, 2)) return false;
        const Int64 N = Bytes()[At] | (Bytes()[At + 1] << 8);
        if (!Has(At + 2 + N, 1) || Bytes()[At + 2 + N] != 0) return false;
        if (Text) Text->assign(reinterpret_cast<const char*>(Bytes() + At + 2), size_t(N));
        At += 2 + N + 1;
        return true;
    }

    // What an entry's first bytes must be before its object is asked to
    // read it: a kind with an object, then the record's name (a short one of
    // letters, digits and signs, as names are) and geometry a page can hold.
    bool Head(Int64 At) const {
        // At is a copy, so walking through the head does not move the caller's position. This test
        // only looks at bytes and creates no object, which is why ReadsWhole runs it before the
        // costly ReadEntry.
        if (!Has(At, 1)) return false;
        const Byte Kind = Bytes()[At++];
        if (Kind == gtAddIn) {
            AnsiString Class;
            if (!SkipString(At, &Class)) return false;
            bool Known = false;
            for (Integer I = 0; I < frAddInCount() && !Known; ++I)
                Known = frAddIn(I).ClassRef->ClassName() == Class;
            if (!Known) return false;
        } else if (Kind > gtLine) {
            return false;
        }
        // Name is where the text starts, after the two length bytes. Once SkipString has moved At
        // behind the closing 0, At - 1 - Name is the length: with At at 10 and "Memo1", Name is
        // 12, At becomes 18, and 18 - 1 - 12 = 5. An empty name is refused.
        const Int64 Name = At + 2;
        if (!SkipString(At) || At - 1 - Name < 1 || At - 1 - Name > 255) return false;
        // Only control characters and 0x7F are refused. Bytes from 0x80 up pass, so names with
        // national letters still count.
        for (Int64 C = Name; C < At - 1; ++C)
            if (Bytes()[C] < 0x20 || Bytes()[C] == 0x7F) return false;
        // Two bytes of the record lie between the name and the geometry. They are stepped over
        // without being judged.
        At += 2;
        if (!Has(At, 16)) return false;
        for (int I = 0; I < 4; ++I)
            if (Int32(At + 4 * I) <= -frGeometryLimit || Int32(At + 4 * I) >= frGeometryLimit) return false;
        return true;
    }

    // Reads one entry on trial with a real object of its kind and reports in Next where it
    // stopped. It runs in the middle of another object's LoadFromStream on the same stream, so the
    // position, the entry frame and CurView are all put back, whatever the outcome. The trial
    // object is destroyed before that happens, so CurView cannot be left pointing at it.
    bool ReadEntry(Int64 At, Int64& Next) {
        const Int64 Saved = FStream->GetPosition();
        const TfrEntryFrame SavedFrame = frReadingEntry;
        TfrView* const SavedView = CurView;
        ScopeGuard Back([&] {
            FStream->SetPosition(Saved);
            frReadingEntry = SavedFrame;
            CurView = SavedView;
        });
        try {
            FStream->SetPosition(At);
            const Byte Kind = ReadStreamByte(FStream);
            AnsiString ClassName;
            if (Kind == gtAddIn) ClassName = ReadStreamString(FStream);
            std::unique_ptr<TfrView> View(CreateReportObject(Kind, ClassName));
            if (!View) return false;
            View->StreamMode = 1;
            // The trial object may itself hold a document of unknown length, so it gets this same
            // finder. Such nested questions draw on the one budget and share the verdicts in
            // FJudged.
            frReadingEntry = TfrEntryFrame{FStream, frEndUntold, FFinder};
            View->LoadFromStream(FStream);
            if (!frSaneBounds(View.get())) return false;
            Next = FStream->GetPosition();
            // An entry that consumed nothing is refused, so the walk in ReadsWhole moves forward
            // with each step and must end.
            return Next > At;
        } catch (const Exception&) {
            // A read error here only means that the bytes are no entry, so it becomes a plain no
            // instead of ending the loading of the page.
            return false;
        }
    }

    // Follows the entries from one to the next until the page's last byte, a position judged
    // before, or a failure. All positions on the path share the outcome, since each leads only to
    // the next. With entries at 100, 140 and 200 in a page of 260 bytes, all three are marked
    // true, and a later question about 140 is answered from the map.
    bool ReadsWhole(Int64 From) {
        std::vector<Int64> Path;
        bool Result = false;
        for (Int64 P = From;;) {
            if (P == FSize) {
                Result = true;
                break;
            }
            if (const auto Judged = FJudged.find(P); Judged != FJudged.end()) {
                Result = Judged->second;
                break;
            }
            Path.push_back(P);
            Int64 Next = 0;
            // The order goes from cheap to costly: the budget, then the bytes of the head, then a
            // full trial read. An entry that ends beyond the page is refused as well.
            if (--FBudget < 0 || !Head(P) || !ReadEntry(P, Next) || Next > FSize) break;
            P = Next;
        }
        for (Int64 P : Path)
            FJudged[P] = Result;
        return Result;
    }

    // Not owned. It is the stream UnpackPage is reading from, which is why its position is
    // restored after each trial.
    TMemoryStream* FStream;
    Int64 FSize;
    // A verdict only where an entry's head read: most positions are not
    // even that, and a state for each would cost as much as the page.
    std::unordered_map<Int64, bool> FJudged;
    Int64 FBudget = 0;
    // Captures this, so the object must stay at its address while any entry frame holds the
    // finder. UnpackPage keeps it behind a unique_ptr.
    const std::function<Int64(Int64)> FFinder = [this](Int64 From) { return FirstFrom(From); };
};

} // namespace

// Looks at the start of the text only and does not check the rest of the address. A plain path or
// a "file:" address gives false, and DoClick then returns it as a hint instead of opening it.
bool IsOpenableLink(const AnsiString& Target) {
    return StartsText("http:", Target) || StartsText("https:", Target) || StartsText("ftp:", Target);
}

// Defined here, where TfrPage and TMemoryStream are complete types, as destroying the unique_ptr
// members requires.
TfrPageInfo::TfrPageInfo() = default;
TfrPageInfo::~TfrPageInfo() = default;

namespace {

// The designer edits a prepared page through the report's own prepared
// pages unless something else has taken the hooks (the engine's tests do).
void InstallPreparedPageHooks() {
    // Runs for each TfrEMFPages created. If even one hook is set, all three are left alone, so
    // hooks from two sources are never mixed, and later calls change nothing.
    TfrPreparedPageHooks& Hooks = frPreparedPageHooks;
    if (Hooks.Count || Hooks.Unpack || Hooks.Pack) return;
    Hooks.Count = [](TfrReport* Report) {
        return Report && Report->EMFPages ? Report->EMFPages->GetCount() : 0;
    };
    // The page returned still belongs to its record and is gone after the next unpacking or
    // deletion. Unlike Count, this hook and Pack do not check for a missing report or missing
    // pages, so the index must come from a nonzero Count.
    Hooks.Unpack = [](TfrReport* Report, Integer Index) {
        Report->EMFPages->UnpackPage(Index);
        return Report->EMFPages->GetPageInfo(Index).Page.get();
    };
    Hooks.Pack = [](TfrReport* Report, Integer Index) { Report->EMFPages->PackPage(Index); };
}

} // namespace

TfrEMFPages::TfrEMFPages(TfrReport* AReport) : FReport(AReport) {
    InstallPreparedPageHooks();
}

// Going through Clear lets FreePage reset CurPage and CurView when they point into one of these
// pages.
TfrEMFPages::~TfrEMFPages() {
    Clear();
}

// An index out of range throws std::out_of_range. The reference survives insertions of other
// pages, because the list holds pointers to the records and not the records themselves.
TfrPageInfo& TfrEMFPages::GetPageInfo(Integer Index) const {
    return *FPages.at(size_t(Index));
}

void TfrEMFPages::Clear() {
    while (!FPages.empty())
        Delete(GetCount() - 1);
}

// Makes a record with the page's paper, margins and metrics and a stream holding only the version
// byte; no objects are copied from Page. A negative index inserts at the front and one past the
// end appends. Returns whether the page uses margins.
bool TfrEMFPages::Insert(Integer Index, TfrPage* Page) {
    auto Info = std::make_unique<TfrPageInfo>();
    Info->Stream = std::make_unique<TMemoryStream>();
    // UnpackPage takes the first byte of the stream as the version to read the objects by, so it
    // must come before any entry.
    WriteStreamByte(Info->Stream.get(), frCurrentVersion);
    Info->pgSize = Page->pgSize;
    Info->pgWidth = Page->pgWidth;
    Info->pgHeight = Page->pgHeight;
    Info->pgOr = Page->pgOr;
    Info->pgBin = Page->pgBin;
    Info->UseMargins = Page->UseMargins != 0;
    Info->pgMargins = Page->pgMargins;
    Info->PrnInfo = Page->PrnInfo;
    // Kept before the record is moved into the list, since Info is null afterwards.
    const bool UseMargins = Info->UseMargins;
    if (Index < 0) Index = 0;
    if (Index >= GetCount())
        FPages.push_back(std::move(Info));
    else
        FPages.insert(FPages.begin() + Index, std::move(Info));
    return UseMargins;
}

void TfrEMFPages::Add(TfrPage* Page) {
    Insert(GetCount(), Page);
    // A page takes about what the one before it took: reserving that spares
    // the copies of a stream grown object by object.
    if (GetCount() >= 2)
        FPages.back()->Stream->SetCapacity(std::max<Int64>(FPages[FPages.size() - 2]->Stream->GetSize(), 1));
    auto* Active = CurReport;
    // The running report is told first and the master report after it, but only if it is a
    // different one, so a single report does not get the event twice.
    if (Active && Active->OnBeginPage) Active->OnBeginPage(PageIndex);
    auto* Output = MasterReport;
    if (Output && Output != Active && Output->OnBeginPage) Output->OnBeginPage(PageIndex);
}

// An index out of range is ignored. The objects are freed before the record is erased, so the
// globals pointing at them are cleared in time.
void TfrEMFPages::Delete(Integer Index) {
    if (Index < 0 || Index >= GetCount()) return;
    FreePage(*FPages[size_t(Index)]);
    FPages.erase(FPages.begin() + Index);
}

// Rebuilds the page's objects from its stream. Objects already unpacked are thrown away first, so
// changes to them are lost unless PackPage has written them. The new page becomes CurPage, and it
// stays unpacked until something frees it.
void TfrEMFPages::UnpackPage(Integer Index) {
    TfrPageInfo& Info = GetPageInfo(Index);
    FreePage(Info);
    Info.Page = MakeScratchPage(Info);
    CurPage = Info.Page.get();
    TMemoryStream* S = Info.Stream.get();
    S->SetPosition(0);
    // A record loaded without any data has not even a version byte. It gives a page with no
    // objects.
    if (S->GetSize() == 0) return;
    const Integer SavedVersion = frVersion;
    // The objects read their records according to the global frVersion, so it holds this page's
    // version during the loop and is restored even when a read throws.
    frVersion = ReadStreamByte(S);
    ScopeGuard Restore([&] { frVersion = SavedVersion; });
    // Made when an object first asks where its record ends.
    std::unique_ptr<TPageTail> Tail;
    const std::function<Int64(Int64)> FirstEntryFrom = [&](Int64 From) {
        if (!Tail) Tail = std::make_unique<TPageTail>(S);
        return Tail->FirstFrom(From);
    };
    while (S->GetPosition() < S->GetSize()) {
        const Byte Kind = ReadStreamByte(S);
        AnsiString ClassName;
        if (Kind == gtAddIn) ClassName = ReadStreamString(S);
        std::unique_ptr<TfrView> View(CreateReportObject(Kind, ClassName));
        // A kind that names no object ends what can be read of the page.
        if (!View) break;
        View->StreamMode = 1;
        {
            const TfrEntryFrame Outer = frReadingEntry;
            // Tells the object that its entry stores no end and gives it the finder to ask
            // instead. The frame around it is put back after each object, so unpacking inside
            // another read does not disturb that one.
            frReadingEntry = TfrEntryFrame{S, frEndUntold, FirstEntryFrom};
            ScopeGuard Leave([&] { frReadingEntry = Outer; });
            View->LoadFromStream(S);
        }
        View->StreamMode = 0;
        if (!frSaneBounds(View.get())) throw EReadError(ReadErrorText);
        // An auto-width memo gets its width only by being drawn. Drawing it on the scratch bitmap
        // settles that now, before Draw and DoClick use the width to test visibility and hits.
        if (auto* Memo = dynamic_cast<TfrMemoView*>(View.get()); Memo && (Memo->Flags & flAutoWidth) &&
                                                                 TfrGlobals::Instance() &&
                                                                 TfrGlobals::Instance()->ScratchBitmap)
            Memo->Draw(TfrGlobals::Instance()->ScratchBitmap->GetCanvas());
        // The width its text gave it is held to the same bounds.
        if (!frSaneBounds(View.get())) throw EReadError(ReadErrorText);
        View->ObjectPage = Info.Page.get();
        // The list holds raw pointers, so the object is released to the page only after every
        // check has passed. Until then a throw destroys it.
        Info.Page->Objects.push_back(View.release());
    }
}

// The reverse of UnpackPage: replaces the stream's content with the live objects, in the current
// version's format. The objects stay unpacked. A page that is not unpacked is skipped, since its
// stream is then the only copy and must not be cleared.
void TfrEMFPages::PackPage(Integer Index) {
    TfrPageInfo& Info = GetPageInfo(Index);
    if (!Info.Page) return;
    TMemoryStream* S = Info.Stream.get();
    S->Clear();
    WriteStreamByte(S, frCurrentVersion);
    frVersion = frCurrentVersion;
    for (TfrView* V : Info.Page->Objects) {
        V->StreamMode = 1;
        WriteStreamByte(S, V->Kind);
        if (V->Kind == gtAddIn) WriteStreamString(S, V->ClassName());
        // The text is taken over as it stands and not evaluated again, so what was edited in Memo
        // is what ExpandedMemo holds when the object is saved.
        V->ExpandedMemo->Assign(V->Memo);
        V->SaveToStream(S);
    }
}

// Draws the page scaled into DrawRect, unpacking it if needed. Returns false only when a picture
// on whose account others were skipped failed to draw, so the result has gaps; calling again with
// SkipCovered false draws them all. A bad index or an invisible page counts as success.
bool TfrEMFPages::Draw(Integer Index, TCanvas* Canvas, const TRect& DrawRect, bool SkipCovered) {
    if (Index < 0 || Index >= GetCount()) return true;
    TfrPageInfo& Info = GetPageInfo(Index);
    const Integer SavedDocMode = DocMode;
    DocMode = 1;
    // An invisible page gives up its objects, and they are rebuilt from the stream when it is next
    // drawn. DocMode is restored by hand because the guard is only set up below.
    if (!Info.Visible) {
        FreePage(Info);
        DocMode = SavedDocMode;
        return true;
    }
    ScopeGuard Restore([&] { DocMode = SavedDocMode; });
    if (!Info.Page) UnpackPage(Index);
    CurPage = Info.Page.get();
    // A page 800 units wide drawn into 400 pixels gives 0.5. A page without metrics is drawn at
    // scale 1 instead of dividing by zero.
    const Double Kx = Info.PrnInfo.PageWidth ? Double(DrawRect.Width()) / Info.PrnInfo.PageWidth : 1;
    const Double Ky = Info.PrnInfo.PageHeight ? Double(DrawRect.Height()) / Info.PrnInfo.PageHeight : 1;
    // A metafile records the drawing for later use, so what the canvas shows now does not matter:
    // nothing is skipped as covered or as outside the visible area.
    const bool AllVisible = dynamic_cast<TMetafileCanvas*>(Canvas) != nullptr;
    const std::vector<TfrView*>& Objects = Info.Page->Objects;
    // A JPEG is opaque: a picture that a later one covers whole need not be
    // decoded at all (a page of stacked pictures draws only the top ones).
    std::vector<TfrCoverage> Covered;
    if (SkipCovered && !AllVisible) {
        for (TfrView* V : Objects)
            if (dynamic_cast<TfrPictureView*>(V)) {
                // Coverage is judged from the place on the screen, so the pictures need the same
                // scale and offsets as in the drawing loop before frCoveredPictures is asked.
                V->ScaleX = Kx;
                V->ScaleY = Ky;
                V->OffsetX = DrawRect.Left;
                V->OffsetY = DrawRect.Top;
                V->OnPrinter = 0;
            }
        Covered = frCoveredPictures(Objects);
    }
    bool CoversDrawn = true;
    for (size_t I = 0; I < Objects.size(); ++I) {
        TfrView* V = Objects[I];
        const TfrCoverage Coverage = Covered.empty() ? fcDrawn : Covered[I];
        if (Coverage == fcCovered) continue;
        if (!AllVisible) {
            // The ten pixels on each side keep objects that draw a little outside their bounds, or
            // were shifted by rounding. At scale 0.5 with DrawRect.Left 20, an object at 100 is
            // tested from 50 + 20 - 10 = 60.
            TRect R{RoundInt(V->Left * Kx) + DrawRect.Left - 10, RoundInt(V->Top * Ky) + DrawRect.Top - 10,
                    RoundInt((V->Left + V->Width) * Kx) + DrawRect.Left + 10,
                    RoundInt((V->Top + V->Height) * Ky) + DrawRect.Top + 10};
            if (!RectVisible(Canvas->GetHandle(), &R)) continue;
        }
        V->ScaleX = Kx;
        V->ScaleY = Ky;
        V->OffsetX = DrawRect.Left;
        V->OffsetY = DrawRect.Top;
        V->OnPrinter = 0;
        V->Draw(Canvas);
        // The name is only noted while drawing. TellPicturesNotDrawn shows the message later.
        if (auto* Picture = dynamic_cast<TfrPictureView*>(V); Picture && Picture->GetTooLarge())
            NotePictureNotDrawn(V->Name);
        // A picture that was to cover others and failed leaves them missing.
        if (Coverage == fcCovers && static_cast<TfrPictureView*>(V)->GetDrawFailed()) CoversDrawn = false;
    }
    return CoversDrawn;
}

namespace {
constexpr Integer ErrorCaptionText = 55206;
} // namespace

// A name already waiting or already told is not added again, so repaints do not repeat the
// message. Pictures that share a name are reported once.
void TfrEMFPages::NotePictureNotDrawn(const AnsiString& Name) {
    for (const auto* Names : {&FUntoldPictures, &FToldPictures})
        if (std::find(Names->begin(), Names->end(), Name) != Names->end()) return;
    FUntoldPictures.push_back(Name);
}

void TfrEMFPages::TellPicturesNotDrawn() {
    if (FUntoldPictures.empty()) return;
    std::vector<AnsiString> Names;
    // Emptying the list first also means that a call made while the box is open finds nothing to
    // tell and opens no second box.
    Names.swap(FUntoldPictures);
    // Told before the box shows: a repaint under it notes nothing again.
    FToldPictures.insert(FToldPictures.end(), Names.begin(), Names.end());
    AnsiString Text;
    if (Names.size() == 1) {
        Text = frPictureTooLargeText(Names[0]);
    } else {
        Text = "These pictures are larger than 8,192 x 8,192 pixels and cannot be drawn:";
        for (const AnsiString& Name : Names)
            Text += "\r" + Name;
    }
    MessageBoxText(Text, LoadReportString(ErrorCaptionText), MB_ICONWARNING);
}

// Unpacks the page if needed and leaves it unpacked. Pictures without a graphic, or with an empty
// JPEG, do not count.
bool TfrEMFPages::HoldsJpegPictures(Integer Index) {
    if (Index < 0 || Index >= GetCount()) return false;
    TfrPageInfo& Info = GetPageInfo(Index);
    if (!Info.Page) UnpackPage(Index);
    return std::any_of(Info.Page->Objects.begin(), Info.Page->Objects.end(), [](TfrView* V) {
        auto* P = dynamic_cast<TfrPictureView*>(V);
        auto* J = P ? dynamic_cast<TJPEGImage*>(P->Picture->GetGraphic()) : nullptr;
        return J && !J->GetEmpty();
    });
}

// Always starts from the stream, so unpacked changes that were not packed are not exported.
// Freeing the page afterwards keeps the objects of only one page in memory when pages are exported
// in turn.
void TfrEMFPages::ExportPage(Integer Index) {
    UnpackPage(Index);
    TfrPageInfo& Info = GetPageInfo(Index);
    for (TfrView* V : Info.Page->Objects)
        V->ExportData();
    FreePage(Info);
}

// Finds the topmost object under Pt and treats it as clicked or as hovered over. Returns true when
// an event handler was called or the object is a link. Cursor and Hint are left alone when nothing
// applies.
bool TfrEMFPages::DoClick(Integer Index, const TPoint& Pt, bool Click, AnsiString& Hint, TCursor& Cursor) {
    if (Index < 0 || Index >= GetCount()) return false;
    TfrPageInfo& Info = GetPageInfo(Index);
    if (!Info.Page) UnpackPage(Index);
    const TfrPageMetrics& M = Info.PrnInfo;
    Double Kx = 1, Ky = 1;
    Integer Dx = 0, Dy = 0;
    // Without margins in use, the page is fitted into the printable area less its margins. With
    // PageWidth 800, PrintableWidth 760, margins of 10 on both sides and OffsetX 20, Kx is 740 /
    // 800 = 0.925 and Dx is 30, so an object at 200 is found at 185 + 30 = 215.
    if (!Info.UseMargins && M.PageWidth && M.PageHeight) {
        Kx = Double(M.PrintableWidth - Info.pgMargins.Left - Info.pgMargins.Right) / M.PageWidth;
        Ky = Double(M.PrintableHeight - Info.pgMargins.Top - Info.pgMargins.Bottom) / M.PageHeight;
        Dx = Info.pgMargins.Left + M.OffsetX;
        Dy = Info.pgMargins.Top + M.OffsetY;
    }
    bool Result = false;
    const auto& Objects = Info.Page->Objects;
    // Later objects are drawn over earlier ones, so the search runs backwards to meet the one on
    // top first.
    for (auto It = Objects.rbegin(); It != Objects.rend(); ++It) {
        TfrView* V = *It;
        const TRect R{RoundInt(V->Left * Kx) + Dx, RoundInt(V->Top * Ky) + Dy,
                      RoundInt((V->Left + V->Width) * Kx) + Dx, RoundInt((V->Top + V->Height) * Ky) + Dy};
        // The right and bottom edges are outside, so a point on the border between two touching
        // objects belongs to only one of them.
        if (!(Pt.X >= R.Left && Pt.X < R.Right && Pt.Y >= R.Top && Pt.Y < R.Bottom)) continue;
        const bool IsUrl = StartsStr("URL", V->Name);
        if (Click) {
            if (FReport && FReport->OnObjectClick) {
                FReport->OnObjectClick(V);
                Result = true;
            }
            if (IsUrl) {
                // Only a web or file-transfer address goes to the shell: a
                // loaded file's tag could otherwise name any program.
                if (V->Tag.find('@') == AnsiString::npos && IsOpenableLink(V->Tag)) {
                    Hint.clear();
                    ShellExecute(GetDesktopWindow(), "open", V->Tag.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
                } else {
                    // A target that is not opened, such as one with an "@", is handed back in Hint
                    // for the caller to deal with.
                    Hint = V->Tag;
                }
                Result = true;
            }
        } else {
            if (FReport && FReport->OnMouseOverObject) {
                FReport->OnMouseOverObject(V, Cursor);
                Result = true;
            }
            if (IsUrl) {
                // Set after the event handler has run, so over a link the hand replaces whatever
                // cursor the handler chose.
                Cursor = crHandPoint;
                Hint = V->Tag;
                Result = true;
            }
        }
        // Only the topmost object counts. A link underneath an ordinary object does not react.
        break;
    }
    return Result;
}

// Writes the version, the compression flag, the printer's name, the page count, the page records
// and one closing byte. The data comes from the records' streams and not from unpacked objects, so
// edited pages must be packed first. The stream must allow seeking back.
void TfrEMFPages::SaveToStream(TStream* Stream) {
    if (!Stream) return;
    TfrCompressor* Compressor = TfrGlobals::Instance() ? TfrGlobals::Instance()->Compressor : nullptr;
    const bool Compress = Compressor && Compressor->CompressionEnabled;
    WriteStreamByte(Stream, frCurrentVersion);
    WriteStreamByte(Stream, Compress ? 1 : 0);
    AnsiString PrinterName;
    if (ReportPrinter && ReportPrinter->GetPrinterIndex() >= 0 &&
        ReportPrinter->GetPrinterIndex() < ReportPrinter->Printers->GetCount())
        PrinterName = ReportPrinter->Printers->Get(ReportPrinter->GetPrinterIndex());
    WriteStreamString(Stream, PrinterName);
    WriteStreamInteger(Stream, GetCount());
    for (const auto& Info : FPages) {
        const Int64 Start = Stream->GetPosition();
        // Holds the place of the record's end position, known only once the data is written. For a
        // record from 100 to 500, the number at 100 is overwritten with 500 and writing goes on at
        // 500.
        WriteStreamInteger(Stream, 0);
        WriteRecordHead(Stream, *Info, true);
        for (Integer V :
             {Info->pgMargins.Left, Info->pgMargins.Top, Info->pgMargins.Right, Info->pgMargins.Bottom})
            WriteStreamInteger(Stream, V);
        Info->Stream->SetPosition(0);
        if (Compress) {
            // Each page is compressed by itself, so the end position in its record is that of the
            // packed data.
            TMemoryStream Packed;
            Compressor->Compress(Info->Stream.get(), &Packed);
            Packed.SetPosition(0);
            Stream->CopyFrom(&Packed, Packed.GetSize());
        } else if (Info->Stream->GetSize() > 0) {
            Stream->CopyFrom(Info->Stream.get(), Info->Stream->GetSize());
        }
        const Int64 End = Stream->GetPosition();
        Stream->SetPosition(Start);
        WriteStreamInteger(Stream, Integer(End));
        Stream->SetPosition(End);
    }
    // Besides naming the generator, this byte lets LoadFromStream notice a file that was cut right
    // after its last page.
    WriteStreamByte(Stream, FReport ? FReport->InfoGenerator : 88);
}

// Replaces all pages with those of the file. The old ones are dropped first, so they are gone even
// if reading fails, while pages read before an error stay in the list.
void TfrEMFPages::LoadFromStream(TStream* Stream) {
    Clear();
    if (!Stream) return;
    const Integer SavedVersion = frVersion;
    Integer Version = ReadStreamByte(Stream);
    // Older files have no version byte. A first byte outside 24 to 31 is put back and read again
    // as the compression flag: a file that starts with 0 gets version 0 and compression 0.
    if (Version < 24 || Version > 31) {
        Stream->Seek(Int64(-1), soCurrent);
        Version = 0;
    }
    const Byte Compression = ReadStreamByte(Stream);
    if (Compression >= 2 && Compression <= 254) {
        LoadMetafilePages(Stream);
        return;
    }
    if (Compression == 1)
        throw EReadError("The prepared report is compressed and cannot be read without a decompressor");
    frVersion = Version;
    const AnsiString PrinterName = ReadVersionedString(Stream);
    frVersion = SavedVersion;
    if (FReport) FReport->SelectPrinterByName(PrinterName);
    // Decides the record layout: 36 bytes at least with the bin and margins, 16 without them.
    const bool HasBinAndMargins = Version > 23;
    // The smallest record: the end offset and the fixed fields.
    const Int64 MinRecord = HasBinAndMargins ? 4 + 2 + 8 + 1 + 4 + 1 + 16 : 4 + 2 + 8 + 1 + 1;
    const Integer Count = ReadStreamInteger(Stream);
    const Int64 Size = Stream->GetSize();
    if (Count < 0) throw EReadError(ReadErrorText);
    // Checked before any page is read, so a damaged count cannot start a long loop. 1,000 pages of
    // the newer layout need at least 36,000 more bytes. The product is taken in Int64 so that it
    // cannot overflow.
    if (Int64(Count) * MinRecord > Size - Stream->GetPosition())
        throw EReadError(
            Format("its header counts %d pages, which cannot fit in its %d bytes: the file is cut short",
                   {Count, Size}));
    // A page whose record runs past the file's end is cut: the pages before
    // it stay, and the error says which page was lost.
    auto CutAt = [&](Integer N) -> EReadError {
        return EReadError(Format("page %d of %d ends past the file's end (byte %d): the file is cut short",
                                 {N + 1, Count, Size}));
    };
    for (Integer N = 0; N < Count; ++N) {
        const Int64 Start = Stream->GetPosition();
        auto Info = std::make_unique<TfrPageInfo>();
        if (Size - Start < MinRecord) throw CutAt(N);
        const Integer End = ReadStreamInteger(Stream);
        Info->pgSize = Word(ReadStreamWord(Stream));
        Info->pgWidth = ReadStreamInteger(Stream);
        Info->pgHeight = ReadStreamInteger(Stream);
        Info->pgOr = ReadStreamByte(Stream);
        Info->pgBin = HasBinAndMargins ? ReadStreamInteger(Stream) : -1;
        Info->UseMargins = ReadStreamByte(Stream) != 0;
        if (HasBinAndMargins) {
            Info->pgMargins.Left = ReadStreamInteger(Stream);
            Info->pgMargins.Top = ReadStreamInteger(Stream);
            Info->pgMargins.Right = ReadStreamInteger(Stream);
            Info->pgMargins.Bottom = ReadStreamInteger(Stream);
        }
        const Int64 DataStart = Stream->GetPosition();
        // An end beyond the file means the file was cut, and the error names the page. An end
        // before the record's own data can only be damage and gets the general error. An end equal
        // to DataStart is allowed and makes an empty page.
        if (End > Size) throw CutAt(N);
        if (End <= Start || End < DataStart) throw EReadError(ReadErrorText);
        Info->Stream = std::make_unique<TMemoryStream>();
        if (End > DataStart) Info->Stream->CopyFrom(Stream, End - DataStart);
        ApplyPaper(*Info);
        FPages.push_back(std::move(Info));
        // The record's end position decides where the next one starts.
        Stream->SetPosition(End);
    }
    if (Stream->GetPosition() >= Size)
        throw EReadError("the file ends after its last page, without its last byte: the file is cut short");
    const Byte Generator = ReadStreamByte(Stream);
    if (FReport) FReport->InfoGenerator = Generator;
}

// Reads the form in which each page is a single metafile and turns it into an ordinary page record
// whose only object is a picture of the whole page. After that, drawing, packing and saving need
// no special case for it.
void TfrEMFPages::LoadMetafilePages(TStream* Stream) {
    TStringList Header;
    ReadStreamStringsLegacy(Stream, &Header);
    if (FReport) FReport->SelectPrinterByName(Header.GetCount() ? Header.Get(0) : AnsiString());
    const Int64 MinRecord = 4 + 2 + 8 + 1 + 1;
    const Integer Count = ReadStreamInteger(Stream);
    if (Count < 0 || Int64(Count) * MinRecord > Stream->GetSize() - Stream->GetPosition())
        throw EReadError(ReadErrorText);
    const Integer SavedVersion = frVersion;
    for (Integer N = 0; N < Count; ++N) {
        const Int64 Start = Stream->GetPosition();
        auto Info = std::make_unique<TfrPageInfo>();
        const Integer End = ReadStreamInteger(Stream);
        Info->pgSize = Word(ReadStreamWord(Stream));
        Info->pgWidth = ReadStreamInteger(Stream);
        Info->pgHeight = ReadStreamInteger(Stream);
        Info->pgOr = ReadStreamByte(Stream);
        Info->pgBin = -1;
        Info->UseMargins = ReadStreamByte(Stream) != 0;
        const Int64 DataStart = Stream->GetPosition();
        if (End <= Start || End < DataStart || End > Stream->GetSize()) throw EReadError(ReadErrorText);
        // The metafile reads the rest of what it is given: give it its bytes only.
        TMemoryStream Data;
        if (End > DataStart) Data.CopyFrom(Stream, End - DataStart);
        Data.SetPosition(0);
        TMetafile Metafile;
        Metafile.LoadFromStream(&Data);
        // Must come before SetBounds, which takes the picture's size from the metrics worked out
        // here.
        ApplyPaper(*Info);
        TfrPictureView Picture;
        Picture.Picture->SetGraphic(&Metafile);
        Picture.SetBounds(0, 0, Info->PrnInfo.PageWidth, Info->PrnInfo.PageHeight);
        Picture.StreamMode = 1;
        Info->Stream = std::make_unique<TMemoryStream>();
        // The record starts with the current version, so the picture has to be saved in that
        // format for UnpackPage to read it back. The former value returns before the next page is
        // read.
        frVersion = frCurrentVersion;
        WriteStreamByte(Info->Stream.get(), frCurrentVersion);
        // The version byte, the kind and then the object's own data: the same order as PackPage
        // writes.
        WriteStreamByte(Info->Stream.get(), gtPicture);
        Picture.SaveToStream(Info->Stream.get());
        frVersion = SavedVersion;
        FPages.push_back(std::move(Info));
        Stream->SetPosition(End);
    }
}
