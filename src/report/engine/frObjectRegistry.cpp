/*
 * Keeps the tables that decide which class a report record becomes and which add-ins, tools and
 * export filters are available. CreateReportObject takes a class from the standard array by kind,
 * or searches the add-in list by class name, instantiates it through its class reference and
 * stamps it with the next number of one shared counter. Standard kinds yield nothing until
 * RegisterStandardObjects has filled the array. The remaining functions help the loaders and
 * views: hex coding, strings in the encoding of the record's version, a rotated font and data sets
 * looked up by name.
 */
#include "report/engine/frObjectRegistry.h"

#include "report/engine/ReportStream.h"
#include "report/engine/ReportUtils.h"
#include "report/engine/frBandView.h"
#include "report/engine/frDataset.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frLineView.h"
#include "report/engine/frMemoView.h"
#include "report/engine/frPictureView.h"
#include "report/engine/frView.h"

#include "platform/rtl/Component.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/Gdi.h"

#include <array>
#include <cctype>
#include <memory>
#include <vector>

namespace {

std::array<TClass, 5> StandardClasses{};
std::vector<TfrAddInObjectInfo> AddIns;
std::vector<TfrToolsInfo> Tools;
std::vector<TfrExportFilterInfo> Filters;
Integer ObjectCounter = 0;

} // namespace

void frSetStandardObjectClass(Byte Kind, TClass ClassRef) {
    // A kind past the array is dropped, so an add-in's kind can never occupy a standard slot.
    if (Kind < StandardClasses.size()) StandardClasses[Kind] = ClassRef;
}

void RegisterStandardObjects() {
    // Each standard object unit adds its line here.
    frSetStandardObjectClass(gtMemo, TfrMemoView::ClassRef());
    frSetStandardObjectClass(gtPicture, TfrPictureView::ClassRef());
    frSetStandardObjectClass(gtBand, TfrBandView::ClassRef());
    frSetStandardObjectClass(gtSubReport, TfrSubReportView::ClassRef());
    frSetStandardObjectClass(gtLine, TfrLineView::ClassRef());
}

Integer frNextObjectID() {
    // Only looks at the counter, which advances in CreateReportObject: two calls with no object
    // made in between return the same number.
    return ObjectCounter;
}

TfrView* CreateReportObject(Byte Kind, const AnsiString& ClassName) {
    TClass Class = nullptr;
    if (Kind < StandardClasses.size()) {
        Class = StandardClasses[Kind];
    } else if (Kind == gtAddIn) {
        for (const TfrAddInObjectInfo& Info : AddIns)
            if (Info.ClassRef->ClassName() == ClassName) {
                Class = Info.ClassRef;
                break;
            }
        if (!Class) {
            ErrorFlag = true;
            // Appended, not assigned: the exception's text also carries whatever ErrorStr already
            // held.
            ErrorStr += ClassName + "\r";
            throw EClassNotFound(ErrorStr);
        }
    }
    if (!Class) return nullptr;
    TObject* Made = Class->NewInstance();
    // A registered class need not be a view. One that is not is freed again and uses up no ID.
    auto* View = dynamic_cast<TfrView*>(Made);
    if (!View) {
        delete Made;
        return nullptr;
    }
    // Only an add-in has its kind stamped here; a standard object keeps the one its construction
    // gave it.
    if (Kind == gtAddIn) View->Kind = gtAddIn;
    View->ID = ObjectCounter++;
    return View;
}

void RegisterReportObject(TClass ClassRef, TBitmap* ButtonBmp, const AnsiString& ButtonHint) {
    for (const TfrAddInObjectInfo& Info : AddIns)
        if (Info.ClassRef == ClassRef) return;
    if (Integer(AddIns.size()) >= frMaxRegistrations) return;
    // Dormant releases the bitmap's GDI handle and keeps the image in memory, so registered
    // buttons do not hold handles while unused.
    if (ButtonBmp) ButtonBmp->Dormant();
    AddIns.push_back({ClassRef, ButtonBmp, ButtonHint, 0});
}

void UnregisterReportObject(TClass ClassRef) {
    for (auto It = AddIns.begin(); It != AddIns.end(); ++It)
        if (It->ClassRef == ClassRef) {
            AddIns.erase(It);
            return;
        }
}

Integer frAddInCount() {
    return Integer(AddIns.size());
}
const TfrAddInObjectInfo& frAddIn(Integer Index) {
    // A negative index turns into a huge size_t, so at() throws for it too. The reference points
    // into the vector: do not keep it across a registration or removal.
    return AddIns.at(size_t(Index));
}

void RegisterTool(const AnsiString& Caption, TBitmap* ButtonBmp, const TNotifyEvent& OnClick) {
    if (Integer(Tools.size()) >= frMaxRegistrations) return;
    Tools.push_back({Caption, ButtonBmp, OnClick});
}

