// Styles objects: small integer indexes (one per kind of element) mapped to
// styles, falling back to a style sheet and then to the owning control's
// defaults. Changes are signalled per index.
#pragma once

#include "platform/rtl/AssertIndex.h"
#include "platform/rtl/Interfaces.h"
#include "ui/foundation/cxClasses.h"
#include "ui/foundation/cxStyle.h"

#include <vector>

class TcxCustomStyleSheet;

// Told when a control's font changes.
class IcxFontChangeListener : public virtual IInterface {
    K_INTERFACE(IcxFontChangeListener, "{B144DD7E-0B27-439A-B908-FC3ACFE6A2D3}")
    virtual void FontChanged(TObject* Sender, TFont* AFont) = 0;
};

// One slot: a style for an index.
struct TcxStyleSlot {
    Integer Index;
    TcxCustomStyle* Item;
};

class TcxCustomStyles : public TcxInterfacedPersistent {
    K_CLASS(TcxCustomStyles, TcxInterfacedPersistent)
public:
    explicit TcxCustomStyles(TPersistent* AOwner = nullptr) : TcxInterfacedPersistent(AOwner) {}
    ~TcxCustomStyles() override;

    void Assign(TPersistent* Source) override;

    // The slot's style, else (unless the owner is being written) the sheet's.
    TcxCustomStyle* GetValue(Integer Index) const;
    void SetValue(Integer Index, TcxCustomStyle* Value);
    // Binary search; Position is the insertion point when absent.
    bool Find(Integer Index, Integer& Position) const;
    Integer GetCount() const { return static_cast<Integer>(FItems.size()); }
    const TcxStyleSlot& GetItem(Integer Position) const {
        KELDRO_ASSERT_INDEX(Position, FItems.size());
        return FItems[Position];
    }

    TcxCustomStyleSheet* GetStyleSheet() const { return FStyleSheet; }
    void SetStyleSheet(TcxCustomStyleSheet* Value);
    TcxCustomStyleSheet* GetOwningStyleSheet() const { return FOwningStyleSheet; }
    void SetOwningStyleSheet(TcxCustomStyleSheet* Value) { FOwningStyleSheet = Value; }

    // Signals of the styles held in slots.
    void StyleChanged(TcxCustomStyle* AStyle);
    void StyleRemoved(TcxCustomStyle* AStyle);

    virtual void Changed(Integer Index) { (void)Index; }
    virtual void NotifyChanged(Integer Index);

protected:
    bool CanUseStyleSheet(TcxCustomStyleSheet* Value) const;
    bool IsDestroying() const { return FDestroying; }

private:
    void DeleteSlot(Integer Position);
    void CollectSheetIndexes(TcxCustomStyleSheet* Sheet, std::vector<Integer>& Indexes) const;

    bool FDestroying = false;
    std::vector<TcxStyleSlot> FItems;
    TcxCustomStyleSheet* FStyleSheet = nullptr;
    TcxCustomStyleSheet* FOwningStyleSheet = nullptr;
};

class TcxStyles : public TcxCustomStyles, public IcxFontChangeListener {
    K_CLASS(TcxStyles, TcxCustomStyles)
public:
    explicit TcxStyles(TPersistent* AOwner = nullptr) : TcxCustomStyles(AOwner) {}

    virtual void GetDefaultViewParams(Integer Index, TObject* AData, TcxStyleViewParams& AParams);
    virtual bool IsDefaultFontUsed(Integer Index);

    TBitmap* GetBitmap(Integer Index) const;
    // Each value from AStyle, then the slot's style, then the defaults.
    void GetViewParams(Integer Index, TObject* AData, TcxStyle* AStyle, TcxStyleViewParams& AParams);
    void FontChanged(TObject* Sender, TFont* AFont) override;

    bool GetUseBitmapInParams() const { return FUseBitmapInParams; }
    Integer GetMaxDefaultViewParamsIndex() const { return FMaxDefaultViewParamsIndex; }

protected:
    void SetUseBitmapInParams(bool Value) { FUseBitmapInParams = Value; }

private:
    Integer FMaxDefaultViewParamsIndex = 0;
    bool FUseBitmapInParams = false;
};
