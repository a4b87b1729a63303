/*
 * Checks the skin package and the icon embedded as module resources, then builds each installer
 * window from that package in a headless session. The zip's central directory is walked by hand
 * from the raw resource bytes, so its file list and compression methods are checked without using
 * the toolkit's own zip reader. SkinPackage then opens the same resource 102 to read each window
 * description, parse it, and collect every image it names through a recursive walk of the control
 * tree. SkinWindow points WindowImplBase at resource 102, and the parameterized SkinWindowTest
 * creates each window under a ScopedSystemRoot and then runs that window's own check.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "platform/Resources.h"
#include "support/TestRoot.h"
#include "toolkit/WindowImplBase.h"
#include "toolkit/headless/HeadlessSession.h"

namespace {

using toolkit::UiRect;

// Returns an empty string when the resource is not found, and callers assert it is non-empty;
// otherwise it copies exactly the resource's size in bytes from the locked data.
std::string ResourceBytes(const wchar_t* type, int id) {
    platform::ResourceHandle res = platform::FindModuleResource(type, id);
    if (res == nullptr) return {};
    const void* data = platform::LockModuleResource(platform::LoadModuleResource(res));
    return std::string(static_cast<const char*>(data), platform::SizeofModuleResource(res));
}

// Reads a little-endian unsigned value of 1 to 4 bytes by shifting in the highest byte first.
// Example: bytes 0x34,0x12 with bytes=2 give 0x12 after i=1, then 0x1234 after i=0. There is no
// bounds check, so the caller must keep at+bytes within the string.
uint32_t Le(const std::string& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + i]);
    return v;
}

// method is the zip compression method number, where 8 is deflate in the zip format.
struct ZipEntry {
    std::string name;
    uint32_t method;
};

// The central directory of a zip, read by hand so the test does not trust the reader.
std::vector<ZipEntry> CentralDirectory(const std::string& zip) {
    std::vector<ZipEntry> entries;
    // rfind searches from the end, so the last end-of-central-directory signature is used; if
    // there is none, the list comes back empty.
    size_t eocd = zip.rfind(std::string("PK\x05\x06", 4));
    if (eocd == std::string::npos) return entries;
    // Within that record, offset 10 holds the total entry count (2 bytes) and offset 16 holds the
    // central directory's start offset (4 bytes).
    size_t count = Le(zip, eocd + 10, 2);
    size_t pos = Le(zip, eocd + 16, 4);
    // Each central header has a fixed 46-byte part, so the loop stops once count entries are read
    // or once the next fixed part would run past the data.
    for (size_t i = 0; i < count && pos + 46 <= zip.size(); ++i) {
        // A wrong signature ends the walk early, and the short list then fails the size comparison
        // in the test.
        if (zip.compare(pos, 4, std::string("PK\x01\x02", 4)) != 0) break;
        // The name, extra and comment lengths sit at offsets 28, 30 and 32 of the header, the
        // method at offset 10, and the name itself starts right after the 46 fixed bytes.
        size_t nameLen = Le(zip, pos + 28, 2), extra = Le(zip, pos + 30, 2), comment = Le(zip, pos + 32, 2);
        entries.push_back(ZipEntry{zip.substr(pos + 46, nameLen), Le(zip, pos + 10, 2)});
        // The next header follows the variable parts. Example: "min.png" with no extra field or
        // comment advances pos by 46+7 = 53.
        pos += 46 + nameLen + extra + comment;
    }
    return entries;
}

// Holds 34 distinct names, which the test compares as a set against the names in the zip.
const std::set<std::string> kPackageFiles = {
    "CheckWnd.xml", "InstallWnd.xml", "StartUpdateWnd.xml", "ProcessWnd.xml", "CompleteWnd.xml",
    "MainWnd.xml", "background.png", "background2.png", "playPhoto.gif", "environment.gif",
    "Complete.png", "shadow.png", "close_n.png", "close_o.png", "btn_normal.png", "btn_hot.png",
    "btn_dis.png", "btn_path_normal.png", "btn_path_hot.png", "expand.png", "reduce.png",
    "checked.png", "unchecked.png", "progress.png", "backgroundlogo.png", "bg_down.jpg",
    "custom.png", "init.gif", "mainbutton_d.png", "mainbutton_n.png", "mainbutton_o.png",
    "min.png", "min_o.png", "undouser.png"};

TEST(SkinPackageTest, HoldsTheThirtyFourFilesInItsRootAllDeflated) {
    std::string zip = ResourceBytes(L"ZIPRES", 102);
    ASSERT_FALSE(zip.empty());
    std::vector<ZipEntry> entries = CentralDirectory(zip);
    std::set<std::string> names;
    for (const ZipEntry& e : entries) {
        names.insert(e.name);
        EXPECT_EQ(e.method, 8u) << e.name << " is not deflated";
        EXPECT_EQ(e.name.find('/'), std::string::npos) << e.name << " is not in the root";
    }
    // Duplicate entries would collapse in the names set, so the entry count is also compared with
    // the set's size.
    EXPECT_EQ(entries.size(), kPackageFiles.size());
    EXPECT_EQ(names, kPackageFiles);
}

TEST(SkinPackageTest, DescriptionsStartAsWrittenAndAllParse) {
    toolkit::SkinPackage skin;
    ASSERT_TRUE(skin.OpenZipResource(102));
    const std::pair<const char*, const char*> heads[] = {
        {"CheckWnd.xml", "<!-- 环境检测窗口 -->"}, {"InstallWnd.xml", "<!-- 安装窗口 -->"},
        {"StartUpdateWnd.xml", "<!-- 启动、升级窗口 -->"}, {"ProcessWnd.xml", "<!-- 安装、卸载、修复进度条窗口 -->"},
        {"CompleteWnd.xml", "<!-- 环境检测窗口 -->"}, {"MainWnd.xml", "<?xml version=\"1.0\""}};
    // Each description must start exactly with its listed prefix and parse; every one must declare
    // a 600x422 size, 4x4 round corners, and at least one font, all with the same face name.
    for (const auto& [file, head] : heads) {
        std::string xml;
        // The char name is widened byte by byte, which only holds because these file names are
        // ASCII.
        ASSERT_TRUE(skin.ReadFile(std::wstring(file, file + std::strlen(file)), &xml)) << file;
        // rfind with position 0 can only match at the start, so this is a prefix test.
        EXPECT_EQ(xml.rfind(head, 0), 0u) << file;
        toolkit::WindowDescription d;
        std::wstring error;
        EXPECT_TRUE(toolkit::ParseWindowDescription(xml, nullptr, &d, &error)) << file;
        EXPECT_EQ(d.size, (toolkit::UiSize{600, 422})) << file;
        EXPECT_EQ(d.roundCorner, (toolkit::UiSize{4, 4})) << file;
        ASSERT_FALSE(d.fonts.empty()) << file;
        for (const auto& f : d.fonts) EXPECT_EQ(f.name, L"微软雅黑") << file;
    }
}

// Every image a description names is in the package and readable, except the progress
// bar's background, which the package leaves out on purpose.
void CollectImages(toolkit::CControlUI* c, std::set<std::wstring>* files) {
    // Attributes left empty are skipped; ParseImageRef keeps only the file part of an image
    // reference.
    for (const wchar_t* attr : {L"bkimage", L"normalimage", L"hotimage", L"pushedimage", L"disabledimage",
                                L"selectedimage", L"foreimage"}) {
        std::wstring v = c->GetAttribute(attr);
        if (!v.empty()) files->insert(toolkit::ParseImageRef(v).file);
    }
    // Only CVerticalLayoutUI (and its subclasses, through dynamic_cast) is descended into, so
    // children of other control kinds are not collected.
    if (auto* layout = dynamic_cast<toolkit::CVerticalLayoutUI*>(c)) {
        for (size_t i = 0; i < layout->GetCount(); ++i) CollectImages(layout->GetItemAt(i), files);
    }
}

TEST(SkinPackageTest, EveryNamedImageExistsButTheProgressBackground) {
    toolkit::SkinPackage skin;
    ASSERT_TRUE(skin.OpenZipResource(102));
    std::set<std::wstring> files;
    for (const wchar_t* name : {L"CheckWnd.xml", L"InstallWnd.xml", L"StartUpdateWnd.xml", L"ProcessWnd.xml",
                                L"CompleteWnd.xml", L"MainWnd.xml"}) {
        std::string xml;
        ASSERT_TRUE(skin.ReadFile(name, &xml));
        toolkit::WindowDescription d;
        ASSERT_TRUE(toolkit::ParseWindowDescription(xml, nullptr, &d, nullptr));
        // The window's shadow image counts as a named image alongside the control images.
        if (!d.shadowImage.empty()) files.insert(d.shadowImage);
        CollectImages(d.root.get(), &files);
    }
    // progress_bk.png must be named by some description yet absent from the package; it is then
    // removed from the set so the loop below only checks images that should exist.
    EXPECT_TRUE(files.count(L"progress_bk.png"));
    files.erase(L"progress_bk.png");
    std::string missing;
    EXPECT_FALSE(skin.ReadFile(L"progress_bk.png", &missing));
    for (const std::wstring& f : files) {
        std::string bytes;
        toolkit::ImageInfo info;
        // An image passes only if it can be read and its bytes parse as an image.
        EXPECT_TRUE(skin.ReadFile(f, &bytes) && toolkit::ReadImageInfo(bytes, &info))
            << std::string(f.begin(), f.end());
    }
    for (const wchar_t* gif : {L"playPhoto.gif", L"environment.gif", L"init.gif"}) {
        std::string bytes;
        toolkit::ImageInfo info;
        ASSERT_TRUE(skin.ReadFile(gif, &bytes) && toolkit::ReadImageInfo(bytes, &info));
        // Each of the three GIFs must hold more than one frame.
        EXPECT_GT(info.frames, 1) << "animated";
    }
}

TEST(SkinPackageTest, IconHoldsThreeSizes) {
    std::string ico = ResourceBytes(L"ICON", 101);
    // The minimum is the 6-byte ICO header plus three 16-byte directory entries, 54 bytes in all.
    ASSERT_GE(ico.size(), 6u + 3 * 16);
    // In the header, reserved is 0, the type is 1 (icon) and the count is exactly 3.
    EXPECT_EQ(Le(ico, 0, 2), 0u);
    EXPECT_EQ(Le(ico, 2, 2), 1u);
    ASSERT_EQ(Le(ico, 4, 2), 3u);
    std::set<uint32_t> sizes;
    for (int i = 0; i < 3; ++i) {
        // The first byte of each entry is the image width, and the data length and offset sit at
        // +8 and +12.
        sizes.insert(Le(ico, 6 + 16 * i, 1));
        uint32_t length = Le(ico, 6 + 16 * i + 8, 4), offset = Le(ico, 6 + 16 * i + 12, 4);
        // Each image's data must lie within the file.
        EXPECT_LE(offset + length, ico.size());
    }
    EXPECT_EQ(sizes, (std::set<uint32_t>{16, 32, 48}));
}

// A window of the real skin, as the installer's windows declare it.
class SkinWindow : public toolkit::WindowImplBase {
public:
    SkinWindow(std::wstring className, std::wstring file) : className_(std::move(className)), file_(std::move(file)) {}
    std::wstring WindowClassName() const override { return className_; }
    std::wstring SkinFolder() const override { return L""; }
    std::wstring SkinFile() const override { return file_; }
    // With the ZipResource source, the skin file is looked up inside resource 102 rather than in a
    // folder, so SkinFolder stays empty.
    toolkit::SkinSourceKind SkinSource() const override { return toolkit::SkinSourceKind::ZipResource; }
    int SkinResourceNumber() const override { return 102; }
    // The test checks ready right after Create returns, so Create must already have called this
    // hook.
    void OnControlsReady() override { ready = true; }
    bool ready = false;

private:
    std::wstring className_, file_;
};

// name becomes the suffix of the test's name; check runs after the size and icon checks that every
// window shares.
struct WindowCase {
    const char* name;
    const wchar_t* className;
    const wchar_t* file;
    std::function<void(SkinWindow&)> check;
};

class SkinWindowTest : public testing::TestWithParam<WindowCase> {
protected:
    // root is declared first, so it is built before the session and outlives it.
    testing_support::ScopedSystemRoot root;
    toolkit::HeadlessSession session;
};

TEST_P(SkinWindowTest, BuildsFromTheEmbeddedPackage) {
    SkinWindow w(GetParam().className, GetParam().file);
    // Create must return a nonzero handle; the window then has to measure the description's
    // 600x422.
    ASSERT_NE(w.Create(0, L"Orvane云电脑安装程序", 0x10CE0000, 0x100), 0u);
    EXPECT_TRUE(w.ready);
    UiRect r = w.GetWindowRect();
    EXPECT_EQ(r.Width(), 600);
    EXPECT_EQ(r.Height(), 422);
    w.SetIcon(101);
    // The headless backend keeps a record per window class, and SetIcon must store resource 101
    // there with non-empty icon bytes.
    auto rec = session.backend.FindWindow(GetParam().className);
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->iconResource, 101);
    EXPECT_GT(rec->iconBytes, 0u);
    GetParam().check(w);
}

// Returns the i-th direct child of the root, in the order the description declares them.
toolkit::CControlUI* Child(SkinWindow& w, size_t i) { return w.GetRoot()->GetItemAt(i); }

INSTANTIATE_TEST_SUITE_P(
    Windows, SkinWindowTest,
    testing::Values(
        WindowCase{"Check", L"CheckWndUI", L"CheckWnd.xml",
                   [](SkinWindow& w) {
                       auto* gif = dynamic_cast<toolkit::CGifAnimUI*>(Child(w, 0));
                       ASSERT_NE(gif, nullptr);
                       EXPECT_TRUE(gif->IsPlaying());
                       EXPECT_EQ(gif->GetPos().left, 290);
                       EXPECT_EQ(gif->GetPos().top, 267);
                       // The GIF control is autosized, so its width equals its image width, and
                       // that width must be greater than zero.
                       EXPECT_EQ(gif->GetPos().Width(), gif->GetImageSize().cx) << "autosize";
                       EXPECT_GT(gif->GetImageSize().cx, 0);
                       EXPECT_EQ(Child(w, 1)->GetText(), L"安装环境检测中");
                       // A point near the bottom still hits the caption, so the whole window
                       // drags.
                       EXPECT_EQ(w.HitTest(300, 400), toolkit::kHitCaption) << "drags anywhere";
                       EXPECT_EQ(w.GetDescription().showShadow, false);
                   }},
        WindowCase{"Install", L"InstallWndUI", L"InstallWnd.xml",
                   [](SkinWindow& w) {
                       for (const wchar_t* n : {L"closebtn", L"install", L"expand", L"path_edit", L"path_btn",
                                                L"reduce", L"option", L"protocol"})
                           EXPECT_NE(w.ControlByName(n), nullptr);
                       EXPECT_FALSE(w.ControlByName(L"install")->IsEnabled());
                       EXPECT_EQ(w.ControlByName(L"install")->GetText(), L"快速安装");
                       EXPECT_EQ(w.ControlByName(L"option")->GetPos(), (UiRect{26, 393, 42, 409}));
                       EXPECT_EQ(w.ControlByName(L"protocol")->GetPos(), (UiRect{48, 390, 148, 410}));
                       EXPECT_EQ(w.ControlByName(L"expand")->GetBkImage().dest, (UiRect{73, 8, 81, 14}));
                       EXPECT_EQ(w.ControlByName(L"protocol")->GetTextColor(), 0xFFFFFFFFu);
                       EXPECT_EQ(w.HitTest(300, 200), toolkit::kHitCaption);
                       EXPECT_EQ(w.HitTest(300, 311), toolkit::kHitCaption);
                       // y=311 still drags while y=330 does not, which matches the message's
                       // 312-pixel caption band.
                       EXPECT_EQ(w.HitTest(100, 330), toolkit::kHitClient) << "only the upper 312 pixels drag";
                       EXPECT_EQ(w.HitTest(583, 16), toolkit::kHitClient) << "close button";
                       EXPECT_TRUE(w.GetDescription().showShadow);
                   }},
        WindowCase{"StartUpdate", L"StartUpdateWndUI", L"StartUpdateWnd.xml",
                   [](SkinWindow& w) {
                       EXPECT_EQ(w.ControlByName(L"text")->GetPos(), (UiRect{0, 270, 600, 300}));
                       EXPECT_EQ(w.ControlByName(L"button")->GetPos(), (UiRect{200, 310, 400, 360}));
                       EXPECT_EQ(w.ControlByName(L"button")->GetText(), L"");
                       EXPECT_NE(w.ControlByName(L"closebtn"), nullptr);
                       EXPECT_EQ(w.HitTest(300, 100), toolkit::kHitCaption);
                       EXPECT_EQ(w.HitTest(300, 330), toolkit::kHitClient);
                   }},
        WindowCase{"Process", L"ProcessWndUI", L"ProcessWnd.xml",
                   [](SkinWindow& w) {
                       EXPECT_EQ(w.ControlByName(L"num")->GetText(), L"0%");
                       EXPECT_EQ(w.ControlByName(L"note")->GetText(), L"");
                       auto* bar = w.FindControl<toolkit::CProgressUI>(L"process");
                       ASSERT_NE(bar, nullptr);
                       EXPECT_EQ(bar->GetValue(), 0);
                       EXPECT_EQ(bar->GetMinValue(), 0);
                       EXPECT_EQ(bar->GetMaxValue(), 100);
                       // The bar spans y 312 to 317 across the full width, and a point just below
                       // it at y=320 is client area.
                       EXPECT_EQ(bar->GetPos(), (UiRect{0, 312, 600, 317}));
                       EXPECT_EQ(w.HitTest(300, 320), toolkit::kHitClient);
                       EXPECT_EQ(w.HitTest(300, 100), toolkit::kHitCaption);
                   }},
        WindowCase{"Complete", L"CompleteWndUI", L"CompleteWnd.xml",
                   [](SkinWindow& w) {
                       EXPECT_EQ(w.ControlByName(L"start")->GetText(), L"立即体验");
                       EXPECT_EQ(w.ControlByName(L"start")->GetFont(), 1);
                       // The start button uses font id 1, which the description defines with size
                       // 20.
                       EXPECT_EQ(w.GetDescription().FontById(1)->size, 20);
                       EXPECT_EQ(w.ControlByName(L"note")->GetPos(), (UiRect{205, 275, 400, 300}));
                       EXPECT_NE(w.ControlByName(L"closebtn"), nullptr);
                   }}),
    [](const testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

}  // namespace