void UnregisterTool(const AnsiString& Caption) {
    for (auto It = Tools.begin(); It != Tools.end(); ++It)
        if (It->Caption == Caption) {
            Tools.erase(It);
            return;
        }
}

Integer frToolsCount() {
    return Integer(Tools.size());
}
const TfrToolsInfo& frTool(Integer Index) {
    return Tools.at(size_t(Index));
}

bool RegisterExportFilter(TComponent* Filter, const AnsiString& FilterDesc, const AnsiString& FilterExt) {
    for (const TfrExportFilterInfo& Info : Filters)
        if (Info.Filter->ClassName() == Filter->ClassName() && Info.FilterExt == FilterExt) return false;
    if (Integer(Filters.size()) >= frMaxRegistrations) return false;
    Filters.push_back({Filter, FilterDesc, FilterExt});
    return true;
}

void UnregisterExportFilter(TComponent* Filter) {
    // The match is by class name, so the entry removed may hold another instance than Filter;
    // frForgetExportFilter is the one that compares the pointer.
    for (size_t I = Filters.size(); I-- > 0;)
        if (Filters[I].Filter->ClassName() == Filter->ClassName()) {
            Filters.erase(Filters.begin() + std::ptrdiff_t(I));
            return;
        }
}

void frForgetExportFilter(TComponent* Filter) {
    std::erase_if(Filters, [Filter](const TfrExportFilterInfo& Info) { return Info.Filter == Filter; });
}

Integer frFilterCount() {
    return Integer(Filters.size());
}
const TfrExportFilterInfo& frFilter(Integer Index) {
    return Filters.at(size_t(Index));
}

char NibbleToHexDigit(Byte Nibble) {
    return "0123456789ABCDEF"[Nibble & 15];
}

Byte HexCharToNibble(char C) {
    Byte U = Byte(std::toupper(static_cast<unsigned char>(C)));
    // '7' is 55, less 48 gives 7; 'f' becomes 'F', 70, less 55 gives 15. The caller must pass a
    // hex digit.
    return Byte(U > '9' ? U - 55 : U - 48);
}

AnsiString EncodeHexString(const AnsiString& Text) {
    AnsiString Result;
    Result.reserve(Text.size() * 2);
    for (unsigned char C : Text) {
        // High half first, as DecodeHexString expects: 'J' is 4A hex and becomes "4A", which
        // decodes as 4 * 16 + 10 = 74.
        Result += NibbleToHexDigit(Byte(C >> 4));
        Result += NibbleToHexDigit(Byte(C & 15));
    }
    return Result;
}

AnsiString DecodeHexString(const AnsiString& Hex) {
    AnsiString Result;
    // Reads whole pairs only: a last digit without a partner is ignored.
    for (size_t I = 0; I + 1 < Hex.size(); I += 2)
        Result += char(Byte(HexCharToNibble(Hex[I]) * 16 + HexCharToNibble(Hex[I + 1])));
    return Result;
}

HFONT CreateRotatedFont(TFont* Font) {
    LOGFONTA Log{};
    GetObject(Font->GetHandle(), sizeof(Log), &Log);
    // Both angles are in tenths of a degree, counter-clockwise: 900 is a quarter turn. GDI's
    // default graphics mode wants escapement and orientation equal.
    Log.lfEscapement = 900;
    Log.lfOrientation = 900;
    return CreateFontIndirect(&Log);
}

TDataSet* CurrentBandDataSet() {
    return DefaultDataSet ? DefaultDataSet() : nullptr;
}

AnsiString ReadVersionedString(TStream* Stream) {
    return frVersion < 23 ? ReadStreamStringLegacy(Stream) : ReadStreamString(Stream);
}

void ReadVersionedStrings(TStream* Stream, TStrings* List) {
    if (frVersion < 23)
        ReadStreamStringsLegacy(Stream, List);
    else
        ReadStreamStrings(Stream, List);
}

TfrDataset* GetReportDataSet(const AnsiString& Name, bool& Created) {
    Created = false;
    TfrDataset* Result = nullptr;
    if (!Name.empty() && Name[0] >= '1' && Name[0] <= '9') {
        // Held by the smart pointer until Init has returned, so an exception there does not leak
        // the data set.
        auto Counted = std::make_unique<TdeVuviDataset>(nullptr);
        Counted->RangeEnd = reCount;
        Integer Count = 0;
        TryStrToInt(Name, Count);
        Counted->RangeEndCount = Count;
        Counted->Init();
        Created = true;
        return Counted.release();
    }
    TComponent* Found = FindComponentByPath(ReportOwner(), Name);
    if (!Found) throw EClassNotFound(Name.empty() ? AnsiString("Missing the data set's name") : "Missing " + Name);
    // Created is still false here: the component belongs to its owner and the caller must not free
    // it.
    Result = As<TfrDataset>(Found);
    Result->Init();
    return Result;
}
