#pragma once
// Global handlers bound to a widget by a weak reference, for the drags and presses that wait
// for a release anywhere: unlike a handler installed with its widget as owner, such a
// handler does not keep the widget alive. Once the widget is gone the handler answers true
// at the next event of its class, which removes it, so that no global handler outlives its
// widget for longer than one event.
#include <memory>
#include <utility>

#include "qk/lumera/Context.hpp"
#include "qk/lumera/Widget.hpp"

namespace qk::lumera {

// Appends f to the GUI context's global handlers for E. f is called as f(w, e) while w lives
// and answers as a global handler does (true when done). w must be made by makeWidget
// (sharedWidget raises otherwise).
template <class E, class W, class F>
void addWeakGlobalHandler(W& w, F&& f) {
    std::weak_ptr<Widget> weak = sharedWidget(w);
    gui().globalHandlers.add<E>([weak = std::move(weak), fn = std::forward<F>(f)](E& e) {
        // Held for the call: the handler may drop the tree that owns the widget.
        const std::shared_ptr<Widget> self = weak.lock();
        if (!self) return true;
        return fn(static_cast<W&>(*self), e);
    });
}

}  // namespace qk::lumera
