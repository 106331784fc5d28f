/*
 * Checks that a tree view behaves as a plain widget: it takes a size and a style from the
 * configuration, is placed by its parent and draws a single shape. The first test runs a full
 * frame and reads the renderer's log; the second creates widgets by type name, with no
 * configuration or frame.
 */
#include "qk/lumera/widgets/TreeView.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "qk/lumera/WidgetFactory.hpp"
#include "support/lumera/Captured.hpp"
#include "support/lumera/FrameDriver.hpp"

namespace qk::lumera {
namespace {

using test::Op;

TEST(TreeViews, APlacedTreeViewIsLaidOutAndDrawsOnlyItsShape) {
    test::FrameDriver d;
    d.useConfig(
        "new HBox box { new Dummy { size = 10 5; }"
        "  new TreeView tree { nosuch = 1; size = 30 20; style.normal = { color = red; } } }");
    std::string err;
    // Standard output is dropped, while standard error is kept for the report about the unknown
    // property.
    test::capturedStdout([&] { err = test::capturedStderr([&] { d.frame(); }); });
    EXPECT_THAT(err, ::testing::HasSubstr("no prop 'nosuch'")) << "reported and skipped";

    auto& tree = dynamic_cast<TreeView&>(*d.gui.root()->get("box.tree").widget());
    EXPECT_EQ(tree.size(), vec2(30, 20));
    // The Dummy before it in the row is 10 wide, which puts the tree at x = 10.
    EXPECT_EQ(tree.globalOffset(), vec2(10, 0));
    EXPECT_EQ(tree.style().color.get(), vec4(1, 0, 0, 1));
    std::vector<Op> drawing;
    for (const test::Call& c : d.renderer.calls)
        if (c.widget == &tree && c.op != Op::PopClipRect) drawing.push_back(c.op);
    EXPECT_EQ(drawing, (std::vector<Op>{Op::HandleWidget, Op::ResetDrawState, Op::Shape}));
    EXPECT_EQ(d.renderer.callsOf(Op::Shape).back().p, vec2(30, 20));
}

TEST(TreeViews, EachCreatedByNameIsAnEmptyWidgetOfItsOwn) {
    const std::shared_ptr<Widget> a = createWidgetOfType("TreeView");
    const std::shared_ptr<Widget> b = createWidgetOfType("TreeView");
    ASSERT_NE(a, b);
    EXPECT_EQ(a->widgetTypeName(), "TreeView");
    // The callbacks answer 1, so a result of 0 means that neither was called.
    EXPECT_EQ(a->iterProperties([](const Property&) { return 1; }), 0) << "no properties";
    EXPECT_EQ(a->iterChildren([](IWidget&) { return 1; }), 0) << "no children";
}

}  // namespace
}  // namespace qk::lumera
