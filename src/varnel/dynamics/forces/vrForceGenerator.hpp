#pragma once
// A producer of force or torque for one or two bodies, asked once per world step.
namespace varnel {

class vrBody;

class vrForceGenerator {
public:
    vrForceGenerator() = default;
    virtual ~vrForceGenerator() = default;
    vrForceGenerator(const vrForceGenerator&) = delete;
    vrForceGenerator& operator=(const vrForceGenerator&) = delete;

    // Adds this step's force to the bodies' accumulators; nothing here.
    virtual void updateForce() {}
    // Whether the generator reaches the body; the world drops such generators when the body
    // is destroyed, so that none is left pointing at freed memory.
    virtual bool actsOn(const vrBody* b) const { return b != nullptr && b == body; }

    bool active = false;
    vrBody* body = nullptr;
};

}  // namespace varnel
