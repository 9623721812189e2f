#include "report/engine/frReportFile.h"

#include "report/engine/ReportStream.h"
#include "report/engine/frDataDictionary.h"
#include "report/engine/frDataset.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frLocale.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frPage.h"
#include "report/engine/frPasswForm.h"
#include "report/engine/frPreview.h"
#include "report/engine/frPrinter.h"
#include "report/engine/frReport.h"
#include "report/engine/frVariables.h"
#include "report/engine/frView.h"
#include "report/engine/frXMLExport.h"

#include "platform/os/FileReplace.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/TypInfo.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

TfrPreparedPageHooks frPreparedPageHooks;

namespace {

constexpr Integer VirtualPrinterText = 55007, ErrorCaption = 55206, UntitledText = 55209,
                  PrinterNotValidText = 55210, UnsupportedText = 55345;
constexpr Integer FormPropertyTag = 25;
const char* const VirtualPrinterName = "\001";

// The report stream cannot be read on: the reader shows "Unsupported FRF
// format" and leaves one empty page.
[[noreturn]] void Unreadable(const char* Why = "Stream read error") {
    throw EReadError(Why);
}

Int64 BytesLeft(TStream* Stream) {
    Int64 Left = Stream->GetSize() - Stream->GetPosition();
    return Left < 0 ? 0 : Left;
}

Word ReadWord(TStream* Stream) {
    return Word(ReadStreamWord(Stream));
}

// A trailer text: uint16 N and N bytes, no terminator.
void WriteInfoText(TStream* Stream, const AnsiString& Text) {
    if (Text.size() > 0xFFFF) throw EWriteError("Cannot write a report information text over 65535 bytes");
    WriteStreamWord(Stream, Word(Text.size()));
    if (!Text.empty()) Stream->WriteBuffer(Text.data(), LongInt(Text.size()));
}

AnsiString ReadInfoText(TStream* Stream) {
    Word N = ReadWord(Stream);
    if (BytesLeft(Stream) < N) Unreadable(frPastTheEndText);
    AnsiString Text(N, '\0');
    if (N) Stream->ReadBuffer(Text.data(), N);
    return Text;
}

void WriteDate(TStream* Stream, TDateTime Value) {
    double D = Value;
    Stream->WriteBuffer(&D, 8);
}

TDateTime ReadDate(TStream* Stream) {
    double D = 0;
    Stream->ReadBuffer(&D, 8);
    return D;
}

void ShowError(Integer Text) {
    MessageBoxText(LoadReportString(Text), LoadReportString(ErrorCaption), MB_ICONERROR);
}

void ShowError(const AnsiString& Text) {
    MessageBoxText(Text, LoadReportString(ErrorCaption), MB_ICONERROR);
}

void ShowNotPlugged(const AnsiString& Classes) {
    ShowError("Report contains the following non-plugged components:\r" + Classes +
              "You must include these components into your project.");
}

// The message of a report file that cannot be read: "Unsupported FRF
// format", and for a file its name and what was found where the reading
// stopped, so that a file cut short is told from one of another kind. A
// report from other streams (the form's own data) gets the text alone.
AnsiString RefusedText(TStream* Stream, const Exception& E) {
    AnsiString Text = LoadReportString(UnsupportedText);
    auto* File = dynamic_cast<TFileStream*>(Stream);
    if (!File) return Text;
    const Int64 Size = Stream->GetSize();
    const Int64 At = std::clamp<Int64>(Stream->GetPosition(), 0, Size);
    Text += ":\r\"" + ShownFileName(File->GetFileName()) + "\" ";
    if (At >= Size || E.GetMessage() == frPastTheEndText)
        return Text + "ends after " + IntToStr(Size) +
               " bytes, before the report does: the file is cut short.";
    return Text + "cannot be read on at byte " + IntToStr(At) + " of " + IntToStr(Size) + " (" +
           E.GetMessage() + ").";
}

// An object names its page in one byte: one on a later page would come back
// on another page, so nothing is written.
void CheckWritable(const TfrPages& Pages) {
    for (Integer P = 256; P < Pages.GetCount(); ++P)
        if (!Pages.GetPage(P)->Objects.empty())
            throw EWriteError("Cannot write the objects of page " + IntToStr(P + 1) +
                              " to a report stream: objects may stand on the first 256 pages only");
}

bool IsMemoryStream(TStream* Stream) {
    return dynamic_cast<TCustomMemoryStream*>(Stream) != nullptr;
}

// Where the next object entry of a report stream begins, from the stream's
// own structure: the rest from there must read as the writer leaves it,
// entries each ending where its end offset says, then the dictionary, then
// the trailer up to the stream's last byte (a template's pages block ends
// with the dictionary). One sign, a tag byte or an offset that happens to
// fit, is not taken for the structure: the whole chain to the end is.
// Another program's document holds no such chain, except by a coincidence
// of many bytes at once.
class TEntryScanner {
public:
    // The bytes from Base on are all it reads (a memory stream's own, or
    // blocks read from the stream as they are asked for): positions only
    // grow while a report is read.
    TEntryScanner(TStream* Stream, Integer PageCount, Int64 Base) : FStream(Stream), FPages(PageCount) {
        FSize = Stream->GetSize();
        FBase = std::clamp<Int64>(Base, 0, FSize);
        if (auto* Memory = dynamic_cast<TCustomMemoryStream*>(Stream))
            FData = static_cast<const Byte*>(Memory->GetMemory()) + FBase;
        // Every position is judged once; the work stays in proportion to
        // the stream's size even where a crafted one is full of near-misses.
        FBudget = 64 + 16 * (FSize - FBase);
    }

