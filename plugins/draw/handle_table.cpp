/*
 * Maps script handles to objects through a vector of slots. Add fills a freed slot or appends one,
 * Find checks slot and generation, and Remove advances the generation so that older handles to the
 * slot stop matching.
 */
#include "handle_table.h"

namespace draw {

HandleTable::HandleTable(int capacity) : capacity_(capacity < kMaxSlots ? capacity : kMaxSlots) { Reset(); }

void HandleTable::Reset() {
    entries_.assign(1, HandleEntry());
    entries_[0].kind = kKindScreen;
    free_.clear();
}

int HandleTable::Add(int kind, void* object, int style) {
    int slot;
    if (!free_.empty()) {
        slot = free_.front();
        free_.pop_front();
    } else {
        // Slot 0 is the screen's and does not count towards the capacity.
        if (static_cast<int>(entries_.size()) - 1 >= capacity_) return 0;
        slot = static_cast<int>(entries_.size());
        entries_.push_back(HandleEntry());
    }
    HandleEntry& entry = entries_[slot];
    entry.kind = kind;
    entry.object = object;
    entry.style = style;
    // Generation 2 in slot 3 gives 131072 + 3 = 131075.
    return (entry.generation << 16) | slot;
}

HandleEntry* HandleTable::Find(int handle) {
    if (handle <= 0) return nullptr;
    const int slot = handle & 0xFFFF;
    const int generation = handle >> 16;
    if (slot >= static_cast<int>(entries_.size())) return nullptr;
    HandleEntry& entry = entries_[slot];
    if (entry.kind == kKindFree || entry.generation != generation) return nullptr;
    return &entry;
}

bool HandleTable::Remove(int handle) {
    HandleEntry* entry = Find(handle);
    if (entry == nullptr || entry->kind == kKindScreen) return false;
    entry->kind = kKindFree;
    entry->object = nullptr;
    entry->style = 0;
    // Wrapping to 1 instead of 0 keeps handles positive and above 0xFFFF.
    entry->generation = entry->generation == kMaxGeneration ? 1 : entry->generation + 1;
    free_.push_back(handle & 0xFFFF);
    return true;
}

}  // namespace draw
