// The version records of the support library's units, in their start order.
#include "corelib/JclUnitVersioning.h"

// Defines a constant named after the unit, with the literals joined by the preprocessor and
// compiler. For JclMath with "common" and 3070 it makes JclMathVersion, whose revision tag is
// "$Revision: 3070 $" and whose source directory is corelib\source\common. Dir, Date and Words
// must be string literals to join their neighbours, while Unit and Revision are bare tokens. Date
// and Words give the same day twice and nothing compares them, so change both together.
#define KELDRO_UNIT_VERSION(Unit, Dir, Revision, Date, Words)                                                \
    const TUnitVersionInfo Unit##Version = {"$URL: keldro/corelib/source/" Dir "/" #Unit " $",               \
                                            "$Revision: " #Revision " $",                                    \
                                            "$Date: " Date " 00:00:00 +0000 (" Words ") $",                  \
                                            "corelib\\source\\" Dir,                                         \
                                            "",                                                              \
                                            nullptr};

namespace {
// The registry keeps and compares addresses, so the records need static storage and one object per
// unit. JclLogic and JclMime share revision and date, yet count as two records because their
// addresses differ. The macro ends with its own semicolon, so none follows a use.
KELDRO_UNIT_VERSION(JclResources, "common", 3266, "2010-07-25", "Sun, 25 Jul 2010")
KELDRO_UNIT_VERSION(JclWin32, "windows", 3276, "2010-08-02", "Mon, 02 Aug 2010")
KELDRO_UNIT_VERSION(JclStringConversions, "common", 2921, "2009-08-09", "Sun, 09 Aug 2009")
KELDRO_UNIT_VERSION(JclIniFiles, "common", 2892, "2009-07-30", "Thu, 30 Jul 2009")
KELDRO_UNIT_VERSION(Jcl8087, "common", 2921, "2009-08-09", "Sun, 09 Aug 2009")
KELDRO_UNIT_VERSION(JclMath, "common", 3070, "2009-11-05", "Thu, 05 Nov 2009")
KELDRO_UNIT_VERSION(JclCharsets, "common", 2892, "2009-07-30", "Thu, 30 Jul 2009")
KELDRO_UNIT_VERSION(JclStreams, "common", 3160, "2010-02-02", "Tue, 02 Feb 2010")
KELDRO_UNIT_VERSION(JclLogic, "common", 2921, "2009-08-09", "Sun, 09 Aug 2009")
KELDRO_UNIT_VERSION(JclAnsiStrings, "common", 3321, "2010-09-01", "Wed, 01 Sep 2010")
KELDRO_UNIT_VERSION(JclRegistry, "windows", 3321, "2010-09-01", "Wed, 01 Sep 2010")
KELDRO_UNIT_VERSION(JclShell, "windows", 3179, "2010-02-05", "Fri, 05 Feb 2010")
KELDRO_UNIT_VERSION(Snmp, "windows", 3188, "2010-02-11", "Thu, 11 Feb 2010")
KELDRO_UNIT_VERSION(JclSysInfo, "common", 3213, "2010-03-22", "Mon, 22 Mar 2010")
KELDRO_UNIT_VERSION(JclUnicode, "common", 3256, "2010-05-28", "Fri, 28 May 2010")
KELDRO_UNIT_VERSION(JclWideStrings, "common", 3139, "2010-01-25", "Mon, 25 Jan 2010")
KELDRO_UNIT_VERSION(JclStrings, "common", 3321, "2010-09-01", "Wed, 01 Sep 2010")
KELDRO_UNIT_VERSION(JclSynch, "common", 2984, "2009-09-02", "Wed, 02 Sep 2009")
KELDRO_UNIT_VERSION(JclUnitVersioning, "common", 3188, "2010-02-11", "Thu, 11 Feb 2010")
KELDRO_UNIT_VERSION(JclBase, "common", 3336, "2010-09-10", "Fri, 10 Sep 2010")
KELDRO_UNIT_VERSION(JclConsole, "windows", 2993, "2009-09-12", "Sat, 12 Sep 2009")
KELDRO_UNIT_VERSION(JclSysUtils, "common", 3321, "2010-09-01", "Wed, 01 Sep 2010")
KELDRO_UNIT_VERSION(JclDateTime, "common", 2921, "2009-08-09", "Sun, 09 Aug 2009")
KELDRO_UNIT_VERSION(JclSecurity, "windows", 3097, "2009-12-21", "Mon, 21 Dec 2009")
KELDRO_UNIT_VERSION(JclFileUtils, "common", 3321, "2010-09-01", "Wed, 01 Sep 2010")
KELDRO_UNIT_VERSION(JclMime, "common", 2921, "2009-08-09", "Sun, 09 Aug 2009")
KELDRO_UNIT_VERSION(JclRTTI, "common", 3193, "2010-02-18", "Thu, 18 Feb 2010")
KELDRO_UNIT_VERSION(JclMapi, "windows", 3255, "2010-05-28", "Fri, 28 May 2010")
} // namespace

// Builds the name and the record's address from one token, so they cannot disagree, and a unit
// without a record above does not compile. KELDRO_UNIT(Snmp) becomes { "Snmp", &SnmpVersion }. The
// start and end loops compare the names "JclBase", "Snmp" and "JclUnitVersioning" as text, so
// renaming one of these units must be matched there.
#define KELDRO_UNIT(Unit)                                                                                    \
    { #Unit, &Unit##Version }

// The order is behaviour: start walks it forwards and end backwards, so moving JclUnitVersioning
// changes when the registry shuts down. The size is repeated in the header; with too few entries
// the last ones would have a null Name, which the loops pass to strcmp.
const TSupportUnit SupportUnits[28] = {
    KELDRO_UNIT(JclResources),
    KELDRO_UNIT(JclWin32),
    KELDRO_UNIT(JclStringConversions),
    KELDRO_UNIT(JclIniFiles),
    KELDRO_UNIT(Jcl8087),
    KELDRO_UNIT(JclMath),
    KELDRO_UNIT(JclCharsets),
    KELDRO_UNIT(JclStreams),
    KELDRO_UNIT(JclLogic),
    KELDRO_UNIT(JclAnsiStrings),
    KELDRO_UNIT(JclRegistry),
    KELDRO_UNIT(JclShell),
    KELDRO_UNIT(Snmp),
    KELDRO_UNIT(JclSysInfo),
    KELDRO_UNIT(JclUnicode),
    KELDRO_UNIT(JclWideStrings),
    KELDRO_UNIT(JclStrings),
    KELDRO_UNIT(JclSynch),
    KELDRO_UNIT(JclUnitVersioning),
    KELDRO_UNIT(JclBase),
    KELDRO_UNIT(JclConsole),
    KELDRO_UNIT(JclSysUtils),
    KELDRO_UNIT(JclDateTime),
    KELDRO_UNIT(JclSecurity),
    KELDRO_UNIT(JclFileUtils),
    KELDRO_UNIT(JclMime),
    KELDRO_UNIT(JclRTTI),
    KELDRO_UNIT(JclMapi),
};
