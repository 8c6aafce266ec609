// The error report dialog's template, read back item by item.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/diagnostics/ExceptionPresenter.h"

namespace {

// One control as stored in the template. Parse checks its extended style and creation data to be
// zero instead of keeping them here.
struct Item {
    DWORD style;
    short x, y, cx, cy;
    WORD id;
    WORD atom;
    std::wstring text;
};

struct Parsed {
    DWORD style, extendedStyle;
    short cx, cy;
    std::wstring caption, font;
    WORD pointSize;
    std::vector<Item> items;
};

// Walks the words with one cursor, so the reads must keep exactly the order of the Windows
// DLGTEMPLATE layout; a skipped or extra read shifts every later field. The reads go through at(),
// so a template that ends too early throws instead of being read past its end.
Parsed Parse(const DialogTemplate& dialog) {
    const std::wstring& w = dialog.words();
    size_t at = 0;
    auto word = [&] { return static_cast<WORD>(w.at(at++)); };
    // The low word comes first. It is read in a statement of its own because the operands of |
    // have no fixed order of evaluation.
    auto dword = [&] {
        DWORD low = word();
        return low | (static_cast<DWORD>(word()) << 16);
    };
    auto text = [&] {
        std::wstring s;
        while (WORD c = word()) s += static_cast<wchar_t>(c);
        return s;
    };
    Parsed p{};
    p.style = dword();
    p.extendedStyle = dword();
    const WORD count = word();
    // The dialog's x and y are not checked but must still be consumed.
    word(), word();
    p.cx = static_cast<short>(word());
    p.cy = static_cast<short>(word());
    // A zero word means none; any other value would be followed by a name or an ordinal that this
    // parse does not read.
    EXPECT_EQ(word(), 0);  // menu
    EXPECT_EQ(word(), 0);  // class
    p.caption = text();
    p.pointSize = word();
    p.font = text();
    for (WORD i = 0; i < count; ++i) {
        // Each item starts on a DWORD boundary, an even word index. With the caption "Error" and
        // the font "MS Shell Dlg" the header ends at word 31, so the first item starts at 32.
        if (at % 2) ++at;
        Item item{};
        item.style = dword();
        EXPECT_EQ(dword(), 0u);
        item.x = static_cast<short>(word());
        item.y = static_cast<short>(word());
        item.cx = static_cast<short>(word());
        item.cy = static_cast<short>(word());
        item.id = word();
        // 0xFFFF says that a predefined class atom follows instead of a class name.
        EXPECT_EQ(word(), 0xFFFF);
        item.atom = word();
        item.text = text();
        EXPECT_EQ(word(), 0);
        p.items.push_back(item);
    }
    // Nothing may follow the last item, not even padding.
    EXPECT_EQ(at, w.size());
    return p;
}

// The pointer leads into p.items, so it is valid only as long as p; nullptr if no item has the id.
const Item* Find(const Parsed& p, WORD id) {
    for (const Item& item : p.items)
        if (item.id == id) return &item;
    return nullptr;
}

// Line breaks stand only between lines: 3 gives "line\nline\nline", and 1 or less gives a single
// "line".
std::wstring Lines(int count) {
    std::wstring text = L"line";
    for (int i = 1; i < count; ++i) text += L"\nline";
    return text;
}

}  // namespace

TEST(ErrorReportTemplate, SummaryLinesSetTheLayout) {
    struct Case {
        int lines;
        short summaryHeight;  // n x 8.3, n limited to 3..30
        short buttonsY;
    };
    // Fractions are dropped: 4 lines give 33.2, so 33, and the buttons move down by one extra
    // line, 8.3, so 8. 40 lines count as 30: height 249, shift 27 x 8.3 = 224.
    const Case cases[] = {{1, 24, 37}, {3, 24, 37}, {4, 33, 45}, {40, 249, 37 + 224}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        const Parsed p = Parse(ErrorReportTemplate(L"Error", Lines(c.lines).c_str(), L"details", false));
        // How far the summary's lines beyond the third push down everything below it.
        const short e = static_cast<short>(c.buttonsY - 37);
        EXPECT_EQ(p.style, 0x80CC08C0u);
        EXPECT_EQ(p.extendedStyle, static_cast<DWORD>(WS_EX_APPWINDOW));
        EXPECT_EQ(p.cx, 350);
        EXPECT_EQ(p.cy, e + 60);
        EXPECT_EQ(p.caption, L"Error");
        EXPECT_EQ(p.font, L"MS Shell Dlg");
        EXPECT_EQ(p.pointSize, 8);
        ASSERT_EQ(p.items.size(), 6u);
        const Item* summary = Find(p, 501);
        ASSERT_NE(summary, nullptr);
        EXPECT_EQ(summary->cy, c.summaryHeight);
        EXPECT_EQ(summary->text, Lines(c.lines));
        EXPECT_EQ(Find(p, 1)->y, c.buttonsY);
        EXPECT_EQ(Find(p, 503)->y, c.buttonsY);
        EXPECT_EQ(Find(p, 502)->y, e + 55);
        EXPECT_EQ(Find(p, 504)->y, e + 260);
    }
}

TEST(ErrorReportTemplate, ControlsKindsStylesAndTexts) {
    const Parsed p = Parse(ErrorReportTemplate(L"Error", L"summary", L"the details", true));
    EXPECT_EQ(p.extendedStyle, 0u);  // owned: no taskbar button of its own
    struct Expected {
        WORD id, atom;
        DWORD style;
        short x, cx, cy;
        const wchar_t* text;
    };
    // Listed in template order, since items are compared by index. The details box and Copy lack
    // WS_VISIBLE (0x10000000), so they start hidden.
    const Expected expected[] = {
        {500, 0x82, 0x50000003, 10, 21, 21, L""},        {501, 0x82, 0x50000000, 38, 306, 24, L"summary"},
        // Each control a person uses is a tab stop (0x10000) with a mnemonic.
        {1, 0x80, 0x50010001, 296, 50, 14, L"&Close"},     {503, 0x80, 0x50010000, 5, 50, 14, L"&Details >>"},
        {502, 0x81, 0x40B118C4, 4, 342, 200, L"the details"}, {504, 0x80, 0x40010000, 296, 50, 14, L"C&opy"},
    };
    ASSERT_EQ(p.items.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(expected[i].id);
        EXPECT_EQ(p.items[i].id, expected[i].id);
        EXPECT_EQ(p.items[i].atom, expected[i].atom);
        EXPECT_EQ(p.items[i].style, expected[i].style);
        EXPECT_EQ(p.items[i].x, expected[i].x);
        EXPECT_EQ(p.items[i].cx, expected[i].cx);
        EXPECT_EQ(p.items[i].cy, expected[i].cy);
        EXPECT_EQ(p.items[i].text, expected[i].text);
    }
}

// Without details there is nothing to unfold or copy, so items 502 to 504 are left out entirely,
// not just hidden.
TEST(ErrorReportTemplate, EmptyDetailsLeaveIconSummaryAndClose) {
    const Parsed p = Parse(ErrorReportTemplate(L"Error", L"summary", L"", false));
    ASSERT_EQ(p.items.size(), 3u);
    EXPECT_EQ(p.items[0].id, 500);
    EXPECT_EQ(p.items[1].id, 501);
    EXPECT_EQ(p.items[2].id, 1);
}
