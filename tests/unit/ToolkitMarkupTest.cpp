/*
 * Tests parsing of an XML window description into a WindowDescription: the window fields, the font
 * table, and a control tree whose root is the layout inside Window, plus the vertical layout that
 * SetPos performs. Parse expects success and returns the description. A ControlFactory may supply
 * controls for element names the toolkit does not know. The layout tests call SetPos on the root
 * to place the tree, then read the positions of controls found by name. Invalid inputs must fail
 * with an error text and leave no root.
 */
#include <gtest/gtest.h>

#include "toolkit/Controls.h"
#include "toolkit/Markup.h"

namespace {

using toolkit::UiRect;

// The comment before the XML declaration must be accepted. Floating buttons carry pos, and the
// spacer and label flow by height.
const char kPrompt[] = R"(<!-- 启动、升级窗口 -->
<?xml version="1.0" encoding="utf-8" standalone="yes" ?>
<Window size="600,422" caption="0,0,0,422" roundcorner="4,4" showshadow="true" shadowimage="shadow.png">
  <Font name="微软雅黑" size="18" id="0" default="true" />
  <Font name="微软雅黑" size="14" id="1" />
  <VerticalLayout bkcolor="0xFFFFFFFF" bkimage="file='background.png' dest='0,0,600,422'">
    <Control height="270" />
    <Label name="text" align="center" textcolor="#FFFFFF" width="600" height="30" />
    <Button name="closebtn" float="true" pos="577,10,590,23" tooltip="关闭" />
    <Button name="button" textcolor="0xFFFFFFFF" float="true" pos="200,310,400,360" />
  </VerticalLayout>
</Window>
)";

toolkit::WindowDescription Parse(const std::string& xml, const toolkit::ControlFactory& custom = nullptr) {
    toolkit::WindowDescription d;
    std::wstring error;
    // The error is copied into a char one wide character at a time, which is enough to show ASCII
    // messages in the failure output.
    EXPECT_TRUE(toolkit::ParseWindowDescription(xml, custom, &d, &error)) << std::string(error.begin(), error.end());
    return d;
}

TEST(MarkupTest, CommentBeforeDeclarationAndWindowFields) {
    toolkit::WindowDescription d = Parse(kPrompt);
    ASSERT_TRUE(d.root);
    EXPECT_EQ(d.size, (toolkit::UiSize{600, 422}));
    EXPECT_EQ(d.caption, (UiRect{0, 0, 0, 422}));
    EXPECT_EQ(d.roundCorner, (toolkit::UiSize{4, 4}));
    EXPECT_TRUE(d.showShadow);
    EXPECT_EQ(d.shadowImage, L"shadow.png");
    ASSERT_EQ(d.fonts.size(), 2u);
    EXPECT_EQ(d.fonts[0].name, L"微软雅黑");
    EXPECT_EQ(d.fonts[1].size, 14);
    // DefaultFont finds the font marked default, and FontById returns null for an id that was
    // never declared.
    ASSERT_NE(d.DefaultFont(), nullptr);
    EXPECT_EQ(d.DefaultFont()->id, 0);
    ASSERT_NE(d.FontById(1), nullptr);
    EXPECT_EQ(d.FontById(1)->size, 14);
    EXPECT_EQ(d.FontById(7), nullptr);
    // The root is the VerticalLayout, so bkcolor and bkimage are read from it, and bkimage goes
    // through the image reference parser.
    EXPECT_EQ(d.root->GetBkColor(), 0xFFFFFFFFu);
    EXPECT_EQ(d.root->GetBkImage().file, L"background.png");
    EXPECT_EQ(d.root->GetBkImage().dest, (UiRect{0, 0, 600, 422}));
}

TEST(MarkupTest, ControlsKeepTheirAttributes) {
    toolkit::WindowDescription d = Parse(kPrompt);
    ASSERT_TRUE(d.root);
    // The four children are the spacer, the label and the two buttons. Font elements belong to the
    // window, not to the tree.
    ASSERT_EQ(d.root->GetCount(), 4u);
    auto* close = dynamic_cast<toolkit::CButtonUI*>(d.root->FindControlByName(L"closebtn"));
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(close->IsFloat());
    EXPECT_EQ(close->GetFloatPos(), (UiRect{577, 10, 590, 23}));
    EXPECT_EQ(close->GetToolTip(), L"关闭");
    auto* label = dynamic_cast<toolkit::CLabelUI*>(d.root->FindControlByName(L"text"));
    ASSERT_NE(label, nullptr);
    // textcolor "#FFFFFF" gets alpha FF. GetAttribute returns the raw attribute text, and an empty
    // string for a missing attribute.
    EXPECT_EQ(label->GetTextColor(), 0xFFFFFFFFu);
    EXPECT_EQ(label->GetAlign(), L"center");
    EXPECT_EQ(label->GetAttribute(L"width"), L"600");
    EXPECT_EQ(label->GetAttribute(L"missing"), L"");
}

TEST(MarkupTest, FlowAndFloatLayout) {
    toolkit::WindowDescription d = Parse(kPrompt);
    ASSERT_TRUE(d.root);
    d.root->SetPos(UiRect{0, 0, 600, 422});
    // Flow controls stack from the top in order and take the full width. Floating controls take no
    // space and sit at their pos, so the label lies directly below the spacer, at 270 to 300.
    EXPECT_EQ(d.root->GetItemAt(0)->GetPos(), (UiRect{0, 0, 600, 270})) << "spacer at the top of the flow";
    EXPECT_EQ(d.root->FindControlByName(L"text")->GetPos(), (UiRect{0, 270, 600, 300}));
    EXPECT_EQ(d.root->FindControlByName(L"button")->GetPos(), (UiRect{200, 310, 400, 360}));
}