    Integer PageCount() const { return FPages; }
    Int64 Base() const { return FBase; }

    // The first position at or after From where the rest reads so; -1 when
    // none does.
    Int64 FirstFrom(Int64 From) {
        const Int64 Was = FStream->GetPosition();
        ScopeGuard Back([&] {
            if (!FData) FStream->SetPosition(Was);
        });
        for (Int64 P = std::max(From, FBase); P < FSize; ++P) {
            // A byte no entry or dictionary begins with is passed over at
            // once, a run of them at a time.
            Int64 Count = 0;
            const Byte* Bytes = Run(P, Count);
            Int64 Skipped = 0;
            while (Skipped < Count && !MayBegin(Bytes[Skipped]))
                ++Skipped;
            FBudget -= Skipped;
            P += Skipped;
            if (P == FSize) break;
            if (Skipped == Count) {
                --P; // the next run begins at P
                continue;
            }
            if (--FBudget < 0) return -1;
            // Most positions fail at their head: judged on the spot, they
            // keep no state.
            Int64 Next = 0;
            if (At(P) == frTagDictionary) {
                if (DictionaryEnds(P + 1)) return P;
            } else if (EntryNext(P, Next) && ReadsToTheEnd(P, Next)) {
                return P;
            }
            if (FBudget < 0) return -1;
        }
        return -1;
    }

private:
    struct TBlock {
        Int64 Start = -1;
        std::vector<Byte> Bytes;
    };
    static constexpr Int64 MinRecord = 3 + 2 + 30; // a name, the versions, the geometry block
    // What a stream that is not in memory is read in.
    static constexpr Int64 BlockSize = 64 << 10;
    static constexpr int Blocks = 4;

    static bool IsEntryKind(Byte B) { return B <= gtLine || B == gtAddIn; }
    static bool MayBegin(Byte B) { return IsEntryKind(B) || B == frTagDictionary; }

    // The bytes from P (FBase <= P < FSize) on that can be had at once:
    // Count of them.
    const Byte* Run(Int64 P, Int64& Count) {
        if (FData) {
            Count = FSize - P;
            return FData + (P - FBase);
        }
        const TBlock& Block = BlockOf(P);
        Count = Block.Start + Int64(Block.Bytes.size()) - P;
        return Block.Bytes.data() + (P - Block.Start);
    }
    const TBlock& BlockOf(Int64 P) {
        const Int64 Start = P & ~(BlockSize - 1);
        for (const TBlock& Block : FBlocks)
            if (Block.Start == Start) return Block;
        TBlock& Block = FBlocks[FNextBlock];
        FNextBlock = (FNextBlock + 1) % Blocks;
        Block.Start = -1;
        Block.Bytes.resize(size_t(std::min(BlockSize, FSize - Start)));
        FStream->SetPosition(Start);
        FStream->ReadBuffer(Block.Bytes.data(), LongInt(Block.Bytes.size()));
        Block.Start = Start;
        return Block;
    }
    Byte At(Int64 P) {
        if (FData) return FData[P - FBase];
        const TBlock& Block = BlockOf(P);
        return Block.Bytes[size_t(P - Block.Start)];
    }
    bool Has(Int64 P, Int64 Count) const { return P >= FBase && Count >= 0 && P <= FSize - Count; }
    Integer Word16(Int64 P) { return At(P) | (At(P + 1) << 8); }
    Integer Int32(Int64 P) {
        std::uint32_t V = 0;
        if (FData)
            std::memcpy(&V, FData + (P - FBase), 4);
        else
            V = std::uint32_t(At(P)) | std::uint32_t(At(P + 1)) << 8 | std::uint32_t(At(P + 2)) << 16 |
                std::uint32_t(At(P + 3)) << 24;
        return Integer(V);
    }

    // A string as the writer leaves it: length, bytes and a 0 byte.
    bool SkipString(Int64& P) {
        --FBudget;
        if (!Has(P, 2)) return false;
        const Int64 End = P + 2 + Word16(P);
        if (!Has(End, 1) || At(End) != 0) return false;
        P = End + 1;
        return true;
    }

