/*
 * Declares a contact whose evaluate supplies the manifold and the bodies' transforms to collide,
 * then finishes the result itself.
 */
#pragma once
// Polygon (first) against edge.
#include <memory>

#include "varnel/dynamics/contact/vrContact.hpp"

namespace varnel {

struct vrTransform;

class vrPolyEdgeContact : public vrContact {
public:
    using vrContact::vrContact;
    static std::unique_ptr<vrContact> create(vrShape* shape1, vrShape* shape2);
    void evaluate(vrContactListener* listener) override;
    // Works on whatever manifold and placements it is passed, not on the contact's own.
    virtual void collide(vrManifold& m, vrShape* polygon, const vrTransform& tf1, vrShape* edge,
                         const vrTransform& tf2);
};

}  // namespace varnel
