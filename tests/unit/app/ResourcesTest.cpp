// The executable's own resources: dialog templates, texts, icon, version and manifest, read
// from the built chainer.exe as a data file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/TestSupport.h"
#include "sys/WindowsVersion.h"

namespace {

struct DialogItem {
    DWORD id;
    WORD classAtom;  // 0x0080 button, 0x0082 static; 0 when the class is named
    std::wstring className;
    std::wstring text;
    short x, y, cx, cy;
};

struct Dialog {
    short cx, cy;
    std::wstring caption;
    std::wstring font;
    WORD pointSize;
    std::vector<DialogItem> items;
};

class Reader {
public:
    explicit Reader(const BYTE* data) : at_(data) {}
    template <typename T>
    T Take() {
        T value;
        std::memcpy(&value, at_, sizeof value);
        at_ += sizeof value;
        return value;
    }
    // A name, or 0xFFFF and an ordinal.
    std::wstring TakeText(WORD* ordinal = nullptr) {
        WORD first = Take<WORD>();
        if (first == 0xFFFF) {
            WORD value = Take<WORD>();
            if (ordinal) *ordinal = value;
            return L"";
        }
        std::wstring text;
        for (WORD c = first; c != 0; c = Take<WORD>()) text += static_cast<wchar_t>(c);
        return text;
    }
    void AlignTo(const BYTE* base, size_t alignment) {
        size_t offset = static_cast<size_t>(at_ - base);
        at_ += (alignment - offset % alignment) % alignment;
    }

private:
    const BYTE* at_;
};

// Extended dialog templates only (what the resource compiler makes of DIALOGEX).
Dialog ReadDialog(HMODULE module, WORD id) {
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(id), RT_DIALOG);
    EXPECT_NE(resource, nullptr);
    if (!resource) return {};
    const BYTE* base = static_cast<const BYTE*>(LockResource(LoadResource(module, resource)));
    Reader reader(base);
    Dialog dialog{};
    EXPECT_EQ(reader.Take<WORD>(), 1);       // version
    EXPECT_EQ(reader.Take<WORD>(), 0xFFFF);  // extended template
    reader.Take<DWORD>();                    // help id
    reader.Take<DWORD>();                    // extended style
    DWORD style = reader.Take<DWORD>();
    WORD count = reader.Take<WORD>();
    reader.Take<short>();
    reader.Take<short>();
    dialog.cx = reader.Take<short>();
    dialog.cy = reader.Take<short>();
    reader.TakeText();  // menu
    reader.TakeText();  // class
    dialog.caption = reader.TakeText();
    if (style & DS_SETFONT) {
        dialog.pointSize = reader.Take<WORD>();
        reader.Take<WORD>();  // weight
        reader.Take<BYTE>();  // italic
        reader.Take<BYTE>();  // character set
        dialog.font = reader.TakeText();
    }
    for (WORD i = 0; i < count; ++i) {
        reader.AlignTo(base, 4);
        DialogItem item{};
        reader.Take<DWORD>();  // help id
        reader.Take<DWORD>();  // extended style
        reader.Take<DWORD>();  // style
        item.x = reader.Take<short>();
        item.y = reader.Take<short>();
        item.cx = reader.Take<short>();
        item.cy = reader.Take<short>();
        item.id = reader.Take<DWORD>();
        item.className = reader.TakeText(&item.classAtom);
        item.text = reader.TakeText();
        WORD extra = reader.Take<WORD>();
        for (WORD b = 0; b < extra; ++b) reader.Take<BYTE>();
        dialog.items.push_back(item);
    }
    return dialog;
}

class ChainerResources : public ::testing::Test {
protected:
    void SetUp() override {
        module_ = LoadLibraryExW(path_.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module_, nullptr);
    }
    void TearDown() override {
        if (module_) FreeLibrary(module_);
    }
    const std::wstring path_ = test::BinaryFolder() + L"\\chainer.exe";
    HMODULE module_ = nullptr;
};

}  // namespace

