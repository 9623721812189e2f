// The objects' items of the designer's context menu: the base's "Stretched"
// and the helpers every object's DefinePopupMenu builds its items with.
#include "report/engine/frDesigner.h"
#include "report/engine/frLocale.h"
#include "report/engine/frPage.h"
#include "report/engine/frView.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/Menus.h"

namespace {
// Builds context menu items whose clicks change the objects selected in the open designer. Each
// check item wraps its click in frInDesignerChange, and the flag items then ask frMenuTargets
// which objects to change. The targets are looked up at click time, so a menu holds no list of
// objects.
constexpr Integer StretchedText = 55190;
} // namespace

// With a designer page open the selection alone counts and Self is ignored; otherwise Self is the
// one candidate. The result may be empty.
std::vector<TfrView*> frMenuTargets(TfrView* Self, Word Forbidden) {
    std::vector<TfrView*> Targets;
    TfrReportDesigner* D = frOpenDesigner();
    if (D && D->Page) {
        for (TfrView* V : D->Page->Objects)
            if (V->Selected && !(V->Restrictions & Forbidden)) Targets.push_back(V);
    } else if (Self && !(Self->Restrictions & Forbidden)) {
        Targets.push_back(Self);
    }
    return Targets;
}

void frInDesignerChange(const std::function<void()>& Change) {
    TfrReportDesigner* D = frOpenDesigner();
    if (D) D->BeforeChange();
    // The guard runs AfterChange even if Change throws. The designer is fetched again because
    // Change may have closed it.
    ScopeGuard After([D] {
        if (D && D == frOpenDesigner()) D->AfterChange();
    });
    Change();
}

void frAddMenuSeparator(TPopupMenu* Popup) {
    auto* Item = new TMenuItem(Popup);
    Item->SetCaption("-");
    Popup->GetItems()->Add(Item);
}

TMenuItem* frAddMenuItem(TPopupMenu* Popup, const AnsiString& Caption, std::function<void()> Click) {
    auto* Item = new TMenuItem(Popup);
    Item->SetCaption(Caption);
    Item->OnClick = [Click = std::move(Click)](TObject*) {
        if (Click) Click();
    };
    Popup->GetItems()->Add(Item);
    return Item;
}

TMenuItem* frAddMenuCheck(TPopupMenu* Popup, const AnsiString& Caption, bool Checked,
                          std::function<void(bool On)> Apply) {
    auto* Item = new TMenuItem(Popup);
    Item->SetCaption(Caption);
    Item->SetChecked(Checked);
    Item->OnClick = [Item, Apply = std::move(Apply)](TObject*) {
        frInDesignerChange([&] {
            // The tick flips first, so Apply receives the new state.
            Item->SetChecked(!Item->GetChecked());
            if (Apply) Apply(Item->GetChecked());
        });
    };
    Popup->GetItems()->Add(Item);
    return Item;
}

TMenuItem* frAddMenuFlag(TPopupMenu* Popup, TfrView* Self, const AnsiString& Caption, Word Bit) {
    return frAddMenuCheck(Popup, Caption, (Self->Flags & Bit) != 0, [Self, Bit](bool On) {
        // Every target gets the state of the clicked item instead of being toggled itself, so a
        // mixed selection ends up uniform.
        for (TfrView* V : frMenuTargets(Self, frrfDontModify))
            V->Flags = On ? Word(V->Flags | Bit) : Word(V->Flags & ~Bit);
    });
}

void TfrView::DefinePopupMenu(TPopupMenu* Popup) {
    frAddMenuSeparator(Popup);
    frAddMenuFlag(Popup, this, LoadReportString(StretchedText), flStretched);
}
