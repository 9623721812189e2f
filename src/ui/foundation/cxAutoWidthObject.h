// Shares an available width among items in proportion to their natural
// widths, giving an item its minimum width when its share falls to it.
#pragma once

#include "platform/rtl/AssertIndex.h"
#include "platform/rtl/Object.h"

#include <memory>
#include <vector>

class TcxAutoWidthItem : public TObject {
    K_CLASS(TcxAutoWidthItem, TObject)
public:
    TcxAutoWidthItem() = default;
    Integer MinWidth = 0;
    Integer Width = 0; // the natural width
    bool Fixed = false;
    Integer AutoWidth = -1; // -1 until calculated
};

class TcxAutoWidthObject : public TObject {
    K_CLASS(TcxAutoWidthObject, TObject)
public:
    explicit TcxAutoWidthObject(Integer ACapacity = 0);
    ~TcxAutoWidthObject() override;

    TcxAutoWidthItem* AppendItem();
    TcxAutoWidthItem* GetItemAt(Integer Index) const {
        KELDRO_ASSERT_INDEX(Index, FItems.size());
        return FItems[Index];
    }
    Integer GetCount() const { return static_cast<Integer>(FItems.size()); }
    Integer TotalWidth() const;
    void Calculate();
    Integer AvailableWidth = 0;

private:
    void FreeItems();
    std::vector<TcxAutoWidthItem*> FItems;
};