TEST_F(ChainerResources, StatusAndProgressDialogTemplates) {
    Dialog status = ReadDialog(module_, 201);
    EXPECT_EQ(status.cx, 190);
    EXPECT_EQ(status.cy, 49);
    EXPECT_EQ(status.caption, L"Setup");
    EXPECT_EQ(status.font, L"MS Shell Dlg");
    EXPECT_EQ(status.pointSize, 8);
    ASSERT_EQ(status.items.size(), 2u);
    EXPECT_EQ(status.items[0].id, 1001u);
    EXPECT_EQ(status.items[0].text, L"Preparing...");
    EXPECT_EQ((std::vector<short>{status.items[0].x, status.items[0].y, status.items[0].cx, status.items[0].cy}),
              (std::vector<short>{13, 20, 117, 8}));
    EXPECT_EQ(status.items[1].id, 2u);
    EXPECT_EQ(status.items[1].classAtom, 0x0080);
    EXPECT_EQ(status.items[1].text, L"Skip");
    EXPECT_EQ((std::vector<short>{status.items[1].x, status.items[1].y, status.items[1].cx, status.items[1].cy}),
              (std::vector<short>{133, 17, 50, 14}));

    Dialog progress = ReadDialog(module_, 216);
    EXPECT_EQ(progress.cx, 278);
    // Ten units taller than the text and the bar alone: the download's line lies between them.
    EXPECT_EQ(progress.cy, 61);
    EXPECT_EQ(progress.caption, L"");
    EXPECT_EQ(progress.font, L"MS Shell Dlg");
    ASSERT_EQ(progress.items.size(), 4u);
    EXPECT_EQ(progress.items[0].id, 1035u);
    // Window class names do not depend on letter case; the resource compiler writes them in capitals.
    EXPECT_EQ(_wcsicmp(progress.items[0].className.c_str(), L"msctls_progress32"), 0)
        << test::WideToUtf8(progress.items[0].className);
    EXPECT_EQ((std::vector<short>{progress.items[0].x, progress.items[0].y, progress.items[0].cx, progress.items[0].cy}),
              (std::vector<short>{7, 41, 205, 13}));
    EXPECT_EQ(progress.items[1].id, 2u);
    EXPECT_EQ(progress.items[1].text, L"Cancel");
    EXPECT_EQ((std::vector<short>{progress.items[1].x, progress.items[1].y, progress.items[1].cx, progress.items[1].cy}),
              (std::vector<short>{221, 40, 50, 14}));
    EXPECT_EQ(progress.items[2].id, 1034u);
    EXPECT_EQ((std::vector<short>{progress.items[2].x, progress.items[2].y, progress.items[2].cx, progress.items[2].cy}),
              (std::vector<short>{7, 20, 256, 8}));
    EXPECT_EQ(progress.items[3].id, 1036u);
    EXPECT_EQ((std::vector<short>{progress.items[3].x, progress.items[3].y, progress.items[3].cx, progress.items[3].cy}),
              (std::vector<short>{7, 29, 256, 8}));
}

TEST_F(ChainerResources, StringTableTexts) {
    const struct {
        UINT id;
        const wchar_t* text;
    } cases[] = {
        {153, L"Installing %s"},
        {161, L"%s Setup"},
        {198, L"Opening site of %s"},
        {199, L"Downloading %s"},
        {216, L"You must reboot your computer in order to continue the installation. Press Yes to restart now or "
              L"press No to abort the installation and manually restart later."},
        {217, L"Confirmation"},
        {220, L"Preparing..."},
        {223, L"Searching for prerequisites..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        wchar_t buffer[1300];
        int length = LoadStringW(module_, c.id, buffer, 1300);
        EXPECT_EQ(std::wstring(buffer, length > 0 ? length : 0), c.text);
    }
}

TEST_F(ChainerResources, IconVersionAndManifest) {
    EXPECT_NE(FindResourceW(module_, MAKEINTRESOURCEW(128), RT_GROUP_ICON), nullptr);
    std::wstring productName;
    ASSERT_TRUE(ReadProductName(path_, productName));
    EXPECT_FALSE(productName.empty());
    HRSRC manifest = FindResourceW(module_, MAKEINTRESOURCEW(1), RT_MANIFEST);
    ASSERT_NE(manifest, nullptr);
    std::string text(static_cast<const char*>(LockResource(LoadResource(module_, manifest))),
                     SizeofResource(module_, manifest));
    for (const char* part : {"asInvoker", "Microsoft.Windows.Common-Controls", "6.0.0.0", "dpiAware"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
}
