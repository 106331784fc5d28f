#pragma once
// The engine's tuning constants. Every solver, shape and query uses these names rather than
// literals, so a tolerance is changed in one place.
#include <cstdint>

namespace varnel {

// ---- Numeric constants -------------------------------------------------------------------

inline constexpr float floatEpsilon = 1.1920929e-7f;  // 2^-23, FLT_EPSILON
inline constexpr float floatMax = 3.4028235e38f;      // largest finite float, FLT_MAX
// Pi in extended precision; mass and kernel formulas multiply by it before rounding to float.
inline constexpr long double pi = 3.141592653589793238462643383279502884L;
inline constexpr float piF = static_cast<float>(pi);
inline constexpr float degreesToRadians = static_cast<float>(pi / 180.0L);

// ---- Slops shared by shapes, narrow phase and solvers --------------------------------------

inline constexpr float linearSlop = 0.005f;
inline constexpr float angularSlop = static_cast<float>(2.0L * pi / 180.0L);  // 2 degrees
// Shapes keep their cores this far inside their outline for continuous collision.
inline constexpr float toiSlop = 0.04f;

// ---- Solver tuning -------------------------------------------------------------------------

inline constexpr float maxLinearCorrection = 0.2f;  // per position pass
inline constexpr float maxAngularCorrection = static_cast<float>(8.0L * pi / 180.0L);
// Position correction (Baumgarte) factors: the discrete step, and contacts in a TOI sub-step.
inline constexpr float baumgarte = 0.2f;
inline constexpr float toiBaumgarte = 0.75f;
// Joints get no correction factor inside a TOI sub-step.
inline constexpr float toiJointBaumgarte = 0.0f;
// Closing speeds below this bounce with no restitution.
inline constexpr float velocityThreshold = 1.0f;
// The contact position pass is done when no point is deeper than this (1.5 linear slops).
inline constexpr float contactPositionTolerance = 1.5f * linearSlop;

inline constexpr float maxLinearVelocity = 200.0f;
inline constexpr float maxLinearVelocitySquared = maxLinearVelocity * maxLinearVelocity;
inline constexpr float maxAngularVelocity = 250.0f;
inline constexpr float maxAngularVelocitySquared = maxAngularVelocity * maxAngularVelocity;
// Speeds no stable solve reaches (ten thousand times the largest speeds above): a body the
// constraint solve gave more has diverged, and is held there so that it stays finite.
inline constexpr float runawayLinearVelocity = 1e4f * maxLinearVelocity;
inline constexpr float runawayLinearVelocitySquared = runawayLinearVelocity * runawayLinearVelocity;
inline constexpr float runawayAngularVelocity = 1e4f * maxAngularVelocity;
inline constexpr float runawayAngularVelocitySquared =
    runawayAngularVelocity * runawayAngularVelocity;
// Likewise for one position correction of a joint: ten thousand times the largest ones.
inline constexpr float runawayCorrection = 1e4f * maxLinearCorrection;
inline constexpr float runawayCorrectionSquared = runawayCorrection * runawayCorrection;
inline constexpr float runawayAngularCorrection = 1e4f * maxAngularCorrection;
inline constexpr float runawayAngularCorrectionSquared =
    runawayAngularCorrection * runawayAngularCorrection;

// ---- Sleeping ------------------------------------------------------------------------------

inline constexpr float timeToSleep = 0.5f;
inline constexpr float linearSleepTolerance = 0.01f;
inline constexpr float linearSleepToleranceSquared = 0.0001f;
// 2/180 rad/s (not 2 degrees per second).
inline constexpr float angularSleepTolerance = 2.0f / 180.0f;
inline constexpr float angularSleepToleranceSquared = 0.000123456789f;

// ---- Joints --------------------------------------------------------------------------------

// Limits closer than these count as equal (twice the slops).
inline constexpr float equalAngleLimitTolerance = 2.0f * angularSlop;
inline constexpr float equalTranslationLimitTolerance = 2.0f * linearSlop;
// The revolute pin may stretch this far (squared: ten linear slops, squared) before the
// position pass reports an error.
inline constexpr float revolutePinStretchSquared = 0.0025f;
// Spring frequency in Hz to angular frequency.
inline constexpr float springFrequencyFactor = static_cast<float>(2.0L * pi);
// The shortest rope a pulley keeps on either side.
inline constexpr float minPulleyLength = 2.0f;

// ---- Narrow phase --------------------------------------------------------------------------

// Polygon reference-face choice: the second polygon takes over only when clearly shallower.
inline constexpr float relativeTolerance = 0.98f;
inline constexpr float absoluteTolerance = 0.001f;
// A later edge replaces a polygon's oriented box only when its area is below this share.
inline constexpr float obbAreaShare = 0.95f;
// Guards of the edge routines and the distance search (100 FLT_EPSILON).
inline constexpr float edgeSlop = 100.0f * floatEpsilon;
inline constexpr float distanceDuplicateTolerance = 100.0f * floatEpsilon;
inline constexpr float distanceDegenerateTolerance = 100.0f * floatEpsilon;
inline constexpr float distanceSquaredEpsilon = floatEpsilon * floatEpsilon;
// The distance search ends when it gains less than this share of the squared distance.
inline constexpr float distanceProgressTolerance = 0.01f;

// ---- Time of impact ------------------------------------------------------------------------

inline constexpr float toiTargetFarDistance = 2.0f * toiSlop;  // 0.08
inline constexpr float toiTargetFar = 1.5f * toiSlop;          // 0.06
inline constexpr float toiTargetMargin = 0.5f * toiSlop;       // 0.02
inline constexpr float toiTargetTolerance = 0.05f * toiSlop;   // 0.002
inline constexpr float toiAdvanceFactor = 1.0f + 100.0f * floatEpsilon;
inline constexpr std::int32_t toiMaxIterations = 20;
// The continuous pass ignores impacts at or after this fraction of the step (1 - 100 eps).
inline constexpr float toiMaxFraction = 1.0f - 100.0f * floatEpsilon;
inline constexpr float toiMinFraction = floatEpsilon;
// Contacts and joints of the island of one time-of-impact event.
inline constexpr std::int32_t toiIslandCapacity = 32;

// ---- Fluid ---------------------------------------------------------------------------------

inline constexpr float sphSmoothingLength = 0.234375f;
inline constexpr float sphViscosity = 0.002f;
inline constexpr float verletDamping = 0.01f;
// A fluid particle hands this share of its force to a rigid body, and this lever factor.
inline constexpr float particleForceShare = 0.5f;
inline constexpr float particleTorqueFactor = 0.05f;

// ---- Broad phase and pair manager ----------------------------------------------------------

inline constexpr std::int32_t nullProxy = 0x7FFFFFFF;
inline constexpr std::int32_t nullPair = 0x7FFFFFFF;
inline constexpr std::int32_t invalidOverlapCount = 0x7FFFFFFF;
inline constexpr std::int32_t maxProxies = 1024;
inline constexpr std::int32_t maxBounds = 2 * maxProxies;  // per axis
inline constexpr std::int32_t maxPairs = 8192;
inline constexpr std::int32_t pairTableCapacity = 8192;
inline constexpr std::uint32_t pairTableMask = 0x1FFF;
// Coordinates are quantized to 31 bits over the world box.
inline constexpr double quantizationSpan = 2147483648.0;

}  // namespace varnel
