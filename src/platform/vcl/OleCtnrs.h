// TOleContainer: the holder of an embedded document of another program.
// Nothing here can embed, run or activate such a document: the container
// keeps the bytes of one it was given (from a stored report) unchanged,
// writes them back, and draws a placeholder where the document would paint.
//
// Stream form (little-endian): the four bytes "KOLE", the byte count as an
// int32, then the bytes.
#pragma once

#include "platform/vcl/Controls.h"

#include <vector>

class TStream;
class TCanvas;

enum TSizeMode { smClip, smCenter, smScale, smStretch, smAutoSize };

// The verb that opens a document in its program.
constexpr Integer ovPrimary = 0;

class TOleContainer : public TCustomControl {
    K_CLASS(TOleContainer, TCustomControl)
public:
    explicit TOleContainer(TComponent* AOwner = nullptr);

    bool GetAllowInPlace() const { return FAllowInPlace; }
    void SetAllowInPlace(bool Value) { FAllowInPlace = Value; }
    bool GetAutoVerbMenu() const { return FAutoVerbMenu; }
    void SetAutoVerbMenu(bool Value) { FAutoVerbMenu = Value; }
    TBorderStyle GetBorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    TSizeMode GetSizeMode() const { return FSizeMode; }
    void SetSizeMode(TSizeMode Value) { FSizeMode = Value; }

    // Whether a document is held (its bytes may be none).
    bool HasObject() const { return FHasObject; }
    const std::vector<Byte>& GetData() const { return FData; }
    // Raises EInvalidOperation when no document is held.
    void SaveToStream(TStream* Stream) const;
    // Replaces what was held. A stream that is not the container's form, or
    // that announces more bytes than it has, raises EReadError and leaves
    // the container as it was.
    void LoadFromStream(TStream* Stream);
    void DestroyObject();

    // No program here can make a document: always false.
    bool InsertObjectDialog();
    // Opening a document in its program does nothing here.
    void DoVerb(Integer Verb);
    void Run() {}
    // The size the document was asked to take, in hundredths of a
    // millimetre (0 x 0 until asked).
    void SetExtent(const TPoint& Size) { FExtent = Size; }
    TPoint GetExtent() const { return FExtent; }
    // What the document paints into Rect: the placeholder of a held
    // document; nothing without one.
    void DrawContent(TCanvas* Canvas, const TRect& Rect) const;

protected:
    void Paint() override;

private:
    bool FAllowInPlace = true;
    bool FAutoVerbMenu = true;
    TBorderStyle FBorderStyle = bsSingle;
    TSizeMode FSizeMode = smClip;
    bool FHasObject = false;
    std::vector<Byte> FData;
    TPoint FExtent{};
};
