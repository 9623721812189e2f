// The push button's glyph: a strip of up to four images (up, disabled,
// down, a fourth) whose images are made once per kind and kept in image
// lists shared by every button of the process, one list per image size.
#pragma once

#include "platform/vcl/ImgList.h"
#include "ui/foundation/cxLookAndFeelPainterTypes.h"

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

// An image list that knows which of its slots are in use; a freed slot is
// taken again before the list grows.
class TcxGlyphList : public TImageList {
    K_CLASS(TcxGlyphList, TImageList)
public:
    TcxGlyphList(Integer Width, Integer Height);
    // Puts Image (masked by MaskColor, clDefault: its bottom-left pixel) in
    // the first free slot and answers its index.
    Integer Take(TBitmap* Image, TColor MaskColor);
    void Release(Integer Index);
    Integer GetUsedCount() const { return FUsedCount; }
    bool IsUsed(Integer Index) const;

private:
    std::vector<bool> FUsed;
    Integer FUsedCount = 0;
};

// The process's glyph lists by image size. It exists from the first glyph
// on and goes when a glyph is freed while it holds no list.
class TcxGlyphCache {
public:
    static TcxGlyphCache* Instance() { return FInstance; }
    static TcxGlyphCache* Require();
    // Frees the cache when it holds no list.
    static void ReleaseIfEmpty();

    TcxGlyphList* GetList(Integer Width, Integer Height);
    // A list without used images leaves the cache.
    void Released(TcxGlyphList* List);
    Integer GetListCount() const { return static_cast<Integer>(FLists.size()); }

private:
    static TcxGlyphCache* FInstance;
    std::map<std::pair<Integer, Integer>, std::unique_ptr<TcxGlyphList>> FLists;
};

enum class TcxGlyphKind { Up = 0, Disabled = 1, Down = 2, Fourth = 3 };

class TcxButtonGlyph : public TObject {
    K_CLASS(TcxButtonGlyph, TObject)
public:
    // Changed runs after the bitmap changed (the button repaints).
    explicit TcxButtonGlyph(std::function<void()> Changed = {});
    ~TcxButtonGlyph() override;

    TBitmap* GetGlyph() const { return FGlyph.get(); }
    // Copies Value; a strip whose width is a multiple of its height takes
    // width / height images (1 from 5 on). Null or an empty bitmap empties it.
    void SetGlyph(TBitmap* Value);
    Integer GetNumGlyphs() const { return FNumGlyphs; }
    void SetNumGlyphs(Integer Value);
    bool IsEmpty() const { return FGlyph->GetEmpty(); }
    // One image of the strip.
    TSize GetImageSize() const;
    static TcxGlyphKind KindFor(TcxButtonState State, Integer NumGlyphs);
    // Draws the image for State transparently at (X, Y).
    void Draw(TCanvas* Canvas, int X, int Y, TcxButtonState State);
    // Makes the image for State now, so that the first paint finds it.
    void Prepare(TcxButtonState State);

    // The list and the slot an image kind was made into (-1: not yet).
    TcxGlyphList* GetList() const { return FList; }
    Integer GetImageIndex(TcxGlyphKind Kind) const { return FIndexes[static_cast<int>(Kind)]; }

private:
    void BitmapChanged(TObject*);
    void DropImages();
    Integer MakeImage(TcxGlyphKind Kind);

    std::unique_ptr<TBitmap> FGlyph;
    Integer FNumGlyphs = 1;
    TcxGlyphList* FList = nullptr;
    Integer FIndexes[4] = {-1, -1, -1, -1};
    TColor FTransparentColor = static_cast<TColor>(0x008080); // olive
    std::function<void()> FChanged;
    bool FAssigning = false;
};
