// The host's growable array, a thin layer over std::vector with the host's method names.
#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <vector>

// Lengths and indexes are int, as host callers expect, and are cast for the vector inside.
// Operations that add or remove elements can move the rest, so references, pointers and iterators
// taken earlier must not be kept across them.
template <class T>
class AcArray {
public:
    AcArray() = default;
    // Only reserves room: AcArray<int>(5) has length 0, whereas AcArray<int>{5} holds the one
    // element 5.
    explicit AcArray(int physicalLength, int /*growLength*/ = 8) { mItems.reserve(std::max(0, physicalLength)); }
    AcArray(std::initializer_list<T> items) : mItems(items) {}

    int length() const { return static_cast<int>(mItems.size()); }
    int logicalLength() const { return length(); }
    bool isEmpty() const { return mItems.empty(); }

    // No range check here; the index must lie in 0 to length() - 1. at() throws std::out_of_range
    // instead, for a negative index too, since the cast makes it huge.
    T& operator[](int i) { return mItems[static_cast<std::size_t>(i)]; }
    const T& operator[](int i) const { return mItems[static_cast<std::size_t>(i)]; }
    T& at(int i) { return mItems.at(static_cast<std::size_t>(i)); }
    const T& at(int i) const { return mItems.at(static_cast<std::size_t>(i)); }
    // first() and last() need a non-empty array.
    T& first() { return mItems.front(); }
    const T& first() const { return mItems.front(); }
    T& last() { return mItems.back(); }
    const T& last() const { return mItems.back(); }

    // Answers the index of the new element, unlike the array overload, which answers the array
    // itself for chaining.
    int append(const T& value) { mItems.push_back(value); return length() - 1; }
    AcArray& append(const AcArray& other) {
        mItems.insert(mItems.end(), other.mItems.begin(), other.mItems.end());
        return *this;
    }
    // index may equal length(), which appends; anything beyond that is not checked.
    AcArray& insertAt(int index, const T& value) {
        mItems.insert(mItems.begin() + index, value);
        return *this;
    }
    AcArray& setAt(int index, const T& value) { mItems.at(static_cast<std::size_t>(index)) = value; return *this; }
    AcArray& removeAt(int index) { mItems.erase(mItems.begin() + index); return *this; }
    AcArray& removeFirst() { mItems.erase(mItems.begin()); return *this; }
    AcArray& removeLast() { mItems.pop_back(); return *this; }
    AcArray& removeAll() { mItems.clear(); return *this; }
    // Growing adds value-initialised elements (0 for numbers), shrinking drops the tail, and a
    // negative n empties the array.
    AcArray& setLogicalLength(int n) { mItems.resize(static_cast<std::size_t>(std::max(0, n))); return *this; }
    // Changes capacity only, and never lowers it.
    AcArray& setPhysicalLength(int n) { mItems.reserve(static_cast<std::size_t>(std::max(0, n))); return *this; }
    AcArray& reverse() { std::reverse(mItems.begin(), mItems.end()); return *this; }

    bool contains(const T& value, int start = 0) const { return find(value, start) >= 0; }
    // Linear search with the element's own ==; a negative start searches from 0.
    int find(const T& value, int start = 0) const {
        for (int i = std::max(0, start); i < length(); ++i)
            if (mItems[static_cast<std::size_t>(i)] == value) return i;
        return -1;
    }
    // start has no default, so a call with two arguments always means the overload above. foundAt
    // becomes -1 when nothing matches.
    bool find(const T& value, int& foundAt, int start) const {
        foundAt = find(value, start);
        return foundAt >= 0;
    }
    // Takes out one match at most: removing 1 from {1, 2, 1} with start 1 leaves {1, 2}.
    bool remove(const T& value, int start = 0) {
        const int i = find(value, start);
        if (i < 0) return false;
        removeAt(i);
        return true;
    }

    T* asArrayPtr() { return mItems.data(); }
    const T* asArrayPtr() const { return mItems.data(); }
    auto begin() { return mItems.begin(); }
    auto end() { return mItems.end(); }
    auto begin() const { return mItems.begin(); }
    auto end() const { return mItems.end(); }

    bool operator==(const AcArray&) const = default;

private:
    std::vector<T> mItems;
};
