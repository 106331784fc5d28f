// The match drawn into an OpenGL window on a real X server (Xvfb), the ships placed either side
// of the planet: what the picture shows where the camera puts each body.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "qk/core/Startup.hpp"
#include "qk/zof/Modules.hpp"
#include "qk/zof/backend/native/Win32.hpp"
#include "travane/render.hpp"
#include "travane/utilities.hpp"

namespace travane {
namespace {

using namespace varnel;
using Rgb = std::array<int, 3>;

class RenderDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display";
        qk::addPlatformModules(qk::startup());
        addGameModules(qk::startup());
        qk::startup().initAll();
        window.create();
        window.update();
    }

    static std::unique_ptr<Render> matchWithShipsApart(Settings& settings) {
        auto match = std::make_unique<Render>(settings);
        EXPECT_TRUE(match->ship1->body->setTransform(vrVec2(-12.0f, 0.0f), 0.0f));
        EXPECT_TRUE(match->ship2->body->setTransform(vrVec2(12.0f, 0.0f), 0.7853982f));
        return match;
    }

    int width() const { return static_cast<int>(window.width()); }
    int height() const { return static_cast<int>(window.height()); }

    // The match's picture over a black window, as the viewport would have it drawn.
    void drawFrame(Render& match) {
        window.use([&](GL gl) {
            gl.Viewport(0, 0, width(), height());
            gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            match.draw(qk::vec2i(width(), height()), gl);
            gl.Finish();
        });
    }

    // The colour at a pixel of the back buffer, from the bottom left, 8 bits a component.
    Rgb pixel(int x, int y) {
        std::array<GLubyte, 4> rgba{};
        const GL gl = window.getGL();
        gl.ReadBuffer(GL_BACK);
        gl.ReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return {rgba[0], rgba[1], rgba[2]};
    }

    // Where the match's last camera puts a world point, in window pixels from the bottom left.
    Rgb pixelAt(const Render& match, vrVec2 p) {
        const float perUnit = match.zoom / 2.0f;
        const float x = static_cast<float>(width()) / 2.0f + (p.x - match.viewCentre.x) * perUnit;
        const float y = static_cast<float>(height()) / 2.0f + (p.y - match.viewCentre.y) * perUnit;
        return pixel(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
    }

    static void expectNear(const Rgb& actual, const Rgb& expected) {
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], 2) << "component " << i;
    }

    qk::zof::GLWindow window;
    Settings settings = initialSettings;
};

// Half the colour at half alpha over black: a quarter of each component.
Rgb fillOverBlack(float r, float g, float b) {
    const auto byte = [](float c) { return static_cast<int>(std::lround(0.25f * c * 255.0f)); };
    return {byte(r), byte(g), byte(b)};
}

TEST_F(RenderDisplayTest, ThePlanetAndTheShipsShowTheirFillsWhereTheCameraPutsThem) {
    std::unique_ptr<Render> match = matchWithShipsApart(settings);
    drawFrame(*match);
    ASSERT_NEAR(match->zoom, 1000.0f / 24.0f, 1e-4f);
    ASSERT_EQ(match->viewCentre, vrVec2(0.0f, 0.0f));

    // Half a radius below the planet's centre, clear of its axis line, which runs right.
    expectNear(pixelAt(*match, vrVec2(0.0f, -3.5f)), fillOverBlack(0.5f, 0.9f, 0.5f));
    // Each ship's origin lies inside one hull polygon only, well off its outline: grey.
    const Rgb grey = fillOverBlack(0.9f, 0.9f, 0.9f);
    expectNear(pixelAt(*match, match->ship1->body->position()), grey);
    expectNear(pixelAt(*match, match->ship2->body->position()), grey);
    // Between the planet's rim and a ship, and in a corner, the cleared black.
    expectNear(pixelAt(*match, vrVec2(-9.2f, 0.0f)), Rgb{0, 0, 0});
    expectNear(pixel(2, 2), Rgb{0, 0, 0});
}

TEST_F(RenderDisplayTest, UpHeldDrivesThePlayersShipFasterAlongItsHeading) {
    Settings heldSettings = initialSettings;
    std::unique_ptr<Render> held = matchWithShipsApart(heldSettings);
    std::unique_ptr<Render> free = matchWithShipsApart(settings);
    qk::lumera::KeyboardEvent up(qk::KeySym::Up, true, qk::lumera::KeyboardEvent::noCharacter, 0);
    held->onKey(up);
    ASSERT_TRUE(held->thrust);

    // The loop's order: a physics step, then the frame's upkeep, the thrust while the key is
    // held, and the picture.
    for (Render* match : {held.get(), free.get()}) {
        for (int frame = 0; frame < 20; ++frame) {
            match->world->step(1.0f / 60.0f, settings.velocityPasses, settings.positionPasses);
            for (Ship* ship : {match->ship1.get(), match->ship2.get()}) {
                ship->limitVelocity();
                ship->updateState();
            }
            if (match->thrust) match->ship1->thrust();
            drawFrame(*match);
            window.swapBuffers();
        }
        // The camera kept up: the ship shows where it now is.
        drawFrame(*match);
        expectNear(pixelAt(*match, match->ship1->body->position()),
                   fillOverBlack(0.9f, 0.9f, 0.9f));
    }
    const ShipState& a = held->ship1->state;
    const ShipState& b = free->ship1->state;
    const float heldSpeed = dot(a.velocity, a.forward);
    const float freeSpeed = dot(b.velocity, b.forward);
    EXPECT_GT(heldSpeed, freeSpeed + 1.0f);
    EXPECT_GT(held->ship1->body->position().x, free->ship1->body->position().x);
}

}  // namespace
}  // namespace travane
