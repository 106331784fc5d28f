/*
 * Declares a contact that splits its work: evaluate does the bookkeeping, collide only fills a
 * manifold.
 */
#pragma once
// Edge (first) against circle.
#include <memory>

#include "varnel/dynamics/contact/vrContact.hpp"

namespace varnel {

struct vrTransform;

class vrEdgeCircleContact : public vrContact {
public:
    using vrContact::vrContact;
    static std::unique_ptr<vrContact> create(vrShape* shape1, vrShape* shape2);
    void evaluate(vrContactListener* listener) override;
    // Placements come in as arguments, so this step does not read them from the bodies.
    virtual void collide(vrManifold& m, vrShape* edge, const vrTransform& tf1, vrShape* circle,
                         const vrTransform& tf2);
};

}  // namespace varnel
