#include "qk/lumera/Event.hpp"

#include <iterator>

namespace qk::lumera {

GlobalHandlerTable::Entry* GlobalHandlerTable::find(const EventClass& cls) {
    for (Entry& entry : entries_)
        if (entry.cls == &cls) return &entry;
    return nullptr;
}

void GlobalHandlerTable::add(const EventClass& cls, Handler h) { add(cls, Owner(), std::move(h)); }

void GlobalHandlerTable::add(const EventClass& cls, Owner owner, Handler h) {
    Slot slot{std::move(h), std::move(owner)};
    if (Entry* entry = find(cls)) {
        entry->list.push_back(std::move(slot));
        return;
    }
    entries_.push_back(Entry{&cls, {}});
    entries_.back().list.push_back(std::move(slot));
}

std::size_t GlobalHandlerTable::count(const EventClass& cls) const {
    for (const Entry& entry : entries_)
        if (entry.cls == &cls) return entry.list.size();
    return 0;
}

void GlobalHandlerTable::restore(const EventClass& cls, std::vector<Slot>&& kept) {
    if (kept.empty()) return;
    if (Entry* entry = find(cls)) {
        entry->list.insert(entry->list.end(), std::make_move_iterator(kept.begin()),
                           std::make_move_iterator(kept.end()));
        return;
    }
    entries_.push_back(Entry{&cls, std::move(kept)});
}

void GlobalHandlerTable::dispatch(Event& e) {
    for (const EventClass* cls = &e.eventClass(); cls != nullptr; cls = cls->base) {
        Entry* entry = find(*cls);
        if (entry == nullptr) continue;
        // The list leaves the table while it runs, so handlers may install handlers (for this
        // class too) without touching the one being called.
        std::vector<Slot> taken = std::move(entry->list);
        entries_.erase(entries_.begin() + (entry - entries_.data()));

        // Handlers that are not done move to the front of taken, in order.
        std::size_t kept = 0;
        std::size_t i = 0;
        try {
            for (; i < taken.size(); ++i) {
                if (taken[i].handler(e)) continue;
                if (kept != i) taken[kept] = std::move(taken[i]);
                ++kept;
            }
        } catch (...) {
            // The handler that raised and those after it never answered: none is done.
            for (; i < taken.size(); ++i, ++kept)
                if (kept != i) taken[kept] = std::move(taken[i]);
            taken.resize(kept);
            restore(*cls, std::move(taken));
            throw;
        }
        taken.resize(kept);
        restore(*cls, std::move(taken));
    }
}

}  // namespace qk::lumera
