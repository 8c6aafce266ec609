/*
 * Checks the mapping from OS facts to names with a table and one loop that runs each row twice, as
 * a 32-bit and as a 64-bit system. A row holds the facts apart from bitness and the four names
 * expected for them, and the loop adds the bitness and picks the matching pair. The facts are made
 * up in memory, so the results do not depend on the machine that runs the test. To cover another
 * release, add a row; the loop needs no change.
 */
#include <gtest/gtest.h>

#include "prereq/OsNames.h"

namespace {

// These two give the fifth value of a row a readable name. Rows are filled by position, so the
// flag must stay between the service pack and the first expected name.
constexpr bool kServer = true;
constexpr bool kWorkstation = false;

// One release: its facts without bitness, and its detailed and family names on a 32-bit
// and on a 64-bit system.
struct Row {
    // Major and minor select the group of names, and the other two numbers refine it. Under 10.0
    // the build decides: 21999 still expects "Windows 10 x64", while 22000 expects "Windows 11
    // version 21H2 x64". Under 6.1 the service pack adds a suffix only for known values: build
    // 7601 with service pack 1 expects "Windows 7 SP1 x64", but with 3 the suffix disappears and
    // plain "Windows 7 x64" remains.
    std::uint32_t major, minor, build, servicePack;
    // The flag can change the name for one and the same build. On a 64-bit system 10.0 build 20348
    // expects "Windows Server 2022 x64" with the flag set and "Windows 10 version 21H2 x64"
    // without it. It can also have no effect: 5.1 with the flag set still expects "Windows XP
    // x86".
    bool isServer;
    // Expected from OsVersionName when the facts say 32-bit. The server flag matters here only for
    // 6.0 and for 5.2; a 32-bit 6.3 server expects "Windows 8.1 x86". The ending follows the
    // release, not the bitness alone: a 5.2 workstation expects an x64 name even in this column.
    const wchar_t* version32;
    // Expected from OsVersionName when the facts say 64-bit. A build without a release name of its
    // own falls back to the general name: 10.0 build 19045 expects "Windows Server x64" for a
    // server and "Windows 10 x64" for a workstation. The 5.1 rows keep their x86 ending in this
    // column.
    const wchar_t* version64;
    // Expected from OsFamilyName on a 32-bit system. Service packs and Windows 10 or 11 release
    // names are left out, so 6.1 with service pack 1 and with service pack 3 both expect "Windows
    // 7 x86".
    const wchar_t* family32;
    // Expected from OsFamilyName on a 64-bit system. It is not simply the version name cut short:
    // for 11.0 build 22000 as a server the version name is "Windows 11 version 21H2 x64", yet the
    // family is "Windows Server x64". Servers of 10.0 and 11.0 share that one family, while 6.3
    // keeps "Windows Server 2012 R2 x64".
    const wchar_t* family64;
};

// clang-format off
const Row kRows[] = {
    // Windows 11: only build 22000 has its own release name, on servers too.
    {11, 0, 22000, 0, kWorkstation, L"Windows 11 version 21H2 x86", L"Windows 11 version 21H2 x64", L"Windows 11 x86", L"Windows 11 x64"},
    {11, 0, 22000, 0, kServer, L"Windows 11 version 21H2 x86", L"Windows 11 version 21H2 x64", L"Windows 11 x86", L"Windows Server x64"},
    {11, 0, 22621, 0, kWorkstation, L"Windows 11 x86", L"Windows 11 x64", L"Windows 11 x86", L"Windows 11 x64"},
    {11, 0, 22621, 0, kServer, L"Windows 11 x86", L"Windows Server x64", L"Windows 11 x86", L"Windows Server x64"},
    // Windows 10 releases by build; a server column only where a server release has that build.
    {10, 0, 10240, 0, kWorkstation, L"Windows 10 version 1507 x86", L"Windows 10 version 1507 x64", L"Windows 10 x86", L"Windows 10 x64"},
    {10, 0, 10240, 0, kServer, L"Windows 10 version 1507 x86", L"Windows 10 version 1507 x64", L"Windows 10 x86", L"Windows Server x64"},
    {10, 0, 10586, 0, kWorkstation, L"Windows 10 version 1511 x86", L"Windows 10 version 1511 x64", L"Windows 10 x86", L"Windows 10 x64"},
    {10, 0, 14393, 0, kServer, L"Windows 10 version 1607 x86", L"Windows Server 2016 x64", L"Windows 10 x86", L"Windows Server x64"},
    {10, 0, 14393, 0, kWorkstation, L"Windows 10 version 1607 x86", L"Windows 10 version 1607 x64", L"Windows 10 x86", L"Windows 10 x64"},
    {10, 0, 15063, 0, kWorkstation, L"Windows 10 version 1703 x86", L"Windows 10 version 1703 x64", L"Windows 10 x86", L"Windows 10 x64"},
    {10, 0, 16299, 0, kWorkstation, L"Windows 10 version 1709 x86", L"Windows 10 version 1709 x64", L"Windows 10 x86", L"Windows 10 x64"},
    {10, 0, 17134, 0, kWorkstation, L"Windows 10 version 1803 x86", L"Windows 10 version 1803 x64", L"Windows 10 x86", L"Windows 10 x64"},
    {10, 0, 17763, 0, kServer, L"Windows 10 version 1809 x86", L"Windows Server 2019 x64", L"Windows 10 x86", L"Windows Server x64"},
    {10, 0, 17763, 0, kWorkstation, L"Windows 10 version 1809 x86", L"Windows 10 version 1809 x64", L"Windows 10 x86", L"Windows 10 x64"},
    {10, 0, 18362, 0, kWorkstation, L"Windows 10 version 1903 x86", L"Windows 10 version 1903 x64", L"Windows 10 x86", L"Windows 10 x64"},
    {10, 0, 18363, 0, kWorkstation, L"Windows 10 version 1909 x86", L"Windows 10 version 1909 x64", L"Windows 10 x86", L"Windows 10 x64"},
    {10, 0, 19041, 0, kWorkstation, L"Windows 10 version 2004 x86", L"Windows 10 version 2004 x64", L"Windows 10 x86", L"Windows 10 x64"},
    {10, 0, 19042, 0, kWorkstation, L"Windows 10 version 20H2 x86", L"Windows 10 version 20H2 x64", L"Windows 10 x86", L"Windows 10 x64"},
    {10, 0, 19043, 0, kWorkstation, L"Windows 10 version 21H1 x86", L"Windows 10 version 21H1 x64", L"Windows 10 x86", L"Windows 10 x64"},
    {10, 0, 20348, 0, kServer, L"Windows 10 version 21H2 x86", L"Windows Server 2022 x64", L"Windows 10 x86", L"Windows Server x64"},
    {10, 0, 19044, 0, kWorkstation, L"Windows 10 version 21H2 x86", L"Windows 10 version 21H2 x64", L"Windows 10 x86", L"Windows 10 x64"},
    {10, 0, 19044, 0, kServer, L"Windows 10 version 21H2 x86", L"Windows 10 version 21H2 x64", L"Windows 10 x86", L"Windows Server x64"},
    {10, 0, 20348, 0, kWorkstation, L"Windows 10 version 21H2 x86", L"Windows 10 version 21H2 x64", L"Windows 10 x86", L"Windows 10 x64"},
    {10, 0, 19045, 0, kServer, L"Windows 10 x86", L"Windows Server x64", L"Windows 10 x86", L"Windows Server x64"},
    {10, 0, 19045, 0, kWorkstation, L"Windows 10 x86", L"Windows 10 x64", L"Windows 10 x86", L"Windows 10 x64"},
    {10, 0, 21999, 0, kWorkstation, L"Windows 10 x86", L"Windows 10 x64", L"Windows 10 x86", L"Windows 10 x64"},
    // A 10.0 record with a Windows 11 build names Windows 11, as if the major read 11.
    {10, 0, 22000, 0, kWorkstation, L"Windows 11 version 21H2 x86", L"Windows 11 version 21H2 x64", L"Windows 11 x86", L"Windows 11 x64"},
    {10, 0, 22631, 0, kServer, L"Windows 11 x86", L"Windows Server x64", L"Windows 11 x86", L"Windows Server x64"},
    // Windows 8.1, 8, 7: servers are 64-bit only, a 32-bit "server" takes the workstation name.
    {6, 3, 9600, 0, kServer, L"Windows 8.1 x86", L"Windows Server 2012 R2 x64", L"Windows 8.1 x86", L"Windows Server 2012 R2 x64"},
    {6, 3, 9600, 0, kWorkstation, L"Windows 8.1 x86", L"Windows 8.1 x64", L"Windows 8.1 x86", L"Windows 8.1 x64"},
    {6, 2, 9200, 0, kServer, L"Windows 8 x86", L"Windows Server 2012 x64", L"Windows 8 x86", L"Windows Server 2012 x64"},
    {6, 2, 9200, 0, kWorkstation, L"Windows 8 x86", L"Windows 8 x64", L"Windows 8 x86", L"Windows 8 x64"},
    {6, 1, 7600, 0, kServer, L"Windows 7 RTM x86", L"Windows Server 2008 R2 RTM x64", L"Windows 7 x86", L"Windows Server 2008 R2 x64"},
    {6, 1, 7601, 1, kServer, L"Windows 7 SP1 x86", L"Windows Server 2008 R2 SP1 x64", L"Windows 7 x86", L"Windows Server 2008 R2 x64"},
    {6, 1, 7601, 2, kServer, L"Windows 7 x86", L"Windows Server 2008 R2 x64", L"Windows 7 x86", L"Windows Server 2008 R2 x64"},
    {6, 1, 7600, 0, kWorkstation, L"Windows 7 RTM x86", L"Windows 7 RTM x64", L"Windows 7 x86", L"Windows 7 x64"},
    {6, 1, 7601, 1, kWorkstation, L"Windows 7 SP1 x86", L"Windows 7 SP1 x64", L"Windows 7 x86", L"Windows 7 x64"},
    {6, 1, 7601, 3, kWorkstation, L"Windows 7 x86", L"Windows 7 x64", L"Windows 7 x86", L"Windows 7 x64"},
    // Vista and Server 2008: the product type alone decides, on either bitness.
    {6, 0, 6001, 0, kServer, L"Windows Server 2008 RTM x86", L"Windows Server 2008 RTM x64", L"Windows Server 2008 x86", L"Windows Server 2008 x64"},
    {6, 0, 6001, 1, kServer, L"Windows Server 2008 RTM x86", L"Windows Server 2008 RTM x64", L"Windows Server 2008 x86", L"Windows Server 2008 x64"},
    {6, 0, 6002, 2, kServer, L"Windows Server 2008 SP2 x86", L"Windows Server 2008 SP2 x64", L"Windows Server 2008 x86", L"Windows Server 2008 x64"},
    {6, 0, 6003, 3, kServer, L"Windows Server 2008 x86", L"Windows Server 2008 x64", L"Windows Server 2008 x86", L"Windows Server 2008 x64"},
    {6, 0, 6000, 0, kWorkstation, L"Windows Vista RTM x86", L"Windows Vista RTM x64", L"Windows Vista x86", L"Windows Vista x64"},
    {6, 0, 6001, 1, kWorkstation, L"Windows Vista SP1 x86", L"Windows Vista SP1 x64", L"Windows Vista x86", L"Windows Vista x64"},
    {6, 0, 6002, 2, kWorkstation, L"Windows Vista SP2 x86", L"Windows Vista SP2 x64", L"Windows Vista x86", L"Windows Vista x64"},
    {6, 0, 6003, 3, kWorkstation, L"Windows Vista x86", L"Windows Vista x64", L"Windows Vista x86", L"Windows Vista x64"},
    // XP is 32-bit only: x86 names on any machine.
    {5, 1, 2600, 0, kWorkstation, L"Windows XP x86", L"Windows XP x86", L"Windows XP x86", L"Windows XP x86"},
    {5, 1, 2600, 1, kWorkstation, L"Windows XP SP1 x86", L"Windows XP SP1 x86", L"Windows XP x86", L"Windows XP x86"},
    {5, 1, 2600, 2, kWorkstation, L"Windows XP SP2 x86", L"Windows XP SP2 x86", L"Windows XP x86", L"Windows XP x86"},
    {5, 1, 2600, 3, kWorkstation, L"Windows XP SP3 x86", L"Windows XP SP3 x86", L"Windows XP x86", L"Windows XP x86"},
    {5, 1, 2600, 4, kServer, L"Windows XP x86", L"Windows XP x86", L"Windows XP x86", L"Windows XP x86"},
    // 5.2 as a workstation is XP x64: x64 names on any machine.
    {5, 2, 3790, 1, kWorkstation, L"Windows XP SP1 x64", L"Windows XP SP1 x64", L"Windows XP x64", L"Windows XP x64"},
    {5, 2, 3790, 2, kWorkstation, L"Windows XP SP2 x64", L"Windows XP SP2 x64", L"Windows XP x64", L"Windows XP x64"},
    {5, 2, 3790, 0, kWorkstation, L"Windows XP x64", L"Windows XP x64", L"Windows XP x64", L"Windows XP x64"},
    {5, 2, 3790, 3, kWorkstation, L"Windows XP x64", L"Windows XP x64", L"Windows XP x64", L"Windows XP x64"},
    {5, 2, 3790, 1, kServer, L"Windows Server 2003 SP1 x86", L"Windows Server 2003 SP1 x64", L"Windows Server 2003 x86", L"Windows Server 2003 x64"},
    {5, 2, 3790, 2, kServer, L"Windows Server 2003 SP2 x86", L"Windows Server 2003 SP2 x64", L"Windows Server 2003 x86", L"Windows Server 2003 x64"},
    {5, 2, 3790, 0, kServer, L"Windows Server 2003 x86", L"Windows Server 2003 x64", L"Windows Server 2003 x86", L"Windows Server 2003 x64"},
    // Versions the tables do not cover.
    {11, 1, 22000, 0, kWorkstation, L"OsNotIdentified", L"OsNotIdentified", L"OsNotIdentified", L"OsNotIdentified"},
    {10, 1, 19044, 0, kServer, L"OsNotIdentified", L"OsNotIdentified", L"OsNotIdentified", L"OsNotIdentified"},
    {6, 4, 9841, 0, kWorkstation, L"OsNotIdentified", L"OsNotIdentified", L"OsNotIdentified", L"OsNotIdentified"},
    {5, 0, 2195, 4, kServer, L"OsNotIdentified", L"OsNotIdentified", L"OsNotIdentified", L"OsNotIdentified"},
    {12, 0, 30000, 0, kWorkstation, L"OsNotIdentified", L"OsNotIdentified", L"OsNotIdentified", L"OsNotIdentified"},
    {0, 0, 0, 0, kWorkstation, L"OsNotIdentified", L"OsNotIdentified", L"OsNotIdentified", L"OsNotIdentified"},
};
// clang-format on

}  // namespace

