/*
 * Turns version numbers, build, service pack, server flag and bitness into the two names that the
 * exclusion lists are compared with. OsVersionName and OsFamilyName both switch on the effective
 * major version and then the minor one; the detailed name hands most versions to a helper of their
 * own. The comparison in IsOsAllowed is exact, so a change in spelling or spacing here stops
 * existing list entries from matching.
 */
#include "prereq/OsNames.h"

#include "platform/core/DecimalText.h"

namespace {

// Returned for both names when no version branch matches, so callers get a non-empty text in any
// case.
const wchar_t kNotIdentified[] = L"OsNotIdentified";

// A Windows 11 release still reports 10.0; its build tells it apart.
std::uint32_t EffectiveMajor(const OsFacts& facts) {
    // 10.0 build 22631 becomes 11, while build 19045 stays 10. Facts that already say 11 pass
    // through unchanged.
    if (facts.majorVersion == 10 && facts.buildNumber >= 22000) return 11;
    return facts.majorVersion;
}

WString Bits(const OsFacts& facts) { return facts.is64BitOs ? L" x64" : L" x86"; }

// From Windows 7 / Server 2008 R2 on, every server release is 64-bit only; a 32-bit
// system of those versions that calls itself a server is named as the workstation.
bool IsModernServer(const OsFacts& facts) { return facts.isServer && facts.is64BitOs; }

// Service packs 0 and 1 have fixed texts; the caller supplies the text for any higher level, since
// releases differ in whether they have an SP2.
WString ServicePackLevel(std::uint32_t servicePack, const wchar_t* other) {
    switch (servicePack) {
    case 0: return L" RTM";
    case 1: return L" SP1";
    default: return other;
    }
}

// Matches exact builds only. A build not listed, such as 19045, gives null, and the caller falls
// back to a name without a release.
const wchar_t* Windows10Release(std::uint32_t build) {
    switch (build) {
    case 10240: return L"1507";
    case 10586: return L"1511";
    case 14393: return L"1607";
    case 15063: return L"1703";
    case 16299: return L"1709";
    case 17134: return L"1803";
    case 17763: return L"1809";
    case 18362: return L"1903";
    case 18363: return L"1909";
    case 19041: return L"2004";
    case 19042: return L"20H2";
    case 19043: return L"21H1";
    case 19044: return L"21H2";
    case 20348: return L"21H2";  // the server build shares its release name with 19044
    default: return nullptr;
    }
}

// The server names are tried first because builds 14393 and 17763 are shared with Windows 10
// releases 1607 and 1809; only the server flag on a 64-bit system separates them.
WString Windows10VersionName(const OsFacts& facts) {
    const bool server = IsModernServer(facts);
    if (server) {
        switch (facts.buildNumber) {
        case 14393: return L"Windows Server 2016 x64";
        case 17763: return L"Windows Server 2019 x64";
        case 20348: return L"Windows Server 2022 x64";
        default: break;
        }
    }
    if (const wchar_t* release = Windows10Release(facts.buildNumber))
        return L"Windows 10 version " + WString(release) + Bits(facts);
    // Reached for builds without a release name: 19045 on a 64-bit workstation gives "Windows 10
    // x64".
    return server ? L"Windows Server x64" : L"Windows 10" + Bits(facts);
}

WString Windows11VersionName(const OsFacts& facts) {
    // Only the first release, build 22000, has a detailed name. For later builds the result equals
    // the family name.
    if (facts.buildNumber == 22000) return L"Windows 11 version 21H2" + Bits(facts);
    return IsModernServer(facts) ? L"Windows Server x64" : L"Windows 11" + Bits(facts);
}

WString Windows61VersionName(const OsFacts& facts) {
    if (IsModernServer(facts)) return L"Windows Server 2008 R2" + ServicePackLevel(facts.servicePack, L"") + L" x64";
    return L"Windows 7" + ServicePackLevel(facts.servicePack, L"") + Bits(facts);
}

WString Windows60VersionName(const OsFacts& facts) {
    // Tests isServer alone, unlike the newer versions, because Server 2008 also exists as a 32-bit
    // system.
    if (facts.isServer) {
        // Server 2008 shipped with the level of Vista SP1, so SP1 counts as its first release.
        const wchar_t* level = facts.servicePack <= 1 ? L" RTM" : facts.servicePack == 2 ? L" SP2" : L"";
        return L"Windows Server 2008" + WString(level) + Bits(facts);
    }
    // Used only for levels other than 0 and 1: level 2 gives " SP2", and a higher one adds
    // nothing.
    const wchar_t* level = facts.servicePack == 2 ? L" SP2" : L"";
    return L"Windows Vista" + ServicePackLevel(facts.servicePack, level) + Bits(facts);
}

// A level of 0 or above the highest known pack adds no text, so XP with level 4 and a highest of 3
// is plain "Windows XP x86".
WString XpServicePack(std::uint32_t servicePack, std::uint32_t highest) {
    if (servicePack >= 1 && servicePack <= highest) return L" SP" + DecimalText(servicePack);
    return L"";
}

WString Windows52VersionName(const OsFacts& facts) {
    if (facts.isServer) return L"Windows Server 2003" + XpServicePack(facts.servicePack, 2) + Bits(facts);
    // Version 5.2 as a workstation exists only as the x64 edition of XP.
    return L"Windows XP" + XpServicePack(facts.servicePack, 2) + L" x64";
}

}  // namespace

