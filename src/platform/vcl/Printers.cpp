// The application's printer object (see Printers.h).
#include "platform/vcl/Printers.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {
std::unique_ptr<TPrinter>& Instance() {
    static std::unique_ptr<TPrinter> P;
    return P;
}
} // namespace

TPrinter::TPrinter() : FPrinters(std::make_unique<TStringList>()) {}

TPrinter::~TPrinter() = default;

void TPrinter::NoPrinter() {
    throw EPrinter("Printer selected is not valid");
}

void TPrinter::SetPrinterIndex(Integer Value) {
    if (Value == -1)
        Value = FPrinters->GetCount() > 0 ? 0 : -1;
    else if (Value < 0 || Value >= FPrinters->GetCount())
        NoPrinter();
    FPrinterIndex = Value;
}

void TPrinter::GetPrinter(char* ADevice, char* ADriver, char* APort, HGLOBAL& ADeviceMode) {
    for (char* Buffer : {ADevice, ADriver, APort})
        if (Buffer) *Buffer = 0;
    ADeviceMode = nullptr;
    if (FPrinterIndex < 0 || FPrinterIndex >= FPrinters->GetCount()) return;
    if (ADevice) {
        AnsiString Name = FPrinters->Get(FPrinterIndex);
        std::size_t N = std::min<std::size_t>(Name.size(), 127);
        std::memcpy(ADevice, Name.data(), N);
        ADevice[N] = 0;
    }
}

void TPrinter::SetPrinter(const char* ADevice, const char*, const char*, HGLOBAL) {
    if (!ADevice) NoPrinter();
    Integer Index = FPrinters->IndexOf(ADevice);
    if (Index < 0) NoPrinter();
    FPrinterIndex = Index;
}

Integer TPrinter::GetPageWidth() {
    NoPrinter();
}

Integer TPrinter::GetPageHeight() {
    NoPrinter();
}

HDC TPrinter::GetHandle() {
    NoPrinter();
}

TPrinter* Printer() {
    auto& P = Instance();
    if (!P) P = std::make_unique<TPrinter>();
    return P.get();
}

TPrinter* SetPrinter(TPrinter* NewPrinter) {
    TPrinter* Old = Instance().release();
    Instance().reset(NewPrinter);
    return Old;
}
