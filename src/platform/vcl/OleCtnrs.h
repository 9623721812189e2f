// TOleContainer: the holder of an embedded document of another program.
// Nothing here can embed, run or activate such a document: the container
// keeps the bytes of one it was given (from a stored report) unchanged,
// writes them back, and draws a placeholder where the document would paint.
//
// Stream forms (little-endian), 8-byte head then the bytes:
//   "KOLE" | count int32 | bytes   a document in this container's own form
//   "KOLF" | count int32 | bytes   another program's stream form, kept
//                                  unread (a "foreign" document)
// Where the reader is told how many bytes the document takes (a report
// file's object entry stores where its record ends), a foreign document
// stands bare, exactly as the other program wrote it, and is written back
// so; the "KOLF" form carries it through streams that tell no size.
#pragma once

#include "platform/vcl/Controls.h"

#include <vector>

class TStream;
class TCanvas;

enum TSizeMode { smClip, smCenter, smScale, smStretch, smAutoSize };

// Whether documents of other programs can be made and opened here: never,
// no program here serves them.
bool OleServicesPresent();

// Whether the stream's next bytes begin one of the container's own forms;
// the position is kept.
bool IsOleContainerForm(TStream* Stream);

// Whether the next Count bytes are one document in the container's own
// form that fills them exactly (what LoadStoredForm takes for its own); the
// position is kept.
bool FillsWithOwnForm(TStream* Stream, Int64 Count);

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
    // Whether the held bytes are another program's stream form.
    bool IsForeign() const { return FForeign; }
    const std::vector<Byte>& GetData() const { return FData; }
    // The container's own forms. Raises EInvalidOperation when no document
    // is held.
    void SaveToStream(TStream* Stream) const;
    // As the document was stored: a foreign one bare, for a reader that is
    // told its size. Raises EInvalidOperation when no document is held.
    void SaveStoredForm(TStream* Stream) const;
    // Replaces what was held, from one of the container's own forms. A
    // stream that is not one, or that announces more bytes than it has,
    // raises EReadError and leaves the container as it was.
    void LoadFromStream(TStream* Stream);
    // Replaces what was held by the document that the next Count bytes
    // make: the container's "KOLE" form filling them exactly, or else
    // another program's bytes, kept as they are. Raises EReadError, leaving
    // the container as it was, when fewer than Count bytes are left.
    void LoadStoredForm(TStream* Stream, Int64 Count);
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
    bool FForeign = false;
    std::vector<Byte> FData;
    TPoint FExtent{};
};
