// SharedPtr: a reference-counted pointer whose control block may or may not
// own the object. Every shared engine object is held through one. A pointer
// made with owns = false never destroys its object (for objects owned
// elsewhere); an array pointer can address one element of its array.
#pragma once

#include <stdint.h>

#include <atomic>
#include <type_traits>

class SharedControlBlock {
public:
    SharedControlBlock(void* object, bool owns, uint32_t elementSize, uint32_t elementCount)
        : m_owns(owns),
          m_elementSize(elementSize),
          m_elementCount(elementCount),
          m_references(1),
          m_object(object) {}
    virtual ~SharedControlBlock() {}
    // Deletes the object (plain delete for one object, array delete for an
    // array).
    virtual void DestroyObject() = 0;

    void AddReference() { m_references.fetch_add(1, std::memory_order_relaxed); }
    // Drops one reference; at zero destroys the object when owned and frees
    // the block.
    void Release() {
        if (m_references.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
        if (m_owns) DestroyObject();
        delete this;
    }

    bool Owns() const { return m_owns; }
    uint32_t ElementSize() const { return m_elementSize; }
    uint32_t ElementCount() const { return m_elementCount; }
    int References() const { return m_references.load(std::memory_order_relaxed); }
    void* Object() const { return m_object; }

private:
    bool m_owns;
    uint32_t m_elementSize;
    uint32_t m_elementCount;
    std::atomic<int> m_references;
    void* m_object;
};

template <class T>
class SharedPtr {
public:
    SharedPtr() : m_object(nullptr), m_index(0), m_block(nullptr) {}

    // One object. A null pointer gives an empty SharedPtr.
    explicit SharedPtr(T* object, bool owns = true) : m_object(object), m_index(0), m_block(nullptr) {
        if (object != nullptr) m_block = new SingleBlock(object, owns);
    }

    // An array of count elements made with new[]; addresses element 0.
    static SharedPtr MakeArray(T* elements, uint32_t count, bool owns = true) {
        SharedPtr result;
        if (elements == nullptr) return result;
        result.m_object = elements;
        result.m_block = new ArrayBlock(elements, owns, count);
        return result;
    }

    SharedPtr(const SharedPtr& other) : m_object(other.m_object), m_index(other.m_index), m_block(other.m_block) {
        if (m_block != nullptr) m_block->AddReference();
    }

    SharedPtr(SharedPtr&& other) noexcept : m_object(other.m_object), m_index(other.m_index), m_block(other.m_block) {
        other.m_object = nullptr;
        other.m_index = 0;
        other.m_block = nullptr;
    }

    // From a pointer to a derived type (single objects only).
    template <class U, class = typename std::enable_if<std::is_convertible<U*, T*>::value &&
                                                         !std::is_same<U, T>::value>::type>
    SharedPtr(const SharedPtr<U>& other) : m_object(other.GetObjectPointer()), m_index(0), m_block(other.GetControlBlock()) {
        if (m_block != nullptr) m_block->AddReference();
    }

    ~SharedPtr() { Release(); }

    SharedPtr& operator=(const SharedPtr& other) {
        if (this != &other) {
            SharedPtr copy(other);
            Swap(copy);
        }
        return *this;
    }

    SharedPtr& operator=(SharedPtr&& other) noexcept {
        if (this != &other) {
            Release();
            Swap(other);
        }
        return *this;
    }

    // Drops this pointer's reference and leaves it empty.
    void Release() {
        SharedControlBlock* block = m_block;
        m_object = nullptr;
        m_index = 0;
        m_block = nullptr;
        if (block != nullptr) block->Release();
    }

    // The addressed object: object pointer + element index x element size.
    T* Get() const {
        if (m_block == nullptr) return nullptr;
        if (m_index == 0) return m_object;
        return reinterpret_cast<T*>(reinterpret_cast<char*>(m_object) +
                                    (intptr_t)m_index * (intptr_t)m_block->ElementSize());
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return m_block != nullptr; }
    bool IsEmpty() const { return m_block == nullptr; }

    // A pointer sharing this one's block that addresses element index.
    SharedPtr At(int index) const {
        SharedPtr result(*this);
        result.m_index = index;
        return result;
    }

    int GetIndex() const { return m_index; }
    int UseCount() const { return m_block != nullptr ? m_block->References() : 0; }
    bool Owns() const { return m_block != nullptr && m_block->Owns(); }
    T* GetObjectPointer() const { return m_object; }
    SharedControlBlock* GetControlBlock() const { return m_block; }

    void Swap(SharedPtr& other) {
        T* object = m_object;
        int index = m_index;
        SharedControlBlock* block = m_block;
        m_object = other.m_object;
        m_index = other.m_index;
        m_block = other.m_block;
        other.m_object = object;
        other.m_index = index;
        other.m_block = block;
    }

private:
    class SingleBlock : public SharedControlBlock {
    public:
        SingleBlock(T* object, bool owns) : SharedControlBlock(object, owns, sizeof(T), 1) {}
        void DestroyObject() override { delete static_cast<T*>(Object()); }
    };
    class ArrayBlock : public SharedControlBlock {
    public:
        ArrayBlock(T* elements, bool owns, uint32_t count) : SharedControlBlock(elements, owns, sizeof(T), count) {}
        void DestroyObject() override { delete[] static_cast<T*>(Object()); }
    };

    T* m_object;
    int m_index;
    SharedControlBlock* m_block;
};
