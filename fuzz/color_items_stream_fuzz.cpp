// Reads arbitrary bytes as a stored form holding colour combo box
// properties: the custom "Items" collection and the "PrepareInfo" text come
// from the stream. Bad input is refused with an exception, never a crash;
// whatever was read, the list positions answer within the list.
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Stream.h"
#include "ui/editors/cxColorComboBox.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Colour properties as a form stores an editor's.
class TColorPropertiesHolder : public TComponent {
    K_CLASS(TColorPropertiesHolder, TComponent)
public:
    explicit TColorPropertiesHolder(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    static void Published(TPublisher& P) {
        P.Prop("Properties", &TColorPropertiesHolder::GetProperties, &TColorPropertiesHolder::SetProperties);
    }
    TcxColorComboBoxProperties* GetProperties() { return &Props; }
    void SetProperties(TcxColorComboBoxProperties* Value) { Props.Assign(Value); }
    TcxColorComboBoxProperties Props{this};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    TMemoryStream S;
    if (Size) S.WriteBuffer(Data, static_cast<LongInt>(Size));
    S.SetPosition(0);
    TColorPropertiesHolder Holder;
    try {
        ReadComponentFromStream(&S, &Holder);
    } catch (const Exception&) {
    }
    TcxColorComboBoxProperties& P = Holder.Props;
    const int Count = P.GetListCount();
    for (int I = -1; I <= Count; ++I) {
        const int At = P.IndexOfColor(P.GetColorByIndex(I));
        if (At < -1 || At >= Count) std::abort();
        (void)P.GetDescriptionByIndex(I);
    }
    P.AddMRUColor(P.GetColorByIndex(0));
    if (P.GetMRUColors()->GetCount() > P.GetMaxMRUColors()) std::abort();
    return 0;
}
