// SPDX-License-Identifier: GPL-3.0-or-later
// `cmake --install` into a fresh prefix: the files the desktop looks for, where it looks, valid
// for its tools; the icon files are the window's icon; a file named VRstartup.txt is a catalogue
// that opens with Vintrel; the man pages name every option the programs' --help names.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QMimeDatabase>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdlib>
#include <memory>
#include <regex>
#include <set>

#include "app/app_icon.h"
#include "tests/install/install_tree.h"

namespace vintrel::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCatalogueType = "application/x-vintrel-catalogue";
const int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

class InstallTree : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    prefix_ = new TempDir;
    InstallInto(prefix_->path());
    tree_ = new std::map<std::string, unsigned>(ListTree(prefix_->path()));
    // What the desktop's package triggers do once the files are in place: the MIME database and
    // the table of which program opens which type. Done after the tree is listed, as they add files.
    const fs::path share = prefix_->path() / "share";
    const ProcessResult mime = RunTool({"update-mime-database", (share / "mime").string()});
    EXPECT_EQ(mime.exitCode, 0) << mime.out;
    const ProcessResult apps = RunTool({"update-desktop-database", (share / "applications").string()});
    EXPECT_EQ(apps.exitCode, 0) << apps.out;
    // Read before the MIME database is first used, and by the pictures' application.
    setenv("XDG_DATA_DIRS", (share.string() + ":/usr/share").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "install_test";
    static char* argv[] = {name, nullptr};
    app_ = new QGuiApplication(argc, argv);
  }
  static void TearDownTestSuite() {
    delete app_;
    delete tree_;
    delete prefix_;
  }
  static fs::path Prefix() { return prefix_->path(); }
  static const std::map<std::string, unsigned>& Tree() { return *tree_; }

 private:
  static inline TempDir* prefix_ = nullptr;
  static inline std::map<std::string, unsigned>* tree_ = nullptr;
  static inline QGuiApplication* app_ = nullptr;
};

TEST_F(InstallTree, HoldsWhatTheDesktopLooksForAndNothingElse) {
  std::map<std::string, unsigned> expected = {
      {"bin/vintrel", 0755},
      {"bin/vintrel-batch", 0755},
      {"bin/vintrel-chart", 0755},
      {"share/applications/vintrel.desktop", 0644},
      {"share/metainfo/io.github.vintrel.vintrel.metainfo.xml", 0644},
      {"share/mime/packages/vintrel.xml", 0644},
      {"share/icons/hicolor/scalable/apps/vintrel.svg", 0644},
      {"share/man/man1/vintrel.1.gz", 0644},
      {"share/man/man1/vintrel-batch.1.gz", 0644},
      {"share/man/man1/vintrel-chart.1.gz", 0644},
      {"share/doc/vintrel/guide.md", 0644},
      {"share/doc/vintrel/copyright", 0644},
      {"share/doc/vintrel/changelog.Debian.gz", 0644},
      {"share/doc/vintrel/samples/VRstartup.txt", 0644},
      {"share/doc/vintrel/samples/sample.sql", 0644},
  };
  for (int size : kIconSizes)
    expected["share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/vintrel.png"] = 0644;
  std::map<std::string, unsigned> files;
  for (const auto& [path, mode] : Tree())
    if (!fs::is_directory(Prefix() / path)) files[path] = mode;
  EXPECT_EQ(files, expected);

  // The guide and the sample are the project's own files, byte for byte.
  const fs::path source = VINTREL_SOURCE_DIR;
  EXPECT_EQ(ReadAll(Prefix() / "share/doc/vintrel/guide.md"), ReadAll(source / "docs/guide.md"));
  EXPECT_EQ(ReadAll(Prefix() / "share/doc/vintrel/samples/VRstartup.txt"), ReadAll(source / "samples/VRstartup.txt"));
}

