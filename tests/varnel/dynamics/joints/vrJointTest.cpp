/*
 * Tests what the joint kinds have in common: building them through the world's factory, linking
 * and unlinking them on bodies, the order in which dependent joints are destroyed, and the solver
 * rules they share. definitionOf supplies a minimal valid definition for a kind number, so one
 * loop can run over the seven kinds. Tests of destruction compare the world's list, the bodies'
 * lists and the listener's record, since the three must agree. The solver tests build a fresh
 * world per variant and compare the results, and the last fixture checks how a joint switches
 * contact between its two bodies on or off.
 */
#include "varnel/dynamics/joints/vrJoint.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <typeinfo>

#include "varnel/dynamics/contact/vrContact.hpp"
#include "varnel/dynamics/joints/JointTestWorld.hpp"
#include "varnel/dynamics/joints/vrDistanceJoint.hpp"
#include "varnel/dynamics/joints/vrGearJoint.hpp"
#include "varnel/dynamics/joints/vrLineJoint.hpp"
#include "varnel/dynamics/joints/vrMouseJoint.hpp"
#include "varnel/dynamics/joints/vrPrismaticJoint.hpp"
#include "varnel/dynamics/joints/vrPulleyJoint.hpp"
#include "varnel/dynamics/joints/vrRevoluteJoint.hpp"

namespace varnel {
namespace {

using test::JointTestWorld;
using test::RecordingDestructionListener;

// The boxes are 2 wide with centres 4 apart, so they start with a gap of 2 and make no contact
// that could disturb the joint lists.
class JointFactoryTest : public ::testing::Test, protected JointTestWorld {
protected:
    JointFactoryTest() {
        a = box(vrVec2(0, 0), 1, 1);
        b = box(vrVec2(4, 0), 1, 1);
    }

    vrRevoluteJoint* pin(vrBody* body, vrVec2 at) {
        vrRevoluteJointDef def;
        def.type = revoluteJoint;
        def.body1 = ground();
        def.body2 = body;
        def.localAnchor1 = at;
        // Taking the body's anchor from the same world point means the joint starts already
        // satisfied, wherever the body stands.
        def.localAnchor2 = body->getLocalPoint(at);
        return create<vrRevoluteJoint>(def);
    }

    vrGearJoint* gear(vrJoint* j1, vrJoint* j2) {
        vrGearJointDef def;
        def.joint1 = j1;
        def.joint2 = j2;
        return create<vrGearJoint>(def);
    }

