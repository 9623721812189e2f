// Edit buttons: the small buttons at either end of an editor's text box.
// They live in the editor properties and so are shared by every value the
// properties serve.
#pragma once

#include "platform/rtl/Collection.h"
#include "platform/rtl/TypInfo.h"

class TBitmap;
class TObject;

enum TcxEditButtonKind { bkEllipsis, bkDown, bkGlyph };
K_ENUM_INFO(TcxEditButtonKind, bkEllipsis, bkDown, bkGlyph)

class TcxEditButton : public TCollectionItem {
    K_CLASS(TcxEditButton, TCollectionItem)
public:
    explicit TcxEditButton(TCollection* Collection = nullptr);
    ~TcxEditButton() override;
    static void Published(TPublisher& P);
    void Assign(TPersistent* Source) override;

    bool GetDefault() const { return FDefault; }
    // True first clears Default on every other button of the collection.
    void SetDefault(bool Value);
    // Created empty on first read.
    TBitmap* GetGlyph();
    // Copies Value into the own bitmap; null frees it.
    void SetGlyph(TBitmap* Value);
    bool HasGlyph() const { return FGlyph != nullptr; }
    TcxEditButtonKind GetKind() const { return FKind; }
    void SetKind(TcxEditButtonKind Value);
    bool GetLeftAlignment() const { return FLeftAlignment; }
    void SetLeftAlignment(bool Value);
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool Value);
    int GetWidth() const { return FWidth; }
    // A negative stored width is kept.
    void SetWidth(int Value);

private:
    void GlyphChanged(TObject* Sender);
    bool IsGlyphStored() const { return FGlyph != nullptr; }

    bool FDefault = false;
    TBitmap* FGlyph = nullptr;
    TcxEditButtonKind FKind = bkDown;
    bool FLeftAlignment = false;
    bool FVisible = true;
    int FWidth = 0;
};

class TcxEditButtons : public TCollection {
    K_CLASS(TcxEditButtons, TCollection)
public:
    explicit TcxEditButtons(TPersistent* AOwner);
    TPersistent* GetOwner() override { return FOwner; }
    void Update(TCollectionItem* Item) override;

    // Null while the item at Index is being built or freed.
    TcxEditButton* GetItem(int Index) const;
    int GetVisibleCount() const;

    TNotifyEvent OnChange;

private:
    TPersistent* FOwner;
};