    // An object entry's head: where its end offset says the next begins.
    bool EntryNext(Int64 P, Int64& Next) {
        const Byte Kind = At(P++);
        if (Kind == gtAddIn) {
            if (!Has(P, 2) || Word16(P) == 0 || !SkipString(P)) return false;
        }
        if (!Has(P, 5) || At(P) >= FPages) return false;
        const Int64 End = Int32(P + 1);
        P += 5;
        Int64 Name = P;
        if (End < P + MinRecord || End > FSize || !SkipString(Name) || Name > End) return false;
        // A name is letters, digits and signs.
        for (Int64 C = P + 2; C < Name - 1; ++C)
            if (At(C) < 0x20 || At(C) == 0x7F) return false;
        Next = End;
        return true;
    }

    // The dictionary block (both layouts with a marker) and what may follow
    // it: the stream's end, the trailer, or the extension tag and then the
    // trailer, each up to the last byte.
    bool DictionaryEnds(Int64 P) {
        if (!Has(P, 2)) return false;
        const SmallInt Marker = SmallInt(Word16(P));
        if (Marker != -2 && Marker != -1) return false;
        P += 2;
        for (int List = 0; List < 3; ++List) {
            if (!Has(P, 4)) return false;
            const Integer Count = Int32(P);
            P += 4;
            // Each pair takes at least six bytes.
            if (Count < 0 || Int64(Count) * 6 > FSize - P) return false;
            for (Integer I = 0; I < 2 * Count; ++I)
                if (!SkipString(P) || FBudget < 0) return false;
        }
        if (P == FSize) return true;
        const Byte Tag = At(P++);
        if (Tag == frTagExtension) {
            if (!Has(P, 1)) return false;
            if (++P == FSize) return true;
        } else if (Tag != frTagTrailer) {
            return false;
        }
        for (int Text = 0; Text < 8; ++Text) {
            if (!Has(P, 2)) return false;
            P += 2 + Word16(P);
        }
        return P + 2 + 16 == FSize;
    }

    // Whether the chain of entries from From, whose head reads and points
    // at Next, runs to the end. Its positions are judged once: a verdict is
    // kept for each position an entry's head read at, and only for those.
    bool ReadsToTheEnd(Int64 From, Int64 Next) {
        std::vector<Int64>& Path = FPath;
        Path.assign(1, From);
        bool Result = false;
        for (Int64 P = Next;;) {
            if (const auto Judged = FJudged.find(P); Judged != FJudged.end()) {
                Result = Judged->second;
                break;
            }
            if (--FBudget < 0 || P == FSize) break;
            if (At(P) == frTagDictionary) {
                Result = DictionaryEnds(P + 1);
                break;
            }
            if (!IsEntryKind(At(P)) || !EntryNext(P, Next)) break;
            Path.push_back(P);
            P = Next; // always forward: the head and a record lie between
        }
        for (Int64 P : Path)
            FJudged[P] = Result;
        return Result;
    }

    TStream* FStream;
    Integer FPages;
    Int64 FBase = 0, FSize = 0;
    const Byte* FData = nullptr; // the stream's own bytes from FBase, when in memory
    TBlock FBlocks[Blocks];
    int FNextBlock = 0;
    std::unordered_map<Int64, bool> FJudged; // a verdict by position of a readable entry head
    std::vector<Int64> FPath;                // the chain being judged
    Int64 FBudget = 0;
};

} // namespace

// ---------------------------------------------------------------- pages

void TfrPages::SaveToStream(TStream* Stream) {
    TfrReport* Report = FReport;
    if (Report && Report->WritesFR3) {
        WriteFR3Report(Report, Stream);
        return;
    }
    CheckWritable(*this);
    WriteStreamWord(Stream, Report ? Report->UseDefaultPrinter : 0);
    WriteStreamWord(Stream, Report ? Report->TwoPass : 0);
    AnsiString Printer = VirtualPrinterName;
    if (ReportPrinter && !ReportPrinter->IsVirtual()) {
        Integer Index = ReportPrinter->GetPrinterIndex();
        if (Index >= 0 && Index < ReportPrinter->Printers->GetCount())
            Printer = ReportPrinter->Printers->Get(Index);
    }
    WriteStreamString(Stream, Printer);
    for (TfrPage* Page : FPages) {
        WriteStreamByte(Stream, frTagPage);
        Page->SaveToStream(Stream);
    }
    for (size_t P = 0; P < FPages.size(); ++P)
        for (TfrView* V : FPages[P]->Objects) {
            WriteStreamByte(Stream, Byte(V->Kind));
            if (V->Kind == gtAddIn) WriteStreamString(Stream, V->ClassName());
            WriteStreamByte(Stream, Byte(P));
            const Int64 OffsetAt = Stream->GetPosition();
            WriteStreamInteger(Stream, 0);
            {
                frWritingEntry = TfrEntryFrame{Stream, 0, nullptr};
                ScopeGuard Leave([] { frWritingEntry = TfrEntryFrame{}; });
                V->SaveToStream(Stream);
            }
            const Int64 End = Stream->GetPosition();
            Stream->SetPosition(OffsetAt);
            WriteStreamInteger(Stream, Integer(End));
            Stream->SetPosition(End);
        }
    if (Report) {
        WriteStreamByte(Stream, frTagDictionary);
        Report->Dictionary->SaveToStream(Stream);
    }
}

