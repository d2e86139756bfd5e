#pragma once

#include <utility>
#include <vector>

// Growing an array by copy, for authored lists extended at run time.
struct ArrayExtentions {
    // A new array: a copy of `array` with `item` appended. A missing array gives one element.
    template <class T>
    static std::vector<T> Add(const std::vector<T>* array, T item) {
        std::vector<T> out;
        out.reserve((array ? array->size() : 0) + 1);
        if (array) out.insert(out.end(), array->begin(), array->end());
        out.push_back(std::move(item));
        return out;
    }
    template <class T>
    static std::vector<T> Add(const std::vector<T>& array, T item) {
        return Add(&array, std::move(item));
    }
};
