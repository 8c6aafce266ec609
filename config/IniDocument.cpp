#include "config/IniDocument.h"

#include <algorithm>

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

// Positions 0..count-1 ordered by the text at each, ties in position order.
template <typename TextAt>
std::vector<std::uint32_t> OrderOf(size_t count, TextAt textAt) {
    std::vector<std::uint32_t> order(count);
    for (size_t i = 0; i < count; ++i) order[i] = static_cast<std::uint32_t>(i);
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        int c = textAt(a).compare(textAt(b));
        return c < 0 || (c == 0 && a < b);
    });
    return order;
}

// The first position whose text equals text, or count when there is none.
template <typename TextAt>
size_t FindFirst(const std::vector<std::uint32_t>& order, const WString& text, TextAt textAt) {
    auto it = std::lower_bound(order.begin(), order.end(), text,
                               [&](std::uint32_t position, const WString& wanted) { return textAt(position) < wanted; });
    return it != order.end() && textAt(*it) == text ? *it : order.size();
}

}  // namespace

const IniPair* IniSection::FindKey(const WString& key) const {
    const IniPair* found = nullptr;
    if (keyOrder.size() == pairs.size()) {
        size_t at = FindFirst(keyOrder, key, [this](std::uint32_t i) -> const WString& { return pairs[i].key; });
        if (at < pairs.size()) found = &pairs[at];
    } else {
        for (const IniPair& pair : pairs) {
            if (pair.key == key) {
                found = &pair;
                break;
            }
        }
    }
    if (found) found->read = true;
    return found;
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
            sections_.push_back(IniSection{std::move(name), {}, number, false, {}});
            current = &sections_.back();
            continue;
        }
        if (current == nullptr) continue;
        size_t equals = line.find(L'=');
        if (equals == WString::npos) continue;
        current->pairs.push_back(
            IniPair{TrimWhitespace(line.substr(0, equals)), TrimWhitespace(line.substr(equals + 1)), number});
    }
    for (IniSection& section : sections_)
        section.keyOrder = OrderOf(section.pairs.size(), [&](std::uint32_t i) -> const WString& { return section.pairs[i].key; });
    nameOrder_ = OrderOf(sections_.size(), [this](std::uint32_t i) -> const WString& { return sections_[i].name; });
}

const IniSection* IniDocument::FindSection(const WString& name) const {
    size_t found = FindFirst(nameOrder_, name, [this](std::uint32_t i) -> const WString& { return sections_[i].name; });
    if (found >= sections_.size()) return nullptr;
    sections_[found].read = true;
    return &sections_[found];
}
