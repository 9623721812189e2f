// Restores a grid view with items (published properties of every kind the
// store handles, plus keys the view values itself) from arbitrary
// ini text, then runs the hexadecimal, set and Boolean converters on the same
// bytes. Nothing may crash or hang, and no exception may escape the restore:
// a refused value is skipped, a converter raises only its own errors.
#include "platform/rtl/Component.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TypInfo.h"
#include "ui/data/cxData.h"
#include "ui/grid/cxCustomGridController.h"
#include "ui/grid/cxCustomGridPainter.h"
#include "ui/grid/cxCustomGridTableView.h"
#include "ui/grid/cxCustomGridTableViewInfo.h"
#include "ui/grid/cxCustomGridView.h"
#include "ui/grid/cxCustomGridViewInfo.h"
#include "ui/grid/cxStorage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A value added here must also go into the K_ENUM_INFO list and raise the 3 in TFuzzKinds, as both
// repeat the enumeration by hand.
enum TFuzzKind { fkOne, fkTwo, fkThree };
K_ENUM_INFO(TFuzzKind, fkOne, fkTwo, fkThree)
using TFuzzKinds = TSet<TFuzzKind, 3>;
K_SET_INFO(TFuzzKinds)

const std::vector<AnsiString> OptionNames = {"fcoCaseInsensitive", "fcoShowOperatorDescription", "fcoSoftNull",
                                             "fcoSoftCompare"};

// A child item with one published property per kind of value: string, integer, Boolean, floating
// point, enumeration, set, Variant and character. A restore can so drive each text conversion
// through a real setter.
class TFuzzItem : public TComponent {
    K_CLASS(TFuzzItem, TComponent)
public:
    explicit TFuzzItem(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    // Ties each stored name to a getter and setter pair. The names are what ini text has to spell,
    // so renaming one makes existing inputs miss that property.
    static void Published(TPublisher& P) {
        P.Prop("Caption", &TFuzzItem::GetCaption, &TFuzzItem::SetCaption);
        P.Prop("Width", &TFuzzItem::GetWidth, &TFuzzItem::SetWidth);
        P.Prop("Visible", &TFuzzItem::GetVisible, &TFuzzItem::SetVisible);
        P.Prop("Ratio", &TFuzzItem::GetRatio, &TFuzzItem::SetRatio);
        P.Prop("Kind", &TFuzzItem::GetKind, &TFuzzItem::SetKind);
        P.Prop("Kinds", &TFuzzItem::GetKinds, &TFuzzItem::SetKinds);
        P.Prop("Key", &TFuzzItem::GetKey, &TFuzzItem::SetKey);
        P.Prop("Letter", &TFuzzItem::GetLetter, &TFuzzItem::SetLetter);
    }
    // The setters below keep whatever they are given, without a range check, so a refusal can only
    // come from the conversion before them.
    AnsiString GetCaption() const { return FCaption; }
    void SetCaption(const AnsiString& V) { FCaption = V; }
    Integer GetWidth() const { return FWidth; }
    void SetWidth(Integer V) { FWidth = V; }
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool V) { FVisible = V; }
    double GetRatio() const { return FRatio; }
    void SetRatio(double V) { FRatio = V; }
    TFuzzKind GetKind() const { return FKind; }
    void SetKind(TFuzzKind V) { FKind = V; }
    TFuzzKinds GetKinds() const { return FKinds; }
    void SetKinds(TFuzzKinds V) { FKinds = V; }
    Variant GetKey() const { return FKey; }
    void SetKey(const Variant& V) { FKey = V; }
    char GetLetter() const { return FLetter; }
    void SetLetter(char V) { FLetter = V; }

private:
    AnsiString FCaption;
    Integer FWidth = 0;
    bool FVisible = true;
    double FRatio = 0;
    TFuzzKind FKind = fkOne;
    TFuzzKinds FKinds;
    Variant FKey;
    char FLetter = 'a';
};

