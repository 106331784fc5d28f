#pragma once
// The world's force generators, newest first. The registry keeps each generator alive while it
// is registered; the caller may hold it as well.
#include <memory>
#include <vector>

#include "varnel/dynamics/forces/vrForceGenerator.hpp"

namespace varnel {

class vrForceNode {
public:
    std::shared_ptr<vrForceGenerator> generator;
    vrForceNode* prev = nullptr;
    std::unique_ptr<vrForceNode> next;
};

class vrForceRegistry {
public:
    vrForceRegistry() = default;
    virtual ~vrForceRegistry();
    vrForceRegistry(const vrForceRegistry&) = delete;
    vrForceRegistry& operator=(const vrForceRegistry&) = delete;

    // Links the generator at the head. A null generator is ignored.
    virtual void add(std::shared_ptr<vrForceGenerator> generator);
    // Unlinks the first node holding the generator; false when none does.
    virtual bool remove(const vrForceGenerator* generator);
    virtual void clear();
    // Every active generator adds its force, head first.
    virtual void updateForces();
    // The generators, head first.
    virtual std::vector<vrForceGenerator*> list() const;

    // Unlinks every generator that acts on the body; the number removed.
    int removeActingOn(const vrBody* body);

    vrForceNode* head() const { return head_.get(); }

private:
    void unlink(vrForceNode* node);

    std::unique_ptr<vrForceNode> head_;
};

}  // namespace varnel
