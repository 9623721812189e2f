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
#include "report/engine/frView.h"
#include "report/engine/frXMLExport.h"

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

#include <cstring>
#include <memory>
#include <vector>

TfrPreparedPageHooks frPreparedPageHooks;

namespace {

constexpr Integer VirtualPrinterText = 55007, ErrorCaption = 55206, UntitledText = 55209,
                  PrinterNotValidText = 55210, UnsupportedText = 55345;
constexpr Integer FormPropertyTag = 25;
const char* const VirtualPrinterName = "\001";

// The report stream cannot be read on: the reader shows "Unsupported FRF
// format" and leaves one empty page.
[[noreturn]] void Unreadable() {
    throw EReadError("Stream read error");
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
    if (BytesLeft(Stream) < N) Unreadable();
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
                frWritingEntry = TfrEntryFrame{Stream, 0};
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
        bool OffsetRead = false;
        Integer EndOffset = 0;
        // An end offset that does not lead forward is refused: stepping
        // there would read the same entries again.
        auto ReadEndOffset = [&] {
            EndOffset = ReadStreamInteger(Stream);
            if (EndOffset != 0 && (EndOffset <= EntryStart || EndOffset > Size)) Unreadable();
            OffsetRead = true;
        };
        TfrView* V = nullptr;
        TfrPage* Owner = nullptr;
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
                frReadingEntry = TfrEntryFrame{EndOffset != 0 ? Stream : nullptr, EndOffset};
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
            if (EndOffset != 0) Stream->SetPosition(EndOffset);
        } catch (EReadError&) {
            // A record that runs past the bytes it has: from version 24 its
            // end offset still leads to the next entry, and only this object
            // is lost.
            if (frVersion < 24 || !OffsetRead || EndOffset == 0 || !Owner) throw;
            Lost.push_back(V->Name.empty() ? AnsiString("an object on page ") + IntToStr(Integer(PageNo) + 1)
                                           : V->Name);
            Owner->Objects.pop_back();
            if (CurView == V) CurView = nullptr;
            delete V;
            Stream->SetPosition(EndOffset);
        } catch (Exception&) {
            if (frVersion >= 24) {
                if (!OffsetRead) ReadEndOffset();
                if (EndOffset != 0) Stream->SetPosition(EndOffset);
            }
        }
    }
    if (!Lost.empty()) {
        AnsiString Names;
        for (const AnsiString& Name : Lost)
            Names += Name + "\r";
        ShowError("The report is damaged: these objects could not be read and were left out:\r" + Names);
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
    Dictionary->Clear();
    auto* Pages = dynamic_cast<TfrPages*>(FPages);
    if (!Pages || BytesLeft(Stream) == 0) return;
    Byte Version = ReadStreamByte(Stream);
    if (Version <= 20) {
        Version = 21;
        Stream->Seek(Int64(-1), soCurrent);
    }
    ErrorFlag = false;
    ErrorStr.clear();
    if (Version > frCurrentVersion) {
        ShowError(UnsupportedText);
        return;
    }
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
        return;
    } catch (EfrUnboundedRecord& E) {
        ShowError(E.GetMessage());
        EmptyReport();
        return;
    } catch (Exception&) {
        ShowError(UnsupportedText);
        EmptyReport();
        return;
    }
    if (InfoProtected && !IsMemoryStream(Stream)) {
        AnsiString Typed;
        if (!frAskPassword(Typed) || Typed != InfoPassword) {
            ClearInfo();
            FileName = LoadReportString(UntitledText);
            EmptyReport();
        }
    }
}

bool TfrReport::LoadFromFile(const AnsiString& AFileName) {
    if (!FileExists(AFileName)) return false;
    TFileStream Stream(AFileName, fmOpenRead | fmShareDenyWrite);
    // Named first: a refused password names the report "Untitled" again.
    FileName = AFileName;
    LoadFromStream(&Stream);
    return true;
}

void TfrReport::SaveToFile(const AnsiString& AFileName) {
    // Written whole first: a report that cannot be written leaves the file
    // as it was.
    TMemoryStream Report;
    SaveToStream(&Report);
    TFileStream Stream(AFileName, fmCreate);
    Report.SetPosition(0);
    Stream.CopyFrom(&Report, Report.GetSize());
}

void TfrReport::SaveToFR3File(const AnsiString& AFileName) {
    // Written whole first, as report files are.
    TMemoryStream Document;
    WritesFR3 = true;
    {
        ScopeGuard Clear([&] { WritesFR3 = false; });
        SaveToStream(&Document);
    }
    TFileStream Stream(ChangeFileExt(AFileName, ".fr3"), fmCreate);
    Document.SetPosition(0);
    Stream.CopyFrom(&Document, Document.GetSize());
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
    TFileStream Stream(AFileName, fmCreate);
    Template.SetPosition(0);
    Stream.CopyFrom(&Template, Template.GetSize());
}

void TfrReport::LoadTemplate(const AnsiString& AFileName, TStrings* Desc, TBitmap* Bmp, bool Load) {
    TFileStream Stream(AFileName, fmOpenRead | fmShareDenyWrite);
    LoadTemplateFromStream(&Stream, Desc, Bmp, Load);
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
    try {
        Pages->LoadFromStream(Stream);
    } catch (EClassNotFound& E) {
        ShowNotPlugged(E.GetMessage());
    } catch (EfrUnboundedRecord& E) {
        ShowError(E.GetMessage());
        Pages->Clear();
        Pages->Add();
    } catch (Exception&) {
        ShowError(UnsupportedText);
        Pages->Clear();
        Pages->Add();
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
