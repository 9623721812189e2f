// The component placed on a form that lists its styles and style sheets
// and writes them into the form.
#pragma once

#include "platform/rtl/AssertIndex.h"
#include "platform/rtl/Component.h"

#include <vector>

class TcxCustomStyle;
class TcxCustomStyleSheet;

// Parent of its styles and sheets in streaming: they report it from GetParentComponent, and it
// hands them out through GetChildren.
class TcxStyleRepository : public TComponent {
    K_CLASS(TcxStyleRepository, TComponent)
public:
    explicit TcxStyleRepository(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    ~TcxStyleRepository() override;

    virtual TcxCustomStyle* NewStyle(TComponentClass AStyleClass);
    // AOwner decides who owns the style and with which root it is written; membership in this
    // repository is the same either way.
    virtual TcxCustomStyle* NewStyleOwnedBy(TComponentClass AStyleClass, TComponent* AOwner);
    virtual TcxCustomStyleSheet* NewStyleSheet(TComponentClass AStyleSheetClass);
    virtual TcxCustomStyleSheet* NewStyleSheetOwnedBy(TComponentClass AStyleSheetClass, TComponent* AOwner);

    void GetChildren(TGetChildProc Proc, TComponent* Root) override;

    Integer GetStyleCount() const { return static_cast<Integer>(FItems.size()); }
    TcxCustomStyle* GetStyle(Integer Index) const {
        // Valid indexes run from 0 to GetStyleCount() - 1, and they shift when an earlier style is
        // removed.
        KELDRO_ASSERT_INDEX(Index, FItems.size());
        return FItems[Index];
    }
    Integer GetStyleSheetCount() const { return static_cast<Integer>(FStyleSheets.size()); }
    TcxCustomStyleSheet* GetStyleSheet(Integer Index) const {
        KELDRO_ASSERT_INDEX(Index, FStyleSheets.size());
        return FStyleSheets[Index];
    }

    // Membership, kept by the styles and sheets themselves.
    void AddStyle(TcxCustomStyle* AStyle);
    // An unlisted style is ignored. The style keeps its own pointer, so leaving goes through
    // SetStyleRepository, not through a direct call here.
    void RemoveStyle(TcxCustomStyle* AStyle);
    void AddStyleSheet(TcxCustomStyleSheet* AStyleSheet);
    void RemoveStyleSheet(TcxCustomStyleSheet* AStyleSheet);

private:
    // In order of joining, which is also the order GetChildren uses.
    std::vector<TcxCustomStyle*> FItems;
    std::vector<TcxCustomStyleSheet*> FStyleSheets;
};