TEST_F(InstallTree, DesktopEntryAndMetainfoPassTheirValidators) {
  const fs::path desktop = Prefix() / "share/applications/vintrel.desktop";
  const ProcessResult entry = RunTool({"desktop-file-validate", desktop.string()});
  EXPECT_EQ(entry.exitCode, 0) << entry.out;
  EXPECT_EQ(entry.out, "");
  const ProcessResult meta = RunTool({"appstreamcli", "validate", "--no-net", "--pedantic",
                                      (Prefix() / "share/metainfo/io.github.vintrel.vintrel.metainfo.xml").string()});
  EXPECT_EQ(meta.exitCode, 0) << meta.out;

  const std::string text = ReadAll(desktop);
  for (const char* line :
       {"\nName=Vintrel\n", "\nExec=vintrel %f\n", "\nIcon=vintrel\n", "\nMimeType=application/x-vintrel-catalogue;\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  const std::string metainfo = ReadAll(Prefix() / "share/metainfo/io.github.vintrel.vintrel.metainfo.xml");
  EXPECT_NE(metainfo.find("<launchable type=\"desktop-id\">vintrel.desktop</launchable>"), std::string::npos);
  EXPECT_NE(metainfo.find("<release version=\"" VINTREL_PROJECT_VERSION "\""), std::string::npos);
}

QImage Straight(const QImage& image) { return image.convertToFormat(QImage::Format_ARGB32); }

TEST_F(InstallTree, IconFilesAreTheWindowsIcon) {
  const fs::path hicolor = Prefix() / "share/icons/hicolor";
  const QIcon windowIcon = AppIcon();
  for (int size : kIconSizes) {
    SCOPED_TRACE(size);
    const std::string folder = std::to_string(size) + "x" + std::to_string(size);
    const QImage png(QString::fromStdString((hicolor / folder / "apps/vintrel.png").string()));
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(png.size(), QSize(size, size));
    // Where the window holds a picture of that size, the file is that picture.
    if (windowIcon.availableSizes().contains(QSize(size, size))) {
      EXPECT_TRUE(Straight(png) == Straight(windowIcon.pixmap(size).toImage())) << "not the window's picture";
    }
  }

  // The scalable icon draws the same picture: rendered at 64 pixels it differs from the PNG
  // by little more than anti-aliasing.
  QSvgRenderer svg(QString::fromStdString((hicolor / "scalable/apps/vintrel.svg").string()));
  ASSERT_TRUE(svg.isValid());
  EXPECT_EQ(svg.viewBox(), QRect(0, 0, 64, 64));
  QImage rendered(64, 64, QImage::Format_ARGB32_Premultiplied);
  rendered.fill(Qt::transparent);
  {
    QPainter p(&rendered);
    svg.render(&p);
  }
  const QImage a = Straight(rendered);
  const QImage b = Straight(QImage(QString::fromStdString((hicolor / "64x64/apps/vintrel.png").string())));
  long difference = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      difference += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) +
                    std::abs(qAlpha(p) - qAlpha(q));
    }
  EXPECT_LT(difference / (64 * 64 * 4), 4) << "mean difference per channel";
}

TEST_F(InstallTree, FileNamedVRstartupIsACatalogueThatOpensWithVintrel) {
  TempDir folder;
  const std::string catalogue = Sj("[mainbegin]\r\n[category]売上\r\n");
  struct Case {
    const char* name;
    const char* type;
  };
  const Case cases[] = {
      {"VRstartup.txt", kCatalogueType},
      {"vrstartup.txt", "text/plain"},  // the program reads the name as written
      {"VRstartup.txt.bak", "application/x-trash"},
      {"notes.txt", "text/plain"},
  };
  const QMimeDatabase db;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteAll(folder / c.name, catalogue);
    const QMimeType type = db.mimeTypeForFile(QString::fromStdString((folder / c.name).string()));
    EXPECT_EQ(type.name().toStdString(), c.type);
  }
  const QMimeType type = db.mimeTypeForName(QString::fromLatin1(kCatalogueType));
  ASSERT_TRUE(type.isValid());
  EXPECT_TRUE(type.inherits(QStringLiteral("text/plain")));  // other editors still offer to open it
  EXPECT_EQ(type.comment().toStdString(), "Vintrel query catalogue");

  // The desktop's table of programs for a type lists the entry, whose Exec passes the file.
  const std::string cache = ReadAll(Prefix() / "share/applications/mimeinfo.cache");
  EXPECT_NE(cache.find(std::string(kCatalogueType) + "=vintrel.desktop;"), std::string::npos) << cache;
}

// The long options a text names: "--name" written plainly or as roff's "\-\-name".
std::set<std::string> Options(std::string text) {
  text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
  std::set<std::string> names;
  const std::regex option(R"(--[a-z][a-z0-9-]*)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it)
    names.insert(it->str());
  return names;
}

TEST_F(InstallTree, ManPagesNameEveryOptionOfTheHelp) {
  for (const char* program : {"vintrel", "vintrel-batch", "vintrel-chart"}) {
    SCOPED_TRACE(program);
    const ProcessResult help = RunTool({(Prefix() / "bin" / program).string(), "--help"});
    ASSERT_EQ(help.exitCode, 0) << help.out;
    const ProcessResult page =
        RunTool({"gzip", "-dc", (Prefix() / "share/man/man1" / (std::string(program) + ".1.gz")).string()});
    ASSERT_EQ(page.exitCode, 0) << page.out;
    const std::set<std::string> helpOptions = Options(help.out);
    EXPECT_FALSE(helpOptions.empty());
    // The man page may show "--name=VALUE" as the help's prose does; it names no other option.
    std::set<std::string> pageOptions = Options(page.out);
    pageOptions.erase("--name");
    EXPECT_EQ(pageOptions, helpOptions);
  }
}

}  // namespace
}  // namespace vintrel::test
