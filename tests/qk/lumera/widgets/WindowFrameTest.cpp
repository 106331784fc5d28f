#include "qk/lumera/widgets/WindowFrame.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/lumera/Captured.hpp"
#include "support/lumera/FrameDriver.hpp"

namespace qk::lumera {
namespace {

using test::capturedStdout;
using test::errorMessage;

TEST(WindowFrame, AFrameMustHaveAHandleButMayLeaveItsStatesUnlinked) {
    test::FrameDriver d;
    d.useConfig("widget WindowFrame { new Dummy grip; handle = sub(grip); } new WindowFrame f;");
    capturedStdout([&] { d.frame(); });
    auto& f = dynamic_cast<WindowFrame&>(*d.gui.root()->get("f").widget());
    EXPECT_EQ(&f.handle(), f.attached().front().get());
    EXPECT_EQ(f.getSub("handle"), nullptr);
    for (const char* p : {"f.minimizeClicked", "f.maximizeClicked", "f.closeClicked"})
        EXPECT_FALSE(d.gui.getProperty<bool>(p)) << p;
    EXPECT_EQ(errorMessage([&] { d.gui.getProperty<std::string>("f.text"); }),
              "Property 'text' of a qk.lumera.WindowFrame is not linked to anything");

    d.useConfig("widget WindowFrame { new Dummy grip; } new WindowFrame f;");
    std::string message;
    capturedStdout([&] { message = errorMessage([&] { d.begin(); }); });
    EXPECT_EQ(message,
              "Custom widget 'WindowFrame' has no part 'handle': its definition must expose one "
              "with handle = sub(<inner widget>);");
}

}  // namespace
}  // namespace qk::lumera
