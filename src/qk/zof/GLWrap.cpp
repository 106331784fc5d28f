/*
 * Carries the untemplated half of the scoped helpers: applying state sets, and finding out which
 * extensions a context supports. Start-up code registers a check per id; an ExtensionScope calls
 * those checks, and checkExtension answers from the arrays in the context's GLHandle, filling them
 * on first use. A scope's run then brackets its function with enter and leave, which keep the use
 * counts in that same handle.
 */
#include "qk/zof/GLWrap.hpp"

#include "qk/core/Exception.hpp"
#include "qk/core/Format.hpp"

namespace qk::zof {

StateSet& StateSet::add(GLenum capability, bool enable) {
    if (used >= capacity) throw Exception(format("A state set holds at most {} states", capacity));
    slots[used] = Slot{capability, enable};
    ++used;
    return *this;
}

namespace detail {

void applyStates(const StateSet& set, bool opposite) {
    // Slots are applied in the order they were added, so for a capability added twice the later
    // one decides. Blend on, then blend off, leaves it off here, and on after the opposite pass.
    for (std::uint8_t i = 0; i < set.used; ++i) {
        const auto& slot = set.slots[i];
        if (slot.enable != opposite)
            set.gl.Enable(slot.capability);
        else
            set.gl.Disable(slot.capability);
    }
}

void throwNoHandle(const char* what) {
    throw Exception(format("{} needs a GL value with a context handle", what));
}

}  // namespace detail

std::vector<ExtensionCheck>& extensionChecks() {
    static std::vector<ExtensionCheck> checks;
    return checks;
}

void registerExtensionCheck(std::uint16_t id, ExtensionCheck check) {
    auto& checks = extensionChecks();
    // Growing fills the gap with null: registering id 5 in an empty table gives six slots, and ids
    // 0 to 4 still count as unregistered for ExtensionScope.
    if (checks.size() <= id) checks.resize(std::size_t{id} + 1, nullptr);
    checks[id] = check;
}

namespace {

// Loaded for this context: the entry at id exists and is not empty.
const std::vector<void*>* loadedEntry(const GLHandle& h, std::uint16_t id) {
    if (h.extensions.size() <= id || h.extensions[id].empty()) return nullptr;
    return &h.extensions[id];
}

}  // namespace

bool checkExtension(GL gl, std::uint16_t id, ExtensionLoader loader) {
    // Without a context there is nothing to support an extension.
    if (gl.handle == nullptr) return false;
    GLHandle& h = *gl.handle;
    if (const auto* entry = loadedEntry(h, id)) return (*entry)[0] != nullptr;
    std::lock_guard guard(h.lock());
    // Another thread may have finished loading while this one waited for the lock.
    if (const auto* entry = loadedEntry(h, id)) return (*entry)[0] != nullptr;
    if (h.extensions.size() <= id) {
        h.extensions.resize(std::size_t{id} + 1);
        h.extensionUses.resize(std::size_t{id} + 1, 0);
    }
    // The result is held in a local and the slot is indexed only afterwards, because a loader that
    // checks another extension can resize the outer array. The recursive lock lets it do so.
    std::vector<void*> entry = loader(gl);
    // An empty result would read as "not loaded yet" for ever; it means "not supported".
    if (entry.empty()) entry.push_back(nullptr);
    h.extensions[id] = std::move(entry);
    return h.extensions[id][0] != nullptr;
}

ExtensionScope::ExtensionScope(std::span<const std::uint16_t> ids, GL gl) {
    if (ids.size() > maxExtensions)
        throw Exception(format("An extension scope names at most {} extensions, not {}",
                               maxExtensions, ids.size()));
    const auto& checks = extensionChecks();
    for (const std::uint16_t id : ids) {
        if (id >= checks.size() || checks[id] == nullptr)
            throw Exception(format("No extension registered under id {}", id));
        // Returning here leaves supported_ false, so run never reaches enter. An empty id list
        // skips the loop and counts as supported, even without a handle.
        if (!checks[id](gl)) return;
    }
    supported_ = true;
    handle_ = gl.handle;
    // The ids are copied because the span may point into an initializer list that is gone by the
    // time run is called.
    for (std::size_t i = 0; i < ids.size(); ++i) ids_[i] = ids[i];
    count_ = static_cast<std::uint16_t>(ids.size());
}

// All growing is done before the first count goes up. run creates its guard only after enter
// returns, so an allocation failure halfway through counting would otherwise leave counts raised
// for good.
void ExtensionScope::enter() {
    // A check normally grows both arrays already; one that did not must not let us write
    // past their end.
    for (std::uint16_t i = 0; i < count_; ++i) {
        if (handle_->extensionUses.size() <= ids_[i]) {
            handle_->extensionUses.resize(std::size_t{ids_[i]} + 1, 0);
            handle_->extensions.resize(handle_->extensionUses.size());
        }
    }
    for (std::uint16_t i = 0; i < count_; ++i) ++handle_->extensionUses[ids_[i]];
}

// Walks the same ids as enter, so an id named twice goes up by two and comes down by two.
void ExtensionScope::leave() noexcept {
    for (std::uint16_t i = 0; i < count_; ++i) --handle_->extensionUses[ids_[i]];
}

}  // namespace qk::zof