TEST(OsNames, EveryReleaseOnBothBitnesses) {
    for (const Row& row : kRows) {
        // Bitness is not part of a row because both values are tried on each one, including pairs
        // that were never released, such as a 64-bit 5.1. Those must still give a defined name.
        for (bool is64 : {false, true}) {
            // The braces fill OsFacts by position, so this order must match the order of its
            // fields. Major, minor, build and service pack share one type, and swapping two of
            // them would still compile.
            const OsFacts facts{row.major, row.minor, row.build, row.servicePack, row.isServer, is64};
            // The expectations below are the same lines for all rows, so a failure needs this
            // trace to tell which row and which bitness it came from.
            SCOPED_TRACE(testing::Message() << row.major << "." << row.minor << " build " << row.build << " SP"
                                            << row.servicePack << (row.isServer ? " server" : " workstation")
                                            << (is64 ? " 64-bit" : " 32-bit"));
            EXPECT_EQ(OsVersionName(facts), is64 ? row.version64 : row.version32);
            EXPECT_EQ(OsFamilyName(facts), is64 ? row.family64 : row.family32);
            // OsNamesFor must agree with the two single functions. Since those were just compared
            // with the table, comparing against them here checks the combined result too, and a
            // mix-up of its two fields would show wherever the version and family names differ.
            const OsNames names = OsNamesFor(facts);
            EXPECT_EQ(names.versionName, OsVersionName(facts));
            EXPECT_EQ(names.familyName, OsFamilyName(facts));
        }
    }
}
