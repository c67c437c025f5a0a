// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/column_widths.h"

#include <QSettings>
#include <QVariant>
#include <algorithm>
#include <utility>

namespace vintrel {
namespace {

// Keeps one string list a query in a group of an INI file: an order number, then a name and a
// width for each column. Reading and writing share EntryKey for the entry's name and ReadEntry for
// its check. The order numbers carry the age of the entries from one write to the next and decide
// which are dropped.
const QString kGroup = QStringLiteral("columnWidths");
constexpr int kMaxWidth = 16384;

// The key of a query: its three names, percent-encoded so that no '/' reads as a group.
QString EntryKey(const QueryKey& query) {
  // The line feed keeps the parts apart: "a" with "bc" and "ab" with "c" get different keys.
  const QString joined = query.catalogue + QLatin1Char('\n') + query.category + QLatin1Char('\n') + query.title;
  return QString::fromLatin1(joined.toUtf8().toPercentEncoding());
}

// An entry: the order it was written in, then each column's name and width.
struct Entry {
  qlonglong order = -1;
  QStringList names;
  std::vector<int> widths;
};

std::optional<Entry> ReadEntry(const QVariant& value) {
  // A key that is absent gives an invalid QVariant and ends here too.
  if (value.typeId() != QMetaType::QStringList) return std::nullopt;
  const QStringList fields = value.toStringList();
  // One order number plus pairs makes an odd count: two columns take five fields, and three is the
  // least, for one column.
  if (fields.size() < 3 || fields.size() % 2 == 0) return std::nullopt;
  Entry entry;
  bool ok = false;
  entry.order = fields[0].toLongLong(&ok);
  if (!ok || entry.order < 0) return std::nullopt;
  for (qsizetype i = 1; i < fields.size(); i += 2) {
    const int width = fields[i + 1].toInt(&ok);
    // One bad width discards the whole entry, so names and widths stay in step.
    if (!ok || width < 0 || width > kMaxWidth) return std::nullopt;
    entry.names << fields[i];
    entry.widths.push_back(width);
  }
  return entry;
}

}  // namespace

std::optional<std::vector<int>> ReadColumnWidths(const QString& path, const QueryKey& query, const QStringList& names) {
  if (path.isEmpty()) return std::nullopt;
  QSettings file(path, QSettings::IniFormat);
  file.beginGroup(kGroup);
  const std::optional<Entry> entry = ReadEntry(file.value(EntryKey(query)));
  if (!entry || entry->names != names) return std::nullopt;
  return entry->widths;
}

Status WriteColumnWidths(const QString& path, const QueryKey& query, const QStringList& names,
                         const std::vector<int>& widths) {
  if (path.isEmpty()) return Status::Fail("設定の保存先のフォルダが分かりません。");
  QSettings file(path, QSettings::IniFormat);
  file.beginGroup(kGroup);
  const QString key = EntryKey(query);
  // The other entries by the order they were written in; one that does not read goes first.
  std::vector<std::pair<qlonglong, QString>> others;
  qlonglong newest = -1;
  for (const QString& other : file.childKeys()) {
    // The query's own entry is about to be replaced, so it neither counts towards the limit nor
    // raises the order number.
    if (other == key) continue;
    const std::optional<Entry> entry = ReadEntry(file.value(other));
    const qlonglong order = entry ? entry->order : -1;
    newest = std::max(newest, order);
    others.emplace_back(order, other);
  }
  std::sort(others.begin(), others.end());
  // Leaves room for the entry written below: with 200 others the first is removed, with 199 none.
  for (std::size_t i = 0; i + kRememberedQueries <= others.size(); ++i) file.remove(others[i].second);
  QStringList fields{QString::number(newest + 1)};
  for (qsizetype c = 0; c < names.size() && c < static_cast<qsizetype>(widths.size()); ++c)
    fields << names[c] << QString::number(widths[static_cast<std::size_t>(c)]);
  file.setValue(key, fields);
  file.endGroup();
  // Writes the file now, so that the status checked next covers the write.
  file.sync();
  if (file.status() != QSettings::NoError) return Status::Fail("ウィンドウの設定を保存できません。");
  return Status::Ok();
}

}  // namespace vintrel
