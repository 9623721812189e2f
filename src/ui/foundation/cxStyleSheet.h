// A style sheet: a named, reusable set of index-to-style assignments that
// styles objects of one class fall back to.
#pragma once

#include "ui/foundation/cxClasses.h"

#include <vector>

class TcxCustomStyles;
class TcxStyleRepository;

// Plays two roles: it wraps a styles object of its own in FStyles and tracks the users of that
// object in FStylesList.
class TcxCustomStyleSheet : public TcxComponent {
    K_CLASS(TcxCustomStyleSheet, TcxComponent)
public:
    explicit TcxCustomStyleSheet(TComponent* AOwner = nullptr);
    ~TcxCustomStyleSheet() override;
    void BeforeDestruction() override;
    static void Published(TPublisher& P);

    void Assign(TPersistent* Source) override;
    void DefineProperties(TFiler* Filer) override;

    // Decides who can use the sheet: CanUseStyleSheet accepts it only for a styles object of
    // exactly this class.
    virtual TcxInterfacedPersistentClass GetStylesObjectClass() const;
    // The sheet's own styles object (made on first use from
    // GetStylesObjectClass).
    TcxCustomStyles* GetStylesObject();
    void AssignStyles(TcxCustomStyles* AStyles);

    // Falls back to the component name while no caption is set.
    AnsiString GetCaption() const;
    void SetCaption(const AnsiString& Value);
    bool GetBuiltIn() const { return FBuiltIn; }
    void SetBuiltIn(bool Value) { FBuiltIn = Value; }

    TcxStyleRepository* GetStyleRepository() const { return FStyleRepository; }
    void SetStyleRepository(TcxStyleRepository* Value);
    bool HasParent() override { return FStyleRepository != nullptr; }
    TComponent* GetParentComponent() override;
    void SetParentComponent(TComponent* Value) override;
    void ReadState(TReader* Reader) override;

    // The styles objects that use the sheet.
    void AddStyles(TcxCustomStyles* AStyles);
    void RemoveStyles(TcxCustomStyles* AStyles);
    Integer GetStylesCount() const { return static_cast<Integer>(FStylesList.size()); }
    // Called by the sheet's own styles object after one of its slots or styles changes.
    void NotifyStylesChanged(Integer Index);

protected:
    void GetFakeComponentLinks(TList* List) override;

private:
    bool IsCaptionStored() const { return !FCaption.empty(); }
    void ReadBuiltIn(TReader* Reader);
    void WriteBuiltIn(TWriter* Writer);

    bool FBuiltIn = false;
    AnsiString FCaption;
    TcxStyleRepository* FStyleRepository = nullptr;
    // Null until GetStylesObject is first called; owned, and freed in the destructor.
    TcxCustomStyles* FStyles = nullptr;
    // Borrowed, each at most once; entries come and go with SetStyleSheet of the users.
    std::vector<TcxCustomStyles*> FStylesList;
};
