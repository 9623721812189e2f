// Reads arbitrary bytes as a filter criteria stream, in both stored forms: the
// raw bytes of a ".flt" file, and the "Hex:" text the grid layout store keeps
// in "Keldro.ini" (an input that starts with "Hex:" is decoded first). Every
// input either reads or raises EReadError; a tree that was read writes, reads
// back and writes again to the same bytes.
#include "platform/rtl/Stream.h"
#include "platform/rtl/Variant.h"
#include "ui/data/cxFilter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

class TFuzzItem : public TcxFilterCriteriaItem {
public:
    using TcxFilterCriteriaItem::TcxFilterCriteriaItem;
    AnsiString GetFieldName() override { return "F1; F2"; }
    AnsiString GetFieldCaption() override { return "F"; }
};

TcxFilterCriteriaItem* CreateFuzzItem(TcxFilterCriteriaItemList* AParent, TObject* ALink,
                                      TcxFilterOperatorKind AKind, const Variant& AValue,
                                      const AnsiString& ADisplay) {
    return new TFuzzItem(AParent, ALink, AKind, AValue, ADisplay);
}

// Item links are plain IDs: any streamed ID maps to a link and back.
class TFuzzCriteria : public TcxFilterCriteria {
public:
    TcxFilterCriteriaItemClass GetItemClass() override { return &CreateFuzzItem; }
    Integer GetIDByItemLink(TObject* ALink) override {
        return static_cast<Integer>(reinterpret_cast<std::intptr_t>(ALink) - 1);
    }
    TObject* GetItemLinkByID(Integer AID) override {
        return reinterpret_cast<TObject*>(static_cast<std::intptr_t>(AID) + 1);
    }
};

int HexDigit(uint8_t C) {
    if (C >= '0' && C <= '9') return C - '0';
    if (C >= 'A' && C <= 'F') return C - 'A' + 10;
    if (C >= 'a' && C <= 'f') return C - 'a' + 10;
    return -1;
}

bool DecodeHexText(const uint8_t* Data, size_t Size, std::vector<uint8_t>& Bytes) {
    if ((Size - 4) % 2 != 0) return false;
    for (size_t I = 4; I < Size; I += 2) {
        int H = HexDigit(Data[I]), L = HexDigit(Data[I + 1]);
        if (H < 0 || L < 0) return false;
        Bytes.push_back(static_cast<uint8_t>(H * 16 + L));
    }
    return true;
}

void Write(TcxFilterCriteria& C, TMemoryStream& S) {
    C.WriteData(&S);
    S.SetPosition(0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    std::vector<uint8_t> Bytes;
    if (Size >= 4 && std::memcmp(Data, "Hex:", 4) == 0) {
        if (!DecodeHexText(Data, Size, Bytes)) return 0;
    } else
        Bytes.assign(Data, Data + Size);
    TMemoryStream In;
    if (!Bytes.empty()) In.WriteBuffer(Bytes.data(), static_cast<LongInt>(Bytes.size()));
    In.SetPosition(0);
    TFuzzCriteria C;
    try {
        C.ReadData(&In);
    } catch (const EReadError&) {
        if (C.IsLocked()) std::abort();
        return 0;
    }
    if (C.IsLocked()) std::abort();
    try {
        (void)C.GetFilterText();
        (void)C.GetFilterCaption();
    } catch (const EVariantError&) {
        // A value with no text form (a nested array) has no expression.
    }
    TMemoryStream Out;
    Write(C, Out);
    TFuzzCriteria Again;
    Again.ReadData(&Out);
    if (Out.GetPosition() != Out.GetSize()) std::abort();
    TMemoryStream Out2;
    Write(Again, Out2);
    if (Out2.GetSize() != Out.GetSize() ||
        std::memcmp(Out.GetMemory(), Out2.GetMemory(), static_cast<std::size_t>(Out.GetSize())) != 0)
        std::abort();
    return 0;
}