TEST(MarkupTest, FlowSharesTheRestAndSkipsHiddenControls) {
    toolkit::WindowDescription d = Parse(R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="400,300"><VerticalLayout>
  <Control name="a" height="50" />
  <Control name="gone" height="40" visible="false" />
  <Label name="b" />
  <Control name="c" height="20" width="100" />
  <Label name="d" />
  <VerticalLayout name="inner" height="60"><Control name="e" height="10" /><Label name="f" /></VerticalLayout>
</VerticalLayout></Window>)");
    ASSERT_TRUE(d.root);
    d.root->SetPos(UiRect{0, 0, 400, 300});
    auto pos = [&](const wchar_t* n) { return d.root->FindControlByName(n)->GetPos(); };
    // 300 - 50 - 20 - 60 = 170 shared by the two controls without a height.
    EXPECT_EQ(pos(L"a"), (UiRect{0, 0, 400, 50}));
    // Each of the two controls without a height gets 85, so b spans 50 to 135. c keeps its width
    // of 100 at the left edge, and the hidden control takes nothing.
    EXPECT_EQ(pos(L"b"), (UiRect{0, 50, 400, 135}));
    EXPECT_EQ(pos(L"c"), (UiRect{0, 135, 100, 155}));
    EXPECT_EQ(pos(L"d"), (UiRect{0, 155, 400, 240}));
    EXPECT_EQ(pos(L"inner"), (UiRect{0, 240, 400, 300}));
    // The inner layout places its children within its own 60 rows: e takes 10 and f the remaining
    // 50.
    EXPECT_EQ(pos(L"e"), (UiRect{0, 240, 400, 250}));
    EXPECT_EQ(pos(L"f"), (UiRect{0, 250, 400, 300}));

    // Showing the hidden control takes its height from the shared rest.
    d.root->FindControlByName(L"gone")->SetVisible(true);
    d.root->SetPos(UiRect{0, 0, 400, 300});
    // gone now takes 40, which leaves 130 for b and d, 65 each, so b spans 90 to 155.
    EXPECT_EQ(pos(L"gone"), (UiRect{0, 50, 400, 90}));
    EXPECT_EQ(pos(L"b"), (UiRect{0, 90, 400, 155}));
}

TEST(MarkupTest, SetPosOfAFloatingControlOutlivesTheNextLayout) {
    toolkit::WindowDescription d = Parse(R"(<Window size="600,422"><VerticalLayout>
  <Option name="option" float="true" pos="26,393,42,409" /></VerticalLayout></Window>)");
    ASSERT_TRUE(d.root);
    d.root->SetPos(UiRect{0, 0, 600, 422});
    toolkit::CControlUI* option = d.root->FindControlByName(L"option");
    // A floating control moved by SetPos keeps the new rectangle through the parent's next layout
    // instead of going back to its pos attribute.
    option->SetPos(UiRect{26, 471, 42, 487});
    d.root->SetPos(UiRect{0, 0, 600, 500});
    EXPECT_EQ(option->GetPos(), (UiRect{26, 471, 42, 487}));
}

TEST(MarkupTest, UnknownElementsGoToTheWindowOrAreSkipped) {
    const char xml[] = R"(<Window size="10,10"><VerticalLayout>
  <Fancy name="x"><Label name="inside" /></Fancy>
  <Label name="after" />
</VerticalLayout></Window>)";
    toolkit::WindowDescription plain = Parse(xml);
    ASSERT_TRUE(plain.root);
    // Without a factory the unknown element is skipped together with its children, so only "after"
    // remains under the root.
    EXPECT_EQ(plain.root->GetCount(), 1u);
    EXPECT_EQ(plain.root->FindControlByName(L"inside"), nullptr);
    EXPECT_NE(plain.root->FindControlByName(L"after"), nullptr);

    // The factory supplies a label for Fancy and returns null for every other name, and the
    // built-in controls are still used for those names.
    toolkit::WindowDescription custom = Parse(xml, [](const std::wstring& element) -> std::unique_ptr<toolkit::CControlUI> {
        if (element == L"Fancy") return std::make_unique<toolkit::CLabelUI>();
        return nullptr;
    });
    ASSERT_TRUE(custom.root);
    EXPECT_NE(custom.root->FindControlByName(L"x"), nullptr);
}

struct BadCase {
    const char* name;
    const char* xml;
};

class BadDescriptionTest : public testing::TestWithParam<BadCase> {};

// Every bad case must return false with a non-empty error and no root. NoLayout shows that a
// window with no layout among its children is rejected.
TEST_P(BadDescriptionTest, GivesNoTree) {
    toolkit::WindowDescription d;
    std::wstring error;
    EXPECT_FALSE(toolkit::ParseWindowDescription(GetParam().xml, nullptr, &d, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(d.root);
}

// Each case's name becomes its test name suffix.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadDescriptionTest,
    testing::Values(BadCase{"Unclosed", "<Window size=\"1,1\"><VerticalLayout>"},
                    BadCase{"NotXml", "this is not a window"}, BadCase{"Empty", ""},
                    BadCase{"NoWindow", "<Dialog><VerticalLayout/></Dialog>"},
                    BadCase{"NoLayout", "<Window size=\"1,1\"><Font id=\"0\" /><Label /></Window>"}),
    [](const testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

}  // namespace
