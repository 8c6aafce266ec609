#include "config/IniDocument.h"

#include "config/TrimWhitespace.h"

namespace {

constexpr wchar_t kByteOrderMark = 0xFEFF;

// Lines end only at CR LF; a lone CR or LF stays inside its line, and a final separator
// does not make an empty last line.
std::vector<WString> SplitLines(const WString& text) {
    std::vector<WString> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(L"\r\n", start);
        if (end == WString::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

bool IsVisible(wchar_t c) { return c > 0x20; }

// A header is a line whose outermost characters above 0x20 are "[" and "]"; the name is
// everything between them, blanks inside the brackets included.
bool ReadHeader(const WString& line, WString& name) {
    size_t first = 0;
    while (first < line.size() && !IsVisible(line[first])) ++first;
    if (first == line.size()) return false;
    size_t last = line.size() - 1;
    while (!IsVisible(line[last])) --last;
    if (line[first] != L'[' || line[last] != L']') return false;
    name = line.substr(first + 1, last - first - 1);
    return true;
}

}  // namespace

const IniPair* IniSection::FindKey(const WString& key) const {
    for (const IniPair& pair : pairs) {
        if (pair.key == key) {
            pair.read = true;
            return &pair;
        }
    }
    return nullptr;
}

void IniDocument::Parse(const WString& text) {
    sections_.clear();
    std::vector<WString> lines = SplitLines(text);
    // A file saved with a second byte-order mark after the one the reader skipped.
    if (!lines.empty() && !lines.front().empty() && lines.front().front() == kByteOrderMark)
        lines.front().erase(0, 1);

    IniSection* current = nullptr;
    std::size_t number = 0;
    for (const WString& line : lines) {
        ++number;
        if (line.empty()) continue;
        WString name;
        if (ReadHeader(line, name)) {
            sections_.push_back(IniSection{std::move(name), {}, number});
            current = &sections_.back();
            continue;
        }
        if (current == nullptr) continue;
        size_t equals = line.find(L'=');
        if (equals == WString::npos) continue;
        current->pairs.push_back(
            IniPair{TrimWhitespace(line.substr(0, equals)), TrimWhitespace(line.substr(equals + 1)), number});
    }
}

const IniSection* IniDocument::FindSection(const WString& name) const {
    for (const IniSection& section : sections_) {
        if (section.name == name) {
            section.read = true;
            return &section;
        }
    }
    return nullptr;
}
