#pragma once

#include <functional>
#include <set>

// An ordered set of objects with unique keys under a compare function (negative: the first
// sorts before the second; zero: equal keys). The tree refers to its objects; Clear and the
// destructor free them, Delete frees only the tree's reference.
template <class T> class TRBTree {
public:
    using TCompare = std::function<int(const T*, const T*)>;

    explicit TRBTree(TCompare compare) : FItems(Less{std::move(compare)}) {}
    ~TRBTree() { Clear(); }
    TRBTree(const TRBTree&) = delete;
    TRBTree& operator=(const TRBTree&) = delete;

    // Inserts the object; when one with an equal key is present, nothing is inserted and that
    // one is returned (the caller compares it with its own to tell).
    T* Add(T* object) { return *FItems.insert(object).first; }
    T* Find(const T* probe) const {
        auto it = FItems.find(const_cast<T*>(probe));
        return it == FItems.end() ? nullptr : *it;
    }
    // Unlinks the object with the key of the given one; the object itself stays alive.
    bool Delete(const T* object) { return FItems.erase(const_cast<T*>(object)) > 0; }
    T* First() const { return FItems.empty() ? nullptr : *FItems.begin(); }
    T* Last() const { return FItems.empty() ? nullptr : *FItems.rbegin(); }
    bool IsEmpty() const { return FItems.empty(); }
    std::size_t Count() const { return FItems.size(); }
    // Frees every object held.
    void Clear() {
        for (T* object : FItems)
            delete object;
        FItems.clear();
    }
    // Forgets every object without freeing it (for a second tree over the same objects).
    void Release() { FItems.clear(); }

private:
    struct Less {
        TCompare compare;
        bool operator()(const T* a, const T* b) const { return compare(a, b) < 0; }
    };
    std::set<T*, Less> FItems;
};