void TfrPages::LoadFromStream(TStream* Stream) {
    TfrReport* Report = FReport;
    if (!Report) return;
    Report->Clear();
    Report->UseDefaultPrinter = ReadWord(Stream);
    Report->TwoPass = ReadWord(Stream);
    AnsiString Printer = ReadVersionedString(Stream);
    if (Printer == VirtualPrinterName) Printer = LoadReportString(VirtualPrinterText);
    Report->SelectPrinterByName(Printer);
    const Int64 Size = Stream->GetSize();
    std::vector<AnsiString> Lost; // names of the objects whose records were damaged
    // Made when a record first asks where the next entry begins.
    std::unique_ptr<TEntryScanner> Scanner;
    const std::function<Int64(Int64)> FirstEntryFrom = [&](Int64 From) -> Int64 {
        if (!Scanner || Scanner->PageCount() != GetCount() || From < Scanner->Base())
            Scanner = std::make_unique<TEntryScanner>(Stream, GetCount(), From);
        return Scanner->FirstFrom(From);
    };
    while (Stream->GetPosition() < Size) {
        const Int64 EntryStart = Stream->GetPosition();
        Byte Tag = ReadStreamByte(Stream);
        if (Tag == frTagPage) {
            Integer Index = Add();
            CurPage = FPages[size_t(Index)];
            FPages[size_t(Index)]->LoadFromStream(Stream);
            continue;
        }
        if (Tag == frTagDictionary) {
            Report->Dictionary->LoadFromStream(Stream);
            continue;
        }
        if (Tag == frTagExtension) {
            // No extension handler exists: the trailer tag follows.
            ReadStreamByte(Stream);
            break;
        }
        if (Tag == frTagTrailer) break;
        if (Tag > gtAddIn) Unreadable();
        Byte Kind = Tag;
        bool Framed = false;
        AnsiString ClassName;
        if (Kind == gtAddIn) {
            ClassName = ReadVersionedString(Stream);
            const AnsiString Upper = UpperCase(ClassName);
            if (Upper == "TFRBDELOOKUPCONTROL" || Upper == "TFRIBXLOOKUPCONTROL")
                ClassName = "TfrDBLookupControl";
            if (Upper == "TFRFRAMEDMEMOVIEW") {
                Kind = gtMemo;
                Framed = true;
            }
        }
        Byte PageNo = ReadStreamByte(Stream);
        bool OffsetRead = false, EndInRange = true;
        Integer EndOffset = 0;
        // An end offset that does not lead forward is not stepped to: that
        // would read the same entries again. Only a record that can tell
        // where it really ends (EfrMisplacedEnd) reads on past one.
        auto ReadEndOffset = [&] {
            EndOffset = ReadStreamInteger(Stream);
            EndInRange = EndOffset == 0 || (EndOffset > EntryStart && EndOffset <= Size);
            OffsetRead = true;
        };
        auto StepToEnd = [&] {
            if (!EndInRange) Unreadable(EndOffset > Size ? frPastTheEndText : "Stream read error");
            if (EndOffset != 0) Stream->SetPosition(EndOffset);
        };
        TfrView* V = nullptr;
        TfrPage* Owner = nullptr;
        // A record that reads wrong loses its object only: the rest loads,
        // and the message names what was lost (and why, where the record
        // says).
        auto LoseObject = [&](const AnsiString& Why, Int64 ResumeAt) {
            AnsiString What = V->Name.empty() ? AnsiString("an object on page ") + IntToStr(Integer(PageNo) + 1)
                                              : V->Name;
            if (!Why.empty()) What += ": " + Why;
            Lost.push_back(What);
            Owner->Objects.pop_back();
            if (CurView == V) CurView = nullptr;
            delete V;
            Stream->SetPosition(ResumeAt);
        };
        try {
            if (PageNo >= FPages.size()) {
                // An entry of no page cannot be placed: it is stepped over.
                if (frVersion < 24) Unreadable();
                ReadEndOffset();
                throw Exception("The object belongs to no page");
            }
            TfrPage* Page = FPages[PageNo];
            CurPage = Page;
            V = CreateReportObject(Kind, ClassName);
            if (!V) throw Exception("No object of this kind");
            Page->Objects.push_back(V);
            Owner = Page;
            if (frVersion >= 24) ReadEndOffset();
            try {
                frReadingEntry = TfrEntryFrame{EndOffset != 0 ? Stream : nullptr, EndOffset, FirstEntryFrom};
                ScopeGuard Leave([] { frReadingEntry = TfrEntryFrame{}; });
                V->LoadFromStream(Stream);
                // Geometry no page can hold is a damaged record.
                if (!frSaneBounds(V)) Unreadable();
            } catch (...) {
                V->SetPropValue("Name", V->Name);
                throw;
            }
            V->SetPropValue("Name", V->Name);
            if (Framed) Stream->Seek(Int64(8), soCurrent);
            StepToEnd();
        } catch (EfrMisplacedEnd& E) {
            // The record knows where the next entry begins, whatever its
            // entry says.
            if (E.ResumeAt > EntryStart && E.ResumeAt <= Size && Owner) {
                LoseObject(E.GetMessage(), E.ResumeAt);
                continue;
            }
            if (frVersion < 24 || !OffsetRead || EndOffset == 0 || !EndInRange || !Owner) throw;
            LoseObject(E.GetMessage(), EndOffset);
        } catch (EReadError&) {
            // A record that runs past the bytes it has: from version 24 its
            // end offset still leads to the next entry, and only this object
            // is lost.
            if (frVersion < 24 || !OffsetRead || EndOffset == 0 || !EndInRange || !Owner) throw;
            LoseObject(AnsiString(), EndOffset);
        } catch (Exception&) {
            if (frVersion >= 24) {
                if (!OffsetRead) ReadEndOffset();
                StepToEnd();
            }
        }
    }
    if (!Lost.empty()) {
        AnsiString Names;
        for (const AnsiString& Name : Lost)
            Names += Name + "\r";
        ShowError("The report is damaged: these objects could not be read and were left out:\r" + Names);
        Report->LastLoad = TfrReport::lrPartly;
    }
    if (ErrorFlag) throw EClassNotFound(ErrorStr);
    for (TfrPage* Page : FPages)
        for (TfrView* V : Page->Objects)
            V->AfterLoad();
}

