// A style: how one kind of element is drawn (background colour, text
// colour, font, a tiling bitmap), each value possibly left unassigned. The
// styles objects that hold a style in a slot listen to its changes.
#pragma once

#include "platform/rtl/Component.h"
#include "platform/rtl/Set.h"
#include "platform/vcl/Graphics.h"

#include <vector>

class TcxCustomStyles;
class TcxStyleRepository;

// A new value also needs the set size and the K_ENUM_INFO list extended.
enum TcxStyleValue { svBitmap, svColor, svFont, svTextColor };
using TcxStyleValues = TSet<TcxStyleValue, 4>;
K_ENUM_INFO(TcxStyleValue, svBitmap, svColor, svFont, svTextColor)

// Drawing parameters of one element; the references are borrowed.
struct TcxStyleViewParams {
    TBitmap* Bitmap = nullptr;
    // clDefault marks a colour that no source has supplied; GetViewParams then takes the default
    // one.
    TColor Color = clDefault;
    TFont* Font = nullptr;
    TColor TextColor = clDefault;
};

// Base of styles: it manages the listeners and the repository membership, and knows nothing of
// colours or fonts.
class TcxCustomStyle : public TComponent {
    K_CLASS(TcxCustomStyle, TComponent)
public:
    explicit TcxCustomStyle(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    ~TcxCustomStyle() override;
    void BeforeDestruction() override;

    virtual void Changed();
    virtual void AddListener(TcxCustomStyles* AListener);
    virtual void RemoveListener(TcxCustomStyles* AListener);
    virtual void RestoreDefaults() {}

    TcxStyleRepository* GetStyleRepository() const { return FStyleRepository; }
    void SetStyleRepository(TcxStyleRepository* Value);
    Integer GetListenerCount() const { return static_cast<Integer>(FListeners.size()); }

    bool HasParent() override { return FStyleRepository != nullptr; }
    TComponent* GetParentComponent() override;
    void SetParentComponent(TComponent* Value) override;
    void ReadState(TReader* Reader) override;

private:
    void Detach();
    // Borrowed pointers, each at most once. A styles object must take itself out before it dies,
    // as its destructor does.
    std::vector<TcxCustomStyles*> FListeners;
    // Not owned; changed only in SetStyleRepository, so that it agrees with the repository's list.
    TcxStyleRepository* FStyleRepository = nullptr;
};

// A style with concrete values. A value counts only while its bit is in the assigned set, whatever
// the field holds.
class TcxStyle : public TcxCustomStyle {
    K_CLASS(TcxStyle, TcxCustomStyle)
public:
    explicit TcxStyle(TComponent* AOwner = nullptr);
    ~TcxStyle() override;
    static void Published(TPublisher& P);

    void Assign(TPersistent* Source) override;
    void RestoreDefaults() override;

    TcxStyleValues GetAssignedValues() const { return FAssignedValues; }
    void SetAssignedValues(TcxStyleValues Value);
    // The style's own object: changes made through this pointer reach BitmapChanged and so the
    // listeners.
    TBitmap* GetBitmap() const { return FBitmap; }
    // Copies the contents and leaves the caller its object; the assigned bit follows from the
    // change handler.
    void SetBitmap(TBitmap* Value) { FBitmap->Assign(Value); }
    TColor GetColor() const { return FColor; }
    void SetColor(TColor Value);
    TFont* GetFont() const { return FFont; }
    void SetFont(TFont* Value) { FFont->Assign(Value); }
    TColor GetTextColor() const { return FTextColor; }
    void SetTextColor(TColor Value);

private:
    void BitmapChanged(TObject* Sender);
    void FontChanged(TObject* Sender);
    bool IsBitmapStored() const { return FAssignedValues.Contains(svBitmap); }
    bool IsColorStored() const { return FAssignedValues.Contains(svColor); }
    bool IsFontStored() const { return FAssignedValues.Contains(svFont); }
    bool IsTextColorStored() const { return FAssignedValues.Contains(svTextColor); }

    TcxStyleValues FAssignedValues;
    TBitmap* FBitmap;
    TColor FColor = clDefault;
    TFont* FFont;
    TColor FTextColor = clDefault;
    // True only inside RestoreDefaults; mutes the bitmap and font handlers.
    bool FRestoring = false;
};
