// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Large catalogues for the benchmarks.
#include <string>

#include "catalogue/model.h"

namespace vintrel::bench {

// `queries` queries spread over `categories` categories, each with `params` parameters and an
// SQL text of `sqlLines` copies of `sqlLine`.
inline QPCatalogue BigCatalogue(int queries, int categories, int params, const std::string& sqlLine, int sqlLines) {
  QPCatalogue catalogue;
  for (int i = 0; i < queries; ++i) {
    QPRec q;
    q.Connect = "Provider=SQLite;Data Source=sample.db";
    q.Title = "query " + std::to_string(i);
    q.Use = "usage note of query " + std::to_string(i);
    for (int p = 0; p < params; ++p)
      q.Params.push_back({"P" + std::to_string(p), "remark", "initial", "value" + std::to_string(p)});
    for (int l = 0; l < sqlLines; ++l) q.SqlText += sqlLine + "\r";
    catalogue.AddQuery("category " + std::to_string(i % categories), std::move(q));
  }
  return catalogue;
}

}  // namespace vintrel::bench