// ---------------------------------------------------------------- report

void TfrReport::Published(TPublisher& P) {
    using R = TfrReport;
    P.Prop("Dataset", &R::Dataset, &R::Dataset);
    P.Prop("DefaultCopies", &R::DefaultCopies, &R::DefaultCopies).Default(1);
    P.Prop("DefaultCollate", &R::DefaultCollate, &R::DefaultCollate).Default(true);
    P.Prop("GrayedButtons", &R::GrayedButtons, &R::GrayedButtons).Default(false);
    P.Prop("InitialZoom", &R::InitialZoom, &R::InitialZoom);
    P.Prop("MDIPreview", &R::MDIPreview, &R::MDIPreview).Default(false);
    P.Prop("ModalPreview", &R::ModalPreview, &R::ModalPreview).Default(true);
    P.Prop("ModifyPrepared", &R::ModifyPrepared, &R::ModifyPrepared).Default(true);
    P.Prop("PreviewButtons", &R::PreviewButtons, &R::PreviewButtons);
    P.Prop("PrintIfEmpty", &R::PrintIfEmpty, &R::PrintIfEmpty).Default(true);
    P.Prop("ReportType", &R::ReportType, &R::ReportType).Default(rtSimple);
    P.Prop("ShowPrintDialog", &R::ShowPrintDialog, &R::ShowPrintDialog).Default(true);
    P.Prop("ShowProgress", &R::ShowProgress, &R::ShowProgress).Default(true);
    P.Prop("StoreInDFM", &R::StoreInDFM, &R::StoreInDFM).Default(false);
    P.Prop("Title", &R::Title, &R::Title);
    P.Prop("RebuildPrinter", &R::RebuildPrinter, &R::RebuildPrinter);
    P.Prop("UseDefaultDataSetName", &R::UseDefaultDataSetName, &R::UseDefaultDataSetName).Default(false);
}

void TfrReport::SaveToStream(TStream* Stream) {
    Activate();
    auto* Pages = dynamic_cast<TfrPages*>(FPages);
    if (!Pages) return;
    if (WritesFR3) {
        Pages->SaveToStream(Stream);
        return;
    }
    CheckWritable(*Pages);
    frVersion = frCurrentVersion;
    WriteStreamByte(Stream, frCurrentVersion);
    Pages->SaveToStream(Stream);
    WriteStreamByte(Stream, frTagTrailer);
    InfoGenerator = 88;
    InfoChanged = Now();
    for (const AnsiString* Text : {&InfoComment, &InfoName, &InfoAuthor, &InfoVersionMajor, &InfoVersionMinor,
                                   &InfoVersionRelease, &InfoVersionBuild})
        WriteInfoText(Stream, *Text);
    WriteInfoText(Stream, EncodeHexString(InfoPassword));
    WriteStreamByte(Stream, InfoGenerator);
    WriteStreamByte(Stream, InfoProtected);
    WriteDate(Stream, InfoCreated);
    WriteDate(Stream, InfoChanged);
}

