/*
 * Keeps generators in a doubly linked list in which each node owns the next and prev is a plain
 * back pointer. Both removal methods go through unlink, which frees the node; updateForces skips
 * inactive generators but leaves them registered.
 */
#include "varnel/dynamics/forces/vrForceRegistry.hpp"

namespace varnel {

vrForceRegistry::~vrForceRegistry() { clear(); }

// Duplicates are not checked: a generator added twice gets two nodes and is updated twice per
// pass, and remove drops one of them.
void vrForceRegistry::add(std::shared_ptr<vrForceGenerator> generator) {
    if (!generator) return;
    auto node = std::make_unique<vrForceNode>();
    node->generator = std::move(generator);
    node->next = std::move(head_);
    if (node->next) node->next->prev = node.get();
    head_ = std::move(node);
}

void vrForceRegistry::unlink(vrForceNode* node) {
    std::unique_ptr<vrForceNode>& owner = node->prev ? node->prev->next : head_;
    // Holds the node alive while its successor moves into its place; the node and its share of the
    // generator go when this returns.
    std::unique_ptr<vrForceNode> doomed = std::move(owner);
    owner = std::move(doomed->next);
    if (owner) owner->prev = doomed->prev;
}

bool vrForceRegistry::remove(const vrForceGenerator* generator) {
    for (vrForceNode* n = head_.get(); n; n = n->next.get()) {
        if (n->generator.get() == generator) {
            unlink(n);
            return true;
        }
    }
    return false;
}

void vrForceRegistry::clear() {
    // Iteratively: a long chain of owning links would otherwise unwind recursively.
    while (head_) {
        std::unique_ptr<vrForceNode> next = std::move(head_->next);
        head_ = std::move(next);
    }
}

void vrForceRegistry::updateForces() {
    for (vrForceNode* n = head_.get(); n; n = n->next.get()) {
        // An update must not unregister its own generator, because the loop still reads n->next
        // afterwards.
        if (n->generator->active) n->generator->updateForce();
    }
}

std::vector<vrForceGenerator*> vrForceRegistry::list() const {
    std::vector<vrForceGenerator*> out;
    for (vrForceNode* n = head_.get(); n; n = n->next.get()) out.push_back(n->generator.get());
    return out;
}

int vrForceRegistry::removeActingOn(const vrBody* body) {
    int removed = 0;
    vrForceNode* n = head_.get();
    while (n) {
        // Read before unlink, which destroys n.
        vrForceNode* next = n->next.get();
        if (n->generator->actsOn(body)) {
            unlink(n);
            ++removed;
        }
        n = next;
    }
    return removed;
}

}  // namespace varnel
