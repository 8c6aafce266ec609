#include "config/Prerequisite.h"

#include "config/IniValues.h"
#include "config/ParseInteger.h"
#include "platform/core/DecimalText.h"

namespace {

bool ReadLocation(const IniSection& section, Prerequisite& prereq) {
    struct Source {
        const wchar_t* key;
        LocationSource kind;
    };
    // A package file wins over a site, and a site over a download.
    static constexpr Source kSources[] = {
        {L"SetupFile", LocationSource::SetupFile},
        {L"OpenSite", LocationSource::OpenSite},
        {L"Url", LocationSource::Url},
    };
    for (const Source& source : kSources) {
        if (const IniPair* pair = section.FindKey(source.key)) {
            prereq.Location = pair->value;
            prereq.LocationKind = source.kind;
            return true;
        }
    }
    return false;
}

// 0 when the searches are complete; otherwise the k of a search that has a type but no SearchString.
int ReadSearches(const IniSection& section, std::vector<PrereqSearch>& searches) {
    // The numbers must run without gaps. With SearchType1 and SearchType3, k = 2 finds no type,
    // the searches count as complete and the third is never read.
    for (int k = 1;; ++k) {
        const WString number = DecimalText(k);
        const IniPair* type = section.FindKey(L"SearchType" + number);
        if (type == nullptr) return 0;
        PrereqSearch search;
        search.SearchType = ParseInteger(type->value);
        const IniPair* searchString = section.FindKey(L"SearchString" + number);
        // Searches before k are already in the vector; the caller discards the whole record, so
        // they need no clearing.
        if (searchString == nullptr) return k;
        search.SearchString = searchString->value;
        ReadText(section, L"VerMin" + number, search.VerMin);
        ReadText(section, L"VerMax" + number, search.VerMax);
        ReadText(section, L"RefContent" + number, search.RefContent);
        ReadText(section, L"SearchCmdLine" + number, search.SearchCmdLine);
        searches.push_back(std::move(search));
    }
}

void FinishRecord(Prerequisite& prereq, TextExpansion expand) {
    if (!prereq.LanguageList.empty() && prereq.LanguageList.back() != L';') prereq.LanguageList += L';';
    if (prereq.LocationKind == LocationSource::Url || prereq.LocationKind == LocationSource::OpenSite)
        prereq.Location = expand(prereq.Location);
    prereq.SkipSearches = prereq.Options.find(L'i') != WString::npos;
}

}  // namespace

std::vector<Prerequisite> LoadPrerequisites(const IniDocument& document, TextExpansion expand,
                                            PrerequisiteListEnd* end) {
    using Reason = PrerequisiteListEnd::Reason;
    std::vector<Prerequisite> list;
    PrerequisiteListEnd ending;
    for (int n = 1;; ++n) {
        ending.number = n;
        Prerequisite prereq;
        const IniSection* index = document.FindSection(L"PREREQUISITES");
        if (index == nullptr) break;
        const WString key = L"App" + DecimalText(n);
        const IniPair* name = index->FindKey(key);
        ending.reason = Reason::NotListed;
        if (name == nullptr) break;
        prereq.Name = name->value;
        const IniSection* section = document.FindSection(key);
        ending.reason = Reason::NoSection;
        if (section == nullptr) break;

        ReadText(*section, L"VerMin", prereq.VerMin);
        ReadText(*section, L"VerMax", prereq.VerMax);
        ReadText(*section, L"WinNTVersions", prereq.WinNTVersions);
        ReadText(*section, L"WinNT64Versions", prereq.WinNT64Versions);
        ending.reason = Reason::NoLocation;
        if (!ReadLocation(*section, prereq)) break;
        if (const IniPair* exactSize = section->FindKey(L"ExactSize")) prereq.ExactSize = ParseInteger64(exactSize->value);
        ReadText(*section, L"MD5", prereq.MD5);
        ReadText(*section, L"SHA256", prereq.SHA256);
        ReadText(*section, L"Signer", prereq.Signer);
        ReadText(*section, L"MinFileVersion", prereq.MinFileVersion);
        ReadInteger(*section, L"Operator", prereq.Operator);
        ReadText(*section, L"CommandLine", prereq.CommandLine);
        ReadText(*section, L"BasicUiCommandLine", prereq.BasicUiCommandLine);
        ReadText(*section, L"NoUiCommandLine", prereq.NoUiCommandLine);
        ReadText(*section, L"Options", prereq.Options);
        ReadText(*section, L"RetValPropName", prereq.RetValPropName);
        if (const IniPair* returnCodes = section->FindKey(L"ReturnCodes"))
            prereq.ReturnCodes = ParseReturnCodes(returnCodes->value);
        ReadInteger(*section, L"Timeout", prereq.Timeout);
        ReadText(*section, L"ParentPrereq", prereq.ParentPrereq);
        ReadText(*section, L"Folder", prereq.Folder);
        ReadText(*section, L"LanguageList", prereq.LanguageList);
        ending.search = ReadSearches(*section, prereq.Searches);
        if (ending.search != 0) {
            ending.reason = Reason::SearchWithoutString;
            break;
        }

        FinishRecord(prereq, expand);
        list.push_back(std::move(prereq));
    }
    if (end != nullptr) *end = ending;
    return list;
}
