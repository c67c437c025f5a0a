// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The column widths the user set by hand in the result grid, kept for the next run of the same
// query: in the settings file (app/window_settings.h), group [columnWidths], one entry a query
// named by its catalogue's path, its category and its title, holding the column names with their
// widths. The widths come back only for the same column names in the same order. At most
// kRememberedQueries queries are kept; writing one more drops the one written longest ago.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "base/status.h"

namespace vintrel {

inline constexpr int kRememberedQueries = 200;

struct QueryKey {
  QString catalogue;  // the catalogue file's path
  QString category;
  QString title;
};

// The widths kept for `query` in the file at `path` when they were kept for the column names
// `names`; an entry that does not read as one is passed over.
std::optional<std::vector<int>> ReadColumnWidths(const QString& path, const QueryKey& query, const QStringList& names);

// Keeps `widths` (one a name of `names`) for `query`, as the newest entry.
Status WriteColumnWidths(const QString& path, const QueryKey& query, const QStringList& names,
                         const std::vector<int>& widths);

}  // namespace vintrel