// Gives the detailed name. Inner cases that find no match break out to the common fallback at the
// end, so an unknown minor version such as 6.4 is "OsNotIdentified".
WString OsVersionName(const OsFacts& facts) {
    const std::uint32_t minor = facts.minorVersion;
    switch (EffectiveMajor(facts)) {
    case 11:
        if (minor == 0) return Windows11VersionName(facts);
        break;
    case 10:
        if (minor == 0) return Windows10VersionName(facts);
        break;
    case 6:
        switch (minor) {
        case 3: return IsModernServer(facts) ? L"Windows Server 2012 R2 x64" : L"Windows 8.1" + Bits(facts);
        case 2: return IsModernServer(facts) ? L"Windows Server 2012 x64" : L"Windows 8" + Bits(facts);
        case 1: return Windows61VersionName(facts);
        case 0: return Windows60VersionName(facts);
        default: break;
        }
        break;
    case 5:
        // XP proper is 32-bit only: its names keep x86 on any machine.
        if (minor == 1) return L"Windows XP" + XpServicePack(facts.servicePack, 3) + L" x86";
        if (minor == 2) return Windows52VersionName(facts);
        break;
    default: break;
    }
    return kNotIdentified;
}

// Repeats the version branches of OsVersionName without release or service pack, so a list entry
// can exclude a whole family. A version added to one function needs its branch in the other too,
// or one of its names stays "OsNotIdentified".
WString OsFamilyName(const OsFacts& facts) {
    const std::uint32_t minor = facts.minorVersion;
    const bool server = IsModernServer(facts);
    switch (EffectiveMajor(facts)) {
    case 11:
        if (minor == 0) return server ? L"Windows Server x64" : L"Windows 11" + Bits(facts);
        break;
    case 10:
        if (minor == 0) return server ? L"Windows Server x64" : L"Windows 10" + Bits(facts);
        break;
    case 6:
        switch (minor) {
        case 3: return server ? L"Windows Server 2012 R2 x64" : L"Windows 8.1" + Bits(facts);
        case 2: return server ? L"Windows Server 2012 x64" : L"Windows 8" + Bits(facts);
        case 1: return server ? L"Windows Server 2008 R2 x64" : L"Windows 7" + Bits(facts);
        // As in the detailed name, the plain server flag decides here, so a 32-bit Server 2008 is
        // not named Vista.
        case 0: return (facts.isServer ? L"Windows Server 2008" : L"Windows Vista") + Bits(facts);
        default: break;
        }
        break;
    case 5:
        if (minor == 1) return L"Windows XP x86";
        if (minor == 2) return facts.isServer ? L"Windows Server 2003" + Bits(facts) : L"Windows XP x64";
        break;
    default: break;
    }
    return kNotIdentified;
}

OsNames OsNamesFor(const OsFacts& facts) { return {OsVersionName(facts), OsFamilyName(facts)}; }