    vrBody* a;
    vrBody* b;
};

// Each definition class filled in just enough to be built between a and b.
std::unique_ptr<vrJointDef> definitionOf(vrJointType kind, vrBody* ground, vrBody* a, vrBody* b,
                                         vrJoint* j1, vrJoint* j2) {
    // The values suit bodies centred at (0, 0) and (4, 0), so the joints start at or close to
    // rest. The arguments j1 and j2 are read for the gear alone and may be null for the other
    // kinds.
    std::unique_ptr<vrJointDef> def;
    switch (kind) {
        case revoluteJoint:
            def = std::make_unique<vrRevoluteJointDef>();
            break;
        case prismaticJoint: {
            auto p = std::make_unique<vrPrismaticJointDef>();
            p->localAxis1 = vrVec2(1, 0);
            p->referenceAngle = 0;
            def = std::move(p);
            break;
        }
        case distanceJoint: {
            auto d = std::make_unique<vrDistanceJointDef>();
            // Equals the distance between the two centres, so the rope is neither stretched nor
            // slack at the start.
            d->length = 4;
            d->frequencyHz = 0;
            d->dampingRatio = 0;
            def = std::move(d);
            break;
        }
        case pulleyJoint: {
            auto p = std::make_unique<vrPulleyJointDef>();
            p->groundAnchor1 = vrVec2(0, 10);
            p->groundAnchor2 = vrVec2(4, 10);
            // Each ground anchor sits 10 above its body's centre, so the lengths match the
            // starting positions and stay below the maximum of 15.
            p->length1 = p->length2 = 10;
            p->maxLength1 = p->maxLength2 = 15;
            p->ratio = 1;
            def = std::move(p);
            break;
        }
        case mouseJoint: {
            auto m = std::make_unique<vrMouseJointDef>();
            m->target = vrVec2(4, 0);
            m->maxForce = 100;
            m->frequencyHz = 5;
            m->dampingRatio = 0.7f;
            def = std::move(m);
            break;
        }
        case gearJoint: {
            auto g = std::make_unique<vrGearJointDef>();
            g->joint1 = j1;
            g->joint2 = j2;
            def = std::move(g);
            break;
        }
        case lineJoint: {
            auto l = std::make_unique<vrLineJointDef>();
            l->localAxis1 = vrVec2(1, 0);
            def = std::move(l);
            break;
        }
        default:
            return nullptr;
    }
    // Set after the switch, so the number given by the caller replaces whatever the definition's
    // constructor put there. The factory then has to agree that number and class belong together.
    def->type = kind;
    // The mouse joint pulls one body towards a point, so its first body is the ground. The gear
    // gets a and b here too, though it works on the bodies of its two joints.
    def->body1 = kind == mouseJoint ? ground : a;
    def->body2 = b;
    return def;
}

TEST_F(JointFactoryTest, EachKindNumberBuildsItsClass) {
    // The gear case needs two finished revolute joints, so these are made before the loop and
    // count towards the total at the end.
    vrRevoluteJoint* r1 = pin(a, vrVec2(0, 0));
    vrRevoluteJoint* r2 = pin(b, vrVec2(4, 0));
    struct Case {
        vrJointType kind;
        const std::type_info& joint;
    };
    const Case cases[] = {
        {revoluteJoint, typeid(vrRevoluteJoint)}, {prismaticJoint, typeid(vrPrismaticJoint)},
        {distanceJoint, typeid(vrDistanceJoint)}, {pulleyJoint, typeid(vrPulleyJoint)},
        {mouseJoint, typeid(vrMouseJoint)},       {gearJoint, typeid(vrGearJoint)},
        {lineJoint, typeid(vrLineJoint)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const auto def = definitionOf(c.kind, ground(), a, b, r1, r2);
        vrJoint* j = world.createJoint(*def);
        ASSERT_NE(j, nullptr);
        // typeid on the dereferenced pointer gives the dynamic class, so a factory that built a
        // neighbouring class under the right number would still be caught here.
        EXPECT_EQ(typeid(*j), c.joint);
        EXPECT_EQ(j->type(), c.kind);
        // New joints go to the front of the world's list.
        EXPECT_EQ(world.jointList(), j);
    }
    // The two pins plus one joint for each of the seven kinds: 2 + 7 = 9. Nothing is destroyed
    // between cases.
    EXPECT_EQ(world.jointCount(), 9);
}

// Every case must throw before the world or a body is touched, so the counts and lists are checked
// after each refusal, not just at the end.
TEST_F(JointFactoryTest, RefusedDefinitionsLeaveNothingBehind) {
    vrDistanceJointDef fresh;  // type still 0
    fresh.body1 = a;
    fresh.body2 = b;
    vrDistanceJointDef eight = fresh;
    eight.type = static_cast<vrJointType>(8);
    // Number and bodies are valid here; the class behind the definition is what does not fit.
    vrDistanceJointDef asLine = fresh;
    asLine.type = lineJoint;
    vrRevoluteJointDef asDistance;
    asDistance.type = distanceJoint;
    asDistance.body1 = a;
    asDistance.body2 = b;
    // This one has no bodies either, yet the message expected is the one about the type. That
    // fixes the order of the checks: class against number first, bodies after it.
    vrGearJointDef gearAsRevolute;
    gearAsRevolute.type = revoluteJoint;
    vrDistanceJointDef noBody2 = fresh;
    noBody2.type = distanceJoint;
    noBody2.body2 = nullptr;
    vrRevoluteJointDef noBodies;
    noBodies.type = revoluteJoint;

    struct Case {
        const char* name;
        // A reference keeps the definition's real class; a copy into a vrJointDef would slice it
        // and lose what the factory checks.
        const vrJointDef& def;
        std::string message;
    };
    const Case cases[] = {
        {"kind 0", fresh, "Unknown joint type."},
        {"kind 8", eight, "Unknown joint type."},
        {"distance definition as a line joint", asLine,
         "Joint definition does not match its type."},
        {"revolute definition as a distance joint", asDistance,
         "Joint definition does not match its type."},
        {"gear definition as a revolute joint", gearAsRevolute,
         "Joint definition does not match its type."},
        {"one body missing", noBody2, "Joint definition needs two bodies."},
        {"both bodies missing", noBodies, "Joint definition needs two bodies."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(test::messageOf<vrJointException>([&] { world.createJoint(c.def); }), c.message);
        EXPECT_EQ(world.jointCount(), 0);
        EXPECT_EQ(world.jointList(), nullptr);
        EXPECT_EQ(a->jointList, nullptr);
        EXPECT_EQ(b->jointList, nullptr);
    }
}

TEST_F(JointFactoryTest, GearRefusesWhatItCannotCouple) {
    vrRevoluteJoint* r = pin(a, vrVec2(0, 0));
    vrDistanceJointDef dd;
    dd.type = distanceJoint;
    dd.body1 = ground();
    dd.body2 = b;
    dd.length = 4;
    dd.frequencyHz = 0;
    dd.dampingRatio = 0;
    vrJoint* distance = world.createJoint(dd);
    vrRevoluteJoint* r2 = pin(b, vrVec2(4, 0));
    // The same pair of revolute joints is accepted here, so the refusals below come from the kind
    // of joint offered. It also serves as the gear that another gear must refuse.
    vrGearJoint* overGear = gear(r, r2);
    ASSERT_NE(overGear, nullptr);
    // Four joints stand at this point: two pins, the distance joint and the gear. A refused gear
    // must leave that number as it was.
    const std::int32_t before = world.jointCount();

    struct Case {
        const char* name;
        vrJoint* j1;
        vrJoint* j2;
    };
    // The unsuitable joint appears on side 1 as well as side 2, because a check of one side alone
    // would let the other through.
    const Case cases[] = {
        {"distance on side 2", r, distance},    {"distance on side 1", distance, r},
        {"a gear on side 1", overGear, r},      {"no joint on side 2", r, nullptr},
        {"no joints at all", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(test::messageOf<vrJointException>([&] { gear(c.j1, c.j2); }),
                  "Gear joint needs a revolute or prismatic joint on each side.");
        EXPECT_EQ(world.jointCount(), before);
    }
}

TEST_F(JointFactoryTest, CreationLinksBothBodiesWithoutWakingThem) {
    // Both bodies sleep beforehand so that a wake-up by creation would show in the checks at the
    // end.
    a->putToSleep();
    b->putToSleep();
    vrDistanceJointDef def;
    def.type = distanceJoint;
    def.body1 = a;
    def.body2 = b;
    def.length = 4;
    def.frequencyHz = 0;
    def.dampingRatio = 0;
    vrJoint* first = world.createJoint(def);
    vrJoint* second = world.createJoint(def);

    // The newest joint comes first, in the world's list and in both bodies' lists.
    EXPECT_EQ(joints(), (std::vector<vrJoint*>{second, first}));
    EXPECT_EQ(first->next, nullptr);
    EXPECT_EQ(first->prev, second);
    // A joint has two nodes: node1 hangs in the list of body1 and node2 in that of body2. The
    // field other names the body at the far end, so from a's list it leads to b.
    ASSERT_EQ(a->jointList, second->node1());
    EXPECT_EQ(a->jointList->other, b);
    EXPECT_EQ(a->jointList->joint, second);
    EXPECT_EQ(a->jointList->next, first->node1());
    ASSERT_EQ(b->jointList, second->node2());
    EXPECT_EQ(b->jointList->other, a);
    EXPECT_EQ(b->jointList->next, first->node2());
    EXPECT_EQ(b->jointList->next->prev, b->jointList);
    EXPECT_TRUE(a->isSleeping());
    EXPECT_TRUE(b->isSleeping());
    EXPECT_TRUE(a->isConnected(b));
}

TEST_F(JointFactoryTest, DestroyingAJointWakesBothBodiesAndUnlinksIt) {
    vrRevoluteJoint* ra = pin(a, vrVec2(0, 0));
    vrRevoluteJoint* rb = pin(b, vrVec2(4, 0));
    a->putToSleep();
    b->putToSleep();
    // The ground sleeps as well, since it is the first body of both pins and must be woken like
    // the box.
    ground()->putToSleep();

    ASSERT_TRUE(world.destroyJoint(ra));
    EXPECT_FALSE(a->isSleeping());
    EXPECT_FALSE(ground()->isSleeping());
    EXPECT_TRUE(b->isSleeping());  // not a body of that joint
    EXPECT_EQ(joints(), (std::vector<vrJoint*>{rb}));
    EXPECT_EQ(a->jointList, nullptr);
    // Both pins were in the ground's list with rb in front, so removing ra takes out the tail and
    // must leave rb's node with no successor.
    EXPECT_EQ(ground()->jointList, rb->node1());
    EXPECT_EQ(ground()->jointList->next, nullptr);
    EXPECT_EQ(world.jointCount(), 1);
    EXPECT_FALSE(world.destroyJoint(ra));  // no longer the world's
}

TEST_F(JointFactoryTest, DestroyingACoupledJointTakesItsGearFirst) {
    RecordingDestructionListener listener;
    world.setDestructionListener(&listener);
    vrRevoluteJoint* ra = pin(a, vrVec2(0, 0));
    vrRevoluteJoint* rb = pin(b, vrVec2(4, 0));
    vrGearJoint* g1 = gear(ra, rb);
    // The same two joints with the sides swapped, so rb is side 2 of g1 and side 1 of g2.
    // Destroying it must find the gears through either side.
    vrGearJoint* g2 = gear(rb, ra);

    ASSERT_TRUE(world.destroyJoint(rb));
    // Two reports, for the gears: rb was destroyed at the caller's request and is not reported.
    // The checks below leave the order of the two open.
    EXPECT_EQ(listener.joints.size(), 2u);
    EXPECT_NE(std::find(listener.joints.begin(), listener.joints.end(), g1), listener.joints.end());
    EXPECT_NE(std::find(listener.joints.begin(), listener.joints.end(), g2), listener.joints.end());
    EXPECT_EQ(joints(), (std::vector<vrJoint*>{ra}));
    // The gears had nodes on a as well, though a is no body of rb. If those stayed behind, the
    // list would lead to destroyed joints.
    EXPECT_EQ(a->jointList, ra->node2());
    EXPECT_EQ(a->jointList->next, nullptr);
    EXPECT_EQ(b->jointList, nullptr);
    step(30);  // nothing reads the freed joints

    // The gear's own destruction, by the caller, is not reported.
    listener.joints.clear();
    vrRevoluteJoint* rb2 = pin(b, vrVec2(4, 0));
    vrGearJoint* g3 = gear(ra, rb2);
    ASSERT_TRUE(world.destroyJoint(g3));
    EXPECT_TRUE(listener.joints.empty());
    // The two joints under the gear survive it: ra and rb2 remain.
    EXPECT_EQ(world.jointCount(), 2);
}

TEST_F(JointFactoryTest, DestroyingABodyUnderAGearReportsEveryJointOnce) {
    RecordingDestructionListener listener;
    world.setDestructionListener(&listener);
    vrRevoluteJoint* ra = pin(a, vrVec2(0, 0));
    vrRevoluteJoint* rb = pin(b, vrVec2(4, 0));
    vrGearJoint* g = gear(ra, rb);

    // Destroying b takes both joints that hang on it, the gear and the pin. Here the caller asked
    // for a body, so the pin is reported too.
    ASSERT_TRUE(world.destroyBody(b));
    // An exact comparison, so order and number both count: the gear goes before the pin it is
    // coupled to, and it is not reported again when its turn in b's own list comes.
    EXPECT_EQ(listener.joints, (std::vector<vrJoint*>{g, rb}));
    EXPECT_EQ(joints(), (std::vector<vrJoint*>{ra}));
    EXPECT_EQ(world.jointCount(), 1);

    // The ground body goes last: its joints with it.
    listener.joints.clear();
    // The ground is a body like the others here: it can be destroyed, and the last pin must then
    // leave a's list too.
    ASSERT_TRUE(world.destroyBody(ground()));
    EXPECT_EQ(listener.joints, (std::vector<vrJoint*>{ra}));
    EXPECT_EQ(world.jointCount(), 0);
    EXPECT_EQ(a->jointList, nullptr);
}

// The same joint state gives the same correction whatever factor the island passes.
TEST(JointPositionPassTest, IgnoresTheCorrectionFactor) {
    const vrJointType kinds[] = {revoluteJoint, prismaticJoint, distanceJoint, pulleyJoint,
                                 mouseJoint,    gearJoint,      lineJoint};
    for (vrJointType kind : kinds) {
        SCOPED_TRACE(kind);
        vrSweep results[2];
        const float factors[2] = {0.2f, 0.0f};
        for (int k = 0; k < 2; ++k) {
            // A new world for each factor, so both runs start from the same state and the factor
            // is the sole difference.
            JointTestWorld w;
            vrBody* a = w.box(vrVec2(0, 0), 1, 1);
            vrBody* b = w.box(vrVec2(4, 0), 1, 1);
            vrRevoluteJointDef ra, rb;
            ra.type = rb.type = revoluteJoint;
            ra.body1 = rb.body1 = w.ground();
            ra.body2 = a;
            rb.body2 = b;
            rb.localAnchor1 = vrVec2(4, 0);
            // The pins to the ground exist for the gear alone; in the other kinds they would hold
            // a and b in place and add forces of their own.
            vrJoint* r1 = kind == gearJoint ? w.world.createJoint(ra) : nullptr;
            vrJoint* r2 = kind == gearJoint ? w.world.createJoint(rb) : nullptr;
            const auto def = definitionOf(kind, w.ground(), a, b, r1, r2);
            vrJoint* j = w.world.createJoint(*def);
            w.step(3);
            // Moved and turned by hand after the steps, so the joint has an error to correct.
            // Without it, two untouched bodies could agree and prove nothing.
            b->setPosition(b->worldCenter() + vrVec2(0.1f, -0.07f));
            b->setAngle(b->angle() + 0.05f);
            j->solvePositionConstraints(factors[k]);
            results[k] = b->sweep;
        }
        // Exact equality, with no tolerance: even a slight influence of the factor would show in
        // the bits.
        EXPECT_EQ(results[0].c, results[1].c);
        EXPECT_EQ(results[0].a, results[1].a);
    }
}

// Each kind holding a body against gravity from the ground (the gear couples two turning
// wheels), with a stored impulse to carry into the next step.
TEST(JointWarmStartTest, StoredImpulsesScaleByTheStepRatioUntilCleared) {
    const vrJointType kinds[] = {revoluteJoint, prismaticJoint, distanceJoint, pulleyJoint,
                                 mouseJoint,    gearJoint,      lineJoint};
    // warm carries the impulse over, cold passes a step with warm starting off, and cleared wipes
    // the impulse first but leaves warm starting on.
    enum Start { warm, cold, cleared };
    for (vrJointType kind : kinds) {
        SCOPED_TRACE(kind);
        for (const Start start : {warm, cold, cleared}) {
            SCOPED_TRACE(start);
            JointTestWorld w;
            vrBody* a = w.box(vrVec2(0, 0), 1, 1);
            vrBody* b = w.box(vrVec2(4, 0), 1, 1);
            vrRevoluteJointDef ra, rb;
            ra.type = rb.type = revoluteJoint;
            ra.body1 = rb.body1 = w.ground();
            ra.body2 = a;
            rb.body2 = b;
            rb.localAnchor1 = vrVec2(4, 0);
            vrJoint* r1 = kind == gearJoint ? w.world.createJoint(ra) : nullptr;
            vrJoint* r2 = kind == gearJoint ? w.world.createJoint(rb) : nullptr;
            // Gives the gear some spin to pass from a to b. For the other kinds a is not joined to
            // anything, because the definition gets the ground in its place.
            a->angularVelocity = 3.0f;
            const auto def = definitionOf(kind, w.ground(), w.ground(), b, r1, r2);
            vrJoint* j = w.world.createJoint(*def);
            // The gear's impulse is the first step's transfer of spin; the others carry a load.
            w.step(kind == gearJoint ? 1 : 10);
            // An inverse time step of 1 turns the reaction into the stored impulse itself, so
            // before and after can be compared directly.
            const vrVec2 force = j->reactionForce(1.0f);
            const float torque = j->reactionTorque(1.0f);
            // Zero scaled by anything is still zero, so the comparison below has meaning only when
            // a real impulse is stored.
            ASSERT_GT(force.length() + std::fabs(torque), 1e-3f);  // something to carry over

            if (start == cleared) j->clearImpulses();
            // The step ratio is 0.5, as if the new step were half as long as the last; a load of
            // constant force then needs half the impulse.
            j->initVelocityConstraints(JointTestWorld::timeStep(0.5f, start != cold));
            const float share = start == cold ? 0.0f : kind == gearJoint ? 1.0f : 0.5f;
            // The mouse joint carries its impulse over whatever the flag says.
            const float carried = kind == mouseJoint ? 0.5f : share;
            // Clearing overrides the rest. With a stored impulse of 8, a warm start leaves 4, or 8
            // for the gear; a cold one leaves 0, or 4 for the mouse joint; a cleared one leaves 0.
            const float expected = start == cleared ? 0.0f : carried;
            EXPECT_VEC_NEAR(j->reactionForce(1.0f), expected * force, 1e-6f);
            EXPECT_NEAR(j->reactionTorque(1.0f), expected * torque, 1e-6f);
        }
    }
}

// Two boxes that overlap where they are pinned together.
class CollideConnectedTest : public ::testing::TestWithParam<bool>, protected JointTestWorld {
protected:
    // The first box spans x from -1 to 1 and the second from 0.5 to 2.5, so they overlap by 0.5.
    // Without gravity, nothing but the joint and the contact moves them.
    CollideConnectedTest() : JointTestWorld(vrVec2(0, 0)) {
        a = box(vrVec2(0, 0), 1, 1);
        b = box(vrVec2(1.5f, 0), 1, 1);
    }

    vrJoint* join(bool collide) {
        vrRevoluteJointDef def;
        def.type = revoluteJoint;
        def.body1 = a;
        def.body2 = b;
        // Both anchors are the world point (0.75, 0), since 1.5 - 0.75 = 0.75, so the joint is
        // satisfied at once and does not pull the boxes apart.
        def.localAnchor1 = vrVec2(0.75f, 0);
        def.localAnchor2 = vrVec2(-0.75f, 0);
        def.collideConnected = collide;
        return world.createJoint(def);
    }

    // Contacts of the pair that touch.
    int touching() const {
        // Counts by manifold because a contact in the world's list may belong to a pair that is
        // near but not touching.
        int count = 0;
        for (vrContact* c = world.contactList; c; c = c->next) {
            if (c->manifoldCount() > 0) ++count;
        }
        return count;
    }

    vrBody* a;
    vrBody* b;
};

TEST_P(CollideConnectedTest, DecidesWhetherTheJoinedBodiesTouch) {
    const bool collide = GetParam();
    vrJoint* j = join(collide);
    step(5);
    // With collision off the pair must not even have a contact object, which is stricter than
    // having one without touching points.
    EXPECT_EQ(world.contactCount > 0, collide);
    EXPECT_EQ(touching() > 0, collide);

    // Without the joint the pair comes back.
    world.destroyJoint(j);
    // One step has to be enough to find the pair again, although the boxes may not have moved
    // since the joint was there.
    step(1);
    EXPECT_GT(touching(), 0);
}

TEST_P(CollideConnectedTest, AJoinAfterTheBodiesTouchDropsTheirContact) {
    // The steps come before the join, so a contact already exists when the joint is made. With
    // collision off the joint must remove it within one step; with it on the contact stays.
    step(2);
    ASSERT_GT(touching(), 0);
    join(GetParam());
    step(1);
    EXPECT_EQ(touching() > 0, GetParam());
}

INSTANTIATE_TEST_SUITE_P(CollideConnected, CollideConnectedTest, ::testing::Bool(),
                         [](const auto& p) { return p.param ? "on" : "off"; });

}  // namespace
}  // namespace varnel
