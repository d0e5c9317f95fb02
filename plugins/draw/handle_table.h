// The handles a script holds for the plug-in's images and fonts. A script
// word is never a pointer: a handle is (generation << 16) | slot, always
// positive, and a slot's generation moves on every time its object is freed,
// so a freed or made-up handle is recognised instead of reaching memory that
// is gone. Slot 0 stands for the engine's back buffer for the whole run.
#pragma once

#include <stddef.h>

#include <deque>
#include <vector>

namespace draw {

enum HandleKind { kKindFree = 0, kKindScreen = 1, kKindImage = 2, kKindFont = 3 };

struct HandleEntry {
    int kind = kKindFree;
    int generation = 1;
    void* object = nullptr;  // CImage* or CFont*; null for the screen
    int style = 0;           // fonts: the style bits they were made with
};

class HandleTable {
public:
    // The handle of the back buffer (slot 0, generation 1).
    static const int kScreenHandle = 1 << 16;
    static const int kMaxSlots = 0xFFFF;  // slots 1 .. 0xFFFF hold objects
    static const int kMaxGeneration = 0x7FFF;

    // capacity: how many objects can be held at once (tests use less).
    explicit HandleTable(int capacity = kMaxSlots);

    // Forgets every entry (it does not destroy the objects).
    void Reset();
    // A new handle for object, or 0 when the table is full.
    int Add(int kind, void* object, int style = 0);
    // The live entry the handle names, or null.
    HandleEntry* Find(int handle);
    // Frees the handle's slot; false when the handle is not live or names
    // the screen.
    bool Remove(int handle);

    // Calls f(entry) for every live object entry (not the screen).
    template <class F>
    void ForEachObject(F f) {
        for (size_t i = 1; i < entries_.size(); ++i) {
            if (entries_[i].kind != kKindFree) f(entries_[i]);
        }
    }

private:
    int capacity_;
    std::vector<HandleEntry> entries_;
    // Freed slots, reused oldest first so that a stale handle keeps failing
    // for as long as possible.
    std::deque<int> free_;
};

}  // namespace draw
