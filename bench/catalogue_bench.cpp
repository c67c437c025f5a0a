// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing a large catalogue, and composing a large SQL text.
// Prints its figures; targets: read + write of 10,000 queries under 100 ms, one composition
// of a 100 KB text with 50 parameters under 1 ms.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/bench_clock.h"
#include "bench/big_catalogue.h"
#include "catalogue/catalogue_file.h"
#include "workspace/compose.h"

using vintrel::bench::BestOf;
using vintrel::bench::Clock;
using vintrel::bench::Ms;

int main() {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "vintrel-catalogue-bench";
  fs::create_directories(dir);
  vintrel::CatalogueFile file(dir / vintrel::CatalogueFile::kFileName);

  // 10,000 queries in 50 categories, 10 parameters and 2,000 bytes of SQL each.
  const vintrel::QPCatalogue cat = vintrel::bench::BigCatalogue(10000, 50, 10, std::string(79, 'x'), 25);
  if (!file.Save(cat)) return 1;
  const auto bytes = fs::file_size(file.path());

  const double write = BestOf(5, [&] {
    if (!file.Save(cat)) std::abort();
  });
  const double read = BestOf(5, [&] {
    vintrel::QPCatalogue loaded;
    if (!vintrel::CatalogueFile(file.path()).Load(loaded)) std::abort();
  });
  std::printf("catalogue: 10,000 queries x 10 parameters x 2 KB SQL, %.1f MB file\n", static_cast<double>(bytes) / 1e6);
  std::printf("  read  %8.2f ms\n  write %8.2f ms (with fsync)\n  read + write %8.2f ms (target < 100 ms)\n", read,
              write, read + write);

  vintrel::QPRec q;
  std::string chunk(1990, 'y');
  for (int p = 0; p < 50; ++p) {
    q.Params.push_back({"PARAM" + std::to_string(p), "", "", "value" + std::to_string(p)});
    q.SqlText += chunk + "\x81\x79PARAM" + std::to_string(p) + "\x81\x7A\r";  // 【PARAMn】
  }
  std::string out;
  const int runs = 200;
  auto t0 = Clock::now();
  for (int i = 0; i < runs; ++i) out = vintrel::SqlCompose(q);
  const double compose = Ms(Clock::now() - t0) / runs;
  std::printf("composition: %zu KB SQL text, 50 parameters: %.3f ms per composition (target < 1 ms)\n",
              q.SqlText.size() / 1024, compose);
  fs::remove_all(dir);
  return out.empty() ? 1 : 0;
}
