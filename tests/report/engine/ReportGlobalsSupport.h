// A fixture that brings the report library up and down around each test, as
// the program's start-up and shut-down do, with the parser's handlers
// installed the way the report installs them: names from the script
// constants, the library values and a table of the test's own, other
// bracketed texts evaluated as expressions; calls through the registered
// function libraries.
#pragma once

#include "report/engine/frGlobals.h"

#include "platform/rtl/Variant.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

class ReportGlobals : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    Variant Calc(const AnsiString& Text);

    std::unique_ptr<TfrGlobals> Globals;
    std::map<AnsiString, Variant> Names; // upper-case names

private:
    std::string ConfigDir, OldConfig;
    bool HadConfig = false;
};
