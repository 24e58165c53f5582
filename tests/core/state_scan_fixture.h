#pragma once
// Shapes of state a header can hold, for the state registry's own test:
// each is defined in every object file that uses it.

#include <map>
#include <string>

namespace statefixture {

inline std::map<int, std::string> gInlineTable;

inline int& InlineCounter() {
    static int count = 0;
    return count;
}

} // namespace statefixture
