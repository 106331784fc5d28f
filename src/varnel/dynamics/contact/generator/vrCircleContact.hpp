/*
 * Declares a contact handled as a single point; evaluate casts both shapes to vrCircle, so both
 * must be circles.
 */
#pragma once
// Circle against circle.
#include <memory>

#include "varnel/dynamics/contact/vrContact.hpp"

namespace varnel {

struct vrTransform;

class vrCircleContact : public vrContact {
public:
    using vrContact::vrContact;
    static std::unique_ptr<vrContact> create(vrShape* shape1, vrShape* shape2);
    void evaluate(vrContactListener* listener) override;
};

}  // namespace varnel
