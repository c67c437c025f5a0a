// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A readable one-line-per-query form of a catalogue, for comparing in tests.
#include <string>

#include "catalogue/model.h"

namespace vintrel::test {

inline std::string Visible(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

// "category|title|connect|use|name,remark,initial,update;...|sql" per query, placeholder first.
inline std::string Dump(const QPCatalogue& cat) {
  std::string out;
  for (std::size_t c = 0; c < cat.size(); ++c) {
    for (const QPRec& q : cat[c].Queries) {
      out += cat[c].Category + "|" + q.Title + "|" + q.Connect + "|" + q.Use + "|";
      for (const QPParam& p : q.Params)
        out += p.Name + "," + p.Remark + "," + p.InitialValue + "," + p.UpdateValue + ";";
      out += "|" + Visible(q.SqlText) + "\n";
    }
  }
  return out;
}

}  // namespace vintrel::test
