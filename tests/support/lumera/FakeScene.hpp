#pragma once
// An application's scene as the scene view sees it, for the view's tests and benchmarks: a
// tree of nodes with their own frames behind a SceneProxy whose six operations work on it.
// A node is hit by a ray that passes within its radius of its world origin, ahead of the
// ray's origin; the draw and, when asked, every children() call are recorded.
//
//     FakeScene scene;
//     FakeScene::Node& a = scene.add("a", vec3(1, 0, 0));
//     view.sceneProxy = &scene.proxy;
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "qk/lumera/widgets/SceneView.hpp"

namespace qk::lumera::test {

class FakeScene {
public:
    struct Node : SceneObject {
        std::string name;
        CoordSys frame;  // its own, in the parent's
        Node* parent = nullptr;
        std::vector<Node*> children;
        float radius = 0.5f;
    };

    struct Draw {
        std::uintptr_t sceneRoot;
        vec2i size;
    };

    FakeScene() {
        root.name = "root";
        proxy.root = [this]() -> SceneObject* { return &root; };
        proxy.children = [this](SceneObject& o, const CoordSys& world,
                                const SceneProxy::ChildVisitor& visit) {
            Node& n = static_cast<Node&>(o);
            if (recordChildren) childrenCalls.emplace_back(n.name, world);
            for (Node* c : n.children)
                if (const int r = visit(*c, composeFrames(world, c->frame))) return r;
            return 0;
        };
        proxy.getFrame = [](SceneObject& o) { return static_cast<Node&>(o).frame; };
        proxy.setFrame = [](SceneObject& o, const CoordSys& f) { static_cast<Node&>(o).frame = f; };
        proxy.pick = [this](const Ray& ray, const SceneProxy::PickCallback& hit) {
            picks.push_back(ray);
            for (Node& n : nodes)
                if (hits(ray, n)) hit(n);
        };
        proxy.draw = [this](std::uintptr_t sceneRoot, vec2i size, qk::zof::GL) {
            draws.push_back(Draw{sceneRoot, size});
        };
    }
    FakeScene(const FakeScene&) = delete;
    FakeScene& operator=(const FakeScene&) = delete;

    // A node at `at` (in its parent's frame) with a rotation, under parent (the root when
    // null).
    Node& add(std::string name, vec3 at, quat rotation = {}, Node* parent = nullptr) {
        Node& n = nodes.emplace_back();
        n.name = std::move(name);
        n.frame.origin = {Fixed(at.x), Fixed(at.y), Fixed(at.z)};
        n.frame.rotation = rotation;
        n.parent = parent != nullptr ? parent : &root;
        n.parent->children.push_back(&n);
        return n;
    }

    // The world frame of a node, composed from the root down.
    CoordSys worldOf(const Node& n) const {
        if (n.parent == nullptr) return CoordSys::identity();
        return composeFrames(worldOf(*n.parent), n.frame);
    }
    vec3 worldPosition(const Node& n) const {
        const CoordSys w = worldOf(n);
        return vec3(w.origin.x.toFloat(), w.origin.y.toFloat(), w.origin.z.toFloat());
    }

    bool hits(const Ray& ray, const Node& n) const {
        vec3 d = ray.direction;
        d.normalize();
        const vec3 toNode = worldPosition(n) - ray.origin;
        const float along = toNode.dot(d);
        return along >= 0 && (toNode - d * along).length() <= n.radius;
    }

    SceneProxy proxy;
    Node root;
    std::deque<Node> nodes;  // keeps their addresses
    // The node whose children were asked for and the world frame handed in, in order.
    bool recordChildren = true;
    std::vector<std::pair<std::string, CoordSys>> childrenCalls;
    std::vector<Ray> picks;
    std::vector<Draw> draws;
};

}  // namespace qk::lumera::test
