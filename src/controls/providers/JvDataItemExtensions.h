// What items and lists show: item texts (plain, blockable, per context),
// item image settings, a list's image lists and a list's renderer, with the
// render objects the text renderer uses for one paint or one measure. Every
// setter that really changes a value has the provider announce the change
// before and after it.
#pragma once

#include "controls/providers/JvDataItems.h"

#include <utility>

class TJvBaseDataItemTextImpl : public TJvDataItemAggregatedObject, public IJvDataItemText {
    K_CLASS(TJvBaseDataItemTextImpl, TJvDataItemAggregatedObject)
public:
    using TJvDataItemAggregatedObject::TJvDataItemAggregatedObject;

protected:
    // The change pattern: nothing when equal, else announce, Store, announce.
    template <class F> void ChangeItem(F Store);
};

class TJvDataItemTextImpl : public TJvBaseDataItemTextImpl {
    K_CLASS(TJvDataItemTextImpl, TJvBaseDataItemTextImpl)
public:
    using TJvBaseDataItemTextImpl::TJvBaseDataItemTextImpl;
    AnsiString ReadText() override { return FText; }
    void WriteText(const AnsiString& Value) override;
    bool CanEditText() override { return true; }
    static void Published(TPublisher& P);

protected:
    AnsiString FText;
};

// A text per context, falling back through the ancestor contexts to the
// plain text.
class TJvDataItemContextTextImpl : public TJvDataItemTextImpl, public IJvDataContextSensitive {
    K_CLASS(TJvDataItemContextTextImpl, TJvDataItemTextImpl)
public:
    using TJvDataItemTextImpl::TJvDataItemTextImpl;
    AnsiString ReadText() override;
    void WriteText(const AnsiString& Value) override;
    void RevertToDefault() override;
    bool IsDefault() override;
    // A destroyed context's text goes with it, so that another context
    // allocated in its place does not inherit it.
    void NotifyContextDestroying(IJvDataContext* Context) override;
    Integer ContextTextCount() const { return static_cast<Integer>(FContextTexts.size()); }

private:
    TInterfacePtr<IJvDataContext> CurrentContext();
    Integer IndexOfContext(IJvDataContext* Context) const;
    std::vector<std::pair<IJvDataContext*, AnsiString>> FContextTexts;
};

class TJvDataItemBlockableTextImpl : public TJvDataItemTextImpl {
    K_CLASS(TJvDataItemBlockableTextImpl, TJvDataItemTextImpl)
public:
    using TJvDataItemTextImpl::TJvDataItemTextImpl;
    bool CanEditText() override { return !FReadOnly; }
    bool GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    static void Published(TPublisher& P);

private:
    bool FReadOnly = false;
};

class TJvBaseDataItemImageImpl : public TJvDataItemAggregatedObject, public IJvDataItemImage {
    K_CLASS(TJvBaseDataItemImageImpl, TJvDataItemAggregatedObject)
public:
    using TJvDataItemAggregatedObject::TJvDataItemAggregatedObject;
};

class TJvDataItemImageImpl : public TJvBaseDataItemImageImpl {
    K_CLASS(TJvDataItemImageImpl, TJvBaseDataItemImageImpl)
public:
    using TJvBaseDataItemImageImpl::TJvBaseDataItemImageImpl;
    TAlignment ReadAlignment() override { return FAlignment; }
    void WriteAlignment(TAlignment Value) override;
    Integer ReadImageIndex() override { return FImageIndex; }
    void WriteImageIndex(Integer Value) override;
    Integer ReadSelectedIndex() override { return FSelectedIndex; }
    void WriteSelectedIndex(Integer Value) override;
    static void Published(TPublisher& P);

private:
    template <class T> void Change(T& Field, T Value);
    TAlignment FAlignment = taLeftJustify;
    Integer FImageIndex = 0;
    Integer FSelectedIndex = 0;
};

class TJvBaseDataItemsImagesImpl : public TJvDataItemsAggregatedObject, public IJvDataItemsImages {
    K_CLASS(TJvBaseDataItemsImagesImpl, TJvDataItemsAggregatedObject)
public:
    using TJvDataItemsAggregatedObject::TJvDataItemsAggregatedObject;
};

