#pragma once
// Two fluid particles: the pair only makes them neighbours; evaluating does nothing.
#include <memory>

#include "varnel/dynamics/contact/vrContact.hpp"

namespace varnel {

struct vrTransform;

class vrFluidContact : public vrContact {
public:
    using vrContact::vrContact;
    static std::unique_ptr<vrContact> create(vrShape* shape1, vrShape* shape2);
    void evaluate(vrContactListener* listener) override;
};

}  // namespace varnel
