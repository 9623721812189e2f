/*
 * Implements a sheet that wraps one styles object and lets other styles objects fall back to it. A
 * change in the wrapped object arrives at NotifyStylesChanged, which passes the index to the
 * styles objects registered by AddStyles. Those may themselves belong to sheets, so a signal can
 * climb a chain. Destruction releases the users before the wrapped object goes.
 */
#include "ui/foundation/cxStyleSheet.h"

#include "platform/rtl/Filer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TypInfo.h"
#include "ui/foundation/cxStyleRepository.h"
#include "ui/foundation/cxStyles.h"

#include <algorithm>

TcxCustomStyleSheet::TcxCustomStyleSheet(TComponent* AOwner) : TcxComponent(AOwner) {
    // A starting value only: a BuiltIn value read from the form replaces it.
    FBuiltIn = IsDesigning();
}

TcxCustomStyleSheet::~TcxCustomStyleSheet() {
    while (!FStylesList.empty()) FStylesList.back()->SetStyleSheet(nullptr);
    SetStyleRepository(nullptr);
    // Freed last, because releasing a user reads the indexes of this object to signal them.
    if (FStyles) FStyles->Free();
}

// Done here and not only in the destructor, because releasing users may call the virtual
// GetStylesObjectClass, and overrides are still reachable now.
void TcxCustomStyleSheet::BeforeDestruction() {
    TcxComponent::BeforeDestruction();
    while (!FStylesList.empty()) FStylesList.back()->SetStyleSheet(nullptr);
    SetStyleRepository(nullptr);
}

void TcxCustomStyleSheet::Published(TPublisher& P) {
    P.Prop("Caption", &TcxCustomStyleSheet::GetCaption, &TcxCustomStyleSheet::SetCaption)
        .Stored(&TcxCustomStyleSheet::IsCaptionStored);
}

void TcxCustomStyleSheet::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TcxCustomStyleSheet*>(Source)) {
        // A source without a caption yields its name: copying Sheet1 into Sheet2 gives Sheet2 the
        // caption Sheet1.
        SetCaption(S->GetCaption());
        AssignStyles(S->GetStylesObject());
    } else
        TcxComponent::Assign(Source);
}

void TcxCustomStyleSheet::DefineProperties(TFiler* Filer) {
    TcxComponent::DefineProperties(Filer);
    // The final true marks the value as always present, so false is written as well.
    Filer->DefineProperty("BuiltIn", TReaderProc(this, &TcxCustomStyleSheet::ReadBuiltIn),
                          TWriterProc(this, &TcxCustomStyleSheet::WriteBuiltIn), true);
}

void TcxCustomStyleSheet::ReadBuiltIn(TReader* Reader) {
    FBuiltIn = Reader->ReadBoolean();
}

void TcxCustomStyleSheet::WriteBuiltIn(TWriter* Writer) {
    Writer->WriteBoolean(FBuiltIn);
}

TcxInterfacedPersistentClass TcxCustomStyleSheet::GetStylesObjectClass() const {
    return TcxCustomStyles::ClassRef();
}

TcxCustomStyles* TcxCustomStyleSheet::GetStylesObject() {
    if (!FStyles) {
        // Created late, since a constructor could not reach an override of GetStylesObjectClass.
        // The owning sheet set below brings the object's changes back here.
        FStyles = As<TcxCustomStyles>(GetStylesObjectClass()->Create(this));
        FStyles->SetOwningStyleSheet(this);
    }
    return FStyles;
}

void TcxCustomStyleSheet::AssignStyles(TcxCustomStyles* AStyles) {
    GetStylesObject()->Assign(AStyles);
}

AnsiString TcxCustomStyleSheet::GetCaption() const {
    return FCaption.empty() ? GetName() : FCaption;
}

void TcxCustomStyleSheet::SetCaption(const AnsiString& Value) {
    if (Value == FCaption) return;
    // A caption equal to the name, ignoring case, is kept as empty, so it follows later renames
    // and is not stored.
    if (SameText(Value, GetName()))
        FCaption.clear();
    else
        FCaption = Value;
}

void TcxCustomStyleSheet::SetStyleRepository(TcxStyleRepository* Value) {
    if (FStyleRepository == Value) return;
    if (FStyleRepository) FStyleRepository->RemoveStyleSheet(this);
    FStyleRepository = Value;
    if (FStyleRepository) FStyleRepository->AddStyleSheet(this);
}

TComponent* TcxCustomStyleSheet::GetParentComponent() {
    return FStyleRepository;
}

void TcxCustomStyleSheet::SetParentComponent(TComponent* Value) {
    if (!IsLoading()) SetStyleRepository(dynamic_cast<TcxStyleRepository*>(Value));
}

void TcxCustomStyleSheet::ReadState(TReader* Reader) {
    if (auto* Repository = dynamic_cast<TcxStyleRepository*>(Reader->GetParent())) SetStyleRepository(Repository);
    TcxComponent::ReadState(Reader);
}

void TcxCustomStyleSheet::AddStyles(TcxCustomStyles* AStyles) {
    if (std::find(FStylesList.begin(), FStylesList.end(), AStyles) == FStylesList.end())
        FStylesList.push_back(AStyles);
}

void TcxCustomStyleSheet::RemoveStyles(TcxCustomStyles* AStyles) {
    auto It = std::find(FStylesList.begin(), FStylesList.end(), AStyles);
    if (It != FStylesList.end()) FStylesList.erase(It);
}

void TcxCustomStyleSheet::NotifyStylesChanged(Integer Index) {
    for (Integer I = 0; I < GetStylesCount(); ++I) FStylesList[I]->NotifyChanged(Index);
    UpdateFakeComponentLinks();
}

// Lists the owners of the slot styles that differ from the sheet's owner, each once: three styles
// from one other form give one entry.
void TcxCustomStyleSheet::GetFakeComponentLinks(TList* List) {
    if (!Owner()) return;
    TcxCustomStyles* Styles = GetStylesObject();
    for (Integer I = 0; I < Styles->GetCount(); ++I) {
        TComponent* StyleOwner = Styles->GetItem(I).Item->Owner();
        if (StyleOwner != Owner() && List->IndexOf(StyleOwner) == -1) List->Add(StyleOwner);
    }
}
