#pragma once

#include <array>
#include <vector>

#include "host/core/Node.h"
#include "host/core/Ref.h"

// One selection set's rule: flag N true and object N shown, the other 60 of each false and hidden.
// A number outside 1..61 selects nothing.
template <std::size_t Count>
inline void SelectInSet(int n, std::array<bool, Count>& flags,
                        const std::vector<host::Ref<host::Node>>& objects) {
    if (n < 1 || n > static_cast<int>(Count)) return;
    for (std::size_t i = 0; i < Count; ++i)
        flags[i] = static_cast<int>(i) == n - 1;
    for (std::size_t i = 0; i < objects.size(); ++i)
        if (host::Node* o = objects[i].Get()) o->SetActive(static_cast<int>(i) == n - 1);
}
