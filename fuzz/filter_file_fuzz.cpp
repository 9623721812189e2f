// Loads arbitrary bytes as a ".flt" filter file into a filter control linked
// to three items (identifiers 1 to 3: a number, a text and a number that is
// not filterable). Nothing may crash; a refused file leaves the control's
// rows and criteria as they were (it saves to the same bytes as before);
// a file that loads saves and loads again to the same bytes.
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Forms.h"
#include "ui/data/cxValueType.h"
#include "ui/editframework/cxTextEditProperties.h"
#include "ui/editors/cxFilterControl.h"
#include "ui/editors/cxImage.h"
#include "ui/editors/cxSpinEdit.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

class TFuzzLink : public TComponent, public IcxFilterControl {
public:
    TFuzzLink() : TComponent(nullptr) {}
    HRESULT QueryInterface(const TGUID& IID, void** Obj) override { return QueryInterfaceOf(this, IID, Obj); }
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }
    void ItemCaption(Integer Index, AnsiString& Caption) override { Caption = "Item " + IntToStr(Index); }
    Integer ItemCount() override { return 3; }
    TcxFilterCriteria* FilterCriteria() override { return &Criteria; }
    TObject* ItemLink(Integer Index) override { return reinterpret_cast<TObject*>(std::intptr_t{Index + 1}); }
    void ItemFieldName(Integer Index, AnsiString& Name) override { Name = "F" + IntToStr(Index); }
    TcxCustomEditProperties* ItemProperties(Integer Index) override {
        TcxCustomEditProperties* P[3] = {&Number, &Text, &Picture};
        return P[Index];
    }
    TcxValueTypeClass ItemValueType(Integer Index) override {
        return Index == 1 ? cxValueTypeClass<TcxStringValueType>() : cxValueTypeClass<TcxIntegerValueType>();
    }
    TcxFilterCriteria Criteria;
    TcxSpinEditProperties Number;
    TcxTextEditProperties Text;
    TcxImageProperties Picture;
};

struct TFilterWorld {
    TFuzzLink Link;
    TcxFilterControl* Control;
    TFilterWorld() {
        setenv("KELDRO_HEADLESS", "1", 1);
        InitApplication();
        Control = new TcxFilterControl(Application);
        Control->SetLinkComponent(&Link);
        Control->AddCondition(nullptr);
    }
};

std::string Saved(TcxFilterControl* C) {
    TMemoryStream S;
    C->SaveToStream(&S);
    return std::string(static_cast<const char*>(S.GetMemory()), static_cast<std::size_t>(S.GetSize()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    static TFilterWorld W;
    const std::string Before = Saved(W.Control);
    const Integer RowsBefore = W.Control->GetRowCount();
    TMemoryStream In;
    if (Size) In.WriteBuffer(Data, static_cast<LongInt>(Size));
    In.SetPosition(0);
    try {
        W.Control->LoadFromStream(&In);
    } catch (const Exception&) {
        // Refused: nothing may have changed.
        if (Saved(W.Control) != Before || W.Control->GetRowCount() != RowsBefore) std::abort();
        return 0;
    }
    if (In.GetPosition() > In.GetSize()) std::abort();
    const std::string Loaded = Saved(W.Control);
    TMemoryStream Again;
    Again.WriteBuffer(Loaded.data(), static_cast<LongInt>(Loaded.size()));
    Again.SetPosition(0);
    W.Control->LoadFromStream(&Again);
    if (Saved(W.Control) != Loaded) std::abort();
    return 0;
}
