/*
 * Keeps the lists of styles and style sheets that belong to one repository and creates new members
 * for it. Members join and leave through their own SetStyleRepository, which calls the add and
 * remove methods here. The lists hold plain pointers, yet the destructor frees what is still in
 * them.
 */
#include "ui/foundation/cxStyleRepository.h"

#include "ui/foundation/cxStyle.h"
#include "ui/foundation/cxStyleSheet.h"

#include <algorithm>

// Each Free takes the member out of its list through SetStyleRepository(nullptr), which is what
// ends these loops. Members with another owner are freed too.
TcxStyleRepository::~TcxStyleRepository() {
    while (!FItems.empty()) FItems.back()->Free();
    while (!FStyleSheets.empty()) FStyleSheets.back()->Free();
}

TcxCustomStyle* TcxStyleRepository::NewStyle(TComponentClass AStyleClass) {
    return NewStyleOwnedBy(AStyleClass, this);
}

TcxCustomStyle* TcxStyleRepository::NewStyleOwnedBy(TComponentClass AStyleClass, TComponent* AOwner) {
    auto* Result = As<TcxCustomStyle>(AStyleClass->Create(AOwner));
    Result->SetStyleRepository(this);
    return Result;
}

TcxCustomStyleSheet* TcxStyleRepository::NewStyleSheet(TComponentClass AStyleSheetClass) {
    return NewStyleSheetOwnedBy(AStyleSheetClass, this);
}

TcxCustomStyleSheet* TcxStyleRepository::NewStyleSheetOwnedBy(TComponentClass AStyleSheetClass, TComponent* AOwner) {
    auto* Result = As<TcxCustomStyleSheet>(AStyleSheetClass->Create(AOwner));
    Result->SetStyleRepository(this);
    return Result;
}

// Membership alone is not enough: a style owned by another form is in FItems but is not passed on
// when Root is this form.
void TcxStyleRepository::GetChildren(TGetChildProc Proc, TComponent* Root) {
    for (TcxCustomStyle* Style : FItems)
        if (Style->Owner() == Root) Proc(Style);
    for (TcxCustomStyleSheet* Sheet : FStyleSheets)
        if (Sheet->Owner() == Root) Proc(Sheet);
}

// Does not look for duplicates; SetStyleRepository calls it only when the repository really
// changes.
void TcxStyleRepository::AddStyle(TcxCustomStyle* AStyle) {
    FItems.push_back(AStyle);
}

void TcxStyleRepository::RemoveStyle(TcxCustomStyle* AStyle) {
    auto It = std::find(FItems.begin(), FItems.end(), AStyle);
    if (It != FItems.end()) FItems.erase(It);
}

void TcxStyleRepository::AddStyleSheet(TcxCustomStyleSheet* AStyleSheet) {
    FStyleSheets.push_back(AStyleSheet);
}

void TcxStyleRepository::RemoveStyleSheet(TcxCustomStyleSheet* AStyleSheet) {
    auto It = std::find(FStyleSheets.begin(), FStyleSheets.end(), AStyleSheet);
    if (It != FStyleSheets.end()) FStyleSheets.erase(It);
}