void TfrReport::LoadFromStream(TStream* Stream) {
    while (!PrinterReady && ReportPrinter && Application)
        Application->ProcessMessages();
    Activate();
    LastLoad = lrWhole;
    auto* Pages = dynamic_cast<TfrPages*>(FPages);
    if (!Pages || BytesLeft(Stream) == 0) {
        Dictionary->Clear();
        return;
    }
    Byte Version = ReadStreamByte(Stream);
    if (Version <= 20) {
        Version = 21;
        Stream->Seek(Int64(-1), soCurrent);
    }
    ErrorFlag = false;
    ErrorStr.clear();
    if (Version > frCurrentVersion) {
        // The report stays as it was, its dictionary too: a plain Save then
        // writes what it had.
        ShowError(UnsupportedText);
        LastLoad = lrUnchanged;
        return;
    }
    Dictionary->Clear();
    const Integer SavedVersion = frVersion;
    ScopeGuard RestoreVersion([&] { frVersion = SavedVersion; });
    frVersion = Version;
    auto EmptyReport = [&] {
        Pages->Clear();
        Pages->Add();
    };
    try {
        Pages->LoadFromStream(Stream);
        if (BytesLeft(Stream) > 0) {
            AnsiString* Texts[] = {&InfoComment,      &InfoName,         &InfoAuthor,
                                   &InfoVersionMajor, &InfoVersionMinor, &InfoVersionRelease,
                                   &InfoVersionBuild};
            for (AnsiString* Text : Texts)
                *Text = ReadInfoText(Stream);
            InfoPassword = DecodeHexString(ReadInfoText(Stream));
            InfoGenerator = ReadStreamByte(Stream);
            InfoProtected = ReadStreamByte(Stream);
            InfoCreated = ReadDate(Stream);
            InfoChanged = ReadDate(Stream);
        } else {
            ClearInfo();
        }
    } catch (EClassNotFound& E) {
        ShowNotPlugged(E.GetMessage());
        LastLoad = lrPartly;
        return;
    } catch (EfrUnboundedRecord& E) {
        ShowError(E.GetMessage());
        EmptyReport();
        LastLoad = lrRefused;
        return;
    } catch (Exception& E) {
        ShowError(RefusedText(Stream, E));
        EmptyReport();
        LastLoad = lrRefused;
        return;
    }
    if (InfoProtected && !IsMemoryStream(Stream)) {
        AnsiString Typed;
        if (!frAskPassword(Typed) || Typed != InfoPassword) {
            ClearInfo();
            FileName = LoadReportString(UntitledText);
            EmptyReport();
            LastLoad = lrRefused;
        }
    }
}

namespace {

// What reading a report file replaces, kept aside while the file is read:
// put back when the file is refused or the reading raises, so that a file
// that does not read leaves the report as it was (the very pages, which the
// designer's selection and undo history name); freed once the file is taken.
class TKeptReport {
public:
    explicit TKeptReport(TfrReport& AReport) : R(AReport), FPages(dynamic_cast<TfrPages*>(AReport.GetPages())) {
        if (FPages) {
            for (Integer I = 0; I < FPages->GetCount(); ++I)
                Kept.push_back(FPages->GetPage(I));
            FPages->Release();
        }
        Dictionary.Variables->Assign(R.Dictionary->Variables);
        Dictionary.FieldAliases->Assign(R.Dictionary->FieldAliases);
        Dictionary.BandSourceAliases->Assign(R.Dictionary->BandSourceAliases);
        Texts = {R.InfoComment,      R.InfoName,           R.InfoAuthor,       R.InfoVersionMajor,
                 R.InfoVersionMinor, R.InfoVersionRelease, R.InfoVersionBuild, R.InfoPassword,
                 R.FileName,         R.PrinterName};
        Generator = R.InfoGenerator;
        Protected = R.InfoProtected;
        Created = R.InfoCreated;
        Changed = R.InfoChanged;
        UseDefaultPrinter = R.UseDefaultPrinter;
        TwoPass = R.TwoPass;
        PrinterIndex = ReportPrinter ? ReportPrinter->GetPrinterIndex() : -1;
    }
    ~TKeptReport() {
        if (Taken) {
            for (TfrPage* P : Kept)
                delete P;
        } else {
            PutBack();
        }
    }
    TKeptReport(const TKeptReport&) = delete;
    TKeptReport& operator=(const TKeptReport&) = delete;
    // The file's content stays; what was kept goes.
    void Take() { Taken = true; }

private:
    void PutBack() {
        if (FPages) {
            FPages->Clear();
            for (TfrPage* P : Kept)
                FPages->Append(P);
        }
        Kept.clear();
        R.Dictionary->Variables->Assign(Dictionary.Variables);
        R.Dictionary->FieldAliases->Assign(Dictionary.FieldAliases);
        R.Dictionary->BandSourceAliases->Assign(Dictionary.BandSourceAliases);
        R.Dictionary->ClearCache();
        AnsiString* Fields[] = {&R.InfoComment,      &R.InfoName,           &R.InfoAuthor,       &R.InfoVersionMajor,
                                &R.InfoVersionMinor, &R.InfoVersionRelease, &R.InfoVersionBuild, &R.InfoPassword,
                                &R.FileName,         &R.PrinterName};
        for (size_t I = 0; I < Texts.size(); ++I)
            *Fields[I] = Texts[I];
        R.InfoGenerator = Generator;
        R.InfoProtected = Protected;
        R.InfoCreated = Created;
        R.InfoChanged = Changed;
        R.UseDefaultPrinter = UseDefaultPrinter;
        R.TwoPass = TwoPass;
        if (ReportPrinter && PrinterIndex >= 0 && ReportPrinter->GetPrinterIndex() != PrinterIndex)
            ReportPrinter->SetPrinterIndex(PrinterIndex);
    }

