/*
 * Compares three smoothing kernels with reference numbers worked out in double precision. Each
 * kernel computes its factor once from the support length h, and its value, gradient or laplacian
 * then depends only on the offset passed in. The tests cover offsets inside the support, at the
 * centre and beyond the edge, and the operations a kernel refuses by throwing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "varnel/dynamics/fluid/smoothingKernals/vrSKPoly6.hpp"
#include "varnel/dynamics/fluid/smoothingKernals/vrSKSpiky.hpp"
#include "varnel/dynamics/fluid/smoothingKernals/vrSKViscosity.hpp"
#include "varnel/vrTestSupport.hpp"

namespace varnel {
namespace {

constexpr float h = 0.234375f;
const vrVec2 r(0.1f, 0.05f);  // |r| = 0.1118, inside the support

// Relative closeness for values of very different sizes.
void expectClose(double actual, double expected, const std::string& what) {
    // Allows 2e-5 of the expected size, plus 1e-6 so that an expected value near 0 still has some
    // room. For the poly6 factor of about 734140 that is roughly 14.7 either way.
    EXPECT_NEAR(actual, expected, std::fabs(expected) * 2e-5 + 1e-6) << what;
}

TEST(SmoothingKernel, FactorsAndSupportAreStoredFromH) {
    const vrSKPoly6 poly6(h);
    const vrSKSpiky spiky(h);
    const vrSKViscosity viscosity(h);
    // 315 / (64 pi h^9), 15 / (pi h^6), 15 / (2 pi h^3), worked out by hand in double.
    expectClose(poly6.factor, 734140.4293472082, "poly6");
    expectClose(spiky.factor, 28805.384452274324, "spiky");
    expectClose(viscosity.factor, 185.42894845280804, "viscosity");
    EXPECT_FLOAT_EQ(poly6.smoothingLength, h);
    EXPECT_FLOAT_EQ(poly6.smoothingLength2, h * h);
    EXPECT_FLOAT_EQ(poly6.smoothingLength3, h * h * h);

    // Without an argument the support is 1.
    const vrSKPoly6 unit;
    EXPECT_FLOAT_EQ(unit.smoothingLength, 1.0f);
    // With h = 1 each power of h is 1, so only the constant part of the factor is left.
    expectClose(unit.factor, 315.0 / (64.0 * 3.141592653589793), "unit poly6");
}

TEST(SmoothingKernel, ValuesGradientsAndLaplaciansInsideTheSupport) {
    const vrSKPoly6 poly6(h);
    const vrSKSpiky spiky(h);
    const vrSKViscosity viscosity(h);
    // The value is factor * (h^2 - r^2)^3: 0.05493 - 0.0125 = 0.04243, cubed and multiplied by
    // 734140 gives about 56.085.
    expectClose(poly6.value(r), 56.08524403603351, "poly6 value");
    // The gradient points back towards the centre, hence the minus signs, and y is half of x
    // because r.y is half of r.x.
    expectClose(poly6.gradient(r).x, -793.0672942632681, "poly6 gradient x");
    expectClose(poly6.gradient(r).y, -396.53364713163404, "poly6 gradient y");
    // Spiky uses the distance itself, factor * (h - |r|)^3: 0.23438 - 0.11180 = 0.12257, which
    // gives about 53.04.
    expectClose(spiky.value(r), 53.04485341428771, "spiky value");
    expectClose(spiky.gradient(r).x, -1161.2337311630981, "spiky gradient x");
    expectClose(spiky.gradient(r).y, -580.6168655815491, "spiky gradient y");
    expectClose(viscosity.value(r), 41.06087696861704, "viscosity value");
    expectClose(viscosity.laplacian(r), 10592.16628001024, "viscosity laplacian");
}

TEST(SmoothingKernel, CoincidentPointsUseTheSmallestDistance) {
    // r2 is raised to FLT_EPSILON, so nothing divides by zero.
    const vrSKPoly6 poly6(h);
    const vrSKSpiky spiky(h);
    const vrSKViscosity viscosity(h);
    expectClose(poly6.value(vrVec2{}), 121.68695518593259, "poly6 at the centre");
    // The offset itself is a factor of the gradient, so a zero offset gives exactly zero.
    EXPECT_VEC_NEAR(spiky.gradient(vrVec2{}), vrVec2(0.0f, 0.0f), 0.0f);
    EXPECT_TRUE(std::isfinite(viscosity.value(vrVec2{})));
    EXPECT_TRUE(std::isfinite(viscosity.laplacian(vrVec2{})));
}

TEST(SmoothingKernel, EverythingVanishesBeyondTheSupport) {
    const vrSKPoly6 poly6(h);
    const vrSKSpiky spiky(h);
    const vrSKViscosity viscosity(h);
    const vrSmoothingKernel* kernels[] = {&poly6, &spiky, &viscosity};
    // The first lies just past h = 0.234375. In the third, each coordinate is below h but the
    // length is 0.2404, so a test on the coordinates alone would wrongly let it in.
    const vrVec2 beyond[] = {vrVec2(0.2344f, 0.0f), vrVec2(0.0f, -0.3f), vrVec2(0.17f, 0.17f),
                             vrVec2(5.0f, 5.0f)};
    for (const vrSmoothingKernel* k : kernels) {
        for (const vrVec2 d : beyond) {
            EXPECT_EQ(k->value(d), 0.0f);
        }
    }
    // Gradient and laplacian are asked only of the kernels that provide them, as the others throw.
    for (const vrVec2 d : beyond) {
        EXPECT_VEC_NEAR(poly6.gradient(d), vrVec2(0.0f, 0.0f), 0.0f);
        EXPECT_VEC_NEAR(spiky.gradient(d), vrVec2(0.0f, 0.0f), 0.0f);
        EXPECT_EQ(viscosity.laplacian(d), 0.0f);
    }
    // Exactly at h the support still holds: poly6 is 0 there by its formula.
    EXPECT_NEAR(poly6.value(vrVec2(h, 0.0f)), 0.0f, 1e-3f);
}

TEST(SmoothingKernel, UnusedOperationsRaiseTheirMessages) {
    const vrSKPoly6 poly6(h);
    const vrSKSpiky spiky(h);
    const vrSKViscosity viscosity(h);
    const struct {
        const char* name;
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {"poly6 laplacian", [&] { (void)poly6.laplacian(r); }, "Net yet implemented!"},
        {"spiky laplacian", [&] { (void)spiky.laplacian(r); }, "Not yet implemented!"},
        {"viscosity gradient", [&] { (void)viscosity.gradient(r); }, "Net yet implemented!"},
    };
    for (const auto& c : cases) {
        // The exception must be a vrKernelException and its text must match letter for letter, so
        // changing a message in a kernel means changing this table too.
        EXPECT_EQ(test::messageOf<vrKernelException>(c.call), c.message) << c.name;
    }
}

}  // namespace
}  // namespace varnel