// The image lists are not watched: their owner keeps them alive.
class TJvCustomDataItemsImages : public TJvBaseDataItemsImagesImpl {
    K_CLASS(TJvCustomDataItemsImages, TJvBaseDataItemsImagesImpl)
public:
    using TJvBaseDataItemsImagesImpl::TJvBaseDataItemsImagesImpl;
    TCustomImageList* ReadDisabledImages() override { return FDisabledImages; }
    void WriteDisabledImages(TCustomImageList* Value) override { Change(FDisabledImages, Value); }
    TCustomImageList* ReadHotImages() override { return FHotImages; }
    void WriteHotImages(TCustomImageList* Value) override { Change(FHotImages, Value); }
    TCustomImageList* ReadImages() override { return FImages; }
    void WriteImages(TCustomImageList* Value) override { Change(FImages, Value); }
    static void Published(TPublisher& P);

private:
    void Change(TCustomImageList*& Field, TCustomImageList* Value);
    TCustomImageList* FDisabledImages = nullptr;
    TCustomImageList* FHotImages = nullptr;
    TCustomImageList* FImages = nullptr;
};

class TJvBaseDataItemsRenderer : public TJvDataItemsAggregatedObject, public IJvDataItemsRenderer {
    K_CLASS(TJvBaseDataItemsRenderer, TJvDataItemsAggregatedObject)
public:
    using TJvDataItemsAggregatedObject::TJvDataItemsAggregatedObject;
    // Both raise EJvDataItems for an index out of range (-1 measures a
    // typical item).
    void PaintAt(TCanvas* Canvas, TRect Rect, Integer Index, TProviderDrawStates State) override;
    TSize SizeAt(TCanvas* Canvas, Integer Index) override;
    void PaintItem(TCanvas* Canvas, TRect Rect, TProviderDrawStates State, IJvDataItem* Item) override;
    TSize SizeItem(TCanvas* Canvas, IJvDataItem* Item) override;

protected:
    virtual void DoPaintItem(TCanvas* Canvas, TRect Rect, TProviderDrawStates State, IJvDataItem* Item) = 0;
    virtual TSize DoSizeItem(TCanvas* Canvas, IJvDataItem* Item) = 0;
};

class TJvCustomDataItemsTextRenderer : public TJvBaseDataItemsRenderer {
    K_CLASS(TJvCustomDataItemsTextRenderer, TJvBaseDataItemsRenderer)
public:
    using TJvBaseDataItemsRenderer::TJvBaseDataItemsRenderer;
    // The extent of "WyWyWyWyWyWyWyWyWyWy" in the canvas's font.
    TSize TypicalSize(TCanvas* Canvas) override;

protected:
    void DoPaintItem(TCanvas* Canvas, TRect Rect, TProviderDrawStates State, IJvDataItem* Item) override;
    TSize DoSizeItem(TCanvas* Canvas, IJvDataItem* Item) override;
};

// Made for one paint or one measure of one item.
class TJvDP_ProviderBaseRender : public TObject {
    K_CLASS(TJvDP_ProviderBaseRender, TObject)
public:
    TJvDP_ProviderBaseRender(IJvDataItem* AItem, TCanvas* ACanvas, TProviderDrawStates AState)
        : Item(AItem), Canvas(ACanvas), State(AState) {}
    virtual void Prepare(bool ForMeasure) = 0;
    virtual void DoDraw() = 0;
    virtual TSize DoMeasure() = 0;

    TInterfacePtr<IJvDataItem> Item;
    TCanvas* Canvas;
    TProviderDrawStates State;
    TRect Rect{};
};

class TJvDP_ProviderTextOnlyRender : public TJvDP_ProviderBaseRender {
    K_CLASS(TJvDP_ProviderTextOnlyRender, TJvDP_ProviderBaseRender)
public:
    using TJvDP_ProviderBaseRender::TJvDP_ProviderBaseRender;
    void Prepare(bool ForMeasure) override;
    void DoDraw() override;
    TSize DoMeasure() override;

    AnsiString Text;
    bool NoText = false;
};
