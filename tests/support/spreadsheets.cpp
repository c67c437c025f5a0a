// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/spreadsheets.h"

#include <gtest/gtest.h>

#include "tests/support/process.h"

namespace vintrel::test {
namespace {

// Each reader is a Python script run on one file, and what it prints is returned for the test to
// compare. A script that fails marks the test as failed but does not stop it, so the caller still
// gets whatever was printed.
std::string Read(const char* script, const std::filesystem::path& path) {
  const ProcessResult r =
      RunProcess({"/usr/bin/python3", std::string(VINTREL_SUPPORT_DIR "/") + script, path.string()});
  EXPECT_EQ(r.exitCode, 0) << script << " " << path << ": " << r.err;
  return r.out;
}

}  // namespace

bool HavePythonModule(const char* module) {
  // A failed import makes Python exit with a status other than 0, which here is an answer and not
  // a test failure.
  return RunProcess({"/usr/bin/python3", "-c", std::string("import ") + module}).exitCode == 0;
}

std::string ReadXls(const std::filesystem::path& path) { return Read("read_xls.py", path); }
std::string ReadXlsx(const std::filesystem::path& path) { return Read("read_xlsx.py", path); }
std::string ReadXlsxCharts(const std::filesystem::path& path) { return Read("read_xlsx_chart.py", path); }
std::string ReadCp932Csv(const std::filesystem::path& path) { return Read("read_csv.py", path); }

}  // namespace vintrel::test
