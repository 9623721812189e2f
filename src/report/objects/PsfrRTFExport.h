// TPsfrRTFExport: a prepared report as one RTF file in which every object
// keeps its place: texts become absolutely positioned paragraphs, frames
// drawing objects, pictures positioned pictures, rich-text objects text
// boxes carrying their own formatting.
//
// File layout, from the first byte:
//   header   {\rtf1\ansi\ansicpg<cp>\deff0\deftab720{\fonttbl..}{\colortbl;..}
//            {\info..}\viewkind1\paperw..\paperh..\margl..\margr..\margt..\margb..
//            [\landscape]\headery0\footery0 CR LF   (no paper and margin words
//            when no page was prepared)
//   pages    "{" CR LF, the objects, "\par\pard\page}" CR LF ("\par}" CR LF on the
//            last): the break stands in a plain paragraph of the page it ends,
//            so the positioned paragraphs before it (which word processors
//            anchor to the next plain paragraph) stay on their page
// A text standing on a filled object carries that fill as its paragraph
// shading ("\cbpat" and the colour's number), with lines of exactly its
// height divided by its line count ("\sl-" and that, "\slmult0") so that
// the shading covers all of it: word processors paint a positioned
// paragraph's area opaque, and white text would stand on white there.
//   end      "}"
// Positions and sizes in twips: screen units / ScreenPixelsPerInch x 1440,
// rounded half to even. The font and colour tables are known only when the
// document ends, so the body is collected in memory (a temporary file takes
// it over when memory runs out) and written after the header.
//
// A BMP picture is wrapped in a Windows metafile written as hex text:
//   header   01 00 09 00 00 03 | total words (E + 36) u32 | 00 00 | E u32 | 00 00
//   records  window origin (0,0), window extent (H,W), text colour black,
//            background white, stretch mode 3, then the stretch-DIB record
//            of E words (E = BMP file size div 2 + 7) holding the bitmap
//            from its info header on, then the end record 03 00 00 00 00 00.
#pragma once

#include "report/objects/PsfrExportFilter.h"

#include <functional>

class TPsfrRTFExport : public TPsfrExportFilter {
    K_CLASS(TPsfrRTFExport, TPsfrExportFilter)
public:
    explicit TPsfrRTFExport(TComponent* AOwner = nullptr);
    ~TPsfrRTFExport() override;
    static void Published(TPublisher& P);

    Integer ShowModal() override;
    void OnBeginDoc() override;
    void OnEndDoc() override;
    void OnBeginPage() override;
    void OnEndPage() override;
    void OnData(Integer X, Integer Y, TfrView* View) override;
    void OnText(const TRect& DrawRect, Integer X, Integer Y, const AnsiString& Text, Integer FrameTyp,
                TfrView* View) override;

    TPsfrImageFormat GetExportImageFormat() const { return ExportImageFormat; }
    // Only JPG and BMP are taken.
    void SetExportImageFormat(TPsfrImageFormat Value);

    bool GraphicDataInBinary = false;

    // Appends Text to the body, spilling to the temporary file when the
    // body cannot grow.
    void WritePageText(const AnsiString& Text);

    // The writing of one record, exposed for the tests of its bytes.
    void WriteRichTextBox(TPsfrDataRec* Rec);
    void WritePicture(TPsfrDataRec* Rec);
    void WriteFrame(TPsfrDataRec* Rec);
    // Beneath: the fill of the object the text stands on (psNoFill: none).
    void WriteText(TPsfrDataRec* Rec, std::uint32_t Beneath = psNoFill);
    // The fill that the text of the page's record Index stands on: that of
    // the last record up to it whose filled rectangle holds the text's
    // centre; psNoFill when there is none, or fills are not exported.
    std::uint32_t FillBeneath(size_t Index) const;
    AnsiString HeaderText();

    // Tests only: the body stream's size limit in bytes (0: none), past which
    // an append fails as an exhausted memory does.
    static Int64 PageStreamLimit;
    // Whether the body has moved to the temporary file.
    bool Spilled() const;

    // The document's font and colour tables while a document is written.
    std::unique_ptr<TStringList> FontList;
    std::unique_ptr<TStringList> ColorList;
    AnsiString RichFontTable;

private:
    class TSpillFile;
    class TPageStream;
    std::unique_ptr<TPageStream> PageStream;
    std::unique_ptr<TSpillFile> SpillFile;
    Integer FontIndex(const TPsfrFontInfo& Font);
    Integer ColorIndex(std::uint32_t Color);
    void FreeDocument();
    // Runs one step of the export; when it raises, the document (its spill
    // file among it) is freed before the error goes on, as a failed export
    // never reaches its end.
    void Guarded(const std::function<void()>& Step);
};
