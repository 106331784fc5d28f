#pragma once
// Circle (first) against a fluid particle: pushes the particle out and hands its force to the
// circle's body. Never has manifold points and never reaches the listener.
#include <memory>

#include "varnel/dynamics/contact/vrContact.hpp"

namespace varnel {

struct vrTransform;

class vrCircleFluidContact : public vrContact {
public:
    using vrContact::vrContact;
    static std::unique_ptr<vrContact> create(vrShape* shape1, vrShape* shape2);
    void evaluate(vrContactListener* listener) override;
};

}  // namespace varnel