    TfrReport& R;
    TfrPages* FPages;
    std::vector<TfrPage*> Kept;
    TfrDataDictionary Dictionary;
    std::vector<AnsiString> Texts;
    Byte Generator = 0, Protected = 0;
    TDateTime Created = 0, Changed = 0;
    Word UseDefaultPrinter = 0, TwoPass = 0;
    Integer PrinterIndex = -1;
    bool Taken = false;
};

} // namespace

bool TfrReport::LoadFromFile(const AnsiString& AFileName) {
    if (!FileExists(AFileName)) return false;
    TFileStream Stream(AFileName, fmOpenRead | fmShareDenyWrite);
    // A file that is refused (damaged, cut short, of a later version, its
    // password not given) or that raises while read leaves the report as it
    // was: its pages, dictionary, information and name.
    TKeptReport Kept(*this);
    if (Stream.GetSize() == 0) {
        ShowError(LoadReportString(UnsupportedText) + ":\r\"" + ShownFileName(AFileName) +
                  "\" is empty: it holds no report.");
        LastLoad = lrRefused;
        return true;
    }
    // Named first: a refused password names the report "Untitled" again.
    FileName = AFileName;
    LoadFromStream(&Stream);
    if (LastLoad == lrWhole || LastLoad == lrPartly) Kept.Take();
    return true;
}

void TfrReport::SaveToFile(const AnsiString& AFileName) {
    // Written whole first, then beside the file and over it: a report that
    // cannot be written, or a disk that runs full, leaves the file as it was.
    TMemoryStream Report;
    SaveToStream(&Report);
    SaveStreamReplacing(AFileName, &Report);
}

void TfrReport::SaveToFR3File(const AnsiString& AFileName) {
    // Written whole first, as report files are.
    TMemoryStream Document;
    WritesFR3 = true;
    {
        ScopeGuard Clear([&] { WritesFR3 = false; });
        SaveToStream(&Document);
    }
    SaveStreamReplacing(ChangeFileExt(AFileName, ".fr3"), &Document);
}

void TfrReport::SaveTemplate(const AnsiString& AFileName, TStrings* Desc, TBitmap* Bmp) {
    auto* Pages = dynamic_cast<TfrPages*>(FPages);
    if (!Pages) return;
    // Written whole first, as report files are; positions inside are the
    // file's, both starting at 0.
    TMemoryStream Template;
    frVersion = frCurrentVersion;
    TStringList Empty;
    WriteStreamStrings(&Template, Desc ? Desc : &Empty);
    const Int64 OffsetAt = Template.GetPosition();
    WriteStreamInteger(&Template, 0);
    const bool HasPicture = Bmp && !Bmp->GetEmpty();
    WriteStreamByte(&Template, HasPicture ? 1 : 0);
    if (HasPicture) Bmp->SaveToStream(&Template);
    const Int64 End = Template.GetPosition();
    Template.SetPosition(OffsetAt);
    WriteStreamInteger(&Template, Integer(End));
    Template.SetPosition(End);
    Pages->SaveToStream(&Template);
    SaveStreamReplacing(AFileName, &Template);
}

void TfrReport::LoadTemplate(const AnsiString& AFileName, TStrings* Desc, TBitmap* Bmp, bool Load) {
    TFileStream Stream(AFileName, fmOpenRead | fmShareDenyWrite);
    // A template that is refused or raises while read leaves the report as
    // it was, as a report file does.
    std::optional<TKeptReport> Kept;
    if (Load) Kept.emplace(*this);
    try {
        LoadTemplateFromStream(&Stream, Desc, Bmp, Load);
    } catch (const EReadError& E) {
        // Its head (description, picture, where the pages begin) cut short
        // or damaged: named, with the reason.
        EReadError Named(frFileReadErrorText(AFileName, E));
        Named.ErrorCode = E.ErrorCode;
        throw Named;
    }
    if (Kept && (LastLoad == lrWhole || LastLoad == lrPartly)) Kept->Take();
}

