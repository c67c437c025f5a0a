// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Files Vintrel wrote, read back by readers its developers did not write: Debian's python3-xlrd
// (.XLS), python3-openpyxl (.xlsx) and Python's csv module (CP932 CSV). Each reader's output
// format is described in its script beside this header.
#include <filesystem>
#include <string>

namespace vintrel::test {

// Whether /usr/bin/python3 can import `module`.
bool HavePythonModule(const char* module);

// What the reader printed; a reader that fails is a test failure naming the file.
std::string ReadXls(const std::filesystem::path& path);
std::string ReadXlsx(const std::filesystem::path& path);
// The sheets and charts of an .xlsx file (read_xlsx_chart.py).
std::string ReadXlsxCharts(const std::filesystem::path& path);
std::string ReadCp932Csv(const std::filesystem::path& path);

}  // namespace vintrel::test
