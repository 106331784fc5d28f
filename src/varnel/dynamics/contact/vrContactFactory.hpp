#pragma once
// Picks the contact kind for a pair of shape kinds. A mirrored entry swaps the shapes, so that
// a new contact's first shape always has the kind its class expects.
#include <memory>

#include "varnel/dynamics/contact/vrContact.hpp"

namespace varnel {

using vrContactCreateFn = std::unique_ptr<vrContact> (*)(vrShape* shape1, vrShape* shape2);

class vrContactFactory {
public:
    struct Register {
        vrContactCreateFn createFcn = nullptr;
        bool primary = false;
    };

    vrContactFactory();

    void initializeRegisters();
    void addType(vrContactCreateFn fn, std::int32_t type1, std::int32_t type2);
    // None for a pair without an entry (edge with edge, an unknown kind).
    std::unique_ptr<vrContact> create(vrShape* shape1, vrShape* shape2);
    // Wakes both bodies of a touching contact, then frees it.
    void destroy(std::unique_ptr<vrContact> contact);

    Register registers[4][4];
    bool initialized = false;
};

}  // namespace varnel
