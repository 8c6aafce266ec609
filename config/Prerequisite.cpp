#include "config/Prerequisite.h"

#include "config/IniValues.h"
#include "config/ParseInteger.h"
#include "platform/core/DecimalText.h"

namespace {

bool ReadLocation(const IniSection& section, Prerequisite& prereq) {
    struct Source {
        const wchar_t* key;
        std::int32_t kind;
    };
    // A package file wins over a site, and a site over a download.
    static constexpr Source kSources[] = {
        {L"SetupFile", location_kind::SetupFile},
        {L"OpenSite", location_kind::OpenSite},
        {L"Url", location_kind::Url},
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

// False when a search has a type but no SearchString.
bool ReadSearches(const IniSection& section, std::vector<PrereqSearch>& searches) {
    for (int k = 1;; ++k) {
        const WString number = DecimalText(k);
        const IniPair* type = section.FindKey(L"SearchType" + number);
        if (type == nullptr) return true;
        PrereqSearch search;
        search.SearchType = ParseInteger(type->value);
        const IniPair* searchString = section.FindKey(L"SearchString" + number);
        if (searchString == nullptr) return false;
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
    if (prereq.LocationKind == location_kind::Url || prereq.LocationKind == location_kind::OpenSite)
        prereq.Location = expand(prereq.Location);
    prereq.SkipSearches = prereq.Options.find(L'i') != WString::npos;
}

}  // namespace

std::vector<Prerequisite> LoadPrerequisites(const IniDocument& document, TextExpansion expand) {
    std::vector<Prerequisite> list;
    for (int n = 1;; ++n) {
        Prerequisite prereq;
        const IniSection* index = document.FindSection(L"PREREQUISITES");
        if (index == nullptr) break;
        const WString key = L"App" + DecimalText(n);
        const IniPair* name = index->FindKey(key);
        if (name == nullptr) break;
        prereq.Name = name->value;
        const IniSection* section = document.FindSection(key);
        if (section == nullptr) break;

        ReadText(*section, L"VerMin", prereq.VerMin);
        ReadText(*section, L"VerMax", prereq.VerMax);
        ReadText(*section, L"WinNTVersions", prereq.WinNTVersions);
        ReadText(*section, L"WinNT64Versions", prereq.WinNT64Versions);
        if (!ReadLocation(*section, prereq)) break;
        ReadInteger(*section, L"ExactSize", prereq.ExactSize);
        ReadText(*section, L"MD5", prereq.MD5);
        ReadInteger(*section, L"Operator", prereq.Operator);
        ReadText(*section, L"CommandLine", prereq.CommandLine);
        ReadText(*section, L"BasicUiCommandLine", prereq.BasicUiCommandLine);
        ReadText(*section, L"NoUiCommandLine", prereq.NoUiCommandLine);
        ReadText(*section, L"Options", prereq.Options);
        ReadText(*section, L"RetValPropName", prereq.RetValPropName);
        ReadText(*section, L"ParentPrereq", prereq.ParentPrereq);
        ReadText(*section, L"Folder", prereq.Folder);
        ReadText(*section, L"LanguageList", prereq.LanguageList);
        if (!ReadSearches(*section, prereq.Searches)) break;

        FinishRecord(prereq, expand);
        list.push_back(std::move(prereq));
    }
    return list;
}
