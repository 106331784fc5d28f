/*
 * Maps a pair of shape kinds to the routine that creates its contact, through a four by four table
 * filled at construction. Registering two different kinds also writes the mirrored cell with
 * primary cleared, and create uses that mark to hand the shapes over in the registered order.
 * destroy takes ownership of the contact and frees it on return.
 */
#include "varnel/dynamics/contact/vrContactFactory.hpp"

#include "varnel/collision/shapes/vrShape.hpp"
#include "varnel/dynamics/contact/generator/vrCircleContact.hpp"
#include "varnel/dynamics/contact/generator/vrCircleFluidContact.hpp"
#include "varnel/dynamics/contact/generator/vrEdgeCircleContact.hpp"
#include "varnel/dynamics/contact/generator/vrPolyCircleContact.hpp"
#include "varnel/dynamics/contact/generator/vrPolyContact.hpp"
#include "varnel/dynamics/contact/generator/vrPolyEdgeContact.hpp"
#include "varnel/dynamics/contact/generator/vrPolyFluidContact.hpp"
#include "varnel/dynamics/vrBody.hpp"

namespace varnel {

namespace {

bool validType(std::int32_t t) { return t >= 0 && t < 4; }

}  // namespace

vrContactFactory::vrContactFactory() { initializeRegisters(); }

void vrContactFactory::initializeRegisters() {
    addType(&vrCircleContact::create, circleShape, circleShape);
    addType(&vrCircleFluidContact::create, circleShape, fluidShape);
    addType(&vrEdgeCircleContact::create, edgeShape, circleShape);
    addType(&vrPolyCircleContact::create, polygonShape, circleShape);
    addType(&vrPolyContact::create, polygonShape, polygonShape);
    addType(&vrPolyEdgeContact::create, polygonShape, edgeShape);
    addType(&vrPolyFluidContact::create, polygonShape, fluidShape);
    initialized = true;
}

// A kind outside 0 to 3 is ignored. Registering a pair again replaces its entry, mirrored cell
// included.
void vrContactFactory::addType(vrContactCreateFn fn, std::int32_t type1, std::int32_t type2) {
    if (!validType(type1) || !validType(type2)) return;
    registers[type1][type2] = Register{fn, true};
    if (type1 != type2) registers[type2][type1] = Register{fn, false};
}

std::unique_ptr<vrContact> vrContactFactory::create(vrShape* shape1, vrShape* shape2) {
    if (!initialized) initializeRegisters();
    const std::int32_t t1 = shape1->type();
    const std::int32_t t2 = shape2->type();
    if (!validType(t1) || !validType(t2)) return nullptr;
    const Register& r = registers[t1][t2];
    if (!r.createFcn) return nullptr;
    // A circle given before a polygon finds the mirrored cell, so the two are swapped and the
    // polygon comes first.
    return r.primary ? r.createFcn(shape1, shape2) : r.createFcn(shape2, shape1);
}

void vrContactFactory::destroy(std::unique_ptr<vrContact> contact) {
    if (!contact) return;
    // Only a touching contact can have held a body up. A shape without a body is skipped.
    if (contact->manifoldCount() > 0) {
        if (vrBody* b = contact->shape1()->body) b->wakeUp();
        if (vrBody* b = contact->shape2()->body) b->wakeUp();
    }
}

}  // namespace varnel