// A grid view (without a grid, so its changes run at once) that values its
// filter keys itself, as the table view does, and keeps items as children.
class TFuzzView : public TcxCustomGridView {
    K_CLASS(TFuzzView, TcxCustomGridView)
public:
    explicit TFuzzView(TComponent* AOwner = nullptr) : TcxCustomGridView(AOwner) {}
    TcxGridViewHandlerClass GetControllerClass() override { return TcxCustomGridController::ClassRef(); }
    TcxCustomDataControllerClass GetDataControllerClass() override {
        return cxDataControllerClass<TcxDataController>();
    }
    TcxGridViewHandlerClass GetPainterClass() override { return TcxCustomGridPainter::ClassRef(); }
    TcxGridViewHandlerClass GetViewDataClass() override { return TcxCustomGridViewData::ClassRef(); }
    TcxGridViewHandlerClass GetViewInfoClass() override { return TcxCustomGridViewInfo::ClassRef(); }
    // The names added here are the ones SetStoredPropertyValue has a branch for; keep the two
    // lists in step, since a name without a branch is silently dropped there.
    bool GetStoredProperties(TStrings* AProperties) override {
        for (const char* Name : {"Footer", "FilterOptions", "Filter"}) AProperties->Add(Name);
        return true;
    }
    // Left empty because this program only restores layouts and never saves one.
    void GetStoredPropertyValue(const AnsiString&, Variant&) override {}
    // The converters used here raise on malformed text, and nothing is caught in this method: the
    // exception goes up into the restore, which has to swallow it. The field keeps its former
    // value then, because the assignment is not reached. For "Filter" the first four characters
    // are skipped, so "00004142" hands "4142" to the converter; the min keeps substr within a
    // shorter text, where "ab" gives an empty string instead of an out-of-range exception.
    void SetStoredPropertyValue(const AnsiString& AName, const Variant& AValue) override {
        const AnsiString Text = VarToStr(AValue);
        if (AName == "Footer")
            Footer = StoredTextToBool(Text);
        else if (AName == "FilterOptions")
            Options = StoredTextToSet(Text, OptionNames, 1);
        else if (AName == "Filter")
            Filter = HexTextToBinary(Text.substr(std::min<std::size_t>(4, Text.size())));
    }
    // The limit keeps a text that names endless children from growing the view without bound; null
    // tells the caller that no child was made. The two items put in by the entry point count
    // towards the 64. The new item has no name yet and belongs to the view's owner, not to the
    // view.
    TObject* CreateStoredChild(const AnsiString&, const AnsiString&) override {
        if (Items.size() >= 64) return nullptr;
        auto* Item = new TFuzzItem(Owner());
        Items.push_back(Item);
        return Item;
    }
    // The pointer leaves Items before the object is freed, so that GetStoredChildren never walks
    // over a dead item.
    void DeleteStoredChild(const AnsiString&, TObject* AObject) override {
        Items.erase(std::remove(Items.begin(), Items.end(), AObject), Items.end());
        AObject->Free();
    }
    void GetStoredChildren(TStringList* AChildren) override {
        for (TFuzzItem* Item : Items) AChildren->AddObject(Item->GetName(), Item);
    }
    // Holds plain pointers; the items are owned by the component passed to their constructor, so
    // dropping an entry here does not free it.
    std::vector<TFuzzItem*> Items;
    bool Footer = false;
    UInt64 Options = 0;
    AnsiString Filter;
};

// A table view with items, its filter and summary stored with the layout.
class TFuzzTableItem : public TcxCustomGridTableItem {
    K_CLASS(TFuzzTableItem, TcxCustomGridTableItem)
public:
    explicit TFuzzTableItem(TComponent* AOwner = nullptr) : TcxCustomGridTableItem(AOwner) {}
};

// Gives the table view a fixed geometry in place of a real layout: items stand 20 apart from the
// top, so index 3 starts at 60, and scrolling by 2 shifts them by -40.
class TFuzzRecordsViewInfo : public TcxCustomGridRecordsViewInfo {
    K_CLASS(TFuzzRecordsViewInfo, TcxCustomGridRecordsViewInfo)
public:
    explicit TFuzzRecordsViewInfo(TcxCustomGridTableViewInfo* AViewInfo) : TcxCustomGridRecordsViewInfo(AViewInfo) {}
    Integer GetItemLeftBound(Integer) override { return 0; }
    Integer GetItemTopBound(Integer AIndex) override { return AIndex * 20; }
    Integer GetItemsOffset(Integer ADelta) override { return -ADelta * 20; }
    void OffsetItem(Integer, Integer) override {}
};

// The link between the view and the fixed geometry: TFuzzTableView names this class, and this
// class names TFuzzRecordsViewInfo.
class TFuzzTableViewInfo : public TcxCustomGridTableViewInfo {
    K_CLASS(TFuzzTableViewInfo, TcxCustomGridTableViewInfo)
public:
    explicit TFuzzTableViewInfo(TcxCustomGridView* AView) : TcxCustomGridTableViewInfo(AView) {}
    TcxCustomGridRecordsViewInfoClass GetRecordsViewInfoClass() override { return TFuzzRecordsViewInfo::ClassRef(); }
};

