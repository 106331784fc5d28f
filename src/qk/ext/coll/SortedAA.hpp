#pragma once
// A sorted associative array on a red-black tree. Iteration runs in key order.
//
// Lookups: find (nullptr when absent), findOrInsert (inserts a default value) and at (raises
// IndexOutOfBoundsException for an absent key). The comparison defaults to operator<=> of the
// key (byte order for string views, a prefix first); it may be set once, before the first insert.
#include <compare>
#include <cstddef>
#include <memory>
#include <utility>

#include "qk/ext/coll/share.hpp"

namespace coll {

// A second setting of a container's comparison function.
QK_DECLARE_EXCEPTION(CompareFcnSetException, qk::Exception, "coll.SortedAA.CompareFcnSetException");

template <class K, class V>
class SortedAA {
public:
    // Negative, zero or positive as a sorts before, with or after b.
    using CompareFcn = int (*)(const K& a, const K& b);

    SortedAA() = default;
    SortedAA(const SortedAA&) = delete;
    SortedAA& operator=(const SortedAA&) = delete;
    SortedAA(SortedAA&& o) noexcept { swap(o); }
    SortedAA& operator=(SortedAA&& o) noexcept {
        if (this != &o) {
            clear();
            swap(o);
        }
        return *this;
    }
    ~SortedAA() { clear(); }

    void swap(SortedAA& o) noexcept {
        std::swap(root_, o.root_);
        std::swap(size_, o.size_);
        std::swap(compare_, o.compare_);
        std::swap(compareSet_, o.compareSet_);
    }

    void setCompareFcn(CompareFcn fn) {
        if (compareSet_) throw CompareFcnSetException("Cannot set the comparison function twice");
        compare_ = fn;
        compareSet_ = true;
    }

    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }

    V* find(const K& key) noexcept {
        Node* n = root_;
        while (n) {
            const int c = cmp(key, n->key);
            if (c == 0) return &n->value;
            n = c < 0 ? n->left : n->right;
        }
        return nullptr;
    }
    const V* find(const K& key) const noexcept { return const_cast<SortedAA*>(this)->find(key); }

    V& at(const K& key) {
        if (V* v = find(key)) return *v;
        throw IndexOutOfBoundsException("Key not in container");
    }
    const V& at(const K& key) const { return const_cast<SortedAA*>(this)->at(key); }

    V& findOrInsert(const K& key) {
        Node* parent = nullptr;
        Node** link = &root_;
        while (*link) {
            parent = *link;
            const int c = cmp(key, parent->key);
            if (c == 0) return parent->value;
            link = c < 0 ? &parent->left : &parent->right;
        }
        Node* n = new Node{key, V{}, parent, nullptr, nullptr, Red};
        *link = n;
        ++size_;
        fixInsert(n);
        return n->value;
    }

    // Calls fn(key, value) for every entry in key order.
    template <class Fn>
    void forEach(Fn&& fn) const {
        for (const Node* n = first(); n; n = next(n)) fn(n->key, n->value);
    }
    template <class Fn>
    void forEach(Fn&& fn) {
        for (Node* n = const_cast<Node*>(first()); n; n = const_cast<Node*>(next(n)))
            fn(n->key, n->value);
    }

    void clear() noexcept {
        // Iterative post-order: a degenerate comparison must not cost the stack.
        Node* n = root_;
        while (n) {
            if (n->left) {
                n = n->left;
            } else if (n->right) {
                n = n->right;
            } else {
                Node* parent = n->parent;
                if (parent) (parent->left == n ? parent->left : parent->right) = nullptr;
                delete n;
                n = parent;
            }
        }
        root_ = nullptr;
        size_ = 0;
    }

    // Black height is the same on every path and no red node has a red child (for tests).
    bool valid() const noexcept {
        return root_ == nullptr || (root_->color == Black && blackHeight(root_) > 0);
    }

private:
    enum Color : unsigned char { Red, Black };
    struct Node {
        K key;
        V value;
        Node* parent;
        Node* left;
        Node* right;
        Color color;
    };

    int cmp(const K& a, const K& b) const {
        if (compare_) return compare_(a, b);
        const auto c = a <=> b;
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }

    const Node* first() const noexcept {
        const Node* n = root_;
        while (n && n->left) n = n->left;
        return n;
    }
    static const Node* next(const Node* n) noexcept {
        if (n->right) {
            n = n->right;
            while (n->left) n = n->left;
            return n;
        }
        const Node* p = n->parent;
        while (p && n == p->right) {
            n = p;
            p = p->parent;
        }
        return p;
    }

    static int blackHeight(const Node* n) noexcept {
        if (!n) return 1;
        if (n->color == Red &&
            ((n->left && n->left->color == Red) || (n->right && n->right->color == Red)))
            return 0;
        const int l = blackHeight(n->left);
        const int r = blackHeight(n->right);
        if (l == 0 || r == 0 || l != r) return 0;
        return l + (n->color == Black ? 1 : 0);
    }

    void rotateLeft(Node* x) noexcept {
        Node* y = x->right;
        x->right = y->left;
        if (y->left) y->left->parent = x;
        replaceChild(x, y);
        y->left = x;
        x->parent = y;
    }
    void rotateRight(Node* x) noexcept {
        Node* y = x->left;
        x->left = y->right;
        if (y->right) y->right->parent = x;
        replaceChild(x, y);
        y->right = x;
        x->parent = y;
    }
    // Puts y where x hangs from its parent.
    void replaceChild(Node* x, Node* y) noexcept {
        y->parent = x->parent;
        if (!x->parent)
            root_ = y;
        else if (x == x->parent->left)
            x->parent->left = y;
        else
            x->parent->right = y;
    }

    void fixInsert(Node* n) noexcept {
        while (n != root_ && n->parent->color == Red) {
            Node* p = n->parent;
            Node* g = p->parent;  // exists: a red node is never the root
            const bool leftSide = p == g->left;
            Node* uncle = leftSide ? g->right : g->left;
            if (uncle && uncle->color == Red) {
                p->color = Black;
                uncle->color = Black;
                g->color = Red;
                n = g;
                continue;
            }
            if (leftSide) {
                if (n == p->right) {
                    rotateLeft(p);
                    n = p;
                    p = n->parent;
                }
                p->color = Black;
                g->color = Red;
                rotateRight(g);
            } else {
                if (n == p->left) {
                    rotateRight(p);
                    n = p;
                    p = n->parent;
                }
                p->color = Black;
                g->color = Red;
                rotateLeft(g);
            }
        }
        root_->color = Black;
    }

    Node* root_ = nullptr;
    std::size_t size_ = 0;
    CompareFcn compare_ = nullptr;
    bool compareSet_ = false;
};

}  // namespace coll
