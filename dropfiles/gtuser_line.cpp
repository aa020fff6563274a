// SPDX-License-Identifier: MIT
#include "dropfiles/gtuser_line.h"

#include <string_view>

#include "dropfiles/text_rules.h"

namespace lintel {

GtuserFields SplitGtuserLine(const std::string& text) {
  size_t blank[10];
  GtuserFields fields;
  size_t from = 0;
  for (int k = 1; k <= 9; ++k) {
    // With blank 6 at 20 the search resumes at 22, skipping a pad at 21.
    if (k == 7) from = blank[6] + 2;
    blank[k] = from < text.size() ? text.find(' ', from) : std::string::npos;
    if (blank[k] == std::string::npos) break;
    fields.blanksFound = k;
    from = blank[k] + 1;
  }
  for (int k = 1; k <= 8 && k <= fields.blanksFound; ++k) {
    size_t start = blank[k] + 1;
    size_t end = k < fields.blanksFound ? blank[k + 1] : text.size();
    fields.field[k] = TrimBlanks(std::string_view(text).substr(start, end - start));
  }
  return fields;
}

}  // namespace lintel