void TfrReport::LoadTemplateFromStream(TStream* Stream, TStrings* Desc, TBitmap* Bmp, bool Load) {
    auto* Pages = dynamic_cast<TfrPages*>(FPages);
    if (!Pages) return;
    const Integer SavedVersion = frVersion;
    ScopeGuard RestoreVersion([&] { frVersion = SavedVersion; });
    frVersion = frCurrentVersion;
    TStringList ScratchDesc;
    TBitmap ScratchBmp;
    TStrings* D = Load || !Desc ? &ScratchDesc : Desc;
    TBitmap* B = Load || !Bmp ? &ScratchBmp : Bmp;
    ReadStreamStrings(Stream, D);
    const Integer Offset = ReadStreamInteger(Stream);
    B->SetSize(0, 0);
    if (ReadStreamByte(Stream)) B->LoadFromStream(Stream);
    if (!Load) return;
    if (Offset < 0 || Offset > Stream->GetSize()) throw EReadError("Stream read error");
    Stream->SetPosition(Offset);
    Activate();
    ErrorFlag = false;
    ErrorStr.clear();
    LastLoad = lrWhole;
    try {
        Pages->LoadFromStream(Stream);
    } catch (EClassNotFound& E) {
        ShowNotPlugged(E.GetMessage());
        LastLoad = lrPartly;
    } catch (EfrUnboundedRecord& E) {
        ShowError(E.GetMessage());
        Pages->Clear();
        Pages->Add();
        LastLoad = lrRefused;
    } catch (Exception& E) {
        ShowError(RefusedText(Stream, E));
        Pages->Clear();
        Pages->Add();
        LastLoad = lrRefused;
    }
}

void TfrReport::DefineProperties(TFiler* Filer) {
    TComponent::DefineProperties(Filer);
    Filer->DefineBinaryProperty("ReportForm", TStreamProc(this, &TfrReport::ReadBinaryData),
                                TStreamProc(this, &TfrReport::WriteBinaryData), true);
}

void TfrReport::WriteBinaryData(TStream* Stream) {
    WriteStreamInteger(Stream, FormPropertyTag);
    if (!StoreInDFM) return;
    TMemoryStream Report;
    SaveToStream(&Report);
    WriteStreamInteger(Stream, Integer(Report.GetSize()));
    Report.SetPosition(0);
    Stream->CopyFrom(&Report, Report.GetSize());
}

void TfrReport::ReadBinaryData(TStream* Stream) {
    ReadStreamInteger(Stream);
    if (!StoreInDFM) return;
    const Integer Size = ReadStreamInteger(Stream);
    if (Size < 0 || Size > BytesLeft(Stream)) throw EReadError("Stream read error");
    if (!DesignStream)
        DesignStream = new TMemoryStream;
    else
        DesignStream->Clear();
    DesignStream->CopyFrom(Stream, Size);
    DesignStream->SetPosition(0);
}

void TfrReport::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == Dataset) Dataset = nullptr;
    if (Operation == opRemove && AComponent == FPreview) FPreview = nullptr;
}

void TfrReport::SetPreview(TfrPreview* Value) {
    if (FPreview == Value) return;
    if (FPreview) RemoveFreeNotification(FPreview);
    FPreview = Value;
    if (Value) Value->FreeNotification(this);
}

void TfrReport::Loaded() {
    TComponent::Loaded();
    if (!DesignStream) return;
    std::unique_ptr<TMemoryStream> Design(std::exchange(DesignStream, nullptr));
    if (StoreInDFM && Design->GetSize() > 0) LoadFromStream(Design.get());
}

// ---------------------------------------------------------------- printers

void TfrReport::SelectPrinterByName(const AnsiString& Name) {
    if (!UseDefaultPrinter && ReportPrinter) {
        Integer Index = ReportPrinter->Printers->IndexOf(Name);
        if (Index >= 0) ReportPrinter->SetPrinterIndex(Index);
    }
    PrinterName = Name;
}

bool TfrReport::ChangePrinter(Integer OldIndex, Integer NewIndex) {
    auto Apply = [&](Integer Index) {
        ReportPrinter->SetPrinterIndex(Index);
        if (Index >= 0 && Index < ReportPrinter->Printers->GetCount())
            PrinterName = ReportPrinter->Printers->Get(Index);
        ReportPrinter->PaperSize = -1;
        for (Integer I = 0; I < FPages->GetCount(); ++I)
            if (auto* Page = dynamic_cast<TfrPage*>(FPages->GetPage(I)))
                Page->ChangePaper(Page->pgSize, Page->pgWidth, Page->pgHeight, Page->pgOr, Page->pgBin);
    };
    if (!ReportPrinter) return false;
    try {
        Apply(NewIndex);
        return true;
    } catch (Exception&) {
        ShowError(PrinterNotValidText);
        Apply(OldIndex);
        return false;
    }
}