class TFuzzTableView : public TcxCustomGridTableView {
    K_CLASS(TFuzzTableView, TcxCustomGridTableView)
public:
    explicit TFuzzTableView(TComponent* AOwner = nullptr) : TcxCustomGridTableView(AOwner) {}
    const TComponentMeta* GetItemClass() override { return TFuzzTableItem::ClassRef(); }
    TcxGridViewHandlerClass GetViewInfoClass() override { return TFuzzTableViewInfo::ClassRef(); }
};

// One scratch file for the whole run, removed when the run ends.
char ScratchPath[] = "/tmp/grid-layout-fuzz-XXXXXX";

// mkstemp replaces the X's in ScratchPath itself, so the path is only usable after the first call
// here, and the array must stay writable. The static initialiser makes the file once; the
// descriptor is closed at once because the file is reopened by name.
std::string TempFile() {
    static const bool Made = [] {
        const int Fd = ::mkstemp(ScratchPath);
        if (Fd >= 0) ::close(Fd);
        std::atexit([] { ::unlink(ScratchPath); });
        return true;
    }();
    (void)Made;
    return ScratchPath;
}

} // namespace

// Writes the input to the scratch file, restores two kinds of view from it, then hands the same
// bytes directly to the converters.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const std::string Text(reinterpret_cast<const char*>(Data), Size);
    {
        // The inner block closes the stream, and so flushes it, before a restore opens the file.
        // Truncating removes the tail of a longer previous input.
        std::ofstream Out(TempFile(), std::ios::binary | std::ios::trunc);
        Out << Text;
    }
    // Lives on the stack and owns the views and items, so they are destroyed with it and no state
    // reaches the next input.
    TComponent Owner(nullptr);
    Owner.SetName("frmMain");
    auto* View = cxCreateGridComponent<TFuzzView>(&Owner);
    View->SetName("viewModes");
    // Two children exist before the first restore, so the text can address present items as well
    // as ask for new ones.
    for (const char* Name : {"viewModesid", "viewModesname"}) {
        auto* Item = new TFuzzItem(&Owner);
        Item->SetName(Name);
        View->Items.push_back(Item);
    }
    // The second pass works on what the first one left behind, so the order of the two values
    // matters for reproducing a result. The flag is passed both as the second and as the last
    // argument.
    for (bool Creating : {false, true}) {
        try {
            View->RestoreLayoutFromIni(TempFile(), Creating, "", TcxGridLayoutOptions{gloFilter}, Creating);
        } catch (...) {
            std::abort(); // nothing may escape a restore
        }
    }
    // The table view reads its filter keys, the "Filter" hex into the
    // criteria reader included, and makes items and summary objects.
    auto* Table = cxCreateGridComponent<TFuzzTableView>(&Owner);
    Table->SetName("viewTable");
    for (const char* Name : {"viewTableid", "viewTablename"}) Table->CreateItem()->SetName(Name);
    for (bool Creating : {false, true}) {
        try {
            // Unlike the first view, this one also restores its summary, hence the extra
            // gloSummary.
            Table->RestoreLayoutFromIni(TempFile(), Creating, "", TcxGridLayoutOptions{gloFilter, gloSummary},
                                        Creating);
        } catch (...) {
            std::abort();
        }
    }
    // Called directly, a converter may raise, but only its own error class is caught; an exception
    // of another type leaves the function and ends the run as a failure.
    try {
        (void)HexTextToBinary(Text);
    } catch (const EcxHexStringConvertError&) {
    }
    try {
        (void)StoredTextToSet(Text, OptionNames, 1);
    } catch (const EPropertyConvertError&) {
    }
    try {
        (void)StoredTextToBool(Text);
    } catch (const EPropertyConvertError&) {
    }
    (void)StoredTextToVariant(Text);
    // Each byte becomes two digits, so 5 bytes give 10 characters and an empty input gives none.
    if (BinaryToHexText(Text).size() != 2 * Text.size()) std::abort();
    // No try block here, in contrast to the call on the raw text above: hex that BinaryToHexText
    // wrote must be accepted and give back the same bytes, zero bytes included.
    if (HexTextToBinary(BinaryToHexText(Text)) != Text) std::abort();
    return 0;
}
